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
// for the inline per-byte entry below.
extern mavlink_status_t mavlink_channel_status_table[MAVLINK_COMM_NUM_BUFFERS];
extern mavlink_message_t mavlink_channel_rx_table[MAVLINK_COMM_NUM_BUFFERS];

// The full per-byte state machine of mavlink_parse_byte.
uint8_t mavlink_parse_byte_slow(uint8_t chan, uint8_t c, mavlink_message_t* r_message, mavlink_status_t* r_mavlink_status);

// Per-byte entry of the receive path: 1 when r_message holds a good frame, else 0. Bad CRC and bad
// signature count as parse errors; a failing 0xFD is taken as the start of the next frame.
// Inline because it runs once per received byte: payload bytes and the plain header bytes are
// stored here, everything else goes through the full state machine.
inline uint8_t mavlink_parse_byte(uint8_t chan, uint8_t c, mavlink_message_t* r_message,
                                  mavlink_status_t* r_mavlink_status)
{
    mavlink_status_t* const status = &mavlink_channel_status_table[chan];
    mavlink_message_t* const rxmsg = &mavlink_channel_rx_table[chan];
    // Everything is read before anything is written: the out records may be anywhere.
    const mavlink_parse_state_t state = status->parse_state;
    const uint8_t index = status->packet_idx;
    const uint8_t length = rxmsg->len;
    const uint8_t rxSeq = status->current_rx_seq;
    const uint16_t successCount = status->packet_rx_success_count;
    const uint8_t parseErrors = status->parse_error;
    const uint8_t flags = status->flags;
    mavlink_parse_state_t next;

    if (state == MAVLINK_PARSE_STATE_GOT_MSGID3 && index + 1 < length) {
        reinterpret_cast<uint8_t*>(rxmsg->payload64)[index] = c;
        status->packet_idx = uint8_t(index + 1);
        next = state;
    } else if (state >= MAVLINK_PARSE_STATE_GOT_INCOMPAT_FLAGS && state <= MAVLINK_PARSE_STATE_GOT_SEQ) {
        // compat_flags, seq and sysid follow one another in the record as on the wire.
        (&rxmsg->compat_flags)[state - MAVLINK_PARSE_STATE_GOT_INCOMPAT_FLAGS] = c;
        next = mavlink_parse_state_t(state + 1);
        status->parse_state = next;
    } else {
        return mavlink_parse_byte_slow(chan, c, r_message, r_mavlink_status);
    }
    status->msg_received = MAVLINK_FRAMING_INCOMPLETE;
    status->parse_error = 0;
    if (r_message) {
        r_message->len = length;
    }
    if (r_mavlink_status) {
        r_mavlink_status->parse_state = next;
        r_mavlink_status->packet_idx = status->packet_idx;
        r_mavlink_status->current_rx_seq = uint8_t(rxSeq + 1);
        r_mavlink_status->packet_rx_success_count = successCount;
        r_mavlink_status->packet_rx_drop_count = parseErrors;
        r_mavlink_status->flags = flags;
    }
    return 0;
}

// Finishes an outgoing message whose payload and msgid are filled: header, sequence number,
// checksum and, on a signing channel, the signature. Returns the frame length.
uint16_t mavlink_complete_frame(mavlink_message_t* msg, uint8_t system_id, uint8_t component_id,
                                mavlink_status_t* status, uint8_t min_length, uint8_t length, uint8_t crc_extra);

// Wire bytes of a finished or received message; buf must hold MAVLINK_MAX_PACKET_LEN bytes.
uint16_t mavlink_frame_to_bytes(uint8_t* buf, const mavlink_message_t* msg);

bool mavlink_check_signature(mavlink_signing_record_t* signing, mavlink_signing_stream_table_t* signing_streams,
                             const mavlink_message_t* msg);
