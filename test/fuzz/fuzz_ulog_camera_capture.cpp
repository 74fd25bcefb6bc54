// The camera-event readers of flight logs (ULog and the older PX4 format) on any bytes: a failure
// always says why, and what they return is bounded by the log.

#include "FuzzSupport.h"
#include "PX4LogParser.h"
#include "ULogParser.h"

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
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QList<CameraCaptureRecord> records;
    QString errorText;
    const bool ok = ULogParser::readCameraCaptures(bytes, records, errorText);
    FUZZ_CHECK(ok || !errorText.isEmpty());
    FUZZ_CHECK(!ok || !records.isEmpty());
    // Each event is at least one data message header in the log.
    FUZZ_CHECK(records.size() <= qsizetype(size / 3));
    for (const CameraCaptureRecord& record : std::as_const(records)) {
        // Whatever the log says, the check that geotagging relies on never misreads it.
        if (record.hasValidPosition()) {
            FUZZ_CHECK(FuzzSupport::finiteCoordinate(record.latitude, record.longitude));
            FUZZ_CHECK(std::isfinite(record.altitude));
        }
    }

    QList<CameraCaptureRecord> triggers;
    PX4LogParser::readCameraTriggers(bytes, triggers);
    FUZZ_CHECK(triggers.size() <= qsizetype(size / 3));
    return 0;
}
