#include "KVXApplication.h"

#include "AppLogModel.h"
#include "KVXAppServices.h"
#include "KVXCommandLineOptions.h"
#include "KVXCredentialStore.h"
#include "KVXLoggingCategory.h"
#include "KVXMemoryCredentialBackend.h"
#include "ParameterManager.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMetaMethod>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtNetwork/QNetworkProxyFactory>
#include <QtQml/QQmlApplicationEngine>
#include <QtQuick/QQuickWindow>

// Queued deliveries and the posted-event list are only reachable through Qt's private headers.
#include <QtCore/private/qmetaobject_p.h>
#include <QtCore/private/qobject_p.h>
#include <QtCore/private/qthread_p.h>

#include <iterator>
#include <utility>

KVX_DECLARE_LOGGING_CATEGORY(KVXApplicationLog)

#ifndef KVX_APP_VERSION_TEXT
#define KVX_APP_VERSION_TEXT "unknown"
#endif

namespace {

// Qt does not tell which slot a queued delivery to a function or lambda is for, so a delivery is only
// replaced when its signal reaches that receiver through a single connection. Runs inside the
// emission, which keeps the sender's connection lists alive.
bool singleConnection(const QObject* sender, int signalIndex, const QObject* receiver)
{
    const QMetaMethod signal = QMetaObjectPrivate::signal(sender->metaObject(), signalIndex);
    if (!signal.isValid()) {
        return false;
    }
    const QObjectList receivers = QObjectPrivate::get(sender)->receiverList(signal.methodSignature().constData());
    return receivers.count(const_cast<QObject*>(receiver)) == 1;
}

// Where in its thread's posted-event list the last delivery of a compressed signal to a receiver
// was put. A burst of emissions (a plan item dragged, a long plan loaded) would otherwise walk the
// whole list once per emission. The place is only a hint, checked before it is used: the list is
// compacted as deliveries go out, and a receiver may die and its address come back.
struct DeliveryKey {
    const QObject* receiver;
    const QObject* sender;
    int signalId;
    int methodId;
    bool operator==(const DeliveryKey& other) const
    {
        return receiver == other.receiver && sender == other.sender && signalId == other.signalId
            && methodId == other.methodId;
    }
};

size_t qHash(const DeliveryKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.receiver, key.sender, key.signalId, key.methodId);
}

class PendingDeliveries
{
public:
    qsizetype place(const DeliveryKey& key) const
    {
        const QMutexLocker locker(&_mutex);
        return _places.value(key, -1);
    }

    void setPlace(const DeliveryKey& key, qsizetype place)
    {
        const QMutexLocker locker(&_mutex);
        // Hints of receivers long gone are not kept for ever.
        if (_places.size() >= maxPlaces && !_places.contains(key)) {
            _places.clear();
        }
        _places.insert(key, place);
    }

private:
    static constexpr qsizetype maxPlaces = 4096;
    mutable QMutex _mutex;
    QHash<DeliveryKey, qsizetype> _places;
};

PendingDeliveries& pendingDeliveries()
{
    static PendingDeliveries deliveries;
    return deliveries;
}

// Whether a posted event is an earlier delivery of the same signal through the same connection.
QMetaCallEvent* sameDelivery(const QPostEvent& posted, const QObject* receiver, const QMetaCallEvent* newCall)
{
    if (posted.receiver != receiver || !posted.event || posted.event->type() != QEvent::MetaCall) {
        return nullptr;
    }
    auto* const oldCall = dynamic_cast<QMetaCallEvent*>(posted.event);
    if (!oldCall || oldCall == newCall || oldCall->sender() != newCall->sender()
        || oldCall->signalId() != newCall->signalId() || oldCall->id() != newCall->id()) {
        return nullptr;
    }
    return oldCall;
}

} // namespace

// The services every area reaches through KVXAppServices. A separate object because the
// application's static functions of the same names and signatures cannot share a class with
// the interface's member functions.
class KVXApplication::ServicesBackend : public KVXAppServices::Backend
{
public:
    explicit ServicesBackend(KVXApplication& app)
        : _app(app)
    {
    }

