// The altitude half of the transect-style item: the flight path with an altitude at every point in
// each altitude mode, the terrain queries behind the calculated and terrain-frame modes, the
// climb, descent and tolerance adjustments, the altitude range, entry and exit altitudes, the
// flight-path segments and whether the item is ready to be saved.
#include "TransectStyleComplexItem.h"

#include "KVXLoggingCategory.h"
#include "MissionCommandTree.h"
#include "MissionCommandUIInfo.h"
#include "MissionItem.h"
#include "PlanAltitudeMode.h"
#include "PlanItemContext.h"
#include "SettingsFact.h"
#include "TerrainAtCoordinateQuery.h"
#include "TerrainPolyPathQuery.h"

KVX_DECLARE_LOGGING_CATEGORY(TransectStyleComplexItemLog)

namespace {

// MAVLink's frame in which an altitude is a height above the terrain. A loaded item in this frame
// needs the ground height added before its altitude above sea level is known.
constexpr int mavFrameGlobalTerrainAlt = 10;
// A rate above the limit by no more than this (m/s) is accepted.
constexpr double rateSlack = 0.1;

} // namespace

// Cuts the connections rather than deleting the queries, which delete themselves after answering.
// Once disconnected, a late answer can no longer reach this item and be applied to transects or
// waypoints it was not asked for.
void TransectStyleComplexItem::_forgetTerrainQueries()
{
    if (_currentTerrainPolyPathQuery) {
        disconnect(_currentTerrainPolyPathQuery, nullptr, this, nullptr);
        _currentTerrainPolyPathQuery = nullptr;
    }
    if (_currentMissionItemCoordQuery) {
        disconnect(_currentMissionItemCoordQuery, nullptr, this, nullptr);
        _currentMissionItemCoordQuery = nullptr;
    }
}

// Decides which loaded items count as points of the path, both for the terrain lookup and for the
// entry and exit altitudes. A command with no UI info counts as not flown through, and so does one
// whose coordinate stands apart from the path. The answer depends on the previous VTOL mode as
// well as on the command.
bool TransectStyleComplexItem::_flyThroughCommand(int command) const
{
    const MissionCommandUIInfo* const info
        = MissionCommandTree::instance()->getUIInfo(controllerVehicle(), _previousVTOLMode, command);
    return info && info->specifiesCoordinate() && !info->isStandaloneCoordinate();
}

// Walks the loaded items from either end with the same loop: with five items and fromEnd set, n =
// 0 … 4 reads indices 4 … 0. Returns null when no item is flown through, so callers must check.
// The pointer still belongs to the list.
const MissionItem* TransectStyleComplexItem::_firstLoadedFlyThroughItem(bool fromEnd) const
{
    const qsizetype count = _missionItemsFromFile.count();
    for (qsizetype n = 0; n < count; n++) {
        const MissionItem* const item = _missionItemsFromFile.at(fromEnd ? count - 1 - n : n);
        if (_flyThroughCommand(item->command())) {
            return item;
        }
    }
    return nullptr;
}

// Joins the transects end to end, so the line also contains the turn from each transect's last
// point to the next one's first. The heights come back one entry per leg of this line, which makes
// its order a contract with _buildFlightPathCoordInfoFromPathHeightInfo().
QList<QGeoCoordinate> TransectStyleComplexItem::_transectsPolyline() const
{
    QList<QGeoCoordinate> polyline;
    for (const QList<CoordInfo_t>& transect : _transects) {
        for (const CoordInfo_t& point : transect) {
            polyline.append(point.coord);
        }
    }
    return polyline;
}

// Counts the legs of the joined polyline, turns included: two transects of two points give four
// points and three legs (out, turn, back). With no points the result is held at 0 instead of -1.
int TransectStyleComplexItem::_transectsLegCount() const
{
    int points = 0;
    for (const QList<CoordInfo_t>& transect : _transects) {
        points += int(transect.count());
    }
    return qMax(0, points - 1);
}

