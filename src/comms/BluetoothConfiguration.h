#pragma once

// The persisted description of a Bluetooth link: the chosen remote device (name and address),
// with the discovery of nearby devices the settings page offers.
//
// Threading: GUI thread only; discovery runs there too.

#include "LinkConfiguration.h"

#include <QtBluetooth/QBluetoothAddress>
#include <QtBluetooth/QBluetoothDeviceDiscoveryAgent>
#include <QtCore/QList>
#include <QtCore/QStringList>

class QBluetoothDeviceInfo;

struct BluetoothDeviceEntry {
    QString name;
    QBluetoothAddress address;

    bool operator==(const BluetoothDeviceEntry& other) const { return name == other.name && address == other.address; }
};

class BluetoothConfiguration : public LinkConfiguration
{
    Q_OBJECT

    Q_PROPERTY(QString deviceName READ deviceName NOTIFY deviceChanged)
    Q_PROPERTY(QString address READ address NOTIFY deviceChanged)
    Q_PROPERTY(QStringList nameList READ nameList NOTIFY nameListChanged)
    Q_PROPERTY(bool scanning READ scanning NOTIFY scanningChanged)

public:
    explicit BluetoothConfiguration(const QString& name, QObject* parent = nullptr);
    BluetoothConfiguration(const BluetoothConfiguration& source, QObject* parent = nullptr);
    ~BluetoothConfiguration() override;

    BluetoothDeviceEntry device() const { return _device; }
    QString deviceName() const { return _device.name; }
    QString address() const { return _device.address.isNull() ? QString() : _device.address.toString(); }
    QStringList nameList() const { return _nameList; }
    bool scanning() const { return _agent && _agent->isActive(); }

    Q_INVOKABLE void startScan();
    Q_INVOKABLE void stopScan();
    // The first device of the last scan with exactly this name; nothing happens without one.
    Q_INVOKABLE void setDevice(const QString& name);

    void copyFrom(const LinkConfiguration* source) override;
    LinkType type() const override { return TypeBluetooth; }
    void loadSettings(QSettings& settings, const QString& root) override;
    void saveSettings(QSettings& settings, const QString& root) const override;
    QString settingsURL() const override { return QStringLiteral("BluetoothSettings.qml"); }
    // "Bluetooth Not Available" on a host without a Bluetooth adapter.
    QString settingsTitle() const override;

signals:
    void deviceChanged();
    void nameListChanged();
    void scanningChanged();
    // A discovery error.
    void errorOccurred(const QString& errorString);

private slots:
    void _deviceDiscovered(const QBluetoothDeviceInfo& info);
    void _onSocketErrorOccurred(QBluetoothDeviceDiscoveryAgent::Error error);

private:
    // Made on the first scan: the editing copies and the saved configurations never scan.
    QBluetoothDeviceDiscoveryAgent* _discoveryAgent();

    BluetoothDeviceEntry _device;
    QList<BluetoothDeviceEntry> _devices;
    QStringList _nameList;
    QBluetoothDeviceDiscoveryAgent* _agent = nullptr; // child
};
