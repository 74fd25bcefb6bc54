#pragma once

// A vehicle's requests for messages: single messages through MAV_CMD_REQUEST_MESSAGE, tied to their
// requesters until the message, a failure or a timeout ends them (exactly once each); messages sent
// several times on a 500 ms tick (REQUEST_DATA_STREAM); message rates through
// MAV_CMD_SET_MESSAGE_INTERVAL with the interval read back; and the PID-tuning rates
// (StreamRateConfig).
//
// Threading: GUI thread only, like its Vehicle (its QObject parent). Handlers are called
// synchronously and may issue new requests.

#include "StreamRateConfig.h"
#include "Vehicle.h"
#include "VehicleCommandRequest.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QList>
#include <QtCore/QMultiMap>
#include <QtCore/QObject>
#include <QtCore/QTimer>

#include <map>
#include <memory>
#include <vector>

class VehicleMessageRequests : public QObject
{
    Q_OBJECT

public:
    struct PendingMessageRequest {
        VehicleMessageRequests* owner = nullptr;
        int componentId = 0;
        int messageId = 0;
        Vehicle::RequestMessageResultHandler resultHandler = nullptr;
        void* resultHandlerData = nullptr;
        bool commandAckReceived = false; // the request command got its final acknowledgement
        QElapsedTimer messageWaitTimer; // started when the command is accepted
    };

    explicit VehicleMessageRequests(Vehicle* vehicle);
    ~VehicleMessageRequests() override;

    void requestMessage(Vehicle::RequestMessageResultHandler resultHandler, void* resultHandlerData, int componentId,
        int messageId, float param1, float param2, float param3, float param4, float param5);
    bool isPending(int componentId, int messageId) const;

    void requestDataStream(int streamId, uint16_t rateHz, bool sendMultiple);
    int repeatedMessageCount() const { return int(_sendMultipleList.count()); }
    // The tick of the repeated sends (500 ms); tests shorten it.
    void setRepeatedSendIntervalMs(int intervalMs) { _sendMultipleTimer.start(intervalMs); }

    void setMessageRateHz(uint8_t componentId, uint16_t messageId, int rateHz);
    // (component, message id) pairs whose interval is not read back.
    QMultiMap<int, int>& messageIntervalSkipSet() { return _intervalSkipSet; }

    StreamRateConfig& streamRateConfig() { return _streamRateConfig; }

    // How long an accepted request waits for its message: 1000 ms, 50 ms in test mode.
    static int messageWaitTimeoutMs();
    // Tests that wait for a message over a loaded machine's loopback set a longer wait.
    void setMessageWaitTimeoutMs(int timeoutMs);
    static constexpr int repeatedSendCount = 5;
    static constexpr int repeatedSendIntervalMs = 500;

private slots:
    void _sendMessageMultipleNext();
    void _checkMessageWaitTimeouts();

private:
    friend class Vehicle;
    friend class VehicleMessageDispatch;

    struct RepeatedMessage {
        mavlink_message_t message;
        int remainingSends = 0;
    };
    struct IntervalReadBack {
        VehicleMessageRequests* owner = nullptr;
        int componentId = 0;
        int messageId = 0;
    };

    // For every message of the vehicle, from the dispatch.
    void _waitForMavlinkMessageMessageReceivedHandler(const mavlink_message_t& message);
    void _requestMessageCommandEnded(PendingMessageRequest* record, const VehicleCommandResult& result);
    void _messageRateCommandEnded(const VehicleCommandResult& result);
    static void _messageIntervalReplyHandler(void* resultHandlerData, int commandResult,
        MessageRequestOutcome outcome, const mavlink_message_t& message);
    void _readBackMessageInterval(int componentId, int messageId);
    void _queueRequest(std::unique_ptr<PendingMessageRequest> request, float param1, float param2, float param3,
        float param4, float param5);
    // Takes the record out of the map; null when absent (warned).
    std::unique_ptr<PendingMessageRequest> _takeRequest(int componentId, int messageId);
    void _removeRequestMessageInfo(int componentId, int messageId);
    void _setIntervalForTuning(int messageId, int intervalUs);

    Vehicle* _vehicle = nullptr; // the owner
    // component id -> (message id -> record)
    std::map<int, std::map<int, std::unique_ptr<PendingMessageRequest>>> _requests;
    QTimer _messageWaitTimer;
    int _messageWaitTimeoutMs = messageWaitTimeoutMs();

    QList<RepeatedMessage> _sendMultipleList;
    int _sendMultipleIndex = 0;
    QTimer _sendMultipleTimer;

    int _lastRateChangedMessageId = 0;
    QMultiMap<int, int> _intervalSkipSet;
    StreamRateConfig _streamRateConfig;
};
