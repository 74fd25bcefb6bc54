#pragma once

// The test vehicle's parameter responder, one parameter set for the vehicle's component:
// PARAM_REQUEST_LIST sends every PARAM_VALUE in index order (intervalMsecs apart, 0: at once),
// PARAM_REQUEST_READ answers one by name or index, PARAM_SET stores the value and echoes it.
// Values travel in PARAM_VALUE's float field as the test gives them; setInt stores an integer
// bytewise (the PX4 encoding). Lost values are scripted with TestVehicle::dropOutgoingIf.

#include "TestVehicleResponder.h"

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

    void sendValue(int index);
    int requestListCount() const { return _requestListCount; }

private:
    QList<Parameter> _parameters;
    int _intervalMsecs = 0;
    int _requestListCount = 0;
};
