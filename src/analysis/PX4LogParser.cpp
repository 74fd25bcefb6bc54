#include "PX4LogParser.h"

#include "KVXLoggingCategory.h"

#include <QtCore/QtEndian>

#include <cmath>
#include <cstring>

KVX_LOGGING_CATEGORY(PX4LogParserLog, "kvx.analyzeview.px4logparser")

namespace {

const QByteArray kRecordStart("\xA3\x95", 2);
const QByteArray kPositionFormat("\xA3\x95\x80\x10", 4);
const QByteArray kTriggerFormat("\xA3\x95\x80\x37", 4);
const QByteArray kTrigger("\xA3\x95\x37", 3);
const QByteArray kPosition("\xA3\x95\x10", 3);

// Bytes of a record read here: header, then the fields up to offset 15.
constexpr qsizetype kFieldsEnd = 15;

// The length byte of the first format record of that type; 0 (never accepted) when missing.
int recordLength(const QByteArray& bytes, const QByteArray& format)
{
    const qsizetype at = bytes.indexOf(format);
    if (at < 0 || at + 4 >= bytes.size()) {
        return 0;
    }
    return quint8(bytes.at(at + 4));
}

// A record counts as complete when the next record starts right after its declared length.
bool isComplete(const QByteArray& bytes, qsizetype at, int length)
{
    return length > 0 && at + kFieldsEnd <= bytes.size() && bytes.indexOf(kRecordStart, at + 1) == at + length;
}

template <typename T> T readAt(const QByteArray& bytes, qsizetype at)
{
    return qFromLittleEndian<T>(bytes.constData() + at);
}

} // namespace

namespace PX4LogParser {

double wrapLongitude(double longitude)
{
    // fmod keeps the sign of its first argument: a longitude west of -180 needs one turn more.
    double wrapped = std::fmod(longitude + 180.0, 360.0);
    if (wrapped < 0) {
        wrapped += 360.0;
    }
    return wrapped - 180.0;
}

bool readCameraTriggers(const QByteArray& bytes, QList<CameraCaptureRecord>& records, const std::atomic_bool* cancel)
{
    const int positionLength = recordLength(bytes, kPositionFormat);
    const int triggerLength = recordLength(bytes, kTriggerFormat);
    qint64 lastSequence = -1;
    qsizetype d = 1;
    int skippedWithoutPosition = 0;
    while (d < bytes.size() - 1) {
        if (cancel && cancel->load()) {
            return false;
        }
        d = bytes.indexOf(kTrigger, d + 1);
        if (d < 0) {
            break;
        }
        if (!isComplete(bytes, d, triggerLength)) {
            continue;
        }
        const qint32 sequence = readAt<qint32>(bytes, d + 11);
        if (!(lastSequence < sequence && sequence <= lastSequence + 20)) {
            continue;
        }
        CameraCaptureRecord record;
        record.timestamp = double(readAt<quint64>(bytes, d + 3)) / 1e6;
        record.imageSequence = quint32(sequence);
        lastSequence = sequence;
        bool positioned = false;
        for (qsizetype l = bytes.indexOf(kPosition, d + 1); l >= 0; l = bytes.indexOf(kPosition, l + 1)) {
            d = l;
            if (isComplete(bytes, l, positionLength)) {
                record.latitude = readAt<qint32>(bytes, l + 3) / 1e7;
                record.longitude = wrapLongitude(readAt<qint32>(bytes, l + 7) / 1e7);
                float altitude;
                std::memcpy(&altitude, bytes.constData() + l + 11, sizeof(altitude));
                record.altitude = qFromLittleEndian(altitude);
                positioned = true;
                break;
            }
        }
        // Without a position the event would tag its photograph at latitude 0, longitude 0.
        if (positioned) {
            records.append(record);
        } else {
            ++skippedWithoutPosition;
        }
    }
    if (skippedWithoutPosition > 0) {
        qCDebug(PX4LogParserLog) << skippedWithoutPosition << "camera triggers without a position after them";
    }
    return true;
}

} // namespace PX4LogParser
