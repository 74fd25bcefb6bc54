#pragma once

// The MAVLink FTP server of one camera component of the test vehicle: a TestVehicleFtp that takes
// the FILE_TRANSFER_PROTOCOL requests addressed to that component and answers as it, so a camera
// can serve its definition file ("mftp://" addresses) apart from the autopilot's files.
//
//   TestVehicleCameraFtp cameraFtp(vehicle, 100);
//   cameraFtp.ftp().setFile("/camera.xml.xz", compressed);
//
// Threading: GUI thread only, like its vehicle.

#include "TestVehicleFtp.h"

#include <QtCore/QObject>

class TestVehicleCameraFtp : public QObject
{
    Q_OBJECT

public:
    TestVehicleCameraFtp(TestVehicle& vehicle, uint8_t componentId);
    ~TestVehicleCameraFtp() override;

    TestVehicleFtp& ftp() { return _ftp; }

private:
    void _messageReceived(const mavlink_message_t& message);

    TestVehicle& _vehicle;
    uint8_t _componentId = 100;
    TestVehicleFtp _ftp;
};
