#pragma once

// The application object: reads the command line, fixes the application's identity and with it the
// settings file, resets the settings when their version differs or a reset was asked for, chooses
// the language, and then serves the whole process: test mode, time since start, operator messages
// (queued until the QML root window exists), missing-parameter reports, signal compression and the
// root window. Its set-up registers every QML type and builds the settings; its boot starts the
// managers, the QML engine and the root window in a fixed order (KVXApplicationBoot.cpp), each step
// logged at debug level on "kvx.kvxapplication" as "Boot step: <name>".
//
// Areas other than the process entry reach these services through KVXAppServices; the application
// object installs itself as its backend while it exists.
//
// Threading: GUI thread, except compressEvent and notify (see there).

#include "CompressedSignalList.h"
#include "RebootMessageLimiter.h"

#include <QtCore/QList>
#include <QtCore/QLocale>
#include <QtCore/QMutex>
#include <QtCore/QPair>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtCore/QTranslator>
#include <QtCore/QUrl>
#include <QtWidgets/QApplication>

#include <atomic>
#include <memory>

class KVXImageProvider;
class KVXMemoryCredentialBackend;
class QMetaMethod;
class QQmlApplicationEngine;
class QQuickWindow;
class QTemporaryDir;

class KVXApplication : public QApplication
{
    Q_OBJECT

public:
    // testMode: "--simple-boot-test" was given. The settings then live in a directory of their own
    // for this run, so that the reset test mode asks for never touches the operator's settings.
    KVXApplication(int& argc, char* argv[], bool testMode);
    ~KVXApplication() override;

    static KVXApplication* instance();

    // Set-up before the event loop: QML registrations, settings groups, fonts; without test mode
    // it boots.
    void setUp();
    void bootNormally();
    // After the event loop: the video sinks first, then the QML engine with every QML object.
    void tearDown();

    // A QML file the boot loads as the root window instead of the core plugin's (tests).
    void setRootWindowUrl(const QUrl& url) { _rootWindowUrl = url; }

    static bool testMode();
    bool logOutput() const { return _logOutput; }
    bool fakeMobile() const { return _fakeMobile; }
    // True when this start cleared settings of another settings version; the boot tells the operator.
    bool settingsReset() const { return _settingsReset; }
    // The "--logging" value.
    QString loggingOptions() const { return _loggingOptions; }

    static qint64 msecsSinceBoot();
    static QString localizedNumber(quint64 n);
    static QString localizedByteSize(quint64 bytes);
    static QString localizedMegabyteSize(quint64 megabytes);

    void deleteAllSettingsNextBoot();
    void clearDeleteAllSettingsNextBoot();
    static QString cachedAirframeMetaDataPath();
    static QString cachedParameterMetaDataPath();

    QQmlApplicationEngine* qmlAppEngine() const { return _qmlAppEngine; }
    QObject* rootQmlObject() const;

    static void showAppMessage(const QString& message, const QString& title = QString());
    static void showRebootAppMessage(const QString& message, const QString& title = QString());
    static void showCriticalVehicleMessage(const QString& message);
    static void noteMissingParameter(int componentId, const QString& parameterName);
    static void registerCompressedSignal(const QMetaMethod& signal);
    static QQuickWindow* rootQuickWindow();

    // Chooses the locale (the system's or the language setting's), installs the translators, loads
    // the Korean fonts when needed, retranslates QML and announces the change.
    void applyLanguage();
    bool managersStarted() const { return _managersStarted; }

    static constexpr const char* productName = "Talvenko";
    static constexpr const char* settingsFileVersion = "4.3.0";
    static constexpr const char* organizationNameText = "Meradon";
    static constexpr const char* organizationDomainText = "org.meradon";
    static constexpr int settingsVersion = 9;
    static constexpr const char* settingsVersionKey = "SettingsVersion";
    static constexpr const char* deleteAllSettingsKey = "DeleteAllSettingsNextBoot";
    static constexpr const char* imageProviderId = "KVXImages";
    static constexpr int missingParamsDelayMsecs = 1000;
    static constexpr int delayedMessageRetryMsecs = 200;
    static constexpr const char* rootWindowForceCloseProperty = "_forceClose";

