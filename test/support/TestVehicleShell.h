#pragma once

// The test vehicle's system shell on SERIAL_CONTROL device 10 (SERIAL_CONTROL_DEV_SHELL). Bytes the
// ground station sends there are gathered into lines; each complete line is answered through the
// script (by default a small shell: "echo <text>", "warn <text>" and "error <text>" print a line,
// the latter two beginning "WARN" and "ERROR"; "clear" sends cursor home and clear screen; anything
// else is "command not found"), after the line's echo (as a terminal shell echoes what is typed)
// and followed by the prompt "nsh> ". Output goes back as SERIAL_CONTROL
// replies of at most setChunkSize bytes, so one line can arrive split across messages.
//
//   vehicle.shell().setChunkSize(3);
//   vehicle.shell().setScript([](const QString& line) { return QByteArray("\x1b[Hready\n"); });
//   vehicle.shell().sendOutput("WARN  [x] y\n");          // unasked output, chunked
//   vehicle.shell().sendRaw(7, 3, "abc");                 // any device and count, for bad input
//   vehicle.shell().commands();                           // lines received, in order
//   vehicle.shell().releases();                           // count 0, flags 0 messages received

#include "TestVehicleResponder.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

class TestVehicleShell : public TestVehicleResponder
{
public:
    using Script = std::function<QByteArray(const QString& line)>;
    static constexpr uint8_t shellDevice = 10;

    using TestVehicleResponder::TestVehicleResponder;

    bool handleMessage(const mavlink_message_t& message) override;

    void setScript(Script script) { _script = std::move(script); }
    void setChunkSize(int bytes) { _chunkSize = qBound(1, bytes, 70); }
    void setPrompt(const QByteArray& prompt) { _prompt = prompt; }
    void setEcho(bool echo) { _echo = echo; }

    void sendOutput(const QByteArray& bytes, uint8_t device = shellDevice);
    // One SERIAL_CONTROL with the count as given (the data field holds at most 70 bytes of data).
    void sendRaw(uint8_t device, uint8_t count, const QByteArray& data);

    const QStringList& commands() const { return _commands; }
    int releases() const { return _releases; }

    static QByteArray defaultAnswer(const QString& line);

private:
    Script _script = &TestVehicleShell::defaultAnswer;
    int _chunkSize = 70;
    QByteArray _prompt = "nsh> ";
    bool _echo = true;
    QByteArray _input;
    QStringList _commands;
    int _releases = 0;
};
