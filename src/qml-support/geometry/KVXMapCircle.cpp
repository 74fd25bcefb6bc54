/*
 * Holds a centre and a radius, tracks whether either has changed, and converts them to and from
 * JSON. The constructors fill in the values first and then run the common setup, which attaches
 * the radius metadata and ties both change signals to the dirty flag. From then on a new centre or
 * an edited radius raises the flag, and it stays up until setDirty(false). Reading checks the
 * whole JSON object before it touches the circle.
 */
#include "KVXMapCircle.h"

#include "JsonHelper.h"

#include <cmath>

KVXMapCircle::KVXMapCircle(QObject* parent)
    : QObject(parent)
{
    _init();
}

KVXMapCircle::KVXMapCircle(
    const QGeoCoordinate& center, double radius, bool showRotation, bool clockwiseRotation, QObject* parent)
    : QObject(parent)
    , _center(center)
    , _radius(-1, QLatin1String(radiusFactName), FactMetaData::valueTypeDouble)
    , _showRotation(showRotation)
    , _clockwiseRotation(clockwiseRotation)
{
    // Set before _init connects the radius signal, so the initial value does not make the circle
    // dirty.
    _radius.setRawValue(radius);
    _init();
}

// Builds a separate radius Fact and copies only its value; _init then gives it metadata owned by
// this circle. The copy starts clean even if the other circle is dirty, and interactive keeps its
// default.
KVXMapCircle::KVXMapCircle(const KVXMapCircle& other, QObject* parent)
    : QObject(parent)
    , _center(other._center)
    , _radius(-1, QLatin1String(radiusFactName), FactMetaData::valueTypeDouble)
    , _showRotation(other._showRotation)
    , _clockwiseRotation(other._clockwiseRotation)
{
    _radius.setRawValue(other._radius.rawValue());
    _init();
}

KVXMapCircle::~KVXMapCircle() = default;

void KVXMapCircle::_init()
{
    // The metadata objects are children of the circle and go with it.
    _nameToFactMetaDataMap = FactMetaData::createMapFromJsonFile(QLatin1String(metaDataFile), this);
    // Passing false keeps the radius that the constructor has already set.
    _radius.setMetaData(
        _nameToFactMetaDataMap.value(QLatin1String(radiusFactName)), false /* setDefaultFromMetaData */);

    // Connected after the values above are in place, so a new circle starts clean.
    connect(this, &KVXMapCircle::centerChanged, this, &KVXMapCircle::_setDirty);
    connect(&_radius, &Fact::rawValueChanged, this, &KVXMapCircle::_setDirty);
}

const KVXMapCircle& KVXMapCircle::operator=(const KVXMapCircle& other)
{
    setCenter(other._center);
    _radius.setRawValue(other._radius.rawValue());
    // Needed for the case where both circles hold the same values and the setters above change
    // nothing.
    _setDirty();
    return *this;
}

// Slot for the change signals. It announces only the step from clean to dirty, so repeated edits
// emit dirtyChanged once.
void KVXMapCircle::_setDirty()
{
    if (!_dirty) {
        _dirty = true;
        emit dirtyChanged(true);
    }
}

void KVXMapCircle::setDirty(bool dirty)
{
    if (dirty != _dirty) {
        _dirty = dirty;
        emit dirtyChanged(dirty);
    }
}

void KVXMapCircle::setCenter(const QGeoCoordinate& newCenter)
{
    if (newCenter == _center) {
        return;
    }
    _center = newCenter;
    // Raised before the signal, so listeners to centerChanged already see a dirty circle; the slot
    // connected to that signal then finds nothing left to do.
    _setDirty();
    emit centerChanged(newCenter);
}

void KVXMapCircle::setInteractive(bool interactive)
{
    if (interactive != _interactive) {
        _interactive = interactive;
        emit interactiveChanged(interactive);
    }
}

void KVXMapCircle::setShowRotation(bool showRotation)
{
    if (showRotation != _showRotation) {
        _showRotation = showRotation;
        emit showRotationChanged(showRotation);
    }
}

void KVXMapCircle::setClockwiseRotation(bool clockwiseRotation)
{
    if (clockwiseRotation != _clockwiseRotation) {
        _clockwiseRotation = clockwiseRotation;
        emit clockwiseRotationChanged(clockwiseRotation);
    }
}

// Leaves the dirty flag alone, unlike the polygon's writeJson, so the caller has to clear it after
// saving. The altitude of the centre and the display flags are not written.
void KVXMapCircle::writeJson(QJsonObject& json)
{
    QJsonObject circle;
    QJsonValue jsonCenter;
    JsonHelper::saveCoordinate(_center, false /* writeAltitude */, jsonCenter);
    circle.insert(QLatin1String(jsonCenterKey), jsonCenter);
    circle.insert(QLatin1String(jsonRadiusKey), _radius.rawValue().toDouble());
    json.insert(QLatin1String(jsonCircleKey), circle);
}

// Validates from the outside in: the circle object, its two keys, then the centre and the radius.
// Values are collected in locals, and each failure returns before the first setter runs, with the
// reason in errorString.
bool KVXMapCircle::readJson(const QJsonObject& json, QString& errorString)
{
    errorString.clear();

    const QList<JsonHelper::KeyValidateInfo> circleKey = {
        { jsonCircleKey, QJsonValue::Object, true },
    };
    if (!JsonHelper::checkKeys(json, circleKey, errorString)) {
        return false;
    }

    const QJsonObject circle = json[QLatin1String(jsonCircleKey)].toObject();
    const QList<JsonHelper::KeyValidateInfo> circleKeys = {
        { jsonCenterKey, QJsonValue::Array, true },
        { jsonRadiusKey, QJsonValue::Double, true },
    };
    if (!JsonHelper::checkKeys(circle, circleKeys, errorString)) {
        return false;
    }

    QGeoCoordinate center;
    if (!JsonHelper::loadCoordinate(
            circle[QLatin1String(jsonCenterKey)], false /* altitudeRequired */, center, errorString)) {
        return false;
    }
    // A null number reads as NaN: a circle around no position is refused rather than stored.
    if (!center.isValid()) {
        errorString = tr("Circle center is not a valid coordinate");
        return false;
    }

    // A circle of no size cannot be drawn, flown round or edited back: refused before anything moves.
    const double radius = circle[QLatin1String(jsonRadiusKey)].toDouble();
    if (!std::isfinite(radius) || radius <= 0) {
        errorString = tr("Circle radius must be greater than zero");
        return false;
    }

    // Both values have passed by now. These go through the normal change signals, so a read that
    // moves the centre leaves the circle dirty.
    setCenter(center);
    _radius.setRawValue(radius);
    // Display state of the views, reset without announcing it.
    _interactive = false;
    _showRotation = false;
    _clockwiseRotation = true;
    return true;
}
