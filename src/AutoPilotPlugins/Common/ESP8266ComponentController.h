#pragma once

// The controller of the WiFi bridge page ("qrc:/qml/ESP8266Component.qml"). The ESP8266 bridge is
// MAVLink component 240 and keeps its settings as parameters of that component: network names and
// passwords packed four bytes to a parameter (WIFI_SSID1..4, WIFI_PASSWORD1..4, and the optional
// station-mode WIFI_SSIDSTA1..4, WIFI_PWDSTA1..4), the UART speed, its firmware version and address.
// The controller turns them into readable properties and back, and reboots the bridge or restores its
// defaults with MAVLink commands.
//
// The passwords are parameters like any other and travel over MAVLink in the clear (the bridge's
// protocol); they are never logged here.
//
// Threading: GUI thread only.

#include "FactPanelController.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

class ESP8266ComponentController : public FactPanelController
{
    Q_OBJECT

    Q_PROPERTY(int componentID READ componentID CONSTANT)
    Q_PROPERTY(QString version READ version NOTIFY versionChanged)
    Q_PROPERTY(QString wifiIPAddress READ wifiIPAddress CONSTANT)
    Q_PROPERTY(QString wifiSSID READ wifiSSID WRITE setWifiSSID NOTIFY wifiSSIDChanged)
    Q_PROPERTY(QString wifiPassword READ wifiPassword WRITE setWifiPassword NOTIFY wifiPasswordChanged)
    Q_PROPERTY(QString wifiSSIDSta READ wifiSSIDSta WRITE setWifiSSIDSta NOTIFY wifiSSIDStaChanged)
    Q_PROPERTY(QString wifiPasswordSta READ wifiPasswordSta WRITE setWifiPasswordSta NOTIFY wifiPasswordStaChanged)
    Q_PROPERTY(QStringList wifiChannels READ wifiChannels CONSTANT)
    Q_PROPERTY(QStringList baudRates READ baudRates CONSTANT)
    Q_PROPERTY(int baudIndex READ baudIndex WRITE setBaudIndex NOTIFY baudIndexChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    static constexpr int bridgeComponentId = 240;
    // Bytes of a packed text: four parameters of four bytes.
    static constexpr int packedTextBytes = 16;
    // The bridge's own network address when it does not report WIFI_IPADDRESS (its access point's).
    static constexpr const char* defaultBridgeAddress = "192.168.4.1";

    explicit ESP8266ComponentController(QObject* parent = nullptr);

    int componentID() const { return bridgeComponentId; }
    QString version();
    QString wifiIPAddress();
    QString wifiSSID();
    QString wifiPassword();
    QString wifiSSIDSta();
    QString wifiPasswordSta();
    QStringList wifiChannels() const { return _channels; }
    QStringList baudRates() const { return _baudRates; }
    int baudIndex();
    bool busy() const { return _waitType != WaitNone; }

    void setWifiSSID(const QString& text);
    void setWifiPassword(const QString& text);
    void setWifiSSIDSta(const QString& text);
    void setWifiPasswordSta(const QString& text);
    void setBaudIndex(int index);

    Q_INVOKABLE void reboot();
    Q_INVOKABLE void restoreDefaults();

    // The packing of the bridge's texts: byte i of the UTF-8 text is byte i % 4 (least significant
    // first) of value i / 4; cut to 16 bytes; read up to the first zero byte.
    static QList<quint32> packText(const QString& text);
    static QString unpackText(const QList<quint32>& values);

signals:
    void versionChanged();
    void wifiSSIDChanged();
    void wifiPasswordChanged();
    void wifiSSIDStaChanged();
    void wifiPasswordStaChanged();
    void baudIndexChanged();
    void busyChanged();

private slots:
    void _mavCommandResult(int vehicleId, int component, int command, int result, int failureCode);
    void _baudChanged(const QVariant& value);
    void _versionChanged(const QVariant& value);

private:
    enum WaitType { WaitNone = 0, WaitReboot = 1, WaitRestore = 2 };

    Fact* _bridgeParameter(const QString& name);
    QString _readText(const QString& prefix);
    void _writeText(const QString& prefix, const QString& text);
    void _setWaitType(WaitType waitType);

    const QStringList _channels;
    const QStringList _baudRates;
    QString _ipAddress;
    WaitType _waitType = WaitNone;
};
