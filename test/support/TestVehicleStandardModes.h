#pragma once

// The test vehicle's standard modes: MAV_CMD_REQUEST_MESSAGE for AVAILABLE_MODES (435) is accepted
// and answered with the mode whose index (1-based) the command's second parameter names;
// announceChange() sends AVAILABLE_MODES_MONITOR with a new sequence number.
//
//   TestVehicleStandardModes modes(vehicle);
//   modes.setModes({ { 6, 4, "Mission" }, { 0, 7, "Acro" } });   // standard mode, custom mode, name
//   modes.announceChange();

#include <QtCore/QList>
#include <QtCore/QString>

#include <cstdint>

class TestVehicle;

class TestVehicleStandardModes
{
public:
    struct Mode {
        uint8_t standardMode = 0;
        uint32_t customMode = 0;
        QString name;
        uint32_t properties = 0;
    };

    explicit TestVehicleStandardModes(TestVehicle& vehicle);
    ~TestVehicleStandardModes();

    void setModes(const QList<Mode>& modes) { _modes = modes; }
    void announceChange();

    // The mode indices asked for, in order.
    const QList<int>& requestedIndices() const { return _requestedIndices; }

private:
    TestVehicle& _vehicle;
    QList<Mode> _modes;
    QList<int> _requestedIndices;
    uint8_t _monitorSequence = 0;
};
