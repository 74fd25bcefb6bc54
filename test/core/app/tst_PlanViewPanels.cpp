// The plan view's right panel as the operator reads it, on the booted main window at 1920x1080 and
// 1280x800: the fence editor's buttons, labels and units inside the panel and whole, the transect
// statistics and preset buttons whole and reachable by the wheel, the long command names whole,
// and the fence and rally texts readable on the panel's own background in both themes.

#include "AppSettings.h"
#include "GeoFenceController.h"
#include "KVXDeviceInfo.h"
#include "KVXGeoBoundingCube.h"
#include "KVXMapPolygon.h"
#include "MissionSettingsItem.h"
#include "PlanViewSupport.h"
#include "PlanViewTestSupport.h"
#include "QmlObjectListModel.h"
#include "SurveyComplexItem.h"
#include "TransectStyleComplexItem.h"

#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtGui/QColor>

#include <functional>

using namespace PlanViewTest;

namespace {

const QGeoCoordinate origin(47.3977, 8.5456);

constexpr int firmwarePX4 = 12;
constexpr int classMultiRotor = 2;

double relativeLuminance(const QColor& color)
{
    const auto channel
        = [](double value) { return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

double contrast(const QColor& a, const QColor& b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Every shown text under the item, with what it says.
QList<QQuickItem*> shownTexts(QQuickItem* root)
{
    QList<QQuickItem*> texts;
    const QList<QQuickItem*> children = root->childItems();
    for (QQuickItem* child : children) {
        if (!child->isVisible() || child->opacity() == 0 || child->width() <= 0) {
            continue;
        }
        if ((child->inherits("QQuickText") || child->inherits("QQuickTextInput"))
            && !child->property("text").toString().isEmpty()) {
            texts.append(child);
        }
        texts.append(shownTexts(child));
    }
    return texts;
}

// The first shown item under `root` (in the item tree) that `wanted` accepts.
QQuickItem* shownItemUnder(QQuickItem* root, const std::function<bool(QQuickItem*)>& wanted)
{
    const QList<QQuickItem*> children = root->childItems();
    for (QQuickItem* child : children) {
        if (!child->isVisible()) {
            continue;
        }
        if (wanted(child)) {
            return child;
        }
        if (QQuickItem* const found = shownItemUnder(child, wanted)) {
            return found;
        }
    }
    return nullptr;
}

// What the text is drawn on: the nearest opaque rectangle behind it, a control's own background
// included; invalid when nothing opaque lies behind it up to `top`.
QColor backdropOf(QQuickItem* text, QQuickItem* top)
{
    for (QQuickItem* item = text; item; item = item->parentItem()) {
        if (item->inherits("QQuickControl")) {
            auto* const background = item->property("background").value<QQuickItem*>();
            if (background && background->isVisible() && background->inherits("QQuickRectangle")) {
                const QColor color = background->property("color").value<QColor>();
                if (color.alpha() == 255) {
                    return color;
                }
            }
        }
        if (item != text && item->inherits("QQuickRectangle")) {
            const QColor color = item->property("color").value<QColor>();
            if (color.alpha() == 255 && item->opacity() == 1) {
                return color;
            }
        }
        if (item == top) {
            break;
        }
    }
    return QColor();
}

} // namespace

class tst_PlanViewPanels : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void fencePanelFits_data();
    void fencePanelFits();
    void transectStatisticsReadable_data();
    void transectStatisticsReadable();
    void longCommandNameWhole_data();
    void longCommandNameWhole();
    void itemSectionsFit_data();
    void itemSectionsFit();
    void missionStartLaunchPosition();
    void launchPositionUntilVehicleHome();
    void fenceAndRallyTextsReadable_data();
    void fenceAndRallyTextsReadable();
    void oneNumberPerWaypoint();
    void filePanelButtonsKeepPlace();
    void offlineNoticeClearOfFilePanel();
    void openedSurveyFitsFreeMap_data();
    void openedSurveyFitsFreeMap();

private:
    PlanMasterController* master() const { return planMaster(_app.window); }
    MissionController* mission() const { return master()->missionController(); }
    QQuickItem* map() const { return FlyViewTest::findItem(_app.window, QStringLiteral("planViewMap")); }
    QQuickItem* panel() const { return FlyViewTest::findItem(_app.window, QStringLiteral("planRightPanel")); }
    QQuickItem* visibleItem(const QString& name) const { return PlanViewTest::visibleItem(_app.window, name); }
    void click(QQuickItem* item) { QTest::mouseClick(_app.window, Qt::LeftButton, Qt::NoModifier, centreOf(item)); }
    void offline();
    // The window at that size, its items laid out for it.
    void resize(const QSize& size);
    // The wheel over the item list until `item` lies inside the list's view.
    bool wheelIntoView(QQuickItem* item);
    // A click on the panel's layer tab of that name.
    bool showLayer(const QString& tabText);
    // The visible tab button showing that text.
    QQuickItem* tabButton(const QString& text) const;
    // Every shown text under `root` lies across the panel's width and shows whole; the first
    // failure, or an empty string.
    QString textsInsidePanel(QQuickItem* root) const;

    FlyViewTest::App _app;
    PlanTileServer _tiles;
    std::unique_ptr<FlyViewTest::VehicleConnection> _connection;
};

void tst_PlanViewPanels::initTestCase()
{
    QVERIFY(bootPlanApp(_app, _tiles, origin));
}

void tst_PlanViewPanels::cleanupTestCase()
{
    _connection.reset();
    _app.shutDown();
}

void tst_PlanViewPanels::init()
{
    QVERIFY(beginPlanTest(_app.window));
}

void tst_PlanViewPanels::cleanup()
{
    showLayer(QStringLiteral("Mission"));
    SettingsManager::instance()->appSettings()->indoorPalette()->setRawValue(true);
    QVERIFY(endPlanTest(_app.window, _connection));
    _app.window->resize(1280, 800);
}

void tst_PlanViewPanels::offline()
{
    AppSettings* const settings = SettingsManager::instance()->appSettings();
    settings->offlineEditingFirmwareClass()->setRawValue(firmwarePX4);
    settings->offlineEditingVehicleClass()->setRawValue(classMultiRotor);
    map()->setProperty("center", QVariant::fromValue(origin));
    map()->setProperty("zoomLevel", 16.0);
}

void tst_PlanViewPanels::resize(const QSize& size)
{
    _app.window->resize(size);
    QTRY_COMPARE(_app.window->contentItem()->size(), QSizeF(size));
    FlyViewTest::settle(_app.window);
}

QQuickItem* tst_PlanViewPanels::tabButton(const QString& text) const
{
    return qobject_cast<QQuickItem*>(FlyViewTest::findIf(_app.window, [&text](QObject* object) {
        auto* const item = qobject_cast<QQuickItem*>(object);
        return item && item->isVisible() && object->inherits("QQuickTabButton")
            && object->property("text").toString() == text;
    }));
}

bool tst_PlanViewPanels::wheelIntoView(QQuickItem* item)
{
    QQuickItem* const list = visibleItem(QStringLiteral("missionItemList"));
    if (!list) {
        return false;
    }
    const auto shown = [list, item] {
        const QRectF view = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
        return view.contains(item->mapRectToScene(QRectF(0, 0, item->width(), item->height())));
    };
    for (int turn = 0; turn < 40 && !shown(); turn++) {
        const QPoint over = list->mapToScene(QPointF(list->width() / 2, list->height() / 2)).toPoint();
        QWheelEvent wheel(over, _app.window->mapToGlobal(over), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
            Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(_app.window, &wheel);
        FlyViewTest::settle(_app.window, 1, 100);
    }
    return shown();
}

bool tst_PlanViewPanels::showLayer(const QString& tabText)
{
    FlyViewTest::closePopups(_app.window);
    QQuickItem* const tab = tabButton(tabText);
    if (!tab) {
        return false;
    }
    click(tab);
    const bool shown = QTest::qWaitFor([tab] { return tab->property("checked").toBool(); }, 2000);
    FlyViewTest::settle(_app.window);
    return shown;
}

QString tst_PlanViewPanels::textsInsidePanel(QQuickItem* root) const
{
    QQuickItem* const rightPanel = panel();
    const QRectF bounds = rightPanel->mapRectToScene(QRectF(0, 0, rightPanel->width(), rightPanel->height()));
    const QList<QQuickItem*> texts = shownTexts(root);
    if (texts.isEmpty()) {
        return QStringLiteral("no text shown");
    }
    // A scroll bar in use lies over what is under it.
    QList<QRectF> bars;
    for (QObject* object : rightPanel->findChildren<QObject*>()) {
        auto* const bar = qobject_cast<QQuickItem*>(object);
        if (bar && bar->isVisible() && object->inherits("QQuickScrollBar") && object->property("size").toDouble() < 1) {
            bars.append(bar->mapRectToScene(QRectF(0, 0, bar->width(), bar->height())));
        }
    }
    for (QQuickItem* text : texts) {
        const QString says = text->property("text").toString();
        const QRectF rect = text->mapRectToScene(QRectF(0, 0, text->width(), text->height()));
        for (const QRectF& bar : std::as_const(bars)) {
            if (bar.intersects(rect)) {
                return QStringLiteral("\"%1\" lies under the scroll bar").arg(says);
            }
        }
        if (rect.left() < bounds.left() - 0.5 || rect.right() > bounds.right() + 0.5) {
            return QStringLiteral("\"%1\" spans %2..%3, the panel %4..%5")
                .arg(says)
                .arg(rect.left())
                .arg(rect.right())
                .arg(bounds.left())
                .arg(bounds.right());
        }
        if (text->property("truncated").toBool()) {
            return QStringLiteral("\"%1\" is cut").arg(says);
        }
        // A text wider than its item runs past its neighbours.
        const double contentWidth = text->property("contentWidth").toDouble();
        if (text->inherits("QQuickText") && contentWidth > text->width() + 1) {
            return QStringLiteral("\"%1\" needs %2 of its %3").arg(says).arg(contentWidth).arg(text->width());
        }
    }
    return QString();
}

void tst_PlanViewPanels::fencePanelFits_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("1920x1080") << QSize(1920, 1080);
    QTest::newRow("1280x800") << QSize(1280, 800);
}

// The operator adds a polygon and a circle: both rows, their buttons, the radius with its unit and
// the section headers sit inside the panel and read whole.
void tst_PlanViewPanels::fencePanelFits()
{
    QFETCH(QSize, size);
    resize(size);
    offline();
    QVERIFY(showLayer(QStringLiteral("Fence")));
    QQuickItem* const addPolygon = visibleItem(QStringLiteral("addFencePolygon"));
    QQuickItem* const addCircle = visibleItem(QStringLiteral("addFenceCircle"));
    QVERIFY(addPolygon && addCircle);
    click(addPolygon);
    QTRY_COMPARE(master()->geoFenceController()->polygons()->count(), 1);
    click(addCircle);
    QTRY_COMPARE(master()->geoFenceController()->circles()->count(), 1);
    FlyViewTest::settle(_app.window);
    QVERIFY(FlyViewTest::shoot(_app.window, QStringLiteral("plan_fence_%1").arg(size.width())));
    QQuickItem* const editor = visibleItem(QStringLiteral("geoFenceEditor"));
    QVERIFY(editor);
    const QString fault = textsInsidePanel(editor);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    // The radius shows its unit.
    const QList<QQuickItem*> texts = shownTexts(editor);
    QVERIFY(std::any_of(texts.cbegin(), texts.cend(),
        [](QQuickItem* text) { return text->property("text").toString() == QLatin1String("m"); }));
}

void tst_PlanViewPanels::transectStatisticsReadable_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QSize>("size");
    for (const char* const pattern : { "Survey", "Corridor Scan" }) {
        for (const QSize size : { QSize(1920, 1080), QSize(1280, 800) }) {
            QTest::addRow("%s %dx%d", pattern, size.width(), size.height()) << QString::fromLatin1(pattern) << size;
        }
    }
}

// All four statistics rows show whole inside the panel, and the wheel over the editor brings the
// last of them into the list's view; laying them out logs nothing (no polish loop).
void tst_PlanViewPanels::transectStatisticsReadable()
{
    QFETCH(QString, pattern);
    QFETCH(QSize, size);
    resize(size);
    offline();
    // Items above the pattern push its editor's foot below the list's end.
    const int waypoints = 5;
    for (int i = 1; i <= waypoints; i++) {
        QVERIFY(mission()->insertSimpleMissionItem(origin.atDistanceAndAzimuth(50.0 * i, 0), i, false));
    }
    auto* const item = qobject_cast<TransectStyleComplexItem*>(
        mission()->insertComplexMissionItem(pattern, origin, waypoints + 1, true));
    QVERIFY(item);
    if (auto* const survey = qobject_cast<SurveyComplexItem*>(item)) {
        const QGeoCoordinate southWest = origin.atDistanceAndAzimuth(120, 180).atDistanceAndAzimuth(200, 270);
        survey->surveyAreaPolygon()->clear();
        survey->surveyAreaPolygon()->appendVertices(
            { QVariant::fromValue(southWest), QVariant::fromValue(southWest.atDistanceAndAzimuth(240, 0)),
                QVariant::fromValue(southWest.atDistanceAndAzimuth(240, 0).atDistanceAndAzimuth(500, 90)),
                QVariant::fromValue(southWest.atDistanceAndAzimuth(500, 90)) });
    }
    item->setWizardMode(false);
    QVERIFY(selectInList(_app.window, waypoints + 1));
    QQuickItem* const list = visibleItem(QStringLiteral("missionItemList"));
    QVERIFY(list);
    QQuickItem* trigger = nullptr;
    QTRY_VERIFY((trigger = visibleItem(QStringLiteral("statsTriggerDistance"))));
    const auto listRect = [list] { return list->mapRectToScene(QRectF(0, 0, list->width(), list->height())); };
    const auto rowShown = [&] {
        const QRectF rect = trigger->mapRectToScene(QRectF(0, 0, trigger->width(), trigger->height()));
        return listRect().contains(rect);
    };
    // The operator turns the wheel over the editor until the last row shows.
    for (int turn = 0; turn < 40 && !rowShown(); turn++) {
        const QPoint over = list->mapToScene(QPointF(list->width() / 2, list->height() / 2)).toPoint();
        QWheelEvent wheel(over, _app.window->mapToGlobal(over), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
            Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(_app.window, &wheel);
        FlyViewTest::settle(_app.window, 1, 100);
    }
    QVERIFY2(rowShown(), "the wheel does not reach \"Trigger Distance\"");
    FlyViewTest::settle(_app.window);
    QVERIFY(FlyViewTest::shoot(
        _app.window, QStringLiteral("plan_stats_%1_%2").arg(pattern.left(6).toLower().trimmed()).arg(size.width())));
    QQuickItem* grid = trigger->parentItem();
    QVERIFY(grid);
    QQuickItem* const gridPage = visibleItem(QStringLiteral("transectGridPage"));
    QVERIFY(gridPage);
    const QString fault = textsInsidePanel(gridPage);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QStringList names;
    for (QQuickItem* text : shownTexts(grid)) {
        names.append(text->property("text").toString());
    }
    for (const char* const name : { "Survey Area", "Photo Count", "Photo Interval", "Trigger Distance" }) {
        QVERIFY2(names.contains(QLatin1String(name)), name);
    }
    QVERIFY(!trigger->property("text").toString().isEmpty());

    // The presets page's buttons read whole too.
    QQuickItem* const presets = visibleItem(QStringLiteral("transectTab3"));
    QVERIFY(presets);
    click(presets);
    QQuickItem* page = nullptr;
    QTRY_VERIFY((page = visibleItem(QStringLiteral("transectPresetsPage"))));
    FlyViewTest::settle(_app.window);
    for (const char* const name : { "applyPreset", "deletePreset", "savePreset" }) {
        QQuickItem* const button = visibleItem(QString::fromLatin1(name));
        QVERIFY2(button, name);
        const QString buttonFault = textsInsidePanel(button);
        QVERIFY2(buttonFault.isEmpty(), qPrintable(buttonFault));
    }
    QVERIFY(FlyViewTest::shoot(
        _app.window, QStringLiteral("plan_presets_%1_%2").arg(pattern.left(6).toLower().trimmed()).arg(size.width())));
}

void tst_PlanViewPanels::longCommandNameWhole_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("1920x1080") << QSize(1920, 1080);
    QTest::newRow("1280x800") << QSize(1280, 800);
}

// A region of interest, current and not: its command name reads whole in the list.
void tst_PlanViewPanels::longCommandNameWhole()
{
    QFETCH(QSize, size);
    resize(size);
    offline();
    QVERIFY(mission()->insertSimpleMissionItem(origin.atDistanceAndAzimuth(100, 0), 1, false));
    QVERIFY(mission()->insertROIMissionItem(origin.atDistanceAndAzimuth(150, 90), 2, false));
    QVERIFY(selectInList(_app.window, 2));
    QQuickItem* const picker = visibleItem(QStringLiteral("commandPicker"));
    QVERIFY(picker);
    QVERIFY(picker->property("text").toString().startsWith(QLatin1String("Region of interest")));
    QString fault = textsInsidePanel(picker);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QVERIFY(FlyViewTest::shoot(_app.window, QStringLiteral("plan_roi_%1").arg(size.width())));
    // Not current, the name is a label.
    QVERIFY(selectInList(_app.window, 1));
    QQuickItem* const label = qobject_cast<QQuickItem*>(FlyViewTest::findIf(_app.window, [](QObject* object) {
        auto* const item = qobject_cast<QQuickItem*>(object);
        return item && item->isVisible() && object->objectName() == QLatin1String("commandLabel")
            && object->property("text").toString().startsWith(QLatin1String("Region of interest"));
    }));
    QVERIFY(label);
    fault = textsInsidePanel(label->parentItem());
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

void tst_PlanViewPanels::itemSectionsFit_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QSize>("size");
    for (const QSize size : { QSize(1920, 1080), QSize(1280, 800) }) {
        QTest::addRow("waypoint %dx%d", size.width(), size.height()) << 1 << size;
        QTest::addRow("mission start %dx%d", size.width(), size.height()) << 0 << size;
    }
}

// The operator opens an item's camera section, which is folded while it sets nothing, picks photos
// by time and ticks the gimbal: the time field shows (the distance field does not), pitch and yaw
// become editable, and the speed and camera names and values read whole inside the panel, laid out
// without a polish loop (any warning fails the test).
void tst_PlanViewPanels::itemSectionsFit()
{
    QFETCH(int, index);
    QFETCH(QSize, size);
    resize(size);
    offline();
    QVERIFY(mission()->insertSimpleMissionItem(origin.atDistanceAndAzimuth(100, 0), 1, false));
    QVERIFY(selectInList(_app.window, index));
    QQuickItem* sections = nullptr;
    QTRY_VERIFY((sections = visibleItem(QStringLiteral("itemSections"))));
    QQuickItem* const header = visibleItem(QStringLiteral("cameraSectionHeader"));
    QVERIFY(header);
    QVERIFY(!header->property("checked").toBool());
    QVERIFY(!visibleItem(QStringLiteral("cameraActionCombo")));
    QVERIFY2(wheelIntoView(header), "the wheel does not reach \"Camera\"");
    click(header);
    QQuickItem* action = nullptr;
    QTRY_VERIFY((action = visibleItem(QStringLiteral("cameraActionCombo"))));
    QVERIFY(!visibleItem(QStringLiteral("cameraIntervalTime")));
    QVERIFY2(wheelIntoView(action), "the wheel does not reach the camera action");
    QVERIFY(openDropDown(_app.window, action));
    QQuickItem* entry = nullptr;
    QTRY_VERIFY((entry = dropDownEntry(_app.window, QStringLiteral("Take photos (time)"))));
    click(entry);
    QQuickItem* time = nullptr;
    QTRY_VERIFY((time = visibleItem(QStringLiteral("cameraIntervalTime"))));
    QVERIFY(!visibleItem(QStringLiteral("cameraIntervalDistance")));

    QQuickItem* const gimbal = visibleItem(QStringLiteral("specifyGimbalCheck"));
    QQuickItem* const pitch = visibleItem(QStringLiteral("gimbalPitchField"));
    QVERIFY(gimbal && pitch);
    QVERIFY(!pitch->isEnabled());
    QVERIFY2(wheelIntoView(gimbal), "the wheel does not reach \"Gimbal\"");
    click(gimbal);
    QTRY_VERIFY(pitch->isEnabled());
    QQuickItem* const yaw = visibleItem(QStringLiteral("gimbalYawField"));
    QVERIFY(yaw && yaw->isEnabled());
    QVERIFY2(wheelIntoView(yaw), "the wheel does not reach \"Yaw\"");
    FlyViewTest::settle(_app.window);
    QVERIFY(FlyViewTest::shoot(_app.window, QStringLiteral("plan_sections_%1_%2").arg(index).arg(size.width())));
    QStringList names;
    for (QQuickItem* text : shownTexts(sections)) {
        names.append(text->property("text").toString());
    }
    for (const char* const name : { "Flight Speed", "Time", "Gimbal", "Pitch", "Yaw" }) {
        QVERIFY2(names.contains(QLatin1String(name)), name);
    }
    const QString fault = textsInsidePanel(sections);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

// Without a vehicle home, Mission Start offers the launch position: its altitude, the note that the
// vehicle sets the real one, and "Set To Map Center", which puts the launch (with the planned home
// altitude) where the map is centred; the camera section says it acts at the start.
void tst_PlanViewPanels::missionStartLaunchPosition()
{
    offline();
    QVERIFY(mission()->insertSimpleMissionItem(origin.atDistanceAndAzimuth(100, 0), 1, false));
    auto* const settings = mission()->visualItems()->objectAt<MissionSettingsItem*>(0);
    QVERIFY(settings);
    const QGeoCoordinate before = settings->coordinate();
    QVERIFY(selectInList(_app.window, 0));
    QQuickItem* group = nullptr;
    QTRY_VERIFY((group = visibleItem(QStringLiteral("launchPositionGroup"))));
    QStringList texts;
    for (QQuickItem* text : shownTexts(group)) {
        texts.append(text->property("text").toString());
    }
    for (const char* const text :
        { "Altitude", "Actual position set by vehicle at flight time.", "Set To Map Center" }) {
        QVERIFY2(texts.contains(QLatin1String(text)), text);
    }
    QVERIFY(visibleItem(QStringLiteral("startCameraNote")));

    const QGeoCoordinate centre = origin.atDistanceAndAzimuth(400, 135);
    map()->setProperty("center", QVariant::fromValue(centre));
    QQuickItem* const button = visibleItem(QStringLiteral("launchToMapCenter"));
    QVERIFY(button && button->isEnabled());
    QVERIFY2(wheelIntoView(button), "the wheel does not reach \"Set To Map Center\"");
    click(button);
    QTRY_VERIFY(settings->coordinate() != before);
    QCOMPARE(settings->coordinate().latitude(), PlanViewSupport::mapCoordinate(centre).latitude());
    QCOMPARE(settings->coordinate().longitude(), PlanViewSupport::mapCoordinate(centre).longitude());
    QCOMPARE(settings->coordinate().altitude(), settings->plannedHomePositionAltitude()->rawValue().toDouble());

    // The altitude typed is the launch's: what relative heights are reckoned from.
    QQuickItem* const altitude = visibleItem(QStringLiteral("plannedHomeAltitude"));
    QVERIFY(altitude);
    QQuickItem* const input
        = shownItemUnder(altitude, [](QQuickItem* item) { return item->inherits("QQuickTextInput"); });
    QVERIFY(input);
    QTest::mouseDClick(_app.window, Qt::LeftButton, Qt::NoModifier, centreOf(input));
    QTest::keyClick(_app.window, Qt::Key_A, Qt::ControlModifier);
    for (const char key : { '4', '1', '2' }) {
        QTest::keyClick(_app.window, key);
    }
    QTest::keyClick(_app.window, Qt::Key_Return);
    QTRY_COMPARE(settings->plannedHomePositionAltitude()->rawValue().toDouble(), 412.0);
    QCOMPARE(settings->coordinate().altitude(), 412.0);
    QCOMPARE(mission()->plannedHomePosition().altitude(), 412.0);
    const QString fault = textsInsidePanel(group);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QVERIFY(FlyViewTest::shoot(_app.window, QStringLiteral("plan_mission_start")));
}

// With a vehicle connected the launch position group shows until the vehicle reports its home,
// which then sets the real one.
void tst_PlanViewPanels::launchPositionUntilVehicleHome()
{
    _connection = std::make_unique<FlyViewTest::VehicleConnection>();
    Vehicle* const vehicle = _connection->connect(QStringLiteral("PlanViewPanelsHome"));
    QVERIFY(vehicle);
    QTRY_VERIFY(!master()->offline());
    QVERIFY(!vehicle->homePosition().isValid());
    QVERIFY(mission()->insertSimpleMissionItem(origin.atDistanceAndAzimuth(100, 0), 1, false));
    QVERIFY(selectInList(_app.window, 0));
    QTRY_VERIFY(visibleItem(QStringLiteral("launchPositionGroup")));

    const float q[4] = { 1, 0, 0, 0 };
    _connection->vehicle.send(mavlink_pack_home_position, int32_t(origin.latitude() * 1e7),
        int32_t(origin.longitude() * 1e7), int32_t(400000), 0.0f, 0.0f, 0.0f, q, 0.0f, 0.0f, 0.0f, uint64_t(0));
    QTRY_VERIFY(vehicle->homePosition().isValid());
    QTRY_VERIFY(!visibleItem(QStringLiteral("launchPositionGroup")));
    // The rest of Mission Start stays.
    QVERIFY(visibleItem(QStringLiteral("itemSections")));
}

void tst_PlanViewPanels::fenceAndRallyTextsReadable_data()
{
    QTest::addColumn<QString>("layer");
    QTest::addColumn<bool>("dark");
    for (const char* const layer : { "Fence", "Rally" }) {
        QTest::addRow("%s light", layer) << QString::fromLatin1(layer) << false;
        QTest::addRow("%s dark", layer) << QString::fromLatin1(layer) << true;
    }
}

// Over the light grey map, every text of the fence and rally layers stands on an opaque
// background and reaches a 4.5:1 contrast with it.
void tst_PlanViewPanels::fenceAndRallyTextsReadable()
{
    QFETCH(QString, layer);
    QFETCH(bool, dark);
    SettingsManager::instance()->appSettings()->indoorPalette()->setRawValue(dark);
    offline();
    QVERIFY(showLayer(layer));
    QQuickItem* const rightPanel = panel();
    QVERIFY(rightPanel);
    const QList<QQuickItem*> texts = shownTexts(rightPanel);
    int checked = 0;
    for (QQuickItem* text : texts) {
        // The tab bar is the panel's own control, drawn on its own background.
        const QColor backdrop = backdropOf(text, rightPanel);
        const QString says = text->property("text").toString();
        QVERIFY2(backdrop.isValid(), qPrintable(QStringLiteral("\"%1\" lies on the map").arg(says)));
        const double ratio = contrast(text->property("color").value<QColor>(), backdrop);
        QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("\"%1\": contrast %2").arg(says).arg(ratio)));
        checked++;
    }
    QVERIFY(checked >= 3);
    QVERIFY(FlyViewTest::shoot(_app.window,
        QStringLiteral("plan_%1_%2").arg(layer.toLower(), dark ? QLatin1String("dark") : QLatin1String("light"))));
}

