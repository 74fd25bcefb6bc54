/*
 * Answers requests for the vehicle's modes from a list the test sets, keeping each index asked
 * for, and announces a change of modes. The constructor installs the answer with the vehicle's
 * command responder and the destructor takes it out again, so the vehicle must outlive this
 * object.
 */
#include "TestVehicleStandardModes.h"

#include "TestVehicle.h"
#include "TestVehicleCommands.h"
#include "msgs/available_modes.h"
#include "msgs/available_modes_monitor.h"

#include <QtCore/QTimer>

namespace {

constexpr uint32_t messageAvailableModes = 435;
constexpr uint8_t mavResultAccepted = 0;
constexpr uint8_t mavResultDenied = 2;

} // namespace

TestVehicleStandardModes::TestVehicleStandardModes(TestVehicle& vehicle)
    : _vehicle(vehicle)
{
    vehicle.commands().setRequestAnswer(messageAvailableModes, [this](const TestVehicleCommands::Command& command) {
        const int index = int(command.params[1]);
        _requestedIndices.append(index);
        // Indices start at 1: with two modes, 1 and 2 pass while 0 and 3 are denied, though
        // already recorded.
        if (index < 1 || index > _modes.count()) {
            return std::optional<uint8_t>(mavResultDenied);
        }
        // A copy, so a setModes() before the timer fires leaves this reply unchanged.
        const Mode mode = _modes.at(index - 1);
        const auto count = uint8_t(_modes.count());
        QTimer::singleShot(0, &_vehicle, [this, mode, count, index] {
            // Names are cut to 34 characters plus the terminating zero.
            char name[35] {};
            qstrncpy(name, mode.name.toLatin1().constData(), sizeof(name));
            _vehicle.send(mavlink_pack_available_modes, count, uint8_t(index), mode.standardMode, mode.customMode,
                mode.properties, static_cast<const char*>(name));
        });
        return std::optional<uint8_t>(mavResultAccepted);
    });
}

TestVehicleStandardModes::~TestVehicleStandardModes()
{
    _vehicle.commands().removeRequestAnswer(messageAvailableModes);
}

void TestVehicleStandardModes::announceChange()
{
    _vehicle.send(mavlink_pack_available_modes_monitor, ++_monitorSequence);
}