// The precondition for building the path from heights: one entry per leg, and at least two heights
// in each, because the builder reads the first and last height of a leg as the ground under its
// two ends.
bool TransectStyleComplexItem::_pathHeightInfoFitsTransects(
    const QList<TerrainPathQuery::PathHeightInfo_t>& rgPathHeightInfo) const
{
    if (rgPathHeightInfo.count() != _transectsLegCount()) {
        return false;
    }
    for (const TerrainPathQuery::PathHeightInfo_t& leg : rgPathHeightInfo) {
        if (leg.heights.count() < 2) {
            return false;
        }
    }
    return true;
}

// Drops earlier requests before looking at the new polyline, so that even transects with too few
// points to form a leg stop waiting for an outdated answer.
void TransectStyleComplexItem::_reallyQueryTransectsPathHeightInfo()
{
    _forgetTerrainQueries();
    const QList<QGeoCoordinate> polyline = _transectsPolyline();
    if (polyline.count() > 1) {
        // No parent: it deletes itself once it has answered. It may answer before the call returns.
        auto* const query = new TerrainPolyPathQuery(true);
        connect(
            query, &TerrainPolyPathQuery::terrainDataReceived, this, &TransectStyleComplexItem::_polyPathTerrainData);
        // Must be set before requestHeights(): if the answer comes at once, the slot resets this
        // pointer, and assigning it afterwards would bring back a query that is already finished.
        _currentTerrainPolyPathQuery = query;
        query->requestHeights(polyline);
    }
}

// Old heights are cleared and the save state announced before the answer is examined, so after a
// failed or mismatched answer a calculated-altitude item without loaded items reports that it is
// waiting for terrain.
void TransectStyleComplexItem::_polyPathTerrainData(
    bool success, const QList<TerrainPathQuery::PathHeightInfo_t>& rgPathHeightInfo)
{
    _rgPathHeightInfo.clear();
    emit readyForSaveStateChanged();
    if (success) {
        // An answer for transects that have changed since would be read beyond its end.
        if (_pathHeightInfoFitsTransects(rgPathHeightInfo)) {
            _rgPathHeightInfo = rgPathHeightInfo;
            // The rebuild reads the stored heights, so they are assigned first. The save state is
            // announced a second time only after the path is rebuilt, so a listener that reacts by
            // reading altitudes gets the new ones.
            _adjustForAvailableTerrainData();
            emit readyForSaveStateChanged();
        } else {
            qCWarning(TransectStyleComplexItemLog)
                << "_polyPathTerrainData: path heights do not match the transects, dropped" << rgPathHeightInfo.count()
                << _transectsLegCount();
        }
    }
    _currentTerrainPolyPathQuery = nullptr;
}

// Asks for the ground height under each loaded waypoint in the terrain frame. The coordinates are
// kept because the answer is a bare list of heights, paired with them by index. Their altitude,
// taken from param7, is still a height above the terrain at this stage.
void TransectStyleComplexItem::_queryMissionItemCoordHeights()
{
    _rgFlyThroughMissionItemCoords.clear();
    // The coordinate list has just been cleared, so an answer to the earlier request would be
    // paired with the wrong waypoints.
    if (_currentMissionItemCoordQuery) {
        qCWarning(TransectStyleComplexItemLog) << "Internal error: _queryMissionItemCoordHeights called multiple times";
        disconnect(_currentMissionItemCoordQuery, nullptr, this, nullptr);
        _currentMissionItemCoordQuery = nullptr;
    }
    for (const MissionItem* item : std::as_const(_missionItemsFromFile)) {
        if (item->frame() == mavFrameGlobalTerrainAlt && _flyThroughCommand(item->command())) {
            _rgFlyThroughMissionItemCoords.append(QGeoCoordinate(item->param5(), item->param6(), item->param7()));
        }
    }
    if (_rgFlyThroughMissionItemCoords.isEmpty()) {
        return;
    }
    auto* const query = new TerrainAtCoordinateQuery(true);
    connect(query, &TerrainAtCoordinateQuery::terrainDataReceived, this,
        &TransectStyleComplexItem::_missionItemCoordTerrainData);
    // Stored before the request for the same reason as the path query: the slot clears it,
    // possibly before requestHeights() returns.
    _currentMissionItemCoordQuery = query;
    query->requestHeights(_rgFlyThroughMissionItemCoords);
}

