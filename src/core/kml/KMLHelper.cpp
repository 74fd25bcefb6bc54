#include "KMLHelper.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QXmlStreamReader>

#include <algorithm>
#include <cmath>

QString KMLHelper::_loadFailed(const QString& detail)
{
    return QStringLiteral("KML file load failed. %1").arg(detail);
}

// The document parser's cost grows far faster than the nesting depth (100,000 nested Folders take
// more than a minute), so the depth is checked first by a streaming pass that stops at the limit.
bool KMLHelper::_nestingWithinLimit(const QByteArray& content)
{
    QXmlStreamReader reader(content);
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            if (++depth > maxNestingDepth) {
                return false;
            }
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    // Malformed XML is left to the document parser, which reports it with its line.
    return true;
}

QDomDocument KMLHelper::_readKmlDocument(const QString& kmlFile, QString& errorString)
{
    errorString.clear();

    if (!QFileInfo::exists(kmlFile)) {
        errorString = _loadFailed(tr("File not found: %1").arg(kmlFile));
        return QDomDocument();
    }

    QFile file(kmlFile);
    if (!file.open(QIODevice::ReadOnly)) {
        errorString = _loadFailed(tr("Unable to open file: %1 error: $%2").arg(kmlFile, file.errorString()));
        return QDomDocument();
    }

    const QByteArray content = file.readAll();
    if (!_nestingWithinLimit(content)) {
        errorString = _loadFailed(tr("Unable to parse KML file: %1 error: elements are nested deeper than %2 levels")
                                      .arg(kmlFile)
                                      .arg(maxNestingDepth));
        return QDomDocument();
    }

    QDomDocument doc;
    QString parseError;
    int errorLine = 0;
    if (!doc.setContent(content, &parseError, &errorLine)) {
        errorString = _loadFailed(
            tr("Unable to parse KML file: %1 error: %2 line: %3").arg(kmlFile, parseError).arg(errorLine));
        return QDomDocument();
    }
    return doc;
}

ShapeFileHelper::ShapeType KMLHelper::determineShapeType(const QString& kmlFile, QString& errorString)
{
    const QDomDocument doc = _readKmlDocument(kmlFile, errorString);
    if (!errorString.isEmpty()) {
        return ShapeFileHelper::Error;
    }
    if (!doc.elementsByTagName(QStringLiteral("Polygon")).isEmpty()) {
        return ShapeFileHelper::Polygon;
    }
    if (!doc.elementsByTagName(QStringLiteral("LineString")).isEmpty()) {
        return ShapeFileHelper::Polyline;
    }
    errorString = _loadFailed(tr("No supported type found in KML file."));
    return ShapeFileHelper::Error;
}

bool KMLHelper::_readCoordinates(
    const QDomElement& coordinatesElement, QList<QGeoCoordinate>& vertices, QString& errorString)
{
    const QStringList tuples = coordinatesElement.text().simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& tuple : tuples) {
        // "longitude,latitude[,altitude]"; the altitude is not used. A tuple that does not parse is
        // refused rather than read as 0, which would put a vertex off the coast of Africa. The text
        // "nan" parses, and a NaN passes every range comparison, so finiteness is checked first.
        const QStringList values = tuple.split(QLatin1Char(','));
        bool lonOk = false;
        bool latOk = false;
        const double longitude = values.count() >= 2 ? values[0].toDouble(&lonOk) : 0.0;
        const double latitude = values.count() >= 2 ? values[1].toDouble(&latOk) : 0.0;
        const bool finite = std::isfinite(latitude) && std::isfinite(longitude);
        if (!lonOk || !latOk || !finite || std::fabs(latitude) > 90.0 || std::fabs(longitude) > 180.0) {
            vertices.clear();
            errorString = _loadFailed(tr("Invalid coordinate in KML: %1").arg(tuple));
            return false;
        }
        vertices.append(QGeoCoordinate(latitude, longitude));
    }
    return true;
}

bool KMLHelper::loadPolygonFromFile(const QString& kmlFile, QList<QGeoCoordinate>& vertices, QString& errorString)
{
    vertices.clear();
    const QDomDocument doc = _readKmlDocument(kmlFile, errorString);
    if (!errorString.isEmpty()) {
        return false;
    }

    const QDomNodeList polygons = doc.elementsByTagName(QStringLiteral("Polygon"));
    if (polygons.isEmpty()) {
        errorString = _loadFailed(tr("Unable to find Polygon node in KML"));
        return false;
    }
    const QDomElement coordinates = polygons.item(0)
                                        .firstChildElement(QStringLiteral("outerBoundaryIs"))
                                        .firstChildElement(QStringLiteral("LinearRing"))
                                        .firstChildElement(QStringLiteral("coordinates"));
    if (coordinates.isNull()) {
        errorString = _loadFailed(tr("Internal error: Unable to find coordinates node in KML"));
        return false;
    }

    QList<QGeoCoordinate> ring;
    if (!_readCoordinates(coordinates, ring, errorString)) {
        return false;
    }

    // A closed ring repeats its first vertex at the end; an unclosed one keeps its last vertex.
    if (ring.count() > 1 && ring.first().latitude() == ring.last().latitude()
        && ring.first().longitude() == ring.last().longitude()) {
        ring.removeLast();
    }

    // Shoelace sum with x the longitude and y the latitude: negative means counter-clockwise.
    double sum = 0;
    for (int i = 0; i < ring.count(); ++i) {
        const QGeoCoordinate& current = ring[i];
        const QGeoCoordinate& next = ring[(i + 1) % ring.count()];
        sum += (next.longitude() - current.longitude()) * (next.latitude() + current.latitude());
    }
    if (sum < 0.0) {
        std::reverse(ring.begin(), ring.end());
    }

    vertices = ring;
    return true;
}

bool KMLHelper::loadPolylineFromFile(const QString& kmlFile, QList<QGeoCoordinate>& vertices, QString& errorString)
{
    vertices.clear();
    const QDomDocument doc = _readKmlDocument(kmlFile, errorString);
    if (!errorString.isEmpty()) {
        return false;
    }

    const QDomNodeList lineStrings = doc.elementsByTagName(QStringLiteral("LineString"));
    if (lineStrings.isEmpty()) {
        errorString = _loadFailed(tr("Unable to find LineString node in KML"));
        return false;
    }
    const QDomElement coordinates = lineStrings.item(0).firstChildElement(QStringLiteral("coordinates"));
    if (coordinates.isNull()) {
        errorString = _loadFailed(tr("Internal error: Unable to find coordinates node in KML"));
        return false;
    }
    return _readCoordinates(coordinates, vertices, errorString);
}
