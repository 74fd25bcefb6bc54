/*
 * Rebuilds an image from a handshake and the data packets that follow it. The handshake clears the
 * buffer and sets the number of packets still expected; each accepted packet is copied to its
 * place and lowers that number. At zero the bytes are decoded according to the announced type and
 * the result is emitted. The packet counter doubles as the state: zero means that no image is in
 * progress.
 */
#include "ImageProtocolManager.h"

#include "KVXLoggingCategory.h"
#include "mavlink_wire.h"
#include "msgs/data_transmission_handshake.h"
#include "msgs/encapsulated_data.h"

#include <QtCore/QtEndian>

#include <algorithm>
#include <cstring>

KVX_LOGGING_CATEGORY(ImageProtocolManagerLog, "kvx.mavlink.imageprotocolmanager")

ImageProtocolManager::ImageProtocolManager(QObject* parent)
    : QObject(parent)
{
}

void ImageProtocolManager::mavlinkMessageReceived(const mavlink_message_t& message)
{
    switch (message.msgid) {
    case MAVLINK_MSG_ID_DATA_TRANSMISSION_HANDSHAKE:
        _handleHandshake(message);
        break;
    case MAVLINK_MSG_ID_ENCAPSULATED_DATA:
        _handleEncapsulatedData(message);
        break;
    default:
        break;
    }
}

void ImageProtocolManager::_handleHandshake(const mavlink_message_t& message)
{
    // The counter reaches 0 when an image is complete, so any other value means packets of the
    // last one are missing. The new handshake replaces that image regardless.
    if (_imageHandshake.packets != 0) {
        qCWarning(ImageProtocolManagerLog) << "DATA_TRANSMISSION_HANDSHAKE: Previous image transmission incomplete.";
    }
    // The buffer only grows while packets arrive, so bytes left from the last image would show up
    // in gaps or behind the end of this one.
    _imageBytes.clear();

    mavlink_data_transmission_handshake_t handshake {};
    mavlink_decode_data_transmission_handshake(&message, &handshake);
    _imageHandshake.size = handshake.size;
    _imageHandshake.width = handshake.width;
    _imageHandshake.height = handshake.height;
    // A handshake announcing 0 packets leaves no image in progress, and data packets after it are
    // refused.
    _imageHandshake.packets = handshake.packets;
    _imageHandshake.type = handshake.type;
    // The payload field can claim up to 255 bytes; a packet never carries more than its data field.
    _imageHandshake.payload = uint8_t(std::min<int>(handshake.payload, MAVLINK_MSG_ENCAPSULATED_DATA_FIELD_DATA_LEN));
    if (handshake.payload > MAVLINK_MSG_ENCAPSULATED_DATA_FIELD_DATA_LEN) {
        qCWarning(ImageProtocolManagerLog)
            << "DATA_TRANSMISSION_HANDSHAKE: payload" << handshake.payload << "larger than the data field, cut to"
            << MAVLINK_MSG_ENCAPSULATED_DATA_FIELD_DATA_LEN;
    }
}

void ImageProtocolManager::_handleEncapsulatedData(const mavlink_message_t& message)
{
    if (_imageHandshake.packets == 0) {
        qCWarning(ImageProtocolManagerLog) << "ENCAPSULATED_DATA: received with no prior DATA_TRANSMISSION_HANDSHAKE.";
        return;
    }

    mavlink_encapsulated_data_t data {};
    mavlink_decode_encapsulated_data(&message, &data);
    // With a payload of 253, packet 2 starts at byte 506. The highest possible start, 65535 × 253
    // = 16580355, fits easily into 32 bits.
    const uint32_t position = uint32_t(data.seqnr) * uint32_t(_imageHandshake.payload);
    // Only the start has to lie inside the image, since the last packet is usually not full. With
    // size 1000 and payload 253, packet 3 fills bytes 759 to 1011, and 12 bytes beyond the size
    // stay in the buffer.
    if (position >= _imageHandshake.size) {
        qCWarning(ImageProtocolManagerLog) << "ENCAPSULATED_DATA: seqnr is past end of image size. seqnr:" << data.seqnr
                                           << "_imageHandshake.size:" << _imageHandshake.size;
        return;
    }

    // seqnr × payload stays below 65536 × 253, so the buffer never grows beyond about 16 MB.
    const qsizetype end = qsizetype(position) + _imageHandshake.payload;
    // Packets may come in any order. If packet 2 comes first, the buffer grows to 759 bytes and
    // the first 506 stay zero until packets 0 and 1 fill them.
    if (_imageBytes.size() < end) {
        _imageBytes.resize(end, '\0');
    }
    std::memcpy(_imageBytes.data() + position, data.data, _imageHandshake.payload);

    // Every accepted packet counts: a repeated packet stands for a missing one.
    if (--_imageHandshake.packets == 0) {
        // _getImage refuses to work while packets are expected, so the countdown has to come
        // first. The image is null when decoding fails, and the index still advances: it counts
        // completed transmissions. It changes after imageReady, so a directly connected receiver
        // still reads the old index.
        emit imageReady(_getImage());
        ++_flowImageIndex;
        emit flowImageIndexChanged(_flowImageIndex);
    }
}

