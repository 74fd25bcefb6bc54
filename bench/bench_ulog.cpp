// ULog reading throughput, from memory, one core:
//   each published sample log into an AllData container, and through the reader alone with an
//   empty handler (the ceiling the container is measured against)
//   a log of at least 256 MB built by repeating a sample's data messages after its header,
//   definitions and subscriptions, both ways
//   a 100 MB log of the same kind read from its file into a container: the first read of a fresh
//   process (a forked child per iteration, which pays for every page of memory the container
//   takes) and a read repeated in a process that has read it before; processor time (user and
//   system) of the reading process, and the minor page faults of the read (getrusage) per MB; the
//   first read also with the file mapped and its samples kept in place
// Run a Release build: scripts/bench.sh

#include "DataContainer.h"
#include "StreamReader.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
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

// A 100 MB log in a file of its own, as an operator opens one. A child writes it, so that the
// memory used to build it never serves a later read of this process.
const std::string& bigLogFile()
{
    static const std::string path = [] {
        char name[] = "/tmp/bench_ulog_XXXXXX";
        const int fd = mkstemp(name);
        if (fd < 0) {
            return std::string();
        }
        const pid_t child = fork();
        if (child == 0) {
            const std::vector<uint8_t> log
                = repeatedLog(readLog("sample_logging_tagged_and_default_params.ulg"), size_t(100) << 20);
            size_t written = 0;
            while (written < log.size()) {
                const ssize_t n = ::write(fd, log.data() + written, log.size() - written);
                if (n <= 0) {
                    _exit(1);
                }
                written += size_t(n);
            }
            _exit(0);
        }
        ::close(fd);
        int status = 1;
        if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::remove(name);
            return std::string();
        }
        std::atexit([] { std::remove(bigLogFile().c_str()); });
        return std::string(name);
    }();
    return path;
}

struct FileRead {
    double seconds = 0; // processor time
    long minorFaults = 0;
    long samples = 0; // -1: the log did not parse
    long bytes = 0;
};

long minorFaultsSoFar()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Processor time of this process, user and system (which holds the page faults): on a loaded
// machine the wall clock would count the other programs' turns too.
double processorSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The processor time and faults since the read began, and the samples kept (-1 for a refused log).
FileRead finishRead(FileRead result, const ulog_cpp::DataContainer& container, double start, long faultsBefore)
{
    result.seconds = processorSeconds() - start;
    result.minorFaults = minorFaultsSoFar() - faultsBefore;
    if (container.hasFatalError() || !container.headerParsed()) {
        result.samples = -1;
        return result;
    }
    for (const auto& [id, subscription] : container.subscriptionsById()) {
        result.samples += long(subscription->samples().size());
    }
    return result;
}

// The file into a container as the log readers of the program take it: opened, its length told to
// the container, read and handed over in 1 MB pieces.
FileRead readFileIntoContainer(const std::string& path)
{
    FileRead result;
    const long faultsBefore = minorFaultsSoFar();
    const double start = processorSeconds();
    auto container = std::make_shared<ulog_cpp::DataContainer>(ulog_cpp::StorageMode::AllData);
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        result.samples = -1;
        return result;
    }
    if (std::fseek(file, 0, SEEK_END) == 0) {
        container->reserve(size_t(std::ftell(file)));
        std::rewind(file);
    }
    {
        ulog_cpp::StreamReader reader(container);
        std::vector<uint8_t> chunk(size_t(1) << 20);
        size_t n;
        while ((n = std::fread(chunk.data(), 1, chunk.size(), file)) > 0) {
            reader.consume(chunk.data(), int32_t(n));
            result.bytes += long(n);
        }
        reader.finish();
    }
    std::fclose(file);
    return finishRead(result, *container, start, faultsBefore);
}

// The file mapped and read in one piece, its samples kept in place in the mapping.
FileRead mapFileIntoContainer(const std::string& path)
{
    FileRead result;
    const long faultsBefore = minorFaultsSoFar();
    const double start = processorSeconds();
    auto container = std::make_shared<ulog_cpp::DataContainer>(ulog_cpp::StorageMode::AllData);
    const int fd = ::open(path.c_str(), O_RDONLY);
    struct stat status {
    };
    if (fd < 0 || fstat(fd, &status) != 0 || status.st_size <= 0) {
        if (fd >= 0) {
            ::close(fd);
        }
        result.samples = -1;
        return result;
    }
    const size_t size = size_t(status.st_size);
    void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (mapped == MAP_FAILED) {
        result.samples = -1;
        return result;
    }
    const std::shared_ptr<const void> mapping(mapped, [size](const void* p) { munmap(const_cast<void*>(p), size); });
    container->reserve(size);
    container->shareSource(mapping, static_cast<const uint8_t*>(mapped), size);
    {
        ulog_cpp::StreamReader reader(container);
        reader.consume(static_cast<const uint8_t*>(mapped), int32_t(size));
        reader.finish();
        result.bytes = long(size);
    }
    return finishRead(result, *container, start, faultsBefore);
}

using FileReadFunction = FileRead (*)(const std::string&);

// The read in a child forked for it: the child's memory is the parent's as it was before any
// container existed, so every page the read needs is a fresh one.
FileRead readInFreshProcess(FileReadFunction readFunction, const std::string& path)
{
    int pipeEnds[2];
    FileRead result;
    result.samples = -1;
    if (pipe(pipeEnds) != 0) {
        return result;
    }
    const pid_t child = fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        const FileRead read = readFunction(path);
        const ssize_t written = ::write(pipeEnds[1], &read, sizeof(read));
        _exit(written == ssize_t(sizeof(read)) ? 0 : 1);
    }
    ::close(pipeEnds[1]);
    if (child > 0 && ::read(pipeEnds[0], &result, sizeof(result)) != ssize_t(sizeof(result))) {
        result.samples = -1;
    }
    ::close(pipeEnds[0]);
    if (child > 0) {
        int status = 0;
        waitpid(child, &status, 0);
    }
    return result;
}

template <bool freshProcess, FileReadFunction readFunction> void readFile(benchmark::State& state)
{
    const std::string& path = bigLogFile();
    if (path.empty()) {
        state.SkipWithError("log file not written");
        return;
    }
    if (!freshProcess) {
        readFunction(path); // the first read of this process, not counted
    }
    long faults = 0;
    FileRead read;
    for (auto _ : state) {
        read = freshProcess ? readInFreshProcess(readFunction, path) : readFunction(path);
        if (read.samples < 0) {
            state.SkipWithError("log not parsed");
            return;
        }
        state.SetIterationTime(read.seconds);
        faults += read.minorFaults;
    }
    const double megabytes = double(read.bytes) / 1e6;
    state.SetBytesProcessed(int64_t(state.iterations()) * read.bytes);
    state.counters["MB"] = megabytes;
    state.counters["samples"] = double(read.samples);
    state.counters["faults/MB"] = double(faults) / double(state.iterations()) / megabytes;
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
    // Fresh and repeated alternate, so that a change in the machine's load shows in both.
    for (int round = 0; round < 3; ++round) {
        benchmark::RegisterBenchmark("FileFirstRead/100MB", readFile<true, readFileIntoContainer>)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(3);
        benchmark::RegisterBenchmark("FileFirstRead/100MB_mapped", readFile<true, mapFileIntoContainer>)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(3);
        benchmark::RegisterBenchmark("FileRepeatedRead/100MB", readFile<false, readFileIntoContainer>)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(3);
    }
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
