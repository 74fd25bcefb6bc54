/*
 * Keeps the signing state of a channel in its signing record: initSigning fills the record and
 * attaches it to the channel status, and createSetupSigning reads the key back from there. So
 * initSigning has to run first on the channel whose key is to be sent. acceptUnsignedCallback fits
 * the callback parameter; the parser asks it about frames that carry no signature or fail the
 * check.
 */
#include "MAVLinkSigning.h"

#include "KVXLoggingCategory.h"
#include "mavlink_wire.h"
#include "msgs/radio_status.h"
#include "msgs/setup_signing.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDateTime>
#include <QtCore/QSet>

#include <cstring>

KVX_DECLARE_LOGGING_CATEGORY(KVXMAVLinkLog)

namespace MAVLinkSigning {

bool initSigning(mavlink_channel_t channel, QByteArrayView key, mavlink_accept_unsigned_t callback)
{
    mavlink_status_t* status = mavlink_get_channel_status(uint8_t(channel));
    if (!status) {
        return false;
    }
    if (key.isEmpty()) {
        status->signing = nullptr;
        status->signing_streams = nullptr;
        return true;
    }
    // Returning here leaves the channel's previous signing state as it was.
    if (!callback) {
        qCWarning(KVXMAVLinkLog) << Q_FUNC_INFO << "callback must be specified";
        return false;
    }

    mavlink_signing_record_t* record = mavlink_channel_signing_record(uint8_t(channel));
    record->link_id = uint8_t(channel);
    record->flags |= MAVLINK_SIGNING_FLAG_SIGN_OUTGOING;
    record->accept_unsigned_callback = callback;
    // Hashing turns a key of any length into 32 bytes, the size of a MAVLink secret key.
    const QByteArray secret = QCryptographicHash::hash(key.toByteArray(), QCryptographicHash::Sha256);
    std::memcpy(record->secret_key, secret.constData(), sizeof(record->secret_key));
    record->timestamp = signingTimestamp(QDateTime::currentDateTimeUtc());

    // Attached last, because a non-null signing pointer is what makes the parser start checking
    // frames against the record.
    status->signing = record;
    status->signing_streams = mavlink_signing_stream_table();
    return true;
}

bool acceptUnsignedCallback(const mavlink_status_t* status, uint32_t messageId)
{
    Q_UNUSED(status)
    static const QSet<uint32_t> acceptedUnsigned = {MAVLINK_MSG_ID_RADIO_STATUS};
    return acceptedUnsigned.contains(messageId);
}

void createSetupSigning(mavlink_channel_t channel, mavlink_system_t target, mavlink_setup_signing_t& setupSigning)
{
    std::memset(&setupSigning, 0, sizeof(setupSigning));
    setupSigning.target_system = target.sysid;
    setupSigning.target_component = target.compid;
    const mavlink_status_t* status = mavlink_get_channel_status(uint8_t(channel));
    if (status && status->signing) {
        setupSigning.initial_timestamp = status->signing->timestamp;
        std::memcpy(setupSigning.secret_key, status->signing->secret_key, sizeof(setupSigning.secret_key));
    }
}

uint64_t signingTimestamp(const QDateTime& utc)
{
    // Milliseconds times 100 give 10 µs units: one second after the epoch is 1000 ms, hence
    // 100000. Times before 2015 must not be passed, as the negative difference would wrap to a
    // huge value.
    static const QDateTime epoch(QDate(2015, 1, 1), QTime(0, 0), Qt::UTC);
    return uint64_t(epoch.msecsTo(utc)) * 100;
}

} // namespace MAVLinkSigning
