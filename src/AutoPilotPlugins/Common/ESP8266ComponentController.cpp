/*
 * Presents the bridge's raw parameters as text, version, address and speed index, reading the
 * facts again on nearly every call instead of keeping copies; only the network address is cached.
 * Setters write to the facts, and the facts' valueChanged signals, connected once in the
 * constructor, tell the page to read again. The two commands work through a single wait state:
 * sending one sets it, which makes busy true, and the accepted result of the same command clears
 * it. A restore then also reloads the bridge's parameters.
 */
#include "ESP8266ComponentController.h"

#include "Fact.h"
#include "KVXLoggingCategory.h"
#include "ParameterManager.h"
#include "Vehicle.h"
#include "mavlink_enums.h"

#include <algorithm>

KVX_LOGGING_CATEGORY(ESP8266ComponentControllerLog, "ESP8266ComponentControllerLog")

namespace {

QStringList channelList()
{
    QStringList channels;
    // Channels 1 to 11 in order, so list index i stands for channel i + 1.
    for (int channel = 1; channel <= 11; channel++) {
        channels << QString::number(channel);
    }
    return channels;
}

// Must keep the length and order of _baudRates, because baudIndex and setBaudIndex use one index
// for both: index 1 is 115200 here and "115200" there.
constexpr int baudValues[] = { 57600, 115200, 230400, 460800, 921600 };

} // namespace

ESP8266ComponentController::ESP8266ComponentController(QObject* parent)
    : FactPanelController(parent)
    , _channels(channelList())
    , _baudRates({ QStringLiteral("57600"), QStringLiteral("115200"), QStringLiteral("230400"),
          QStringLiteral("460800"), QStringLiteral("921600") })
{
    connect(_vehicle, &Vehicle::mavCommandResult, this, &ESP8266ComponentController::_mavCommandResult);
    const struct {
        const char* name;
        void (ESP8266ComponentController::*slot)(const QVariant&);
    } watched[] = {
        { "UART_BAUDRATE", &ESP8266ComponentController::_baudChanged },
        { "SW_VER", &ESP8266ComponentController::_versionChanged },
    };
    // A parameter without a fact is skipped, which leaves its property readable but without change
    // signals.
    for (const auto& entry : watched) {
        if (Fact* const fact = _bridgeParameter(QLatin1String(entry.name))) {
            connect(fact, &Fact::valueChanged, this, entry.slot);
        }
    }
    // Every part of a packed text: a short text leaves its last parts at zero, so a new short text
    // (a restore of the defaults, a change made elsewhere) changes only the first ones.
    const struct {
        const char* prefix;
        void (ESP8266ComponentController::*changed)();
    } texts[] = {
        { "WIFI_SSID", &ESP8266ComponentController::wifiSSIDChanged },
        { "WIFI_PASSWORD", &ESP8266ComponentController::wifiPasswordChanged },
        { "WIFI_SSIDSTA", &ESP8266ComponentController::wifiSSIDStaChanged },
        { "WIFI_PWDSTA", &ESP8266ComponentController::wifiPasswordStaChanged },
    };
    for (const auto& text : texts) {
        for (int part = 1; part <= 4; part++) {
            const QString name = QLatin1String(text.prefix) + QString::number(part);
            // The fact is used below without a null check, so its existence is tested first; the
            // station-mode parameters are optional.
            if (!parameterExists(bridgeComponentId, name)) {
                continue;
            }
            connect(_bridgeParameter(name), &Fact::valueChanged, this, text.changed);
        }
    }
}

Fact* ESP8266ComponentController::_bridgeParameter(const QString& name)
{
    return getParameterFact(bridgeComponentId, name, true);
}

// "AB" is the bytes 0x41 and 0x42, so the first value becomes 0x4241 and the other three stay 0.
// The cut to 16 counts UTF-8 bytes, not characters, and a text that fills all 16 has no ending
// zero.
QList<quint32> ESP8266ComponentController::packText(const QString& text)
{
    const QByteArray bytes = text.toUtf8().left(packedTextBytes);
    QList<quint32> values(packedTextBytes / 4, 0);
    for (int i = 0; i < bytes.size(); i++) {
        // The cast to quint8 comes first because char may be signed: a byte such as 0xC3 would
        // otherwise widen to a negative number and set the higher bytes of the value too.
        values[i / 4] |= quint32(quint8(bytes[i])) << (8 * (i % 4));
    }
    return values;
}

