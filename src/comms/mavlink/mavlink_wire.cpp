#include "mavlink_wire.h"

#include "KVXLoggingCategory.h"
#include "mavlink_crc_tables.h"
#include "mavlink_message_info.h"
#include "mavlink_sha256.h"

#include <atomic>
#include <cstring>
#include <thread>

KVX_LOGGING_CATEGORY(KVXMAVLinkLog, "kvx.mavlink.kvxmavlink")

namespace {

mavlink_signing_record_t g_signing[MAVLINK_COMM_NUM_BUFFERS];
mavlink_signing_stream_table_t g_signingStreams;

// Guards a channel's current_tx_seq and its signing record's timestamp: the GUI thread and the
// joystick thread may finish frames on one channel at once. The guarded section is a handful of
// instructions and contention is rare, so a spin lock (one atomic exchange to take, a release
// store to give back) costs far less per frame than a mutex; a waiter yields its time slice in
// case the holder was preempted.
class ChannelLock
{
public:
    void lock()
    {
        while (_taken.exchange(true, std::memory_order_acquire)) {
            while (_taken.load(std::memory_order_relaxed)) {
                std::this_thread::yield();
            }
        }
    }
    void unlock() { _taken.store(false, std::memory_order_release); }

private:
    std::atomic<bool> _taken { false };
};

ChannelLock g_channelLock[MAVLINK_COMM_NUM_BUFFERS];

ChannelLock* lockForStatus(const mavlink_status_t* status)
{
    // Status records outside the channel table (tests, tools) have no lock.
    const uintptr_t first = reinterpret_cast<uintptr_t>(&mavlink_channel_parsers[0].status);
    const uintptr_t offset = reinterpret_cast<uintptr_t>(status) - first;
    if (offset % sizeof(mavlink_channel_parser_t) == 0
        && offset / sizeof(mavlink_channel_parser_t) < MAVLINK_COMM_NUM_BUFFERS) {
        return &g_channelLock[offset / sizeof(mavlink_channel_parser_t)];
    }
    return nullptr;
}

ChannelLock* lockForSigning(const mavlink_signing_record_t* signing)
{
    for (int chan = 0; chan < MAVLINK_COMM_NUM_BUFFERS; ++chan) {
        if (signing == &g_signing[chan]) {
            return &g_channelLock[chan];
        }
    }
    return nullptr;
}

// A lock that may be absent (records that do not belong to the channel table).
class OptionalLock
{
public:
    explicit OptionalLock(ChannelLock* lock)
        : _lock(lock)
    {
        if (_lock) {
            _lock->lock();
        }
    }
    ~OptionalLock()
    {
        if (_lock) {
            _lock->unlock();
        }
    }
    OptionalLock(const OptionalLock&) = delete;
    OptionalLock& operator=(const OptionalLock&) = delete;

private:
    ChannelLock* _lock;
};

inline uint8_t* payloadBytes(mavlink_message_t* msg)
{
    return reinterpret_cast<uint8_t*>(msg->payload64);
}

inline const uint8_t* payloadBytes(const mavlink_message_t* msg)
{
    return reinterpret_cast<const uint8_t*>(msg->payload64);
}

// MAVLink 2 sends no trailing zero payload bytes, but always the first one.
inline uint8_t trimmedLength(const uint8_t* payload, uint8_t length)
{
    while (length > 1 && payload[length - 1] == 0) {
        --length;
    }
    return length;
}

inline uint64_t signatureTimestamp(const uint8_t* signature)
{
    uint64_t t = 0;
    for (int i = 6; i >= 1; --i) {
        t = (t << 8) | signature[i];
    }
    return t;
}

inline uint64_t timestampFromBytes(const uint8_t bytes[6])
{
    uint64_t t = 0;
    for (int i = 5; i >= 0; --i) {
        t = (t << 8) | bytes[i];
    }
    return t;
}

void writeHeaderV2(uint8_t* buf, const mavlink_message_t* msg)
{
    buf[0] = MAVLINK_STX;
    buf[1] = msg->len;
    buf[2] = msg->incompat_flags;
    buf[3] = msg->compat_flags;
    buf[4] = msg->seq;
    buf[5] = msg->sysid;
    buf[6] = msg->compid;
    buf[7] = uint8_t(msg->msgid);
    buf[8] = uint8_t(msg->msgid >> 8);
    buf[9] = uint8_t(msg->msgid >> 16);
}

// Header bytes including the start byte: 6 for MAVLink 1, 10 for MAVLink 2.
uint8_t writeHeader(uint8_t* buf, const mavlink_message_t* msg, bool mavlink1)
{
    if (!mavlink1) {
        writeHeaderV2(buf, msg);
        return MAVLINK_NUM_HEADER_BYTES;
    }
    buf[0] = MAVLINK_STX_MAVLINK1;
    buf[1] = msg->len;
    buf[2] = msg->seq;
    buf[3] = msg->sysid;
    buf[4] = msg->compid;
    buf[5] = uint8_t(msg->msgid);
    return MAVLINK_CORE_HEADER_MAVLINK1_LEN + 1;
}

// First six bytes of SHA-256(key | header | payload | crc | signature[0..6]). The signed bytes (at
// most 32 + 10 + 255 + 2 + 7) are laid out once with their padding and hashed block by block,
// which spares the streaming interface's copying for the two blocks of a typical frame.
void computeSignature(const uint8_t key[32], const mavlink_message_t* msg, const uint8_t crc[2], uint8_t out[6])
{
    constexpr size_t kKeyLength = 32;
    constexpr size_t kSignedTimestampLength = 7;
    uint8_t buf[5 * 64];
    std::memcpy(buf, key, kKeyLength);
    writeHeaderV2(buf + kKeyLength, msg);
    size_t n = kKeyLength + MAVLINK_NUM_HEADER_BYTES;
    // Whole payload words: a call to copy a few dozen bytes of varying length costs more than the
    // copy. Up to 7 bytes past the payload are copied too; the checksum and signature bytes
    // overwrite them.
    for (size_t i = 0; i < msg->len; i += 8) {
        std::memcpy(buf + n + i, &msg->payload64[i / 8], sizeof(uint64_t));
    }
    n += msg->len;
    buf[n++] = crc[0];
    buf[n++] = crc[1];
    std::memcpy(buf + n, msg->signature, kSignedTimestampLength);
    n += kSignedTimestampLength;

    // FIPS 180-4 padding: 0x80, zeros, then the length in bits, big-endian, ending a block.
    const size_t padded = (n + 1 + 8 + 63) & ~size_t(63);
    const uint64_t bits = uint64_t(n) * 8;
    buf[n] = 0x80;
    // Zeros a word at a time; the last word may reach into the length, written next.
    static const uint64_t zero = 0;
    for (size_t i = n + 1; i < padded - 8; i += 8) {
        std::memcpy(buf + i, &zero, sizeof(zero));
    }
    for (int i = 0; i < 8; ++i) {
        buf[padded - 1 - i] = uint8_t(bits >> (8 * i));
    }

    mavlink_sha256_ctx ctx;
    mavlink_signing_hash_init(&ctx);
    mavlink_signing_hash_blocks(&ctx, buf, padded / 64);
    for (int i = 0; i < 6; ++i) {
        out[i] = uint8_t(ctx.state[i / 4] >> (24 - 8 * (i % 4)));
    }
}

// One halving step of the binary search, unrolled at compile time (the table size is a constant)
// and without data-dependent branches: the compiler turns the step into a conditional move, and
// the ids of a telemetry stream come in no order a branch predictor could learn.
template <size_t Count>
inline const mavlink_message_table_entry_t* searchStep(const mavlink_message_table_entry_t* base, uint32_t msgid)
{
    if constexpr (Count <= 1) {
        return base;
    } else {
        constexpr size_t half = Count / 2;
        base = (base[half].msgid <= msgid) ? base + half : base;
        return searchStep<Count - half>(base, msgid);
    }
}

} // namespace

