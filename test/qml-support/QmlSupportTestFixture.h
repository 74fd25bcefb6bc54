#pragma once

// Fixtures of the view-support tests that need vehicles: the vehicle tests' process (settings file,
// core plugin, vehicle manager, links to scripted vehicles over UDP) with the vehicle manager's side
// of QmlVehicleSource installed, application messages recorded with their titles, and a QML engine
// that knows the view-support types.

#include "EditPositionDialogController.h"
#include "FactValueGrid.h"
#include "HorizontalFactValueGrid.h"
#include "InstrumentValueData.h"
#include "MavlinkAction.h"
#include "MavlinkActionManager.h"
#include "QmlObjectListModel.h"
#include "RCChannelMonitorController.h"
#include "VehicleQmlSource.h"
#include "VehicleTestFixture.h"

#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtTest/QSignalSpy>

#include <memory>

class TitledTestBackend : public VehicleTestBackend
{
public:
    void showAppMessage(const QString& message, const QString& title) override
    {
        VehicleTestBackend::showAppMessage(message, title);
        titles << title;
    }
    QStringList titles;
};

namespace QmlSupportTest {

// Once per test process, in initTestCase.
inline void initProcess(const QString& name)
{
    VehicleTest::initProcess(name);
    MultiVehicleManager* manager = MultiVehicleManager::instance();
    manager->setGcsHeartBeatEnabled(false);
    QmlVehicleSource::install(new VehicleQmlSource(manager, manager));
    qmlRegisterUncreatableType<FactValueGrid>(
        "Korvane.Templates", 1, 0, "FactValueGrid", QStringLiteral("Reference only"));
    qmlRegisterType<HorizontalFactValueGrid>("Korvane.Templates", 1, 0, "HorizontalFactValueGrid");
    qmlRegisterUncreatableType<InstrumentValueData>(
        "Korvane", 1, 0, "InstrumentValueData", QStringLiteral("Reference only"));
    qmlRegisterType<EditPositionDialogController>("Korvane.Controllers", 1, 0, "EditPositionDialogController");
    qmlRegisterType<MavlinkAction>("Korvane.Controllers", 1, 0, "MavlinkAction");
    qmlRegisterType<MavlinkActionManager>("Korvane.Controllers", 1, 0, "MavlinkActionManager");
    qmlRegisterType<RCChannelMonitorController>("Korvane.Controllers", 1, 0, "RCChannelMonitorController");
}

// The object made from the QML text, or null with the errors as the test's failure text.
inline std::unique_ptr<QObject> create(QQmlEngine& engine, const QByteArray& qml, QString& errors)
{
    QQmlComponent component(&engine);
    component.setData(qml, QUrl());
    std::unique_ptr<QObject> object(component.isReady() ? component.create() : nullptr);
    errors = component.errorString();
    return object;
}

// Connects the test vehicle and waits until it is the active vehicle.
inline Vehicle* connectVehicle(TestVehicle& testVehicle, VehicleTest::Links& links)
{
    if (!testVehicle.start()) {
        return nullptr;
    }
    MultiVehicleManager* manager = MultiVehicleManager::instance();
    links.connect(testVehicle, QStringLiteral("Link %1").arg(testVehicle.systemId()));
    QSignalSpy added(manager, &MultiVehicleManager::vehicleAdded);
    testVehicle.sendHeartbeat();
    if (!added.wait(2000)) {
        return nullptr;
    }
    auto* const vehicle = added.first().first().value<Vehicle*>();
    if (manager->activeVehicle() != vehicle) {
        QSignalSpy active(manager, &MultiVehicleManager::activeVehicleChanged);
        if (!active.wait(2000) || manager->activeVehicle() != vehicle) {
            return nullptr;
        }
    }
    return vehicle;
}

} // namespace QmlSupportTest
