/*
 * Turns the single polygon of a shapefile into a list of geographic coordinates. Both public entry
 * points open the file through _openShp, which first has _checkPrjFile read the projection, so no
 * shape is interpreted before its coordinate system is known. The UTM zone found there decides how
 * each vertex is converted, with zone 0 meaning plain longitude and latitude. Vertices are then
 * validated and thinned before the caller receives them. Handles and shapes sit in smart pointers,
 * so every early return releases them.
 */
#include "SHPFileHelper.h"

#include "KVXGeo.h"

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTextStream>

#include <cmath>
#include <memory>

namespace {

// unique_ptr does not call its deleter on null, so a failed open never reaches SHPClose.
struct ShpCloser {
    void operator()(SHPInfo* handle) const { SHPClose(handle); }
};
using ShpFile = std::unique_ptr<SHPInfo, ShpCloser>;

// Shapelib allocates the object and its arrays, so its own function must free them. In
// loadPolygonFromFile the shape is declared after the file and is therefore released before the
// file is closed.
struct ShpObjectDeleter {
    void operator()(SHPObject* object) const { SHPDestroyObject(object); }
};
using ShpObject = std::unique_ptr<SHPObject, ShpObjectDeleter>;

// Only the start of the line is examined; the limit keeps a file without line breaks out of memory.
constexpr qint64 maxPrjLineLength = 4096;

} // namespace

// The prefix is fixed English text, while callers pass a detail already run through tr().
QString SHPFileHelper::_loadFailed(const QString& detail)
{
    return QStringLiteral("SHP file load failed. %1").arg(detail);
}

bool SHPFileHelper::_checkPrjFile(
    const QString& shpFile, int& utmZone, bool& utmSouthernHemisphere, QString& errorString)
{
    // Outputs are reset first, so no value from an earlier file survives a failure.
    utmZone = 0;
    utmSouthernHemisphere = false;
    errorString.clear();

    // The comparison is case-sensitive, so "field.SHP" is refused.
    if (!shpFile.endsWith(QLatin1String(".shp"))) {
        errorString = _loadFailed(tr("File is not a .shp file: %1").arg(shpFile));
        return false;
    }

    // Cuts the four characters of ".shp", which the check above has ensured are there: "field.shp"
    // leads to "field.prj".
    const QString prjFilename = shpFile.left(shpFile.length() - 4) + QStringLiteral(".prj");
    QFile prjFile(prjFilename);
    if (!prjFile.exists()) {
        errorString = _loadFailed(tr("File not found: %1").arg(prjFilename));
        return false;
    }
    if (!prjFile.open(QIODevice::ReadOnly | QIODevice::Text)) {
        errorString = _loadFailed(tr("PRJ file open failed: %1").arg(prjFile.errorString()));
        return false;
    }

    QTextStream stream(&prjFile);
    const QString line = stream.readLine(maxPrjLineLength);
    // The closing quote and comma belong to the match, so a longer name that merely begins with
    // GCS_WGS_1984 is not accepted. An empty file gives an empty line and ends in the "Only WGS84
    // or UTM" error.
    if (line.startsWith(QLatin1String("GEOGCS[\"GCS_WGS_1984\","))) {
        return true;
    }
    if (line.startsWith(QLatin1String("PROJCS[\"WGS_1984_UTM_Zone_"))) {
        // Captures the zone number and the hemisphere letter: "Zone_33S" yields 33 and S. Being
        // static, the expression is compiled once.
        static const QRegularExpression regExp(QStringLiteral("^PROJCS\\[\"WGS_1984_UTM_Zone_(\\d+){1,2}([NS]{1})"));
        const QRegularExpressionMatch match = regExp.match(line);
        if (match.hasMatch()) {
            const int zone = match.captured(1).toInt();
            if (zone >= 1 && zone <= 60) {
                utmZone = zone;
                utmSouthernHemisphere = match.captured(2) == QLatin1String("S");
            }
        }
        // Zone 0 here means that the pattern did not match or the number was out of range.
        // "Zone_61N" matches, but 61 fails the 1 to 60 test and ends here too.
        if (utmZone == 0) {
            errorString = _loadFailed(
                tr("UTM projection is not in supported format. Must be PROJCS[\"WGS_1984_UTM_Zone_##N/S"));
        }
    } else {
        errorString = _loadFailed(tr("Only WGS84 or UTM projections are supported."));
    }
    // The text was cleared at the start and each refusal sets it, so an empty text means success.
    return errorString.isEmpty();
}

SHPHandle SHPFileHelper::_openShp(
    const QString& shpFile, int& utmZone, bool& utmSouthernHemisphere, QString& errorString)
{
    errorString.clear();
    if (!_checkPrjFile(shpFile, utmZone, utmSouthernHemisphere, errorString)) {
        return nullptr;
    }
    // The temporary UTF-8 buffer lives until the end of this statement, long enough for the call.
    SHPHandle handle = SHPOpen(shpFile.toUtf8().constData(), "rb");
    if (!handle) {
        errorString = _loadFailed(tr("SHPOpen failed."));
    }
    return handle;
}