const mavlink_message_table_entry_t* mavlink_get_message_entry(uint32_t msgid)
{
    const mavlink_message_table_entry_t* entry = searchStep<MAVLINK_MESSAGE_COUNT>(mavlink_message_table, msgid);
    return entry->msgid == msgid ? entry : nullptr;
}

const mavlink_message_info_t* mavlink_get_message_info(uint32_t msgid)
{
    const mavlink_message_table_entry_t* entry = mavlink_get_message_entry(msgid);
    return entry ? &mavlink_message_infos[entry - mavlink_message_table] : nullptr;
}

mavlink_status_t* mavlink_get_channel_status(uint8_t chan)
{
    if (chan >= MAVLINK_COMM_NUM_BUFFERS) {
        qCWarning(KVXMAVLinkLog) << Q_FUNC_INFO << "Invalid Channel Number:" << chan;
        return nullptr;
    }
    return &mavlink_channel_parsers[chan].status;
}

mavlink_message_t* mavlink_channel_rx_buffer(uint8_t chan)
{
    return &mavlink_channel_parsers[chan].rx;
}

mavlink_signing_record_t* mavlink_channel_signing_record(uint8_t chan)
{
    return chan < MAVLINK_COMM_NUM_BUFFERS ? &g_signing[chan] : nullptr;
}

