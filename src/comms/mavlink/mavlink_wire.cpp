#include "mavlink_wire.h"

#include "KVXLoggingCategory.h"
#include "mavlink_crc_tables.h"
#include "mavlink_message_info.h"
#include "mavlink_sha256.h"

#include <cstring>
#include <mutex>

KVX_LOGGING_CATEGORY(KVXMAVLinkLog, "kvx.mavlink.kvxmavlink")

mavlink_channel_parser_t mavlink_channel_parsers[MAVLINK_COMM_NUM_BUFFERS];

namespace {

mavlink_signing_record_t g_signing[MAVLINK_COMM_NUM_BUFFERS];
mavlink_signing_stream_table_t g_signingStreams;

// Guards a channel's current_tx_seq and its signing record's timestamp: the GUI thread and the
// joystick thread may finish frames on one channel at once.
std::mutex g_channelLock[MAVLINK_COMM_NUM_BUFFERS];

std::mutex* lockForStatus(const mavlink_status_t* status)
{
    for (int chan = 0; chan < MAVLINK_COMM_NUM_BUFFERS; ++chan) {
        if (status == &mavlink_channel_parsers[chan].status) {
            return &g_channelLock[chan];
        }
    }
    return nullptr;
}

std::mutex* lockForSigning(const mavlink_signing_record_t* signing)
{
    if (signing >= g_signing && signing < g_signing + MAVLINK_COMM_NUM_BUFFERS) {
        return &g_channelLock[signing - g_signing];
    }
    return nullptr;
}

// A lock that may be absent (status records that do not belong to the channel table).
class OptionalLock
{
public:
    explicit OptionalLock(std::mutex* mutex)
        : _mutex(mutex)
    {
        if (_mutex) {
            _mutex->lock();
        }
    }
    ~OptionalLock()
    {
        if (_mutex) {
            _mutex->unlock();
        }
    }
    OptionalLock(const OptionalLock&) = delete;
    OptionalLock& operator=(const OptionalLock&) = delete;

private:
    std::mutex* _mutex;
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

// The first eight header bytes after the start byte of a MAVLink 2 frame, as one word: len,
// incompat_flags, compat_flags, seq, sysid, compid and the two low message id bytes.
inline uint64_t headerWordV2(
    uint8_t len, uint8_t incompatFlags, uint8_t compatFlags, uint8_t seq, uint8_t sysid, uint8_t compid, uint32_t msgid)
{
    return uint64_t(len) | (uint64_t(incompatFlags) << 8) | (uint64_t(compatFlags) << 16) | (uint64_t(seq) << 24)
        | (uint64_t(sysid) << 32) | (uint64_t(compid) << 40) | (uint64_t(msgid & 0xFFFF) << 48);
}

// The frame checksum in one pass: the header after the start byte, the payload, then the
// message's CRC extra byte.
uint16_t frameChecksum(const mavlink_message_t* msg, bool mavlink1, uint8_t crcExtra)
{
    uint16_t crc = 0xFFFF;
    if (mavlink1) {
        const uint64_t header = uint64_t(msg->len) | (uint64_t(msg->seq) << 8) | (uint64_t(msg->sysid) << 16)
            | (uint64_t(msg->compid) << 24) | (uint64_t(msg->msgid & 0xFF) << 32);
        crc = mavlink_crc::partialWordStep(crc, header, MAVLINK_CORE_HEADER_MAVLINK1_LEN);
    } else {
        crc = mavlink_crc::wordStep(crc,
            headerWordV2(
                msg->len, msg->incompat_flags, msg->compat_flags, msg->seq, msg->sysid, msg->compid, msg->msgid));
        crc = mavlink_crc::byteStep(crc, uint8_t(msg->msgid >> 16));
    }
    return mavlink_crc::payloadAndExtraStep(crc, payloadBytes(msg), msg->len, crcExtra);
}

inline void copyStatusOut(const mavlink_status_t* status, mavlink_status_t* out)
{
    out->parse_state = status->parse_state;
    out->packet_idx = status->packet_idx;
    out->current_rx_seq = uint8_t(status->current_rx_seq + 1);
    out->packet_rx_success_count = status->packet_rx_success_count;
    out->packet_rx_drop_count = status->parse_error;
    out->flags = status->flags;
}

// First six bytes of SHA-256(key | header | payload | crc | signature[0..6]).
void computeSignature(const uint8_t key[32], const mavlink_message_t* msg, const uint8_t crc[2], uint8_t out[6])
{
    uint8_t header[MAVLINK_NUM_HEADER_BYTES];
    writeHeaderV2(header, msg);
    mavlink_sha256_ctx ctx;
    mavlink_signing_hash_init(&ctx);
    mavlink_signing_hash_update(&ctx, key, 32);
    mavlink_signing_hash_update(&ctx, header, sizeof(header));
    mavlink_signing_hash_update(&ctx, payloadBytes(msg), msg->len);
    mavlink_signing_hash_update(&ctx, crc, 2);
    mavlink_signing_hash_update(&ctx, msg->signature, 7);
    mavlink_signing_hash_final(&ctx, out);
}

bool acceptedUnsigned(const mavlink_status_t* status, uint32_t msgid)
{
    const mavlink_accept_unsigned_t callback = status->signing->accept_unsigned_callback;
    return callback && callback(status, msgid);
}

void finishSignedFrame(mavlink_message_t* rxmsg, mavlink_status_t* status)
{
    const uint16_t received = uint16_t(rxmsg->ck[0] | (rxmsg->ck[1] << 8));
    if (received != rxmsg->checksum) {
        // A frame whose CRC already failed stays failed, whatever its signature says.
        status->msg_received = MAVLINK_FRAMING_BAD_CRC;
        return;
    }
    bool accepted = mavlink_check_signature(status->signing, status->signing_streams, rxmsg);
    if (!accepted && status->signing && acceptedUnsigned(status, rxmsg->msgid)) {
        accepted = true;
    }
    status->msg_received = accepted ? MAVLINK_FRAMING_OK : MAVLINK_FRAMING_BAD_SIGNATURE;
}

} // namespace

namespace {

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

namespace {

#if defined(_MSC_VER)
#define KVX_ALWAYS_INLINE __forceinline
#else
#define KVX_ALWAYS_INLINE inline __attribute__((always_inline))
#endif

// The state machine, inlined into both entry points so the per-byte path has no extra call.
KVX_ALWAYS_INLINE uint8_t parseFrameChar(mavlink_message_t* rxmsg, mavlink_status_t* status, uint8_t c,
    mavlink_message_t* r_message, mavlink_status_t* r_mavlink_status)
{
    status->msg_received = MAVLINK_FRAMING_INCOMPLETE;
    bool copyOut = false;

    switch (status->parse_state) {
    case MAVLINK_PARSE_STATE_UNINIT:
    case MAVLINK_PARSE_STATE_IDLE:
        if (c == MAVLINK_STX || c == MAVLINK_STX_MAVLINK1) {
            status->parse_state = MAVLINK_PARSE_STATE_GOT_STX;
            rxmsg->len = 0;
            rxmsg->magic = c;
            if (c == MAVLINK_STX) {
                status->flags &= uint8_t(~MAVLINK_STATUS_FLAG_IN_MAVLINK1);
            } else {
                status->flags |= MAVLINK_STATUS_FLAG_IN_MAVLINK1;
            }
            mavlink_crc_init(&rxmsg->checksum);
        }
        break;

    case MAVLINK_PARSE_STATE_GOT_STX:
        rxmsg->len = c;
        rxmsg->msgid = 0; // its bytes arrive one by one
        status->packet_idx = 0;
        if (status->flags & MAVLINK_STATUS_FLAG_IN_MAVLINK1) {
            rxmsg->incompat_flags = 0;
            rxmsg->compat_flags = 0;
            status->parse_state = MAVLINK_PARSE_STATE_GOT_COMPAT_FLAGS;
        } else {
            status->parse_state = MAVLINK_PARSE_STATE_GOT_LENGTH;
        }
        break;

    case MAVLINK_PARSE_STATE_GOT_LENGTH:
        if (c & ~MAVLINK_IFLAG_MASK) {
            // A flag this implementation does not understand: the frame cannot be parsed.
            rxmsg->incompat_flags = c;
            status->parse_error++;
            status->parse_state = MAVLINK_PARSE_STATE_IDLE;
            break;
        }
        [[fallthrough]];
    case MAVLINK_PARSE_STATE_GOT_INCOMPAT_FLAGS:
    case MAVLINK_PARSE_STATE_GOT_COMPAT_FLAGS:
    case MAVLINK_PARSE_STATE_GOT_SEQ:
    case MAVLINK_PARSE_STATE_GOT_SYSID:
    case MAVLINK_PARSE_STATE_GOT_COMPID:
    case MAVLINK_PARSE_STATE_GOT_MSGID1:
    case MAVLINK_PARSE_STATE_GOT_MSGID2:
        reinterpret_cast<uint8_t*>(rxmsg)[mavlink_detail::headerByteOffset(status->parse_state)] = c;
        status->parse_state = mavlink_detail::stateAfterHeaderByte(status->parse_state, status->flags, rxmsg->len);
        break;

    case MAVLINK_PARSE_STATE_GOT_MSGID3:
        payloadBytes(rxmsg)[status->packet_idx++] = c;
        if (status->packet_idx == rxmsg->len) {
            status->parse_state = MAVLINK_PARSE_STATE_GOT_PAYLOAD;
        }
        break;

    case MAVLINK_PARSE_STATE_GOT_PAYLOAD: {
        const mavlink_message_table_entry_t* entry = mavlink_get_message_entry(rxmsg->msgid);
        // Checksummed in one pass now that the payload is in, rather than byte by byte.
        rxmsg->checksum
            = frameChecksum(rxmsg, status->flags & MAVLINK_STATUS_FLAG_IN_MAVLINK1, entry ? entry->crc_extra : 0);
        status->parse_state
            = (c == uint8_t(rxmsg->checksum)) ? MAVLINK_PARSE_STATE_GOT_CRC1 : MAVLINK_PARSE_STATE_GOT_BAD_CRC1;
        rxmsg->ck[0] = c;
        // Short MAVLink 2 frames and MAVLink 1 frames of extended messages decode with zero extensions.
        if (entry && status->packet_idx < entry->max_len) {
            std::memset(payloadBytes(rxmsg) + status->packet_idx, 0, entry->max_len - status->packet_idx);
        }
        break;
    }

    case MAVLINK_PARSE_STATE_GOT_CRC1:
    case MAVLINK_PARSE_STATE_GOT_BAD_CRC1:
        if (status->parse_state == MAVLINK_PARSE_STATE_GOT_BAD_CRC1 || c != uint8_t(rxmsg->checksum >> 8)) {
            status->msg_received = MAVLINK_FRAMING_BAD_CRC;
        } else {
            status->msg_received = MAVLINK_FRAMING_OK;
        }
        rxmsg->ck[1] = c;
        if (rxmsg->incompat_flags & MAVLINK_IFLAG_SIGNED) {
            status->parse_state = MAVLINK_PARSE_STATE_SIGNATURE_WAIT;
            status->signature_wait = MAVLINK_SIGNATURE_BLOCK_LEN;
            if (status->msg_received == MAVLINK_FRAMING_OK) {
                status->msg_received = MAVLINK_FRAMING_INCOMPLETE; // held back until the signature is in
            }
        } else {
            if (status->signing && status->msg_received == MAVLINK_FRAMING_OK
                && !acceptedUnsigned(status, rxmsg->msgid)) {
                status->msg_received = MAVLINK_FRAMING_BAD_SIGNATURE;
            }
            status->parse_state = MAVLINK_PARSE_STATE_IDLE;
            copyOut = true;
        }
        break;

    case MAVLINK_PARSE_STATE_SIGNATURE_WAIT:
        rxmsg->signature[MAVLINK_SIGNATURE_BLOCK_LEN - status->signature_wait] = c;
        status->signature_wait--;
        if (status->signature_wait == 0) {
            finishSignedFrame(rxmsg, status);
            status->parse_state = MAVLINK_PARSE_STATE_IDLE;
            copyOut = true;
        }
        break;
    }

    if (copyOut && r_message) {
        std::memcpy(r_message, rxmsg, sizeof(mavlink_message_t));
    }

    if (status->msg_received == MAVLINK_FRAMING_OK) {
        status->current_rx_seq = rxmsg->seq;
        if (status->packet_rx_success_count == 0) {
            status->packet_rx_drop_count = 0;
        }
        status->packet_rx_success_count++;
    }

    if (r_message) {
        r_message->len = rxmsg->len;
        if (status->msg_received == MAVLINK_FRAMING_BAD_CRC) {
            // A frame forwarded anyway keeps the checksum it arrived with.
            r_message->checksum = uint16_t(rxmsg->ck[0] | (rxmsg->ck[1] << 8));
        }
    }
    if (r_mavlink_status) {
        copyStatusOut(status, r_mavlink_status);
    }
    status->parse_error = 0;
    return status->msg_received;
}

} // namespace

uint8_t mavlink_parse_frame_char(mavlink_message_t* rxmsg, mavlink_status_t* status, uint8_t c,
    mavlink_message_t* r_message, mavlink_status_t* r_mavlink_status)
{
    return parseFrameChar(rxmsg, status, c, r_message, r_mavlink_status);
}

uint8_t mavlink_parse_byte_slow(
    mavlink_channel_parser_t* parser, uint8_t c, mavlink_message_t* r_message, mavlink_status_t* r_mavlink_status)
{
    mavlink_status_t* status = &parser->status;
    mavlink_message_t* rxmsg = &parser->rx;
    const uint8_t result = parseFrameChar(rxmsg, status, c, r_message, r_mavlink_status);
    if (result == MAVLINK_FRAMING_OK) {
        return 1;
    }
    if (result == MAVLINK_FRAMING_BAD_CRC || result == MAVLINK_FRAMING_BAD_SIGNATURE) {
        status->parse_error++;
        status->msg_received = MAVLINK_FRAMING_INCOMPLETE;
        status->parse_state = MAVLINK_PARSE_STATE_IDLE;
        if (c == MAVLINK_STX) {
            // The failing byte may be the start of the next frame, which is then a MAVLink 2 frame.
            status->parse_state = MAVLINK_PARSE_STATE_GOT_STX;
            status->flags &= uint8_t(~MAVLINK_STATUS_FLAG_IN_MAVLINK1);
            rxmsg->magic = MAVLINK_STX;
            rxmsg->len = 0;
            mavlink_crc_init(&rxmsg->checksum);
        }
    }
    return 0;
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

    const uint16_t checksum = frameChecksum(msg, mavlink1, crc_extra);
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
