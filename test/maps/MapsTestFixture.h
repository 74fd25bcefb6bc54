#pragma once

// Fixtures of the map tests: once per process a home directory, settings file and credential store
// of the test's own and the settings manager with its groups, so providers read real settings.

#include "AppSettings.h"
#include "Fact.h"
#include "KVXCorePlugin.h"
#include "KVXCredentialStore.h"
#include "KVXMemoryCredentialBackend.h"
#include "SettingsManager.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

namespace MapsTest {

inline void initProcess(const QString& name)
{
    static QTemporaryDir home;
    static KVXMemoryCredentialBackend credentials;
    qputenv("HOME", home.path().toUtf8());
    qunsetenv("XDG_DOCUMENTS_DIR");
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("Meradon"));
    QCoreApplication::setApplicationName(name);
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home.path() + QStringLiteral("/settings"));
    KVXCredentialStore::setBackend(&credentials);
    KVXCorePlugin::instance();
    SettingsManager::instance()->init();
}

inline AppSettings* appSettings()
{
    return SettingsManager::instance()->appSettings();
}

} // namespace MapsTest
