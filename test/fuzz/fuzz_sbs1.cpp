// SBS-1 (BaseStation) lines of a traffic feed: a line taken as a record carries only what the
// map can show, a coordinate on the earth and a finite altitude and heading.

#include "ADSBTCPLink.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > ADSBTCPLink::maxLineLength) {
        return 0;
    }
    const QString line = QString::fromLocal8Bit(reinterpret_cast<const char*>(data), qsizetype(size));
    ADSB::VehicleInfo_t info;
    if (ADSBTCPLink::parseLine(line, info) != ADSBTCPLink::ParseResult::Record) {
        return 0;
    }
    FUZZ_CHECK(info.validFields != 0);
    if (info.validFields & ADSB::LocationAvailable) {
        FUZZ_CHECK(info.coordinate.isValid());
        FUZZ_CHECK(FuzzSupport::finiteCoordinate(info.coordinate.latitude(), info.coordinate.longitude()));
    }
    if (info.validFields & ADSB::AltitudeAvailable) {
        FUZZ_CHECK(std::isfinite(info.altitude));
    }
    if (info.validFields & ADSB::HeadingAvailable) {
        FUZZ_CHECK(std::isfinite(info.heading));
    }
    return 0;
}
