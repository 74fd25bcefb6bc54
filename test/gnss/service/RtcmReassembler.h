#pragma once

// A vehicle's side of GPS_RTCM_DATA, as the message definitions describe it: an unfragmented
// message is flushed as it is; fragments of one sequence id collect by fragment id, and the buffer
// is flushed when all four are there or when every fragment before the first short one is.

#include "TestVehicle.h"
#include "msgs/gps_rtcm_data.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>

class RtcmReassembler
{
public:
    void add(const mavlink_message_t& message)
    {
        mavlink_gps_rtcm_data_t data {};
        mavlink_decode_gps_rtcm_data(&message, &data);
        const QByteArray bytes(reinterpret_cast<const char*>(data.data), data.len);
        flags << data.flags;
        if (!(data.flags & 1)) {
            complete << bytes;
            _reset(-1);
            return;
        }
        const int fragment = (data.flags >> 1) & 3;
        const int sequence = data.flags >> 3;
        if (sequence != _sequence) {
            _reset(sequence);
        }
        _parts[fragment] = bytes;
        _present |= 1 << fragment;
        QByteArray buffer;
        for (int i = 0; i < 4; ++i) {
            if (!(_present & (1 << i))) {
                return;
            }
            buffer += _parts[i];
            if (_parts[i].size() < 180 || i == 3) {
                complete << buffer;
                _reset(-1);
                return;
            }
        }
    }

    static RtcmReassembler of(const TestVehicle& vehicle)
    {
        RtcmReassembler reassembler;
        for (const TestVehicle::Frame& frame : vehicle.receivedOf(MAVLINK_MSG_ID_GPS_RTCM_DATA)) {
            reassembler.add(frame.message);
        }
        return reassembler;
    }

    QList<QByteArray> complete;
    QList<uint8_t> flags;

private:
    void _reset(int sequence)
    {
        _sequence = sequence;
        _present = 0;
        for (QByteArray& part : _parts) {
            part.clear();
        }
    }

    QByteArray _parts[4];
    int _present = 0;
    int _sequence = -1;
};
