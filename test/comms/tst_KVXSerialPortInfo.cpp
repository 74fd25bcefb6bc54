// USB board identification: the board table's classification by ids, description and
// manufacturer, bootloader and flashability, tables that fail to load, and the replaceable port list.

#include "KVXSerialPortInfo.h"
#include "SerialConfiguration.h"
#include "USBBoardTable.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

// Feeds made-up port descriptions to the board classification and compares type, name, bootloader
// and flashing answers with expected values. port() builds the descriptions, so no board has to be
// plugged in. classify() goes through the port object's own methods, while
// badTableClassifiesNothing() writes broken JSON into a temporary directory and loads it into a
// separate USBBoardTable. The last test replaces the port list for the whole process, which is why
// cleanup() restores it after each test and data row.
class tst_KVXSerialPortInfo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void classify_data();
    void classify();
    void badTableClassifiesNothing_data();
    void badTableClassifiesNothing();
    void overriddenPortsAreWhatEveryoneSees();

private:
    static KVXSerialPortInfo port(int vendorId, int productId, const QString& description, const QString& manufacturer);

    // Holds the JSON files written by the bad-table rows and deletes them together with the test
    // object.
    QTemporaryDir _dir;
};

void tst_KVXSerialPortInfo::initTestCase()
{
    // Redirects the writable standard locations to test directories, so it has to run before code
    // under test looks one up.
    QStandardPaths::setTestModeEnabled(true);
    // A failure in initTestCase() makes QTest skip the test functions, so a missing directory is
    // reported here and not as a file error in each row.
    QVERIFY(_dir.isValid());
}

void tst_KVXSerialPortInfo::cleanup()
{
    // QTest calls this even when a check has returned early from a test, so a replaced port list
    // cannot leak into the next one.
    KVXSerialPortInfo::restoreAvailablePorts();
}

// A negative id stands for a port that reports none: -1 gives a false flag and id 0, while 9900
// gives a true flag and id 9900.
KVXSerialPortInfo tst_KVXSerialPortInfo::port(
    int vendorId, int productId, const QString& description, const QString& manufacturer)
{
    KVXSerialPortInfo::Description d;
    d.portName = QStringLiteral("ttyACM0");
    d.systemLocation = QStringLiteral("/dev/ttyACM0");
    d.description = description;
    d.manufacturer = manufacturer;
    d.hasVendorIdentifier = vendorId >= 0;
    // The clamp comes before the cast because quint16(-1) would be 65535, which looks like a real
    // id.
    d.vendorIdentifier = quint16(std::max(vendorId, 0));
    d.hasProductIdentifier = productId >= 0;
    d.productIdentifier = quint16(std::max(productId, 0));
    return KVXSerialPortInfo(d);
}