// Counterpart of _polyPathTerrainData() for loaded waypoints. The number of heights is not
// compared with the number of waypoints here; _buildFlightPathCoordInfoFromMissionItems() does
// that before it pairs them.
void TransectStyleComplexItem::_missionItemCoordTerrainData(bool success, const QList<double>& heights)
{
    _rgPathHeightInfo.clear();
    emit readyForSaveStateChanged();
    if (success) {
        _rgFlyThroughMissionItemCoordsTerrainHeights = heights;
        _adjustForAvailableTerrainData();
        emit readyForSaveStateChanged();
    }
    _currentMissionItemCoordQuery = nullptr;
}

// NaN marks a range that is not known yet: the first point replaces it, later points widen it, and
// an empty path leaves it NaN. Altitudes of 120, 95 and 140 give 95 to 140. Call it after the last
// change to the path, since it takes the altitudes as they are then.
void TransectStyleComplexItem::_setRangeFromFlightPath()
{
    _minAMSLAltitude = qQNaN();
    _maxAMSLAltitude = qQNaN();
    for (const CoordInfo_t& point : std::as_const(_rgFlightPathCoordInfo)) {
        const double altitude = point.coord.altitude();
        _minAMSLAltitude = qIsNaN(_minAMSLAltitude) ? altitude : qMin(_minAMSLAltitude, altitude);
        _maxAMSLAltitude = qIsNaN(_maxAMSLAltitude) ? altitude : qMax(_maxAMSLAltitude, altitude);
    }
}

// Rebuilds the altitudes after terrain has arrived. In the calculated mode the order matters: the
// rate limits work on the full set of inserted points, the tolerance then thins the result, and
// the range is taken from what remains.
void TransectStyleComplexItem::_adjustForAvailableTerrainData()
{
    switch (_cameraCalc.distanceMode()) {
    case PlanAltitudeMode::Relative:
    case PlanAltitudeMode::Absolute:
        // In these modes the altitude follows from the entered distance without any terrain, so an
        // arriving answer changes nothing and no signal is needed.
        return;
    case PlanAltitudeMode::CalcAboveTerrain:
        _buildFlightPathCoordInfoFromPathHeightInfo(true);
        _adjustForMaxRates();
        _adjustForTolerance();
        _setRangeFromFlightPath();
        // Inserting and dropping terrain points changes how many points the path has, so the last
        // sequence number is announced again.
        emit lastSequenceNumberChanged(lastSequenceNumber());
        break;
    case PlanAltitudeMode::TerrainFrame:
        if (_missionItemsFromFile.isEmpty()) {
            // The vehicle follows the terrain itself: only the transect points go up.
            _buildFlightPathCoordInfoFromPathHeightInfo(false);
        } else {
            _buildFlightPathCoordInfoFromMissionItems();
        }
        // The heights above sea level of a path flown above the terrain.
        _setRangeFromFlightPath();
        break;
    default:
        qCWarning(TransectStyleComplexItemLog)
            << "Internal Error: _adjustForAvailableTerrainData - invalid _cameraCalc.distanceMode()"
            << PlanAltitudeMode::enumeratorName(_cameraCalc.distanceMode());
        return;
    }
    // Sent once path and range are final: the entry and exit altitudes are read from the ends of
    // the path or the loaded items, and the minimum and maximum from the range just stored.
    emit amslEntryAltChanged(amslEntryAlt());
    emit amslExitAltChanged(amslExitAlt());
    emit _updateFlightPathSegmentsSignal();
    emit minAMSLAltitudeChanged();
    emit maxAMSLAltitudeChanged();
}

