#pragma once

// The test vehicle's parameter responder, one parameter set for the vehicle's component:
// PARAM_REQUEST_LIST sends every PARAM_VALUE in index order (intervalMsecs apart, 0: at once),
// PARAM_REQUEST_READ answers one by name or index, PARAM_SET stores the value and echoes it.
// Values travel in PARAM_VALUE's float field as the test gives them; setInt stores an integer
// bytewise (the PX4 encoding). Lost values are scripted with TestVehicle::dropOutgoingIf, or drawn
// at random from a fixed seed with loseValues.
//
// PX4's hash check: with setHashCheck(value) a list request is answered first by "_HASH_CHECK"
// (index 65535, MAV_PARAM_TYPE_UINT32, the value bytewise); the values follow hashStreamDelayMsecs
// later unless the ground station sets "_HASH_CHECK" first (it took them from its cache).
// Writes: setWritesIgnored leaves PARAM_SET unanswered; setKeptValue makes the vehicle keep (and
// echo) its own value for a name instead of the one written.

#include "TestVehicleResponder.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>

class TestVehicleParameters : public TestVehicleResponder
{
public:
    struct Parameter {
        QString name; // at most 16 characters
        float value = 0;
        uint8_t type = 9; // MAV_PARAM_TYPE_REAL32
    };

    using TestVehicleResponder::TestVehicleResponder;

    bool handleMessage(const mavlink_message_t& message) override;

    void set(const QString& name, float value, uint8_t type = 9);
    void setInt(const QString& name, int32_t value, uint8_t type = 6); // MAV_PARAM_TYPE_INT32
    const QList<Parameter>& all() const { return _parameters; }
    // -1 when absent.
    int indexOf(const QString& name) const;
    float value(const QString& name) const;
    void clear() { _parameters.clear(); }
    void setIntervalMsecs(int msecs) { _intervalMsecs = msecs; }
    // count parameters named "<prefix><index>" (zero-padded), float values index / 2.
    void fill(int count, const QString& prefix = QStringLiteral("PARAM_"));
    // Each PARAM_VALUE is lost with the probability (fixed seed: every run loses the same ones).
    void loseValues(double fraction, unsigned seed = 17);
    void setHashCheck(uint32_t hash)
    {
        _hashCheck = true;
        _hash = hash;
    }
    void setHashStreamDelayMsecs(int msecs) { _hashStreamDelayMsecs = msecs; }
    void setWritesIgnored(bool ignored) { _writesIgnored = ignored; }
    void setKeptValue(const QString& name, float value) { _keptValues.insert(name, value); }
    int paramSetCount() const { return _paramSetCount; }

    void sendValue(int index);
    int requestListCount() const { return _requestListCount; }

private:
    void _sendList();
    void _sendHashCheck();

    QList<Parameter> _parameters;
    bool _hashCheck = false;
    uint32_t _hash = 0;
    int _hashStreamDelayMsecs = 100;
    int _streamGeneration = 0; // a newer request or an accepted hash cancels a pending stream
    bool _writesIgnored = false;
    QHash<QString, float> _keptValues;
    int _paramSetCount = 0;
    int _intervalMsecs = 0;
    int _requestListCount = 0;
};