mavlink_signing_stream_table_t* mavlink_signing_stream_table()
{
    return &g_signingStreams;
}

uint16_t mavlink_complete_frame(mavlink_message_t* msg, uint8_t system_id, uint8_t component_id,
    mavlink_status_t* status, uint8_t min_length, uint8_t length, uint8_t crc_extra)
{
    const bool mavlink1 = (status->flags & MAVLINK_STATUS_FLAG_OUT_MAVLINK1) != 0;
    mavlink_signing_record_t* signing = status->signing;
    const bool sign = !mavlink1 && signing && (signing->flags & MAVLINK_SIGNING_FLAG_SIGN_OUTGOING);
    uint8_t* payload = payloadBytes(msg);

    msg->magic = mavlink1 ? MAVLINK_STX_MAVLINK1 : MAVLINK_STX;
    msg->len = mavlink1 ? min_length : trimmedLength(payload, length);
    msg->sysid = system_id;
    msg->compid = component_id;
    msg->incompat_flags = sign ? MAVLINK_IFLAG_SIGNED : 0;
    msg->compat_flags = 0;

    uint64_t timestamp = 0;
    {
        OptionalLock lock(lockForStatus(status));
        msg->seq = status->current_tx_seq;
        status->current_tx_seq = uint8_t(status->current_tx_seq + 1);
        if (sign) {
            timestamp = signing->timestamp;
            signing->timestamp++;
        }
    }

    const uint16_t checksum = mavlink_crc::frameChecksum(msg, mavlink1, crc_extra);
    const uint8_t headerLength = mavlink1 ? MAVLINK_CORE_HEADER_MAVLINK1_LEN : MAVLINK_CORE_HEADER_LEN;
    msg->checksum = checksum;
    msg->ck[0] = uint8_t(checksum);
    msg->ck[1] = uint8_t(checksum >> 8);
    payload[msg->len] = msg->ck[0];
    payload[msg->len + 1] = msg->ck[1];

    uint16_t total = uint16_t(msg->len + headerLength + 1 + MAVLINK_NUM_CHECKSUM_BYTES);
    if (sign) {
        msg->signature[0] = signing->link_id;
        for (int i = 0; i < 6; ++i) {
            msg->signature[1 + i] = uint8_t(timestamp >> (8 * i));
        }
        computeSignature(signing->secret_key, msg, msg->ck, msg->signature + 7);
        total = uint16_t(total + MAVLINK_SIGNATURE_BLOCK_LEN);
    }
    return total;
}

