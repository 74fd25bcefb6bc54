// MAVLink wire layer throughput:
//   parse of telemetry-4MB.bin through mavlink_parse_byte (MB/s, frames/s, allocations)
//   the same with signature checks on telemetry-signed-4MB.bin
//   pack + serialise of ATTITUDE (frames/s)
// and two ceilings of this machine to read them against:
//   the per-byte status copy-out alone, without any framing (what one call per byte costs at least)
//   SHA-256 block compression (a signed frame of a telemetry stream needs two blocks)
// Run a Release build: scripts/bench.sh

#include "MAVLinkSigning.h"
#include "mavlink_sha256.h"
#include "mavlink_wire.h"
#include "msgs/attitude.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

// Measures the wire code without Qt or a vehicle, on recordings read into memory before timing.
// The replaced global operator new counts allocations, and the two parse benchmarks take
// differences of that counter around their work. parseAll and report are shared by both, while
// each benchmark that parses or packs has its own channel, so parser state does not leak between
// them. The remaining two give reference costs to compare with.
static std::atomic<long> g_allocations { 0 };

void* operator new(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // A request for zero bytes must still yield a valid pointer, but malloc(0) may return null,
    // which would be thrown as bad_alloc here. The default operator new[] calls this function, so
    // arrays are counted too.
    if (void* p = std::malloc(size ? size : 1)) {
        return p;
    }
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    // Memory comes from malloc above, so both delete forms must hand it to free.
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

// Returns an empty vector if the file cannot be opened; callers test for that and skip.
std::vector<uint8_t> readFile(const char* name)
{
    std::string path = std::string(KVX_TESTDATA_DIR) + "/mavlink/" + name;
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

void resetChannel(uint8_t chan)
{
    // Clears the status and the partly received message together, so that no half-read frame is
    // carried into the next run.
    std::memset(mavlink_get_channel_status(chan), 0, sizeof(mavlink_status_t));
    std::memset(mavlink_channel_rx_buffer(chan), 0, sizeof(mavlink_message_t));
}

long parseAll(uint8_t chan, const std::vector<uint8_t>& data)
{
    mavlink_message_t msg;
    mavlink_status_t status;
    long frames = 0;
    for (uint8_t b : data) {
        // The return value is added up directly, so it counts the completed frames.
        frames += mavlink_parse_byte(chan, b, &msg, &status);
    }
    benchmark::DoNotOptimize(msg);
    return frames;
}

void report(benchmark::State& state, long frames, size_t bytes, long allocations)
{
    // bytes is the size of one pass, while frames and allocations are totals over all passes. That
    // is why only bytes is multiplied by the iterations.
    state.SetBytesProcessed(int64_t(bytes) * state.iterations());
    state.counters["frames/s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    state.counters["allocs/byte"] = double(allocations) / double(bytes * state.iterations());
}

void BM_ParseUnsigned(benchmark::State& state)
{
    const std::vector<uint8_t> data = readFile("telemetry-4MB.bin");
    if (data.empty()) {
        state.SkipWithError("telemetry-4MB.bin not found");
        return;
    }
    const uint8_t chan = 1;
    resetChannel(chan);
    long frames = 0;
    const long allocationsBefore = g_allocations.load();
    for (auto _ : state) {
        frames += parseAll(chan, data);
    }
    report(state, frames, data.size(), g_allocations.load() - allocationsBefore);
}

void BM_ParseSigned(benchmark::State& state)
{
    const std::vector<uint8_t> data = readFile("telemetry-signed-4MB.bin");
    if (data.empty()) {
        state.SkipWithError("telemetry-signed-4MB.bin not found");
        return;
    }
    const uint8_t chan = 2;
    // Comes before initSigning, because it zeroes the whole channel status and would wipe anything
    // the signing setup had stored there.
    resetChannel(chan);
    MAVLinkSigning::initSigning(MAVLINK_COMM_2, "bench", MAVLinkSigning::acceptUnsignedCallback);
    mavlink_signing_record_t* signing = mavlink_channel_signing_record(chan);
    for (int i = 0; i < 32; ++i) {
        // Replaces the key in the record with the one the recording's signatures are checked
        // against.
        signing->secret_key[i] = uint8_t((i * 7 + 3) % 256);
    }
    long frames = 0;
    long allocations = 0;
    for (auto _ : state) {
        // Every pass replays the same recording, so the streams start afresh each time.
        state.PauseTiming();
        // MAVLink signing refuses a frame whose timestamp is not newer than the last one seen on
        // its stream. Without clearing the table and the timestamp, the second pass would be
        // rejected as a replay.
        std::memset(mavlink_signing_stream_table(), 0, sizeof(mavlink_signing_stream_table_t));
        signing->timestamp = 0;
        // Taken anew in each pass, so allocations made between passes are not charged to the
        // parser.
        const long allocationsBefore = g_allocations.load();
        state.ResumeTiming();
        frames += parseAll(chan, data);
        allocations += g_allocations.load() - allocationsBefore;
    }
    // The recording must give exactly 80727 frames per pass, so three passes need 242181. Any
    // other total marks the run as failed, since skipped checks or rejected frames would make the
    // speed meaningless.
    if (frames != long(80727) * long(state.iterations())) {
        state.SkipWithError("signature checks failed");
    }
    report(state, frames, data.size(), allocations);
}

void BM_PackSerialiseAttitude(benchmark::State& state)
{
    const uint8_t chan = 3;
    resetChannel(chan);
    mavlink_message_t msg;
    uint8_t buf[MAVLINK_MAX_PACKET_LEN];
    uint32_t t = 0;
    for (auto _ : state) {
        // The rising time value changes the payload on each pass, so the frame and its checksum
        // cannot be computed once and reused. Wrapping is harmless for an unsigned counter.
        mavlink_pack_attitude(1, 1, chan, &msg, t++, 0.1f, -0.2f, 1.5f, 0.01f, 0.02f, -0.03f);
        benchmark::DoNotOptimize(mavlink_frame_to_bytes(buf, &msg));
        // Makes the compiler treat memory as observed, so the writes into buf are not dropped.
        benchmark::ClobberMemory();
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// Only what every call of mavlink_parse_byte must do for a payload byte: store it, advance the
// index and fill in the out message length and the status copy. No framing at all.
void BM_MinimalPerByteCopyOut(benchmark::State& state)
{
    const std::vector<uint8_t> data = readFile("telemetry-4MB.bin");
    static mavlink_channel_parser_t parser;
    // Fixed to a state inside the payload, with the longest length, so that each byte takes the
    // same path.
    parser.status.parse_state = MAVLINK_PARSE_STATE_GOT_MSGID3;
    parser.rx.len = 255;
    mavlink_message_t msg;
    mavlink_status_t status;
    for (auto _ : state) {
        for (uint8_t b : data) {
            // The 8-bit index wraps from 255 to 0, so the stores go round the first 256 bytes of
            // the payload however long the input is.
            const uint8_t index = parser.status.packet_idx;
            reinterpret_cast<uint8_t*>(parser.rx.payload64)[index] = b;
            parser.status.packet_idx = uint8_t(index + 1);
            msg.len = parser.rx.len;
            status.parse_state = parser.status.parse_state;
            status.packet_idx = uint8_t(index + 1);
            status.current_rx_seq = uint8_t(parser.status.current_rx_seq + 1);
            status.packet_rx_success_count = parser.status.packet_rx_success_count;
            status.packet_rx_drop_count = 0;
            status.flags = parser.status.flags;
            // Inside the byte loop on purpose: otherwise the compiler could merge the copies and
            // keep only the last one.
            benchmark::DoNotOptimize(msg);
            benchmark::DoNotOptimize(status);
        }
    }
    state.SetBytesProcessed(int64_t(data.size()) * state.iterations());
}

void BM_Sha256Block(benchmark::State& state)
{
    mavlink_sha256_ctx ctx;
    mavlink_signing_hash_init(&ctx);
    uint8_t block[64];
    for (int i = 0; i < 64; ++i) {
        block[i] = uint8_t(i * 13);
    }
    for (auto _ : state) {
        // The context is set up once and carried from block to block, so only the compression is
        // timed and each result depends on the one before.
        mavlink_signing_hash_block(&ctx, block);
        benchmark::DoNotOptimize(ctx.state[0]);
    }
    state.SetBytesProcessed(int64_t(sizeof(block)) * state.iterations());
}

} // namespace

BENCHMARK(BM_ParseUnsigned)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseSigned)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackSerialiseAttitude);
BENCHMARK(BM_MinimalPerByteCopyOut)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sha256Block);

// The library's own main is enough here, as no application object or setup callback is needed.
BENCHMARK_MAIN();
