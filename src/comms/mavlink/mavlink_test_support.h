#pragma once

// Encode and decode of every message of the dialect through one signature, so tests can walk
// the whole message set.

#include "mavlink_message_count.h"
#include "mavlink_types.h"

typedef struct {
    uint32_t msgid;
    size_t struct_size;
    uint16_t (*encode)(uint8_t system_id, uint8_t component_id, uint8_t chan, mavlink_message_t* msg, const void* s);
    void (*decode)(const mavlink_message_t* msg, void* s);
} mavlink_test_codec_t;

extern const mavlink_test_codec_t mavlink_test_codecs[MAVLINK_MESSAGE_COUNT];
