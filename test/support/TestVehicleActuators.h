#pragma once

// The test vehicle as an autopilot with actuator outputs: it publishes an actuator metadata
// document through component information (COMPONENT_METADATA names "/general.json", which names
// "/actuators.json", both read over MAVLink FTP) and answers MAV_CMD_ACTUATOR_TEST (310) and
// MAV_CMD_CONFIGURE_ACTUATOR (311) as each test asks: with any result, after a delay, or not at
// all. Every COMMAND_LONG is recorded with its time; other commands are accepted at once.
// Installs itself as the command responder's handler.
//
//   TestVehicleActuators actuators(testVehicle);
//   actuators.setMetadata(document);                    // before the component information is asked
//   actuators.setAnswer(310, 2);                        // MAV_RESULT_DENIED from now on
//   actuators.setAnswer(311, std::nullopt);             // silent
//   actuators.setAnswer(310, 0, 50);                    // accepted 50 ms after each command
//   actuators.queueAnswer(311, 4);                      // the next one only: MAV_RESULT_FAILED
//   actuators.setRule(310, [](const Command& c) { ... }); // each answer as the command asks
//   actuators.commandLongs(310)                         // what arrived, in order, with its time
//
// Threading: GUI thread only.

#include "TestVehicleCommands.h"

#include <QtCore/QByteArray>
#include <QtCore/QElapsedTimer>
#include <QtCore/QHash>
#include <QtCore/QList>

#include <cstdint>
#include <functional>
#include <optional>

class TestVehicle;

class TestVehicleActuators
{
public:
    static constexpr uint16_t actuatorTest = 310; // MAV_CMD_ACTUATOR_TEST
    static constexpr uint16_t configureActuator = 311; // MAV_CMD_CONFIGURE_ACTUATOR

    struct Answer {
        std::optional<uint8_t> result; // MAV_RESULT; none: never answered
        int delayMsecs = 0;
    };

    struct Received {
        qint64 msecs = 0; // since this responder was made
        TestVehicleCommands::Command command;
        int answersPending = 0; // delayed answers to earlier commands not yet sent when it arrived
    };

    explicit TestVehicleActuators(TestVehicle& vehicle);

    void setMetadata(const QByteArray& document);

    // The answer to every later command of that id (accepted at once until set).
    void setAnswer(uint16_t command, std::optional<uint8_t> result, int delayMsecs = 0);
    // The answer to the next command of that id only; several queue up in order.
    void queueAnswer(uint16_t command, std::optional<uint8_t> result, int delayMsecs = 0);
    // Each later command of that id answered as the rule decides from what it carries (queued
    // answers go first; an empty rule gives the set answer back its place).
    using Rule = std::function<Answer(const TestVehicleCommands::Command& command)>;
    void setRule(uint16_t command, Rule rule);

    // Every COMMAND_LONG, in arrival order; or those of one command.
    const QList<Received>& commandLongs() const { return _received; }
    QList<Received> commandLongs(uint16_t command) const;
    void clear() { _received.clear(); }
    // Answers scheduled but not yet sent.
    int pendingAnswers() const { return _pendingAnswers; }

private:
    std::optional<uint8_t> _handle(const TestVehicleCommands::Command& command);
    std::optional<uint8_t> _answerComponentMetadata();

    TestVehicle& _vehicle;
    QElapsedTimer _clock;
    QByteArray _general;
    uint32_t _generalCrc = 0;
    QHash<uint16_t, Answer> _answers;
    QHash<uint16_t, QList<Answer>> _queued;
    QHash<uint16_t, Rule> _rules;
    QList<Received> _received;
    int _pendingAnswers = 0;
};