// Gives each point the entered distance as its altitude, with no terrain involved. What that
// number is measured from depends on the altitude mode. The range is left unknown, and transects
// with fewer than two points add nothing because they contain no leg to fly.
void TransectStyleComplexItem::_buildFlightPathCoordInfoFromTransects()
{
    _minAMSLAltitude = qQNaN();
    _maxAMSLAltitude = qQNaN();
    _rgFlightPathCoordInfo.clear();
    const double distance = _cameraCalc.distanceToSurface()->rawValue().toDouble();
    for (const QList<CoordInfo_t>& transect : std::as_const(_transects)) {
        if (transect.count() < 2) {
            continue;
        }
        // Taken by value on purpose: the altitude goes into the copy, and the transects keep their
        // own coordinates.
        for (CoordInfo_t point : transect) {
            point.coord.setAltitude(distance);
            _rgFlightPathCoordInfo.append(point);
        }
    }
}

namespace {

// The points m = 1 … n − 2 of a leg's profile, evenly spaced from `from` towards `to`.
void appendInsertedPoints(QList<TransectStyleComplexItem::CoordInfo_t>& path, const QGeoCoordinate& from,
    const QGeoCoordinate& to, const QList<double>& heights, double distanceToSurface)
{
    // The n heights are treated as evenly spaced with one at each end of the leg. Five heights
    // over 100 m therefore insert points at 25, 50 and 75 m, while the ends are left to the
    // caller. With two heights there is nothing in between.
    const qsizetype n = heights.count();
    if (n < 3) {
        return;
    }
    const double legDistance = from.distanceTo(to);
    const double azimuth = from.azimuthTo(to);
    for (qsizetype m = 1; m < n - 1; m++) {
        // Each position is measured from the start of the leg, not from the previous inserted
        // point, so rounding does not add up along it. The altitude is replaced on the next line:
        // ground at 310 m and a distance of 50 m give 360 m.
        QGeoCoordinate coord = from.atDistanceAndAzimuth(legDistance * double(m) / double(n - 1), azimuth);
        coord.setAltitude(heights.at(m) + distanceToSurface);
        path.append({ coord, TransectStyleComplexItem::TransectPointTerrainInserted });
    }
}

} // namespace

// Walks transects and leg heights in step, with k as the index of the next unread leg. Transects
// of three and two points use entries 0 and 1 for the first, 2 for the turn and 3 for the second.
// An entry must be consumed for each leg even when it adds no points, or later legs would get the
// wrong ground.
void TransectStyleComplexItem::_buildFlightPathCoordInfoFromPathHeightInfo(bool insertTerrainPoints)
{
    _minAMSLAltitude = qQNaN();
    _maxAMSLAltitude = qQNaN();
    if (_rgPathHeightInfo.isEmpty()) {
        qCWarning(TransectStyleComplexItemLog)
            << "TransectStyleComplexItem::_buildFlightPathCoordInfoFromPathHeightInfo "
               "terrain height needed but _rgPathHeightInfo.count() == 0";
        // Returns before the path is cleared, so the points built earlier stay in place while the
        // range is already back to unknown.
        return;
    }
    _rgFlightPathCoordInfo.clear();
    const double distance = _cameraCalc.distanceToSurface()->rawValue().toDouble();
    // The legs' heights come in the order of the transects' polyline: each transect's own legs,
    // then the turn to the next transect.
    qsizetype k = 0;
    for (qsizetype t = 0; t < _transects.count(); t++) {
        const QList<CoordInfo_t>& transect = _transects.at(t);
        for (qsizetype j = 0; j + 1 < transect.count() && k < _rgPathHeightInfo.count(); j++) {
            const QList<double>& heights = _rgPathHeightInfo.at(k++).heights;
            CoordInfo_t from = transect.at(j);
            CoordInfo_t to = transect.at(j + 1);
            from.coord.setAltitude(heights.first() + distance);
            to.coord.setAltitude(heights.last() + distance);
            // Later legs start where the previous one ended, and that point is already in the
            // path. Adding `from` again would create a leg of zero length.
            if (j == 0) {
                _rgFlightPathCoordInfo.append(from);
            }
            if (insertTerrainPoints) {
                appendInsertedPoints(_rgFlightPathCoordInfo, from.coord, to.coord, heights, distance);
            }
            _rgFlightPathCoordInfo.append(to);
        }
        // The turn's own ends are not appended, because they belong to the two transects. Its
        // entry is still read when no points are to be inserted, which keeps k lined up for the
        // next transect.
        if (t + 1 < _transects.count() && k < _rgPathHeightInfo.count() && !transect.isEmpty()
            && !_transects.at(t + 1).isEmpty()) {
            const QList<double>& turnHeights = _rgPathHeightInfo.at(k++).heights;
            if (insertTerrainPoints) {
                appendInsertedPoints(_rgFlightPathCoordInfo, transect.last().coord, _transects.at(t + 1).first().coord,
                    turnHeights, distance);
            }
        }
    }
}

