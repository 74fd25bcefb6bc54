/*
 * Keeps the terrain samples under one leg and tests the straight line between its two altitudes
 * against them. A moved end drops the pending query and restarts a timer; when that fires, the old
 * samples are cleared and a new query goes out, and its answer brings the heights, their spacing
 * and a fresh collision test. A changed altitude skips the query and only repeats the test on the
 * samples in hand.
 */
#include "FlightPathSegment.h"

#include "KVXLoggingCategory.h"
#include "KVXNumericHelpers.h"

#include <QtCore/QtMath>

KVX_LOGGING_CATEGORY(FlightPathSegmentLog, "FlightPathSegmentLog")

FlightPathSegment::FlightPathSegment(SegmentType segmentType, const QGeoCoordinate& coord1, double coord1AMSLAlt,
    const QGeoCoordinate& coord2, double coord2AMSLAlt, bool queryTerrainData, QObject* parent)
    : QObject(parent)
    , _coord1(coord1)
    , _coord2(coord2)
    , _coord1AMSLAlt(coord1AMSLAlt)
    , _coord2AMSLAlt(coord2AMSLAlt)
    , _queryTerrainData(queryTerrainData)
    , _delayedTerrainPathQueryTimer(this)
    , _segmentType(segmentType)
{
    _delayedTerrainPathQueryTimer.setSingleShot(true);
    _delayedTerrainPathQueryTimer.setInterval(terrainQueryDelayMs);
    connect(&_delayedTerrainPathQueryTimer, &QTimer::timeout, this, &FlightPathSegment::_sendTerrainPathQuery);
    // Must come before the query: the answer may arrive inside _sendTerrainPathQuery, and with the
    // length still 0 the collision test would report nothing.
    _updateTotalDistance();
    qCDebug(FlightPathSegmentLog) << this << "new" << coord1 << coord2 << coord1AMSLAlt << coord2AMSLAlt
                                  << _totalDistance;
    _sendTerrainPathQuery();
}

FlightPathSegment::~FlightPathSegment() = default;

void FlightPathSegment::setSpecialVisual(bool specialVisual)
{
    if (_specialVisual != specialVisual) {
        _specialVisual = specialVisual;
        emit specialVisualChanged(specialVisual);
    }
}

void FlightPathSegment::setCoordinate1(const QGeoCoordinate& coordinate)
{
    if (_coord1 != coordinate) {
        _coord1 = coordinate;
        emit coordinate1Changed(coordinate);
        _coordinateMoved();
    }
}

void FlightPathSegment::setCoordinate2(const QGeoCoordinate& coordinate)
{
    if (_coord2 != coordinate) {
        _coord2 = coordinate;
        emit coordinate2Changed(coordinate);
        _coordinateMoved();
    }
}

void FlightPathSegment::_coordinateMoved()
{
    // An answer still on its way belongs to the old leg.
    _forgetTerrainQuery();
    // Starting a running timer restarts it, so a drag with many quick moves ends in one query for
    // the final position.
    _delayedTerrainPathQueryTimer.start();
    _updateTotalDistance();
}

void FlightPathSegment::setCoord1AMSLAlt(double alt)
{
    if (!nanAwareFuzzyEqual(alt, _coord1AMSLAlt)) {
        _coord1AMSLAlt = alt;
        emit coord1AMSLAltChanged();
        // The ground under the leg has not changed, so the samples in hand are enough.
        _updateTerrainCollision();
    }
}

void FlightPathSegment::setCoord2AMSLAlt(double alt)
{
    if (!nanAwareFuzzyEqual(alt, _coord2AMSLAlt)) {
        _coord2AMSLAlt = alt;
        emit coord2AMSLAltChanged();
        _updateTerrainCollision();
    }
}

void FlightPathSegment::_forgetTerrainQuery()
{
    // The pointer is null if the query has already deleted itself. A live one is only
    // disconnected, not deleted: it still answers, but the answer no longer reaches this segment.
    if (_currentTerrainPathQuery) {
        disconnect(_currentTerrainPathQuery, &TerrainPathQuery::terrainDataReceived, this,
            &FlightPathSegment::_terrainDataReceived);
    }
    _currentTerrainPathQuery = nullptr;
}