    void showAppMessage(const QString& message, const QString& title) override { _app._showAppMessage(message, title); }
    void showRebootAppMessage(const QString& message, const QString& title) override
    {
        _app._showRebootAppMessage(message, title);
    }
    void showCriticalVehicleMessage(const QString& message) override { _app._showCriticalVehicleMessage(message); }
    void noteMissingParameter(int componentId, const QString& parameterName) override
    {
        _app._noteMissingParameter(componentId, parameterName);
    }
    void registerCompressedSignal(const QMetaMethod& signal) override { _app._compressedSignals.add(signal); }
    QQuickWindow* rootQuickWindow() override { return _app._rootQuickWindow(); }
    void showVehicleConfig() override { _app.showVehicleConfig(); }
    void showAppNotice(const QString& message) override { _app._showAppNotice(message); }

private:
    KVXApplication& _app;
};

KVXApplication::KVXApplication(int& argc, char* argv[], bool testMode)
    : QApplication(argc, argv)
    , _testMode(testMode)
    , _servicesBackend(std::make_unique<ServicesBackend>(*this))
{
    KVXAppServices::setTestMode(_testMode);
    KVXAppServices::setBackend(_servicesBackend.get());
    KVXAppServices::restartBootTimer();
    QNetworkProxyFactory::setUseSystemConfiguration(true);

    bool clearSettings = false;
    bool clearCache = false;
    bool logging = false;
    KVXCommandLineOption options[] = {
        { "--clear-settings", &clearSettings, nullptr },
        { "--clear-cache", &clearCache, nullptr },
        { "--logging", &logging, &_loggingOptions },
        { "--fake-mobile", &_fakeMobile, nullptr },
        { "--log-output", &_logOutput, nullptr },
    };
    scanCommandLineOptions(argc, argv, options, int(std::size(options)), false);
    KVXAppServices::setFakeMobile(_fakeMobile);

    _missingParamsDelayTimer.setSingleShot(true);
    _missingParamsDelayTimer.setInterval(missingParamsDelayMsecs);
    connect(&_missingParamsDelayTimer, &QTimer::timeout, this, &KVXApplication::_missingParamsDisplay);

    setApplicationName(
        QStringLiteral("%1 version %2").arg(QLatin1String(productName), QLatin1String(settingsFileVersion)));
    setOrganizationName(QLatin1String(organizationNameText));
    setOrganizationDomain(QLatin1String(organizationDomainText));
    setApplicationVersion(QStringLiteral(KVX_APP_VERSION_TEXT));
    QSettings::setDefaultFormat(QSettings::IniFormat);
    if (_testMode) {
        _useTestModeLocations();
        // The operator's credential store is never asked in test mode, not even whether it works.
        if (!KVXCredentialStore::hasInstalledBackend()) {
            _testModeCredentials = std::make_unique<KVXMemoryCredentialBackend>();
            KVXCredentialStore::setBackend(_testModeCredentials.get());
        }
    }

    // From here the settings file is known, so the live log can find its directory.
    if (_logOutput) {
        AppLogModel::instance()->setLiveLogDirectoryFunction([this] { return _crashLogDirectory(); });
    }

    _initSettings(clearSettings, clearCache);
    KVXLoggingCategoryRegister::instance()->applyFilterRules(_loggingOptions);
    applyLanguage();
}

KVXApplication::~KVXApplication()
{
    delete _qmlAppEngine;
    _qmlAppEngine = nullptr;
    _removeHooks();
    if (_logOutput) {
        if (AppLogModel* model = AppLogModel::existingInstance()) {
            model->setLiveLogDirectoryFunction({});
        }
    }
    if (KVXAppServices::backend() == _servicesBackend.get()) {
        KVXAppServices::setBackend(nullptr);
    }
    if (_testModeCredentials) {
        KVXCredentialStore::setBackend(nullptr);
    }
    KVXAppServices::setTestMode(false);
    KVXAppServices::setFakeMobile(false);
    KVXAppServices::setDocumentsDirectory(QString());
    _deleteReplacedEvents();
}

KVXApplication* KVXApplication::instance()
{
    return qobject_cast<KVXApplication*>(QCoreApplication::instance());
}

