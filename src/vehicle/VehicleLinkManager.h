#pragma once

// The links one vehicle has been heard on: each is watched for silence (lost after more than
// 3500 ms without an accepted message, checked every 1000 ms; high-latency links are never marked
// lost), one of them is the primary link that carries everything the vehicle sends (USB-direct
// first, then normal latency, then high latency), losses, regains and switches are announced, and
// allLinksRemoved tells the multi-vehicle manager when the last link has gone. The offline-editing
// vehicle's manager never gets a link.
//
// The links are shared with the link manager and the other vehicles; the primary reference is
// weak, so a link that has gone is never used through it.
//
// Threading: GUI thread only.

#include "LinkConfiguration.h"
#include "mavlink_types.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QTimer>

class Vehicle;

class VehicleLinkManager : public QObject
{
    Q_OBJECT

    Q_PROPERTY(QString primaryLinkName READ primaryLinkName WRITE choosePrimaryLinkByName NOTIFY primaryLinkChanged)
    Q_PROPERTY(QStringList linkNames READ linkNames NOTIFY linkNamesChanged)
    Q_PROPERTY(QStringList linkStatuses READ linkStatuses NOTIFY linkStatusesChanged)
    Q_PROPERTY(bool communicationLost READ communicationLost NOTIFY communicationLostChanged)
    Q_PROPERTY(bool communicationLostEnabled READ communicationLostEnabled WRITE setCommunicationLostEnabled NOTIFY
            communicationLostEnabledChanged)
    Q_PROPERTY(bool autoDisconnect READ autoDisconnect WRITE setAutoDisconnect NOTIFY autoDisconnectChanged)

    friend class Vehicle;

public:
    explicit VehicleLinkManager(Vehicle* vehicle);
    ~VehicleLinkManager() override;

    // First of all for every message the vehicle accepts.
    void messageReceivedOnLink(LinkInterface* link, const mavlink_message_t& message);
    bool hasLink(LinkInterface* link) const { return indexOfLink(link) != -1; }
    int indexOfLink(LinkInterface* link) const;
    // Null when there is none or its object has gone.
    SharedLinkInterfacePtr primaryLink() const { return _primaryLink.lock(); }
    QString primaryLinkName() const;
    QStringList linkNames() const;
    QStringList linkStatuses() const;
    void choosePrimaryLinkByName(const QString& name);

    bool communicationLost() const { return _communicationLost; }
    bool communicationLostEnabled() const { return _communicationLostEnabled; }
    void setCommunicationLostEnabled(bool enabled);
    bool autoDisconnect() const { return _autoDisconnect; }
    void setAutoDisconnect(bool autoDisconnect);

    // Lets go of every link; the vehicle is then removed.
    void dropAllLinks();

    static constexpr int commLostCheckMsecs = 1000;
    static constexpr int heartbeatMaxElapsedMsecs = 3500;
    // Tests: the periodic check, to tell its ticks apart.
    const QTimer* commLostCheckTimer() const { return &_commLostCheckTimer; }
    static constexpr int commandControlHighLatency = 2600; // MAV_CMD_CONTROL_HIGH_LATENCY

signals:
    void primaryLinkChanged();
    void allLinksRemoved(Vehicle* vehicle);
    void communicationLostChanged(bool communicationLost);
    void communicationLostEnabledChanged(bool communicationLostEnabled);
    void linkNamesChanged();
    void linkStatusesChanged();
    void autoDisconnectChanged(bool autoDisconnect);

private slots:
    void _commLostCheck();
    void _linkDisconnected();

private:
    struct LinkEntry {
        SharedLinkInterfacePtr link;
        bool commLost = false;
        QElapsedTimer heartbeatElapsedTimer; // unstarted on a high-latency link
    };

    // The vehicle's constructor hands over the link of its first heartbeat.
    void _addLink(LinkInterface* link);
    void _removeLink(LinkInterface* link);
    void _commRegained(LinkEntry& entry);
    bool _refreshPrimaryLink();
    SharedLinkInterfacePtr _bestPrimaryLink() const;
    QString _primaryOrSecondary(const LinkInterface* link) const;
    void _announce(const QString& text, bool showMessage = false) const;
    static bool _isHighLatency(const LinkInterface* link);
    void _sendHighLatencyControl(bool transmit);
    bool _isUsbDirect(const LinkInterface* link) const;

    Vehicle* _vehicle = nullptr; // the owner
    QTimer _commLostCheckTimer;
    QList<LinkEntry> _links;
    WeakLinkInterfacePtr _primaryLink;
    bool _communicationLost = false;
    bool _communicationLostEnabled = true;
    bool _autoDisconnect = false;
};
