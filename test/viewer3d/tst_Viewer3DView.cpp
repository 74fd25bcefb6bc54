/*
 * Drives the running application's 3D viewer through its window and checks what appears: the
 * toggle, the scene from a map file and tiles, the vehicle model, the plan's markers, the notices
 * and the clean-up. One application, tile server, temporary directory and window serve the whole
 * run, and Qt Test runs the slots in the order they are declared. Settings written by one test
 * therefore stay in force for the next, and some tests open the view on the strength of that. Map
 * files are generated as text, written to the temporary directory and handed over through the
 * settings. Most checks find QML objects by name and poll, because loading, bindings and deletion
 * finish in later event loop turns.
 */
#include "Fact.h"
#include "FlyViewTestSupport.h"
#include "KVXDeviceInfo.h"
#include "SettingsManager.h"
#include "VehicleTerrainAltitude.h"
#include "Viewer3DSettings.h"
#include "Viewer3DTestFixture.h"

#include <QtCore/QScopeGuard>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick3D/QQuick3DTextureData>
#include <QtTest/QTest>

using namespace FlyViewTest;

namespace {

// A few blocks of houses around the test vehicle's field, and a courtyard building.
QByteArray town()
{
    // The bounds are centred on 47.3977, 8.5456, the position the vehicle test flies to: (47.3962
    // + 47.3992) / 2 and (8.5436 + 8.5476) / 2.
    QByteArray body = "<osm><bounds minlat='47.3962' minlon='8.5436' maxlat='47.3992' maxlon='8.5476'/>\n";
    // Node and way ids run on across the whole grid, so no two buildings share one. Each square
    // takes four node ids: the first starts at 1, the second at 5. The twenty ways are 1000 to
    // 1019.
    int node = 1;
    int way = 1000;
    for (int row = 0; row < 4; row++) {
        for (int column = 0; column < 5; column++) {
            const double lat = 47.3966 + row * 0.0006;
            const double lon = 8.5440 + column * 0.0007;
            body += Viewer3DTest::squareNodes(node, lat, lon, 0.0003);
            // Heights cycle through one to six levels in reading order, so neighbours differ: row
            // 0, column 4 gets 1 + 4 % 6 = 5, the next building, row 1, column 0, gets 6, and the
            // one after it starts again at 1.
            const QByteArray levels = QByteArray::number(1 + (row * 5 + column) % 6);
            // The way closes over the four nodes just written, so the node id may only move on
            // after this call.
            body += Viewer3DTest::closedWay(way++, node, "<tag k='building:levels' v='" + levels + "'/>");
            node += 4;
        }
    }
    return body + "</osm>\n";
}

} // namespace

// The order of the slots matters. The disabled case comes first, sceneFromFileAndTiles then sets
// the map file and enables the view, and vehicleModelFollowsVehicle opens the view without setting
// either. The test that disables the view again stays last.
class tst_Viewer3DView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void disabledViewStaysClosed();
    void sceneFromFileAndTiles();
    void vehicleModelFollowsVehicle();
    void planMarkersAndSegments();
    void fileWithoutMapIsSaid_data();
    void fileWithoutMapIsSaid();
    void noNetworkGroundGreyAndNoticesReadable();
    void disablingDestroysManager();

private:
    // The operator's click on the fly view's "3D View" / "2D Map" button.
    void _clickToggle()
    {
        // Sends a real mouse event to the middle of the button, so it also covers hit testing,
        // unlike the tests that invoke the clicked signal. It flips the view, so a test that opens
        // with it needs a second call to leave the view closed. A failed check in here returns
        // only from this helper; the calling test goes on to its next line.
        QQuickItem* toggle = findItem(_app.window, QStringLiteral("viewer3DToggle"));
        QVERIFY(toggle && toggle->isVisible());
        QTest::mouseClick(_app.window, Qt::LeftButton, Qt::NoModifier,
            toggle->mapToScene(QPointF(toggle->width() / 2, toggle->height() / 2)).toPoint());
    }
    QString _noticeText(const QString& objectName)
    {
        // Gives an empty string while the notice is absent or hidden, so callers can poll it from
        // the start: an empty text neither starts with nor contains the words they wait for.
        QQuickItem* notice = findItem(_app.window, objectName);
        if (!notice || !notice->isVisible()) {
            return QString();
        }
        QObject* text = notice->findChild<QObject*>(QStringLiteral("noticeText"));
        return text ? text->property("text").toString() : QString();
    }
    void _shoot(const QString& name) { QVERIFY(FlyViewTest::shoot(_app.window, name, 3, 1000)); }
    QObject* _viewer() { return find(_app.window, QStringLiteral("viewer3D")); }
    Viewer3DSettings* _settings() { return SettingsManager::instance()->viewer3DSettings(); }

    App _app;
    TileServer _tiles;
    // Holds every map file written by the tests. The directory goes when this object is destroyed,
    // so the paths stay valid in the settings for the whole run.
    QTemporaryDir _dir;
    std::unique_ptr<VehicleConnection> _connection;
};