// Values must be streamed in the order and with the types of the columns, since classify() fetches
// them by column name and type.
void tst_KVXSerialPortInfo::classify_data()
{
    QTest::addColumn<int>("vendorId"); // -1: none
    QTest::addColumn<int>("productId");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("manufacturer");
    QTest::addColumn<bool>("classified");
    QTest::addColumn<int>("boardType");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("bootloader");
    QTest::addColumn<bool>("canFlash");

    // Copied into ints because the boardType column is declared as int, and the streamed type has
    // to match the column.
    const int pixhawk = KVXSerialPortInfo::Pixhawk;
    const int sik = KVXSerialPortInfo::SiKRadio;
    const int openPilot = KVXSerialPortInfo::OpenPilot;
    const int rtk = KVXSerialPortInfo::RTKGPS;
    const int unknown = KVXSerialPortInfo::Unknown;
    // clang-format off
    QTest::newRow("first of two rows with the same ids wins") << 9900 << 22 << "" << "" << true << pixhawk << "PX4 FMU V2" << false << true;
    QTest::newRow("vendor and product") << 12642 << 75 << "" << "" << true << pixhawk << "PX4 DurandalV1" << false << true;
    // Same vendor as the row above. Product 75 has a name of its own, while 99 falls back to the
    // name given for the vendor.
    QTest::newRow("vendor with any product") << 12642 << 99 << "" << "" << true << pixhawk << "Holybro" << false << true;
    QTest::newRow("vendor only row") << 11694 << 4242 << "" << "" << true << pixhawk << "CubePilot" << false << true;
    // The description contains "BL", yet no bootloader is expected, so those letters alone must
    // not decide it.
    QTest::newRow("SiK radio") << 1027 << 24597 << "FT231X BL" << "" << true << sik << "SiK Radio" << false << true;
    // Being classified does not imply being flashable: this row and the next are recognised but
    // expect canFlash to be false.
    QTest::newRow("RTK receiver") << 5446 << 424 << "" << "" << true << rtk << "U-blox RTK GPS" << false << false;
    QTest::newRow("OpenPilot board") << 8352 << 16733 << "" << "" << true << openPilot << "OpenPilot CC3D" << false << false;
    // Without ids only the texts can classify the port, and the name is then the general "Pixhawk"
    // instead of a specific model.
    QTest::newRow("bootloader by description") << -1 << -1 << "PX4 BL FMU v5.x" << "" << true << pixhawk << "Pixhawk" << true << true;
    QTest::newRow("application by description") << -1 << -1 << "PX4 FMU v5.x" << "" << true << pixhawk << "Pixhawk" << false << true;
    // The description still matches in lower case, but the bootloader marker is case-sensitive, so
    // only the bootloader answer changes.
    QTest::newRow("lower-case bl is no bootloader") << -1 << -1 << "px4 bl fmu v5.x" << "" << true << pixhawk << "Pixhawk" << false << true;
    QTest::newRow("radio by description") << -1 << -1 << "FT231X USB UART" << "" << true << sik << "SiK Radio" << false << true;
    QTest::newRow("android-only row skipped") << -1 << -1 << "CP2102 USB UART" << "" << false << unknown << "" << false << false;
    QTest::newRow("manufacturer ignores case") << -1 << -1 << "" << "holybro" << true << pixhawk << "Pixhawk" << false << true;
    // The text after the name must prevent a match, although "holybro" alone matched in the row
    // above.
    QTest::newRow("manufacturer anchored") << -1 << -1 << "" << "Holybro Ltd" << false << unknown << "" << false << false;
    QTest::newRow("unknown ids fall through to the description") << 1 << 2 << "ARK FPV.x" << "" << true << pixhawk << "Pixhawk" << false << true;
    QTest::newRow("nothing known") << 1 << 2 << "Some modem" << "Acme" << false << unknown << "" << false << false;
    // clang-format on
}

void tst_KVXSerialPortInfo::classify()
{
    QFETCH(int, vendorId);
    QFETCH(int, productId);
    QFETCH(QString, description);
    QFETCH(QString, manufacturer);
    QFETCH(bool, classified);
    QFETCH(int, boardType);
    QFETCH(QString, name);
    QFETCH(bool, bootloader);
    QFETCH(bool, canFlash);

    const KVXSerialPortInfo info = port(vendorId, productId, description, manufacturer);
    // Starts as Pixhawk so that the unclassified rows prove the call resets the type to Unknown.
    KVXSerialPortInfo::BoardType type = KVXSerialPortInfo::Pixhawk;
    QString boardName;
    QCOMPARE(info.classifyBoard(type, boardName), classified);
    QCOMPARE(int(type), boardType);
    QCOMPARE(boardName, name);
    QCOMPARE(info.isBootloader(), bootloader);
    QCOMPARE(info.canFlash(), canFlash);
}