// Lifts the loaded waypoints from heights above the terrain to altitudes above sea level: 50 m
// over ground at 310 m becomes 360 m. The three checks come before the path is cleared, so missing
// or mismatched heights, or fewer than two waypoints, leave the earlier path in place.
void TransectStyleComplexItem::_buildFlightPathCoordInfoFromMissionItems()
{
    _minAMSLAltitude = qQNaN();
    _maxAMSLAltitude = qQNaN();
    if (_rgFlyThroughMissionItemCoordsTerrainHeights.isEmpty()) {
        qCWarning(TransectStyleComplexItemLog) << "_buildFlightPathCoordInfoFromMissionItems - terrain height needed "
                                                  "but _rgFlyThroughMissionItemCoordsTerrainHeights.count() == 0";
        return;
    }
    if (_rgFlyThroughMissionItemCoordsTerrainHeights.count() != _rgFlyThroughMissionItemCoords.count()) {
        qCWarning(TransectStyleComplexItemLog)
            << "_buildFlightPathCoordInfoFromMissionItems - _rgFlyThroughMissionItemCoordsTerrainHeights.count() != "
               "_rgFlyThroughMissionItemCoords.count()";
        return;
    }
    if (_rgFlyThroughMissionItemCoords.count() < 2) {
        qCWarning(TransectStyleComplexItemLog)
            << "_buildFlightPathCoordInfoFromMissionItems - rgFlyThroughMissionItemCoords.count() < 2";
        return;
    }
    _rgFlightPathCoordInfo.clear();
    for (qsizetype i = 0; i < _rgFlyThroughMissionItemCoords.count(); i++) {
        QGeoCoordinate coord = _rgFlyThroughMissionItemCoords.at(i);
        coord.setAltitude(coord.altitude() + _rgFlyThroughMissionItemCoordsTerrainHeights.at(i));
        _rgFlightPathCoordInfo.append({ coord, TransectPointInterior });
    }
}

// Eases legs that are too steep by raising their lower end, never by lowering the higher one, so
// no point loses clearance over the ground. A limit of zero or less switches off that direction.
// Without a flight speed no leg has a duration, and the path stays as it is.
void TransectStyleComplexItem::_adjustForMaxRates()
{
    const double climb = _terrainAdjustMaxClimbRateFact->rawValue().toDouble(); // m/s
    const double descent = _terrainAdjustMaxDescentRateFact->rawValue().toDouble(); // m/s
    const double speed = _vehicleSpeed; // m/s
    if (qIsNaN(speed)) {
        qCWarning(TransectStyleComplexItemLog)
            << "TransectStyleComplexItem::_adjustForMaxRates called with flightSpeed = NaN";
        return;
    }
    if ((climb == 0 && descent == 0) || (climb <= 0 && descent <= 0)) {
        return;
    }
    QList<CoordInfo_t>& path = _rgFlightPathCoordInfo;
    // Passes over the legs in order, repeated until one changes nothing: raising a point to ease one
    // leg can make the leg before it too steep. A pass carries a raise one leg further back, so
    // about as many passes as legs settle the path; the cap guards against one that never settles.
    const auto repeatPasses = [&path, speed](const auto& adjust) {
        const qsizetype maxPasses = path.count() * 4 + 8;
        for (qsizetype pass = 0; pass < maxPasses && path.count() >= 2; pass++) {
            bool changed = false;
            for (qsizetype i = 0; i + 1 < path.count(); i++) {
                const double seconds = path[i].coord.distanceTo(path[i + 1].coord) / speed;
                const double rate = (path[i + 1].coord.altitude() - path[i].coord.altitude()) / seconds;
                // The call stands on the left of || so that it runs for every leg. With `changed`
                // first, the remaining legs would be skipped after the first adjustment of a pass.
                changed = adjust(i, seconds, rate) || changed;
            }
            if (!changed) {
                return;
            }
        }
        qCWarning(TransectStyleComplexItemLog) << "climb and descent limits did not settle";
    };
    if (climb > 0) {
        // At 10 m/s a 100 m leg takes 10 s. Climbing from 50 to 100 m is 5 m/s; with a limit of 2
        // m/s the start is raised to 100 - 10 × 2 = 80 m. Two points at one place give an infinite
        // rate, are brought level, and then give NaN, which fails both tests and ends the
        // adjustment.
        repeatPasses([&path, climb](qsizetype i, double seconds, double rate) {
            if (rate > 0 && rate - climb > rateSlack) {
                path[i].coord.setAltitude(path[i + 1].coord.altitude() - seconds * climb);
                return true;
            }
            return false;
        });
    }
    if (descent > 0) {
        // Here the far end of the leg is raised, and the same pass reaches the following leg next,
        // so a raise can travel forward along the path in one pass. Raising the end of a descent
        // does not make a following climb steeper, so the climb limit still holds.
        repeatPasses([&path, descent](qsizetype i, double seconds, double rate) {
            if (rate < 0 && rate + descent < -rateSlack) {
                path[i + 1].coord.setAltitude(path[i].coord.altitude() - seconds * descent);
                return true;
            }
            return false;
        });
    }
}

