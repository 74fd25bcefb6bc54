#pragma once

// The extended parameters of a test vehicle's camera component (TestVehicleCamera::params()): it
// answers PARAM_EXT_REQUEST_LIST with a PARAM_EXT_VALUE per parameter, PARAM_EXT_REQUEST_READ (by
// name or index) with one PARAM_EXT_VALUE, and PARAM_EXT_SET with a PARAM_EXT_ACK, storing the value
// when it accepts it. Values are held as the 128-byte field with its MAV_PARAM_EXT_TYPE, as sent.
// Chosen values can be dropped, the answers to a parameter's writes scripted, every request is
// recorded with its time, and values or acknowledgements can be sent on cue (also malformed ones).
//
//   camera.params().setParam("CAM_EV", 9, TestVehicleCameraParams::number(0.5f));
//   camera.params().dropValue("CAM_EV", 1, 2);            // its first two values are not sent
//   camera.params().scriptSet("CAM_EV", { 3, noAnswer }); // in progress, then silence; accepted after
//   camera.params().receivedOf(323, "CAM_EV")             // the PARAM_EXT_SETs for it
//
// Threading: GUI thread only, like its vehicle.

#include "mavlink_types.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QtEndian>

#include <cstdint>

class TestVehicle;

class TestVehicleCameraParams : public QObject
{
    Q_OBJECT

public:
    static constexpr int noAnswer = -1; // a scripted write that gets no PARAM_EXT_ACK

    struct Request {
        qint64 msecs = 0; // since the vehicle's start()
        uint32_t messageId = 0; // 320 read, 321 list, 323 set
        uint8_t targetSystem = 0;
        uint8_t targetComponent = 0;
        QByteArray paramId; // the 16 bytes as received
        int16_t paramIndex = 0; // reads
        QByteArray value; // sets: the 128 bytes as received
        uint8_t paramType = 0; // sets
        QByteArray name() const; // the id up to its first NUL
    };

    TestVehicleCameraParams(TestVehicle& vehicle, uint8_t componentId, QObject* parent = nullptr);
    ~TestVehicleCameraParams() override;

    // A number as the start of a field, little-endian, the rest zero.
    template <typename T> static QByteArray number(T value)
    {
        QByteArray field(128, '\0');
        qToLittleEndian(value, field.data());
        return field;
    }
    // A field with these bytes at its start (cut to 128), the rest zero.
    static QByteArray field(const QByteArray& bytes);

    // Added or replaced; the list request answers in the order of adding.
    void setParam(const QByteArray& name, uint8_t type, const QByteArray& value);
    QByteArray value(const QByteArray& name) const;
    uint8_t type(const QByteArray& name) const;

    // The nth (1-based) PARAM_EXT_VALUE of that parameter, and the count-1 after it, are not sent.
    void dropValue(const QByteArray& name, int nth, int count = 1);
    // The answers to the next writes of a parameter, one per PARAM_EXT_SET: a PARAM_ACK result or
    // noAnswer; PARAM_ACK_ACCEPTED once they run out. Only an accepted write is stored; every
    // acknowledgement carries the value then held.
    void scriptSet(const QByteArray& name, const QList<int>& answers);

    void sendValue(const QByteArray& paramId, uint8_t type, const QByteArray& value);
    void sendAck(const QByteArray& paramId, uint8_t type, const QByteArray& value, uint8_t result);

    const QList<Request>& received() const { return _received; }
    QList<Request> receivedOf(uint32_t messageId, const QByteArray& name = QByteArray()) const;
    void clearReceived() { _received.clear(); }

private:
    struct Param {
        QByteArray name;
        uint8_t type = 0;
        QByteArray value;
    };
    struct Drop {
        int skip = 0;
        int remaining = 0;
    };

    void _messageReceived(const mavlink_message_t& message);
    bool _addressedHere(uint8_t targetSystem, uint8_t targetComponent) const;
    int _indexOf(const QByteArray& name) const;
    // Sends the parameter's value unless a drop rule takes it.
    void _answerValue(int index);
    void _answerSet(const Request& request);

    TestVehicle& _vehicle;
    uint8_t _componentId = 100;
    QList<Param> _params;
    QHash<QByteArray, Drop> _drops;
    QHash<QByteArray, QList<int>> _setScripts;
    QList<Request> _received;
};
