#pragma once

// The settings the links and the receive path read, in one place inside the links area. Not
// included outside src/comms.
//
// Threading: GUI thread only.

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QtGlobal>

namespace CommsSettings {

// The signing-key text as bytes; empty switches signing off. Never logged.
QByteArray mavlink2SigningKey();
bool forwardMavlink();
bool telemetrySave();
bool telemetrySaveNotArmed();
bool disableAllPersistence();
// Empty when no save directory is chosen.
QString telemetrySavePath();
// "host:port" texts of the forwarding targets.
QString forwardMavlinkHostName();
QString forwardMavlinkAPMSupportHostName();

// The AutoConnect group; each read is current, so a switch turned off takes effect at the next pass.
bool autoConnectUDP();
bool autoConnectPixhawk();
bool autoConnectSiKRadio();
bool autoConnectRTKGPS();
bool autoConnectLibrePilot();
// The value text: "Disabled", "UDP Port" or a serial port's system location.
QString autoConnectNmeaPort();
quint32 autoConnectNmeaBaud();
quint16 udpListenPort();
QString udpTargetHostIP();
quint16 udpTargetHostPort();
quint16 nmeaUdpPort();

} // namespace CommsSettings
