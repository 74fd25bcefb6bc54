#pragma once

// Forwards each RTCM3 message of the base receiver to every vehicle as GPS_RTCM_DATA: a message
// of up to 180 bytes goes whole; a longer one in fragments of 180 bytes (fragment ids 0 to 3),
// the buffer ending with a fragment shorter than 180, an empty one where the message fills its
// last fragment, since a vehicle flushes its buffer only on four fragments or on a short one. A
// message the four fragments cannot carry (above 720 bytes) is dropped and counted: fragment ids
// have two bits, and a fifth fragment would overwrite the first at the vehicle.
//
// Threading: GUI thread only (it reads the vehicle list).

#include <QtCore/QByteArrayView>
#include <QtCore/QObject>

#include <cstdint>

class RTCMMavlink : public QObject
{
    Q_OBJECT

public:
    explicit RTCMMavlink(QObject* parent = nullptr);

    int droppedMessages() const { return _droppedMessages; }

    static constexpr int fragmentLength = 180;
    static constexpr int maxFragments = 4;
    static constexpr int maxMessageLength = fragmentLength * maxFragments;

public slots:
    void RTCMDataUpdate(QByteArrayView data);

private:
    void _sendMessageToVehicles(uint8_t flags, QByteArrayView piece);

    uint8_t _sequenceId = 0; // per message; its low five bits reach the flags
    int _droppedMessages = 0;
};
