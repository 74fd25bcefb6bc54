/*
 * Supplies the default behaviour of the plugin and connects it to the settings, palette and value
 * grid code. The constructor registers handlers that call back into the virtual methods, so an
 * override takes effect without those parts knowing the plugin; the destructor withdraws them
 * unless a newer plugin has taken over. Page and indicator lists are built on first use and shared
 * by all plugin objects in the process. To start the interface, makeQmlEngine() prepares the
 * engine and loadRootWindow() then loads the main window into it. Many other methods are neutral
 * defaults that change nothing until overridden.
 */
#include "KVXCorePlugin.h"

#include "AppSettings.h"
#include "FactMetaData.h"
#include "FactValueGridDefaultLayout.h"
#include "HorizontalFactValueGrid.h"
#include "InstrumentValueData.h"
#include "KVXCorePluginHooks.h"
#include "KVXLoggingCategory.h"
#include "KVXFlyViewOptions.h"
#include "KVXMAVLink.h"
#include "KVXOptions.h"
#include "KVXProcessWide.h"
#include "QmlComponentInfo.h"
#include "QmlObjectListModel.h"
#include "SettingsHooks.h"
#include "SettingsManager.h"

#include <QtCore/QCoreApplication>
#include <QtQml/QQmlApplicationEngine>
#include <QtQml/QQmlContext>

#include <memory>
#include <vector>

KVX_LOGGING_CATEGORY(KVXCorePluginLog, "kvx.api.kvxcoreplugin")

namespace {

// Lists built once on first use and kept for the life of the process; the analysis pages have no
// parent, so they are released here at exit.
struct ProcessLists {
    std::vector<std::unique_ptr<QmlComponentInfo>> analyzePages;
    // Holds plain pointers to the objects owned by analyzePages. Being declared after it, this
    // list is destroyed first and never outlives them.
    QVariantList analyzePageList;
    QVariantList toolBarIndicators;
};

ProcessLists& processLists()
{
    static ProcessLists lists;
    return lists;
}

bool isAppSettingsGroup(const QString& settingsGroup)
{
    return settingsGroup == QLatin1String(AppSettings::groupSection);
}

} // namespace

KVXCorePlugin::KVXCorePlugin(QObject* parent)
    : QObject(parent)
    , _options(new KVXOptions(this))
    , _customMapItems(new QmlObjectListModel(this))
{
    // All four registrations are process-wide and take effect on construction, not in
    // setInstance(), so the plugin built last receives the calls. The handlers call virtual
    // methods; until a derived constructor has begun, such a call would reach the base version.
    FactSettingMetaDataFilter::setFilter(this);
    SettingsHooks::setGroupVisibilityHandler([this](const QString& name) { return isSettingsGroupVisible(name); });
    // The palette sits below the plugin, so the plugin offers its hook to the palette's table build.
    KVXPalette::setColorOverride([this](const QString& colorName, KVXPalette::ThemedColors& colors) {
        overridePaletteColor(colorName, colors);
    });
    FactValueGridDefaultLayout::setBuilder(
        [this](const QString& defaultSettingsGroup) { buildDefaultValueGrid(defaultSettingsGroup); });
}

KVXCorePlugin::~KVXCorePlugin()
{
    // When a plugin is replaced, the new one has registered itself before the old one is deleted;
    // clearing without this test would remove the new plugin's handlers. The filter stands for all
    // four, since they are set together.
    if (FactSettingMetaDataFilter::filter() == this) {
        FactSettingMetaDataFilter::setFilter(nullptr);
        SettingsHooks::setGroupVisibilityHandler(nullptr);
        KVXPalette::setColorOverride(nullptr);
        FactValueGridDefaultLayout::setBuilder(nullptr);
    }
}

KVXCorePlugin* KVXCorePlugin::instance()
{
    return KVXProcessWide<KVXCorePlugin>::instance();
}

void KVXCorePlugin::setInstance(KVXCorePlugin* plugin)
{
    KVXProcessWide<KVXCorePlugin>::replace(plugin);
}

void KVXCorePlugin::registerQmlTypes()
{
    // Registration lets QML name these types while their objects come from C++; the reason is the
    // error text shown when QML tries to create one. It has to happen before QML that imports this
    // module is loaded.
    const char* const uri = "Korvane";
    const QString reason = QStringLiteral("Reference only");
    qmlRegisterUncreatableType<KVXCorePlugin>(uri, 1, 0, "KVXCorePlugin", reason);
    qmlRegisterUncreatableType<KVXOptions>(uri, 1, 0, "KVXOptions", reason);
    qmlRegisterUncreatableType<KVXFlyViewOptions>(uri, 1, 0, "KVXFlyViewOptions", reason);
}

