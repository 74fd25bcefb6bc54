/*
 * Answers requests for two metadata messages through a handler installed on the vehicle's command
 * responder. The handler passes the requested id to _answer, whose return value becomes the
 * acknowledgement, while the message itself is queued on the event loop and so leaves later.
 * Without a running event loop only the acknowledgement is sent.
 */
#include "TestVehicleComponentInformation.h"

#include "TestVehicle.h"
#include "TestVehicleCommands.h"
#include "msgs/component_information.h"
#include "msgs/component_metadata.h"

#include <QtCore/QTimer>

#include <cstring>

namespace {

constexpr uint16_t mavCmdRequestMessage = 512;
constexpr uint8_t mavResultAccepted = 0;
constexpr uint8_t mavResultUnsupported = 3;

// Fills the whole 100-byte field. A URI of 100 or more UTF-8 bytes is cut and leaves no
// terminating NUL.
void copyUri(char* field, const QString& uri)
{
    const QByteArray bytes = uri.toUtf8().left(100);
    std::memset(field, 0, 100);
    std::memcpy(field, bytes.constData(), size_t(bytes.size()));
}

} // namespace

TestVehicleComponentInformation::TestVehicleComponentInformation(TestVehicle& vehicle)
    : _vehicle(vehicle)
{
    // The handler captures this object, which must therefore outlive its use by the vehicle.
    // Setting another handler later replaces this one.
    vehicle.commands().setHandler([this](const TestVehicleCommands::Command& command) -> std::optional<uint8_t> {
        if (command.command != mavCmdRequestMessage) {
            return mavResultAccepted;
        }
        return _answer(uint32_t(command.params[0]));
    });
}

std::optional<uint8_t> TestVehicleComponentInformation::_answer(uint32_t messageId)
{
    // Recorded before the silence check, so requests left unanswered are still listed.
    _requested.append(messageId);
    if (_silent) {
        return std::nullopt;
    }
    char uri[100];
    if (messageId == MAVLINK_MSG_ID_COMPONENT_METADATA && !_metadataUri.isEmpty()) {
        copyUri(uri, _metadataUri);
        // CRC and URI are copied into the callback, so setting new ones before it runs does not
        // alter this answer.
        const uint32_t crc = _metadataCrc;
        // After the acknowledgement, as a flight controller sends it.
        QTimer::singleShot(0, &_vehicle, [this, crc, uri = QByteArray(uri, 100)] {
            _vehicle.send(mavlink_pack_component_metadata, uint32_t(0), crc, uri.constData());
        });
        return mavResultAccepted;
    }
    if (messageId == MAVLINK_MSG_ID_COMPONENT_INFORMATION && !_informationUri.isEmpty()) {
        copyUri(uri, _informationUri);
        const uint32_t crc = _informationCrc;
        QTimer::singleShot(0, &_vehicle, [this, crc, uri = QByteArray(uri, 100)] {
            char none[100] = {};
            _vehicle.send(mavlink_pack_component_information, uint32_t(0), crc, uri.constData(), uint32_t(0), none);
        });
        return mavResultAccepted;
    }
    return messageId == MAVLINK_MSG_ID_COMPONENT_METADATA || messageId == MAVLINK_MSG_ID_COMPONENT_INFORMATION
        ? std::optional<uint8_t>(mavResultUnsupported)
        : std::optional<uint8_t>(mavResultAccepted);
}
