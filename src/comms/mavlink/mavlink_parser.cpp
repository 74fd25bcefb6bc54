// The per-channel MAVLink parser: the byte-by-byte state machine behind mavlink_parse_frame_char
// and mavlink_parse_byte. The inline part of mavlink_parse_byte (mavlink_wire.h) stores the bytes
// in the middle of a frame; the bytes that start, size, check and end a frame come here. A frame
// that arrived whole is taken in one go by mavlink_parse_whole_frame, to the same result.
//
// Threading: a channel's parser state is touched only by the receive path of the link that owns
// the channel.

#include "mavlink_crc_tables.h"
#include "mavlink_wire.h"

#include <algorithm>
#include <cstring>

mavlink_channel_parser_t mavlink_channel_parsers[MAVLINK_COMM_NUM_BUFFERS];

namespace {

inline uint8_t* payloadBytes(mavlink_message_t* msg)
{
    return reinterpret_cast<uint8_t*>(msg->payload64);
}

inline bool inMavlink1(const mavlink_status_t* status)
{
    return (status->flags & MAVLINK_STATUS_FLAG_IN_MAVLINK1) != 0;
}

// The readable payload length kept with a channel's receive buffer, or null for records the
// caller owns (whose frames are then copied out whole).
uint16_t* payloadExtentOf(const mavlink_message_t* rxmsg)
{
    for (auto& parser : mavlink_channel_parsers) {
        if (rxmsg == &parser.rx) {
            return &parser.payloadExtent;
        }
    }
    return nullptr;
}

void beginFrame(mavlink_message_t* rxmsg, mavlink_status_t* status, uint8_t c)
{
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

void takeLength(mavlink_message_t* rxmsg, mavlink_status_t* status, uint8_t c)
{
    rxmsg->len = c;
    rxmsg->msgid = 0; // its bytes arrive one by one
    status->packet_idx = 0;
    if (inMavlink1(status)) {
        rxmsg->incompat_flags = 0;
        rxmsg->compat_flags = 0;
        status->parse_state = MAVLINK_PARSE_STATE_GOT_COMPAT_FLAGS;
    } else {
        status->parse_state = MAVLINK_PARSE_STATE_GOT_LENGTH;
    }
}

void takeHeaderByte(mavlink_message_t* rxmsg, mavlink_status_t* status, uint8_t c)
{
    const mavlink_parse_state_t state = status->parse_state;
    if (state == MAVLINK_PARSE_STATE_GOT_LENGTH && (c & ~MAVLINK_IFLAG_MASK)) {
        // A flag this implementation does not understand: the frame cannot be parsed.
        rxmsg->incompat_flags = c;
        status->parse_error++;
        status->parse_state = MAVLINK_PARSE_STATE_IDLE;
        return;
    }
    reinterpret_cast<uint8_t*>(rxmsg)[mavlink_detail::headerByteOffset(state)] = c;
    status->parse_state = mavlink_detail::stateAfterHeaderByte(state, status->flags, rxmsg->len);
}

void takePayloadByte(mavlink_message_t* rxmsg, mavlink_status_t* status, uint8_t c)
{
    payloadBytes(rxmsg)[status->packet_idx++] = c;
    if (status->packet_idx == rxmsg->len) {
        status->parse_state = MAVLINK_PARSE_STATE_GOT_PAYLOAD;
    }
}

// The checksum's low byte: the frame is checksummed in one pass now that it is all in, and the
// payload is zero-filled up to the message's full length, so that short MAVLink 2 frames and
// MAVLink 1 frames of extended messages decode with zero extensions.
void takeChecksumLow(mavlink_message_t* rxmsg, mavlink_status_t* status, uint8_t c, uint16_t* payloadExtent)
{
    const mavlink_message_table_entry_t* entry = mavlink_get_message_entry(rxmsg->msgid);
    rxmsg->checksum = mavlink_crc::frameChecksum(rxmsg, inMavlink1(status), entry ? entry->crc_extra : 0);
    status->parse_state
        = (c == uint8_t(rxmsg->checksum)) ? MAVLINK_PARSE_STATE_GOT_CRC1 : MAVLINK_PARSE_STATE_GOT_BAD_CRC1;
    rxmsg->ck[0] = c;
    const uint8_t fullLength = entry ? entry->max_len : 0;
    // Eight bytes per store, up to 7 past the full length: still inside the payload words, and
    // bytes no reader looks at.
    static const uint64_t zero = 0;
    for (unsigned i = status->packet_idx; i < fullLength; i += 8) {
        std::memcpy(payloadBytes(rxmsg) + i, &zero, sizeof(zero));
    }
    if (payloadExtent) {
        *payloadExtent = std::max({ uint16_t(rxmsg->len), uint16_t(status->packet_idx), uint16_t(fullLength) });
    }
}

bool acceptedUnsigned(const mavlink_status_t* status, uint32_t msgid)
{
    const mavlink_accept_unsigned_t callback = status->signing->accept_unsigned_callback;
    return callback && callback(status, msgid);
}

// The checksum's high byte. True when the frame ends here, that is when it is unsigned.
bool takeChecksumHigh(mavlink_message_t* rxmsg, mavlink_status_t* status, uint8_t c)
{
    uint8_t result = (status->parse_state == MAVLINK_PARSE_STATE_GOT_BAD_CRC1 || c != uint8_t(rxmsg->checksum >> 8))
        ? MAVLINK_FRAMING_BAD_CRC
        : MAVLINK_FRAMING_OK;
    rxmsg->ck[1] = c;
    if (rxmsg->incompat_flags & MAVLINK_IFLAG_SIGNED) {
        status->parse_state = MAVLINK_PARSE_STATE_SIGNATURE_WAIT;
        status->signature_wait = MAVLINK_SIGNATURE_BLOCK_LEN;
        // A bad CRC is told at once; a good one is held back until the signature is in.
        status->msg_received = (result == MAVLINK_FRAMING_OK) ? uint8_t(MAVLINK_FRAMING_INCOMPLETE) : result;
        return false;
    }
    if (status->signing && result == MAVLINK_FRAMING_OK && !acceptedUnsigned(status, rxmsg->msgid)) {
        result = MAVLINK_FRAMING_BAD_SIGNATURE;
    }
    status->msg_received = result;
    status->parse_state = MAVLINK_PARSE_STATE_IDLE;
    return true;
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

// A signature byte. True when the frame ends here.
bool takeSignatureByte(mavlink_message_t* rxmsg, mavlink_status_t* status, uint8_t c)
{
    rxmsg->signature[MAVLINK_SIGNATURE_BLOCK_LEN - status->signature_wait] = c;
    status->signature_wait--;
    if (status->signature_wait != 0) {
        return false;
    }
    finishSignedFrame(rxmsg, status);
    status->parse_state = MAVLINK_PARSE_STATE_IDLE;
    return true;
}

static_assert(offsetof(mavlink_message_t, magic) == sizeof(mavlink_message_t::checksum), "header copy");

// Copies a finished frame out: the header, the payload as far as a reader may look (the received
// bytes and the zero-filled rest of the message), the checksum bytes and the signature. Payload
// words beyond that keep what they held, which spares copying the whole 296-byte record per frame.
// The checksum and its bytes were stored a byte or two ago, so they are copied at the width they
// were stored: a wider load over them would wait for those stores to retire.
void copyFrame(mavlink_message_t* out, const mavlink_message_t* rxmsg, uint16_t payloadExtent)
{
    out->checksum = rxmsg->checksum;
    std::memcpy(&out->magic, &rxmsg->magic, offsetof(mavlink_message_t, payload64) - offsetof(mavlink_message_t, magic));
    std::memcpy(out->payload64, rxmsg->payload64, (size_t(payloadExtent) + 7) & ~size_t(7));
    out->ck[0] = rxmsg->ck[0];
    out->ck[1] = rxmsg->ck[1];
    std::memcpy(out->signature, rxmsg->signature, sizeof(out->signature));
}

void copyStatusOut(const mavlink_status_t* status, mavlink_status_t* out)
{
    out->parse_state = status->parse_state;
    out->packet_idx = status->packet_idx;
    out->current_rx_seq = uint8_t(status->current_rx_seq + 1);
    out->packet_rx_success_count = status->packet_rx_success_count;
    out->packet_rx_drop_count = status->parse_error;
    out->flags = status->flags;
}

// The state machine of mavlink_parse_frame_char, with every byte's accounting and copy-out.
uint8_t parseFrameChar(mavlink_message_t* rxmsg, mavlink_status_t* status, uint8_t c, mavlink_message_t* r_message,
    mavlink_status_t* r_mavlink_status, uint16_t* payloadExtent)
{
    status->msg_received = MAVLINK_FRAMING_INCOMPLETE;
    bool frameEnds = false;

    switch (status->parse_state) {
    case MAVLINK_PARSE_STATE_UNINIT:
    case MAVLINK_PARSE_STATE_IDLE:
        if (c == MAVLINK_STX || c == MAVLINK_STX_MAVLINK1) {
            beginFrame(rxmsg, status, c);
        }
        break;
    case MAVLINK_PARSE_STATE_GOT_STX:
        takeLength(rxmsg, status, c);
        break;
    case MAVLINK_PARSE_STATE_GOT_LENGTH:
    case MAVLINK_PARSE_STATE_GOT_INCOMPAT_FLAGS:
    case MAVLINK_PARSE_STATE_GOT_COMPAT_FLAGS:
    case MAVLINK_PARSE_STATE_GOT_SEQ:
    case MAVLINK_PARSE_STATE_GOT_SYSID:
    case MAVLINK_PARSE_STATE_GOT_COMPID:
    case MAVLINK_PARSE_STATE_GOT_MSGID1:
    case MAVLINK_PARSE_STATE_GOT_MSGID2:
        takeHeaderByte(rxmsg, status, c);
        break;
    case MAVLINK_PARSE_STATE_GOT_MSGID3:
        takePayloadByte(rxmsg, status, c);
        break;
    case MAVLINK_PARSE_STATE_GOT_PAYLOAD:
        takeChecksumLow(rxmsg, status, c, payloadExtent);
        break;
    case MAVLINK_PARSE_STATE_GOT_CRC1:
    case MAVLINK_PARSE_STATE_GOT_BAD_CRC1:
        frameEnds = takeChecksumHigh(rxmsg, status, c);
        break;
    case MAVLINK_PARSE_STATE_SIGNATURE_WAIT:
        frameEnds = takeSignatureByte(rxmsg, status, c);
        break;
    }

    if (frameEnds && r_message) {
        if (payloadExtent) {
            copyFrame(r_message, rxmsg, *payloadExtent);
        } else {
            std::memcpy(r_message, rxmsg, sizeof(mavlink_message_t));
        }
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
    return parseFrameChar(rxmsg, status, c, r_message, r_mavlink_status, payloadExtentOf(rxmsg));
}

uint8_t mavlink_parse_byte_slow(
    mavlink_channel_parser_t* parser, uint8_t c, mavlink_message_t* r_message, mavlink_status_t* r_mavlink_status)
{
    mavlink_status_t* status = &parser->status;
    mavlink_message_t* rxmsg = &parser->rx;

    // Bytes that neither end a frame nor follow the end of one leave no result or error to
    // account for: a lean path for the length, the last payload byte and the checksum's low byte.
    if ((status->msg_received | status->parse_error) == 0) {
        bool quiet = true;
        switch (status->parse_state) {
        case MAVLINK_PARSE_STATE_GOT_STX:
            takeLength(rxmsg, status, c);
            break;
        case MAVLINK_PARSE_STATE_GOT_MSGID3:
            takePayloadByte(rxmsg, status, c);
            break;
        case MAVLINK_PARSE_STATE_GOT_PAYLOAD:
            takeChecksumLow(rxmsg, status, c, &parser->payloadExtent);
            break;
        default:
            quiet = false;
            break;
        }
        if (quiet) {
            const mavlink_detail::QuietCopy copy(*status);
            copy.report(rxmsg->len, status->parse_state, status->packet_idx, r_message, r_mavlink_status);
            return 0;
        }
    }

    const uint8_t result = parseFrameChar(rxmsg, status, c, r_message, r_mavlink_status, &parser->payloadExtent);
    if (result == MAVLINK_FRAMING_OK) {
        return 1;
    }
    if (result == MAVLINK_FRAMING_BAD_CRC || result == MAVLINK_FRAMING_BAD_SIGNATURE) {
        status->parse_error++;
        status->msg_received = MAVLINK_FRAMING_INCOMPLETE;
        status->parse_state = MAVLINK_PARSE_STATE_IDLE;
        // After a bad checksum the frame's length may have been wrong, so its last byte may be the
        // start of the next frame. A frame refused for its signature passed its checksum: it ended
        // exactly here, and taking a 0xFD in its signature or checksum for a start would lose the
        // frame that follows (one refused frame in 256).
        if (c == MAVLINK_STX && result == MAVLINK_FRAMING_BAD_CRC) {
            status->parse_state = MAVLINK_PARSE_STATE_GOT_STX;
            status->flags &= uint8_t(~MAVLINK_STATUS_FLAG_IN_MAVLINK1);
            rxmsg->magic = MAVLINK_STX;
            rxmsg->len = 0;
            mavlink_crc_init(&rxmsg->checksum);
        }
    }
    return 0;
}

namespace {

// The header of a whole frame into the message, as the state machine stores it byte by byte.
void takeWholeHeader(mavlink_message_t* msg, const uint8_t* bytes, bool mavlink1)
{
    msg->magic = bytes[0];
    msg->len = bytes[1];
    msg->incompat_flags = 0;
    if (mavlink1) {
        msg->compat_flags = 0;
        msg->seq = bytes[2];
        msg->sysid = bytes[3];
        msg->compid = bytes[4];
        msg->msgid = bytes[5];
    } else {
        msg->compat_flags = bytes[3];
        msg->seq = bytes[4];
        msg->sysid = bytes[5];
        msg->compid = bytes[6];
        msg->msgid = uint32_t(bytes[7]) | (uint32_t(bytes[8]) << 8) | (uint32_t(bytes[9]) << 16);
    }
}

// The channel as the last byte of a good unsigned frame leaves it.
void finishWholeFrame(mavlink_status_t* status, const mavlink_message_t* msg, bool mavlink1)
{
    if (mavlink1) {
        status->flags |= MAVLINK_STATUS_FLAG_IN_MAVLINK1;
    } else {
        status->flags &= uint8_t(~MAVLINK_STATUS_FLAG_IN_MAVLINK1);
    }
    status->parse_state = MAVLINK_PARSE_STATE_IDLE;
    status->msg_received = MAVLINK_FRAMING_OK;
    status->parse_error = 0;
    status->packet_idx = msg->len;
    status->current_rx_seq = msg->seq;
    if (status->packet_rx_success_count == 0) {
        status->packet_rx_drop_count = 0;
    }
    status->packet_rx_success_count++;
}

} // namespace

size_t mavlink_parse_whole_frame(
    mavlink_channel_parser_t* parser, const uint8_t* bytes, size_t available, mavlink_message_t* r_message)
{
    mavlink_status_t* status = &parser->status;
    constexpr size_t shortestFrame = MAVLINK_CORE_HEADER_MAVLINK1_LEN + 1 + MAVLINK_NUM_CHECKSUM_BYTES;
    // A signing channel decides on every frame with its callback or signature check: the state
    // machine's business.
    if (status->signing || available < shortestFrame) {
        return 0;
    }
    const bool mavlink1 = bytes[0] == MAVLINK_STX_MAVLINK1;
    const size_t length = bytes[1];
    const size_t headerLength = mavlink1 ? MAVLINK_CORE_HEADER_MAVLINK1_LEN + 1 : MAVLINK_NUM_HEADER_BYTES;
    const size_t frameLength = headerLength + length + MAVLINK_NUM_CHECKSUM_BYTES;
    // Unknown flags are a parse error, and a signed frame waits for its signature.
    if (available < frameLength || (!mavlink1 && bytes[2] != 0)) {
        return 0;
    }
    takeWholeHeader(r_message, bytes, mavlink1);
    std::memcpy(payloadBytes(r_message), bytes + headerLength, length);
    // The checksum as the state machine computes it, over the record.
    const mavlink_message_table_entry_t* entry = mavlink_get_message_entry(r_message->msgid);
    const uint16_t checksum = mavlink_crc::frameChecksum(r_message, mavlink1, entry ? entry->crc_extra : 0);
    const uint8_t* const ck = bytes + headerLength + length;
    if (ck[0] != uint8_t(checksum) || ck[1] != uint8_t(checksum >> 8)) {
        return 0;
    }
    r_message->checksum = checksum;
    r_message->ck[0] = ck[0];
    r_message->ck[1] = ck[1];
    // Zeros up to the full length, as the state machine fills its record (eight bytes per store,
    // as there).
    static const uint64_t zero = 0;
    const unsigned fullLength = entry ? entry->max_len : 0;
    for (unsigned i = unsigned(length); i < fullLength; i += 8) {
        std::memcpy(payloadBytes(r_message) + i, &zero, sizeof(zero));
    }
    finishWholeFrame(status, r_message, mavlink1);
    return frameLength;
}
