#pragma once

// The process-wide owner of the link configurations and the connected links. It loads and saves
// the configurations under "LinkConfigurations", offers the editing operations to the link
// settings page, creates and connects links (wiring them to the MAVLink protocol), keeps the pool
// of 16 MAVLink channels (channel 0 is never handed out), drops links that report disconnection
// and, on shutdown, closes every link and waits for the vehicles to go.
//
// Once a second (after init, outside test mode) the auto-connect pass opens what the AutoConnect
// settings ask for: the automatic UDP link, the MAVLink forwarding link, a serial link to every
// recognised USB board that has been present for six passes and is not in its bootloader, the RTK
// base station's receiver and the NMEA source of the ground station's position. Links the
// auto-connect makes are dynamic: never saved, and a failure that repeats is reported once. The
// timer's passes list the serial ports on the scanner's thread first and run once the list is back.
//
// Threading: GUI thread only; instance() may be called from any thread. The serial port scanner
// lives on a thread of its own, which the destructor ends.

#include "KVXSerialPortInfo.h"
#include "LinkConfiguration.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <memory>

class LogReplayLink;
class QmlObjectListModel;
class QSerialPort;
class QThread;
class QTimer;
class SerialPortScanner;
class UdpIODevice;

Q_MOC_INCLUDE("LogReplayLink.h")
Q_MOC_INCLUDE("QmlObjectListModel.h")

template <typename T> class KVXProcessWide;

class LinkManager : public QObject
{
    Q_OBJECT

    Q_PROPERTY(bool isBluetoothAvailable READ isBluetoothAvailable NOTIFY isBluetoothAvailableChanged)
    Q_PROPERTY(QmlObjectListModel* linkConfigurations READ linkConfigurations CONSTANT)
    Q_PROPERTY(QStringList linkTypeStrings READ linkTypeStrings CONSTANT)
    Q_PROPERTY(bool mavlinkSupportForwardingEnabled READ mavlinkSupportForwardingEnabled NOTIFY
            mavlinkSupportForwardingEnabledChanged)
    Q_PROPERTY(QStringList serialBaudRates READ serialBaudRates CONSTANT)
    Q_PROPERTY(QStringList serialPortStrings READ serialPortStrings NOTIFY commPortStringsChanged)
    Q_PROPERTY(QStringList serialPorts READ serialPorts NOTIFY commPortsChanged)

public:
    // Created on the first call; destroyed with the application object; null once the process exits.
    static LinkManager* instance();

    ~LinkManager() override;

    static void registerQmlTypes();

    bool isBluetoothAvailable() const;
    QmlObjectListModel* linkConfigurations() const { return _qmlConfigurations; }
    QStringList linkTypeStrings() const;
    bool mavlinkSupportForwardingEnabled() const { return _mavlinkSupportForwardingEnabled; }
    QStringList serialBaudRates() const;
    // The listed ports' display names and system locations, refreshed first while empty.
    QStringList serialPortStrings();
    QStringList serialPorts();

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
    // The log replay views' file dialogs speak URLs, startLogReplay and the configuration local
    // paths; the conversion is the platform's (a drive letter on Windows, a share's host).
    Q_INVOKABLE QString logFileFromUrl(const QUrl& url) const;
    Q_INVOKABLE QUrl folderUrl(const QString& folder) const;
    // Forwards all traffic to the ArduPilot support server ("host:port" setting); refused with a
    // message when the setting holds no usable host and port.
    Q_INVOKABLE void createMavlinkForwardingSupportLink();

    // Once, from the boot: starts the auto-connect pass (not in test mode).
    void init();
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

