// The application object's set-up, boot, tear-down and language. The order of the steps is a
// contract between the areas: each step may rely on everything before it.

#include "KVXApplication.h"

#include "AppLogModel.h"
#include "AppSettings.h"
#include "AudioOutput.h"
#include "FactPanelController.h"
#include "FactSystemQmlTypes.h"
#include "FirmwareUpgradeController.h"
#include "Viewer3DQmlTypes.h"
#include "FollowMe.h"
#include "GPSManager.h"
#include "GPSMetaTypes.h"
#include "GeoTagController.h"
#include "GStreamer.h"
#include "JoystickConfigController.h"
#include "JoystickManager.h"
#include "VehicleJoystickAdapter.h"
#include "Actuators.h"
#include "JsonHelper.h"
#include "KVXAppServices.h"
#include "KVXCorePlugin.h"
#include "KVXCorePluginHooks.h"
#include "KVXGeoHelper.h"
#include "KVXImageProvider.h"
#include "KVXLoggingCategory.h"
#include "KVXMAVLink.h"
#include "KVXPalette.h"
#include "KVXMapViewQmlTypes.h"
#include "KVXPositionManager.h"
#include "KVXProcessWide.h"
#include "LinkManager.h"
#include "LogDownloadController.h"
#include "MAVLinkChartController.h"
#include "MAVLinkConsoleController.h"
#include "MAVLinkMessageMonitor.h"
#include "LogDownloadVehicleAdapter.h"
#include "MAVLinkProtocol.h"
#include "MultiVehicleManager.h"
#include "QmlVehicleSource.h"
#include "VehicleQmlSource.h"
#include "VehicleManagerFollowMeSource.h"
#include "PlanQmlTypes.h"
#include "PlanVehicleServices.h"
#include "QmlSupportTypes.h"
#include "SettingsHooks.h"
#include "SettingsManager.h"
#include "ShapeFileHelper.h"
#include "VehicleSetupQmlTypes.h"
#include "VideoManager.h"
#include "VideoManagerCameraVideo.h"

#include <QtCore/QFile>
#include <QtCore/QLibraryInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QTextStream>
#include <QtGui/QFontDatabase>
#include <QtQml/QQmlApplicationEngine>
#include <QtQuick/QQuickWindow>
#include <QtQuickControls2/QQuickStyle>

#include <tuple>

KVX_DECLARE_LOGGING_CATEGORY(KVXApplicationLog)
KVX_LOGGING_CATEGORY(LocalizationLog, "LocalizationLog")

namespace {

void addFont(const char* resource, const QLoggingCategory& category)
{
    if (QFontDatabase::addApplicationFont(QStringLiteral(":") + QLatin1String(resource)) < 0) {
        qCWarning(category).noquote() << QStringLiteral("Could not load %1 font").arg(QLatin1String(resource));
    }
}

} // namespace

void KVXApplication::setUp()
{
    KVXGeoHelper::registerQmlType();

    // The core plugin first: the settings groups built next ask it for their visibility and filters.
    _installHooks();
    KVXCorePlugin::instance();
    SettingsManager::instance()->init();

    _registerQmlTypes();
    _loadFonts();

    if (!_testMode) {
        bootNormally();
    }
}

void KVXApplication::_installHooks()
{
    SettingsHooks::setGlobalThemeHandler(
        [](SettingsHooks::Theme theme) { KVXPalette::setGlobalTheme(static_cast<KVXPalette::Theme>(theme)); });
    SettingsHooks::setApplyLanguageHandler([this] { applyLanguage(); });
    SettingsHooks::setAutoStreamConfiguredHandler([] {
        const VideoManager* videoManager = KVXProcessWide<VideoManager>::existing();
        return videoManager && videoManager->autoStreamConfigured();
    });
    KVXCorePluginHooks::setJoystickManagerAccessor([] { return static_cast<QObject*>(JoystickManager::instance()); });
    KVXCorePluginHooks::setDebugMessageModelAccessor(
        [] { return static_cast<QObject*>(AppLogModel::existingInstance()); });
    KVXCorePluginHooks::setLogDownloadControllerAccessor(
        [] { return static_cast<QObject*>(LogDownloadController::instance()); });
    KVXCorePluginHooks::setVideoReceiverFactory(GStreamer::makeReceiver);
    KVXCorePluginHooks::setVideoSinkFactory(GStreamer::makeVideoSinkBin);
    KVXCorePluginHooks::setVideoSinkDisposer(GStreamer::unrefVideoSink);
}

