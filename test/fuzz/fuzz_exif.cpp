// The EXIF reader and writer of geotagging on any bytes as a photograph, with a position taken
// from the input too (NaN, infinities and huge values included): a write succeeds only for a
// position a photograph can carry, and never loses the capture time it had.

#include "ExifParser.h"
#include "FuzzSupport.h"

#include <cstring>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    constexpr size_t positionBytes = sizeof(double) * 2 + sizeof(float);
    if (size < positionBytes || size > 1 << 20) {
        return 0;
    }
    CameraCaptureRecord record;
    std::memcpy(&record.latitude, data, sizeof(double));
    std::memcpy(&record.longitude, data + sizeof(double), sizeof(double));
    std::memcpy(&record.altitude, data + 2 * sizeof(double), sizeof(float));
    QByteArray photo(reinterpret_cast<const char*>(data + positionBytes), qsizetype(size - positionBytes));

    const QDateTime before = ExifParser::readTime(photo);
    const QByteArray original = photo;
    if (!ExifParser::write(photo, record)) {
        FUZZ_CHECK(photo == original);
        return 0;
    }
    FUZZ_CHECK(record.hasValidPosition());
    FUZZ_CHECK(!ExifParser::degreesMinutesSeconds(std::fabs(record.latitude)).isEmpty());
    FUZZ_CHECK(!ExifParser::degreesMinutesSeconds(std::fabs(record.longitude)).isEmpty());
    FUZZ_CHECK(ExifParser::readTime(photo) == before);
    return 0;
}
