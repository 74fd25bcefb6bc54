/*
 * Plays the vehicle's side of two sensor calibrations on top of a TestVehicle. A handler installed
 * on the command responder starts them, and the messageReceived connection then steps the
 * accelerometer one forward with each matching acknowledgement. The compass one needs no further
 * input and plays out in a single pass. The vehicle must outlive this object, whose destructor
 * still uses it.
 */
#include "TestVehicleAPMCalibration.h"

#include "TestVehicle.h"
#include "TestVehicleCommands.h"
#include "mavlink_wire.h"
#include "msgs/command_ack.h"
#include "msgs/command_long.h"
#include "msgs/mag_cal_progress.h"
#include "msgs/mag_cal_report.h"

#include <QtCore/QTimer>

namespace {

constexpr uint32_t msgIdCommandAck = 77;
constexpr uint16_t cmdPreflightCalibration = 241;
constexpr uint16_t cmdDoStartMagCal = 42424;
constexpr uint16_t cmdAccelCalVehiclePos = 42429;
// Both results travel as a float parameter. 2^24 - 1 and 2^24 are exact in a float, so they arrive
// as distinct values.
constexpr int posSuccess = 16777215;
constexpr int posFailed = 16777216;
constexpr int lastSide = 6;
constexpr uint8_t gcsSystem = 255;

} // namespace

TestVehicleAPMCalibration::TestVehicleAPMCalibration(TestVehicle& vehicle)
    : _vehicle(vehicle)
{
    _connection = QObject::connect(&vehicle, &TestVehicle::messageReceived, &vehicle,
        [this](const mavlink_message_t& message) { _messageReceived(message); });
    vehicle.commands().setHandler([this](const TestVehicleCommands::Command& command) -> std::optional<uint8_t> {
        // params counts from zero, so params[4] is param5. Any other value falls through to the
        // result table below.
        if (command.command == cmdPreflightCalibration && command.params[4] == 1.0f) {
            _accelRunning = true;
            _accelPosition = 1;
            // The zero timer fires from the event loop, after this handler has returned its
            // result.
            QTimer::singleShot(0, &_vehicle, [this] { sendVehiclePosition(1); });
            return uint8_t(0);
        }
        if (command.command == cmdDoStartMagCal) {
            if (_startMagCalResult == 0 && _magCalPlayed) {
                const auto mask = uint8_t(command.params[0]);
                QTimer::singleShot(0, &_vehicle, [this, mask] { _playMagCal(mask); });
            }
            return _startMagCalResult;
        }
        return _results.value(command.command, uint8_t(0));
    });
}

TestVehicleAPMCalibration::~TestVehicleAPMCalibration()
{
    // The connection's context is the vehicle and both lambdas capture this, so neither would go
    // away with this object by itself.
    QObject::disconnect(_connection);
    _vehicle.commands().setHandler({});
}

void TestVehicleAPMCalibration::_messageReceived(const mavlink_message_t& message)
{
    if (message.msgid != msgIdCommandAck) {
        return;
    }
    mavlink_command_ack_t ack {};
    mavlink_decode_command_ack(&message, &ack);
    if (ack.command != 0) {
        return;
    }
    // Counted even when no accelerometer calibration is running.
    _nextAcks++;
    if (!_accelRunning) {
        return;
    }
    // The start sends position 1, so acknowledgements one to five request sides 2 to 6, and the
    // sixth ends the run with the result.
    if (_accelPosition < lastSide) {
        sendVehiclePosition(++_accelPosition);
        return;
    }
    _accelRunning = false;
    sendVehiclePosition(_accelFails ? posFailed : posSuccess);
}

void TestVehicleAPMCalibration::sendVehiclePosition(int position, uint8_t systemId)
{
    _positionsSent.append(position);
    mavlink_message_t message {};
    mavlink_pack_command_long(systemId ? systemId : _vehicle.systemId(), _vehicle.componentId(),
        TestVehicle::packChannel, &message, gcsSystem, 0, cmdAccelCalVehiclePos, 0, float(position), 0, 0, 0, 0, 0, 0);
    _vehicle.sendMessage(message);
}

void TestVehicleAPMCalibration::sendMagCalProgress(uint8_t compassId, uint8_t mask, uint8_t percent, uint8_t systemId)
{
    const uint8_t completion[10] = {};
    mavlink_message_t message {};
    mavlink_pack_mag_cal_progress(systemId ? systemId : _vehicle.systemId(), _vehicle.componentId(),
        TestVehicle::packChannel, &message, compassId, mask, 2, 1, percent, completion, 0, 0, 0);
    _vehicle.sendMessage(message);
}

void TestVehicleAPMCalibration::sendMagCalReport(
    uint8_t compassId, uint8_t mask, uint8_t status, float fitness, uint8_t systemId)
{
    mavlink_message_t message {};
    mavlink_pack_mag_cal_report(systemId ? systemId : _vehicle.systemId(), _vehicle.componentId(),
        TestVehicle::packChannel, &message, compassId, mask, status, 1, fitness, 1, 2, 3, 1, 1, 1, 0, 0, 0, 0, 0, 0, 1);
    _vehicle.sendMessage(message);
}

// Mask 5 selects compasses 0 and 2: both report 50 percent, then both 100, then each sends its
// report. Bits above the third are ignored.
void TestVehicleAPMCalibration::_playMagCal(uint8_t mask)
{
    for (uint8_t percent : { uint8_t(50), uint8_t(100) }) {
        for (uint8_t id = 0; id < 3; id++) {
            if (mask & (1 << id)) {
                sendMagCalProgress(id, mask, percent);
            }
        }
    }
    for (uint8_t id = 0; id < 3; id++) {
        if (mask & (1 << id)) {
            // A compass without a scripted report gets the CompassReport defaults.
            const CompassReport report = _reports.value(id);
            sendMagCalReport(id, mask, report.status, report.fitness);
        }
    }
}