void KVXApplication::_removeHooks()
{
    // Only the hooks that reach this object; the others stay valid without it.
    SettingsHooks::setApplyLanguageHandler(nullptr);
}

void KVXApplication::_registerQmlTypes()
{
    // None of these creates a manager.
    LinkManager::registerQmlTypes();
    registerFactSystemQmlTypes();
    FactPanelController::registerQmlTypes();
    registerQmlSupportTypes();
    registerPlanQmlTypes();
    registerCameraQmlTypes();
    MultiVehicleManager::registerQmlTypes();
    KVXPositionManager::registerQmlTypes();
    SettingsManager::registerQmlTypes();
    registerMapViewQmlTypes();
    registerVideoQmlTypes();
    KVXCorePlugin::registerQmlTypes();
    registerGPSMetaTypes();
    JoystickManager::registerQmlTypes();
    JoystickConfigController::registerQmlType();
    registerVehicleSetupQmlTypes();
    registerViewer3DQmlTypes();

    // The set-up's own registrations. GimbalController joins in its place as its area arrives; AutoPilotPlugin, VehicleComponent and the shared setup
    // controllers come with registerVehicleSetupQmlTypes above.
    qmlRegisterType<LogDownloadController>("Korvane.Controllers", 1, 0, "LogDownloadController");
    qmlRegisterType<FirmwareUpgradeController>("Korvane.Controllers", 1, 0, "FirmwareUpgradeController");
    qmlRegisterType<GeoTagController>("Korvane.Controllers", 1, 0, "GeoTagController");
    qmlRegisterType<MAVLinkConsoleController>("Korvane.Controllers", 1, 0, "MAVLinkConsoleController");
    qmlRegisterType<MAVLinkInspectorController>("Korvane.Controllers", 1, 0, "MAVLinkInspectorController");
    qmlRegisterUncreatableType<MAVLinkChartController>("Korvane", 1, 0, "MAVLinkChart", QStringLiteral("Reference only"));
    qmlRegisterSingletonType<ShapeFileHelper>("Korvane.ShapeFileHelper", 1, 0, "ShapeFileHelper",
        [](QQmlEngine*, QJSEngine*) -> QObject* { return new ShapeFileHelper(); });
    KVXMAVLink::registerQmlTypes();
}

void KVXApplication::_loadFonts()
{
    addFont("/fonts/opensans", KVXApplicationLog());
    addFont("/fonts/opensans-demibold", KVXApplicationLog());
}

void KVXApplication::_bootStep(const char* step)
{
    qCDebug(KVXApplicationLog) << "Boot step:" << step;
}