// A survey puts its camera mode into Mission Start, so the waypoints after it move on one sequence
// number from their place in the list: the list, the map marker and the terrain profile still give
// each waypoint the same number, and the takeoff the same "T".
void tst_PlanViewPanels::oneNumberPerWaypoint()
{
    offline();
    QVERIFY(mission()->insertTakeoffItem(origin.atDistanceAndAzimuth(30, 0), 1, false));
    auto* const survey = qobject_cast<SurveyComplexItem*>(
        mission()->insertComplexMissionItem(QStringLiteral("Survey"), origin.atDistanceAndAzimuth(300, 90), 2, false));
    QVERIFY(survey);
    const QGeoCoordinate corner = origin.atDistanceAndAzimuth(100, 90);
    survey->surveyAreaPolygon()->clear();
    survey->surveyAreaPolygon()->appendVertices(
        { QVariant::fromValue(corner), QVariant::fromValue(corner.atDistanceAndAzimuth(150, 0)),
            QVariant::fromValue(corner.atDistanceAndAzimuth(150, 0).atDistanceAndAzimuth(200, 90)),
            QVariant::fromValue(corner.atDistanceAndAzimuth(200, 90)) });
    survey->setWizardMode(false);
    auto* const waypoint = qobject_cast<VisualMissionItem*>(
        mission()->insertSimpleMissionItem(origin.atDistanceAndAzimuth(400, 45), 3, false));
    QVERIFY(waypoint);
    auto* const takeoff = mission()->visualItems()->objectAt<VisualMissionItem*>(1);
    QVERIFY(takeoff && takeoff->isTakeoffItem());
    // The survey's own items and the camera mode item move the numbers on from the list's places.
    QTRY_VERIFY(survey->lastSequenceNumber() > survey->sequenceNumber());
    QTRY_COMPARE(waypoint->sequenceNumber(), survey->lastSequenceNumber() + 1);
    FlyViewTest::settle(_app.window);
    const QString number = QString::number(waypoint->sequenceNumber());

    // The list.
    QQuickItem* label = nullptr;
    QTRY_VERIFY((label = qobject_cast<QQuickItem*>(FlyViewTest::findIf(_app.window, [waypoint](QObject* object) {
        auto* const item = qobject_cast<QQuickItem*>(object);
        return item && item->isVisible() && object->objectName() == QLatin1String("commandLabel") && item->parentItem()
            && item->parentItem()->parentItem() && item->parentItem()->parentItem()->parentItem()
            && item->parentItem()->parentItem()->parentItem()->property("missionItem").value<QObject*>() == waypoint;
    }))));
    QTRY_COMPARE(label->property("text").toString(), QStringLiteral("Waypoint ") + number);

    // The map.
    const auto markerLabel = [this](VisualMissionItem* item) {
        for (QQuickItem* marker : mapItems(_app.window, QStringLiteral("planItemMarker"))) {
            if (marker->property("coordinate").value<QGeoCoordinate>() == item->coordinate()) {
                return marker->property("label").toString();
            }
        }
        return QString();
    };
    QCOMPARE(markerLabel(waypoint), number);
    QCOMPARE(markerLabel(takeoff), QStringLiteral("T"));

    // The terrain profile.
    auto* const markers
        = qobject_cast<QQuickItem*>(FlyViewTest::find(_app.window, QStringLiteral("terrainProfileMarkers")));
    QVERIFY(markers);
    // The software renderer of offscreen runs hides the markers, and a hidden item lays nothing
    // out: shown for the reading, as a hardware renderer shows them.
    const bool shown = markers->isVisible();
    markers->setVisible(true);
    const auto hideAgain = qScopeGuard([markers, shown] { markers->setVisible(shown); });
    const auto profileLabel = [markers](int sequenceNumber) {
        QVariantList laidOut;
        QMetaObject::invokeMethod(markers, "markers", Q_RETURN_ARG(QVariantList, laidOut));
        for (const QVariant& marker : std::as_const(laidOut)) {
            const QVariantMap values = marker.toMap();
            if (values.value(QStringLiteral("sequenceNumber")).toInt() == sequenceNumber
                && values.value(QStringLiteral("barWidth")).toDouble() == 0) {
                return values.value(QStringLiteral("label")).toString();
            }
        }
        return QString();
    };
    QVERIFY(FlyViewTest::shoot(_app.window, QStringLiteral("plan_numbers")));
    QTRY_COMPARE(profileLabel(waypoint->sequenceNumber()), number);
    QTRY_COMPARE(profileLabel(takeoff->sequenceNumber()), QStringLiteral("T"));
}

