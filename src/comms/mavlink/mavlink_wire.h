#pragma once

// MAVLink 1/2 framing: the per-channel parser, finishing and serialising outgoing frames, and the
// signature check. Channel state (status, receive buffer, signing record) is process-wide, one per
// channel 0..15.
//
// Threading: a channel's parser state is touched only by the receive path of the link that owns
// the channel. Finishing a frame may happen on several threads for one channel; the sequence
// number and the signing timestamp are taken under a per-channel lock.

#include "mavlink_message_count.h"
#include "mavlink_types.h"

#include <cstring>

extern const mavlink_message_table_entry_t mavlink_message_table[MAVLINK_MESSAGE_COUNT];

// Table row of a message id (binary search), or null when the dialect has no such message.
const mavlink_message_table_entry_t* mavlink_get_message_entry(uint32_t msgid);

// Status of a channel; null with a warning for a channel of 16 or more.
mavlink_status_t* mavlink_get_channel_status(uint8_t chan);
// Frame assembly buffer of a channel (chan below 16).
mavlink_message_t* mavlink_channel_rx_buffer(uint8_t chan);
// Process-wide signing storage that the signing set-up points channels at.
mavlink_signing_record_t* mavlink_channel_signing_record(uint8_t chan);
mavlink_signing_stream_table_t* mavlink_signing_stream_table();

// CRC-16/MCRF4XX as used by MAVLink.
inline void mavlink_crc_init(uint16_t* crc)
{
    *crc = 0xFFFF;
}
void mavlink_crc_accumulate(uint8_t byte, uint16_t* crc);
void mavlink_crc_accumulate_buffer(uint16_t* crc, const uint8_t* data, size_t len);
uint16_t mavlink_crc_calculate(const uint8_t* data, size_t len);

// Feeds one byte; returns a mavlink_framing_t. When a frame ends the record is copied to r_message.
uint8_t mavlink_parse_frame_char(mavlink_message_t* rxmsg, mavlink_status_t* status, uint8_t c,
    mavlink_message_t* r_message, mavlink_status_t* r_mavlink_status);

// Channel state behind mavlink_get_channel_status and mavlink_channel_rx_buffer, visible here only
// for the inline per-byte entry below. A channel's status and receive buffer sit together so the
// per-byte path reaches both from one address.
struct mavlink_channel_parser_t {
    mavlink_status_t status;
    mavlink_message_t rx;
    // Payload bytes of the frame in progress a reader may look at once it is finished: those
    // received and the zero-filled rest of the message's full length. Set with the checksum.
    uint16_t payloadExtent;
};
extern mavlink_channel_parser_t mavlink_channel_parsers[MAVLINK_COMM_NUM_BUFFERS];

// mavlink_parse_byte for the bytes its inline part leaves: start bytes, lengths, the last payload
// byte, checksums, the last signature byte, errors and anything unusual.
uint8_t mavlink_parse_byte_slow(
    mavlink_channel_parser_t* parser, uint8_t c, mavlink_message_t* r_message, mavlink_status_t* r_mavlink_status);