void KVXApplication::bootNormally()
{
    _bootStep("graphics api");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);

    _bootStep("core plugin");
    KVXCorePlugin* corePlugin = KVXCorePlugin::instance();

    // Its creation will initialise GStreamer, which must happen before any QML exists.
    _bootStep("video manager");
    VideoManager::instance();

    _bootStep("qml style");
    // The style can be chosen only once per process, before any QML uses the controls.
    if (QQuickStyle::name() != QLatin1String("Basic")) {
        QQuickStyle::setStyle(QStringLiteral("Basic"));
    }

    _bootStep("core plugin boot hook");
    corePlugin->onBootStarting();

    _bootStep("qml engine");
    _qmlAppEngine = corePlugin->makeQmlEngine(this);
    // A root window that fails to load ends the event loop right after it starts.
    connect(_qmlAppEngine, &QQmlApplicationEngine::objectCreationFailed, this, &QCoreApplication::quit,
        Qt::QueuedConnection);

    // The per-vehicle services of the areas above the vehicle are registered here, before the views
    // first see the offline-editing vehicle: MultiVehicleManager::registerVehicleService.
    registerPlanVehicleServices(*MultiVehicleManager::instance());
    LogDownloadVehicleAdapter::registerVehicleService(*MultiVehicleManager::instance());
    VideoManagerCameraVideo::registerVehicleService(*MultiVehicleManager::instance(), VideoManager::instance());
    VehicleJoystickAdapter::registerVehicleService(*MultiVehicleManager::instance(), *JoystickManager::instance());
    // A PX4 vehicle's actuator configuration comes with its actuator metadata.
    Actuators::registerVehicleHook(*MultiVehicleManager::instance());
    // The value grid cells and the position editor reach the vehicles through it, from the moment the
    // root window makes them (a cell made before it never follows the active vehicle); it goes with
    // the manager.
    QmlVehicleSource::install(new VehicleQmlSource(MultiVehicleManager::instance(), MultiVehicleManager::instance()));

    _bootStep("root window");
    if (_rootWindowUrl.isEmpty()) {
        corePlugin->loadRootWindow(_qmlAppEngine);
    } else {
        _qmlAppEngine->load(_rootWindowUrl);
    }

    _bootStep("speech output");
    AudioOutput::instance()->init(SettingsManager::instance()->appSettings()->audioMuted());

    _bootStep("follow me");
    FollowMe::instance()->setVehicleSource(
        new VehicleManagerFollowMeSource(*MultiVehicleManager::instance(), FollowMe::instance()));
    FollowMe::instance()->startUp();

    _bootStep("position manager");
    KVXPositionManager::instance()->startUp();

    _bootStep("link manager");
    // The RTK base station installs itself as the one the auto-connect hands receivers to.
    GPSManager::instance();
    LinkManager::instance()->init();

    _bootStep("multi-vehicle manager");
    MultiVehicleManager::instance()->init();

    _bootStep("mavlink protocol");
    MAVLinkProtocol::instance()->init();

    _bootStep("video manager start");
    VideoManager::instance()->startUp();

    _bootStep("image provider");
    _qmlAppEngine->addImageProvider(QLatin1String(imageProviderId), new KVXImageProvider());
    _managersStarted = true;

    _bootStep("telemetry log recovery");
    MAVLinkProtocol::instance()->recoverTempLogFiles();

    _bootStep("saved links");
    LinkManager::instance()->loadLinkConfigurations();

    _bootStep("joystick manager");
    JoystickManager::instance()->init();

    _bootStep("settings reset message");
    if (_settingsReset) {
        QString text = tr("The format for %1 saved settings has been modified. "
                          "Your saved settings have been reset to defaults.")
                           .arg(applicationName());
        if (!_settingsBackupPath.isEmpty()) {
            text += QLatin1Char(' ') + tr("The previous settings were kept in %1.").arg(_settingsBackupPath);
        }
        showAppMessage(text);
    }

    _bootStep("automatic links");
    LinkManager::instance()->startAutoConnectedLinks();
}

void KVXApplication::tearDown()
{
    // The sinks draw into QML items, so they go before the engine.
    if (VideoManager* videoManager = KVXProcessWide<VideoManager>::existing()) {
        videoManager->shutDown();
    }
    delete _qmlAppEngine;
    _qmlAppEngine = nullptr;
    _mainRootWindow = nullptr;
}

bool KVXApplication::event(QEvent* event)
{
    if (event->type() == QEvent::Quit) {
        QQuickWindow* window = _rootQuickWindow();
        if (window && !window->property(rootWindowForceCloseProperty).toBool()) {
            // The window's own close checks decide; it sets "_forceClose" once they have passed.
            window->close();
            event->ignore();
            return true;
        }
    }
    return QApplication::event(event);
}

KVXImageProvider* KVXApplication::kvxImageProvider()
{
    if (!_qmlAppEngine) {
        return nullptr;
    }
    return dynamic_cast<KVXImageProvider*>(_qmlAppEngine->imageProvider(QLatin1String(imageProviderId)));
}

