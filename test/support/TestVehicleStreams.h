#pragma once

// The test vehicle's message streams: each stream sends its message at its own rate until the
// ground station changes it with MAV_CMD_SET_MESSAGE_INTERVAL (511: interval -1 stops the stream,
// 0 restores the stream's default rate, else 1e6 / interval Hz). A MAV_CMD_REQUEST_MESSAGE for
// MESSAGE_INTERVAL of a stream's message is answered with the interval in force. The commands
// responder acknowledges both commands as it does every other (so its scripted results hold).
//
//   vehicle.streams().addStream(MAVLINK_MSG_ID_ATTITUDE, 10,
//       [&vehicle] { vehicle.send(mavlink_pack_attitude, 0u, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f); });
//   vehicle.streams().rateHz(MAVLINK_MSG_ID_ATTITUDE);     // 10, then what 511 set
//   vehicle.streams().sentCount(MAVLINK_MSG_ID_ATTITUDE);

#include "TestVehicleResponder.h"

#include <QtCore/QHash>

#include <functional>
#include <memory>

class QTimer;

class TestVehicleStreams : public TestVehicleResponder
{
public:
    using Sender = std::function<void()>;

    explicit TestVehicleStreams(TestVehicle& vehicle);
    ~TestVehicleStreams() override;

    bool handleMessage(const mavlink_message_t& message) override;

    void addStream(uint32_t messageId, double defaultRateHz, Sender sender);
    void removeStreams();
    // 0 while the stream is stopped.
    double rateHz(uint32_t messageId) const;
    int sentCount(uint32_t messageId) const;

private:
    struct Stream {
        double defaultRateHz = 0;
        double rateHz = 0;
        int sent = 0;
        Sender sender;
        std::unique_ptr<QTimer> timer;
    };

    void _setRate(Stream& stream, double rateHz);
    void _setInterval(uint32_t messageId, float intervalUsecs);
    void _answerIntervalRequest(uint32_t messageId);

    QHash<uint32_t, std::shared_ptr<Stream>> _streams;
};
