/*
 * Converts fence shapes to a flat list of mission items for a write and parses such a list back
 * into shapes after a read. A write works on copies kept in send lists; when the base class
 * reports the result, _sendComplete makes them the held shapes or drops them. A read ends in
 * _planManagerLoadComplete, which replaces the held shapes by what _readShapes finds in
 * _missionItems. Results reach listeners through signals of this class, after the held state has
 * been updated.
 */
#include "GeoFenceManager.h"

#include "KVXFenceCircle.h"
#include "KVXFencePolygon.h"
#include "KVXLoggingCategory.h"
#include "MissionItem.h"
#include "QmlObjectListModel.h"

#include <cmath>

KVX_LOGGING_CATEGORY(GeoFenceManagerLog, "GeoFenceManagerLog")

namespace {

constexpr int commandReturnPoint = 5000; // MAV_CMD_NAV_FENCE_RETURN_POINT
constexpr int commandPolygonInclusion = 5001; // MAV_CMD_NAV_FENCE_POLYGON_VERTEX_INCLUSION
constexpr int commandPolygonExclusion = 5002; // MAV_CMD_NAV_FENCE_POLYGON_VERTEX_EXCLUSION
constexpr int commandCircleInclusion = 5003; // MAV_CMD_NAV_FENCE_CIRCLE_INCLUSION
constexpr int commandCircleExclusion = 5004; // MAV_CMD_NAV_FENCE_CIRCLE_EXCLUSION
constexpr int frameGlobal = 0; // MAV_FRAME_GLOBAL
constexpr int frameGlobalRelativeAlt = 3; // MAV_FRAME_GLOBAL_RELATIVE_ALT
constexpr uint64_t capabilityMissionFence = 16384; // MAV_PROTOCOL_CAPABILITY_MISSION_FENCE

// The vertex count an item announces; -1 when it is no usable count (NaN, negative, too large).
int vertexCountOf(double param1)
{
    // The range test comes before the cast because converting NaN or a double outside the int
    // range is undefined in C++. The -1 can never equal a polygon's vertex count, so a polygon
    // that announces it cannot complete and _readShapes reports an error.
    if (!std::isfinite(param1) || param1 < 1 || param1 > 65535) {
        return -1;
    }
    // A fraction is cut off: 4.7 gives 4, and the second vertex then fails the comparison of 4.7
    // with 4 in _readShapes.
    return int(param1);
}

} // namespace

GeoFenceManager::GeoFenceManager(PlanManagerVehicle& vehicle, QObject* parent)
    : PlanManager(vehicle, 1, parent)
{
    _setUp();
}

GeoFenceManager::GeoFenceManager(std::unique_ptr<PlanManagerVehicle> vehicle, QObject* parent)
    : PlanManager(std::move(vehicle), 1, parent)
{
    _setUp();
}

void GeoFenceManager::_setUp()
{
    connect(this, &PlanManager::inProgressChanged, this, &GeoFenceManager::inProgressChanged);
    connect(this, &PlanManager::error, this, &GeoFenceManager::error);
    connect(this, &PlanManager::removeAllComplete, this, &GeoFenceManager::removeAllComplete);
    // These two go to slots, not straight to a signal, so that the held shapes and return point
    // are updated before sendComplete or loadComplete is emitted.
    connect(this, &PlanManager::sendComplete, this, &GeoFenceManager::_sendComplete);
    connect(this, &PlanManager::newMissionItemsAvailable, this, &GeoFenceManager::_planManagerLoadComplete);
}

GeoFenceManager::~GeoFenceManager() = default;

bool GeoFenceManager::supported() const
{
    return (_vehicle.capabilityBits() & capabilityMissionFence) && _vehicle.maxProtocolVersion() >= 200;
}

void GeoFenceManager::_clearShapes()
{
    qDeleteAll(_polygons);
    _polygons.clear();
    qDeleteAll(_circles);
    _circles.clear();
}

void GeoFenceManager::_clearSendLists()
{
    qDeleteAll(_sendPolygons);
    _sendPolygons.clear();
    qDeleteAll(_sendCircles);
    _sendCircles.clear();
}