// Compares each inserted point with the last one kept, not with its direct neighbour, so a long
// gentle slope still gets points. With a tolerance of 10 m and altitudes of 100, 106 and 112, the
// 106 is dropped and the 112 kept, being 12 m away from 100. The transect's own points stay
// whatever their altitude.
void TransectStyleComplexItem::_adjustForTolerance()
{
    if (_rgFlightPathCoordInfo.isEmpty()) {
        return;
    }
    const double tolerance = _terrainAdjustToleranceFact->rawValue().toDouble(); // m
    QList<CoordInfo_t> kept;
    kept.reserve(_rgFlightPathCoordInfo.count());
    kept.append(_rgFlightPathCoordInfo.first());
    for (qsizetype i = 1; i < _rgFlightPathCoordInfo.count(); i++) {
        const CoordInfo_t& point = _rgFlightPathCoordInfo.at(i);
        if (point.pointKind == TransectPointTerrainInserted
            && qAbs(point.coord.altitude() - kept.last().coord.altitude()) <= tolerance) {
            continue;
        }
        kept.append(point);
    }
    _rgFlightPathCoordInfo = kept;
}

// Outside the terrain modes the path is flat, so `maximum` makes no difference. A relative
// distance is added to the planned home altitude: home at 488 m and a distance of 50 m give 538 m.
// An absolute distance is already above sea level and falls to the default case. In the terrain
// modes the result is NaN until a range has been computed.
double TransectStyleComplexItem::_amslRange(bool maximum) const
{
    const double distance = _cameraCalc.distanceToSurface()->rawValue().toDouble();
    switch (_cameraCalc.distanceMode()) {
    case PlanAltitudeMode::Relative:
        return _masterController->plannedHomePosition().altitude() + distance;
    case PlanAltitudeMode::CalcAboveTerrain:
    case PlanAltitudeMode::TerrainFrame:
        // In the terrain frame the distance is a height above the terrain: the range is known with the terrain.
        return maximum ? _maxAMSLAltitude : _minAMSLAltitude;
    default:
        return distance;
    }
}

double TransectStyleComplexItem::minAMSLAltitude() const
{
    return _amslRange(false);
}

double TransectStyleComplexItem::maxAMSLAltitude() const
{
    return _amslRange(true);
}

