/*
 * Plays a flight controller's answers to version requests. The constructor installs one handler
 * per message id with the command responder; each handler records the id, returns the result to
 * acknowledge with and, where a message is to follow, queues it on a zero timer. Setters change
 * only the stored fields, which are read when that timer fires. The destructor uses the vehicle,
 * which must therefore outlive this object.
 */
#include "TestVehicleVersion.h"

#include "TestVehicle.h"
#include "TestVehicleCommands.h"
#include "msgs/autopilot_version.h"
#include "msgs/protocol_version.h"

#include <QtCore/QTimer>

namespace {

constexpr uint8_t mavResultAccepted = 0;
constexpr uint8_t mavResultUnsupported = 3;
constexpr uint32_t messageAutopilotVersion = 148;
constexpr uint32_t messageProtocolVersion = 300;
constexpr uint32_t messageAvailableModes = 435;
constexpr uint32_t messageComponentInformation = 395;
constexpr uint32_t messageComponentMetadata = 397;

} // namespace

TestVehicleVersion::TestVehicleVersion(TestVehicle& vehicle)
    : _vehicle(vehicle)
{
    TestVehicleCommands& commands = vehicle.commands();
    commands.setRequestAnswer(messageAutopilotVersion, [this](const TestVehicleCommands::Command&) {
        _requested.append(messageAutopilotVersion);
        // The request is recorded and accepted either way, so with the flag off a test sees an
        // acknowledgement that no message follows.
        if (_autopilotVersionAnswered) {
            // After the acknowledgement, as a flight controller sends it.
            QTimer::singleShot(0, &_vehicle, [this] {
                const uint8_t none[8] = {};
                const uint8_t uid2[18] = {};
                _vehicle.send(mavlink_pack_autopilot_version, _capabilities, _flightSwVersion, uint32_t(0), uint32_t(0),
                    uint32_t(0), _flightCustomVersion.data(), none, none, _vendorId, _productId, _uid, uid2);
            });
        }
        return std::optional<uint8_t>(mavResultAccepted);
    });
    commands.setRequestAnswer(messageProtocolVersion, [this](const TestVehicleCommands::Command&) {
        _requested.append(messageProtocolVersion);
        if (_protocolVersionAnswered) {
            QTimer::singleShot(0, &_vehicle, [this] {
                const uint8_t hash[8] = {};
                // The highest version is sent as the current one as well, with 100 as the lowest.
                _vehicle.send(
                    mavlink_pack_protocol_version, _maxProtocolVersion, uint16_t(100), _maxProtocolVersion, hash, hash);
            });
        }
        return std::optional<uint8_t>(mavResultAccepted);
    });
    commands.setRequestAnswer(messageAvailableModes, [this](const TestVehicleCommands::Command&) {
        _requested.append(messageAvailableModes);
        // Only the result is given here: even when accepted, this handler sends no modes.
        return std::optional<uint8_t>(_availableModesAccepted ? mavResultAccepted : mavResultUnsupported);
    });
}

TestVehicleVersion::~TestVehicleVersion()
{
    TestVehicleCommands& commands = _vehicle.commands();
    // The handlers capture this, so one left installed would write into a destroyed object. The
    // list names the two component ids whether or not refuseComponentMetadata() was called.
    for (uint32_t id : { messageAutopilotVersion, messageProtocolVersion, messageAvailableModes,
             messageComponentInformation, messageComponentMetadata }) {
        commands.removeRequestAnswer(id);
    }
}

void TestVehicleVersion::refuseComponentMetadata()
{
    for (uint32_t id : { messageComponentInformation, messageComponentMetadata }) {
        // The id is captured by value because the handler runs long after the loop variable is
        // gone.
        _vehicle.commands().setRequestAnswer(id, [this, id](const TestVehicleCommands::Command&) {
            _requested.append(id);
            return std::optional<uint8_t>(mavResultUnsupported);
        });
    }
}