void KVXApplication::_useTestModeLocations()
{
    // A fresh directory per run: the reset below clears only what this run wrote.
    QStandardPaths::setTestModeEnabled(true);
    _testModeDirectory = std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("talvenko-test-XXXXXX")));
    QString baseDir;
    if (_testModeDirectory->isValid()) {
        baseDir = _testModeDirectory->path();
    } else {
        qCWarning(KVXApplicationLog) << "Test mode could not create its settings directory:"
                                     << _testModeDirectory->errorString();
        baseDir = QDir::temp().filePath(QStringLiteral("talvenko-test-%1").arg(applicationPid()));
    }
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QDir(baseDir).filePath(QStringLiteral("settings")));
    // The data directory the application settings choose by default lies in the documents.
    KVXAppServices::setDocumentsDirectory(QDir(baseDir).filePath(QStringLiteral("Documents")));
}

void KVXApplication::_initSettings(bool clearSettings, bool clearCache)
{
    QSettings settings;
    if (!settings.isWritable()) {
        qCWarning(KVXApplicationLog) << "Setings location is not writable";
    }

    const QString versionKey = QLatin1String(settingsVersionKey);
    const bool resetRequested = clearSettings || settings.contains(QLatin1String(deleteAllSettingsKey)) || _testMode;
    if (resetRequested) {
        if (!_testMode) {
            _backUpSettingsFile();
        }
        settings.clear();
        _clearCredentials();
        QDir paramCache = ParameterManager::parameterCacheDir();
        paramCache.removeRecursively();
        paramCache.mkpath(paramCache.absolutePath());
    } else if (settings.contains(versionKey) && settings.value(versionKey).toInt() != settingsVersion) {
        // Also a version that does not read as a number, as a damaged file gives: what the file held
        // is kept beside it before anything is cleared.
        _backUpSettingsFile();
        settings.clear();
        _clearCredentials();
        _settingsReset = true;
    }
    settings.setValue(versionKey, settingsVersion);

    if (clearCache) {
        ParameterManager::parameterCacheDir().removeRecursively();
        QFile::remove(cachedAirframeMetaDataPath());
        QFile::remove(cachedParameterMetaDataPath());
    }
    settings.sync();
}

void KVXApplication::_backUpSettingsFile()
{
    const QString fileName = QSettings().fileName();
    if (!QFileInfo::exists(fileName)) {
        return;
    }
    const QString backup = fileName + QStringLiteral(".bak");
    QFile::remove(backup);
    if (QFile::copy(fileName, backup)) {
        _settingsBackupPath = backup;
    } else {
        qCWarning(KVXApplicationLog) << "The settings could not be kept in" << backup;
    }
}

void KVXApplication::_clearCredentials() const
{
    // Secrets are not in the settings file, so a reset must clear their store too. Test mode
    // resets a settings file of its own; the store is the operator's, so it stays untouched.
    if (!_testMode) {
        KVXCredentialStore::clearAll();
    }
}

QString KVXApplication::_crashLogDirectory() const
{
    // Until the application settings exist: their save path, or the default they will choose.
    QString savePath = QSettings().value(QStringLiteral("savePath")).toString();
    if (savePath.isEmpty()) {
        savePath = QDir(KVXAppServices::documentsDirectory()).filePath(applicationName());
    }
    const QString directory = QDir(savePath).filePath(QStringLiteral("CrashLogs"));
    QDir().mkpath(directory);
    return directory;
}

bool KVXApplication::testMode()
{
    return KVXAppServices::testMode();
}

qint64 KVXApplication::msecsSinceBoot()
{
    return KVXAppServices::msecsSinceBoot();
}

QString KVXApplication::localizedNumber(quint64 n)
{
    return KVXAppServices::localizedNumber(n);
}

QString KVXApplication::localizedByteSize(quint64 bytes)
{
    return KVXAppServices::localizedByteSize(bytes);
}

QString KVXApplication::localizedMegabyteSize(quint64 megabytes)
{
    return KVXAppServices::localizedMegabyteSize(megabytes);
}

void KVXApplication::deleteAllSettingsNextBoot()
{
    KVXAppServices::deleteAllSettingsNextBoot();
}

void KVXApplication::clearDeleteAllSettingsNextBoot()
{
    KVXAppServices::clearDeleteAllSettingsNextBoot();
}

QString KVXApplication::cachedAirframeMetaDataPath()
{
    return QFileInfo(QSettings().fileName()).dir().filePath(QStringLiteral("PX4AirframeFactMetaData.xml"));
}

QString KVXApplication::cachedParameterMetaDataPath()
{
    return QFileInfo(QSettings().fileName()).dir().filePath(QStringLiteral("ParameterFactMetaData.xml"));
}

