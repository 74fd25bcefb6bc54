// MissionItem: its JSON and text-line forms, NaN handling and the derived values.

#include "MissionItem.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRegularExpression>
#include <QtCore/QTextStream>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <climits>
#include <cmath>
#include <string>

// Checks that a mission item survives conversion to and from JSON and tab-separated text, and that
// its setters drive the derived speed, gimbal pitch and coordinate. Qt Test calls the private
// slots in turn; a slot ending in _data fills a table, and the slot of the same name without that
// suffix then runs once per row. The tests share no item: they build their own, feed it a literal
// or a setter call, then read back getters, error text or signal counts. Expected error strings
// are compared whole, so rewording a message in the item means changing it here too.
class tst_MissionItem : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init() before each test function and each data row. The warning filter lasts
    // only for the current function, so it has to be set again here; the pattern matches any text,
    // so a single stray warning fails the test.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }
    void saveLoadRoundTripKeepsNaNAsNull();
    void loadWithoutDoJumpId();
    void loadVersion1();
    void loadErrors_data();
    void loadErrors();
    void integerKeysAtTheirLimitsLoad();
    void failedLoadLeavesItemUntouched();
    void textLine_data();
    void textLine();
    void flightSpeedSignal();
    void gimbalPitchOnlyFromDefaultConstructor();
    void coordinateInvalidForNaN();
};

namespace {

QJsonObject json(const char* text)
{
    // Malformed text gives a null document and so an empty object, with no parse message. A typo
    // in a literal therefore reaches load() as an object without keys.
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

} // namespace

void tst_MissionItem::saveLoadRoundTripKeepsNaNAsNull()
{
    // Argument order is sequence number, command, frame, params 1 to 7, auto-continue, current.
    // Param 2 is NaN, and the two flags differ so that a swap would show.
    MissionItem item(4, 16, 3, 1.5, std::nan(""), 3, 4, 47.25, 8.5, 120, false, true);
    QJsonObject saved;
    saved[QStringLiteral("other")] = 1;
    item.save(saved);
    // save() adds to the object it is given, so keys already there must survive.
    QCOMPARE(saved.value(QStringLiteral("other")).toInt(), 1);
    QCOMPARE(saved.value(QStringLiteral("type")).toString(), QStringLiteral("SimpleItem"));
    // The jump ID written is the sequence number passed to the constructor, 4.
    QCOMPARE(saved.value(QStringLiteral("doJumpId")).toInt(), 4);
    // JSON has no NaN, so an unset param travels as null. Array index 1 is param 2.
    QVERIFY(saved.value(QStringLiteral("params")).toArray()[1].isNull());

    MissionItem loaded;
    QString error;
    QVERIFY2(loaded.load(saved, 9, error), qPrintable(error));
    // The sequence number comes from load()'s second argument, 9, while the jump ID keeps the
    // saved 4. The two may differ after loading.
    QCOMPARE(loaded.sequenceNumber(), 9);
    QCOMPARE(loaded.doJumpId(), 4);
    QCOMPARE(loaded.command(), 16);
    QCOMPARE(loaded.frame(), 3);
    QCOMPARE(loaded.autoContinue(), false);
    // The saved item was current, but the loaded one is not: the flag does not travel through
    // JSON.
    QCOMPARE(loaded.isCurrentItem(), false);
    QCOMPARE(loaded.param1(), 1.5);
    QVERIFY(std::isnan(loaded.param2()));
    QCOMPARE(loaded.param5(), 47.25);
    QCOMPARE(loaded.param6(), 8.5);
    QCOMPARE(loaded.param7(), 120.0);
}

void tst_MissionItem::loadWithoutDoJumpId()
{
    MissionItem item;
    QString error;
    QVERIFY(item.load(json(R"({"type":"SimpleItem","frame":3,"command":16,"autoContinue":true,
        "params":[0,0,0,null,1,2,3]})"),
        0, error));
    // A missing doJumpId is not an error; it reads as -1.
    QCOMPARE(item.doJumpId(), -1);
    QVERIFY(std::isnan(item.param4()));
}

void tst_MissionItem::loadVersion1()
{
    MissionItem item;
    QString error;
    QVERIFY2(item.load(json(R"({"type":"missionItem","frame":3,"command":16,"autoContinue":true,
        "param1":1,"param2":2,"param3":3,"param4":4,"coordinate":[47.5,8.25,50]})"),
                 2, error),
        qPrintable(error));
    // In this older form the params are separate keys, and the three coordinate entries become
    // params 5, 6 and 7. param() counts from 1, hence i + 1 below.
    const double expected[7] = { 1, 2, 3, 4, 47.5, 8.25, 50 };
    for (int i = 0; i < 7; i++) {
        QCOMPARE(item.param(i + 1), expected[i]);
    }
}