void KVXCorePlugin::setShowAdvancedUI(bool show)
{
    if (show != _showAdvancedUI) {
        qCDebug(KVXCorePluginLog) << "Advanced user interface" << show;
        // Stored before the signal so that receivers reading the property see the new value.
        // Signalling only real changes also keeps two-way bindings from looping.
        _showAdvancedUI = show;
        emit showAdvancedUIChanged(_showAdvancedUI);
    }
}

void KVXCorePlugin::setShowTouchAreas(bool show)
{
    if (show != _showTouchAreas) {
        _showTouchAreas = show;
        emit showTouchAreasChanged(_showTouchAreas);
    }
}

QVariantList KVXCorePlugin::firstRunPromptsToShow()
{
    // Starts from the standard ids followed by the plugin's own and strikes out those already
    // shown: with {1, 2}, custom {5} and shown {1} the result is {2, 5}. Without settings nothing
    // is struck out and every prompt counts as unseen.
    QList<int> candidates = standardFirstRunPromptIds() + customFirstRunPromptIds();
    SettingsManager* settingsManager = SettingsManager::instance();
    if (settingsManager && settingsManager->appSettings()) {
        const QList<int> shown = AppSettings::firstRunPromptsIdsVariantToList(
            settingsManager->appSettings()->firstRunPromptIdsShown()->rawValue());
        for (int id : shown) {
            // Removes one occurrence per shown entry, so a custom id should not repeat a standard
            // one; the second copy would remain.
            candidates.removeOne(id);
        }
    }
    QVariantList result;
    for (int id : std::as_const(candidates)) {
        result.append(id);
    }
    return result;
}

void KVXCorePlugin::onBootStarting() { }

QVariantList KVXCorePlugin::analyzePages()
{
    ProcessLists& lists = processLists();
    // Filled once per process, so the titles keep the language active at the first call, and a
    // later plugin object gets the same pages.
    if (lists.analyzePages.empty()) {
        const auto add = [&lists](const QString& title, const char* url, const char* icon) {
            // The pages are held by unique_ptr, so growth of the vector moves only the pointers
            // and the addresses stored in the variant list stay valid.
            lists.analyzePages.push_back(std::make_unique<QmlComponentInfo>(
                title, QUrl::fromUserInput(QLatin1String(url)), QUrl::fromUserInput(QLatin1String(icon))));
            // Cast to QObject* so that the variant holds the base pointer type, whose properties
            // QML can read.
            lists.analyzePageList.append(QVariant::fromValue(static_cast<QObject*>(lists.analyzePages.back().get())));
        };
        add(tr("Log Download"), "qrc:/qml/LogDownloadPage.qml", "qrc:/qmlimages/LogDownloadIcon.svg");
        add(tr("GeoTag Images"), "qrc:/qml/GeoTagPage.qml", "qrc:/qmlimages/GeoTagIcon.svg");
        add(tr("MAVLink Console"), "qrc:/qml/MAVLinkConsolePage.qml", "qrc:/qmlimages/MAVLinkConsoleIcon.svg");
        add(tr("MAVLink Inspector"), "qrc:/qml/MAVLinkMessagesPage.qml", "qrc:/qmlimages/MAVLinkMessages.svg");
        add(tr("Vibration"), "qrc:/qml/VibrationPage.qml", "qrc:/qmlimages/VibrationPageIcon");
    }
    // Returned by value; an override can append pages to its copy without altering the shared
    // list.
    return lists.analyzePageList;
}

int KVXCorePlugin::defaultSettings()
{
    return 0;
}

KVXOptions* KVXCorePlugin::options()
{
    return _options;
}

// Reached through the handler set in the constructor; the base shows every group.
bool KVXCorePlugin::isSettingsGroupVisible(const QString&)
{
    return true;
}

// Returning false hides the setting, and metaData may be changed in place. An override that does
// not call this version loses both adjustments below.
bool KVXCorePlugin::filterSettingMetaData(const QString& settingsGroup, FactMetaData* metaData)
{
    // Settings of other groups pass untouched, even if they share one of the names below.
    if (!isAppSettingsGroup(settingsGroup)) {
        return true;
    }
    if (metaData->name() == QLatin1String("indoorPalette")) {
        metaData->setRawDefaultValue(1u);
        return true;
    }
    if (metaData->name() == QLatin1String("androidSaveToSDCard")) {
        return false;
    }
    return true;
}

