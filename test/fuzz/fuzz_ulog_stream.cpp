// The ULog stream reader on any bytes: every record it hands on stays inside the message it came
// from, and cutting the stream into two chunks at any point changes none of the handler calls.

#include "FuzzSupport.h"
#include "StreamReader.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// Writes one line per handler call, with what the record holds.
class TraceHandler : public ulog_cpp::DataHandlerInterface
{
public:
    std::vector<std::string> trace;

    void onHeaderComplete() override { trace.emplace_back("header complete"); }
    void onError(const std::string& message, bool recoverable) override
    {
        trace.push_back("error " + message + (recoverable ? " recoverable" : ""));
    }
    void onFileHeader(const ulog_cpp::LogFileHeader& header) override
    {
        trace.push_back("file header " + std::to_string(header.timestamp()) + " " + std::to_string(header.version()));
    }
    void onInfo(const ulog_cpp::KeyedValue& info) override { _keyed("info", info); }
    void onFormat(const ulog_cpp::MessageFormat& format) override
    {
        trace.push_back("format " + format.name() + " " + std::to_string(format.fields().size()));
    }
    void onParameter(const ulog_cpp::KeyedValue& parameter) override { _keyed("parameter", parameter); }
    void onDefaultParameter(const ulog_cpp::DefaultParameter& parameter) override
    {
        trace.push_back("default " + std::to_string(parameter.value.size()));
    }
    void onAddLoggedMessage(const ulog_cpp::AddLoggedMessage& message) override
    {
        trace.push_back("add " + std::to_string(message.msgId) + " " + message.messageName);
    }
    void onLoggedString(const ulog_cpp::LoggedString& message) override
    {
        trace.push_back("string " + message.message);
    }
    void onData(const ulog_cpp::DataSample& sample) override
    {
        // The view must be readable whole: ASan reports a view past the message.
        unsigned sum = 0;
        for (const uint8_t byte : sample.data) {
            sum += byte;
        }
        trace.push_back("data " + std::to_string(sample.msgId) + " " + std::to_string(sample.data.size()) + " "
            + std::to_string(sum));
    }
    void onDropout(const ulog_cpp::DropoutRecord& dropout) override
    {
        trace.push_back("dropout " + std::to_string(dropout.durationMs));
    }
    void onSync(const ulog_cpp::SyncMarker&) override { trace.emplace_back("sync"); }

private:
    void _keyed(const char* kind, const ulog_cpp::KeyedValue& value)
    {
        trace.push_back(std::string(kind) + " " + std::to_string(value.value.size()) + (value.multi ? " multi" : "")
            + (value.continued ? " continued" : ""));
    }
};

std::vector<std::string> read(const uint8_t* data, size_t size, size_t split)
{
    auto handler = std::make_shared<TraceHandler>();
    ulog_cpp::StreamReader reader(handler);
    reader.consume(data, int32_t(split));
    reader.consume(data + split, int32_t(size - split));
    reader.finish();
    return handler->trace;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > 1 << 20) {
        return 0;
    }
    // The first two bytes choose where the stream is cut; the rest is the stream.
    const size_t split = (size_t(data[0]) << 8 | data[1]) % (size - 1);
    data += 2;
    size -= 2;
    const std::vector<std::string> whole = read(data, size, 0);
    const std::vector<std::string> cut = read(data, size, split < size ? split : size);
    FUZZ_CHECK(whole == cut);
    return 0;
}