// Loaded mission items take precedence over the computed path, because their altitudes are the
// ones in the plan. NaN means the altitude cannot be given yet, or that no loaded item is flown
// through.
double TransectStyleComplexItem::_terrainModeEndAltitude(bool atEnd) const
{
    const bool terrainFrame = _cameraCalc.distanceMode() == PlanAltitudeMode::TerrainFrame;
    if (!_missionItemsFromFile.isEmpty()) {
        const MissionItem* const item = _firstLoadedFlyThroughItem(atEnd);
        if (!item) {
            return qQNaN();
        }
        // Outside the terrain frame, a loaded waypoint's param7 is used as an altitude above sea
        // level without any correction.
        if (!terrainFrame) {
            return item->param7();
        }
        // The heights under the loaded waypoints, in their order.
        const QList<double>& heights = _rgFlyThroughMissionItemCoordsTerrainHeights;
        return heights.isEmpty() ? qQNaN() : item->param7() + (atEnd ? heights.last() : heights.first());
    }
    // A terrain-frame path has altitudes above sea level only once its terrain is known.
    if (_rgFlightPathCoordInfo.isEmpty() || (terrainFrame && _rgPathHeightInfo.isEmpty())) {
        return qQNaN();
    }
    return (atEnd ? _rgFlightPathCoordInfo.last() : _rgFlightPathCoordInfo.first()).coord.altitude();
}

double TransectStyleComplexItem::amslEntryAlt() const
{
    switch (_cameraCalc.distanceMode()) {
    case PlanAltitudeMode::Relative:
    case PlanAltitudeMode::Absolute:
        return _amslRange(false);
    case PlanAltitudeMode::CalcAboveTerrain:
    case PlanAltitudeMode::TerrainFrame:
        return _terrainModeEndAltitude(false);
    default:
        qCWarning(TransectStyleComplexItemLog) << "Internal Error: amslEntryAlt incorrect _cameraCalc.distanceMode"
                                               << PlanAltitudeMode::enumeratorName(_cameraCalc.distanceMode());
        return qQNaN();
    }
}

// The flat modes leave at the altitude they enter with; in the terrain modes the two ends of the
// path can differ.
double TransectStyleComplexItem::amslExitAlt() const
{
    switch (_cameraCalc.distanceMode()) {
    case PlanAltitudeMode::Relative:
    case PlanAltitudeMode::Absolute:
        return amslEntryAlt();
    case PlanAltitudeMode::CalcAboveTerrain:
    case PlanAltitudeMode::TerrainFrame:
        return _terrainModeEndAltitude(true);
    default:
        qCWarning(TransectStyleComplexItemLog) << "Internal Error: amslExitAlt incorrect _cameraCalc.distanceMode"
                                               << PlanAltitudeMode::enumeratorName(_cameraCalc.distanceMode());
        return qQNaN();
    }
}

// An unfinished polygon (fewer than three corners) or a running wizard is reported first, since
// waiting for terrain would not help there. Terrain holds up saving only in the calculated mode,
// where the saved altitudes depend on it. Loaded items already carry their altitudes, and in the
// terrain frame the vehicle does the following.
VisualMissionItem::ReadyForSaveState TransectStyleComplexItem::readyForSaveState() const
{
    if (_surveyAreaPolygon.count() < 3 || _wizardMode) {
        return NotReadyForSaveData;
    }
    if (_cameraCalc.distanceMode() == PlanAltitudeMode::CalcAboveTerrain && _missionItemsFromFile.isEmpty()
        && _rgPathHeightInfo.isEmpty()) {
        return NotReadyForSaveTerrain;
    }
    return ReadyForSave;
}

// Reads the altitude once and uses it for both ends of each segment, as the path is level in these
// modes. Zero or one visual point gives no segments.
void TransectStyleComplexItem::_appendSegmentsRelativeAbsolute()
{
    const double altitude = amslEntryAlt();
    for (qsizetype i = 1; i < _visualTransectPoints.count(); i++) {
        _appendFlightPathSegment(FlightPathSegment::SegmentTypeGeneric,
            _visualTransectPoints[i - 1].value<QGeoCoordinate>(), altitude,
            _visualTransectPoints[i].value<QGeoCoordinate>(), altitude);
    }
}