QString ESP8266ComponentController::unpackText(const QList<quint32>& values)
{
    QByteArray bytes;
    // Ends at 16 bytes or at the end of a shorter list, whichever comes first, so a full text
    // needs no zero byte and a short list is not read past its end.
    for (int i = 0; i < packedTextBytes && i / 4 < values.size(); i++) {
        const char byte = char((values[i / 4] >> (8 * (i % 4))) & 0xFF);
        if (byte == 0) {
            break;
        }
        bytes.append(byte);
    }
    return QString::fromUtf8(bytes);
}

QString ESP8266ComponentController::_readText(const QString& prefix)
{
    QList<quint32> values;
    for (int part = 1; part <= 4; part++) {
        Fact* const fact = _bridgeParameter(prefix + QString::number(part));
        // A missing part counts as zero, so the text ends there, even if later parts hold bytes.
        values << (fact ? fact->rawValue().toUInt() : 0u);
    }
    return unpackText(values);
}

void ESP8266ComponentController::_writeText(const QString& prefix, const QString& text)
{
    const QList<quint32> values = packText(text);
    // Writes the zero parts as well. Otherwise a short text would keep the tail of a longer one:
    // "abcdefgh" replaced by "xy" must also clear part 2.
    for (int part = 1; part <= 4; part++) {
        if (Fact* const fact = _bridgeParameter(prefix + QString::number(part))) {
            fact->setRawValue(values[part - 1]);
        }
    }
}

QString ESP8266ComponentController::version()
{
    Fact* const fact = _bridgeParameter(QStringLiteral("SW_VER"));
    // Major version in the top byte, minor in the next, build in the low 16 bits: 0x01020003 reads
    // "1.2.3". Without the fact the result is "0.0.0".
    const quint32 packed = fact ? fact->rawValue().toUInt() : 0;
    return QStringLiteral("%1.%2.%3").arg(packed >> 24).arg((packed >> 16) & 0xFF).arg(packed & 0xFFFF);
}

QString ESP8266ComponentController::wifiIPAddress()
{
    // Worked out once and kept, matching the CONSTANT property: a later change of the parameter is
    // not shown by this controller. For example, 0x0104A8C0 gives 192.168.4.1.
    if (_ipAddress.isEmpty()) {
        if (parameterExists(bridgeComponentId, QStringLiteral("WIFI_IPADDRESS"))) {
            const quint32 packed = _bridgeParameter(QStringLiteral("WIFI_IPADDRESS"))->rawValue().toUInt();
            // The first octet is the least significant byte.
            _ipAddress = QStringLiteral("%1.%2.%3.%4")
                             .arg(packed & 0xFF)
                             .arg((packed >> 8) & 0xFF)
                             .arg((packed >> 16) & 0xFF)
                             .arg(packed >> 24);
        } else {
            _ipAddress = QLatin1String(defaultBridgeAddress);
        }
    }
    return _ipAddress;
}

QString ESP8266ComponentController::wifiSSID()
{
    return _readText(QStringLiteral("WIFI_SSID"));
}

QString ESP8266ComponentController::wifiPassword()
{
    return _readText(QStringLiteral("WIFI_PASSWORD"));
}

QString ESP8266ComponentController::wifiSSIDSta()
{
    // The first part stands for the whole group: without it station mode counts as unsupported and
    // the text is empty.
    if (!parameterExists(bridgeComponentId, QStringLiteral("WIFI_SSIDSTA1"))) {
        return QString();
    }
    return _readText(QStringLiteral("WIFI_SSIDSTA"));
}

QString ESP8266ComponentController::wifiPasswordSta()
{
    if (!parameterExists(bridgeComponentId, QStringLiteral("WIFI_PWDSTA1"))) {
        return QString();
    }
    return _readText(QStringLiteral("WIFI_PWDSTA"));
}