void GeoFenceManager::sendToVehicle(
    const QGeoCoordinate& breachReturn, QmlObjectListModel& polygons, QmlObjectListModel& circles)
{
    // Copies left from a write that was refused are deleted before new ones are made.
    _clearSendLists();
    for (int i = 0; i < polygons.count(); i++) {
        if (auto* const polygon = polygons.objectAt<KVXFencePolygon*>(i)) {
            // Copied so that edits in the plan view during the transfer do not change what is
            // adopted on success.
            _sendPolygons.append(new KVXFencePolygon(*polygon, this));
        }
    }
    for (int i = 0; i < circles.count(); i++) {
        if (auto* const circle = circles.objectAt<KVXFenceCircle*>(i)) {
            _sendCircles.append(new KVXFenceCircle(*circle, this));
        }
    }
    _sendBreachReturnPoint = breachReturn;

    QList<MissionItem*> items;
    for (const KVXFencePolygon* const polygon : std::as_const(_sendPolygons)) {
        const int command = polygon->inclusion() ? commandPolygonInclusion : commandPolygonExclusion;
        const QList<QGeoCoordinate> path = polygon->pathCoordinates();
        for (const QGeoCoordinate& vertex : path) {
            // The count is repeated in each vertex item, which lets the reader find where a
            // polygon ends: two triangles become six items with param1 3, split after the third.
            items.append(new MissionItem(0, command, frameGlobal, double(path.count()), 0, 0, 0, vertex.latitude(),
                vertex.longitude(), 0, false, false, this));
        }
    }
    for (const KVXFenceCircle* const circle : std::as_const(_sendCircles)) {
        const int command = circle->inclusion() ? commandCircleInclusion : commandCircleExclusion;
        items.append(new MissionItem(0, command, frameGlobal, circle->radius()->rawValue().toDouble(), 0, 0, 0,
            circle->center().latitude(), circle->center().longitude(), 0, false, false, this));
    }
    // An invalid point gives no item, so a fence without shapes or return point is written as an
    // empty list.
    if (breachReturn.isValid()) {
        items.append(new MissionItem(0, commandReturnPoint, frameGlobalRelativeAlt, 0, 0, 0, 0, breachReturn.latitude(),
            breachReturn.longitude(), breachReturn.altitude(), false, false, this));
    }
    // After a refused write the items are still owned here and have to be deleted; after an
    // accepted one this method must leave them alone.
    if (!writeMissionItems(items)) {
        qDeleteAll(items);
    }
}

void GeoFenceManager::_sendComplete(bool error)
{
    if (error) {
        _clearShapes();
        _breachReturnPoint = QGeoCoordinate();
    } else {
        _clearShapes();
        _polygons = _sendPolygons;
        _circles = _sendCircles;
        // Emptied without deleting, because the objects now belong to _polygons and _circles.
        // Otherwise _clearSendLists below would delete the shapes just adopted.
        _sendPolygons.clear();
        _sendCircles.clear();
        _breachReturnPoint = _sendBreachReturnPoint;
    }
    _clearSendLists();
    emit sendComplete(error);
}

void GeoFenceManager::removeAll()
{
    _clearShapes();
    _breachReturnPoint = QGeoCoordinate();
    PlanManager::removeAll();
}

void GeoFenceManager::_planManagerLoadComplete(bool)
{
    _clearShapes();
    _readShapes();
    emit loadComplete();
}

// The local polygon collects vertices and is empty between polygons, so its count tells whether
// one is under way. Shapes finished before a malformed item stay in the lists.
bool GeoFenceManager::_readShapes()
{
    auto* polygon = new KVXFencePolygon(true, this);
    int expectedCommand = 0;
    int expectedCount = 0;
    // The pointer is captured by reference because it is replaced after each finished polygon. A
    // copy would still point to the first one, which _polygons may own by then.
    auto fail = [this, &polygon](int code, const QString& text) {
        delete polygon;
        emit error(code, text);
        return false;
    };
    for (const MissionItem* const item : std::as_const(_missionItems)) {
        const int command = item->command();
        if (command == commandPolygonInclusion || command == commandPolygonExclusion) {
            if (polygon->count() > 0) {
                if (!(item->param1() == double(expectedCount))) {
                    return fail(BadPolygonItemFormat,
                        tr("GeoFence load: Vertex count change mid-polygon - actual:expected %1:%2")
                            .arg(item->param1())
                            .arg(expectedCount));
                }
                if (command != expectedCommand) {
                    return fail(BadPolygonItemFormat,
                        tr("GeoFence load: Polygon type changed before last load complete - actual:expected %1:%2")
                            .arg(command)
                            .arg(expectedCommand));
                }
            } else {
                expectedCommand = command;
                expectedCount = vertexCountOf(item->param1());
            }
            polygon->appendVertex(QGeoCoordinate(item->param5(), item->param6()));
            if (polygon->count() == expectedCount) {
                polygon->setInclusion(command == commandPolygonInclusion);
                _polygons.append(polygon);
                polygon = new KVXFencePolygon(true, this);
            }
        } else if (command == commandCircleInclusion || command == commandCircleExclusion) {
            // A circle may not come between the vertices of a polygon.
            if (polygon->count() > 0) {
                return fail(IncompletePolygonLoadError, tr("GeoFence load: Incomplete polygon loaded"));
            }
            _circles.append(new KVXFenceCircle(QGeoCoordinate(item->param5(), item->param6()), item->param1(),
                command == commandCircleInclusion, this));
        } else if (command == commandReturnPoint) {
            _breachReturnPoint = QGeoCoordinate(item->param5(), item->param6(), item->param7());
        } else {
            return fail(UnsupportedCommand, tr("GeoFence load: Unsupported command %1").arg(command));
        }
    }
    if (polygon->count() > 0) {
        // A polygon the list ends in the middle of is reported, not silently dropped.
        return fail(IncompletePolygonLoadError, tr("GeoFence load: Incomplete polygon loaded"));
    }
    // What is left here is the empty polygon made for a next one that did not come.
    delete polygon;
    return true;
}
