#pragma once

// A connected link: it owns a MAVLink channel, counts the vehicles that use it, emits the bytes it
// receives and sends, and can be written from any thread through sendBytes. Links are held by
// shared pointers (the link manager's list, the vehicles, a receive call in progress).
//
// The link's own operations connect() and disconnect() hide QObject's functions of those names in
// subclasses: use QObject::connect and QObject::disconnect there.
//
// Security: isSecureConnection() says the link needs no message signing. Only a serial link
// flagged as a direct USB connection may answer true; a network link never does, whatever the
// medium, since anyone on the network could then send unsigned commands.
//
// Threading: lives on the GUI thread; only sendBytes may be called from other threads. Each
// concrete link reaches its worker thread through queued calls.

#include "LinkConfiguration.h"

#include <QtCore/QByteArray>
#include <QtCore/QObject>

class LinkInterface : public QObject
{
    Q_OBJECT

public:
    ~LinkInterface() override;

    SharedLinkConfigurationPtr linkConfiguration() const { return _config; }

    // 255 with a warning while no channel is held.
    uint8_t mavlinkChannel() const;
    bool mavlinkChannelIsSet() const { return _mavlinkChannel != invalidChannel; }

    void addVehicleReference();
    // The link closes itself when its last vehicle lets go of it.
    void removeVehicleReference();
    int vehicleReferenceCount() const { return _vehicleReferenceCount; }

    bool decodedFirstMavlinkPacket() const { return _decodedFirstMavlinkPacket; }
    void setDecodedFirstMavlinkPacket(bool decoded) { _decodedFirstMavlinkPacket = decoded; }

    // The one way to put bytes on a link; from any thread. On the link's own thread the bytes are
    // written at once, from another thread the write is queued to it.
    void sendBytes(const uint8_t* data, uint16_t length);

    // Sets up signing on the held channel from the signing-key setting (off for a secure link).
    bool initMavlinkSigning();

    // Starts closing; completion is signalled by disconnected().
    Q_INVOKABLE virtual void disconnect() = 0;
    virtual bool isConnected() const = 0;
    virtual bool isLogReplay() const { return false; }
    virtual bool isSecureConnection() const { return false; }
    virtual bool _allocateMavlinkChannel();
    virtual void freeMavlinkChannel();
    // Starts opening the link; false when it cannot even start. Success is signalled by connected().
    virtual bool connect() = 0;

    static constexpr uint8_t invalidChannel = 255;

signals:
    void bytesReceived(LinkInterface* link, const QByteArray& data);
    void bytesSent(LinkInterface* link, const QByteArray& data);
    void connected();
    void disconnected();
    void communicationError(const QString& title, const QString& error);

protected:
    LinkInterface(const SharedLinkConfigurationPtr& config, QObject* parent = nullptr);

protected slots:
    // Hands the bytes to the link's worker.
    virtual void _writeBytes(const QByteArray& bytes) = 0;

private:
    void _clearSigning();

    SharedLinkConfigurationPtr _config;
    uint8_t _mavlinkChannel = invalidChannel;
    bool _decodedFirstMavlinkPacket = false;
    int _vehicleReferenceCount = 0;
};