// Links each waypoint or gate to the previous one and passes over other commands, so a camera
// command between two waypoints does not break the line. The altitudes are param7 as loaded; the
// calculated mode is the one that calls this.
void TransectStyleComplexItem::_appendSegmentsFromLoadedItems()
{
    constexpr int mavCmdNavWaypoint = 16;
    constexpr int mavCmdConditionGate = 4501;
    const MissionItem* previous = nullptr;
    for (const MissionItem* item : std::as_const(_missionItemsFromFile)) {
        if (item->command() != mavCmdNavWaypoint && item->command() != mavCmdConditionGate) {
            continue;
        }
        if (previous) {
            _appendFlightPathSegment(FlightPathSegment::SegmentTypeGeneric,
                QGeoCoordinate(previous->param5(), previous->param6()), previous->param7(),
                QGeoCoordinate(item->param5(), item->param6()), item->param7());
        }
        previous = item;
    }
}

// The altitudes are taken from the path in both cases. The segment type alone records that the
// vehicle holds a height above the terrain between the points.
void TransectStyleComplexItem::_appendSegmentsFromFlightPath(bool terrainFrame)
{
    const FlightPathSegment::SegmentType type
        = terrainFrame ? FlightPathSegment::SegmentTypeTerrainFrame : FlightPathSegment::SegmentTypeGeneric;
    for (qsizetype i = 1; i < _rgFlightPathCoordInfo.count(); i++) {
        const QGeoCoordinate& from = _rgFlightPathCoordInfo.at(i - 1).coord;
        const QGeoCoordinate& to = _rgFlightPathCoordInfo.at(i).coord;
        _appendFlightPathSegment(type, from, from.altitude(), to, to.altitude());
    }
}

// Rebuilds the segments from nothing for the current altitude mode. The old ones are deleted, so
// no pointer to a segment may be kept across this call. The collision state is cleared first,
// which means that a count other than zero after the rebuild was reached while the new segments
// were being added.
void TransectStyleComplexItem::_updateFlightPathSegmentsDontCallDirectly()
{
    if (_collidingSegmentCount != 0) {
        _collidingSegmentCount = 0;
        emit terrainCollisionChanged(false);
        _surveyAreaPolygon.setShowAltColor(false);
    }
    _flightPathSegments.beginReset();
    _flightPathSegments.clearAndDeleteContents();
    switch (_cameraCalc.distanceMode()) {
    case PlanAltitudeMode::Relative:
    case PlanAltitudeMode::Absolute:
        _appendSegmentsRelativeAbsolute();
        break;
    case PlanAltitudeMode::CalcAboveTerrain:
        if (_missionItemsFromFile.isEmpty()) {
            _appendSegmentsFromFlightPath(false);
        } else {
            _appendSegmentsFromLoadedItems();
        }
        break;
    case PlanAltitudeMode::TerrainFrame:
        _appendSegmentsFromFlightPath(true);
        break;
    default:
        qCWarning(TransectStyleComplexItemLog)
            << "Internal Error: _updateFlightPathSegmentsDontCallDirectly - invalid _cameraCalc.distanceMode()"
            << PlanAltitudeMode::enumeratorName(_cameraCalc.distanceMode());
        // This early exit has to close the reset as well, or the model would be left in the middle
        // of one.
        _flightPathSegments.endReset();
        return;
    }
    _flightPathSegments.endReset();
    if (_collidingSegmentCount != 0) {
        emit terrainCollisionChanged(true);
        _surveyAreaPolygon.setShowAltColor(true);
    }
    // Requested after the reset is closed, so the terrain profile is recalculated from the
    // complete set of segments.
    if (_masterController) {
        emit _masterController->recalcTerrainProfile();
    }
}

// The base class handles the change first, and the polygon's colour is then chosen from the count
// as it stands afterwards. One collision ending does not clear the warning colour while others
// remain.
void TransectStyleComplexItem::_segmentTerrainCollisionChanged(bool terrainCollision)
{
    ComplexMissionItem::_segmentTerrainCollisionChanged(terrainCollision);
    _surveyAreaPolygon.setShowAltColor(_collidingSegmentCount != 0);
}