void tst_Viewer3DView::initTestCase()
{
    // Switched off before the application boots, so it never runs with the service on.
    VehicleTerrainAltitude::setTerrainServiceEnabled(false);
    QVERIFY(_app.boot());
    QVERIFY(_tiles.start());
    // The screenshot names carry this size, and the checks that notices fit inside the window
    // depend on it.
    _app.window->resize(1280, 800);
}

void tst_Viewer3DView::cleanupTestCase()
{
    // The vehicle has to go while the application it is connected to still runs. This also covers
    // a vehicle test that stopped early and left its connection behind.
    _connection.reset();
    _app.shutDown();
}

void tst_Viewer3DView::disabledViewStaysClosed()
{
    _settings()->enabled()->setRawValue(false);
    QQuickItem* toggle = findItem(_app.window, QStringLiteral("viewer3DToggle"));
    QVERIFY(toggle);
    QVERIFY(!toggle->isVisible());
    // The call itself must succeed, as the method exists; what shows that the setting is respected
    // is that the view stays closed and no manager is made.
    QVERIFY(QMetaObject::invokeMethod(_viewer(), "open"));
    QVERIFY(!_viewer()->property("isOpen").toBool());
    QVERIFY(!_viewer()->property("manager").value<QObject*>());
}

void tst_Viewer3DView::sceneFromFileAndTiles()
{
    // The file is chosen before the view is enabled, so the first scene that opens already has a
    // map to build from.
    _settings()->osmFilePath()->setRawValue(Viewer3DTest::writeOsm(_dir, QStringLiteral("town.osm"), town()));
    _settings()->enabled()->setRawValue(true);
    QQuickItem* toggle = findItem(_app.window, QStringLiteral("viewer3DToggle"));
    QTRY_VERIFY(toggle->isVisible());
    QVERIFY(QMetaObject::invokeMethod(toggle, "clicked"));
    QTRY_VERIFY(_viewer()->property("isOpen").toBool());
    QCOMPARE(toggle->property("text").toString(), QStringLiteral("2D Map"));
    // The 2D map stays in the item tree while the scene is open, so the test asks whether it is
    // disabled, not whether it is gone. After closing it must be enabled again.
    QVERIFY(!findItem(_app.window, QStringLiteral("mapScale"))->isVisible());
    QVERIFY(!findItem(_app.window, QStringLiteral("flyViewMap"))->isEnabled());

    // Two separate waits: the texture object appears with the scene, but its image is complete
    // only once the tiles have come from the local server, which gets the longer limit.
    QTRY_VERIFY_WITH_TIMEOUT(find(_app.window, QStringLiteral("groundTexture")), 5000);
    QObject* texture = find(_app.window, QStringLiteral("groundTexture"));
    QTRY_VERIFY_WITH_TIMEOUT(texture->property("textureLoaded").toBool(), 15000);
    QObject* ground = find(_app.window, QStringLiteral("groundGeometry"));
    QTRY_VERIFY(ground->property("sectorCount").toInt() > 0);
    QObject* view = find(_app.window, QStringLiteral("viewer3DModel"));
    QCOMPARE(view->property("textureDownloadProgress").toReal(), 100.0);
    // The progress bar fades out once every tile is there.
    QTRY_VERIFY(!findItem(_app.window, QStringLiteral("viewer3DProgressBar"))->isVisible());
    _shoot(QStringLiteral("viewer3d-town-1280x800"));

    // Back to the map: the same toggle.
    QVERIFY(QMetaObject::invokeMethod(toggle, "clicked"));
    QTRY_VERIFY(!_viewer()->property("isOpen").toBool());
    QVERIFY(findItem(_app.window, QStringLiteral("flyViewMap"))->isEnabled());
}

