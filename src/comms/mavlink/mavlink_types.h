#pragma once

// Records of the MAVLink wire layer: the decoded message, the per-channel parser status, the
// signing record and stream table, and the message table entry. Plain structures shared by the
// generated message code and the hand-written framing in mavlink_wire.cpp.

#include <cstddef>
#include <cstdint>

#if defined(__BYTE_ORDER__) && (__BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__)
#error "The MAVLink wire layer copies payload fields in host order and needs a little-endian host."
#endif

#define MAVLINK_COMM_NUM_BUFFERS 16
#define MAVLINK_MAX_PAYLOAD_LEN 255
#define MAVLINK_CORE_HEADER_LEN 9
#define MAVLINK_CORE_HEADER_MAVLINK1_LEN 5
#define MAVLINK_NUM_HEADER_BYTES (MAVLINK_CORE_HEADER_LEN + 1)
#define MAVLINK_NUM_CHECKSUM_BYTES 2
#define MAVLINK_SIGNATURE_BLOCK_LEN 13
#define MAVLINK_MAX_PACKET_LEN \
    (MAVLINK_MAX_PAYLOAD_LEN + MAVLINK_NUM_HEADER_BYTES + MAVLINK_NUM_CHECKSUM_BYTES + MAVLINK_SIGNATURE_BLOCK_LEN)

#define MAVLINK_STX 0xFD
#define MAVLINK_STX_MAVLINK1 0xFE

#define MAVLINK_IFLAG_SIGNED 0x01
#define MAVLINK_IFLAG_MASK 0x01

#define MAVLINK_STATUS_FLAG_IN_MAVLINK1 0x01
#define MAVLINK_STATUS_FLAG_OUT_MAVLINK1 0x02

#define MAVLINK_SIGNING_FLAG_SIGN_OUTGOING 0x01
#define MAVLINK_MAX_SIGNING_STREAMS 16

#define MAVLINK_MSG_ENTRY_FLAG_HAVE_TARGET_SYSTEM 0x01
#define MAVLINK_MSG_ENTRY_FLAG_HAVE_TARGET_COMPONENT 0x02

typedef enum {
    MAVLINK_COMM_0, MAVLINK_COMM_1, MAVLINK_COMM_2, MAVLINK_COMM_3,
    MAVLINK_COMM_4, MAVLINK_COMM_5, MAVLINK_COMM_6, MAVLINK_COMM_7,
    MAVLINK_COMM_8, MAVLINK_COMM_9, MAVLINK_COMM_10, MAVLINK_COMM_11,
    MAVLINK_COMM_12, MAVLINK_COMM_13, MAVLINK_COMM_14, MAVLINK_COMM_15
} mavlink_channel_t;

typedef struct __mavlink_message {
    uint16_t checksum;       // CRC as computed over the frame
    uint8_t magic;           // MAVLINK_STX or MAVLINK_STX_MAVLINK1
    uint8_t len;             // payload length on the wire
    uint8_t incompat_flags;  // bit 0: signed
    uint8_t compat_flags;
    uint8_t seq;
    uint8_t sysid;
    uint8_t compid;
    uint32_t msgid;          // 24 bits used
    uint64_t payload64[(MAVLINK_MAX_PAYLOAD_LEN + MAVLINK_NUM_CHECKSUM_BYTES + 7) / 8];
    uint8_t ck[2];           // checksum bytes as received, low first
    uint8_t signature[MAVLINK_SIGNATURE_BLOCK_LEN];
} mavlink_message_t;

#define _MAV_PAYLOAD(msg) (reinterpret_cast<const char*>(&((msg)->payload64[0])))
#define _MAV_PAYLOAD_NON_CONST(msg) (reinterpret_cast<char*>(&((msg)->payload64[0])))