void tst_MissionItem::loadErrors_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("error");
    QTest::newRow("v1 without coordinate") << QByteArray(R"({"type":"missionItem","frame":3,"command":16,
        "autoContinue":true,"param1":1,"param2":2,"param3":3,"param4":4})")
                                           << QStringLiteral("params key must contains 7 values");
    QTest::newRow("wrong type") << QByteArray(R"({"type":"ComplexItem","frame":3,"command":16,"autoContinue":true,
        "params":[0,0,0,0,0,0,0]})")
                                << QStringLiteral("Type found: ComplexItem must be: SimpleItem");
    // The number in the message is the QJsonValue type: 3 for a string, 1 for a bool. The param
    // number counts from 1.
    QTest::newRow("string in param 2") << QByteArray(R"({"type":"SimpleItem","frame":3,"command":16,
        "autoContinue":true,"params":[0,"x",0,0,0,0,0]})")
                                       << QStringLiteral("Param 2 incorrect type 3, must be double or null");
    QTest::newRow("string in param 7") << QByteArray(R"({"type":"SimpleItem","frame":3,"command":16,
        "autoContinue":true,"params":[0,0,0,0,47,8,"high"]})")
                                       << QStringLiteral("Param 7 incorrect type 3, must be double or null");
    QTest::newRow("bool in param 6") << QByteArray(R"({"type":"SimpleItem","frame":3,"command":16,
        "autoContinue":true,"params":[0,0,0,0,47,true,10]})")
                                     << QStringLiteral("Param 6 incorrect type 1, must be double or null");
    // Integer keys that no integer of the item (or of the wire's 16-bit command, 8-bit frame) holds.
    // Read as integers unchecked, 3.5 and 1e300 became frame 0, absolute altitude.
    const auto item = [](const char* frame, const char* command, const char* jumpId) {
        // The numbers are spliced in as raw JSON text, so fractions and exponents reach the parser
        // exactly as written.
        return QByteArray(R"({"type":"SimpleItem","frame":)") + frame + R"(,"command":)" + command + R"(,"doJumpId":)"
            + jumpId + R"(,"autoContinue":true,"params":[0,0,0,0,47,8,10]})";
    };
    // 3.5 is not whole, 1e300 exceeds any int, and -1 and 256 lie just outside 0 to 255. The
    // expected text passes through a double, so 1e300 is reported as 1e+300.
    for (const char* frame : { "3.5", "1e300", "-1", "256" }) {
        QTest::addRow("frame %s", frame) << item(frame, "16", "1")
                                         << QStringLiteral("Invalid frame: %1").arg(QString::number(std::stod(frame)));
    }
    // 65552 is 65536 + 16, so cutting it to 16 bits would silently turn it into command 16.
    for (const char* command : { "16.5", "65552", "-16" }) {
        QTest::addRow("command %s", command) << item(
            "3", command, "1") << QStringLiteral("Invalid command: %1").arg(QString::number(std::stod(command)));
    }
    // 3e9 is above the int maximum of 2147483647. Negative IDs are not refused as such, as the
    // limits test shows.
    for (const char* jumpId : { "2.5", "3e9" }) {
        QTest::addRow("doJumpId %s", jumpId) << item(
            "3", "16", jumpId) << QStringLiteral("Invalid doJumpId: %1").arg(QString::number(std::stod(jumpId)));
    }
}

void tst_MissionItem::loadErrors()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, error);
    MissionItem item;
    QString errorString;
    QVERIFY(!item.load(QJsonDocument::fromJson(text).object(), 0, errorString));
    QCOMPARE(errorString, error);
}

void tst_MissionItem::integerKeysAtTheirLimitsLoad()
{
    MissionItem item;
    QString error;
    // The ends of the ranges are inclusive: 255, 65535 and the smallest int load here, and the
    // same item then takes the opposite ends.
    QVERIFY2(item.load(json(R"({"type":"SimpleItem","frame":255,"command":65535,"doJumpId":-2147483648,
        "autoContinue":true,"params":[0,0,0,0,47,8,10]})"),
                 0, error),
        qPrintable(error));
    QCOMPARE(item.frame(), 255);
    QCOMPARE(item.command(), 65535);
    QCOMPARE(item.doJumpId(), INT_MIN);
    QVERIFY2(item.load(json(R"({"type":"SimpleItem","frame":0,"command":0,"doJumpId":2147483647,
        "autoContinue":true,"params":[0,0,0,0,47,8,10]})"),
                 0, error),
        qPrintable(error));
    QCOMPARE(item.frame(), 0);
    QCOMPARE(item.command(), 0);
    QCOMPARE(item.doJumpId(), INT_MAX);
}

void tst_MissionItem::failedLoadLeavesItemUntouched()
{
    MissionItem item(3, 22, 0, 1, 2, 3, 4, 5, 6, 7, true, true);
    QString error;
    // Frame and command are valid and only params is short, with 4 values. An item that assigned
    // fields while parsing would end up with command 16 instead of 22.
    QVERIFY(!item.load(json(R"({"type":"SimpleItem","frame":2,"command":16,"autoContinue":false,
        "params":[0,0,0,0]})"),
        0, error));
    QCOMPARE(item.command(), 22);
    QCOMPARE(item.sequenceNumber(), 3);
    QCOMPARE(item.isCurrentItem(), true);

    // A string in a position entry is refused, never read as latitude 0.
    QVERIFY(!item.load(json(R"({"type":"SimpleItem","frame":2,"command":16,"autoContinue":false,
        "params":[0,0,0,0,"x",1,2]})"),
        0, error));
    QCOMPARE(error, QStringLiteral("Param 5 incorrect type 3, must be double or null"));
    QCOMPARE(item.param5(), 5.0);
    QCOMPARE(item.command(), 22);
}