namespace mavlink_detail {

// Record offset of the header byte that arrives in a state from "got length" to "got message id
// byte 2": the flags, seq, sysid and compid lie in wire order, then the message id bytes, low
// first. The id's bytes are stored one by one, so the id is cleared when the length arrives.
constexpr size_t headerByteOffset(int state)
{
    return state < MAVLINK_PARSE_STATE_GOT_COMPID
        ? offsetof(mavlink_message_t, incompat_flags) + size_t(state - MAVLINK_PARSE_STATE_GOT_LENGTH)
        : offsetof(mavlink_message_t, msgid) + size_t(state - MAVLINK_PARSE_STATE_GOT_COMPID);
}
static_assert(headerByteOffset(MAVLINK_PARSE_STATE_GOT_COMPAT_FLAGS) == offsetof(mavlink_message_t, seq), "seq");
static_assert(headerByteOffset(MAVLINK_PARSE_STATE_GOT_SYSID) == offsetof(mavlink_message_t, compid), "compid");
static_assert(headerByteOffset(MAVLINK_PARSE_STATE_GOT_MSGID2) == offsetof(mavlink_message_t, msgid) + 2, "msgid");

// The state after a header byte: the last one (the third id byte, or the only one in MAVLink 1)
// leads to the payload, or straight to the checksum when there is none.
inline mavlink_parse_state_t stateAfterHeaderByte(mavlink_parse_state_t state, uint8_t flags, uint8_t length)
{
    const bool last = state == MAVLINK_PARSE_STATE_GOT_MSGID2
        || (state == MAVLINK_PARSE_STATE_GOT_COMPID && (flags & MAVLINK_STATUS_FLAG_IN_MAVLINK1));
    if (!last) {
        return mavlink_parse_state_t(state + 1);
    }
    return length ? MAVLINK_PARSE_STATE_GOT_MSGID3 : MAVLINK_PARSE_STATE_GOT_PAYLOAD;
}

template <typename T> inline void storeAt(void* record, size_t offset, T value)
{
    std::memcpy(static_cast<unsigned char*>(record) + offset, &value, sizeof(value));
}

static_assert(
    offsetof(mavlink_status_t, packet_rx_drop_count) == offsetof(mavlink_status_t, packet_rx_success_count) + 2,
    "pair");
static_assert(offsetof(mavlink_status_t, current_rx_seq) == offsetof(mavlink_status_t, packet_idx) + 1, "pair");

// The copy-out after a byte that neither ends nor breaks a frame, so no error is counted. The
// success and drop counts are neighbours and go in one store (the drop count being 0).
// The channel fields are taken before the byte is stored: a byte store may alias anything, so
// reading them afterwards would make the compiler compute their address again.
struct QuietCopy {
    uint8_t rxSeq;
    uint16_t successCount;
    uint8_t flags;
    explicit QuietCopy(const mavlink_status_t& status)
        : rxSeq(uint8_t(status.current_rx_seq + 1))
        , successCount(status.packet_rx_success_count)
        , flags(status.flags)
    {
    }
    void report(uint8_t length, mavlink_parse_state_t state, uint8_t index, mavlink_message_t* r_message,
        mavlink_status_t* r_mavlink_status) const
    {
        if (r_message) {
            r_message->len = length;
        }
        if (r_mavlink_status) {
            r_mavlink_status->parse_state = state;
            // The index and sequence number go in one store built from the values in hand. Left
            // to itself the compiler pairs them by loading the channel's two bytes as one 16-bit
            // word, and that load, wider than the byte store of the index just before, cannot take
            // its value from the store buffer: it waits until the store retires, some fifteen
            // cycles on every payload byte.
            storeAt(r_mavlink_status, offsetof(mavlink_status_t, packet_idx), uint16_t(index | (rxSeq << 8)));
            storeAt(r_mavlink_status, offsetof(mavlink_status_t, packet_rx_success_count), uint32_t(successCount));
            r_mavlink_status->flags = flags;
        }
    }
};

} // namespace mavlink_detail

// Per-byte entry of the receive path: 1 when r_message holds a good frame, else 0. Bad CRC and bad
// signature count as parse errors; a failing 0xFD is taken as the start of the next frame.
// Inline because it runs once per received byte: the payload, header and signature bytes in the
// middle of a frame, most of the stream, are only stored. Everything else goes through the full
// state machine in mavlink_parse_byte_slow.
namespace mavlink_detail {
// The channel's records are reached only through `parser` (also by the slow path), which lets the
// compiler keep their fields in registers across the byte store; the out records are the caller's.
inline uint8_t parseByte(mavlink_channel_parser_t* __restrict parser, uint8_t c, mavlink_message_t* r_message,
    mavlink_status_t* r_mavlink_status)
{
    mavlink_status_t& status = parser->status;
    mavlink_message_t& rx = parser->rx;
    const mavlink_parse_state_t state = status.parse_state;
    const unsigned index = status.packet_idx;
    const uint8_t length = rx.len;
    // In the middle of a frame the last byte neither finished a frame nor counted an error, so
    // msg_received and parse_error are already 0 and need no store.
    if ((status.msg_received | status.parse_error) == 0) {
        if (state == MAVLINK_PARSE_STATE_GOT_MSGID3 && index < length) {
            const QuietCopy copy(status);
            reinterpret_cast<uint8_t*>(rx.payload64)[index] = c;
            status.packet_idx = uint8_t(index + 1);
            if (index + 1 < length) {
                copy.report(length, state, uint8_t(index + 1), r_message, r_mavlink_status);
            } else {
                status.parse_state = MAVLINK_PARSE_STATE_GOT_PAYLOAD;
                copy.report(length, MAVLINK_PARSE_STATE_GOT_PAYLOAD, uint8_t(index + 1), r_message, r_mavlink_status);
            }
            return 0;
        }
        if (unsigned(state - MAVLINK_PARSE_STATE_GOT_LENGTH)
                <= unsigned(MAVLINK_PARSE_STATE_GOT_MSGID2 - MAVLINK_PARSE_STATE_GOT_LENGTH)
            && !(state == MAVLINK_PARSE_STATE_GOT_LENGTH && (c & ~MAVLINK_IFLAG_MASK))) {
            const QuietCopy copy(status);
            reinterpret_cast<uint8_t*>(&rx)[headerByteOffset(state)] = c;
            const mavlink_parse_state_t next = stateAfterHeaderByte(state, copy.flags, length);
            status.parse_state = next;
            copy.report(length, next, uint8_t(index), r_message, r_mavlink_status);
            return 0;
        }
        if (state == MAVLINK_PARSE_STATE_GOT_STX && !(status.flags & MAVLINK_STATUS_FLAG_IN_MAVLINK1)) {
            const QuietCopy copy(status);
            rx.len = c;
            rx.msgid = 0; // its bytes arrive one by one
            status.packet_idx = 0;
            status.parse_state = MAVLINK_PARSE_STATE_GOT_LENGTH;
            copy.report(c, MAVLINK_PARSE_STATE_GOT_LENGTH, 0, r_message, r_mavlink_status);
            return 0;
        }
        const unsigned wait = status.signature_wait;
        if (state == MAVLINK_PARSE_STATE_SIGNATURE_WAIT && wait > 1 && wait <= MAVLINK_SIGNATURE_BLOCK_LEN) {
            const QuietCopy copy(status);
            rx.signature[MAVLINK_SIGNATURE_BLOCK_LEN - wait] = c;
            status.signature_wait = uint8_t(wait - 1);
            copy.report(length, state, uint8_t(index), r_message, r_mavlink_status);
            return 0;
        }
    }
    return mavlink_parse_byte_slow(parser, c, r_message, r_mavlink_status);
}
} // namespace mavlink_detail

