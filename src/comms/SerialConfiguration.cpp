#include "SerialConfiguration.h"

#include "KVXSerialPortInfo.h"

#include <QtCore/QSettings>
#include <QtSerialPort/QSerialPortInfo>

namespace {

template <class T> bool assign(T& member, const T& value)
{
    if (member == value) {
        return false;
    }
    member = value;
    return true;
}

} // namespace

SerialConfiguration::SerialConfiguration(const QString& name, QObject* parent)
    : LinkConfiguration(name, parent)
{
}

SerialConfiguration::SerialConfiguration(const SerialConfiguration& source, QObject* parent)
    : LinkConfiguration(source, parent)
{
    copyFrom(&source);
}

void SerialConfiguration::setBaud(int baud)
{
    if (assign(_baud, baud)) {
        emit baudChanged();
    }
}

void SerialConfiguration::setDataBits(QSerialPort::DataBits dataBits)
{
    if (assign(_dataBits, dataBits)) {
        emit dataBitsChanged();
    }
}

void SerialConfiguration::setFlowControl(QSerialPort::FlowControl flowControl)
{
    if (assign(_flowControl, flowControl)) {
        emit flowControlChanged();
    }
}

void SerialConfiguration::setStopBits(QSerialPort::StopBits stopBits)
{
    if (assign(_stopBits, stopBits)) {
        emit stopBitsChanged();
    }
}

void SerialConfiguration::setParity(QSerialPort::Parity parity)
{
    if (assign(_parity, parity)) {
        emit parityChanged();
    }
}

void SerialConfiguration::setPortName(const QString& portName)
{
    const QString trimmed = portName.trimmed();
    if (trimmed.isEmpty()) {
        return;
    }
    if (assign(_portName, trimmed)) {
        emit portNameChanged();
    }
    _setPortDisplayName(portNameFromSystemLocation(trimmed));
}

void SerialConfiguration::_setPortDisplayName(const QString& portDisplayName)
{
    if (assign(_portDisplayName, portDisplayName)) {
        emit portDisplayNameChanged();
    }
}

void SerialConfiguration::setUsbDirect(bool usbDirect)
{
    if (assign(_usbDirect, usbDirect)) {
        emit usbDirectChanged();
    }
}

void SerialConfiguration::copyFrom(const LinkConfiguration* source)
{
    LinkConfiguration::copyFrom(source);
    const auto* serialSource = qobject_cast<const SerialConfiguration*>(source);
    if (!serialSource) {
        return;
    }
    setBaud(serialSource->baud());
    setDataBits(serialSource->dataBits());
    setFlowControl(serialSource->flowControl());
    setStopBits(serialSource->stopBits());
    setParity(serialSource->parity());
    setPortName(serialSource->portName());
    _setPortDisplayName(serialSource->portDisplayName());
    setUsbDirect(serialSource->usbDirect());
}

void SerialConfiguration::loadSettings(QSettings& settings, const QString& root)
{
    const auto value = [&settings, &root](const char* key, const QVariant& current) {
        return settings.value(root + QLatin1Char('/') + QLatin1String(key), current);
    };
    setBaud(value("baud", _baud).toInt());
    setDataBits(static_cast<QSerialPort::DataBits>(value("dataBits", int(_dataBits)).toInt()));
    setFlowControl(static_cast<QSerialPort::FlowControl>(value("flowControl", int(_flowControl)).toInt()));
    setStopBits(static_cast<QSerialPort::StopBits>(value("stopBits", int(_stopBits)).toInt()));
    setParity(static_cast<QSerialPort::Parity>(value("parity", int(_parity)).toInt()));
    setPortName(value("portName", _portName).toString());
    // After the port name, so a stored display name overrides the one looked up.
    _setPortDisplayName(value("portDisplayName", _portDisplayName).toString());
}

void SerialConfiguration::saveSettings(QSettings& settings, const QString& root) const
{
    const auto setValue = [&settings, &root](const char* key, const QVariant& value) {
        settings.setValue(root + QLatin1Char('/') + QLatin1String(key), value);
    };
    setValue("baud", _baud);
    setValue("dataBits", int(_dataBits));
    setValue("flowControl", int(_flowControl));
    setValue("stopBits", int(_stopBits));
    setValue("parity", int(_parity));
    setValue("portName", _portName);
    setValue("portDisplayName", _portDisplayName);
}

QStringList SerialConfiguration::standardBaudRateStrings()
{
    QStringList rates;
    for (const qint32 rate : QSerialPortInfo::standardBaudRates()) {
        rates.append(QString::number(rate));
    }
    return rates;
}

QString SerialConfiguration::portNameFromSystemLocation(const QString& systemLocation)
{
    return KVXSerialPortInfo::forSystemLocation(systemLocation).portName();
}
