/*
 * Holds one process-wide pointer to the installed source and answers the static vehicle queries
 * through it. Each query reads the pointer afresh, so a replaced source takes effect from the next
 * call on.
 */
#include "QmlVehicleSource.h"

#include "AppSettings.h"
#include "Fact.h"
#include "SettingsManager.h"

#include <QtCore/QPointer>

namespace {

QPointer<QmlVehicleSource>& installedSource()
{
    static QPointer<QmlVehicleSource> source;
    return source;
}

} // namespace

QmlVehicleSource::QmlVehicleSource(QObject* parent)
    : QObject(parent)
{
}

QmlVehicleSource::~QmlVehicleSource()
{
    // Destroying source A after B has replaced it must leave B installed, hence the comparison.
    if (installedSource() == this) {
        installedSource() = nullptr;
    }
}

QmlVehicleSource* QmlVehicleSource::installed()
{
    return installedSource();
}

void QmlVehicleSource::install(QmlVehicleSource* source)
{
    installedSource() = source;
}

FactGroup* QmlVehicleSource::currentVehicle()
{
    QmlVehicleSource* source = installed();
    if (!source) {
        return nullptr;
    }
    FactGroup* active = source->activeVehicle();
    return active ? active : source->offlineEditingVehicle();
}

int QmlVehicleSource::currentOfflineEditingVehicleType()
{
    if (QmlVehicleSource* source = installed()) {
        return source->offlineEditingVehicleType();
    }
    // Reached only without an installed source. 0 is the answer when the settings are not
    // available either.
    SettingsManager* settingsManager = SettingsManager::instance();
    if (settingsManager && settingsManager->appSettings()) {
        return settingsManager->appSettings()->offlineEditingVehicleClass()->rawValue().toInt();
    }
    return 0;
}