void tst_Viewer3DView::vehicleModelFollowsVehicle()
{
    _connection = std::make_unique<VehicleConnection>();
    Vehicle* vehicle = _connection->connect(QStringLiteral("3D link"));
    QVERIFY(vehicle);
    // Works only because the view is still enabled from the test before; with the setting off,
    // open leaves it closed.
    QVERIFY(QMetaObject::invokeMethod(_viewer(), "open"));
    QTRY_VERIFY(find(_app.window, QStringLiteral("vehicleModel")));
    QObject* model = find(_app.window, QStringLiteral("vehicleModel"));
    // No position yet: not drawn at the reference.
    QVERIFY(!model->property("visible").toBool());
    _connection->fly(47.3977, 8.5456);
    QTRY_VERIFY(model->property("visible").toBool());
    // 300 scene units are 30 metres at ten units a metre. The model approaches its value over
    // several updates, hence the polling and the tolerance of one unit, or 10 centimetres.
    QTRY_VERIFY(std::abs(model->property("z").toReal() - 300.0) < 1.0);
    QObject* propeller = find(_app.window, QStringLiteral("DroneModel_propeller22_1"));
    QVERIFY(propeller);
    // The spin duration is read once, without polling, so the flight mode has to have reached the
    // model first.
    QTRY_COMPARE(model->property("flightMode").toInt(), 2);
    QCOMPARE(propeller->property("spinDuration").toInt(), 300);
    // The bias lifts the vehicle by ten scene units a metre.
    _settings()->altitudeBias()->setRawValue(10.0);
    // A bias of 10 metres adds 100 units to the 300 seen before.
    QTRY_VERIFY(std::abs(model->property("z").toReal() - 400.0) < 1.0);
    _shoot(QStringLiteral("viewer3d-vehicle-1280x800"));
    // The setting outlives this test, so the bias goes back to zero. Then the view is closed and
    // the vehicle awaited to be gone, so that later tests start with neither.
    _settings()->altitudeBias()->setRawValue(0.0);
    QVERIFY(QMetaObject::invokeMethod(_viewer(), "close"));
    _connection.reset();
    QVERIFY(waitForNoVehicles());
}

// The plan of one vehicle as the scene draws it: takeoff, two waypoints and return to launch.
void tst_Viewer3DView::planMarkersAndSegments()
{
    QQmlEngine* engine = qmlEngine(_app.window->contentItem());
    QVERIFY(engine);
    QQmlComponent component(engine);
    // The URL only gives the inline source a name and a base for error messages and relative
    // paths; the source is the text itself. The items are inserted at positions 1 to 5, and
    // command 20 on the last is the MAVLink return to launch.
    component.setData(R"(
        import QtQuick
        import QtQuick3D
        import QtPositioning
        import Korvane.Controllers
        import Viewer3D.Models3D
        Node {
            property alias items: _items
            PlanMasterController { id: _plan; flyView: false }
            Viewer3DVehicleItems { id: _items; _planMasterController: _plan }
            Component.onCompleted: {
                _plan.start()
                var mission = _plan.missionController
                var home = QtPositioning.coordinate(47.3977, 8.5456, 0)
                mission.insertTakeoffItem(home.atDistanceAndAzimuth(10, 0), 1)
                mission.insertSimpleMissionItem(home.atDistanceAndAzimuth(100, 90), 2)
                var second = mission.insertSimpleMissionItem(home.atDistanceAndAzimuth(200, 90), 3)
                mission.insertROIMissionItem(home.atDistanceAndAzimuth(150, 45), 4)
                var back = mission.insertSimpleMissionItem(home.atDistanceAndAzimuth(50, 180), 5)
                back.command = 20
            }
        })",
        QUrl(QStringLiteral("qrc:/test/PlanItems.qml")));
    // Declared after the component, so the created tree is destroyed before the component it came
    // from.
    std::unique_ptr<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    QObject* items = root->property("items").value<QObject*>();
    QAbstractListModel* waypoints = items->property("waypointList").value<QAbstractListModel*>();
    QAbstractListModel* path = items->property("pathList").value<QAbstractListModel*>();
    QVERIFY(waypoints && path);
    // Looks the role number up by its name, the way QML would address it. An unknown name yields
    // role 0, not an error, so a renamed role shows up as a wrong or empty value in the
    // comparisons below.
    auto role = [](QAbstractListModel* model, int row, const char* name) {
        const QHash<int, QByteArray> roles = model->roleNames();
        return model->data(model->index(row), roles.key(name));
    };
    QStringList names;
    for (int row = 0; row < waypoints->rowCount(); row++) {
        const QString name = role(waypoints, row, "itemName").toString();
        // Plain waypoints all carry the same name, so their index stands in for it; that way the
        // list shows order as well as kind.
        names << (name == QLatin1String("W") ? role(waypoints, row, "itemIndex").toString() : name);
    }
    QCOMPARE(names, (QStringList { "T", "2", "3", "R", "L" }));
    // Home for return to launch, at the second waypoint's altitude.
    QCOMPARE(role(waypoints, 4, "z").toDouble(), role(waypoints, 2, "z").toDouble());
    QStringList colors;
    for (int row = 0; row < path->rowCount(); row++) {
        colors << role(path, row, "color").toString();
    }
    // The region of interest is marked but not flown to.
    QCOMPARE(colors, (QStringList { "orange", "orange", "red" }));
    QCOMPARE(role(path, 2, "z_2").toDouble(), role(waypoints, 2, "z").toDouble());
}