typedef enum {
    MAVLINK_PARSE_STATE_UNINIT = 0,
    MAVLINK_PARSE_STATE_IDLE,
    MAVLINK_PARSE_STATE_GOT_STX,
    MAVLINK_PARSE_STATE_GOT_LENGTH,
    MAVLINK_PARSE_STATE_GOT_INCOMPAT_FLAGS,
    MAVLINK_PARSE_STATE_GOT_COMPAT_FLAGS,
    MAVLINK_PARSE_STATE_GOT_SEQ,
    MAVLINK_PARSE_STATE_GOT_SYSID,
    MAVLINK_PARSE_STATE_GOT_COMPID,
    MAVLINK_PARSE_STATE_GOT_MSGID1,
    MAVLINK_PARSE_STATE_GOT_MSGID2,
    MAVLINK_PARSE_STATE_GOT_MSGID3,
    MAVLINK_PARSE_STATE_GOT_PAYLOAD,
    MAVLINK_PARSE_STATE_GOT_CRC1,
    MAVLINK_PARSE_STATE_GOT_BAD_CRC1,
    MAVLINK_PARSE_STATE_SIGNATURE_WAIT
} mavlink_parse_state_t;

typedef enum {
    MAVLINK_FRAMING_INCOMPLETE = 0,
    MAVLINK_FRAMING_OK = 1,
    MAVLINK_FRAMING_BAD_CRC = 2,
    MAVLINK_FRAMING_BAD_SIGNATURE = 3
} mavlink_framing_t;

typedef enum {
    MAVLINK_SIGNING_STATUS_NONE = 0,
    MAVLINK_SIGNING_STATUS_OK = 1,
    MAVLINK_SIGNING_STATUS_BAD_SIGNATURE = 2,
    MAVLINK_SIGNING_STATUS_NO_STREAMS = 3,
    MAVLINK_SIGNING_STATUS_TOO_MANY_STREAMS = 4,
    MAVLINK_SIGNING_STATUS_OLD_TIMESTAMP = 5,
    MAVLINK_SIGNING_STATUS_REPLAY = 6
} mavlink_signing_status_t;

struct __mavlink_status;

// Decides whether a frame that is unsigned, or fails its signature check, is accepted anyway.
typedef bool (*mavlink_accept_unsigned_t)(const struct __mavlink_status* status, uint32_t msgid);

typedef struct __mavlink_signing_record {
    uint8_t flags;                  // MAVLINK_SIGNING_FLAG_SIGN_OUTGOING
    uint8_t link_id;                // written into every signature produced on the channel
    uint64_t timestamp;             // low 48 bits, 10 µs units: the next signed frame's timestamp
    uint8_t secret_key[32];
    mavlink_accept_unsigned_t accept_unsigned_callback;
    mavlink_signing_status_t last_status;
} mavlink_signing_record_t;

typedef struct __mavlink_signing_stream_table {
    uint16_t num_signing_streams;
    struct __mavlink_signing_stream {
        uint8_t link_id;
        uint8_t sysid;
        uint8_t compid;
        uint8_t timestamp_bytes[6];  // last accepted timestamp, little-endian
    } stream[MAVLINK_MAX_SIGNING_STREAMS];
} mavlink_signing_stream_table_t;

typedef struct __mavlink_status {
    uint8_t msg_received;            // mavlink_framing_t of the last byte
    uint8_t buffer_overrun;
    uint8_t parse_error;             // errors since the last byte was processed
    mavlink_parse_state_t parse_state;
    uint8_t packet_idx;
    uint8_t current_rx_seq;
    uint8_t current_tx_seq;
    uint16_t packet_rx_success_count;
    uint16_t packet_rx_drop_count;
    uint8_t flags;                   // MAVLINK_STATUS_FLAG_*
    uint8_t signature_wait;
    mavlink_signing_record_t* signing;
    mavlink_signing_stream_table_t* signing_streams;
} mavlink_status_t;

typedef struct __mavlink_message_table_entry {
    uint32_t msgid;
    uint8_t crc_extra;
    uint8_t min_len;   // MAVLink 1 length: fields without extensions
    uint8_t max_len;   // full length with extensions
    uint8_t flags;     // MAVLINK_MSG_ENTRY_FLAG_*
    uint8_t target_system_ofs;
    uint8_t target_component_ofs;
} mavlink_message_table_entry_t;

typedef struct __mavlink_system {
    uint8_t sysid;
    uint8_t compid;
} mavlink_system_t;