inline uint8_t mavlink_parse_byte(
    uint8_t chan, uint8_t c, mavlink_message_t* r_message, mavlink_status_t* r_mavlink_status)
{
    return mavlink_detail::parseByte(&mavlink_channel_parsers[chan], c, r_message, r_mavlink_status);
}

// mavlink_parse_byte on a parser state of the caller's own instead of a channel's (no signing
// unless the caller sets it up), for readers of recorded streams.
inline uint8_t mavlink_parse_byte_on(
    mavlink_channel_parser_t* parser, uint8_t c, mavlink_message_t* r_message, mavlink_status_t* r_mavlink_status)
{
    return mavlink_detail::parseByte(parser, c, r_message, r_mavlink_status);
}

// A good frame taken whole from received bytes instead of byte by byte: when the parser is between
// frames (idle) and bytes[0] starts an unsigned frame that lies entirely within the `available`
// bytes, has only known flags and a good checksum, and the channel does not check signatures, the
// message is filled and the parser left exactly as feeding the frame's bytes to mavlink_parse_byte
// would (status, counters, sequence number). Returns the frame's length, or 0 when anything is
// otherwise: nothing is then changed but r_message, and the bytes are for mavlink_parse_byte.
size_t mavlink_parse_whole_frame(
    mavlink_channel_parser_t* parser, const uint8_t* bytes, size_t available, mavlink_message_t* r_message);

// Parses received bytes on a parser: whole frames at once where mavlink_parse_whole_frame takes
// them, the rest (frames cut across reads, garbage, broken or signed frames) byte by byte, with the
// same messages and the same parser state as feeding every byte to mavlink_parse_byte.
// onMessage(message, frameEnd) is called for every good frame, frameEnd just past its last byte
// among the bytes; parsing stops where it returns false.
template <typename OnMessage>
inline void mavlink_parse_bytes(mavlink_channel_parser_t* parser, const uint8_t* begin, const uint8_t* end,
    mavlink_message_t* message, OnMessage&& onMessage)
{
    const uint8_t* byte = begin;
    while (byte != end) {
        const uint8_t c = *byte;
        if ((c == MAVLINK_STX || c == MAVLINK_STX_MAVLINK1) && parser->status.parse_state <= MAVLINK_PARSE_STATE_IDLE) {
            const size_t length = mavlink_parse_whole_frame(parser, byte, size_t(end - byte), message);
            if (length) {
                byte += length;
                if (!onMessage(*message, byte)) {
                    return;
                }
                continue;
            }
        }
        byte++;
        if (mavlink_parse_byte_on(parser, c, message, nullptr) && !onMessage(*message, byte)) {
            return;
        }
    }
}

// Finishes an outgoing message whose payload and msgid are filled: header, sequence number,
// checksum and, on a signing channel, the signature. Returns the frame length.
uint16_t mavlink_complete_frame(mavlink_message_t* msg, uint8_t system_id, uint8_t component_id,
    mavlink_status_t* status, uint8_t min_length, uint8_t length, uint8_t crc_extra);

// Finishes again a finished message whose payload was changed in place (payload bytes past the old
// length must be zero): length, checksum and, for a signed message, the signature with the
// message's own link id and timestamp (the key from status). The header stays as it was, so the
// message keeps its sequence number and takes no new signing timestamp. Returns the frame length.
uint16_t mavlink_refinish_frame(mavlink_message_t* msg, const mavlink_status_t* status, uint8_t min_length,
    uint8_t length, uint8_t crc_extra);

// Wire bytes of a finished or received message; buf must hold MAVLINK_MAX_PACKET_LEN bytes.
uint16_t mavlink_frame_to_bytes(uint8_t* buf, const mavlink_message_t* msg);

bool mavlink_check_signature(
    mavlink_signing_record_t* signing, mavlink_signing_stream_table_t* signing_streams, const mavlink_message_t* msg);