// The File panel's buttons stand where they stood, whether "You have unsaved changes." shows or not.
void tst_PlanViewPanels::filePanelButtonsKeepPlace()
{
    offline();
    const auto openPanel = [this]() -> QQuickItem* {
        FlyViewTest::closePopups(_app.window);
        if (!QTest::qWaitFor(
                [this] { return !FlyViewTest::find(_app.window, QStringLiteral("planFilePanel")); }, 2000)) {
            return nullptr;
        }
        QObject* const action = PlanViewTest::action(_app.window, QStringLiteral("fileAction"));
        auto* const button = qobject_cast<QQuickItem*>(FlyViewTest::findIf(_app.window, [action](QObject* object) {
            return object->property("_action").value<QObject*>() == action && qobject_cast<QQuickItem*>(object);
        }));
        if (!button) {
            return nullptr;
        }
        click(button);
        QQuickItem* panel = nullptr;
        if (!QTest::qWaitFor([&] { return (panel = visibleItem(QStringLiteral("planFilePanel"))); }, 2000)) {
            return nullptr;
        }
        FlyViewTest::settle(_app.window);
        return panel;
    };
    const QStringList names { QStringLiteral("openPlanButton"), QStringLiteral("savePlanButton"),
        QStringLiteral("savePlanAsButton"), QStringLiteral("saveKmlButton"), QStringLiteral("uploadPlanButton") };
    const auto places = [this, &names] {
        QList<QPointF> points;
        for (const QString& name : names) {
            QQuickItem* const button = visibleItem(name);
            points.append(button ? button->mapToScene(QPointF(0, 0)) : QPointF(-1, -1));
        }
        return points;
    };
    QVERIFY(openPanel());
    QVERIFY(!visibleItem(QStringLiteral("unsavedChangesNote")));
    const QList<QPointF> clean = places();
    QVERIFY(!clean.contains(QPointF(-1, -1)));

    mission()->insertSimpleMissionItem(origin.atDistanceAndAzimuth(100, 0), 1, false);
    QVERIFY(master()->dirty());
    QVERIFY(openPanel());
    QVERIFY(visibleItem(QStringLiteral("unsavedChangesNote")));
    QCOMPARE(places(), clean);
    QVERIFY(FlyViewTest::shoot(_app.window, QStringLiteral("plan_file_panel_unsaved")));
}

