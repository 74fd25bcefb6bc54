#pragma once

// Descriptions of every message of the dialect and its fields in wire order, for code that shows
// or decodes messages generically (inspector, charts, tests).

#include "mavlink_message_count.h"

#include <cstdint>

typedef enum {
    MAVLINK_TYPE_CHAR = 0,
    MAVLINK_TYPE_UINT8_T,
    MAVLINK_TYPE_INT8_T,
    MAVLINK_TYPE_UINT16_T,
    MAVLINK_TYPE_INT16_T,
    MAVLINK_TYPE_UINT32_T,
    MAVLINK_TYPE_INT32_T,
    MAVLINK_TYPE_UINT64_T,
    MAVLINK_TYPE_INT64_T,
    MAVLINK_TYPE_FLOAT,
    MAVLINK_TYPE_DOUBLE
} mavlink_field_type_t;

typedef struct {
    const char* name;
    mavlink_field_type_t type;
    uint8_t array_length;  // 0 for a single value
    uint8_t wire_offset;
    uint8_t extension;     // 1 for a MAVLink 2 extension field
    const char* units;
    const char* enum_name;
} mavlink_field_info_t;

typedef struct {
    uint32_t msgid;
    const char* name;
    uint8_t num_fields;
    const mavlink_field_info_t* fields;
} mavlink_message_info_t;

// Sorted by message id like mavlink_message_table.
extern const mavlink_message_info_t mavlink_message_infos[MAVLINK_MESSAGE_COUNT];

// Description of a message id, or null.
const mavlink_message_info_t* mavlink_get_message_info(uint32_t msgid);
