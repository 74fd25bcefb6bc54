// The vehicle's side of the image transmission protocol: its ImageProtocolManager sees every
// message that passed the dispatch filters, and each finished image goes to the application's
// image provider under the vehicle's id.

#include "ImageProtocolManager.h"
#include "KVXImageProvider.h"
#include "Vehicle.h"

void Vehicle::_setUpImageTransfer()
{
    _imageProtocolManager = new ImageProtocolManager(this);
    // Until the message dispatch hands the messages on itself, they come from the re-emission that
    // follows the filters.
    connect(
        this, &Vehicle::mavlinkMessageReceived, _imageProtocolManager, &ImageProtocolManager::mavlinkMessageReceived);
    connect(_imageProtocolManager, &ImageProtocolManager::flowImageIndexChanged, this, &Vehicle::flowImageIndexChanged);
    connect(_imageProtocolManager, &ImageProtocolManager::imageReady, this, &Vehicle::_imageProtocolImageReady);
}

uint Vehicle::flowImageIndex() const
{
    return _imageProtocolManager ? _imageProtocolManager->flowImageIndex() : 0;
}

void Vehicle::_imageProtocolImageReady(const QImage& image)
{
    // The provider keeps the image mirrored vertically, as the camera sends its rows bottom up.
    if (KVXImageProvider* const provider = KVXImageProvider::instance()) {
        provider->setImage(image, _id);
    }
}
