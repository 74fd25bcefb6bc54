/*
 * Extends the map polygon with an inclusion flag that is copied, saved and loaded along with the
 * shape. Flag changes reach the base polygon's dirty state through the inclusionChanged connection
 * made in each constructor, so code that assigns _inclusion directly would bypass it.
 */
#include "KVXFencePolygon.h"

#include "KVXFenceJson.h"

KVXFencePolygon::KVXFencePolygon(bool inclusion, QObject* parent)
    : KVXMapPolygon(parent)
    , _inclusion(inclusion)
{
    connect(this, &KVXFencePolygon::inclusionChanged, this, &KVXFencePolygon::_setDirty);
}

KVXFencePolygon::KVXFencePolygon(const KVXFencePolygon& other, QObject* parent)
    : KVXMapPolygon(other, parent)
    , _inclusion(other._inclusion)
{
    connect(this, &KVXFencePolygon::inclusionChanged, this, &KVXFencePolygon::_setDirty);
}

const KVXFencePolygon& KVXFencePolygon::operator=(const KVXFencePolygon& other)
{
    KVXMapPolygon::operator=(other);
    // The setter, not a plain assignment, so that listeners hear of a differing flag; an equal one
    // stays silent.
    setInclusion(other._inclusion);
    return *this;
}

void KVXFencePolygon::setInclusion(bool inclusion)
{
    if (inclusion != _inclusion) {
        _inclusion = inclusion;
        emit inclusionChanged(inclusion);
    }
}

void KVXFencePolygon::_setDirty()
{
    KVXMapPolygon::setDirty(true);
}

void KVXFencePolygon::writeJson(QJsonObject& json)
{
    KVXFenceJson::writeHeader(json, _inclusion);
    KVXMapPolygon::writeJson(json);
}

bool KVXFencePolygon::readJson(const QJsonObject& json, bool required, QString& errorString)
{
    errorString.clear();
    if (!KVXFenceJson::checkHeader(json, tr("GeoFence Polygon only supports version %1"), errorString)) {
        return false;
    }
    // required is passed on to the shape's read only; the header check above applies whatever its
    // value. If the shape is refused, the flag stays as it was.
    if (!KVXMapPolygon::readJson(json, required, errorString)) {
        return false;
    }
    // After the shape's read: a changed flag leaves the zone dirty.
    setInclusion(json[QLatin1String(KVXFenceJson::inclusionKey)].toBool());
    return true;
}
