/*
 * Incoming bytes collect in _input until a newline completes a command. Each command is recorded
 * and answered as one block of echo, script output and prompt. sendOutput cuts that block into
 * chunks, and sendRaw packs each chunk into one SERIAL_CONTROL message.
 */
#include "TestVehicleShell.h"

#include "TestVehicle.h"
#include "msgs/serial_control.h"

#include <algorithm>
#include <array>

namespace {

constexpr uint8_t replyFlag = 1; // SERIAL_CONTROL_FLAG_REPLY

} // namespace

bool TestVehicleShell::handleMessage(const mavlink_message_t& message)
{
    if (message.msgid != MAVLINK_MSG_ID_SERIAL_CONTROL) {
        return false;
    }
    mavlink_serial_control_t control {};
    mavlink_decode_serial_control(&message, &control);
    if (control.device != shellDevice) {
        return true;
    }
    if (control.count == 0 && control.flags == 0) {
        _releases++;
        return true;
    }
    // The count byte can claim up to 255, but the data field holds 70.
    _input.append(reinterpret_cast<const char*>(control.data), std::min<int>(control.count, 70));
    qsizetype lineEnd = 0;
    // One message may complete several lines: "a\nb" answers "a" and keeps "b" for the next
    // message.
    while ((lineEnd = _input.indexOf('\n')) >= 0) {
        const QString line = QString::fromLocal8Bit(_input.left(lineEnd));
        _input.remove(0, lineEnd + 1);
        _commands.append(line);
        sendOutput((_echo ? line.toLocal8Bit() + '\n' : QByteArray()) + _script(line) + _prompt);
    }
    return true;
}

QByteArray TestVehicleShell::defaultAnswer(const QString& line)
{
    const QString command = line.section(QLatin1Char(' '), 0, 0);
    const QByteArray rest = line.section(QLatin1Char(' '), 1).toUtf8();
    if (command == QLatin1String("echo")) {
        return rest + '\n';
    }
    if (command == QLatin1String("warn")) {
        return "WARN  [shell] " + rest + '\n';
    }
    if (command == QLatin1String("error")) {
        return "ERROR [shell] " + rest + '\n';
    }
    if (command == QLatin1String("clear")) {
        return "\x1b[H\x1b[2J";
    }
    // An empty line gets no error, just its echo and the prompt.
    if (command.isEmpty()) {
        return QByteArray();
    }
    return "nsh: " + command.toUtf8() + ": command not found\n";
}

void TestVehicleShell::sendOutput(const QByteArray& bytes, uint8_t device)
{
    // With chunks of 70, an output of 160 bytes goes out as 70, 70 and 20; an empty one sends
    // nothing.
    for (qsizetype offset = 0; offset < bytes.size(); offset += _chunkSize) {
        const QByteArray chunk = bytes.mid(offset, _chunkSize);
        sendRaw(device, uint8_t(chunk.size()), chunk);
    }
}

void TestVehicleShell::sendRaw(uint8_t device, uint8_t count, const QByteArray& data)
{
    // Zero-filled, so short data is padded. The count is sent as given and may differ from the
    // data's length.
    std::array<uint8_t, 70> field {};
    std::copy_n(data.constData(), std::min<qsizetype>(data.size(), 70), field.begin());
    _vehicle.send(mavlink_pack_serial_control, device, replyFlag, uint16_t(0), uint32_t(0), count, field.data(),
        uint8_t(0), uint8_t(0));
}