// The scene stays empty with no file chosen or a file that holds no map; the view says why.
void tst_Viewer3DView::fileWithoutMapIsSaid_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("said");
    // This text goes into the setting as it is. It does not end in .osm, so the test writes no
    // file for it.
    QTest::newRow("no file chosen") << QStringLiteral("Please select an OSM file")
                                    << QStringLiteral("No 3D map file chosen: choose an OpenStreetMap file");
    QTest::newRow("not XML") << QStringLiteral("export.osm")
                             << QStringLiteral("The 3D map file export.osm holds no usable map");
}

void tst_Viewer3DView::fileWithoutMapIsSaid()
{
    QFETCH(QString, file);
    QFETCH(QString, said);
    if (file.endsWith(QLatin1String(".osm"))) {
        // From here on the variable holds the path of the written file, while the expected notice
        // names only export.osm.
        file = Viewer3DTest::writeOsm(_dir, file, QByteArray("PK\x03\x04\x14\x00 a zipped export"));
    }
    _settings()->osmFilePath()->setRawValue(file);
    _settings()->enabled()->setRawValue(true);
    _clickToggle();
    QTRY_VERIFY(_viewer()->property("isOpen").toBool());
    QTRY_VERIFY_WITH_TIMEOUT(_noticeText(QStringLiteral("viewer3DFileError")).startsWith(said), 5000);
    QQuickItem* notice = findItem(_app.window, QStringLiteral("viewer3DFileError"));
    // Readable in full inside the window, once the new text is laid out (it wraps to the width the
    // view leaves it).
    const auto shown = [&] { return notice->mapRectToScene(QRectF(0, 0, notice->width(), notice->height())); };
    // The rectangle is measured anew at each poll, as wrapping may still change it. An empty
    // rectangle is never contained, so a notice without a size does not pass either.
    QTRY_VERIFY2(QRectF(0, 0, _app.window->width(), _app.window->height()).contains(shown()),
        qPrintable(QStringLiteral("notice %1,%2 %3x%4")
                       .arg(shown().x())
                       .arg(shown().y())
                       .arg(shown().width())
                       .arg(shown().height())));
    // The row's tag becomes part of the name, for example viewer3d-file-no-file-chosen-1280x800,
    // so the rows do not overwrite each other's picture.
    _shoot(QStringLiteral("viewer3d-file-%1-1280x800")
               .arg(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-')));
    // A usable file clears the reason.
    _settings()->osmFilePath()->setRawValue(Viewer3DTest::writeOsm(_dir, QStringLiteral("town2.osm"), town()));
    QTRY_VERIFY_WITH_TIMEOUT(!findItem(_app.window, QStringLiteral("viewer3DFileError"))->isVisible(), 5000);
    // Leaves the view closed, since the next row's first click is expected to open it.
    _clickToggle();
    QTRY_VERIFY(!_viewer()->property("isOpen").toBool());
}

// No network: the tiles are given up at once, the ground is the given-up grey, and the notice of
// the missing tiles sits above the no-network notice rather than under it.
void tst_Viewer3DView::noNetworkGroundGreyAndNoticesReadable()
{
    // Set before the view opens, so the scene starts without a network. The guard puts a provider
    // that reports a connection back even when a check returns early; otherwise later tests would
    // run offline.
    KVXDeviceInfo::setInternetAvailableProvider([] { return false; });
    const auto restore = qScopeGuard([] { KVXDeviceInfo::setInternetAvailableProvider([] { return true; }); });
    _settings()->enabled()->setRawValue(true);
    _settings()->osmFilePath()->setRawValue(Viewer3DTest::writeOsm(_dir, QStringLiteral("offline.osm"), town()));
    _clickToggle();
    QTRY_VERIFY(_viewer()->property("isOpen").toBool());
    // The ground of the scene just opened: the one of the scene closed before may still wait for
    // its deferred deletion.
    int grounds = 0;
    // Walks the whole tree, since the callback never reports a match, and counts the ground
    // textures on the way. The result is the first float of the loaded texture, its red channel,
    // or -1 when none is loaded, which lies outside the colour range and so can't pass for grey.
    const auto groundRed = [&]() -> float {
        grounds = 0;
        QQuick3DTextureData* loaded = nullptr;
        findIf(_app.window, [&](QObject* object) {
            if (object->objectName() == QLatin1String("groundTexture")) {
                grounds++;
                auto* texture = qobject_cast<QQuick3DTextureData*>(object);
                if (texture && texture->property("textureLoaded").toBool()) {
                    loaded = texture;
                }
            }
            return false;
        });
        return loaded ? reinterpret_cast<const float*>(loaded->textureData().constData())[0] : -1.0f;
    };
    // The count is refreshed by groundRed, so that call must come first. Grey is 128 / 255, about
    // 0.502, and 0.492 to 0.512 is accepted.
    const auto onlyGreyGround = [&] {
        const float red = groundRed();
        return grounds == 1 && std::abs(red - 128.0f / 255.0f) < 0.01f;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(
        onlyGreyGround(), qPrintable(QStringLiteral("%1 grounds, red %2").arg(grounds).arg(groundRed())), 5000);
    // (That nothing is sent for the ground is shown in tst_Viewer3DTerrain; the map underneath and
    // the terrain service use the same local server here.)

    QQuickItem* offline = findItem(_app.window, QStringLiteral("mapOfflineNotice"));
    QTRY_VERIFY(offline->isVisible());
    QTRY_VERIFY(
        _noticeText(QStringLiteral("viewer3DTextureError")).contains(QStringLiteral("could not be downloaded")));
    QQuickItem* error = findItem(_app.window, QStringLiteral("viewer3DTextureError"));
    QTRY_VERIFY(!findItem(_app.window, QStringLiteral("viewer3DProgressBar"))->isVisible());
    _shoot(QStringLiteral("viewer3d-no-network-1280x800"));
    // Both rectangles are taken in scene coordinates, because the notices may have different
    // parents and their own positions could not be compared.
    const QRectF errorRect = error->mapRectToScene(QRectF(0, 0, error->width(), error->height()));
    const QRectF offlineRect = offline->mapRectToScene(QRectF(0, 0, offline->width(), offline->height()));
    QVERIFY2(!errorRect.intersects(offlineRect),
        qPrintable(QStringLiteral("notice %1,%2 %3x%4 under banner %5,%6")
                       .arg(errorRect.x())
                       .arg(errorRect.y())
                       .arg(errorRect.width())
                       .arg(errorRect.height())
                       .arg(offlineRect.x())
                       .arg(offlineRect.y())));
    QVERIFY(QRectF(0, 0, _app.window->width(), _app.window->height()).contains(errorRect));
    _clickToggle();
    QTRY_VERIFY(!_viewer()->property("isOpen").toBool());
}

void tst_Viewer3DView::disablingDestroysManager()
{
    QVERIFY(QMetaObject::invokeMethod(_viewer(), "open"));
    // A QPointer turns null when its object is deleted, which is what the last line waits for; a
    // plain pointer would dangle.
    QPointer<QObject> manager = _viewer()->property("manager").value<QObject*>();
    QVERIFY(manager);
    _settings()->enabled()->setRawValue(false);
    // Closing has to happen within the setting change itself, so it is checked at once, while the
    // manager's deletion may come later and is polled.
    QVERIFY(!_viewer()->property("isOpen").toBool());
    QTRY_VERIFY(!manager);
}

// This macro creates no application object, so the test object and its members are constructed
// before one exists; the application comes up in initTestCase.
QTEST_APPLESS_MAIN(tst_Viewer3DView)
#include "tst_Viewer3DView.moc"
