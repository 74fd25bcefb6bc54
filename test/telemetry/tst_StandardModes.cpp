// Standard modes against a vehicle played by the test: the walk over the mode indices, the names
// and flags each AVAILABLE_MODES gives, and a change announced while a walk runs.

#include "FakeTelemetryServiceVehicle.h"
#include "StandardModes.h"
#include "msgs/available_modes.h"
#include "msgs/available_modes_monitor.h"

#include <QtCore/QRegularExpression>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

namespace {

// The name goes through a zeroed 35-byte array, the full size of the message's name field, so a
// short literal is not read past its end. qstrncpy cuts a longer name to 34 characters and a
// terminator.
mavlink_message_t availableModes(
    uint8_t count, uint8_t index, uint8_t standardMode, uint32_t customMode, uint32_t properties, const char* name)
{
    mavlink_message_t message {};
    char modeName[35] {};
    qstrncpy(modeName, name, sizeof(modeName));
    mavlink_pack_available_modes(1, 1, 0, &message, count, index, standardMode, customMode, properties, modeName);
    return message;
}

mavlink_message_t monitor(uint8_t sequence)
{
    mavlink_message_t message {};
    mavlink_pack_available_modes_monitor(1, 1, 0, &message, sequence);
    return message;
}

} // namespace

// Each test builds its own fake vehicle and drives the walk by hand. request() or a fed monitor
// leaves an entry in vehicle.requests, and answerRequest() hands back a result, after which the
// next request is already there. No event loop is needed between the steps.
class tst_StandardModes : public QObject
{
    Q_OBJECT

private slots:
    // The pattern "." matches any warning with text, so a test that expects one must announce it
    // with ignoreMessage() before causing it.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("."))); }
    void walksEveryIndex();
    void modeNamesAndFlags_data();
    void modeNamesAndFlags();
    void monitorChangeRestartsTheWalk();
    void failedRequestKeepsThePluginsList();
    void stuckIndexEndsTheWalk_data();
    void stuckIndexEndsTheWalk();
};

void tst_StandardModes::walksEveryIndex()
{
    FakeTelemetryServiceVehicle vehicle;
    StandardModes modes(nullptr, vehicle);
    QSignalSpy updated(&modes, &StandardModes::modesUpdated);
    QSignalSpy completed(&modes, &StandardModes::requestCompleted);
    // Whoever reads the list on modesUpdated sees the new one.
    int modesSeenOnUpdate = -1;
    // The count is taken inside the slot. If the signal came before the list was set, this would
    // hold 0 although the list checked at the end has 3 entries.
    connect(&modes, &StandardModes::modesUpdated, this, [&] { modesSeenOnUpdate = int(vehicle.flightModes.count()); });
    modes.request();
    // Mode indices start at 1 and run up to the count in the answer. One request is outstanding at
    // a time, and completion is not reported before the last answer.
    for (uint8_t index = 1; index <= 3; index++) {
        QCOMPARE(vehicle.requests.count(), 1);
        QCOMPARE(vehicle.requests.first().compId, 1);
        QCOMPARE(vehicle.requests.first().messageId, 435);
        // The mode index is the command's second parameter, the first after the message id.
        QCOMPARE(vehicle.requests.first().params, (std::array<float, 5> { float(index), 0, 0, 0, 0 }));
        QCOMPARE(completed.count(), 0);
        // Custom modes 101, 102 and 103 tell the entries apart although all three carry the same
        // name.
        vehicle.answerRequest(true, availableModes(3, index, 0, 100 + index, 0, "Manual"));
    }
    QVERIFY(vehicle.requests.isEmpty());
    QCOMPARE(updated.count(), 1);
    QCOMPARE(completed.count(), 1);
    // The list is handed to the vehicle once, when the walk is over, and not after each answer.
    QCOMPARE(vehicle.flightModesSet, 1);
    QCOMPARE(vehicle.flightModes.count(), 3);
    QCOMPARE(vehicle.flightModes.at(2).customMode, 103u);
    QCOMPARE(modesSeenOnUpdate, 3);
}

void tst_StandardModes::modeNamesAndFlags_data()
{
    QTest::addColumn<int>("standardMode");
    QTest::addColumn<uint>("properties");
    QTest::addColumn<QString>("nameSent");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("canBeSet");
    QTest::addColumn<bool>("advanced");
    // A known standard mode decides the name: "Descend" is sent with standard mode 7 and becomes
    // "Land". It also cannot be set, although no property flag says so.
    QTest::newRow("land by standard mode") << 7 << 0u << "Descend"
                                           << "Land" << false << false;
    QTest::newRow("position by standard mode") << 1 << 0u << "Pos"
                                               << "Position" << true << false;
    // Standard mode 0 gives no name, so the one sent is kept. The name "Return" alone makes the
    // mode unsettable: the "Stabilized" row sends the same numbers and can be set.
    QTest::newRow("return by name") << 0 << 0u << "Return"
                                    << "Return" << false << false;
    // Property bit 2 clears canBeSet. The next row sends the same name with bit 1 instead, which
    // leaves the mode settable and marks it advanced.
    QTest::newRow("not selectable flag") << 0 << 2u << "Acro"
                                         << "Acro" << false << false;
    QTest::newRow("advanced flag") << 0 << 1u << "Acro"
                                   << "Acro" << true << true;
    QTest::newRow("own name") << 0 << 0u << "Stabilized"
                              << "Stabilized" << true << false;
}