QObject* KVXApplication::rootQmlObject() const
{
    if (!_qmlAppEngine) {
        return nullptr;
    }
    const QList<QObject*> roots = _qmlAppEngine->rootObjects();
    return roots.isEmpty() ? nullptr : roots.first();
}

QQuickWindow* KVXApplication::_rootQuickWindow()
{
    if (!_mainRootWindow) {
        _mainRootWindow = qobject_cast<QQuickWindow*>(rootQmlObject());
    }
    return _mainRootWindow;
}

QQuickWindow* KVXApplication::rootQuickWindow()
{
    return KVXAppServices::rootQuickWindow();
}

void KVXApplication::showAppMessage(const QString& message, const QString& title)
{
    KVXAppServices::showAppMessage(message, title);
}

void KVXApplication::showRebootAppMessage(const QString& message, const QString& title)
{
    KVXAppServices::showRebootAppMessage(message, title);
}

void KVXApplication::showCriticalVehicleMessage(const QString& message)
{
    KVXAppServices::showCriticalVehicleMessage(message);
}

void KVXApplication::noteMissingParameter(int componentId, const QString& parameterName)
{
    KVXAppServices::noteMissingParameter(componentId, parameterName);
}

void KVXApplication::registerCompressedSignal(const QMetaMethod& signal)
{
    KVXAppServices::registerCompressedSignal(signal);
}

void KVXApplication::_showAppMessage(const QString& message, const QString& title)
{
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this, message, title] { _showAppMessage(message, title); }, Qt::QueuedConnection);
        return;
    }

    const QString dialogTitle = title.isEmpty() ? applicationName() : title;
    if (QObject* root = rootQmlObject()) {
        QMetaObject::invokeMethod(
            root, "_showMessageDialog", Q_ARG(QVariant, QVariant(dialogTitle)), Q_ARG(QVariant, QVariant(message)));
    } else if (_testMode) {
        // No window will come: queuing would only pile up timers.
        qCDebug(KVXApplicationLog) << "test mode drops the message:" << dialogTitle << message;
    } else {
        _delayedAppMessages.append({ dialogTitle, message });
        QTimer::singleShot(delayedMessageRetryMsecs, this, &KVXApplication::_showDelayedAppMessages);
    }
}

void KVXApplication::_showAppNotice(const QString& message)
{
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this, message] { _showAppNotice(message); }, Qt::QueuedConnection);
        return;
    }
    if (QObject* root = rootQmlObject()) {
        QMetaObject::invokeMethod(root, "showAppNotice", Q_ARG(QVariant, QVariant(message)));
    } else if (_testMode) {
        qCDebug(KVXApplicationLog) << "test mode drops the notice:" << message;
    } else {
        // Held with the messages; an empty title marks a notice.
        _delayedAppMessages.append({ QString(), message });
        QTimer::singleShot(delayedMessageRetryMsecs, this, &KVXApplication::_showDelayedAppMessages);
    }
}

void KVXApplication::_showDelayedAppMessages()
{
    if (!rootQmlObject()) {
        QTimer::singleShot(delayedMessageRetryMsecs, this, &KVXApplication::_showDelayedAppMessages);
        return;
    }
    const QList<QPair<QString, QString>> messages = std::exchange(_delayedAppMessages, {});
    for (const auto& [title, message] : messages) {
        if (title.isEmpty()) {
            _showAppNotice(message);
        } else {
            _showAppMessage(message, title);
        }
    }
}

void KVXApplication::_showRebootAppMessage(const QString& message, const QString& title)
{
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this, message, title] { _showRebootAppMessage(message, title); }, Qt::QueuedConnection);
        return;
    }
    if (_rebootMessageLimiter.request(QDeadlineTimer::current().deadline())) {
        _showAppMessage(message, title);
    }
}

void KVXApplication::_showCriticalVehicleMessage(const QString& message)
{
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this, message] { _showCriticalVehicleMessage(message); }, Qt::QueuedConnection);
        return;
    }
    // Arming-check texts have a display of their own.
    if (message.startsWith(QLatin1String("PreArm"))
        || message.startsWith(QLatin1String("preflight"), Qt::CaseInsensitive)) {
        return;
    }
    QObject* root = rootQmlObject();
    if (root && _managersStarted) {
        QMetaObject::invokeMethod(root, "showCriticalVehicleMessage", Q_ARG(QVariant, QVariant(message)));
    } else if (!_testMode && _managersStarted) {
        qCWarning(KVXApplicationLog) << "Internal error";
    }
}