void FlightPathSegment::_sendTerrainPathQuery()
{
    if (!_queryTerrainData || !_coord1.isValid() || !_coord2.isValid()) {
        return;
    }
    _forgetTerrainQuery();
    // Listeners are told of the empty state at once, so samples of the previous leg are not shown
    // against the new one while the answer is pending.
    _amslTerrainHeights.clear();
    _distanceBetween = 0;
    _finalDistanceBetween = 0;
    emit distanceBetweenChanged(0);
    emit finalDistanceBetweenChanged(0);
    emit amslTerrainHeightsChanged();
    // Autodelete and no parent: the query outlives a deleted segment and deletes itself after answering.
    auto* const query = new TerrainPathQuery(true);
    // Stored before the request, because an immediate answer sets this pointer back to null;
    // storing it afterwards would leave an answered query looking pending.
    _currentTerrainPathQuery = query;
    connect(query, &TerrainPathQuery::terrainDataReceived, this, &FlightPathSegment::_terrainDataReceived);
    // The answer may come before requestHeights returns.
    query->requestHeights(_coord1, _coord2);
}

void FlightPathSegment::_terrainDataReceived(bool success, const TerrainPathQuery::PathHeightInfo_t& pathHeightInfo)
{
    // On failure the samples stay empty, as _sendTerrainPathQuery left them, and the test at the
    // end then clears any earlier collision.
    if (success) {
        if (!nanAwareFuzzyEqual(pathHeightInfo.distanceBetween, _distanceBetween)) {
            _distanceBetween = pathHeightInfo.distanceBetween;
            emit distanceBetweenChanged(_distanceBetween);
        }
        if (!nanAwareFuzzyEqual(pathHeightInfo.finalDistanceBetween, _finalDistanceBetween)) {
            _finalDistanceBetween = pathHeightInfo.finalDistanceBetween;
            emit finalDistanceBetweenChanged(_finalDistanceBetween);
        }
        // The spacings are already updated here, so a listener to the heights signal reads
        // distances that match the new samples.
        _amslTerrainHeights.clear();
        _amslTerrainHeights.reserve(pathHeightInfo.heights.count());
        for (const double height : pathHeightInfo.heights) {
            _amslTerrainHeights.append(QVariant(height));
        }
        emit amslTerrainHeightsChanged();
    }
    _currentTerrainPathQuery = nullptr;
    _updateTerrainCollision();
}

void FlightPathSegment::_updateTotalDistance()
{
    const double newTotalDistance = _coord1.isValid() && _coord2.isValid() ? _coord1.distanceTo(_coord2) : 0;
    if (!nanAwareFuzzyEqual(newTotalDistance, _totalDistance)) {
        _totalDistance = newTotalDistance;
        emit totalDistanceChanged(_totalDistance);
    }
}

bool FlightPathSegment::_collides() const
{
    // A leg of no length has no slope: its two altitudes stand over one point and say nothing of
    // the ground between them.
    if (_segmentType == SegmentTypeTerrainFrame || !(_totalDistance > 0)) {
        return false;
    }
    // Metres climbed per metre flown. From 100 m to 150 m over 500 m it is 0.1, so 200 m along,
    // the path is at 120 m: terrain at 121 m collides, terrain at exactly 120 m does not.
    const double slope = (_coord2AMSLAlt - _coord1AMSLAlt) / _totalDistance;
    // An unknown (NaN) altitude at either end makes the slope NaN, and no collision is reported.
    if (!qIsFinite(slope) || !qIsFinite(_coord1AMSLAlt)) {
        return false;
    }
    const qsizetype count = _amslTerrainHeights.count();
    double distance = 0;
    for (qsizetype i = 0; i < count; i++) {
        // The limits themselves are still tested: on a 500 m leg, takeoff skips samples before 10
        // m and landing skips those beyond 490 m.
        const bool skipTakeoff = _segmentType == SegmentTypeTakeoff && distance < groundClearanceDistance;
        const bool skipLand = _segmentType == SegmentTypeLand && distance > _totalDistance - groundClearanceDistance;
        if (!skipTakeoff && !skipLand) {
            const double height = _amslTerrainHeights.at(i).toDouble();
            if (height > _coord1AMSLAlt + slope * distance) {
                return true;
            }
        }
        // The samples are evenly spaced except for the last step. Four samples with spacing 30 and
        // final distance 12 lie at 0, 30, 60 and 72 m: the shorter step is added after index 2,
        // which is count - 2.
        distance += i == count - 2 ? _finalDistanceBetween : _distanceBetween;
    }
    return false;
}

void FlightPathSegment::_updateTerrainCollision()
{
    const bool newTerrainCollision = _collides();
    if (newTerrainCollision != _terrainCollision) {
        _terrainCollision = newTerrainCollision;
        qCDebug(FlightPathSegmentLog) << this << "terrainCollision" << _terrainCollision;
        emit terrainCollisionChanged(_terrainCollision);
    }
}
