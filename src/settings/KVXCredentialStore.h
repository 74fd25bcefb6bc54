#pragma once

// The small synchronous facade through which the credential settings (map-service tokens, a link
// service's password, the MAVLink 2 signing key) are kept in the operating system's credential
// store instead of the settings file. Where the store cannot be reached, values live in memory for
// the rest of the session and the operator is told once.
//
// Values are never logged.
//
// Threading: GUI thread only.

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

class KVXCredentialBackend;

class KVXCredentialStore
{
public:
    // The names of the application settings that hold credentials.
    static const QStringList& credentialSettingNames();
    // Only the application group (empty section) holds credential settings.
    static bool isCredentialSetting(const QString& section, const QString& name);

    // The stored value, or nothing when the store holds no entry of that name.
    static std::optional<QString> read(const QString& name);
    // True when the operating system's store holds the value now; false when it lives in memory
    // for this session only.
    static bool write(const QString& name, const QString& value);
    static void remove(const QString& name);

    // Deletes every credential entry of the system; the application object calls it whenever it
    // clears all settings.
    static void clearAll();

    // True once the store could not be reached: values are kept in memory until the process ends.
    static bool sessionOnly();

    // Installs the backend to use instead of the operating system's store (not owned; null goes
    // back to the system store) and forgets the session state. For tests.
    static void setBackend(KVXCredentialBackend* backend);
    // True while a backend other than the operating system's store is installed.
    static bool hasInstalledBackend();
};