void KVXApplication::applyLanguage()
{
    _locale = QLocale::system();
    const QLocale::Language language = AppSettings::_qLocaleLanguageEarlyAccess();
    if (language != QLocale::AnyLanguage) {
        _locale = QLocale(language, QLocale::AnyScript, QLocale::AnyTerritory);
    }

    // By name: the system locale and a locale made from the same language compare unequal.
    if (_locale.name() == QLocale(QLocale::Korean).name()) {
        _loadKoreanFonts();
    }

    removeTranslator(JsonHelper::jsonTranslator());
    removeTranslator(&_sourceTranslator);
    removeTranslator(&_qtTranslator);
    // The JSON texts are translated through the translator object itself, not through the
    // application, so it is emptied as well: otherwise a switch to English would keep them in the
    // language before.
    std::ignore = JsonHelper::jsonTranslator()->load(QString());

    // English is the source language: no translator, and the default locale stays. The C locale of a
    // system without locale settings has no translations either, so it is not searched for any.
    if (_locale.name() != QLatin1String("en_US") && _locale.language() != QLocale::C) {
        QLocale::setDefault(_locale);
        _installTranslators();
    }

    if (_qmlAppEngine) {
        _qmlAppEngine->retranslate();
    }
    KVXAppServices::setLocale(_locale);
    emit languageChanged(_locale);
}

void KVXApplication::_installTranslators()
{
    const QString localeName = _locale.name();
    const QString i18n = QStringLiteral(":/i18n");

    if (_qtTranslator.load(QStringLiteral("qt_") + localeName, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        installTranslator(&_qtTranslator);
    } else {
        qCWarning(LocalizationLog).noquote() << "Qt lib localization for" << localeName << "is not present";
    }
    if (_sourceTranslator.load(_locale, QStringLiteral("kvx_source"), QStringLiteral("_"), i18n)) {
        installTranslator(&_sourceTranslator);
    } else {
        qCWarning(LocalizationLog).noquote() << "Error loading source localization for" << localeName;
    }
    if (JsonHelper::jsonTranslator()->load(_locale, QStringLiteral("kvx_json"), QStringLiteral("_"), i18n)) {
        installTranslator(JsonHelper::jsonTranslator());
    } else {
        qCWarning(LocalizationLog).noquote() << "Error loading json localization for" << localeName;
    }
}

void KVXApplication::_loadKoreanFonts()
{
    // Once loaded they stay for the rest of the run.
    static bool loaded = false;
    if (loaded) {
        return;
    }
    loaded = true;
    addFont("/fonts/NanumGothic-Regular", LocalizationLog());
    addFont("/fonts/NanumGothic-Bold", LocalizationLog());
}

bool KVXApplication::_parseVersionText(
    const QString& versionString, int& majorVersion, int& minorVersion, int& buildVersion)
{
    static const QRegularExpression pattern(QStringLiteral("v(\\d+)\\.(\\d+)\\.(\\d+)"));
    const QRegularExpressionMatch match = pattern.match(versionString);
    if (!match.hasMatch() || match.lastCapturedIndex() != 3) {
        return false;
    }
    majorVersion = match.captured(1).toInt();
    minorVersion = match.captured(2).toInt();
    buildVersion = match.captured(3).toInt();
    return true;
}

void KVXApplication::_kvxCurrentStableVersionDownloadComplete(
    const QString&, const QString& localFile, const QString& errorMsg)
{
    if (errorMsg.isEmpty()) {
        QFile file(localFile);
        if (file.open(QIODevice::ReadOnly)) {
            const QString versionText = QTextStream(&file).readLine();
            int majorVersion = 0;
            int minorVersion = 0;
            int buildVersion = 0;
            const bool newer = _parseVersionText(versionText, majorVersion, minorVersion, buildVersion)
                && std::tie(majorVersion, minorVersion, buildVersion)
                    > std::tie(_majorVersion, _minorVersion, _buildVersion);
            if (newer) {
                KVXCorePlugin* corePlugin = KVXCorePlugin::instance();
                showAppMessage(
                    tr("There is a newer version of %1 available. You can download it from %2.")
                        .arg(applicationName(), corePlugin ? corePlugin->newVersionDownloadLocation() : QString()),
                    tr("New Version Available"));
            }
        }
    }
    if (QObject* download = sender()) {
        download->deleteLater();
    }
}
