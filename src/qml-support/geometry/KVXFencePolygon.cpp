#include "KVXFencePolygon.h"

#include "JsonHelper.h"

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
    json.insert(QLatin1String(JsonHelper::jsonVersionKey), jsonCurrentVersion);
    json.insert(QLatin1String(jsonInclusionKey), _inclusion);
    KVXMapPolygon::writeJson(json);
}

bool KVXFencePolygon::readJson(const QJsonObject& json, bool required, QString& errorString)
{
    errorString.clear();

    const QList<JsonHelper::KeyValidateInfo> keyInfo = {
        { JsonHelper::jsonVersionKey, QJsonValue::Double, true },
        { jsonInclusionKey, QJsonValue::Bool, true },
    };
    if (!JsonHelper::checkKeys(json, keyInfo, errorString)) {
        return false;
    }
    if (json[QLatin1String(JsonHelper::jsonVersionKey)].toInt() != jsonCurrentVersion) {
        errorString = tr("GeoFence Polygon only supports version %1").arg(jsonCurrentVersion);
        return false;
    }
    if (!KVXMapPolygon::readJson(json, required, errorString)) {
        return false;
    }
    // After the polygon read cleared dirty: a changed flag leaves the zone dirty.
    setInclusion(json[QLatin1String(jsonInclusionKey)].toBool());
    return true;
}