QImage ImageProtocolManager::_getImage()
{
    if (_imageBytes.isEmpty()) {
        qCWarning(ImageProtocolManagerLog) << "Called when no image available";
        return QImage();
    }
    if (_imageHandshake.packets != 0) {
        qCWarning(ImageProtocolManagerLog)
            << "Called when image is imcomplete. _imageHandshake.packets:" << _imageHandshake.packets;
        return QImage();
    }
    // The type numbers run without a gap from 0 to TypePng, so one comparison covers the unknown
    // ones.
    if (_imageHandshake.type > TypePng) {
        qCWarning(ImageProtocolManagerLog) << "Unsupported image type:" << _imageHandshake.type;
        return QImage();
    }

    // There are three routes: 8-bit raw data gets a header, 32-bit raw data is converted by hand,
    // and the other types bring their own header, from which Qt recognises the format. A failed
    // route is logged and returns a null image.
    QImage image;
    if (_imageHandshake.type == TypeRaw8U) {
        // Raw bytes say nothing about their shape, so a binary PGM header is put in front. An
        // image of 64 × 48 gets the lines "P5", "64 48" and "255", the last being the value for
        // white.
        const QByteArray pgm
            = QStringLiteral("P5\n%1 %2\n255\n").arg(_imageHandshake.width).arg(_imageHandshake.height).toLatin1()
            + _imageBytes;
        if (!image.loadFromData(pgm, "PGM")) {
            qCWarning(ImageProtocolManagerLog) << "IMG_RAW8U QImage::loadFromData failed";
        }
    } else if (_imageHandshake.type == TypeRaw32U) {
        image = _rawImage();
        if (image.isNull()) {
            qCWarning(ImageProtocolManagerLog) << "IMG_RAW32U image bytes do not fill" << _imageHandshake.width << "x"
                                               << _imageHandshake.height << "pixels of 32 bits";
        }
    } else if (!image.loadFromData(_imageBytes)) {
        qCWarning(ImageProtocolManagerLog) << "Known header QImage::loadFromData failed";
    }
    return image;
}

QImage ImageProtocolManager::_rawImage() const
{
    // One little-endian 32-bit intensity per pixel. The picture is greyscale with the brightest
    // pixel white, so an image of small values is as readable as one using the whole range.
    const int width = _imageHandshake.width;
    const int height = _imageHandshake.height;
    // Widened before multiplying, because 65535 × 65535 does not fit into an int.
    const qsizetype pixels = qsizetype(width) * height;
    // Four bytes per pixel: 64 × 48 needs 12288 bytes. Surplus bytes from the last packet are
    // ignored.
    if (pixels == 0 || _imageBytes.size() < pixels * 4) {
        return QImage();
    }
    const auto* const bytes = reinterpret_cast<const uchar*>(_imageBytes.constData());
    uint32_t maximum = 0;
    for (qsizetype i = 0; i < pixels; ++i) {
        // A first pass finds the brightest pixel, since the scaling below needs it before the
        // first pixel is written. The values are read bytewise, so neither alignment nor host byte
        // order matters.
        maximum = std::max(maximum, qFromLittleEndian<uint32_t>(bytes + i * 4));
    }
    QImage image(width, height, QImage::Format_Grayscale16);
    for (int y = 0; y < height; ++y) {
        // Fetched for each row, because QImage pads rows to 32 bits: with an odd width, a 16-bit
        // row ends in two unused bytes.
        auto* const line = reinterpret_cast<quint16*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const uint32_t value = qFromLittleEndian<uint32_t>(bytes + (qsizetype(y) * width + x) * 4);
            // The product needs 64 bits. With a maximum of 200, the value 50 becomes 16383 and 200
            // becomes 65535. An image of zeros stays black instead of dividing by zero.
            line[x] = maximum == 0 ? 0 : quint16((uint64_t(value) * 65535u) / maximum);
        }
    }
    return image;
}