uint16_t mavlink_refinish_frame(mavlink_message_t* msg, const mavlink_status_t* status, uint8_t min_length,
    uint8_t length, uint8_t crc_extra)
{
    const bool mavlink1 = msg->magic == MAVLINK_STX_MAVLINK1;
    uint8_t* payload = payloadBytes(msg);
    msg->len = mavlink1 ? min_length : trimmedLength(payload, length);

    const uint16_t checksum = mavlink_crc::frameChecksum(msg, mavlink1, crc_extra);
    const uint8_t headerLength = mavlink1 ? MAVLINK_CORE_HEADER_MAVLINK1_LEN : MAVLINK_CORE_HEADER_LEN;
    msg->checksum = checksum;
    msg->ck[0] = uint8_t(checksum);
    msg->ck[1] = uint8_t(checksum >> 8);
    payload[msg->len] = msg->ck[0];
    payload[msg->len + 1] = msg->ck[1];

    uint16_t total = uint16_t(msg->len + headerLength + 1 + MAVLINK_NUM_CHECKSUM_BYTES);
    if (!mavlink1 && (msg->incompat_flags & MAVLINK_IFLAG_SIGNED)) {
        const mavlink_signing_record_t* signing = status ? status->signing : nullptr;
        if (signing) {
            computeSignature(signing->secret_key, msg, msg->ck, msg->signature + 7);
        }
        total = uint16_t(total + MAVLINK_SIGNATURE_BLOCK_LEN);
    }
    return total;
}

uint16_t mavlink_frame_to_bytes(uint8_t* buf, const mavlink_message_t* msg)
{
    const uint8_t* payload = payloadBytes(msg);
    // The length is written as finished or received: trimming a peer's untrimmed frame here
    // would break its checksum and signature.
    uint16_t n = writeHeader(buf, msg, msg->magic == MAVLINK_STX_MAVLINK1);
    std::memcpy(buf + n, payload, msg->len);
    n = uint16_t(n + msg->len);
    buf[n++] = uint8_t(msg->checksum);
    buf[n++] = uint8_t(msg->checksum >> 8);
    if (msg->magic != MAVLINK_STX_MAVLINK1 && (msg->incompat_flags & MAVLINK_IFLAG_SIGNED)) {
        std::memcpy(buf + n, msg->signature, MAVLINK_SIGNATURE_BLOCK_LEN);
        n = uint16_t(n + MAVLINK_SIGNATURE_BLOCK_LEN);
    }
    return n;
}

bool mavlink_check_signature(
    mavlink_signing_record_t* signing, mavlink_signing_stream_table_t* signing_streams, const mavlink_message_t* msg)
{
    if (!signing) {
        return true;
    }
    uint8_t expected[6];
    computeSignature(signing->secret_key, msg, msg->ck, expected);
    if (std::memcmp(expected, msg->signature + 7, 6) != 0) {
        signing->last_status = MAVLINK_SIGNING_STATUS_BAD_SIGNATURE;
        return false;
    }
    if (!signing_streams) {
        signing->last_status = MAVLINK_SIGNING_STATUS_NO_STREAMS;
        return false;
    }

    const uint8_t linkId = msg->signature[0];
    const uint64_t timestamp = signatureTimestamp(msg->signature);
    OptionalLock lock(lockForSigning(signing));

    uint16_t i = 0;
    for (; i < signing_streams->num_signing_streams; ++i) {
        const auto& stream = signing_streams->stream[i];
        if (stream.sysid == msg->sysid && stream.compid == msg->compid && stream.link_id == linkId) {
            break;
        }
    }
    if (i == signing_streams->num_signing_streams) {
        if (signing_streams->num_signing_streams >= MAVLINK_MAX_SIGNING_STREAMS) {
            signing->last_status = MAVLINK_SIGNING_STATUS_TOO_MANY_STREAMS;
            return false;
        }
        if (timestamp + 6000000ULL < signing->timestamp) {
            // A new stream more than 60 s behind us: most likely a replay of an old recording.
            signing->last_status = MAVLINK_SIGNING_STATUS_OLD_TIMESTAMP;
            return false;
        }
        auto& stream = signing_streams->stream[i];
        stream.sysid = msg->sysid;
        stream.compid = msg->compid;
        stream.link_id = linkId;
        signing_streams->num_signing_streams++;
    } else if (timestamp <= timestampFromBytes(signing_streams->stream[i].timestamp_bytes)) {
        signing->last_status = MAVLINK_SIGNING_STATUS_REPLAY;
        return false;
    }

    std::memcpy(signing_streams->stream[i].timestamp_bytes, msg->signature + 1, 6);
    if (timestamp > signing->timestamp) {
        signing->timestamp = timestamp;
    }
    signing->last_status = MAVLINK_SIGNING_STATUS_OK;
    return true;
}