ShapeFileHelper::ShapeType SHPFileHelper::determineShapeType(const QString& shpFile, QString& errorString)
{
    int utmZone = 0;
    bool southern = false;
    const ShpFile file(_openShp(shpFile, utmZone, southern, errorString));
    if (!file) {
        return ShapeFileHelper::Error;
    }

    int entityCount = 0;
    int shapeType = 0;
    SHPGetInfo(file.get(), &entityCount, &shapeType, nullptr, nullptr);
    // Exactly one entity is required before its type is considered, so the texts below distinguish
    // an unsupported type from an empty file and from too many entities.
    if (entityCount == 1) {
        if (shapeType == SHPT_POLYGON) {
            return ShapeFileHelper::Polygon;
        }
        errorString = _loadFailed(tr("No supported types found."));
    } else if (entityCount == 0) {
        errorString = _loadFailed(tr("No entities found."));
    } else {
        errorString = _loadFailed(tr("More than one entity found."));
    }
    return ShapeFileHelper::Error;
}

bool SHPFileHelper::loadPolygonFromFile(const QString& shpFile, QList<QGeoCoordinate>& vertices, QString& errorString)
{
    errorString.clear();
    // Cleared here and filled only at the very end, so a failed load leaves the caller an empty
    // list, not part of an outline.
    vertices.clear();

    int utmZone = 0;
    bool southern = false;
    const ShpFile file(_openShp(shpFile, utmZone, southern, errorString));
    if (!file) {
        return false;
    }

    int entityCount = 0;
    int shapeType = 0;
    SHPGetInfo(file.get(), &entityCount, &shapeType, nullptr, nullptr);
    // This tests the type alone. With several entities in the file, entity 0 is the one that is
    // read.
    if (shapeType != SHPT_POLYGON) {
        errorString = _loadFailed(tr("File does not contain a polygon."));
        return false;
    }

    // An empty file has no entity 0: shapelib answers null instead of a shape.
    const ShpObject shape(SHPReadObject(file.get(), 0));
    if (!shape || shape->nVertices == 0) {
        errorString = _loadFailed(tr("Unable to read the polygon from the file."));
        return false;
    }
    // Shapelib stores the vertices of all parts in one run of arrays, so reading several rings as
    // one would join them into a false outline.
    if (shape->nParts != 1) {
        errorString = _loadFailed(tr("Only single part polygons are supported."));
        return false;
    }

    QList<QGeoCoordinate> outline;
    outline.reserve(shape->nVertices);
    for (int i = 0; i < shape->nVertices; ++i) {
        const double x = shape->padfX[i];
        const double y = shape->padfY[i];
        // Starts with NaN for both values. A UTM vertex with a non-finite x or y skips the
        // conversion and keeps them, so it is reported below as invalid instead of as outside the
        // zone.
        QGeoCoordinate coord;
        if (utmZone == 0) {
            // Shapefiles hold longitude in x and latitude in y, while QGeoCoordinate takes
            // latitude first.
            coord = QGeoCoordinate(y, x);
        } else if (std::isfinite(x) && std::isfinite(y) && !utmToGeo(x, y, utmZone, southern, coord)) {
            // A failed conversion must not fall back to reading metres as degrees.
            errorString = _loadFailed(tr("Vertex %1 is outside UTM zone %2.").arg(i + 1).arg(utmZone));
            return false;
        }
        // The file is read as it stands: NaN or a latitude beyond the poles would reach the map and
        // the mission items unchecked.
        if (!_isValidVertex(coord)) {
            // Vertices are numbered from 1 in messages.
            errorString = _loadFailed(tr("Vertex %1 is not a valid coordinate.").arg(i + 1));
            return false;
        }
        outline.append(coord);
    }

    // Must follow the validation: distanceTo gives 0 for an invalid coordinate, which would make
    // it look like a near duplicate and silently drop it.
    _removeNearDuplicates(outline);
    vertices = outline;
    return true;
}

// The QGeoCoordinate constructor leaves both values NaN when either is out of range, so a latitude
// of 95 fails the finite test. The limits themselves, 90 and 180, are accepted.
bool SHPFileHelper::_isValidVertex(const QGeoCoordinate& coord)
{
    const double latitude = coord.latitude();
    const double longitude = coord.longitude();
    return std::isfinite(latitude) && std::isfinite(longitude) && std::fabs(latitude) <= 90.0
        && std::fabs(longitude) <= 180.0;
}

// Works in place, first on the ring's end and then on neighbours. A square stored as five
// vertices, the last repeating the first, has distance 0 at its end and comes out with four.
void SHPFileHelper::_removeNearDuplicates(QList<QGeoCoordinate>& vertices)
{
    // The ring's closing repeat of the first vertex (and anything as close to it) goes; a triangle is
    // left alone.
    while (vertices.count() > 3 && vertices.last().distanceTo(vertices.first()) < vertexMergeDistance) {
        // The new last vertex is compared in the next round, so a cluster at the end goes one by
        // one until three vertices remain.
        vertices.removeLast();
    }

    // The last pair is not examined, so the outline's end stays as the file has it.
    int i = 0;
    // The count is signed, so a list of one vertex gives a limit of -1 and the loop does not run.
    while (i < vertices.count() - 2) {
        if (vertices[i].distanceTo(vertices[i + 1]) < vertexMergeDistance) {
            // The index stays put, so the next vertex is measured from the one that was kept. With
            // points at 0, 3 and 6 m along a longer line, the one at 3 m goes and the one at 6 m
            // stays.
            vertices.removeAt(i + 1);
        } else {
            ++i;
        }
    }
}
