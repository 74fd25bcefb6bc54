// ULog reading throughput, from memory, one core:
//   each published sample log into an AllData container, and through the reader alone with an
//   empty handler (the ceiling the container is measured against)
//   a log of at least 256 MB built by repeating a sample's data messages after its header,
//   definitions and subscriptions, both ways
// Run a Release build: scripts/bench.sh

#include "DataContainer.h"
#include "StreamReader.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> readLog(const std::string& name)
{
    const std::string path = std::string(KVX_TESTDATA_DIR) + "/ulog/" + name;
    std::vector<uint8_t> data;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        uint8_t buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof(buf), f)) > 0) {
            data.insert(data.end(), buf, buf + n);
        }
        std::fclose(f);
    }
    return data;
}

class EmptyHandler : public ulog_cpp::DataHandlerInterface
{
public:
    void onHeaderComplete() override { }
    void onError(const std::string&, bool) override { }
    void onFileHeader(const ulog_cpp::LogFileHeader&) override { }
    void onInfo(const ulog_cpp::KeyedValue&) override { }
    void onFormat(const ulog_cpp::MessageFormat&) override { }
    void onParameter(const ulog_cpp::KeyedValue&) override { }
    void onDefaultParameter(const ulog_cpp::DefaultParameter&) override { }
    void onAddLoggedMessage(const ulog_cpp::AddLoggedMessage&) override { }
    void onLoggedString(const ulog_cpp::LoggedString&) override { }
    void onData(const ulog_cpp::DataSample& sample) override { benchmark::DoNotOptimize(sample.data.data()); }
    void onDropout(const ulog_cpp::DropoutRecord&) override { }
    void onSync(const ulog_cpp::SyncMarker&) override { }
};

// The sample's file header, flag bits and header section, its 'A' messages once, and then its
// other data-section messages over and over until the log holds at least minimumBytes.
std::vector<uint8_t> repeatedLog(const std::vector<uint8_t>& sample, size_t minimumBytes)
{
    size_t position = 16;
    std::vector<uint8_t> head(sample.begin(), sample.begin() + 16);
    std::vector<uint8_t> data;
    bool dataSection = false;
    while (position + 3 <= sample.size()) {
        const size_t length = 3 + size_t(sample[position] | (sample[position + 1] << 8));
        if (position + length > sample.size()) {
            break;
        }
        const uint8_t type = sample[position + 2];
        dataSection = dataSection || type == 'A' || type == 'L' || type == 'C';
        auto& target = (!dataSection || type == 'A') ? head : data;
        target.insert(target.end(), sample.begin() + long(position), sample.begin() + long(position + length));
        position += length;
    }
    std::vector<uint8_t> log = head;
    log.reserve(minimumBytes + data.size());
    while (log.size() < minimumBytes) {
        log.insert(log.end(), data.begin(), data.end());
    }
    return log;
}

const std::vector<uint8_t>& bigLog()
{
    static const std::vector<uint8_t> log
        = repeatedLog(readLog("sample_logging_tagged_and_default_params.ulg"), size_t(256) << 20);
    return log;
}

template <bool intoContainer> void parse(benchmark::State& state, const std::vector<uint8_t>& log)
{
    if (log.empty()) {
        state.SkipWithError("log missing");
        return;
    }
    size_t samples = 0;
    for (auto _ : state) {
        std::shared_ptr<ulog_cpp::DataHandlerInterface> handler;
        std::shared_ptr<ulog_cpp::DataContainer> container;
        if (intoContainer) {
            container = std::make_shared<ulog_cpp::DataContainer>(ulog_cpp::StorageMode::AllData);
            handler = container;
        } else {
            handler = std::make_shared<EmptyHandler>();
        }
        ulog_cpp::StreamReader reader(handler);
        reader.consume(log.data(), int32_t(log.size()));
        reader.finish();
        if (container) {
            samples = 0;
            for (const auto& [id, subscription] : container->subscriptionsById()) {
                samples += subscription->samples().size();
            }
            if (container->hasFatalError() || !container->headerParsed()) {
                state.SkipWithError("log not parsed");
            }
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(log.size()));
    state.counters["MB"] = double(log.size()) / 1e6;
    if (intoContainer) {
        state.counters["samples"] = double(samples);
    }
}

void registerAll()
{
    static const char* samples[]
        = { "sample_log_small.ulg", "sample_logging_tagged_and_default_params.ulg", "sample_appended_multiple.ulg" };
    for (const char* name : samples) {
        static std::vector<std::vector<uint8_t>> logs;
        logs.reserve(3);
        logs.push_back(readLog(name));
        const auto* log = &logs.back();
        benchmark::RegisterBenchmark((std::string("Container/") + name).c_str(), [log](benchmark::State& s) {
            parse<true>(s, *log);
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("ReaderOnly/") + name).c_str(), [log](benchmark::State& s) {
            parse<false>(s, *log);
        })->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("Container/repeated_256MB", [](benchmark::State& s) { parse<true>(s, bigLog()); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark("ReaderOnly/repeated_256MB", [](benchmark::State& s) { parse<false>(s, bigLog()); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
}

} // namespace

int main(int argc, char** argv)
{
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
