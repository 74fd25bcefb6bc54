#pragma once

// The persisted description of a serial link: the port (by its system location) and its line
// settings. usbDirect marks a direct USB connection to an autopilot board; only the auto-connect
// sets it, it is never saved, and it is what makes a serial link a secure connection.
//
// Threading: GUI thread only.

#include "LinkConfiguration.h"

#include <QtCore/QStringList>
#include <QtSerialPort/QSerialPort>

class SerialConfiguration : public LinkConfiguration
{
    Q_OBJECT

    Q_PROPERTY(int baud READ baud WRITE setBaud NOTIFY baudChanged)
    Q_PROPERTY(QSerialPort::DataBits dataBits READ dataBits WRITE setDataBits NOTIFY dataBitsChanged)
    Q_PROPERTY(QSerialPort::FlowControl flowControl READ flowControl WRITE setFlowControl NOTIFY flowControlChanged)
    Q_PROPERTY(QSerialPort::StopBits stopBits READ stopBits WRITE setStopBits NOTIFY stopBitsChanged)
    Q_PROPERTY(QSerialPort::Parity parity READ parity WRITE setParity NOTIFY parityChanged)
    Q_PROPERTY(QString portName READ portName WRITE setPortName NOTIFY portNameChanged)
    Q_PROPERTY(QString portDisplayName READ portDisplayName NOTIFY portDisplayNameChanged)
    Q_PROPERTY(bool usbDirect READ usbDirect WRITE setUsbDirect NOTIFY usbDirectChanged)

public:
    explicit SerialConfiguration(const QString& name, QObject* parent = nullptr);
    SerialConfiguration(const SerialConfiguration& source, QObject* parent = nullptr);

    int baud() const { return _baud; }
    void setBaud(int baud);
    QSerialPort::DataBits dataBits() const { return _dataBits; }
    void setDataBits(QSerialPort::DataBits dataBits);
    QSerialPort::FlowControl flowControl() const { return _flowControl; }
    void setFlowControl(QSerialPort::FlowControl flowControl);
    QSerialPort::StopBits stopBits() const { return _stopBits; }
    void setStopBits(QSerialPort::StopBits stopBits);
    QSerialPort::Parity parity() const { return _parity; }
    void setParity(QSerialPort::Parity parity);
    // The system location. Blanks around it are trimmed; a blank text changes nothing. The display
    // name follows from the ports listed now.
    QString portName() const { return _portName; }
    void setPortName(const QString& portName);
    QString portDisplayName() const { return _portDisplayName; }
    bool usbDirect() const { return _usbDirect; }
    void setUsbDirect(bool usbDirect);

    void copyFrom(const LinkConfiguration* source) override;
    LinkType type() const override { return TypeSerial; }
    void loadSettings(QSettings& settings, const QString& root) override;
    void saveSettings(QSettings& settings, const QString& root) const override;
    QString settingsURL() const override { return QStringLiteral("SerialSettings.qml"); }
    QString settingsTitle() const override { return tr("Serial Link Settings"); }

    // The platform's standard baud rates as decimal texts, in its order.
    static QStringList standardBaudRateStrings();
    // The short name of the listed port at that system location; empty when none is listed.
    static QString portNameFromSystemLocation(const QString& systemLocation);

signals:
    void baudChanged();
    void dataBitsChanged();
    void flowControlChanged();
    void stopBitsChanged();
    void parityChanged();
    void portNameChanged();
    void portDisplayNameChanged();
    void usbDirectChanged();

private:
    void _setPortDisplayName(const QString& portDisplayName);

    int _baud = 57600;
    QSerialPort::DataBits _dataBits = QSerialPort::Data8;
    QSerialPort::FlowControl _flowControl = QSerialPort::NoFlowControl;
    QSerialPort::StopBits _stopBits = QSerialPort::OneStop;
    QSerialPort::Parity _parity = QSerialPort::NoParity;
    QString _portName;
    QString _portDisplayName;
    bool _usbDirect = false;
};
