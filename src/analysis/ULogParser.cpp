/*
 * Feeds the bytes of a ULog file to the stream reader, which fills a data container, and then
 * turns the camera_capture samples into records. Parsing must be complete before the samples are
 * looked up. Damage to the file as a whole ends the read with an error text, while a damaged
 * sample costs only that sample.
 */
#include "ULogParser.h"

#include "DataContainer.h"
#include "KVXLoggingCategory.h"

#include "PX4LogParser.h"
#include "SampleView.h"
#include "StreamReader.h"
#include <QtCore/QObject>

#include <algorithm>

KVX_LOGGING_CATEGORY(ULogParserLog, "kvx.analyzeview.ulogparser")

namespace {

// The reader gives the same result for any split, so the file goes in pieces this big with a
// look at the cancel flag between them.
constexpr int kChunkSize = 1 << 20;

CameraCaptureRecord readSample(const ulog_cpp::SampleView& view)
{
    CameraCaptureRecord record;
    // The log counts microseconds: 12500000 becomes 12.5 seconds.
    record.timestamp = double(view["timestamp"].get<uint64_t>()) / 1e6;
    record.timestampUtc = double(view["timestamp_utc"].get<uint64_t>()) / 1e6;
    record.imageSequence = view["seq"].get<uint32_t>();
    record.latitude = view["lat"].get<double>();
    record.longitude = PX4LogParser::wrapLongitude(view["lon"].get<double>());
    record.altitude = view["alt"].get<float>();
    record.groundDistance = view["ground_distance"].get<float>();
    record.captureResult = view["result"].get<int8_t>();
    return record;
}

} // namespace

namespace ULogParser {

bool readCameraCaptures(
    const QByteArray& bytes, QList<CameraCaptureRecord>& records, QString& errorText, const std::atomic_bool* cancel)
{
    errorText.clear();
    auto container = std::make_shared<ulog_cpp::DataContainer>(ulog_cpp::StorageMode::AllData);
    // The samples stay in the log's bytes (shared, not copied) instead of a copy of each.
    const auto held = std::make_shared<const QByteArray>(bytes);
    const auto* data = reinterpret_cast<const uint8_t*>(held->constData());
    // Must come before the first consume: the container decides for each sample, by its address,
    // whether it lies in these bytes. The reader is therefore fed from the same pointer.
    container->shareSource(held, data, size_t(held->size()));
    try {
        ulog_cpp::StreamReader reader(container);
        for (qsizetype position = 0; position < bytes.size(); position += kChunkSize) {
            if (cancel && cancel->load()) {
                return false;
            }
            // The last piece is the remainder: 2.5 MiB go in as two pieces of 1 MiB and one of 0.5
            // MiB.
            reader.consume(data + position, int32_t(std::min<qsizetype>(kChunkSize, bytes.size() - position)));
        }
        reader.finish();
    } catch (const ulog_cpp::ExceptionBase& error) {
        qCDebug(ULogParserLog) << "ULog reader:" << error.what();
        errorText = QObject::tr("Could not parse ULog");
        return false;
    }
    // An unrecoverable error can also be recorded in the container without an exception.
    // Recoverable ones do not stop the read.
    if (container->hasFatalError()) {
        errorText = QObject::tr("Could not parse ULog");
        return false;
    }
    if (!container->headerParsed()) {
        errorText = QObject::tr("Could not parse ULog header");
        return false;
    }
    // The list may already hold records of the caller, so success is judged by its growth.
    const qsizetype before = records.size();
    const std::string topic = "camera_capture";
    const auto topics = container->topicNames();
    if (topics.count(topic) != 0) {
        try {
            const auto subscription = container->findSubscription(topic, 0);
            const auto& format = *subscription->format();
            for (const auto& sample : subscription->samples()) {
                try {
                    records.append(readSample(ulog_cpp::SampleView(sample, format)));
                } catch (const ulog_cpp::ExceptionBase& error) {
                    qCDebug(ULogParserLog) << "camera_capture sample skipped:" << error.what();
                }
            }
        } catch (const ulog_cpp::AccessException& error) {
            // The topic exists under other instances only.
            qCDebug(ULogParserLog) << error.what();
        }
    }
    // A missing topic, a missing instance 0 and a topic whose samples were all skipped end here
    // alike.
    if (records.size() == before) {
        errorText = QObject::tr("Could not detect camera_capture packets in ULog");
        return false;
    }
    return true;
}

} // namespace ULogParser
