/*
 * Plays the vehicle's side of a calibration through the handler that the constructor installs on
 * the command responder. Each command is sorted into a kind by its parameters; a known kind is
 * recorded, looked up in the result table and, if accepted, has its scripted texts queued on the
 * vehicle's scheduler. Scripts, results and the interval are read when the command arrives, so set
 * them beforehand.
 */
#include "TestVehicleCalibration.h"

#include "TestVehicle.h"
#include "mavlink_wire.h"
#include "msgs/statustext.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint16_t preflightCalibration = 241;
constexpr uint16_t preflightUavcan = 243;
constexpr uint16_t preflightStorage = 245;
constexpr uint8_t mavResultAccepted = 0;

} // namespace

TestVehicleCalibration::TestVehicleCalibration(TestVehicle& vehicle)
    : _vehicle(vehicle)
{
    vehicle.commands().setHandler([this](const TestVehicleCommands::Command& command) -> std::optional<uint8_t> {
        const Kind kind = kindOf(command);
        // Accepted but not recorded, so requests() holds recognised calibration commands only.
        if (kind == Unknown) {
            return mavResultAccepted;
        }
        _requests.append(kind);
        _lastCommands.insert(kind, command);
        const uint8_t result = _results.value(kind, mavResultAccepted);
        if (result == mavResultAccepted) {
            const QStringList texts = _scripts.value(kind);
            for (int i = 0; i < texts.size(); ++i) {
                const QString text = texts.at(i);
                // The first text waits one interval too: at 5 ms, three texts are due after 5, 10
                // and 15 ms.
                _vehicle.schedule(_intervalMsecs * (i + 1), [this, text] { sendStatusText(text); });
            }
        }
        return result;
    });
}

TestVehicleCalibration::~TestVehicleCalibration()
{
    _vehicle.commands().setHandler({});
}

TestVehicleCalibration::Kind TestVehicleCalibration::kindOf(const TestVehicleCommands::Command& command)
{
    const float* const p = command.params;
    switch (command.command) {
    case preflightCalibration:
        if (p[0] == 1.0f) {
            return Gyro;
        }
        if (p[1] == 1.0f) {
            return Mag;
        }
        if (p[4] == 1.0f) {
            return Accel;
        }
        if (p[4] == 2.0f) {
            return Level;
        }
        if (p[5] == 1.0f) {
            return Airspeed;
        }
        if (p[6] == 1.0f) {
            return Esc;
        }
        // Cancel needs all seven parameters at zero; other leftovers are Unknown.
        return std::all_of(p, p + 7, [](float value) { return value == 0.0f; }) ? Cancel : Unknown;
    case preflightUavcan:
        return p[0] == 1.0f ? UavcanStart : UavcanStop;
    case preflightStorage:
        return StorageReset;
    default:
        return Unknown;
    }
}

void TestVehicleCalibration::sendStatusText(const QString& text, uint8_t severity, int systemId)
{
    // The limit counts UTF-8 bytes, not characters: longer text is cut, and one of 50 bytes or
    // more leaves no NUL.
    char buffer[50] = {};
    const QByteArray bytes = text.toUtf8();
    std::memcpy(buffer, bytes.constData(), size_t(std::min<qsizetype>(sizeof(buffer), bytes.size())));
    mavlink_message_t message {};
    const uint8_t sender = systemId < 0 ? uint8_t(_vehicle.systemId()) : uint8_t(systemId);
    mavlink_pack_statustext(sender, uint8_t(_vehicle.componentId()), TestVehicle::packChannel, &message, severity,
        buffer, 0, 0);
    _vehicle.sendMessage(message);
}
