#pragma once

// Receives the still images a vehicle component (an optical-flow camera) sends with MAVLink's image
// transmission protocol: one DATA_TRANSMISSION_HANDSHAKE describing the image, then its
// ENCAPSULATED_DATA packets. When every packet has arrived the image is built, emitted and
// counted. Each packet's bytes are placed at seqnr × payload; a payload the handshake declares
// larger than the packet's data field is cut to the field.
//
// Threading: GUI thread only (the vehicle's dispatch invokes the slot there).

#include "MAVLinkMessageMetaType.h"

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtGui/QImage>

#include <cstdint>

class ImageProtocolManager : public QObject
{
    Q_OBJECT

public:
    explicit ImageProtocolManager(QObject* parent = nullptr);

    uint32_t flowImageIndex() const { return _flowImageIndex; }

    // MAVLINK_DATA_STREAM_TYPE
    enum ImageType : uint8_t {
        TypeJpeg = 0,
        TypeBmp = 1,
        TypeRaw8U = 2,
        TypeRaw32U = 3,
        TypePgm = 4,
        TypePng = 5,
    };

public slots:
    void mavlinkMessageReceived(const mavlink_message_t& message);

signals:
    void imageReady(const QImage& image);
    void flowImageIndexChanged(uint32_t index);

private:
    struct Handshake {
        uint32_t size = 0;
        uint16_t width = 0;
        uint16_t height = 0;
        uint16_t packets = 0; // still expected
        uint8_t type = 0;
        uint8_t payload = 0; // never above the data field
    };

    void _handleHandshake(const mavlink_message_t& message);
    void _handleEncapsulatedData(const mavlink_message_t& message);
    QImage _getImage();
    QImage _rawImage() const;

    Handshake _imageHandshake;
    QByteArray _imageBytes;
    uint32_t _flowImageIndex = 0;
};
