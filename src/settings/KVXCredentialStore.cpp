/*
 * Keeps a fixed set of secrets in a credential backend and falls back to process memory when the
 * backend cannot serve. The read, write and remove calls share one state object: they use the
 * backend until a failure sets sessionOnly, and after that only the in-memory values. The switch
 * lasts until setBackend resets it. The state has no lock, so calls belong on the GUI thread, as
 * the backend interface requires.
 */
#include "KVXCredentialStore.h"

#include "KVXAppServices.h"
#include "KVXCredentialBackend.h"
#include "KVXKeychainCredentialBackend.h"
#include "KVXLoggingCategory.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QHash>
#include <QtCore/QSettings>

#include <memory>

KVX_LOGGING_CATEGORY(KVXCredentialStoreLog, "kvx.settings.credentialstore")

namespace {

struct StoreState {
    KVXCredentialBackend* installed = nullptr; // a test's backend, not owned
    std::unique_ptr<KVXCredentialBackend> system;
    bool sessionOnly = false;
    // Despite the name, this limits the log warning to one; the visible notices have their own
    // guards.
    bool operatorTold = false;
    bool toldOnEntry = false;
    // Filled only after sessionOnly is set, and lost when the process ends.
    QHash<QString, QString> sessionValues;

    KVXCredentialBackend* backend()
    {
        if (installed) {
            return installed;
        }
        // Created on first need, so an installed backend keeps the system one from being
        // constructed.
        if (!system) {
            system = std::make_unique<KVXKeychainCredentialBackend>();
        }
        return system.get();
    }
};

StoreState& state()
{
    static StoreState theState;
    return theState;
}

// Remembered across starts: a machine without a credential store says so at every start, and the
// operator needs to hear it once, then again only when typing a secret that will not be kept.
const QString startNoticeShownKey = QStringLiteral("CredentialStore/sessionOnlyNoticeShown");

void tellOperator()
{
    // A notice beside the work, not a dialog: nothing has failed that the operator must answer.
    KVXAppServices::showAppNotice(QCoreApplication::translate("KVXCredentialStore",
        "The operating system's credential store is not available. Access tokens, passwords and the signing key "
        "are kept for this session only and must be entered again after a restart."));
}

// entering: the switch comes from a secret being stored, not from reading the stored ones.
void switchToSession(bool entering)
{
    StoreState& s = state();
    s.sessionOnly = true;
    if (!s.operatorTold) {
        s.operatorTold = true;
        qCWarning(KVXCredentialStoreLog)
            << "Credential store not reachable; credentials are kept for this session only";
    }
    // write calls secretEntered straight after this, which shows the notice itself; going on here
    // could show it twice.
    if (entering) {
        return;
    }
    QSettings settings;
    if (!settings.value(startNoticeShownKey, false).toBool()) {
        settings.setValue(startNoticeShownKey, true);
        tellOperator();
    }
}

void secretEntered(const QString& value)
{
    StoreState& s = state();
    // Clearing a field stores an empty value, which must not use up the single notice.
    if (value.isEmpty() || s.toldOnEntry) {
        return;
    }
    s.toldOnEntry = true;
    tellOperator();
}

} // namespace

// Both isCredentialSetting and clearAll use this list, so a name added here is recognised and
// cleared as well.
const QStringList& KVXCredentialStore::credentialSettingNames()
{
    static const QStringList names = {
        QStringLiteral("mapboxToken"),
        QStringLiteral("esriToken"),
        QStringLiteral("vworldToken"),
        QStringLiteral("linzToken"),
        QStringLiteral("passAirLink"),
        QStringLiteral("mavlink2SigningKey"),
    };
    return names;
}

bool KVXCredentialStore::isCredentialSetting(const QString& section, const QString& name)
{
    // Only settings without a section qualify: "esriToken" with an empty section matches, while
    // the same name in section "Branding" does not.
    return section.isEmpty() && credentialSettingNames().contains(name);
}

std::optional<QString> KVXCredentialStore::read(const QString& name)
{
    StoreState& s = state();
    if (!s.sessionOnly) {
        QString value;
        switch (s.backend()->read(name, value)) {
        case KVXCredentialBackend::Result::Ok:
            return value;
        case KVXCredentialBackend::Result::NotFound:
            return std::nullopt;
        case KVXCredentialBackend::Result::Unavailable:
            switchToSession(false);
            break;
        }
    }
    // Also reached right after a failed backend read. The map is then still empty, so the result
    // is nullopt until a write adds the name.
    const auto it = s.sessionValues.constFind(name);
    if (it == s.sessionValues.constEnd()) {
        return std::nullopt;
    }
    return it.value();
}

// Returns true only if the backend took the value; false means it is held for this session.
bool KVXCredentialStore::write(const QString& name, const QString& value)
{
    StoreState& s = state();
    if (!s.sessionOnly) {
        if (s.backend()->write(name, value) == KVXCredentialBackend::Result::Ok) {
            return true;
        }
        switchToSession(true);
    }
    s.sessionValues.insert(name, value);
    secretEntered(value);
    return false;
}

void KVXCredentialStore::remove(const QString& name)
{
    StoreState& s = state();
    // The session copy goes first, whatever the backend then answers.
    s.sessionValues.remove(name);
    if (!s.sessionOnly && s.backend()->remove(name) == KVXCredentialBackend::Result::Unavailable) {
        switchToSession(false);
    }
}

void KVXCredentialStore::clearAll()
{
    for (const QString& name : credentialSettingNames()) {
        // If one removal finds the store unavailable, the remaining ones act on the session values
        // only.
        remove(name);
    }
}

bool KVXCredentialStore::sessionOnly()
{
    return state().sessionOnly;
}

// Null selects the system backend again. The caller keeps ownership and must keep the object alive
// while it is installed.
void KVXCredentialStore::setBackend(KVXCredentialBackend* backend)
{
    StoreState& s = state();
    s.installed = backend;
    s.sessionOnly = false;
    s.operatorTold = false;
    s.toldOnEntry = false;
    s.sessionValues.clear();
}

bool KVXCredentialStore::hasInstalledBackend()
{
    return state().installed != nullptr;
}
