#pragma once

// The settings the links and the receive path read, in one place inside the links area. Not
// included outside src/comms.
//
// Threading: GUI thread only.

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace CommsSettings {

// The signing-key text as bytes; empty switches signing off. Never logged.
QByteArray mavlink2SigningKey();
bool forwardMavlink();
bool telemetrySave();
bool telemetrySaveNotArmed();
bool disableAllPersistence();
// Empty when no save directory is chosen.
QString telemetrySavePath();

} // namespace CommsSettings
