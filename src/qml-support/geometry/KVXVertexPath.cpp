#include "KVXVertexPath.h"

#include "JsonHelper.h"
#include "KVXGeometryLogging.h"

namespace KVXVertexPath {

bool checkIndex(const char* operation, int vertexIndex, int count)
{
    if (vertexIndex < 0 || vertexIndex >= count) {
        qCWarning(KVXMapGeometryLog).nospace()
            << "Call to " << operation << " with bad vertexIndex:count " << vertexIndex << ":" << count;
        return false;
    }
    return true;
}

int boundedSelection(int index, int count, const QString& warningText)
{
    if (index < -1 || index >= count) {
        qCWarning(KVXMapGeometryLog).noquote() << warningText.arg(index).arg(0).arg(count - 1);
        return -1;
    }
    return index;
}

bool loadPath(const QJsonValue& value, QVariantList& path, QString& errorString, const QString& invalidVertexText)
{
    bool ok = JsonHelper::loadCoordinateArray(value, false /* altitudeRequired */, path, errorString);
    for (int i = 0; ok && i < path.count(); ++i) {
        // A null number reads as NaN; a vertex without a position would poison every area, offset
        // and pattern built on the path.
        if (!path[i].value<QGeoCoordinate>().isValid()) {
            errorString = invalidVertexText.arg(i + 1);
            ok = false;
        }
    }
    if (!ok) {
        // The caller's path must not keep entries its vertex model never got.
        path.clear();
    }
    return ok;
}

QString checkLoadedVertices(
    const QList<QGeoCoordinate>& vertices, int minimum, const QString& tooFewText, const QString& invalidVertexText)
{
    // A file whose ring or line is empty, too short or holds no real positions would otherwise
    // replace the operator's shape with nothing and report success.
    if (vertices.count() < minimum) {
        return tooFewText.arg(vertices.count());
    }
    for (int i = 0; i < vertices.count(); ++i) {
        if (!vertices[i].isValid()) {
            return invalidVertexText.arg(i + 1);
        }
    }
    return QString();
}

QList<QGeoCoordinate> coordinates(const QVariantList& path)
{
    QList<QGeoCoordinate> result;
    result.reserve(path.count());
    for (const QVariant& var : path) {
        result.append(var.value<QGeoCoordinate>());
    }
    return result;
}

bool readPathEntry(const QJsonObject& json, const QString& key, bool required, QVariantList& path, QString& errorString,
    const QString& invalidVertexText, bool& present)
{
    present = json.contains(key);
    if (required) {
        if (!JsonHelper::checkRequiredKeys(json, { key }, errorString)) {
            return false;
        }
    } else if (!present) {
        return true;
    }
    return loadPath(json[key], path, errorString, invalidVertexText);
}

void writePathEntry(QJsonObject& json, const QString& key, const QVariantList& path)
{
    QJsonValue value;
    JsonHelper::saveCoordinateArray(path, false /* writeAltitude */, value);
    json.insert(key, value);
}

} // namespace KVXVertexPath
