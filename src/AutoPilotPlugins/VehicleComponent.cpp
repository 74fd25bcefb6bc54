/*
 * Passes parameter changes on to a setup page and puts its summary button into a QML scene. The
 * trigger names come from a subclass, so connectSetupTriggers() has to run after construction,
 * when the override can be reached.
 */
#include "VehicleComponent.h"

#include "Fact.h"
#include "KVXLoggingCategory.h"

#include <QtQml/QQmlComponent>
#include <QtQml/QQmlContext>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>

KVX_LOGGING_CATEGORY(VehicleComponentLog, "kvx.autopilotplugins.vehiclecomponent")

VehicleComponent::VehicleComponent(
    Vehicle* vehicle, AutoPilotPlugin* autopilot, AutoPilotPlugin::KnownVehicleComponent known, QObject* parent)
    : QObject(parent)
    , _vehicle(vehicle)
    , _autopilot(autopilot)
    , _known(known)
{
    // Only logged: the object still exists with a null pointer, so later methods must check.
    if (!vehicle || !autopilot) {
        qCWarning(VehicleComponentLog) << "Internal error";
    }
}

void VehicleComponent::createSummaryButton(QQmlContext* context, QQuickItem* parent)
{
    if (!context) {
        qCWarning(VehicleComponentLog) << "Internal error";
        return;
    }
    QQmlComponent component(context->engine(), QUrl(QStringLiteral("qrc:/qml/VehicleComponentSummaryButton.qml")));
    if (component.status() == QQmlComponent::Error) {
        qCWarning(VehicleComponentLog) << component.errors();
        return;
    }
    QObject* const object = component.create(context);
    auto* const item = qobject_cast<QQuickItem*>(object);
    if (!item) {
        qCWarning(VehicleComponentLog) << "Internal error";
        // Reached with a non-visual object or with null, where delete does nothing.
        delete object;
        return;
    }
    item->setParentItem(parent);
    item->setProperty("vehicleComponent", QVariant::fromValue<QObject*>(this));
}

void VehicleComponent::connectSetupTriggers()
{
    if (!_autopilot) {
        return;
    }
    // Names the vehicle lacks are skipped. A second call would connect each fact again and double
    // the signals.
    for (const QString& name : setupCompleteTriggerParameters()) {
        if (Fact* const fact = _autopilot->defaultComponentParameter(name)) {
            connect(fact, &Fact::valueChanged, this, &VehicleComponent::_triggerUpdated);
        }
    }
}

void VehicleComponent::_triggerUpdated(const QVariant&)
{
    emit setupCompleteChanged();
}
