#pragma once

// A serial port as the platform lists it (names, description, manufacturer, USB vendor and product
// ids) with the classification of the USB device behind it: board class and board name from the
// board table ":/json/USBBoardInfo.json", whether it sits in its bootloader and whether it can be
// flashed.
//
// The port list can be replaced for a test (overrideAvailablePorts): every user of the list sees
// the same ports then, the auto-connect and the serial link's bootloader and presence checks alike.
// This is also why the description is held here rather than in a QSerialPortInfo, whose data
// cannot be made up.
//
// Threading: a value, usable on any thread. availablePorts() may be called from any thread; the
// board table is loaded once, on first use, safely against concurrent first use.

#include <QtCore/QList>
#include <QtCore/QMetaType>
#include <QtCore/QObject>
#include <QtCore/QString>

class QSerialPort;
class QSerialPortInfo;

class KVXSerialPortInfo
{
    Q_GADGET

public:
    enum BoardType { Pixhawk = 0, SiKRadio = 1, OpenPilot = 2, RTKGPS = 3, Unknown = 4 };
    Q_ENUM(BoardType)

    // The fields of a port description, as the platform's enumeration gives them.
    struct Description {
        QString portName;
        QString systemLocation;
        QString description;
        QString manufacturer;
        QString serialNumber;
        bool hasVendorIdentifier = false;
        quint16 vendorIdentifier = 0;
        bool hasProductIdentifier = false;
        quint16 productIdentifier = 0;
    };

    KVXSerialPortInfo() = default;
    explicit KVXSerialPortInfo(const QSerialPortInfo& info);
    explicit KVXSerialPortInfo(const Description& description);
    // The listed port the open port belongs to; null when it is not listed.
    explicit KVXSerialPortInfo(const QSerialPort& port);

    bool isNull() const { return _null; }
    QString portName() const { return _d.portName; }
    QString systemLocation() const { return _d.systemLocation; }
    QString description() const { return _d.description; }
    QString manufacturer() const { return _d.manufacturer; }
    QString serialNumber() const { return _d.serialNumber; }
    bool hasVendorIdentifier() const { return _d.hasVendorIdentifier; }
    // 0 without one.
    quint16 vendorIdentifier() const { return _d.vendorIdentifier; }
    bool hasProductIdentifier() const { return _d.hasProductIdentifier; }
    quint16 productIdentifier() const { return _d.productIdentifier; }

    // False (type Unknown, name untouched) when the table is unusable or nothing matches.
    bool classifyBoard(BoardType& boardType, QString& name) const;
    // A classified Pixhawk or SiK radio.
    bool canFlash() const;
    // A classified Pixhawk whose description holds "BL" (letter case counts).
    bool isBootloader() const;

    // The platform's ports in its order, or the override.
    static QList<KVXSerialPortInfo> availablePorts();
    // The listed port with this system location; null when none has it.
    static KVXSerialPortInfo forSystemLocation(const QString& systemLocation);

    // From now on availablePorts() returns these ports; for tests.
    static void overrideAvailablePorts(const QList<KVXSerialPortInfo>& ports);
    static void restoreAvailablePorts();

    // "Pixhawk", "SiK Radio", "OpenPilot", "RTK GPS"; empty for Unknown.
    static QString boardTypeText(BoardType boardType);
    // Exact comparison; any other text is Unknown.
    static BoardType boardTypeFromText(const QString& text);

    static constexpr const char* boardTableResource = ":/json/USBBoardInfo.json";

private:
    // Loads the table on the first call; afterwards the first result.
    static bool loadBoardTable();

    Description _d;
    bool _null = true;
};

Q_DECLARE_METATYPE(KVXSerialPortInfo)
