#pragma once

// Fixtures of the plan view tests, over the booted application of the Fly view tests: a server on
// 127.0.0.1 that draws map tiles and plays the terrain service with a ridge of the test's choosing,
// the plan view shown in the main window, and finders for its controller, its dialogs and the items
// it draws on its map.

#include "ElevationMapProvider.h"
#include "FlyViewTestSupport.h"
#include "MissionController.h"
#include "PlanMasterController.h"
#include "TakeoffMissionItem.h"
#include "VehicleTerrainAltitude.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QPointer>
#include <QtCore/QUrlQuery>
#include <QtGui/QColor>

#include <cmath>
#include <functional>

namespace PlanViewTest {

// Map tiles (a plain ground with a grid) for every path, and carpets of the terrain service whose
// cells take the height the test's function gives their centre.
class PlanTileServer
{
public:
    using Height = std::function<double(const QGeoCoordinate&)>;

    bool start()
    {
        _server.setFallback([](const QString&) {
            TestHttpServer::Response response;
            response.body = FlyViewTest::groundTile(false);
            return response;
        });
        FlyViewTest::serveTerrain(_server, [this](const QGeoCoordinate& centre) { return height(centre); });
        if (!_server.listen()) {
            return false;
        }
        FlyViewTest::useTileServer(_server);
        return true;
    }

