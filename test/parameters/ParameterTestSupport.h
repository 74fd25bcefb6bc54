#pragma once

// Shared by the parameter manager tests: a vehicle brought up from a scripted test vehicle over UDP,
// and readers of the parameter traffic both ways.

#include "MultiVehicleManager.h"
#include "ParameterManager.h"
#include "TestVehicle.h"
#include "TestVehicleParameters.h"
#include "Vehicle.h"
#include "VehicleTestFixture.h"
#include "mavlink_wire.h"
#include "msgs/param_request_list.h"
#include "msgs/param_request_read.h"
#include "msgs/param_set.h"
#include "msgs/param_value.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtTest/QSignalSpy>

#include <cstring>

namespace ParameterTest {

// The shortened timers of these tests (production: 5000 ms and 3000 ms). Long enough that a
// vehicle on 127.0.0.1 answers a batch well inside one wait, even on a loaded machine.
constexpr int initialRequestMsecs = 400;
constexpr int waitMsecs = 200;
// The shortest gap between two datagrams at the test vehicle that still shows a wait of msecs
// between their sends. Qt's coarse timers may fire up to 5 % early, and the vehicle reads its socket
// on the ground station's thread: a busy thread that holds the first datagram back shortens the gap
// measured at the vehicle by as long as it was busy. Half a wait is still far from a send that came
// at once, and from the few milliseconds a batch takes.
constexpr int earliest(int msecs)
{
    return msecs / 2;
}

// A PX4 test vehicle without setup parameters is never set up: once its parameters are there, its
// setup plug-in reads SYS_AUTOSTART (missing, so reported) and asks for setup. The parameter tests
// leave both aside.
inline void ignoreVehicleSetup(VehicleTestBackend& backend)
{
    backend.ignoredMessages << QStringLiteral("One or more vehicle components require setup prior to flight.");
    backend.ignoredMissingParameters << QStringLiteral("SYS_AUTOSTART");
}

inline void useTestTiming()
{
    ParameterManager::Timing timing;
    timing.initialRequestMsecs = initialRequestMsecs;
    timing.waitMsecs = waitMsecs;
    ParameterManager::setDefaultTiming(timing);
}

// Starts the test vehicle, links it and waits for the ground station's Vehicle; null on failure.
inline Vehicle* connectVehicle(TestVehicle& testVehicle, VehicleTest::Links& links)
{
    if (!testVehicle.start()) {
        return nullptr;
    }
    links.connect(testVehicle, QStringLiteral("Link %1").arg(testVehicle.systemId()));
    QSignalSpy added(MultiVehicleManager::instance(), &MultiVehicleManager::vehicleAdded);
    testVehicle.startHeartbeats(1000);
    if (!added.wait(3000)) {
        return nullptr;
    }
    testVehicle.clearReceived();
    return added.first().first().value<Vehicle*>();
}

// Downloads the whole parameter set of the vehicle's test vehicle, then forgets what the test
// vehicle received so far; false when the set did not become ready.
inline bool downloadParameters(TestVehicle& testVehicle, Vehicle* vehicle)
{
    ParameterManager* const parameters = vehicle->parameterManager();
    QSignalSpy ready(parameters, &ParameterManager::parametersReadyChanged);
    parameters->refreshallParameters(0);
    if (!parameters->parametersReady() && !ready.wait(5000)) {
        return false;
    }
    testVehicle.clearReceived();
    return true;
}

inline QString nameOf(const char* field)
{
    return QString::fromUtf8(field, int(qstrnlen(field, 16)));
}

inline int paramValueIndex(const mavlink_message_t& message)
{
    mavlink_param_value_t value {};
    mavlink_decode_param_value(&message, &value);
    return value.param_index;
}

struct ReadRequest {
    qint64 msecs = 0;
    int index = -1;
    QString name;
    int component = 0;
};

// The PARAM_REQUEST_READs the vehicle received, in order.
inline QList<ReadRequest> readRequests(const TestVehicle& vehicle)
{
    QList<ReadRequest> requests;
    for (const TestVehicle::Frame& frame : vehicle.receivedOf(MAVLINK_MSG_ID_PARAM_REQUEST_READ)) {
        mavlink_param_request_read_t read {};
        mavlink_decode_param_request_read(&frame.message, &read);
        requests.append({ frame.msecs, read.param_index, nameOf(read.param_id), read.target_component });
    }
    return requests;
}

// One PARAM_SET the vehicle received: the value as a float, and its four bytes as they came (an
// integer parameter's value is sent bytewise).
struct ParamSet {
    qint64 msecs = 0;
    QString name;
    int type = 0;
    int component = 0;
    uint8_t bytes[4] = {};
    quint32 bits = 0;
    float value = 0;
};

// The PARAM_SETs the vehicle received (any target component), in order.
inline QList<ParamSet> paramSets(const TestVehicle& vehicle)
{
    QList<ParamSet> sets;
    for (const TestVehicle::Frame& frame : vehicle.receivedOf(MAVLINK_MSG_ID_PARAM_SET)) {
        mavlink_param_set_t decoded {};
        mavlink_decode_param_set(&frame.message, &decoded);
        ParamSet set;
        set.msecs = frame.msecs;
        set.name = nameOf(decoded.param_id);
        set.type = decoded.param_type;
        set.component = decoded.target_component;
        std::memcpy(set.bytes, &decoded.param_value, 4);
        std::memcpy(&set.bits, &decoded.param_value, 4);
        set.value = decoded.param_value;
        sets.append(set);
    }
    return sets;
}

// The parameter traffic of one test vehicle in the order it happened: index read requests it
// received and the values it sent (those its loss rules dropped are not sent).
class ParameterTraffic : public QObject
{
public:
    explicit ParameterTraffic(TestVehicle& vehicle)
    {
        connect(&vehicle, &TestVehicle::messageReceived, this, [this, &vehicle](const mavlink_message_t& message) {
            if (message.msgid == MAVLINK_MSG_ID_PARAM_REQUEST_READ) {
                mavlink_param_request_read_t read {};
                mavlink_decode_param_request_read(&message, &read);
                _events.append(Event { vehicle.elapsedMsecs(), true, read.param_index });
            }
        });
        connect(&vehicle, &TestVehicle::messageSent, this, [this, &vehicle](const mavlink_message_t& message) {
            if (message.msgid == MAVLINK_MSG_ID_PARAM_VALUE) {
                _events.append(Event { vehicle.elapsedMsecs(), false, paramValueIndex(message) });
            }
        });
    }