void tst_KVXSerialPortInfo::badTableClassifiesNothing_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("warning");

    // The well-formed parts are shared so that each row carries a single defect. The header ends
    // in a comma, so another key must follow it.
    const QByteArray header = R"("fileType": "USBBoardInfo", "version": 1, )";
    const QByteArray fallbacks = R"("boardDescriptionFallback": [], "boardManufacturerFallback": [])";
    // The first entry is valid and has the ids looked up later, 9900 and 17. One bad entry must
    // therefore reject the whole table, not just itself.
    QTest::newRow("second row has a bad class") << "{" + header + R"("boardInfo": [
               {"vendorID": 9900, "productID": 17, "boardClass": "Pixhawk", "name": "PX4 FMU V2"},
               {"vendorID": 1027, "productID": 24597, "boardClass": "SiK radio", "name": "SiK"}], )"
            + fallbacks + "}"
                                                << "Bad board class";
    QTest::newRow("row that is not an object") << "{" + header + R"("boardInfo": [ 1 ], )" + fallbacks + "}"
                                               << "Entry in boardInfo array is not object";
    QTest::newRow("fallback without class") << "{" + header
            + R"("boardInfo": [], "boardDescriptionFallback": [{"regExp": "^x"}], "boardManufacturerFallback": []})"
                                            << "boardClass";
    // Writes its header out, because the file type is the defect here.
    QTest::newRow("wrong file type") << QByteArray(R"({"fileType": "Other", "version": 1, "boardInfo": [], )"
        + fallbacks + "}") << "Internal Error:";
    QTest::newRow("missing array") << "{" + header + R"("boardInfo": []})"
                                   << "boardDescriptionFallback";
}

void tst_KVXSerialPortInfo::badTableClassifiesNothing()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, warning);

    // Named after the row's tag, so rows do not overwrite each other's files.
    const QString fileName = _dir.filePath(QStringLiteral("%1.json").arg(QTest::currentDataTag()));
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(json);
    // Closing flushes the buffered JSON before the table opens the file by name.
    file.close();

    USBBoardTable table;
    // Must be registered before load(). The test fails if the warning does not come, and the
    // escaped text may match anywhere in it.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(warning)));
    QVERIFY(!table.load(fileName));
    QVERIFY(!table.isValid());
    KVXSerialPortInfo::BoardType type = KVXSerialPortInfo::Pixhawk;
    // A marker value: a failed lookup resets the type but must leave the name alone.
    QString name = QStringLiteral("untouched");
    QVERIFY(!table.classify(port(9900, 17, QString(), QString()), type, name));
    QCOMPARE(type, KVXSerialPortInfo::Unknown);
    QCOMPARE(name, QStringLiteral("untouched"));
}

void tst_KVXSerialPortInfo::overriddenPortsAreWhatEveryoneSees()
{
    KVXSerialPortInfo::Description d;
    d.portName = QStringLiteral("ttyFAKE7");
    d.systemLocation = QStringLiteral("/dev/ttyFAKE7");
    KVXSerialPortInfo::overrideAvailablePorts({ KVXSerialPortInfo(d) });

    // A size of 1 shows that the given list replaces the machine's real ports and is not added to
    // them.
    QCOMPARE(KVXSerialPortInfo::availablePorts().size(), 1);
    QCOMPARE(KVXSerialPortInfo::forSystemLocation(QStringLiteral("/dev/ttyFAKE7")).portName(), d.portName);
    QVERIFY(KVXSerialPortInfo::forSystemLocation(QStringLiteral("/dev/ttyFAKE8")).isNull());
    // The serial configuration must resolve names through the same replaced list.
    QCOMPARE(SerialConfiguration::portNameFromSystemLocation(QStringLiteral("/dev/ttyFAKE7")), d.portName);

    KVXSerialPortInfo::restoreAvailablePorts();
    QVERIFY(KVXSerialPortInfo::forSystemLocation(QStringLiteral("/dev/ttyFAKE7")).isNull());
}

// Needs no display, as it creates a QCoreApplication. The moc file is included below because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(tst_KVXSerialPortInfo)
#include "tst_KVXSerialPortInfo.moc"
