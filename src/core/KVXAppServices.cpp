/*
 * Keeps a few process-wide values and passes user-interface requests to an installed backend. Mode
 * flags, documents directory, locale and boot timer live in globals of this source and work
 * without a backend. Message calls fall back to a debug log line when none is installed, while the
 * signal, window and view calls then do nothing or return null. The globals have no lock, and a
 * backend must be removed with setBackend(nullptr) before it is destroyed.
 */
#include "KVXAppServices.h"

#include "KVXLoggingCategory.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QLocale>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>

#include <optional>

KVX_DECLARE_LOGGING_CATEGORY(KVXApplicationLog)
KVX_LOGGING_CATEGORY(KVXApplicationLog, "kvx.kvxapplication")

namespace {

// Not owned: it is never deleted here, and replacing it leaves the old backend alive.
KVXAppServices::Backend* g_backend = nullptr;
bool g_testMode = false;
bool g_fakeMobile = false;
QString g_documentsDirectory;
// Empty until setLocale is called, which keeps "never chosen" apart from a choice that equals the
// default.
std::optional<QLocale> g_locale;

// The timer starts on the first call, whichever function makes it. Without an earlier
// restartBootTimer, the first msecsSinceBoot therefore returns about 0.
QElapsedTimer& bootTimer()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer;
}

} // namespace

void KVXAppServices::setBackend(Backend* backend)
{
    g_backend = backend;
}

KVXAppServices::Backend* KVXAppServices::backend()
{
    return g_backend;
}

bool KVXAppServices::testMode()
{
    return g_testMode;
}

void KVXAppServices::setTestMode(bool testMode)
{
    g_testMode = testMode;
}

bool KVXAppServices::fakeMobile()
{
    return g_fakeMobile;
}

void KVXAppServices::setFakeMobile(bool fakeMobile)
{
    g_fakeMobile = fakeMobile;
}

QString KVXAppServices::documentsDirectory()
{
    // An empty string means no override, so setting an empty directory brings back the platform's
    // documents location.
    return g_documentsDirectory.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                                          : g_documentsDirectory;
}

void KVXAppServices::setDocumentsDirectory(const QString& directory)
{
    g_documentsDirectory = directory;
}

void KVXAppServices::deleteAllSettingsNextBoot()
{
    // A default QSettings finds its storage through the organisation and application names, so
    // these must be set before. Only the flag is written here; no setting is deleted yet.
    QSettings().setValue(QLatin1String(deleteAllSettingsKey), true);
}

// The flag stays stored across starts until it is removed here.
void KVXAppServices::clearDeleteAllSettingsNextBoot()
{
    QSettings().remove(QLatin1String(deleteAllSettingsKey));
}

qint64 KVXAppServices::msecsSinceBoot()
{
    return bootTimer().elapsed();
}

void KVXAppServices::restartBootTimer()
{
    bootTimer().restart();
}

QLocale KVXAppServices::locale()
{
    // The fallback is built on each call, so until a locale is set, a later change of Qt's default
    // takes effect.
    return g_locale.value_or(QLocale());
}

void KVXAppServices::setLocale(const QLocale& locale)
{
    g_locale = locale;
}

QString KVXAppServices::localizedNumber(quint64 n)
{
    return locale().toString(n);
}

// Picks the largest unit that gives at least 1, in steps of 1024, and shows one decimal above
// plain bytes: 1536 gives "1.5KB" and 5242880 gives "5.0MB", with the locale's own decimal sign.
QString KVXAppServices::localizedByteSize(quint64 bytes)
{
    const QLocale locale = KVXAppServices::locale();
    constexpr double kilo = 1024.0;
    if (bytes < 1024) {
        // At most four digits: no group separator, so 1023 bytes read "1023B" in every locale.
        QLocale plain = locale;
        plain.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
        return plain.toString(bytes) + QStringLiteral("B");
    }
    if (bytes < 1024ULL * 1024) {
        return locale.toString(double(bytes) / kilo, 'f', 1) + QStringLiteral("KB");
    }
    if (bytes < 1024ULL * 1024 * 1024) {
        return locale.toString(double(bytes) / (kilo * kilo), 'f', 1) + QStringLiteral("MB");
    }
    // The ULL suffix keeps the product in 64 bits; as plain int it would overflow.
    if (bytes < 1024ULL * 1024 * 1024 * 1024) {
        return locale.toString(double(bytes) / (kilo * kilo * kilo), 'f', 1) + QStringLiteral("GB");
    }
    return locale.toString(double(bytes) / (kilo * kilo * kilo * kilo), 'f', 1) + QStringLiteral("TB");
}

// The input is already in megabytes, and the unit follows a space. 512 gives "512 MB", 1536 gives
// "1.5 GB" and 1572864 gives "1.50 TB", where terabytes carry a second decimal.
QString KVXAppServices::localizedMegabyteSize(quint64 megabytes)
{
    const QLocale locale = KVXAppServices::locale();
    if (megabytes < 1024) {
        return locale.toString(double(megabytes), 'f', 0) + QStringLiteral(" MB");
    }
    if (megabytes < 1024ULL * 1024) {
        return locale.toString(double(megabytes) / 1024.0, 'f', 1) + QStringLiteral(" GB");
    }
    return locale.toString(double(megabytes) / (1024.0 * 1024.0), 'f', 2) + QStringLiteral(" TB");
}

void KVXAppServices::showAppMessage(const QString& message, const QString& title)
{
    if (g_backend) {
        g_backend->showAppMessage(message, title);
    } else {
        qCDebug(KVXApplicationLog) << "app message without application:" << title << message;
    }
}

void KVXAppServices::showAppNotice(const QString& message)
{
    if (g_backend) {
        g_backend->showAppNotice(message);
    } else {
        qCDebug(KVXApplicationLog) << "app notice without application:" << message;
    }
}

void KVXAppServices::showRebootAppMessage(const QString& message, const QString& title)
{
    if (g_backend) {
        g_backend->showRebootAppMessage(message, title);
    } else {
        qCDebug(KVXApplicationLog) << "reboot message without application:" << title << message;
    }
}

void KVXAppServices::showCriticalVehicleMessage(const QString& message)
{
    if (g_backend) {
        g_backend->showCriticalVehicleMessage(message);
    } else {
        qCDebug(KVXApplicationLog) << "critical vehicle message without application:" << message;
    }
}

void KVXAppServices::noteMissingParameter(int componentId, const QString& parameterName)
{
    if (g_backend) {
        g_backend->noteMissingParameter(componentId, parameterName);
    } else {
        qCDebug(KVXApplicationLog) << "missing parameter without application:" << componentId << parameterName;
    }
}

void KVXAppServices::registerCompressedSignal(const QMetaMethod& signal)
{
    // Without a backend the request is dropped and not kept for later, so signals have to be
    // registered after setBackend.
    if (g_backend) {
        g_backend->registerCompressedSignal(signal);
    }
}

QQuickWindow* KVXAppServices::rootQuickWindow()
{
    // Callers must expect null, both without a backend and when the backend has no window to give.
    return g_backend ? g_backend->rootQuickWindow() : nullptr;
}

void KVXAppServices::showVehicleConfig()
{
    if (g_backend) {
        g_backend->showVehicleConfig();
    }
}