void tst_MissionItem::textLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("current");
    // Fields are sequence number, current flag, frame, command, params 1 to 7 and one last field,
    // separated by tabs.
    QTest::newRow("12 fields, current 1") << "5\t1\t3\t16\t0\t0\t0\t0\t47.5\t8.25\t30\t1" << true << true;
    // Only 1 marks the item as current; a 2 still loads, but leaves the flag false.
    QTest::newRow("12 fields, current 2") << "5\t2\t3\t16\t0\t0\t0\t0\t47.5\t8.25\t30\t1" << true << false;
    QTest::newRow("11 fields") << "5\t1\t3\t16\t0\t0\t0\t47.5\t8.25\t30\t1" << false << false;
    QTest::newRow("13 fields") << "5\t1\t3\t16\t0\t0\t0\t0\t0\t47.5\t8.25\t30\t1" << false << false;
    QTest::newRow("latitude not a number") << "5\t1\t3\t16\t0\t0\t0\t0\tnorth\t8.25\t30\t1" << false << false;
    // Two tabs in a row still make a field, so the count is 12 and it is the empty number that
    // gets the line refused.
    QTest::newRow("empty longitude") << "5\t1\t3\t16\t0\t0\t0\t0\t47.5\t\t30\t1" << false << false;
    QTest::newRow("command not a number") << "5\t1\t3\tWP\t0\t0\t0\t0\t47.5\t8.25\t30\t1" << false << false;
    // Beyond the wire's 8-bit frame and 16-bit command, the item would go up as another one.
    QTest::newRow("frame 256") << "5\t1\t256\t16\t0\t0\t0\t0\t47.5\t8.25\t30\t1" << false << false;
    QTest::newRow("frame -1") << "5\t1\t-1\t16\t0\t0\t0\t0\t47.5\t8.25\t30\t1" << false << false;
    QTest::newRow("command 65552") << "5\t1\t3\t65552\t0\t0\t0\t0\t47.5\t8.25\t30\t1" << false << false;
    QTest::newRow("highest frame and command") << "5\t1\t255\t65535\t0\t0\t0\t0\t47.5\t8.25\t30\t1" << true << true;
}

void tst_MissionItem::textLine()
{
    QFETCH(QString, line);
    QFETCH(bool, ok);
    QFETCH(bool, current);
    MissionItem item;
    QString text = line;
    QTextStream stream(&text);
    QCOMPARE(item.load(stream), ok);
    QCOMPARE(item.isCurrentItem(), current);
    if (ok) {
        QCOMPARE(item.sequenceNumber(), 5);
        QCOMPARE(item.param5(), 47.5);
        QCOMPARE(item.param7(), 30.0);
    } else {
        // The refused lines start with 5, so 0 shows that the new item kept its initial number.
        QCOMPARE(item.sequenceNumber(), 0);
    }
}

void tst_MissionItem::flightSpeedSignal()
{
    MissionItem item(0, 178, 2, 0, 0, 0, 0, 0, 0, 0, true, false);
    QSignalSpy spy(&item, &MissionItem::specifiedFlightSpeedChanged);
    // For command 178, param 2 carries the speed: setting 12 emits once with 12. Setting 0 means
    // no speed is specified, so the count stays at 1 and the getter returns NaN.
    item.setParam2(12);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toDouble(), 12.0);
    item.setParam2(0);
    QCOMPARE(spy.count(), 1);
    QVERIFY(std::isnan(item.specifiedFlightSpeed()));
}

void tst_MissionItem::gimbalPitchOnlyFromDefaultConstructor()
{
    // Same command and param 7 as the second item below, but built from field values; changing
    // param 1 then emits nothing.
    MissionItem fields(0, 205, 2, 0, 0, 0, 0, 0, 0, 2, true, false);
    QSignalSpy fieldsSpy(&fields, &MissionItem::specifiedGimbalPitchChanged);
    fields.setParam1(10);
    QCOMPARE(fieldsSpy.count(), 0);

    MissionItem item;
    item.setCommand(205);
    item.setParam7(2);
    // The spy is attached after the command and param 7 are set, so it counts only what
    // setParam1() emits.
    QSignalSpy spy(&item, &MissionItem::specifiedGimbalPitchChanged);
    item.setParam1(10);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toDouble(), 10.0);
}

void tst_MissionItem::coordinateInvalidForNaN()
{
    MissionItem item(0, 16, 3, 0, 0, 0, 0, std::nan(""), 8, 10, true, false);
    QVERIFY(!item.coordinate().isValid());
    // The coordinate follows the current params: replacing the NaN latitude with 47 is enough to
    // make it valid.
    item.setParam5(47);
    QVERIFY(item.coordinate().isValid());
}

// Supplies a main() with a core application and no GUI. The moc include after it is needed because
// the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(tst_MissionItem)
#include "tst_MissionItem.moc"
