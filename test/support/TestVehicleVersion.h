#pragma once

// The test vehicle's answers to the bring-up's version requests (MAV_CMD_REQUEST_MESSAGE):
// AUTOPILOT_VERSION (148) and PROTOCOL_VERSION (300) are accepted and sent right after the
// acknowledgement with the fields set here; AVAILABLE_MODES (435) is refused (MAV_RESULT_UNSUPPORTED)
// unless setAvailableModesAccepted. refuseComponentMetadata() refuses COMPONENT_METADATA (397) and
// COMPONENT_INFORMATION (395) at once, so the bring-up does not wait for them. Installs itself as the
// command responder's request answers; other commands keep their answers.
//
//   TestVehicleVersion version(vehicle);
//   version.setFlightSwVersion(1, 14, 2, 255);
//   version.setFlightCustomVersion({ 1, 2, 3, 4, 5, 6, 7, 8 });
//   version.setAutopilotVersionAnswered(false);   // accepted, but the message never follows

#include <QtCore/QList>

#include <array>
#include <cstdint>

class TestVehicle;

class TestVehicleVersion
{
public:
    explicit TestVehicleVersion(TestVehicle& vehicle);
    ~TestVehicleVersion();

    void setFlightSwVersion(int major, int minor, int patch, int type)
    {
        _flightSwVersion = uint32_t(major) << 24 | uint32_t(minor) << 16 | uint32_t(patch) << 8 | uint32_t(type);
    }
    void setFlightCustomVersion(const std::array<uint8_t, 8>& bytes) { _flightCustomVersion = bytes; }
    void setCapabilities(uint64_t capabilities) { _capabilities = capabilities; }
    void setUid(uint64_t uid, uint16_t vendorId, uint16_t productId)
    {
        _uid = uid;
        _vendorId = vendorId;
        _productId = productId;
    }
    void setMaxProtocolVersion(uint16_t version) { _maxProtocolVersion = version; }
    void setAutopilotVersionAnswered(bool answered) { _autopilotVersionAnswered = answered; }
    void setProtocolVersionAnswered(bool answered) { _protocolVersionAnswered = answered; }
    void setAvailableModesAccepted(bool accepted) { _availableModesAccepted = accepted; }
    void refuseComponentMetadata();

    // The message ids asked for, in order.
    const QList<uint32_t>& requested() const { return _requested; }

private:
    TestVehicle& _vehicle;
    uint32_t _flightSwVersion = 0x010e0200;
    std::array<uint8_t, 8> _flightCustomVersion {};
    uint64_t _capabilities = 0xE00C; // MISSION_INT, COMMAND_INT, MAVLINK2, MISSION_FENCE, MISSION_RALLY
    uint64_t _uid = 0;
    uint16_t _vendorId = 0;
    uint16_t _productId = 0;
    uint16_t _maxProtocolVersion = 200;
    bool _autopilotVersionAnswered = true;
    bool _protocolVersionAnswered = true;
    bool _availableModesAccepted = false;
    QList<uint32_t> _requested;
};
