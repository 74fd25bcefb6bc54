#include "KVXFenceCircle.h"

#include "JsonHelper.h"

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
    connect(this, &KVXFenceCircle::inclusionChanged, this, &KVXFenceCircle::_setDirty);
}

const KVXFenceCircle& KVXFenceCircle::operator=(const KVXFenceCircle& other)
{
    KVXMapCircle::operator=(other);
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
    json.insert(QLatin1String(JsonHelper::jsonVersionKey), jsonCurrentVersion);
    json.insert(QLatin1String(jsonInclusionKey), _inclusion);
    KVXMapCircle::writeJson(json);
}

bool KVXFenceCircle::readJson(const QJsonObject& json, QString& errorString)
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
        errorString = tr("GeoFence Circle only supports version %1").arg(jsonCurrentVersion);
        return false;
    }
    if (!KVXMapCircle::readJson(json, errorString)) {
        return false;
    }
    setInclusion(json[QLatin1String(jsonInclusionKey)].toBool());
    return true;
}