void ESP8266ComponentController::setWifiSSID(const QString& text)
{
    _writeText(QStringLiteral("WIFI_SSID"), text);
}

void ESP8266ComponentController::setWifiPassword(const QString& text)
{
    _writeText(QStringLiteral("WIFI_PASSWORD"), text);
}

void ESP8266ComponentController::setWifiSSIDSta(const QString& text)
{
    // Without station-mode parameters the new text is dropped silently.
    if (parameterExists(bridgeComponentId, QStringLiteral("WIFI_SSIDSTA1"))) {
        _writeText(QStringLiteral("WIFI_SSIDSTA"), text);
    }
}

void ESP8266ComponentController::setWifiPasswordSta(const QString& text)
{
    if (parameterExists(bridgeComponentId, QStringLiteral("WIFI_PWDSTA1"))) {
        _writeText(QStringLiteral("WIFI_PWDSTA"), text);
    }
}

// Only the first four speeds are compared; whatever else is stored, including 921600 and the 0
// used for a missing fact, gives index 4.
int ESP8266ComponentController::baudIndex()
{
    Fact* const fact = _bridgeParameter(QStringLiteral("UART_BAUDRATE"));
    const int baud = fact ? fact->rawValue().toInt() : 0;
    for (int index = 0; index < 4; index++) {
        if (baud == baudValues[index]) {
            return index;
        }
    }
    return 4;
}

void ESP8266ComponentController::setBaudIndex(int index)
{
    if (index < 0) {
        return;
    }
    // Compared by speed, not index: a bridge at a speed off the list reads as the last entry, and
    // choosing that entry must still set it.
    Fact* const fact = _bridgeParameter(QStringLiteral("UART_BAUDRATE"));
    // An index above 4 is cut to 4, which keeps the array access in range.
    const int baud = baudValues[std::min(index, 4)];
    if (fact && fact->rawValue().toInt() != baud) {
        fact->setRawValue(baud);
    }
}

// The one place that changes the wait state, so busy, which is derived from it, is always
// announced with it.
void ESP8266ComponentController::_setWaitType(WaitType waitType)
{
    _waitType = waitType;
    emit busyChanged();
}

void ESP8266ComponentController::reboot()
{
    // Set before the command is sent, so that a result finds the state it has to match.
    _setWaitType(WaitReboot);
    // param2 1: restart the bridge itself, not the autopilot.
    _vehicle->sendCommandLong(bridgeComponentId, MAV_CMD_PREFLIGHT_REBOOT_SHUTDOWN, true, 0.0f, 1.0f);
}

void ESP8266ComponentController::restoreDefaults()
{
    _setWaitType(WaitRestore);
    _vehicle->sendCommandLong(bridgeComponentId, MAV_CMD_PREFLIGHT_STORAGE, true, 2.0f);
}

// Results of other components are ignored, since the vehicle's signal is not limited to the
// bridge.
void ESP8266ComponentController::_mavCommandResult(int, int component, int command, int result, int)
{
    if (component != bridgeComponentId) {
        return;
    }
    if (result != MAV_RESULT_ACCEPTED) {
        qCWarning(ESP8266ComponentControllerLog) << "ESP8266ComponentController command" << command << "rejected.";
        return;
    }
    // The command must match the wait state, so an accepted result of some other bridge command
    // does not end the wait.
    if (_waitType == WaitReboot && command == MAV_CMD_PREFLIGHT_REBOOT_SHUTDOWN) {
        _setWaitType(WaitNone);
    } else if (_waitType == WaitRestore && command == MAV_CMD_PREFLIGHT_STORAGE) {
        _setWaitType(WaitNone);
        // The restore changes values on the bridge, so the local facts are out of date until they
        // are read again; their change signals then update the page.
        _vehicle->parameterManager()->refreshallParameters(bridgeComponentId);
    }
}

void ESP8266ComponentController::_baudChanged(const QVariant&)
{
    emit baudIndexChanged();
}

void ESP8266ComponentController::_versionChanged(const QVariant&)
{
    emit versionChanged();
}
