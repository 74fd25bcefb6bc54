// The OpenStreetMap reader of the 3D view on any bytes as an ".osm" file: a valid result has its
// bounds on the earth, and every building ring it returns has finite points.

#include "FuzzSupport.h"
#include "OsmParserThread.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

namespace {

QString filePath()
{
    static QTemporaryDir dir;
    return dir.filePath(QStringLiteral("map.osm"));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20) {
        return 0;
    }
    {
        QFile file(filePath());
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(file.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size));
    }
    static OsmParserThread parser;
    const OsmParseResult result = parser.parseFile(filePath(), 1);
    FUZZ_CHECK(result.opened);
    if (result.valid) {
        FUZZ_CHECK(result.coordinateMin.isValid() && result.coordinateMax.isValid() && result.gpsRef.isValid());
    }
    for (const auto& [id, building] : result.buildings) {
        FUZZ_CHECK(std::isfinite(building.height) && std::isfinite(building.levels));
        for (const auto* rings : { &building.outerRings, &building.innerRings }) {
            for (const auto& ring : *rings) {
                for (const auto& point : ring) {
                    FUZZ_CHECK(std::isfinite(point.x()) && std::isfinite(point.y()));
                }
            }
        }
    }
    return 0;
}
