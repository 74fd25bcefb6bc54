/*
 * Holds a serial link's settings and moves them between QSettings, other configurations and
 * whoever listens to the change signals. Copying and loading both go through the setters, which
 * emit a signal only when a value differs. The display name is derived from the port name, so both
 * paths set the port name first and the display name after it.
 */
#include "SerialConfiguration.h"

#include "KVXLoggingCategory.h"
#include "KVXSerialPortInfo.h"

#include <QtCore/QSettings>
#include <QtSerialPort/QSerialPortInfo>

#include <algorithm>
#include <initializer_list>

KVX_DECLARE_LOGGING_CATEGORY(SerialLinkLog)

namespace {

// Stores the value and returns true only if it differed, which tells a setter whether to emit.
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
    // Inside a constructor this virtual call resolves to this class's version, so a further
    // derived class would have to copy its own members itself.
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
    // Looked up even when the port name is unchanged, since the listed ports may differ by now. A
    // port that is not listed gets an empty display name.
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
    // A source of another link type gives only its base part; the serial settings stay as they
    // are.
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
    // Has to follow setPortName, which looks the name up among the ports listed now; the source's
    // name also survives when its port is unplugged.
    _setPortDisplayName(serialSource->portDisplayName());
    setUsbDirect(serialSource->usbDirect());
}

void SerialConfiguration::loadSettings(QSettings& settings, const QString& root)
{
    // The current value is the default, so a missing key changes nothing.
    const auto value = [&settings, &root](const char* key, const QVariant& current) {
        return settings.value(root + QLatin1Char('/') + QLatin1String(key), current);
    };
    // A settings file is read with the rules of the editor's choices: a value it could not offer (a
    // damaged or hand-edited file) keeps the current one, which the port would otherwise refuse
    // only once connected.
    const auto storedInt = [&value, &root](const char* key, int current, std::initializer_list<int> allowed) {
        bool ok = false;
        const int stored = value(key, current).toInt(&ok);
        // An empty list means any positive number. For the baud rate, 115200 passes, while 0, -5
        // or a text that is no number keeps the current rate; for the data bits, 9 is a number but
        // not in the list, so it is refused too.
        const bool inRule = ok
            && (allowed.size() == 0 ? stored > 0 : std::find(allowed.begin(), allowed.end(), stored) != allowed.end());
        if (!inRule) {
            qCWarning(SerialLinkLog) << "Link Configuration" << root << "has an invalid" << key << value(key, current)
                                     << "- keeping" << current;
            return current;
        }
        return stored;
    };
    setBaud(storedInt("baud", _baud, {}));
    // Each list holds the values of the Qt enum it is cast to, so the cast cannot yield an
    // undefined enumerator.
    setDataBits(static_cast<QSerialPort::DataBits>(storedInt("dataBits", int(_dataBits), { 5, 6, 7, 8 })));
    setFlowControl(static_cast<QSerialPort::FlowControl>(storedInt("flowControl", int(_flowControl), { 0, 1, 2 })));
    setStopBits(static_cast<QSerialPort::StopBits>(storedInt("stopBits", int(_stopBits), { 1, 2, 3 })));
    // QSerialPort::Parity has no enumerator with the value 1, hence the gap.
    setParity(static_cast<QSerialPort::Parity>(storedInt("parity", int(_parity), { 0, 2, 3, 4, 5 })));
    // A blank stored name leaves the current port, as setPortName ignores it.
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
    // Enums are written as their integer values, the form loadSettings checks against its lists;
    // the keys must match there as well.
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