// Offline, somewhere no tile was fetched, with the File panel open as an empty plan opens it: the
// "No network" notice shows clear of the panel, the right panel and the window's edges.
void tst_PlanViewPanels::offlineNoticeClearOfFilePanel()
{
    QVERIFY(showFlyView(_app.window));
    master()->removeAll();
    QVERIFY(showPlanView(_app.window));
    QQuickItem* filePanel = nullptr;
    QTRY_VERIFY((filePanel = visibleItem(QStringLiteral("planFilePanel"))));
    auto* const notice = planView(_app.window)->findChild<QQuickItem*>(QStringLiteral("mapOfflineNotice"));
    QVERIFY(notice);
    const QGeoCoordinate before = map()->property("center").value<QGeoCoordinate>();
    const auto restore = qScopeGuard([this, before] {
        KVXDeviceInfo::setInternetAvailableProvider([] { return true; });
        map()->setProperty("center", QVariant::fromValue(before));
    });
    KVXDeviceInfo::setInternetAvailableProvider([] { return false; });
    map()->setProperty("center", QVariant::fromValue(QGeoCoordinate(-33.4489, -70.6693)));
    QTRY_VERIFY_WITH_TIMEOUT(notice->isVisible(), 10000);
    FlyViewTest::settle(_app.window);
    const auto sceneRect
        = [](QQuickItem* item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); };
    const QRectF shown = sceneRect(notice);
    QVERIFY(!shown.intersects(sceneRect(filePanel)));
    QVERIFY(!shown.intersects(sceneRect(panel())));
    QVERIFY(QRectF(0, 0, _app.window->width(), _app.window->height()).contains(shown));
    QVERIFY(FlyViewTest::shoot(_app.window, QStringLiteral("plan_offline_file_panel")));
    KVXDeviceInfo::setInternetAvailableProvider([] { return true; });
    map()->setProperty("center", QVariant::fromValue(QGeoCoordinate(35.68, 139.76)));
    QTRY_VERIFY_WITH_TIMEOUT(!notice->isVisible(), 10000);
}

