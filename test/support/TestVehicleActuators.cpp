/*
 * Answers actuator commands from scripted results and serves the metadata that describes the
 * actuators. Incoming commands reach _handle through the command responder, which either returns a
 * result at once or schedules the acknowledgement for later. Metadata takes a separate path:
 * setMetadata stores two linked files on the FTP responder, and a component metadata request is
 * answered with the address and checksum of the first.
 */
#include "TestVehicleActuators.h"

#include "TestVehicle.h"
#include "TestVehicleFtp.h"
#include "msgs/component_metadata.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTimer>

#include <cstring>

namespace {

constexpr uint16_t mavCmdRequestMessage = 512;
constexpr uint8_t mavResultAccepted = 0;
constexpr uint8_t mavResultUnsupported = 3;
constexpr int actuatorMetadataType = 5; // COMP_METADATA_TYPE_ACTUATORS
const char* const generalPath = "/general.json";
const char* const actuatorsPath = "/actuators.json";

// CRC-32 (IEEE 802.3) as the component information checks it.
uint32_t crc32(const QByteArray& bytes)
{
    uint32_t crc = 0xffffffffu;
    for (const char byte : bytes) {
        crc ^= uint8_t(byte);
        for (int bit = 0; bit < 8; ++bit) {
            // Subtracting the low bit from zero gives a mask of all ones or all zeros, so the
            // polynomial is applied only when the bit shifted out is 1.
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }
    }
    // The final inversion makes the checksum of empty input 0.
    return ~crc;
}

} // namespace

TestVehicleActuators::TestVehicleActuators(TestVehicle& vehicle)
    : _vehicle(vehicle)
{
    _clock.start();
    vehicle.commands().setHandler(
        [this](const TestVehicleCommands::Command& command) -> std::optional<uint8_t> { return _handle(command); });
    vehicle.commands().setRequestAnswer(MAVLINK_MSG_ID_COMPONENT_METADATA,
        [this](const TestVehicleCommands::Command& command) -> std::optional<uint8_t> {
            // This path does not go through _handle, so it records the request itself.
            _received.append({ _clock.elapsed(), command, _pendingAnswers });
            return _answerComponentMetadata();
        });
}

// The order matters: the general file embeds the document's checksum, and its own checksum must be
// taken over the exact bytes that are served.
void TestVehicleActuators::setMetadata(const QByteArray& document)
{
    _vehicle.ftp().setFile(QLatin1String(actuatorsPath), document);
    const QJsonObject actuators { { QStringLiteral("type"), actuatorMetadataType },
        { QStringLiteral("uri"), QStringLiteral("mftp://[;comp=1]") + QLatin1String(actuatorsPath) },
        { QStringLiteral("fileCrc"), double(crc32(document)) } };
    _general = QJsonDocument(
        QJsonObject { { QStringLiteral("version"), 1 }, { QStringLiteral("metadataTypes"), QJsonArray { actuators } } })
                   .toJson();
    _generalCrc = crc32(_general);
    _vehicle.ftp().setFile(QLatin1String(generalPath), _general);
}

void TestVehicleActuators::setAnswer(uint16_t command, std::optional<uint8_t> result, int delayMsecs)
{
    _answers.insert(command, Answer { result, delayMsecs });
}

void TestVehicleActuators::queueAnswer(uint16_t command, std::optional<uint8_t> result, int delayMsecs)
{
    _queued[command].append(Answer { result, delayMsecs });
}

void TestVehicleActuators::setRule(uint16_t command, Rule rule)
{
    if (rule) {
        _rules.insert(command, std::move(rule));
    } else {
        _rules.remove(command);
    }
}

QList<TestVehicleActuators::Received> TestVehicleActuators::commandLongs(uint16_t command) const
{
    QList<Received> received;
    for (const Received& entry : _received) {
        if (entry.command.command == command) {
            received.append(entry);
        }
    }
    return received;
}

std::optional<uint8_t> TestVehicleActuators::_handle(const TestVehicleCommands::Command& command)
{
    if (!command.commandInt) {
        // Recorded before this command's own answer is scheduled, so the count covers earlier ones
        // only. Two commands 10 ms apart, each answered after 50 ms, record 0 and then 1.
        _received.append({ _clock.elapsed(), command, _pendingAnswers });
    }
    if (command.command != actuatorTest && command.command != configureActuator) {
        return mavResultAccepted;
    }
    Answer answer { mavResultAccepted, 0 };
    // A queued answer is used up first, then the rule decides, then the set answer, and otherwise
    // the command is accepted.
    QList<Answer>& queued = _queued[command.command];
    if (!queued.isEmpty()) {
        answer = queued.takeFirst();
    } else if (const Rule rule = _rules.value(command.command)) {
        answer = rule(command);
    } else if (_answers.contains(command.command)) {
        answer = _answers.value(command.command);
    }
    // A silent answer returns here whatever its delay, so it never counts as pending.
    if (!answer.result || answer.delayMsecs <= 0) {
        return answer.result;
    }
    ++_pendingAnswers;
    const uint16_t id = command.command;
    const uint8_t result = *answer.result;
    _vehicle.schedule(answer.delayMsecs, [this, id, result] {
        --_pendingAnswers;
        _vehicle.commands().sendAck(id, result);
    });
    // No result now, because the scheduled step sends the acknowledgement itself.
    return std::nullopt;
}

std::optional<uint8_t> TestVehicleActuators::_answerComponentMetadata()
{
    // Until setMetadata has been called there is nothing to announce.
    if (_general.isEmpty()) {
        return mavResultUnsupported;
    }
    // The URI field is a fixed 100 characters. The zeroed buffer pads the short name, and the copy
    // below keeps all 100 bytes for the pack function to read.
    char uri[100] = {};
    const QByteArray name = QByteArray("mftp://") + QByteArray(generalPath).mid(1);
    std::memcpy(uri, name.constData(), size_t(name.size()));
    const uint32_t crc = _generalCrc;
    // After the acknowledgement, as a flight controller sends it.
    QTimer::singleShot(0, &_vehicle, [this, crc, uri = QByteArray(uri, 100)] {
        _vehicle.send(mavlink_pack_component_metadata, uint32_t(0), crc, uri.constData());
    });
    return mavResultAccepted;
}
