#pragma once

// The process-wide owner of the link configurations and the connected links. It loads and saves
// the configurations under "LinkConfigurations", offers the editing operations to the link
// settings page, creates and connects links (wiring them to the MAVLink protocol), keeps the pool
// of 16 MAVLink channels (channel 0 is never handed out), drops links that report disconnection
// and, on shutdown, closes every link and waits for the vehicles to go.
//
// Threading: GUI thread only; instance() may be called from any thread.

#include "LinkConfiguration.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QStringList>

class LogReplayLink;
class QmlObjectListModel;

Q_MOC_INCLUDE("LogReplayLink.h")
Q_MOC_INCLUDE("QmlObjectListModel.h")

class LinkManager : public QObject
{
    Q_OBJECT

    Q_PROPERTY(bool isBluetoothAvailable READ isBluetoothAvailable NOTIFY isBluetoothAvailableChanged)
    Q_PROPERTY(QmlObjectListModel* linkConfigurations READ linkConfigurations CONSTANT)
    Q_PROPERTY(QStringList linkTypeStrings READ linkTypeStrings CONSTANT)
    Q_PROPERTY(bool mavlinkSupportForwardingEnabled READ mavlinkSupportForwardingEnabled NOTIFY
            mavlinkSupportForwardingEnabledChanged)

public:
    // Created on the first call; destroyed with the application object; null once the process exits.
    static LinkManager* instance();

    ~LinkManager() override;

    static void registerQmlTypes();

    bool isBluetoothAvailable() const;
    QmlObjectListModel* linkConfigurations() const { return _qmlConfigurations; }
    QStringList linkTypeStrings() const;
    bool mavlinkSupportForwardingEnabled() const { return _mavlinkSupportForwardingEnabled; }

    // The link settings page.
    Q_INVOKABLE LinkConfiguration* createConfiguration(int type, const QString& name);
    Q_INVOKABLE LinkConfiguration* startConfigurationEditing(LinkConfiguration* config);
    Q_INVOKABLE void cancelConfigurationEditing(LinkConfiguration* editedConfig);
    Q_INVOKABLE void endConfigurationEditing(LinkConfiguration* config, LinkConfiguration* editedConfig);
    Q_INVOKABLE void endCreateConfiguration(LinkConfiguration* config);
    Q_INVOKABLE void removeConfiguration(LinkConfiguration* config);
    Q_INVOKABLE void createConnectedLink(LinkConfiguration* config);
    // Disconnects every link and waits (a bounded time) until no vehicle remains.
    Q_INVOKABLE void shutdown();
    // A saved configuration named after the file, connected; null when connecting failed. Opening
    // the file happens on the link's thread: its failure comes later as a communication error.
    Q_INVOKABLE LogReplayLink* startLogReplay(const QString& logFile);

    void loadLinkConfigurations();
    void saveLinkConfigurations();
    void startAutoConnectedLinks();

    // Takes ownership of the configuration.
    SharedLinkConfigurationPtr addConfiguration(LinkConfiguration* config);
    bool createConnectedLink(const SharedLinkConfigurationPtr& config);

    // The lowest free channel, or 255 with a warning when all are taken.
    uint8_t allocateMavlinkChannel();
    void freeMavlinkChannel(uint8_t channel);

    // Empty with a warning when the link is not in the list.
    SharedLinkInterfacePtr sharedPointerForLink(LinkInterface* link) const;
    // The same lookup without the warning, for the receive path.
    bool containsLink(const LinkInterface* link) const;
    const QList<SharedLinkInterfacePtr>& links() const { return _links; }
    const QList<SharedLinkConfigurationPtr>& configurations() const { return _configurations; }

    void disconnectAll();
    // After the signing key changed.
    void resetMavlinkSigning();

    SharedLinkInterfacePtr mavlinkForwardingLink() const;
    SharedLinkInterfacePtr mavlinkForwardingSupportLink() const;

    // While suspended the auto-connect pass opens nothing. A playing log replay suspends them
    // with "Connect not allowed during Flight Data replay." and allows them again when it pauses,
    // ends or disconnects.
    void setConnectionsSuspended(const QString& reason);
    void setConnectionsAllowed() { _connectionsSuspended = false; }
    bool connectionsSuspended() const { return _connectionsSuspended; }
    QString connectionsSuspendedReason() const { return _connectionsSuspendedReason; }

    // How long shutdown waits for the vehicles to go before it closes what remains.
    int shutdownTimeoutMsecs() const;

    static constexpr const char* settingsGroup = "LinkConfigurations";
    static constexpr const char* forwardingLinkName = "MAVLink Forwarding Link";
    static constexpr const char* supportForwardingLinkName = "MAVLink Support Forwarding Link";
    static constexpr int shutdownVehicleWaitMsecs = 10000;
    static constexpr int testModeShutdownVehicleWaitMsecs = 500;

signals:
    void mavlinkSupportForwardingEnabledChanged();
    void isBluetoothAvailableChanged();
    void commPortStringsChanged();
    void commPortsChanged();

private slots:
    void _linkDisconnected();

private:
    explicit LinkManager(QObject* parent = nullptr);

    SharedLinkInterfacePtr _createLink(const SharedLinkConfigurationPtr& config);
    void _removeConfiguration(const LinkConfiguration* config);
    void _dropLink(LinkInterface* link);
    SharedLinkInterfacePtr _forwardingLink(const char* name) const;
    void _waitForVehicles();

    QmlObjectListModel* _qmlConfigurations = nullptr; // child
    QList<SharedLinkInterfacePtr> _links;
    QList<SharedLinkConfigurationPtr> _configurations;
    uint16_t _mavlinkChannelsUsedBitMask = 1;
    bool _connectionsSuspended = false;
    QString _connectionsSuspendedReason;
    bool _mavlinkSupportForwardingEnabled = false;
};
