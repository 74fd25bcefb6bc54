#pragma once

// Stand-ins for the services the fact system reaches: the operator's unit settings and the
// application's message box.

#include "FactUnitsProvider.h"
#include "KVXAppServices.h"

#include <QtCore/QMap>
#include <QtCore/QStringList>

// Unit settings held in a table; installed for the lifetime of the object.
class FakeUnitsProvider : public FactUnitsProvider
{
public:
    FakeUnitsProvider() { FactUnitsProvider::setProvider(this); }
    ~FakeUnitsProvider() override { FactUnitsProvider::setProvider(nullptr); }

    void set(FactMetaData::UnitClass unitClass, uint value) { _settings[unitClass] = value; }
    uint unitsSetting(FactMetaData::UnitClass unitClass) const override
    {
        return _settings.value(unitClass, FactUnitsProvider::defaultSetting(unitClass));
    }

private:
    QMap<FactMetaData::UnitClass, uint> _settings;
};

// Records every message the fact system asks the application to show.
class RecordingAppBackend : public KVXAppServices::Backend
{
public:
    RecordingAppBackend() { KVXAppServices::setBackend(this); }
    ~RecordingAppBackend() override { KVXAppServices::setBackend(nullptr); }

    void showAppMessage(const QString& message, const QString&) override { appMessages << message; }
    void showRebootAppMessage(const QString& message, const QString&) override { rebootMessages << message; }
    void showCriticalVehicleMessage(const QString& message) override { appMessages << message; }
    void noteMissingParameter(int, const QString&) override { }
    void registerCompressedSignal(const QMetaMethod&) override { }
    QQuickWindow* rootQuickWindow() override { return nullptr; }

    QStringList appMessages;
    QStringList rebootMessages;
};
