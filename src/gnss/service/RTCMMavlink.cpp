/*
 * Cuts an RTCM message into pieces that fit one GPS_RTCM_DATA payload and sends each piece to all
 * vehicles before the next, so fragments leave in order. The sequence number advances once per
 * forwarded message, which lets its fragments share one number; a dropped message uses none.
 */
#include "RTCMMavlink.h"

#include "KVXLoggingCategory.h"
#include "LinkInterface.h"
#include "MAVLinkProtocol.h"
#include "MultiVehicleManager.h"
#include "QmlObjectListModel.h"
#include "Vehicle.h"
#include "VehicleLinkManager.h"
#include "mavlink_wire.h"
#include "msgs/gps_rtcm_data.h"

#include <algorithm>
#include <cstring>

KVX_LOGGING_CATEGORY(RTCMMavlinkLog, "kvx.gps.rtcmmavlink")

RTCMMavlink::RTCMMavlink(QObject* parent)
    : QObject(parent)
{
}

void RTCMMavlink::RTCMDataUpdate(QByteArrayView data)
{
    // Flags layout: bit 0 marks a fragment, bits 1 and 2 hold its id, bits 3 to 7 the sequence.
    // Sequence 33 wraps to 1 and gives 8.
    const uint8_t sequenceBits = uint8_t((_sequenceId & 0x1F) << 3);
    if (data.size() > maxMessageLength) {
        ++_droppedMessages;
        // Rate-limited: a receiver misconfigured for large messages would send many.
        if (_droppedMessages == 1 || _droppedMessages % 100 == 0) {
            qCWarning(RTCMMavlinkLog) << "RTCM message of" << data.size() << "bytes is too long to forward; dropped"
                                      << _droppedMessages << "so far";
        }
        return;
    }
    if (data.size() <= fragmentLength) {
        _sendMessageToVehicles(sequenceBits, data);
    } else {
        // A message that fills its last fragment gets an empty one after it: the vehicle flushes
        // only on a short fragment or on the fourth.
        const int fragments = std::min<int>(maxFragments, int(data.size() / fragmentLength) + 1);
        // 400 bytes make pieces of 180, 180 and 40; 360 make 180, 180 and 0; 720 would make five,
        // and the cap leaves four full ones.
        for (int fragment = 0; fragment < fragments; ++fragment) {
            const qsizetype offset = qsizetype(fragment) * fragmentLength;
            const QByteArrayView piece = data.sliced(offset, std::min<qsizetype>(fragmentLength, data.size() - offset));
            // Fragment 2 of sequence 1 has flags 1 | 4 | 8 = 13.
            _sendMessageToVehicles(uint8_t(1 | (fragment << 1) | sequenceBits), piece);
        }
    }
    // The byte wraps at 256, a multiple of 32, so the low five bits run on without a jump.
    ++_sequenceId;
}

void RTCMMavlink::_sendMessageToVehicles(uint8_t flags, QByteArrayView piece)
{
    MultiVehicleManager* const manager = MultiVehicleManager::instance();
    MAVLinkProtocol* const protocol = MAVLinkProtocol::instance();
    if (!manager || !protocol) {
        return;
    }
    // Zero-filled, since the packed message takes the whole array; the length passed with it tells
    // how many bytes count.
    uint8_t payload[fragmentLength] = {};
    std::memcpy(payload, piece.data(), size_t(piece.size()));
    QmlObjectListModel* const vehicles = manager->vehicles();
    for (int i = 0; i < vehicles->count(); ++i) {
        Vehicle* const vehicle = vehicles->objectAt<Vehicle*>(i);
        if (!vehicle) {
            continue;
        }
        const SharedLinkInterfacePtr link = vehicle->vehicleLinkManager()->primaryLink();
        // A vehicle with no primary link misses this piece; nothing is queued for it.
        if (!link) {
            continue;
        }
        mavlink_message_t message {};
        // Packed anew for each vehicle, because the channel belongs to its link.
        mavlink_pack_gps_rtcm_data(uint8_t(protocol->systemId()), MAVLinkProtocol::componentId(),
            link->mavlinkChannel(), &message, flags, uint8_t(piece.size()), payload);
        vehicle->transmitOnLink(link.get(), message);
    }
}
