#pragma once

// Small helpers shared by the wire-layer tests: fresh channels, frames as bytes, feeding bytes.

#include "mavlink_wire.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>

#include <cstring>

namespace MAVLinkTestHelpers {

// Channel state is process-wide; every test starts from a clean channel.
inline void resetChannel(uint8_t chan)
{
    mavlink_status_t* status = mavlink_get_channel_status(chan);
    std::memset(status, 0, sizeof(*status));
    std::memset(mavlink_channel_rx_buffer(chan), 0, sizeof(mavlink_message_t));
    std::memset(mavlink_channel_signing_record(chan), 0, sizeof(mavlink_signing_record_t));
}

inline void resetSigningStreams()
{
    std::memset(mavlink_signing_stream_table(), 0, sizeof(mavlink_signing_stream_table_t));
}

inline QByteArray frameBytes(const mavlink_message_t& msg)
{
    uint8_t buf[MAVLINK_MAX_PACKET_LEN];
    const uint16_t n = mavlink_frame_to_bytes(buf, &msg);
    return QByteArray(reinterpret_cast<const char*>(buf), n);
}

struct FeedResult {
    QList<mavlink_message_t> messages;
    int parseErrors = 0;  // bad CRC, bad signature and dropped frames, as reported by the status copies
};

inline FeedResult feed(uint8_t chan, const QByteArray& bytes)
{
    FeedResult result;
    mavlink_message_t msg;
    mavlink_status_t status;
    for (char c : bytes) {
        if (mavlink_parse_byte(chan, uint8_t(c), &msg, &status)) {
            result.messages.append(msg);
        }
        result.parseErrors += status.packet_rx_drop_count;
    }
    result.parseErrors += mavlink_get_channel_status(chan)->parse_error;
    return result;
}

// A raw MAVLink 2 frame with an arbitrary payload, checksummed with the given CRC extra.
inline QByteArray rawFrameV2(uint32_t msgid, const QByteArray& payload, uint8_t crcExtra, uint8_t incompatFlags = 0,
                             uint8_t seq = 0, uint8_t sysid = 1, uint8_t compid = 1)
{
    QByteArray f;
    f.append(char(MAVLINK_STX));
    f.append(char(payload.size()));
    f.append(char(incompatFlags));
    f.append(char(0));
    f.append(char(seq));
    f.append(char(sysid));
    f.append(char(compid));
    f.append(char(msgid & 0xFF));
    f.append(char((msgid >> 8) & 0xFF));
    f.append(char((msgid >> 16) & 0xFF));
    f.append(payload);
    uint16_t crc = mavlink_crc_calculate(reinterpret_cast<const uint8_t*>(f.constData()) + 1, size_t(f.size() - 1));
    mavlink_crc_accumulate(crcExtra, &crc);
    f.append(char(crc & 0xFF));
    f.append(char(crc >> 8));
    return f;
}

} // namespace MAVLinkTestHelpers