QString KVXCorePlugin::brandImageIndoor() const
{
    return QString();
}

QString KVXCorePlugin::brandImageOutdoor() const
{
    return QString();
}

QString KVXCorePlugin::showAdvancedUIMessage() const
{
    return tr("WARNING: You are about to enter Advanced Mode. If used incorrectly, this may cause your vehicle to "
              "malfunction thus voiding your warranty. You should do so only if instructed by customer support. Are "
              "you sure you want to enable Advanced Mode?");
}

QGeoPositionInfoSource* KVXCorePlugin::makePositionSource(QObject*)
{
    return nullptr;
}

// Called through the handler set in the constructor. An override edits the colours in place; the
// empty body leaves the palette's own values.
void KVXCorePlugin::overridePaletteColor(const QString&, KVXPalette::ThemedColors&) { }

// Builds the default layout by filling a temporary grid, which stores its contents itself, so
// nothing is returned. Vehicles of the fixed wing, airship and VTOL classes get four columns,
// others three.
void KVXCorePlugin::buildDefaultValueGrid(const QString& defaultSettingsGroup)
{
    // The grid writes its layout under the default group while it is built.
    auto* grid = new HorizontalFactValueGrid(defaultSettingsGroup);
    const int vehicleClass = grid->vehicleClass();
    const bool extraColumn = vehicleClass == KVXMAVLink::VehicleClassFixedWing
        || vehicleClass == KVXMAVLink::VehicleClassAirship || vehicleClass == KVXMAVLink::VehicleClassVTOL;

    grid->setFontSize(HorizontalFactValueGrid::LargeFontSize);
    // Columns and rows must exist before setCell() runs, because it uses the looked-up cell
    // without a null check. Rows 0 and 1 are both filled below although one row is appended here,
    // so the columns have to bring the first row with them.
    grid->appendColumn();
    grid->appendColumn();
    grid->appendColumn();
    if (extraColumn) {
        grid->appendColumn();
    }
    grid->appendRow();

    const QString vehicleGroup = QStringLiteral("Vehicle");
    // A cell with an icon is labelled with its fact's short description.
    const auto setCell = [grid, &vehicleGroup](int column, int row, const char* factName, const char* icon,
                             const QString& text, bool showUnits) {
        auto* cell = grid->columns()->objectAt<QmlObjectListModel*>(column)->objectAt<InstrumentValueData*>(row);
        // The fact has to be set before the text, since the label of an icon cell is read from it.
        // If no fact is found the label stays empty.
        cell->setFact(vehicleGroup, QLatin1String(factName));
        cell->setIcon(icon ? QLatin1String(icon) : QString());
        if (icon) {
            cell->setText(cell->fact() ? cell->fact()->shortDescription() : QString());
        } else {
            cell->setText(text);
        }
        cell->setShowUnits(showUnits);
    };

    setCell(0, 0, "AltitudeRelative", "arrow-thick-up.svg", QString(), true);
    setCell(0, 1, "DistanceToHome", "bookmark copy 3.svg", QString(), true);
    setCell(1, 0, "ClimbRate", "arrow-simple-up.svg", QString(), true);
    setCell(1, 1, "GroundSpeed", "arrow-simple-right.svg", QString(), true);
    // Index of the rightmost column, which must match the number appended above: 2 for three
    // columns, 3 when airspeed and throttle take column 2.
    int lastColumn = 2;
    if (extraColumn) {
        setCell(2, 0, "AirSpeed", nullptr, QStringLiteral("AirSpd"), true);
        setCell(2, 1, "ThrottlePct", nullptr, QStringLiteral("Thr"), true);
        lastColumn = 3;
    }
    setCell(lastColumn, 0, "FlightTime", "timer.svg", QString(), false);
    setCell(lastColumn, 1, "FlightDistance", "travel-walk.svg", QString(), true);

    // The grid was only needed to write the layout; deletion waits for the event loop, so work it
    // still has queued can finish first.
    grid->deleteLater();
}

