#pragma once

// The MAVLink mission protocol for one vehicle and one plan type (0 mission, 1 geofence, 2 rally
// points): reads, writes and clears the vehicle's list with one transaction at a time, a single
// reply timer and bounded resends, and reports progress, completion and errors. It holds the items
// last read from or written to the vehicle.
//
// Every transaction ends exactly once: error(code, text) first when it failed, then
// newMissionItemsAvailable (read), sendComplete (write) or removeAllComplete (remove-all), each
// after inProgressChanged(false).
//
// Threading: GUI thread only; messages arrive through the vehicle interface and leave through it.

#include "MAVLinkMessageMetaType.h"
#include "PlanManagerVehicle.h"
#include "VehiclePlanTransfer.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QTimer>

#include <functional>
#include <memory>

class MissionItem;

class PlanManager : public QObject, public VehiclePlanReader
{
    Q_OBJECT

public:
    enum ErrorCode_t {
        ErrorInternal = 0,
        ErrorAckTimeout = 1, // no reply to the guided-mode item
        ErrorMissingRequests = 2, // write ended without all items requested, or without the final ack
        ErrorRequestOutOfRange = 3,
        ErrorVehicleAck = 5, // the vehicle refused, or accepted too early
        ErrorRetryLimit = 7,
    };
    Q_ENUM(ErrorCode_t)

    enum AckType_t {
        AckNone = 0,
        AckMissionCount = 1,
        AckMissionItem = 2,
        AckMissionRequest = 3,
        AckMissionClearAll = 4,
        AckGuidedItem = 5,
    };

    enum TransactionType_t {
        TransactionNone = 0,
        TransactionRead = 1,
        TransactionWrite = 2,
        TransactionRemoveAll = 3,
    };

    static constexpr int defaultAckTimeoutMsecs = 1500;
    static constexpr int defaultItemTimeoutMsecs = 250;
    static constexpr int maxRetryCount = 5; // a step is sent at most maxRetryCount + 1 times

    // vehicle outlives the manager; parent is normally the vehicle.
    PlanManager(PlanManagerVehicle& vehicle, int planType, QObject* parent = nullptr);
    // The manager keeps the interface (a vehicle's own managers).
    PlanManager(std::unique_ptr<PlanManagerVehicle> vehicle, int planType, QObject* parent = nullptr);
    ~PlanManager() override;

    void loadFromVehicle();
    // Takes the items when the write starts (true); when refused they stay the caller's. A home
    // item the firmware does not keep stays the caller's too.
    bool writeMissionItems(const QList<MissionItem*>& missionItems);
    void removeAll();

    // While set, a failed transfer is told by whoever started it (a plan's upload names every part
    // that failed in one message) instead of in a message of its own.
    bool errorsToldByCaller() const { return _errorsToldByCaller; }
    void setErrorsToldByCaller(bool told) { _errorsToldByCaller = told; }
    bool inProgress() const { return _transactionInProgress != TransactionNone; }
    const QList<MissionItem*>& missionItems() const { return _missionItems; }
    int currentIndex() const { return _currentMissionIndex; }
    int lastCurrentIndex() const { return _lastCurrentIndex; }
    int planType() const { return _planType; }

    // The vehicle's bring-up (VehiclePlanTransfer.h): a read unless a transfer runs, its progress and
    // its end (newMissionItemsAvailable here; the geofence and rally managers' own loadComplete).
    bool planSupported() const override { return true; }
    bool loadPlanFromVehicle() override;
    QMetaObject::Connection connectPlanProgress(QObject* context, std::function<void(double)> handler) override;
    QMetaObject::Connection connectPlanLoaded(QObject* context, std::function<void()> handler) override;

    // Reply timeouts (1500 and 250 ms by default); tests shorten them.
    void setTiming(int ackTimeoutMsecs, int itemTimeoutMsecs);
    // The timing managers made from now on start with (vehicles' managers in tests).
    static void setDefaultTiming(int ackTimeoutMsecs, int itemTimeoutMsecs);

signals:
    void newMissionItemsAvailable(bool removeAllRequested);
    void inProgressChanged(bool inProgress);
    void error(int errorCode, const QString& errorMsg);
    void currentIndexChanged(int currentIndex);
    void lastCurrentIndexChanged(int lastCurrentIndex);
    void progressPctChanged(double progressPercentPct);
    void removeAllComplete(bool error);
    void sendComplete(bool error);
    void resumeMissionReady();
    void resumeMissionUploadFail();

protected slots:
    void _mavlinkMessageReceived(const mavlink_message_t& message);
    void _ackTimeout();

protected:
    void _connectToMavlink();
    void _finishTransaction(bool success, bool apmGuidedItemWrite = false);
    void _startAckTimeout(AckType_t ack);
    void _writeMissionItemsWorker();
    void _sendError(ErrorCode_t errorCode, const QString& errorMsg);
    void _clearAndDeleteWriteMissionItems();
    void _setCurrentIndex(int index);
    void _setLastCurrentIndex(int index);
    QString _planTypeString() const;
    // Tells the operator (and the log) that a request was dropped because a transfer is running.
    void _refuseWhileInProgress(const QString& what);

    std::unique_ptr<PlanManagerVehicle> _ownedVehicle; // when the manager keeps its interface
    PlanManagerVehicle& _vehicle;
    const int _planType;
    QTimer* _ackTimeoutTimer = nullptr; // child
    AckType_t _expectedAck = AckNone;
    int _retryCount = 0;
    TransactionType_t _transactionInProgress = TransactionNone;
    bool _resumeMission = false;
    QList<int> _itemIndicesToWrite;
    QList<int> _itemIndicesToRead;
    int _lastMissionRequest = -1;
    int _missionItemCountToRead = -1;
    QList<MissionItem*> _missionItems; // children
    QList<MissionItem*> _writeMissionItems; // children
    int _currentMissionIndex = -1;
    bool _errorsToldByCaller = false;
    int _lastCurrentIndex = -1;

private:
    void _requestList();
    void _requestNextMissionItem();
    void _readTransactionComplete();
    void _writeMissionCount();
    void _writeItem(int seq);
    void _removeAllWorker();
    void _clearMissionItems();
    void _handleMissionCount(const mavlink_message_t& message);
    void _handleMissionItem(const mavlink_message_t& message);
    void _handleMissionRequest(const mavlink_message_t& message);
    void _handleMissionAck(const mavlink_message_t& message);
    void _retryOrFail(void (PlanManager::*step)(), const QString& failText);
    void _finishTransactionOutcome(TransactionType_t transaction, bool success, bool apmGuidedItemWrite);
    QString _missionResultToString(int result) const;
    QString _lastMissionRequestString(int result) const;
    QString _ackTypeToString(AckType_t ack) const;

    int _ackTimeoutMsecs = defaultAckTimeoutMsecs;
    int _itemTimeoutMsecs = defaultItemTimeoutMsecs;
    QList<QMetaObject::Connection> _mavlinkConnections;
};
