/*
 * Listens to the vehicle's messages and hands the FTP requests addressed to one camera component
 * to its own file server, which replies under that component's id.
 */
#include "TestVehicleCameraFtp.h"

#include "TestVehicle.h"
#include "msgs/file_transfer_protocol.h"

TestVehicleCameraFtp::TestVehicleCameraFtp(TestVehicle& vehicle, uint8_t componentId)
    : _vehicle(vehicle)
    , _componentId(componentId)
    , _ftp(vehicle)
{
    _ftp.setReplyComponentId(componentId);
    connect(&vehicle, &TestVehicle::messageReceived, this, &TestVehicleCameraFtp::_messageReceived);
}

TestVehicleCameraFtp::~TestVehicleCameraFtp() = default;

void TestVehicleCameraFtp::_messageReceived(const mavlink_message_t& message)
{
    if (message.msgid != MAVLINK_MSG_ID_FILE_TRANSFER_PROTOCOL) {
        return;
    }
    mavlink_file_transfer_protocol_t request;
    mavlink_decode_file_transfer_protocol(&message, &request);
    // The component must match exactly, which leaves requests for other components alone; system 0
    // is accepted as a broadcast.
    if (request.target_component != _componentId
        || (request.target_system != 0 && request.target_system != _vehicle.systemId())) {
        return;
    }
    _ftp.handleMessage(message);
}