    // Flat at 100 m until the test says otherwise.
    Height height = [](const QGeoCoordinate&) { return 100.0; };

private:
    TestHttpServer _server;
};

// Boots the application (no terrain service for the vehicles) with its window at 1280x800 and the
// tile server up. The Plan view opens where the Fly view's map is, so that map is put at `center`.
inline bool bootPlanApp(FlyViewTest::App& app, PlanTileServer& tiles, const QGeoCoordinate& center)
{
    VehicleTerrainAltitude::setTerrainServiceEnabled(false);
    if (!app.boot() || !tiles.start()) {
        return false;
    }
    app.window->resize(1280, 800);
    if (!QTest::qWaitForWindowExposed(app.window)) {
        return false;
    }
    QQuickItem* const flyMap = FlyViewTest::findItem(app.window, QStringLiteral("flyViewMap"));
    if (!flyMap) {
        return false;
    }
    flyMap->setProperty("center", QVariant::fromValue(center));
    flyMap->setProperty("zoomLevel", 16.0);
    return true;
}

inline QQuickItem* planView(QQuickWindow* window)
{
    return FlyViewTest::findItem(window, QStringLiteral("planView"));
}

inline PlanMasterController* planMaster(QQuickWindow* window)
{
    return qobject_cast<PlanMasterController*>(FlyViewTest::find(window, QStringLiteral("planMasterController")));
}

inline bool showPlanView(QQuickWindow* window)
{
    QMetaObject::invokeMethod(window, "showPlanView");
    QQuickItem* view = planView(window);
    return view && QTest::qWaitFor([view] { return view->isVisible(); }, 2000);
}

inline bool showFlyView(QQuickWindow* window)
{
    QMetaObject::invokeMethod(window, "showFlyView");
    QQuickItem* view = planView(window);
    return view && QTest::qWaitFor([view] { return !view->isVisible(); }, 2000);
}

// The open dialogs (message boxes and the plan view's own), by title.
inline QObject* openDialog(QQuickWindow* window, const QString& title)
{
    return FlyViewTest::findIf(window, [&title](QObject* object) {
        return object->inherits("QQuickDialog") && object->property("opened").toBool()
            && object->property("title").toString() == title;
    });
}

inline QString dialogText(QObject* dialog)
{
    return dialog ? dialog->property("text").toString() : QString();
}

// The visible items of that name drawn in the plan view's map.
inline QList<QQuickItem*> mapItems(QQuickWindow* window, const QString& name)
{
    QList<QQuickItem*> items;
    QQuickItem* const map = FlyViewTest::findItem(window, QStringLiteral("planViewMap"));
    if (!map) {
        return items;
    }
    for (QQuickItem* child : map->childItems()) {
        if (child->objectName() == name && child->isVisible()) {
            items.append(child);
        }
    }
    return items;
}

// The red pixels (a leg that runs into the terrain) inside the disc of a plan marker in the grabbed
// window, its rim left out: none while the marker is drawn above the legs that meet at it. -1 for
// an item that is no marker.
inline int redPixelsInMarker(const QImage& image, QQuickItem* marker)
{
    auto* const label = marker ? marker->property("sourceItem").value<QQuickItem*>() : nullptr;
    if (!label) {
        return -1;
    }
    const double ratio = image.devicePixelRatio();
    const QPointF centre = marker->mapToScene(marker->property("anchorPoint").toPointF()) * ratio;
    const double reach = std::min(label->width(), label->height()) / 2 * ratio - 3;
    int red = 0;
    for (int dy = -int(reach); dy <= int(reach); dy++) {
        for (int dx = -int(reach); dx <= int(reach); dx++) {
            if (dx * dx + dy * dy > reach * reach) {
                continue;
            }
            const QColor color = image.pixelColor(QPoint(int(centre.x()) + dx, int(centre.y()) + dy));
            red += color.red() > 180 && color.green() < 90 && color.blue() < 90 ? 1 : 0;
        }
    }
    return red;
}

// The tool strip action of that name.
inline QObject* action(QQuickWindow* window, const QString& name)
{
    return FlyViewTest::find(window, name);
}

// The visible item of that name.
inline QQuickItem* visibleItem(QQuickWindow* window, const QString& name)
{
    return qobject_cast<QQuickItem*>(FlyViewTest::findIf(window, [&name](QObject* object) {
        auto* const item = qobject_cast<QQuickItem*>(object);
        return item && object->objectName() == name && item->isVisible();
    }));
}

// A click on the tool strip's button of the action, as the operator gives it: false when the button
// is not shown or the action not enabled.
inline bool clickToolStripAction(QQuickWindow* window, const QString& actionName)
{
    // The file panel an empty plan opens would take the click.
    FlyViewTest::closePopups(window);
    // A panel that stays is no failure of its own: the click then finds no button.
    static_cast<void>(
        QTest::qWaitFor([window] { return !FlyViewTest::find(window, QStringLiteral("planFilePanel")); }, 1000));
    QObject* const planAction = action(window, actionName);
    auto* const button = qobject_cast<QQuickItem*>(FlyViewTest::findIf(window, [planAction](QObject* object) {
        return object->property("_action").value<QObject*>() == planAction && qobject_cast<QQuickItem*>(object);
    }));
    if (!planAction || !button || !button->isVisible() || !planAction->property("enabled").toBool()) {
        return false;
    }
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
        button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
    return true;
}

inline QPoint centreOf(QQuickItem* item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

// The scene point at that fraction of the plan map's size.
inline QPoint mapPoint(QQuickWindow* window, double fx, double fy)
{
    QQuickItem* const map = FlyViewTest::findItem(window, QStringLiteral("planViewMap"));
    return map ? map->mapToScene(QPointF(map->width() * fx, map->height() * fy)).toPoint() : QPoint();
}

// The entry of the open drop-down list that shows that text.
inline QQuickItem* dropDownEntry(QQuickWindow* window, const QString& text)
{
    return qobject_cast<QQuickItem*>(FlyViewTest::findIf(window, [&text](QObject* object) {
        auto* const item = qobject_cast<QQuickItem*>(object);
        if (!item || !item->isVisible() || !object->inherits("QQuickItemDelegate")) {
            return false;
        }
        auto* const content = object->property("contentItem").value<QObject*>();
        return content && content->property("text").toString() == text;
    }));
}

// A click on the drop-down, and the wait until its list has opened and a frame has shown it: in a
// real window a click on an entry of a list still opening was seen to miss it.
inline bool openDropDown(QQuickWindow* window, QQuickItem* combo)
{
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centreOf(combo));
    // A box rebuilt under the click takes its list with it.
    const QPointer<QObject> popup = combo->property("popup").value<QObject*>();
    if (!popup || !QTest::qWaitFor([popup] { return popup && popup->property("opened").toBool(); })) {
        return false;
    }
    QSignalSpy frame(window, &QQuickWindow::frameSwapped);
    window->update();
    return frame.wait(5000);
}

// A click on the head of that item's frame in the plan's item list, as the operator makes an item
// current; true once it is current and its editor is drawn.
// The contrast ratio of two colours (WCAG 2: 4.5 for body text).
inline double contrastRatio(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& color) {
        const auto channel
            = [](double value) { return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

inline bool selectInList(QQuickWindow* window, int index)
{
    MissionController* const mission = planMaster(window)->missionController();
    QObject* const wanted = mission->visualItems()->get(index);
    QQuickItem* frame = nullptr;
    const auto findFrame = [&] {
        frame = qobject_cast<QQuickItem*>(FlyViewTest::findIf(window, [wanted](QObject* object) {
            auto* const item = qobject_cast<QQuickItem*>(object);
            return item && item->isVisible() && object->inherits("QQuickRectangle")
                && object->property("missionItem").value<QObject*>() == wanted
                && object->property("itemIndex").isValid();
        }));
        return frame != nullptr;
    };
    if (!wanted || !QTest::qWaitFor(findFrame)) {
        return false;
    }
    // The list scrolls to the current entry: an entry below the panel's end is brought up first.
    if (QQuickItem* const list = visibleItem(window, QStringLiteral("missionItemList"))) {
        const qreal bottom = list->mapToScene(QPointF(0, list->height())).y();
        if (frame->mapToScene(QPointF(0, 8)).y() > bottom - 4) {
            mission->setCurrentPlanViewSeqNum(wanted->property("sequenceNumber").toInt(), true);
            if (!QTest::qWaitFor([&] { return frame->mapToScene(QPointF(0, 8)).y() < bottom - 4; })) {
                return false;
            }
        }
    }
    FlyViewTest::settle(window);
    QTest::mouseClick(
        window, Qt::LeftButton, Qt::NoModifier, frame->mapToScene(QPointF(frame->width() * 0.3, 8)).toPoint());
    const bool shown
        = QTest::qWaitFor([&] { return wanted->property("isCurrentItem").toBool(); }) && QTest::qWaitFor([&] {
              return FlyViewTest::findIf(window, [frame](QObject* object) {
                  auto* const loader = qobject_cast<QQuickItem*>(object);
                  return loader && object->objectName() == QLatin1String("itemEditorLoader")
                      && frame->isAncestorOf(loader) && loader->isVisible()
                      && object->property("status").toInt() == 1 /* Loader.Ready */;
              });
          });
    FlyViewTest::settle(window);
    return shown;
}

// The takeoff from the tool strip, given its launch point with a click on the map (and "Done" for a
// plane's wizard); null when a step does not come.
inline TakeoffMissionItem* placeTakeoff(QQuickWindow* window)
{
    if (!clickToolStripAction(window, QStringLiteral("takeoffAction"))) {
        return nullptr;
    }
    auto* const takeoff = planMaster(window)->missionController()->takeoffMissionItem();
    if (!takeoff
        || !QTest::qWaitFor([window] { return visibleItem(window, QStringLiteral("takeoffLaunchClick")); }, 2000)) {
        return nullptr;
    }
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, mapPoint(window, 0.45, 0.6));
    if (takeoff->wizardMode()) {
        QQuickItem* done = nullptr;
        if (!QTest::qWaitFor([&] { return (done = visibleItem(window, QStringLiteral("takeoffWizardDone"))); }, 2000)) {
            return nullptr;
        }
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centreOf(done));
    }
    return takeoff->wizardMode() ? nullptr : takeoff;
}

// Before each test: the plan view shown with nothing open over it, and any warning a failure.
inline bool beginPlanTest(QQuickWindow* window)
{
    failOnUnexpectedWarnings();
    if (!showPlanView(window)) {
        return false;
    }
    FlyViewTest::closePopups(window);
    return true;
}

// After each test: no popup, no plan and no vehicle left for the next, and the plan not dirty.
inline bool endPlanTest(QQuickWindow* window, std::unique_ptr<FlyViewTest::VehicleConnection>& connection)
{
    FlyViewTest::closePopups(window);
    PlanMasterController* const master = planMaster(window);
    master->removeAll();
    connection.reset();
    const bool gone = FlyViewTest::waitForNoVehicles();
    FlyViewTest::closePopups(window);
    master->removeAll();
    master->setDirty(false);
    return gone;
}

} // namespace PlanViewTest