    // From the last value sent before the first index request to that request.
    qint64 silenceBeforeFirstRequest() const
    {
        qint64 lastValue = 0;
        for (const Event& event : _events) {
            if (event.request) {
                return event.msecs - lastValue;
            }
            lastValue = event.msecs;
        }
        return -1;
    }

    // Whether no more than limit index requests were ever unanswered at once. Every expiry of the
    // wait timer (after a wait of silence) starts a fresh batch; within one, a request stays
    // unanswered until the vehicle sends its value.
    bool batchesWithin(int limit) const
    {
        QList<int> unanswered;
        qint64 previousRequest = -1;
        for (const Event& event : _events) {
            if (event.request) {
                if (previousRequest >= 0 && event.msecs - previousRequest >= earliest(waitMsecs)) {
                    unanswered.clear();
                }
                previousRequest = event.msecs;
                if (!unanswered.contains(event.index)) {
                    unanswered.append(event.index);
                }
                if (unanswered.count() > limit) {
                    qInfo("%d index requests unanswered at %lld ms", int(unanswered.count()), event.msecs);
                    return false;
                }
            } else {
                unanswered.removeOne(event.index);
            }
        }
        return true;
    }

private:
    struct Event {
        qint64 msecs = 0;
        bool request = false;
        int index = 0;
    };
    QList<Event> _events;
};

// The order in which the manager's readiness signals came.
class ReadinessRecorder : public QObject
{
public:
    explicit ReadinessRecorder(ParameterManager* manager)
    {
        connect(manager, &ParameterManager::parametersReadyChanged, this, [this, manager](bool ready) {
            events << QStringLiteral("ready %1").arg(ready);
            factsAtReady = manager->parameterNames(-1).count();
        });
        connect(manager, &ParameterManager::missingParametersChanged, this,
            [this](bool missing) { events << QStringLiteral("missing %1").arg(missing); });
    }

    QStringList events;
    int factsAtReady = -1;
};

} // namespace ParameterTest
