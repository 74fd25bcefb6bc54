/*
 * Messages cross in both directions as real datagrams. On the way out, sendMessage lets the
 * manager pack a message, notes its id, frames it and writes it to the test vehicle's port. On the
 * way in, _read feeds each byte to the MAVLink parser and emits messageReceived, which
 * connectMessages has tied to a manager's handler. The overrides answer from public fields, so a
 * test changes what a manager sees by assigning to them. PlanTestFixture builds vehicle, peer and
 * manager in that order, since each needs the one before.
 */
#pragma once

// The plan managers' side of the protocol tests: a PlanManagerVehicle that speaks to a scripted
// test vehicle over UDP on 127.0.0.1 (its own socket, port 0, read back), so the managers run
// against a real peer without the rest of the vehicle. Identity (firmware, home item, modes) is set
// by the test.

#include "MAVLinkMessageMetaType.h"
#include "PlanManagerVehicle.h"
#include "TestVehicle.h"
#include "TestVehicleMission.h"
#include "mavlink_wire.h"

#include <QtCore/QObject>
#include <QtNetwork/QNetworkDatagram>
#include <QtNetwork/QUdpSocket>
#include <QtPositioning/QGeoCoordinate>

#include <memory>

class PlanTestPeer : public QObject, public PlanManagerVehicle
{
    Q_OBJECT

public:
    static constexpr uint8_t gcsSystemId = 255;
    static constexpr uint8_t gcsComponentId = 190;
    // MAVLink keeps its sequence counter per channel within the process, and both ends of this
    // link run in one process, so each needs a channel of its own.
    static constexpr uint8_t channel = 7; // the test vehicle packs on channel 0

    explicit PlanTestPeer(TestVehicle& vehicle)
        : _vehicle(vehicle)
    {
        // Port 0 lets the system pick a free port. The bind has to come before setTarget, because
        // localPort has no port to report until the socket is bound.
        _socket.bind(QHostAddress::LocalHost, 0);
        vehicle.setTarget(QHostAddress::LocalHost, _socket.localPort());
        connect(&_socket, &QUdpSocket::readyRead, this, &PlanTestPeer::_read);
    }

    int vehicleId() const override { return _vehicle.systemId(); }
    int defaultComponentId() const override { return _vehicle.componentId(); }
    bool isOfflineEditingVehicle() const override { return false; }
    bool apmFirmware() const override { return arduPilot; }
    bool missionHasHomeItem() const override { return arduPilot; }
    uint64_t capabilityBits() const override { return capabilities; }
    unsigned maxProtocolVersion() const override { return protocolVersion; }
    QString flightMode() const override { return mode; }
    QString missionFlightMode() const override { return QStringLiteral("Mission"); }
    void setHomePosition(const QGeoCoordinate& homePosition) override { home = homePosition; }

    // The message is packed before the link is looked at, so that its id lands in attempted even
    // when linkUp is false and nothing is written.
    bool sendMessage(const Packer& pack) override
    {
        mavlink_message_t message {};
        pack(message, gcsSystemId, gcsComponentId, channel);
        attempted.append(message.msgid);
        if (!linkUp) {
            return false;
        }
        uint8_t buffer[MAVLINK_MAX_PACKET_LEN];
        const uint16_t length = mavlink_frame_to_bytes(buffer, &message);
        _socket.writeDatagram(reinterpret_cast<const char*>(buffer), length, QHostAddress::LocalHost, _vehicle.port());
        return true;
    }

    // The connection ends by itself when the context object is destroyed, or earlier through the
    // returned handle.
    QMetaObject::Connection connectMessages(QObject* context, MessageHandler handler) override
    {
        return connect(this, &PlanTestPeer::messageReceived, context, std::move(handler));
    }

    QString commandFriendlyName(int command) const override { return QStringLiteral("MAV_CMD(%1)").arg(command); }
    CommandInfo commandInfo(int command) const override
    {
        // Every command counts as known; the flags differ. Command 201 has a coordinate that is
        // also standalone, 22 has one and is a takeoff, 16 just has one, and any other number has
        // none of the three.
        CommandInfo info;
        info.known = true;
        info.specifiesCoordinate = command == 16 || command == 22 || command == 201;
        info.standaloneCoordinate = command == 201;
        info.takeoffCommand = command == 22;
        return info;
    }

    bool arduPilot = false;
    uint64_t capabilities = 0;
    unsigned protocolVersion = 200;
    QString mode = QStringLiteral("Hold");
    QGeoCoordinate home;
    bool linkUp = true;
    QList<uint32_t> attempted; // every message the managers tried to send, link or not

signals:
    void messageReceived(const mavlink_message_t& message);

private:
    void _read()
    {
        // One readyRead can stand for several datagrams, so the loop runs until none is pending.
        while (_socket.hasPendingDatagrams()) {
            const QByteArray data = _socket.receiveDatagram().data();
            for (const char byte : data) {
                mavlink_message_t message;
                mavlink_status_t status;
                // The parser's progress lives in the members, so a frame may be spread over
                // several calls; message is read only once a frame has passed as
                // MAVLINK_FRAMING_OK.
                if (mavlink_parse_frame_char(&_rxBuffer, &_rxStatus, uint8_t(byte), &message, &status)
                    == MAVLINK_FRAMING_OK) {
                    emit messageReceived(message);
                }
            }
        }
    }

    TestVehicle& _vehicle;
    QUdpSocket _socket;
    mavlink_status_t _rxStatus {};
    mavlink_message_t _rxBuffer {};
};

// A test vehicle, its peer and one manager of the given class with shortened timers.
template <class Manager> struct PlanTestFixture {
    explicit PlanTestFixture(bool arduPilot = false)
    {
        vehicle.start();
        peer = std::make_unique<PlanTestPeer>(vehicle);
        peer->arduPilot = arduPilot;
        vehicle.mission().setArduPilot(arduPilot);
        vehicle.mission().setRerequestInterval(10);
        manager = std::make_unique<Manager>(*peer);
        manager->setTiming(40, 15);
    }

    // Members are destroyed in reverse order: the manager goes before the peer it refers to, and
    // the peer before its vehicle.
    TestVehicle vehicle;
    std::unique_ptr<PlanTestPeer> peer;
    std::unique_ptr<Manager> manager;
};