void tst_StandardModes::modeNamesAndFlags()
{
    QFETCH(int, standardMode);
    QFETCH(uint, properties);
    QFETCH(QString, nameSent);
    QFETCH(QString, name);
    QFETCH(bool, canBeSet);
    QFETCH(bool, advanced);
    FakeTelemetryServiceVehicle vehicle;
    StandardModes modes(nullptr, vehicle);
    modes.request();
    // With a count of 1 this single answer ends the walk, so the list can be read right after it.
    // The temporary from toLatin1() lives until the full expression ends, long enough for the name
    // to be copied.
    vehicle.answerRequest(
        true, availableModes(1, 1, uint8_t(standardMode), 7, properties, nameSent.toLatin1().constData()));
    QCOMPARE(vehicle.flightModes.count(), 1);
    QCOMPARE(vehicle.flightModes.first().name, name);
    QCOMPARE(vehicle.flightModes.first().canBeSet, canBeSet);
    QCOMPARE(vehicle.flightModes.first().advanced, advanced);
    QCOMPARE(vehicle.flightModes.first().standardMode, uint8_t(standardMode));
}

void tst_StandardModes::monitorChangeRestartsTheWalk()
{
    FakeTelemetryServiceVehicle vehicle;
    StandardModes modes(nullptr, vehicle);
    // The first monitor always asks (the stored sequence starts at -1); the same one again does not.
    vehicle.feed(monitor(0));
    QCOMPARE(vehicle.requests.count(), 1);
    vehicle.answerRequest(true, availableModes(3, 1, 0, 1, 0, "A"));
    QCOMPARE(vehicle.requests.first().params[0], 2.0f);
    vehicle.feed(monitor(0));
    QCOMPARE(vehicle.requests.count(), 1);
    // A change while index 2 is outstanding: its answer is dropped and the walk starts over.
    vehicle.feed(monitor(1));
    // The change does not put a second request beside the one still outstanding; the restart waits
    // for that answer.
    QCOMPARE(vehicle.requests.count(), 1);
    vehicle.answerRequest(true, availableModes(3, 2, 0, 2, 0, "B"));
    QCOMPARE(vehicle.requests.count(), 1);
    QCOMPARE(vehicle.requests.first().params[0], 1.0f);
    for (uint8_t index = 1; index <= 3; index++) {
        // Custom modes 11 to 13 differ from the 1 and 2 of the abandoned walk, so a first entry of
        // 11 and a count of 3 show that nothing was carried over.
        vehicle.answerRequest(true, availableModes(3, index, 0, 10 + index, 0, "C"));
    }
    QCOMPARE(vehicle.flightModes.count(), 3);
    QCOMPARE(vehicle.flightModes.first().customMode, 11u);
}

void tst_StandardModes::failedRequestKeepsThePluginsList()
{
    FakeTelemetryServiceVehicle vehicle;
    StandardModes modes(nullptr, vehicle);
    QSignalSpy updated(&modes, &StandardModes::modesUpdated);
    QSignalSpy completed(&modes, &StandardModes::requestCompleted);
    modes.request();
    vehicle.answerRequest(false);
    // A failed request still reports completion, so whoever waits for it is released, but neither
    // the signal nor the vehicle's list is touched.
    QCOMPARE(completed.count(), 1);
    QCOMPARE(updated.count(), 0);
    QCOMPARE(vehicle.flightModesSet, 0);
}

void tst_StandardModes::stuckIndexEndsTheWalk_data()
{
    QTest::addColumn<int>("answeredIndex");
    QTest::addColumn<int>("answeredCount");
    // A vehicle that ignores the index asked for and always sends its first mode.
    QTest::newRow("index never advances") << 1 << 3;
    // One that claims more modes with every answer.
    QTest::newRow("index beyond the first count") << 9 << 9;
}

void tst_StandardModes::stuckIndexEndsTheWalk()
{
    QFETCH(int, answeredIndex);
    QFETCH(int, answeredCount);
    FakeTelemetryServiceVehicle vehicle;
    StandardModes modes(nullptr, vehicle);
    QSignalSpy updated(&modes, &StandardModes::modesUpdated);
    QSignalSpy completed(&modes, &StandardModes::requestCompleted);
    // The total stays 3, as the first answer gave it, even in the row whose later answers claim 9.
    // ignoreMessage() also fails the test if the warning never comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("does not answer mode 2 of 3")));
    modes.request();
    vehicle.answerRequest(true, availableModes(3, 1, 0, 1, 0, "Manual"));
    // Index 2 is asked once and then again after each wrong answer, a bounded number of times.
    int requests = 0;
    while (!vehicle.requests.isEmpty()) {
        // Leaves the test when the retry limit is not kept; otherwise this loop would run for
        // ever.
        QVERIFY2(requests <= StandardModes::maxIndexRetries, "the walk does not end");
        QCOMPARE(vehicle.requests.first().params[0], 2.0f);
        vehicle.answerRequest(true, availableModes(uint8_t(answeredCount), uint8_t(answeredIndex), 0, 1, 0, "Manual"));
        requests++;
    }
    // The first request for index 2 is not a retry, hence the one added.
    QCOMPARE(requests, StandardModes::maxIndexRetries + 1);
    // Only the valid first answer was stored. The walk completes, but its partial list is not
    // passed on to the vehicle.
    QCOMPARE(modes.modes().count(), 1);
    QCOMPARE(completed.count(), 1);
    QCOMPARE(updated.count(), 0);
    QCOMPARE(vehicle.flightModesSet, 0);
    QVERIFY(!modes.requestActive());
}

QTEST_GUILESS_MAIN(tst_StandardModes)
#include "tst_StandardModes.moc"
