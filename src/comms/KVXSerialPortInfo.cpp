/*
 * Builds port descriptions from the platform's list or from a substituted one, and sorts them into
 * board classes through the USB board table. Lookups by open port or by location both walk
 * availablePorts(), so a substituted list reaches them too. canFlash() and isBootloader() build on
 * classifyBoard(), which gives false when the table cannot be used, so both are then false as
 * well. The substituted list is shared between threads and is read and written under its mutex.
 */
#include "KVXSerialPortInfo.h"

#include "KVXLoggingCategory.h"
#include "USBBoardTable.h"

#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>
#include <QtSerialPort/QSerialPort>
#include <QtSerialPort/QSerialPortInfo>

#include <optional>

KVX_LOGGING_CATEGORY(KVXSerialPortInfoLog, "kvx.comms.kvxserialportinfo")

namespace {

QMutex overrideMutex;
// The optional keeps two cases apart: no override, and an override with an empty list, which
// stands for a machine without ports.
std::optional<QList<KVXSerialPortInfo>> overriddenPorts; // guarded by overrideMutex

} // namespace

KVXSerialPortInfo::KVXSerialPortInfo(const QSerialPortInfo& info)
    : _null(info.isNull())
{
    _d.portName = info.portName();
    _d.systemLocation = info.systemLocation();
    _d.description = info.description();
    _d.manufacturer = info.manufacturer();
    _d.serialNumber = info.serialNumber();
    _d.hasVendorIdentifier = info.hasVendorIdentifier();
    _d.vendorIdentifier = info.vendorIdentifier();
    _d.hasProductIdentifier = info.hasProductIdentifier();
    _d.productIdentifier = info.productIdentifier();
}

KVXSerialPortInfo::KVXSerialPortInfo(const Description& description)
    : _d(description)
    , _null(false)
{
}

KVXSerialPortInfo::KVXSerialPortInfo(const QSerialPort& port)
{
    // Either form of the name matches, such as "ttyUSB0" or "/dev/ttyUSB0". Without a match _null
    // keeps its initial true.
    const QString name = port.portName();
    for (const KVXSerialPortInfo& info : availablePorts()) {
        if (info.portName() == name || info.systemLocation() == name) {
            *this = info;
            return;
        }
    }
}

QList<KVXSerialPortInfo> KVXSerialPortInfo::availablePorts()
{
    {
        // The inner block releases the lock before the platform enumeration; an override is copied
        // out while the lock is still held.
        const QMutexLocker locker(&overrideMutex);
        if (overriddenPorts) {
            return *overriddenPorts;
        }
    }
    QList<KVXSerialPortInfo> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        ports.append(KVXSerialPortInfo(info));
    }
    return ports;
}

KVXSerialPortInfo KVXSerialPortInfo::forSystemLocation(const QString& systemLocation)
{
    for (const KVXSerialPortInfo& info : availablePorts()) {
        if (info.systemLocation() == systemLocation) {
            return info;
        }
    }
    return KVXSerialPortInfo();
}

void KVXSerialPortInfo::overrideAvailablePorts(const QList<KVXSerialPortInfo>& ports)
{
    const QMutexLocker locker(&overrideMutex);
    overriddenPorts = ports;
}

void KVXSerialPortInfo::restoreAvailablePorts()
{
    const QMutexLocker locker(&overrideMutex);
    overriddenPorts.reset();
}

bool KVXSerialPortInfo::loadBoardTable()
{
    return USBBoardTable::processTable().isValid();
}

bool KVXSerialPortInfo::classifyBoard(BoardType& boardType, QString& name) const
{
    // Reset first, so a caller's old value cannot survive the early return.
    boardType = Unknown;
    if (!loadBoardTable()) {
        return false;
    }
    return USBBoardTable::processTable().classify(*this, boardType, name);
}

bool KVXSerialPortInfo::canFlash() const
{
    BoardType boardType = Unknown;
    QString name;
    return classifyBoard(boardType, name) && (boardType == Pixhawk || boardType == SiKRadio);
}

bool KVXSerialPortInfo::isBootloader() const
{
    BoardType boardType = Unknown;
    QString name;
    return classifyBoard(boardType, name) && boardType == Pixhawk && description().contains(QLatin1String("BL"));
}

QString KVXSerialPortInfo::boardTypeText(BoardType boardType)
{
    switch (boardType) {
    case Pixhawk:
        return QStringLiteral("Pixhawk");
    case SiKRadio:
        return QStringLiteral("SiK Radio");
    case OpenPilot:
        return QStringLiteral("OpenPilot");
    case RTKGPS:
        return QStringLiteral("RTK GPS");
    case Unknown:
        break;
    }
    return QString();
}

KVXSerialPortInfo::BoardType KVXSerialPortInfo::boardTypeFromText(const QString& text)
{
    // The reverse of boardTypeText(), comparing with its texts so that the wording is kept in one
    // place; a new board type has to be added to this list as well. Unknown is left out because
    // its text is empty.
    for (const BoardType boardType : { Pixhawk, SiKRadio, OpenPilot, RTKGPS }) {
        if (text == boardTypeText(boardType)) {
            return boardType;
        }
    }
    return Unknown;
}
