#pragma once

// The application object's services that every area may use: operator messages, test mode, boot
// time, locale-aware size texts, missing-parameter reports, signal compression, the root window and
// the switch to the vehicle setup view.
// Areas call these instead of including the application object, which knows every manager; the
// application object installs itself as the backend while it exists.
//
// Threading: GUI thread only; other threads reach showAppMessage through queued connections.

#include <QtCore/QString>

class QLocale;
class QMetaMethod;
class QQuickWindow;

class KVXAppServices
{
public:
    class Backend
    {
    public:
        virtual ~Backend() = default;
        virtual void showAppMessage(const QString& message, const QString& title) = 0;
        virtual void showRebootAppMessage(const QString& message, const QString& title) = 0;
        virtual void showCriticalVehicleMessage(const QString& message) = 0;
        virtual void noteMissingParameter(int componentId, const QString& parameterName) = 0;
        virtual void registerCompressedSignal(const QMetaMethod& signal) = 0;
        virtual QQuickWindow* rootQuickWindow() = 0;
        // Switches the user interface to the vehicle setup view; nothing without a window.
        virtual void showVehicleConfig() { }
        // A notice that asks for no answer; a backend without a non-blocking form shows a message.
        virtual void showAppNotice(const QString& message) { showAppMessage(message, QString()); }
    };

    // The application object (or a test) installs its backend; null removes it.
    static void setBackend(Backend* backend);
    static Backend* backend();

    static bool testMode();
    static void setTestMode(bool testMode);
    // "--fake-mobile": a desktop build that lays itself out as on a phone.
    static bool fakeMobile();
    static void setFakeMobile(bool fakeMobile);

    // The user's documents directory, where the data directory goes by default. Test mode moves it
    // into a directory of its own, so a test run never writes into the operator's documents.
    static QString documentsDirectory();
    static void setDocumentsDirectory(const QString& directory);

    // The root key "DeleteAllSettingsNextBoot": the next start clears every setting.
    static constexpr const char* deleteAllSettingsKey = "DeleteAllSettingsNextBoot";
    static void deleteAllSettingsNextBoot();
    static void clearDeleteAllSettingsNextBoot();

    // Milliseconds since the process's start time was taken (the application object's constructor).
    static qint64 msecsSinceBoot();
    static void restartBootTimer();

    // The locale the formatters use: the one the application's language set-up chose, else Qt's default.
    static QLocale locale();
    static void setLocale(const QLocale& locale);

    static QString localizedNumber(quint64 n);
    static QString localizedByteSize(quint64 bytes);
    static QString localizedMegabyteSize(quint64 megabytes);

    // Without a backend these only log at debug level.
    static void showAppMessage(const QString& message, const QString& title = QString());
    // Shown beside the work without blocking the window (no dialog to dismiss).
    static void showAppNotice(const QString& message);
    static void showRebootAppMessage(const QString& message, const QString& title = QString());
    static void showCriticalVehicleMessage(const QString& message);
    static void noteMissingParameter(int componentId, const QString& parameterName);
    // Queued deliveries of that signal (declared by the signal's class, emitted by it or a subclass)
    // are compressed: a newer delivery replaces one still waiting for the same receiver, in its place
    // in the queue. A signal connected to one receiver more than once is delivered uncompressed.
    static void registerCompressedSignal(const QMetaMethod& signal);
    static QQuickWindow* rootQuickWindow();
    static void showVehicleConfig();
};