void KVXApplication::showVehicleConfig()
{
    if (QObject* root = rootQmlObject()) {
        QMetaObject::invokeMethod(root, "showVehicleConfig", Q_ARG(QVariant, QVariant(QString())));
    }
}

void KVXApplication::qmlAttemptWindowClose()
{
    if (QObject* root = rootQmlObject()) {
        QMetaObject::invokeMethod(root, "attemptWindowClose");
    }
}

void KVXApplication::_noteMissingParameter(int componentId, const QString& parameterName)
{
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this, componentId, parameterName] { _noteMissingParameter(componentId, parameterName); },
            Qt::QueuedConnection);
        return;
    }
    const QPair<int, QString> entry { componentId, parameterName };
    if (!_missingParams.contains(entry)) {
        _missingParams.append(entry);
    }
    _missingParamsDelayTimer.start();
}

void KVXApplication::_missingParamsDisplay()
{
    if (_missingParams.isEmpty()) {
        return;
    }
    QStringList entries;
    for (const auto& [componentId, parameterName] : qAsConst(_missingParams)) {
        entries.append(QString::number(componentId) + QLatin1Char(':') + parameterName);
    }
    _missingParams.clear();
    // A message the operator closes with OK: a notice went by itself after a while, and the list is
    // what a firmware report needs.
    showAppMessage(tr("Parameters are missing from firmware. You may be running a version of firmware which is not "
                      "fully supported or your firmware has a bug in it. Missing params: %1")
                       .arg(entries.join(QStringLiteral(", "))),
        QString());
}

bool KVXApplication::compressEvent(QEvent* event, QObject* receiver, QPostEventList* postedEvents)
{
    if (event->type() != QEvent::MetaCall) {
        return QApplication::compressEvent(event, receiver, postedEvents);
    }
    auto* newCall = dynamic_cast<QMetaCallEvent*>(event);
    if (!newCall || !newCall->sender()
        || !_compressedSignals.containsForSender(newCall->sender()->metaObject(), newCall->signalId())) {
        return QApplication::compressEvent(event, receiver, postedEvents);
    }

    const DeliveryKey key { receiver, newCall->sender(), newCall->signalId(), newCall->id() };
    qsizetype place = pendingDeliveries().place(key);
    QMetaCallEvent* oldCall = nullptr;
    if (place >= 0 && place < postedEvents->size()) {
        oldCall = sameDelivery(postedEvents->at(place), receiver, newCall);
    }
    if (!oldCall) {
        for (place = 0; place < postedEvents->size(); place++) {
            oldCall = sameDelivery(postedEvents->at(place), receiver, newCall);
            if (oldCall) {
                break;
            }
        }
    }
    if (!oldCall) {
        // Qt appends the delivery once this returns (one of another priority lands elsewhere, and
        // the hint then fails its check).
        pendingDeliveries().setPlace(key, postedEvents->size());
        return false;
    }
    if (!singleConnection(newCall->sender(), newCall->signalId(), receiver)) {
        return false;
    }
    // The newer delivery takes the older one's place in the queue. The older one is still marked
    // as posted, and deleting it now would take the posted-event lock held around this call.
    (*postedEvents)[place].event = newCall;
    pendingDeliveries().setPlace(key, place);
    const QMutexLocker locker(&_replacedEventsMutex);
    _replacedEvents.append(oldCall);
    _hasReplacedEvents.store(true, std::memory_order_release);
    return true;
}

bool KVXApplication::notify(QObject* receiver, QEvent* event)
{
    if (_hasReplacedEvents.load(std::memory_order_acquire)) {
        _deleteReplacedEvents();
    }
    return QApplication::notify(receiver, event);
}

void KVXApplication::_deleteReplacedEvents()
{
    QList<QEvent*> replaced;
    {
        const QMutexLocker locker(&_replacedEventsMutex);
        replaced.swap(_replacedEvents);
        _hasReplacedEvents.store(false, std::memory_order_release);
    }
    // No posted-event lock is held here: Qt releases it while it delivers. The events are no longer
    // in any queue, so Qt's clean-up on their deletion finds nothing to remove.
    qDeleteAll(replaced);
}
