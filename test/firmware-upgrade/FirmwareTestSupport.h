#pragma once

// Process set-up shared by the firmware upgrade tests: a home, settings and caches of the test's own,
// and bootloader waits short enough for time-outs to pass in milliseconds.

#include "Bootloader.h"
#include "KVXAppServices.h"
#include "KVXCredentialStore.h"
#include "KVXMemoryCredentialBackend.h"
#include "SettingsManager.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

namespace FirmwareTest {

inline void initProcess(const QString& applicationName)
{
    static QTemporaryDir home;
    static KVXMemoryCredentialBackend credentials;
    qputenv("HOME", home.path().toUtf8());
    QStandardPaths::setTestModeEnabled(true);
    KVXAppServices::setTestMode(true);
    QCoreApplication::setOrganizationName(QStringLiteral("Meradon"));
    QCoreApplication::setApplicationName(applicationName);
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home.path() + QStringLiteral("/settings"));
    QDir().mkpath(QFileInfo(QSettings().fileName()).absolutePath());
    KVXCredentialStore::setBackend(&credentials);
    SettingsManager::instance()->init();
}

// Waits long enough for a loaded machine, short enough that a silent board fails quickly.
inline Bootloader::Settings fastSettings(int statusTimeoutMs = 3000)
{
    Bootloader::Settings settings;
    settings.statusTimeoutMs = statusTimeoutMs;
    settings.eraseTimeoutMs = statusTimeoutMs;
    settings.crcTimeoutMs = statusTimeoutMs;
    settings.commandModeTimeoutMs = statusTimeoutMs;
    settings.updateTimeoutMs = statusTimeoutMs;
    settings.radioSettleMs = 0;
    settings.rebootSettleMs = 0;
    settings.waitSliceMs = 20;
    return settings;
}

} // namespace FirmwareTest
