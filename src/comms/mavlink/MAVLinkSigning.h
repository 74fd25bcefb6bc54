#pragma once

// Switches MAVLink 2 signing on or off for a channel and builds the SETUP_SIGNING payload that
// hands the channel's key to a vehicle. The key text never goes on the wire: the secret is its
// SHA-256 digest.
//
// Threading: set-up runs on the GUI thread.

#include "mavlink_types.h"

#include <QtCore/QByteArrayView>

class QDateTime;
struct __mavlink_setup_signing_t;

namespace MAVLinkSigning {

// Empty key: the channel stops signing and checks nothing. Non-empty key: needs a callback.
bool initSigning(mavlink_channel_t channel, QByteArrayView key, mavlink_accept_unsigned_t callback);

// Accepts only RADIO_STATUS unsigned (telemetry radios insert it without a signature).
bool acceptUnsignedCallback(const mavlink_status_t* status, uint32_t messageId);

// Zero timestamp and key when the channel does not sign: the vehicle is told to stop signing.
void createSetupSigning(mavlink_channel_t channel, mavlink_system_t target, __mavlink_setup_signing_t& setupSigning);

// Signing timestamp (10 µs units since 2015-01-01 00:00:00 UTC) of a UTC time.
uint64_t signingTimestamp(const QDateTime& utc);

} // namespace MAVLinkSigning