void tst_PlanViewPanels::openedSurveyFitsFreeMap_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("1920x1080") << QSize(1920, 1080);
    QTest::newRow("1280x800") << QSize(1280, 800);
}

// A plan file with a wide survey, opened while the map looks elsewhere: the map fits the survey's
// whole area into the part the tool strip, the item editor panel and the terrain panel leave free.
void tst_PlanViewPanels::openedSurveyFitsFreeMap()
{
    QFETCH(QSize, size);
    resize(size);
    offline();
    auto* const survey = qobject_cast<SurveyComplexItem*>(
        mission()->insertComplexMissionItem(QStringLiteral("Survey"), origin, 1, false));
    QVERIFY(survey);
    const QGeoCoordinate southWest = origin.atDistanceAndAzimuth(400, 180).atDistanceAndAzimuth(900, 270);
    survey->surveyAreaPolygon()->clear();
    survey->surveyAreaPolygon()->appendVertices(
        { QVariant::fromValue(southWest), QVariant::fromValue(southWest.atDistanceAndAzimuth(800, 0)),
            QVariant::fromValue(southWest.atDistanceAndAzimuth(800, 0).atDistanceAndAzimuth(1800, 90)),
            QVariant::fromValue(southWest.atDistanceAndAzimuth(1800, 90)) });
    survey->setWizardMode(false);
    QTRY_VERIFY(survey->boundingCube()->isValid());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("wide.plan"));
    master()->saveToFile(path);
    QVERIFY(QFile::exists(path));
    master()->removeAll();
    map()->setProperty("center", QVariant::fromValue(origin.atDistanceAndAzimuth(20000, 45)));
    map()->setProperty("zoomLevel", 17.0);

    QVariant loaded;
    QMetaObject::invokeMethod(
        planView(_app.window), "loadPlanFile", Q_RETURN_ARG(QVariant, loaded), Q_ARG(QVariant, path));
    QVERIFY(loaded.toBool());
    FlyViewTest::closePopups(_app.window);
    FlyViewTest::settle(_app.window);
    VisualMissionItem* opened = nullptr;
    for (int i = 1; i < mission()->visualItems()->count() && !opened; i++) {
        auto* const item = mission()->visualItems()->objectAt<VisualMissionItem*>(i);
        opened = qobject_cast<SurveyComplexItem*>(item) ? item : nullptr;
    }
    QVERIFY(opened);
    // The survey's area, and its flown extent once its transects are laid.
    QList<QGeoCoordinate> corners;
    for (const QVariant& vertex : qobject_cast<SurveyComplexItem*>(opened)->surveyAreaPolygon()->path()) {
        corners.append(vertex.value<QGeoCoordinate>());
    }
    QCOMPARE(corners.count(), 4);
    KVXGeoBoundingCube* const cube = opened->boundingCube();
    if (cube->isValid()) {
        corners << QGeoCoordinate(cube->pointNW.latitude(), cube->pointNW.longitude())
                << QGeoCoordinate(cube->pointSE.latitude(), cube->pointSE.longitude());
    }
    const auto sceneRect
        = [](QQuickItem* item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); };
    QQuickItem* const strip = FlyViewTest::findItem(_app.window, QStringLiteral("planToolStrip"));
    QVERIFY(strip);
    QRectF free = sceneRect(map());
    free.setLeft(sceneRect(strip).right());
    free.setRight(sceneRect(panel()).left());
    if (auto* const terrain = visibleItem(QStringLiteral("terrainStatus"))) {
        free.setBottom(sceneRect(terrain).top());
    }
    for (const QGeoCoordinate& corner : std::as_const(corners)) {
        QPointF point;
        QMetaObject::invokeMethod(map(), "fromCoordinate", Q_RETURN_ARG(QPointF, point), Q_ARG(QGeoCoordinate, corner));
        const QPointF scene = map()->mapToScene(point);
        QVERIFY2(free.contains(scene),
            qPrintable(QStringLiteral("corner at %1,%2; free %3,%4 to %5,%6")
                           .arg(scene.x())
                           .arg(scene.y())
                           .arg(free.left())
                           .arg(free.top())
                           .arg(free.right())
                           .arg(free.bottom())));
    }
    QVERIFY(FlyViewTest::shoot(_app.window, QStringLiteral("plan_opened_survey_%1").arg(size.width())));
}

QTEST_APPLESS_MAIN(tst_PlanViewPanels)
#include "tst_PlanViewPanels.moc"
