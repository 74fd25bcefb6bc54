#pragma once

// The road of every incoming message through one vehicle: the system filter, the link
// bookkeeping, the message counters and sequence-gap tracking, the firmware plugin's, core plugin's
// and terrain filters, the per-vehicle consumers and fact groups, then the handlers hooked in by
// message id, and last the vehicle's mavlinkMessageReceived for everything else that listens.
//
// Filters are hooked in with addFilter: they run right after the firmware and core plugin filters
// (the terrain protocol, Remote ID), before any other consumer, and one that answers false consumes
// the message. Handlers are hooked in with addHandler: any number per message id, run in the order they were
// added, each until its context object is destroyed. They see the message after the filters (as
// the firmware plugin may have rewritten it) and after the fact groups, together with the link it
// came in on.
//
// Threading: GUI thread only, like its Vehicle (its QObject parent).

#include "mavlink_types.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>
#include <unordered_map>
#include <vector>

class LinkInterface;
class Vehicle;

class VehicleMessageDispatch : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<void(const mavlink_message_t& message, LinkInterface* link)>;
    using MessageHandler = std::function<void(const mavlink_message_t& message)>;
    // false: consumed, nothing after the filter sees the message.
    using Filter = std::function<bool(const mavlink_message_t& message)>;

    explicit VehicleMessageDispatch(Vehicle& vehicle);
    ~VehicleMessageDispatch() override;

    void addHandler(uint32_t msgid, QObject* context, Handler handler);
    void addHandler(uint32_t msgid, QObject* context, MessageHandler handler);
    void addFilter(uint32_t msgid, QObject* context, Filter filter);

    // Every parsed message of every link.
    void dispatch(LinkInterface* link, mavlink_message_t message);

    // The component of the first HEARTBEAT of the vehicle's system; 0 before one.
    int firstHeartbeatComponentId() const { return _heardFrom ? _trackedComponentId : 0; }

private:
    struct Entry {
        QPointer<QObject> context;
        Handler handler;
    };

    bool _acceptsSystem(LinkInterface* link, const mavlink_message_t& message) const;
    void _trackSequence(const mavlink_message_t& message);
    void _runHandlers(const mavlink_message_t& message, LinkInterface* link);
    bool _runFilters(const mavlink_message_t& message);

    Vehicle& _vehicle;
    std::unordered_map<uint32_t, std::vector<Entry>> _handlers;
    struct FilterEntry {
        QPointer<QObject> context;
        Filter filter;
    };
    std::unordered_map<uint32_t, std::vector<FilterEntry>> _filters;

    bool _heardFrom = false;
    uint8_t _trackedComponentId = 0;
    uint8_t _expectedSequence = 0;
};
