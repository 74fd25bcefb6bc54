/*
 * Adds an inclusion flag to the map circle and joins the two in copying, change tracking and JSON.
 * A changed flag travels from setInclusion through inclusionChanged to _setDirty, which marks the
 * base circle dirty. Reading checks the header first, then the shape, and sets the flag last.
 */
#include "KVXFenceCircle.h"

#include "KVXFenceJson.h"

KVXFenceCircle::KVXFenceCircle(QObject* parent)
    : KVXMapCircle(parent)
{
    connect(this, &KVXFenceCircle::inclusionChanged, this, &KVXFenceCircle::_setDirty);
}

KVXFenceCircle::KVXFenceCircle(const QGeoCoordinate& center, double radius, bool inclusion, QObject* parent)
    : KVXMapCircle(center, radius, false /* showRotation */, true /* clockwiseRotation */, parent)
    , _inclusion(inclusion)
{
    connect(this, &KVXFenceCircle::inclusionChanged, this, &KVXFenceCircle::_setDirty);
}

KVXFenceCircle::KVXFenceCircle(const KVXFenceCircle& other, QObject* parent)
    : KVXMapCircle(other, parent)
    , _inclusion(other._inclusion)
{
    // QObject connections are not copied, so the copy makes its own. The flag was set in the
    // initialiser list and so raises no signal.
    connect(this, &KVXFenceCircle::inclusionChanged, this, &KVXFenceCircle::_setDirty);
}

const KVXFenceCircle& KVXFenceCircle::operator=(const KVXFenceCircle& other)
{
    KVXMapCircle::operator=(other);
    // Uses the setter so that a differing flag is announced and marks this circle dirty.
    setInclusion(other._inclusion);
    return *this;
}

void KVXFenceCircle::setInclusion(bool inclusion)
{
    if (inclusion != _inclusion) {
        _inclusion = inclusion;
        emit inclusionChanged(inclusion);
    }
}

void KVXFenceCircle::_setDirty()
{
    KVXMapCircle::setDirty(true);
}

void KVXFenceCircle::writeJson(QJsonObject& json)
{
    KVXFenceJson::writeHeader(json, _inclusion);
    KVXMapCircle::writeJson(json);
}

bool KVXFenceCircle::readJson(const QJsonObject& json, QString& errorString)
{
    errorString.clear();
    if (!KVXFenceJson::checkHeader(json, tr("GeoFence Circle only supports version %1"), errorString)) {
        return false;
    }
    // A failure here or in the header check returns before the flag is touched, so inclusion keeps
    // its old value.
    if (!KVXMapCircle::readJson(json, errorString)) {
        return false;
    }
    // After the shape's read: a changed flag leaves the zone dirty.
    setInclusion(json[QLatin1String(KVXFenceJson::inclusionKey)].toBool());
    return true;
}