QQmlApplicationEngine* KVXCorePlugin::makeQmlEngine(QObject* parent)
{
    auto* engine = new QQmlApplicationEngine(parent);
    engine->addImportPath(QStringLiteral("qrc:/qml"));
    // Context properties are set before any QML is loaded, so the names already resolve when
    // bindings are first evaluated; setting them later would make the engine evaluate its bindings
    // again.
    engine->rootContext()->setContextProperty(QStringLiteral("joystickManager"), KVXCorePluginHooks::joystickManager());
    engine->rootContext()->setContextProperty(
        QStringLiteral("debugMessageModel"), KVXCorePluginHooks::debugMessageModel());
    engine->rootContext()->setContextProperty(
        QStringLiteral("logDownloadController"), KVXCorePluginHooks::logDownloadController());
    return engine;
}

// Expects an engine from makeQmlEngine(), whose import path and context properties must already be
// in place.
void KVXCorePlugin::loadRootWindow(QQmlApplicationEngine* engine)
{
    engine->load(QUrl(QStringLiteral("qrc:/qml/MainRootWindow.qml")));
}

VideoReceiver* KVXCorePlugin::makeVideoReceiver(QObject* parent)
{
    return KVXCorePluginHooks::makeVideoReceiver(parent);
}

// The sink is an untyped pointer that goes back through disposeVideoSink(). A plugin that
// overrides one of the two should override the other, so that a sink is released by the code that
// knows its type.
void* KVXCorePlugin::makeVideoSink(QObject* parent, QQuickItem* widget)
{
    return KVXCorePluginHooks::makeVideoSink(parent, widget);
}

void KVXCorePlugin::disposeVideoSink(void* sink)
{
    KVXCorePluginHooks::disposeVideoSink(sink);
}

bool KVXCorePlugin::filterMavlinkMessage(Vehicle*, LinkInterface*, const mavlink_message_t&)
{
    return true;
}

QmlObjectListModel* KVXCorePlugin::customMapItems()
{
    return _customMapItems;
}

// This and the five hooks after it receive the JSON object by reference, so an override can add to
// it or change it; the base leaves it as it is.
void KVXCorePlugin::onPlanSaving(PlanMasterController*, QJsonObject&) { }

void KVXCorePlugin::onPlanSaved(PlanMasterController*, QJsonObject&) { }

void KVXCorePlugin::onMissionSaving(PlanMasterController*, QJsonObject&) { }

void KVXCorePlugin::onMissionSaved(PlanMasterController*, QJsonObject&) { }

void KVXCorePlugin::onPlanLoading(PlanMasterController*, QJsonObject&) { }

void KVXCorePlugin::onPlanLoaded(PlanMasterController*, QJsonObject&) { }

QString KVXCorePlugin::versionCheckFileUrl() const
{
    return QStringLiteral("https://releases.meradon.example/talvenko/latest-version.txt");
}

QString KVXCorePlugin::newVersionDownloadLocation() const
{
    return QStringLiteral("https://releases.meradon.example/talvenko/");
}

QStringList KVXCorePlugin::filterComplexItemNames(Vehicle*, const QStringList& complexItemNames)
{
    return complexItemNames;
}

// The order here is the order in which the ids are offered. A new id also needs a case in
// firstRunPromptResource().
QList<int> KVXCorePlugin::standardFirstRunPromptIds()
{
    return { unitsFirstRunPromptIdValue, offlineVehicleFirstRunPromptIdValue };
}

QList<int> KVXCorePlugin::customFirstRunPromptIds()
{
    return {};
}

QString KVXCorePlugin::firstRunPromptResource(int id)
{
    switch (id) {
    case unitsFirstRunPromptIdValue:
        return QStringLiteral("/FirstRunPromptDialogs/UnitsFirstRunPrompt.qml");
    case offlineVehicleFirstRunPromptIdValue:
        return QStringLiteral("/FirstRunPromptDialogs/OfflineVehicleFirstRunPrompt.qml");
    // Ids from customFirstRunPromptIds() end here too, so a plugin that adds prompts has to
    // override this method as well and supply their resources.
    default:
        return QString();
    }
}

QVariantList KVXCorePlugin::toolBarIndicators()
{
    ProcessLists& lists = processLists();
    // The entry is added on the first call only; without the test each read of the property would
    // append it again.
    if (lists.toolBarIndicators.isEmpty()) {
        lists.toolBarIndicators.append(QUrl::fromUserInput(QStringLiteral("qrc:/toolbar/RTKGPSIndicator.qml")));
    }
    return lists.toolBarIndicators;
}

bool KVXCorePlugin::localCameraDefinitionFile(const QString&, QFile&)
{
    return false;
}

QList<KVXCorePlugin::JoystickAction> KVXCorePlugin::customJoystickActions()
{
    return {};
}
