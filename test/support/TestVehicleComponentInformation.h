#pragma once

// The test vehicle's answers to MAV_CMD_REQUEST_MESSAGE for COMPONENT_METADATA (397) and
// COMPONENT_INFORMATION (395): an accepted COMMAND_ACK, then the message with the URI and CRC set
// here. A message without a URI set is refused (MAV_RESULT_UNSUPPORTED); silent() answers nothing
// at all. Installs itself as the command responder's handler; other commands are accepted.

#include <QtCore/QList>
#include <QtCore/QString>

#include <cstdint>
#include <optional>

class TestVehicle;

class TestVehicleComponentInformation
{
public:
    explicit TestVehicleComponentInformation(TestVehicle& vehicle);

    void setComponentMetadata(const QString& uri, uint32_t crc)
    {
        _metadataUri = uri;
        _metadataCrc = crc;
    }
    void setComponentInformation(const QString& uri, uint32_t crc)
    {
        _informationUri = uri;
        _informationCrc = crc;
    }
    void setSilent(bool silent) { _silent = silent; }
    // The message ids asked for, in order.
    const QList<uint32_t>& requested() const { return _requested; }

private:
    std::optional<uint8_t> _answer(uint32_t messageId);

    TestVehicle& _vehicle;
    QString _metadataUri;
    uint32_t _metadataCrc = 0;
    QString _informationUri;
    uint32_t _informationCrc = 0;
    bool _silent = false;
    QList<uint32_t> _requested;
};