    // A serial link whose configuration is flagged as a direct USB connection.
    bool isUsbDirectLink(const LinkInterface* link) const;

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
    static constexpr const char* autoConnectUdpLinkName = "UDP Link (AutoConnect)";
    static constexpr int autoConnectIntervalMsecs = 1000;
    // A new USB port opens on the pass after it has been waiting this long.
    static constexpr int autoConnectWaitMsecs = 6000;
    static constexpr const char* nmeaUdpPortSetting = "UDP Port";
    // How long the destructor waits for the serial port scanner's thread to end.
    static constexpr int portScanThreadWaitMsecs = 3000;

signals:
    void mavlinkSupportForwardingEnabledChanged();
    void isBluetoothAvailableChanged();
    void commPortStringsChanged();
    void commPortsChanged();

private slots:
    void _linkDisconnected();
    // A whole pass at once, with the ports as listed now.
    void _updateAutoConnectLinks();
    // The timer's pass: the ports are listed off the GUI thread, then the pass runs with them.
    void _startAutoConnectPass();
    void _portsScanned(const QList<KVXSerialPortInfo>& ports);

private:
    friend class KVXProcessWide<LinkManager>;
    explicit LinkManager(QObject* parent = nullptr);

    SharedLinkInterfacePtr _createLink(const SharedLinkConfigurationPtr& config);
    void _removeConfiguration(const LinkConfiguration* config);
    void _dropLink(LinkInterface* link);
    SharedLinkInterfacePtr _forwardingLink(const char* name) const;
    void _waitForVehicles();
    void _reportLinkError(const LinkInterface* link, const QString& title, const QString& error);

    // The auto-connect pass and the forwarding links (LinkManagerAutoConnect.cpp).
    void _runAutoConnectPass(const QList<KVXSerialPortInfo>& ports);
    void _addUDPAutoConnectLink();
    void _addSerialAutoConnectLink(const QList<KVXSerialPortInfo>& ports);
    void _openAutoConnectPort(
        const KVXSerialPortInfo& portInfo, KVXSerialPortInfo::BoardType boardType, const QString& boardName);
    void _updateNmeaUdpSource();
    void _useNmeaSerialPort(const KVXSerialPortInfo& port);
    bool _allowAutoConnectToBoard(KVXSerialPortInfo::BoardType boardType) const;
    bool _portAlreadyConnected(const QString& systemLocation) const;
    void _addMavlinkForwardingLink();
    // hostUsable tells whether the host text parsed and resolved, whatever became of the link.
    bool _createDynamicForwardLink(const char* name, const QString& hostName, bool* hostUsable = nullptr);
    SharedLinkConfigurationPtr _dynamicConfiguration(LinkConfiguration::LinkType type, const QString& name) const;
    void _updateSerialPorts();

    QmlObjectListModel* _qmlConfigurations = nullptr; // child
    QList<SharedLinkInterfacePtr> _links;
    QList<SharedLinkConfigurationPtr> _configurations;
    uint16_t _mavlinkChannelsUsedBitMask = 1;
    bool _connectionsSuspended = false;
    QString _connectionsSuspendedReason;
    bool _mavlinkSupportForwardingEnabled = false;
    QStringList _serialPortList;
    QStringList _serialPortDisplayList;

    QTimer* _autoConnectTimer = nullptr; // child
    // Made with the first timer pass; the scanner is deleted once its thread has finished.
    QThread* _portScanThread = nullptr; // child
    std::unique_ptr<SerialPortScanner> _portScanner;
    bool _portScanPending = false;
    // System location of a new USB port -> passes in which it was seen waiting.
    QMap<QString, int> _autoconnectWaitList;
    QString _autoConnectRTKPort;
    UdpIODevice* _nmeaSocket = nullptr; // child
    QSerialPort* _nmeaPort = nullptr; // child
    QString _nmeaDeviceName;
    quint32 _nmeaBaud = 0;
    quint16 _nmeaBindFailedPort = 0;
    QString _unusableForwardHostName;

    // The last error shown for a dynamic link, by configuration name, with the port it concerns
    // (empty for network links): the same error is not shown again until the link connected, the
    // port went away or the error changed.
    struct ReportedError {
        QString systemLocation;
        QString error;
    };
    QHash<QString, ReportedError> _reportedDynamicLinkErrors;
    // The automatic UDP link a pass found listed but not connected; compared by address only.
    const LinkInterface* _udpAutoConnectDown = nullptr;
};
