#pragma once

// Shared by the log download tests: the active vehicle brought up from a scripted test vehicle over
// UDP (the vehicle tests' fixture), a controller on shortened timers, and readers of the log
// requests the test vehicle received.

#include "KVXLogEntry.h"
#include "LogDownloadController.h"
#include "LogDownloadVehicleAdapter.h"
#include "MultiVehicleManager.h"
#include "TestVehicle.h"
#include "TestVehicleLogs.h"
#include "Vehicle.h"
#include "VehicleLinkManager.h"
#include "VehicleTestFixture.h"

#include <QtCore/QDateTime>
#include <QtCore/QStringList>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <memory>

namespace LogDownloadTest {

// Once per test process, in initTestCase: the vehicle tests' process, and every vehicle with its
// log download service as the boot gives it one.
inline void initProcess(const QString& name)
{
    VehicleTest::initProcess(name);
    LogDownloadVehicleAdapter::registerVehicleService(*MultiVehicleManager::instance());
}

// Long enough that the test vehicle on 127.0.0.1 answers a request well inside one wait, even on a
// loaded machine.
inline LogDownloadController::Timing testTiming()
{
    LogDownloadController::Timing timing;
    timing.listWaitMsecs = 300;
    timing.dataWaitMsecs = 100;
    timing.stallMsecs = 1000;
    return timing;
}

// Starts the test vehicle, links it and waits until its Vehicle is the active one; null on failure.
inline Vehicle* connectActiveVehicle(TestVehicle& testVehicle, VehicleTest::Links& links)
{
    if (!testVehicle.start()) {
        return nullptr;
    }
    links.connect(testVehicle, QStringLiteral("Link %1").arg(testVehicle.systemId()));
    QSignalSpy added(MultiVehicleManager::instance(), &MultiVehicleManager::vehicleAdded);
    testVehicle.startHeartbeats(1000);
    if (!added.wait(3000)) {
        return nullptr;
    }
    auto* const vehicle = added.first().first().value<Vehicle*>();
    if (!QTest::qWaitFor([vehicle] { return MultiVehicleManager::instance()->activeVehicle() == vehicle; }, 2000)) {
        return nullptr;
    }
    testVehicle.clearReceived();
    return vehicle;
}

inline std::unique_ptr<LogDownloadController> makeController()
{
    auto controller = std::make_unique<LogDownloadController>();
    controller->setTiming(testTiming());
    return controller;
}

inline KVXLogEntry* entryAt(const LogDownloadController& controller, int index)
{
    return controller.model()->objectAt<KVXLogEntry*>(index);
}

inline QStringList statuses(const LogDownloadController& controller)
{
    QStringList texts;
    for (int i = 0; i < controller.model()->count(); i++) {
        texts << entryAt(controller, i)->status();
    }
    return texts;
}

// UTC seconds of a local date and time, as the vehicle reports a log's time.
inline uint32_t localTimeUtc(int year, int month, int day, int hour, int minute, int second)
{
    return uint32_t(QDateTime(QDate(year, month, day), QTime(hour, minute, second)).toSecsSinceEpoch());
}

// Lists the vehicle's logs and waits until the list request has ended.
inline bool listLogs(LogDownloadController& controller)
{
    controller.refresh();
    return controller.requestingList() && QTest::qWaitFor([&controller] { return !controller.requestingList(); }, 5000);
}

inline bool waitDownloadEnd(LogDownloadController& controller, int msecs = 10000)
{
    return QTest::qWaitFor([&controller] { return !controller.downloadingLogs(); }, msecs);
}

} // namespace LogDownloadTest
