#pragma once

// The customisation interface of the whole system: one process-wide object whose virtual
// operations every subsystem consults for visibility decisions, defaults, factories and hooks, and
// whose properties QML reads. The system runs with this base class; a derived plugin changes
// behaviour by overriding.
//
// On creation it installs itself as the settings' group-visibility handler and setting filter, so
// it must exist before the settings groups are built (see SettingsManager).
//
// Threading: created and destroyed under a mutex of its own; every other use on the GUI thread.

#include "FactSettingMetaDataFilter.h"
#include "KVXPalette.h"
#include "mavlink_types.h"

#include <QtCore/QJsonObject>
#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>

class KVXOptions;
class LinkInterface;
class PlanMasterController;
class QFile;
class QGeoPositionInfoSource;
class QQmlApplicationEngine;
class QQuickItem;
class QmlObjectListModel;
class Vehicle;
class VideoReceiver;

Q_MOC_INCLUDE("KVXOptions.h")
Q_MOC_INCLUDE("QmlObjectListModel.h")

class KVXCorePlugin : public QObject, public FactSettingMetaDataFilter
{
    Q_OBJECT

    Q_PROPERTY(bool showAdvancedUI READ showAdvancedUI WRITE setShowAdvancedUI NOTIFY showAdvancedUIChanged)
    Q_PROPERTY(bool showTouchAreas READ showTouchAreas WRITE setShowTouchAreas NOTIFY showTouchAreasChanged)
    Q_PROPERTY(int defaultSettings READ defaultSettings CONSTANT)
    Q_PROPERTY(int offlineVehicleFirstRunPromptId READ offlineVehicleFirstRunPromptId CONSTANT)
    Q_PROPERTY(int unitsFirstRunPromptId READ unitsFirstRunPromptId CONSTANT)
    Q_PROPERTY(KVXOptions* options READ options CONSTANT)
    Q_PROPERTY(QmlObjectListModel* customMapItems READ customMapItems CONSTANT)
    Q_PROPERTY(QString brandImageIndoor READ brandImageIndoor CONSTANT)
    Q_PROPERTY(QString brandImageOutdoor READ brandImageOutdoor CONSTANT)
    Q_PROPERTY(QString showAdvancedUIMessage READ showAdvancedUIMessage CONSTANT)
    Q_PROPERTY(QVariantList analyzePages READ analyzePages CONSTANT)
    Q_PROPERTY(QVariantList toolBarIndicators READ toolBarIndicators CONSTANT)

public:
    // A joystick button action a plugin adds to the assignable ones.
    struct JoystickAction {
        QString name;
        bool canRepeat = false;
    };

    static constexpr int unitsFirstRunPromptIdValue = 1;
    static constexpr int offlineVehicleFirstRunPromptIdValue = 2;

    // Normally reached through instance(); a derived plugin or a test builds its own.
    explicit KVXCorePlugin(QObject* parent = nullptr);
    ~KVXCorePlugin() override;

    // Created on the first call; destroyed with the application object, after which a call creates
    // a new one; null once the process has begun to exit.
    static KVXCorePlugin* instance();
    // Puts a derived plugin in place of the process-wide one, which is deleted; the accessor then
    // owns it as its own. A customised build (or a test) installs its plugin this way.
    static void setInstance(KVXCorePlugin* plugin);

    // "Korvane" 1.0: KVXCorePlugin, KVXOptions and KVXFlyViewOptions, uncreatable.
    static void registerQmlTypes();

    bool showAdvancedUI() const { return _showAdvancedUI; }
    void setShowAdvancedUI(bool show);
    bool showTouchAreas() const { return _showTouchAreas; }
    void setShowTouchAreas(bool show);
    int offlineVehicleFirstRunPromptId() const { return offlineVehicleFirstRunPromptIdValue; }
    int unitsFirstRunPromptId() const { return unitsFirstRunPromptIdValue; }

    // The ids the root window will still show as first-run prompts, in order.
    Q_INVOKABLE QVariantList firstRunPromptsToShow();

    virtual void onBootStarting();
    virtual QVariantList analyzePages();
    virtual int defaultSettings();
    virtual KVXOptions* options();
    virtual bool isSettingsGroupVisible(const QString& name);
    // In the application group "indoorPalette" defaults to "Indoor" and "androidSaveToSDCard" is hidden.
    bool filterSettingMetaData(const QString& settingsGroup, FactMetaData* metaData) override;
    virtual QString brandImageIndoor() const;
    virtual QString brandImageOutdoor() const;
    virtual QString showAdvancedUIMessage() const;
    // Null: the position manager then uses the system's default source.
    virtual QGeoPositionInfoSource* makePositionSource(QObject* parent);
    virtual void overridePaletteColor(const QString& colorName, KVXPalette::ThemedColors& colors);
    virtual void buildDefaultValueGrid(const QString& defaultSettingsGroup);
    virtual QQmlApplicationEngine* makeQmlEngine(QObject* parent);
    virtual void loadRootWindow(QQmlApplicationEngine* engine);
    virtual VideoReceiver* makeVideoReceiver(QObject* parent);
    virtual void* makeVideoSink(QObject* parent, QQuickItem* widget);
    virtual void disposeVideoSink(void* sink);
    // False stops the vehicle's further processing of the message.
    virtual bool filterMavlinkMessage(Vehicle* vehicle, LinkInterface* link, const mavlink_message_t& message);
    virtual QmlObjectListModel* customMapItems();
    virtual void onPlanSaving(PlanMasterController* planController, QJsonObject& plan);
    virtual void onPlanSaved(PlanMasterController* planController, QJsonObject& plan);
    virtual void onMissionSaving(PlanMasterController* planController, QJsonObject& mission);
    virtual void onMissionSaved(PlanMasterController* planController, QJsonObject& mission);
    virtual void onPlanLoading(PlanMasterController* planController, QJsonObject& plan);
    virtual void onPlanLoaded(PlanMasterController* planController, QJsonObject& plan);
    virtual QString versionCheckFileUrl() const;
    virtual QString newVersionDownloadLocation() const;
    virtual QStringList filterComplexItemNames(Vehicle* vehicle, const QStringList& complexItemNames);
    virtual QList<int> standardFirstRunPromptIds();
    virtual QList<int> customFirstRunPromptIds();
    Q_INVOKABLE virtual QString firstRunPromptResource(int id);
    virtual QVariantList toolBarIndicators();
    // True when the plugin pointed the file at a camera definition of its own.
    virtual bool localCameraDefinitionFile(const QString& cameraModel, QFile& file);
    virtual QList<JoystickAction> customJoystickActions();

signals:
    void showTouchAreasChanged(bool showTouchAreas);
    void showAdvancedUIChanged(bool showAdvancedUI);

private:
    bool _showTouchAreas = false;
    bool _showAdvancedUI = true;
    KVXOptions* _options = nullptr; // child
    QmlObjectListModel* _customMapItems = nullptr; // child
};