    // Runs for every event of every thread; frees the queued deliveries that compression replaced.
    bool notify(QObject* receiver, QEvent* event) override;

public slots:
    void showVehicleConfig();
    void qmlAttemptWindowClose();
    // The provider installed on the QML engine, or null before the boot installed it.
    KVXImageProvider* kvxImageProvider();
    QLocale getCurrentLanguage() const { return _locale; }

signals:
    void languageChanged(const QLocale& locale);

protected:
    // A quit request goes through the root window's close checks until it sets "_forceClose".
    bool event(QEvent* event) override;

    // Runs on the posting thread while Qt holds the receiver thread's posted-event lock.
    bool compressEvent(QEvent* event, QObject* receiver, QPostEventList* postedEvents) override;

private slots:
    void _showDelayedAppMessages();
    void _missingParamsDisplay();
    // The newer-version announcement; nothing starts a version check (the core plugin names the file).
    void _kvxCurrentStableVersionDownloadComplete(
        const QString& remoteFile, const QString& localFile, const QString& errorMsg);

private:
    class ServicesBackend;

    // "vMAJOR.MINOR.BUILD" anywhere in the text.
    static bool _parseVersionText(
        const QString& versionString, int& majorVersion, int& minorVersion, int& buildVersion);
    void _initSettings(bool clearSettings, bool clearCache);
    void _installHooks();
    void _removeHooks();
    void _registerQmlTypes();
    void _loadFonts();
    void _loadKoreanFonts();
    void _installTranslators();
    void _bootStep(const char* step);
    void _useTestModeLocations();
    void _clearCredentials() const;
    void _backUpSettingsFile();
    QString _crashLogDirectory() const;
    void _deleteReplacedEvents();

    void _showAppMessage(const QString& message, const QString& title);
    void _showAppNotice(const QString& message);
    void _showRebootAppMessage(const QString& message, const QString& title);
    void _showCriticalVehicleMessage(const QString& message);
    void _noteMissingParameter(int componentId, const QString& parameterName);
    QQuickWindow* _rootQuickWindow();

    const bool _testMode;
    QTimer _missingParamsDelayTimer;
    QList<QPair<int, QString>> _missingParams;
    QQmlApplicationEngine* _qmlAppEngine = nullptr;
    bool _logOutput = false;
    bool _fakeMobile = false;
    bool _settingsReset = false;
    QString _settingsBackupPath; // the copy kept before a reset, empty when none was made
    QString _loggingOptions;
    QPointer<QQuickWindow> _mainRootWindow;
    bool _managersStarted = false;
    QList<QPair<QString, QString>> _delayedAppMessages;
    CompressedSignalList _compressedSignals;
    RebootMessageLimiter _rebootMessageLimiter;
    QTranslator _qtTranslator;
    QTranslator _sourceTranslator;
    QLocale _locale;
    int _majorVersion = 0;
    int _minorVersion = 0;
    int _buildVersion = 0;
    QUrl _rootWindowUrl;
    std::unique_ptr<QTemporaryDir> _testModeDirectory;
    // Test mode's credential store, unless the test installed its own.
    std::unique_ptr<KVXMemoryCredentialBackend> _testModeCredentials;
    std::unique_ptr<ServicesBackend> _servicesBackend;

    // Deliveries taken out of the event queue by compression. They cannot be deleted where they are
    // replaced (Qt's posted-event lock is held there), so they wait for the next event delivery.
    QMutex _replacedEventsMutex;
    QList<QEvent*> _replacedEvents;
    std::atomic<bool> _hasReplacedEvents { false };
};
