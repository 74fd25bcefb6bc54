// The events receive protocol for one component, fed by hand: in-order delivery, gaps asked for
// again one sequence at a time, duplicates and old events dropped, the wrap rules, current
// sequence announcements, error responses, reboot detection, the destination filter, and the
// bounded re-requests.

#include "SequenceReceiver.h"
#include "msgs/current_event_sequence.h"
#include "msgs/response_event_error.h"

#include <QtTest/QtTest>

namespace {

// Drives SequenceReceiver without a link or a clock. Receiver packs MAVLink messages, passes them
// to processMessage() and records the four callbacks in lists; where a timer would fire, the test
// calls timeout() itself. Two values explain the expected lists: the last sequence counted as
// received and the newest one known to exist. While the first is behind the second, the next
// sequence is requested and the timer runs. An event that comes too early raises the newest one
// known but is not kept, so it has to be sent again.
constexpr uint8_t gcsSystem = 255;
constexpr uint8_t gcsComponent = 190;
constexpr uint8_t vehicleSystem = 1;
constexpr uint8_t autopilot = 1;

// The receiver with every callback recorded.
struct Receiver {
    // The callbacks capture this, so a Receiver must stay where it was created: in a copy they
    // would still write to the lists of the original.
    Receiver()
        : receiver(
            gcsSystem, gcsComponent, vehicleSystem, autopilot, [this](int count) { lost << count; },
            [this](const mavlink_request_event_t& request) { requests << request; },
            [this](const mavlink_event_t& event) { delivered << event.sequence; },
            [this](int msecs) { timer << msecs; })
    {
    }

    // The defaults describe a broadcast event from the autopilot, so most tests pass only the
    // sequence.
    void event(uint16_t sequence, uint32_t timeBootMs = 1000, uint8_t destinationSystem = 0,
        uint8_t destinationComponent = 0, uint8_t senderComponent = autopilot)
    {
        mavlink_message_t message {};
        const uint8_t arguments[40] = {};
        // The pack function takes the destination component before the system, the reverse of the
        // parameters above. Both are uint8_t, so the compiler wouldn't notice a swap.
        mavlink_pack_event(vehicleSystem, senderComponent, 0, &message, destinationComponent, destinationSystem,
            0x01000064, timeBootMs, sequence, 6, arguments);
        receiver.processMessage(message);
    }
    // Announces the newest sequence of the component. Bit 0 of the flags says that its numbering
    // was reset.
    void current(uint16_t sequence, uint8_t flags = 0)
    {
        mavlink_message_t message {};
        mavlink_pack_current_event_sequence(vehicleSystem, autopilot, 0, &message, sequence, flags);
        receiver.processMessage(message);
    }
    // The answer to a request that can't be met: sequence is the one asked for, oldest the first
    // one still available.
    void error(
        uint16_t sequence, uint16_t oldest, uint8_t targetSystem = gcsSystem, uint8_t targetComponent = gcsComponent)
    {
        mavlink_message_t message {};
        mavlink_pack_response_event_error(
            vehicleSystem, autopilot, 0, &message, targetSystem, targetComponent, sequence, oldest, 0);
        receiver.processMessage(message);
    }
    // The sequences asked for; a request for more than one sequence, or to another component,
    // shows as -1.
    QList<int> requested() const
    {
        QList<int> sequences;
        for (const mavlink_request_event_t& request : requests) {
            const bool single = request.first_sequence == request.last_sequence
                && request.target_system == vehicleSystem && request.target_component == autopilot;
            // Sequences are unsigned 16-bit numbers, so -1 can't be mistaken for a real one.
            sequences << (single ? int(request.first_sequence) : -1);
        }
        return sequences;
    }
    // Forgets only what was recorded. The receiver keeps its last and newest sequences, so a test
    // can look at one step at a time.
    void clear()
    {
        requests.clear();
        delivered.clear();
        timer.clear();
        lost.clear();
    }

    QList<mavlink_request_event_t> requests;
    QList<int> delivered;
    QList<int> timer;
    QList<int> lost;
    // Declared last, so the lists exist before the receiver that fills them and are destroyed
    // after it.
    events::SequenceReceiver receiver;
};

} // namespace

class tst_SequenceReceiver : public QObject
{
    Q_OBJECT

private slots:
    void inOrderAndDuplicates_data();
    void inOrderAndDuplicates();
    void gapIsRequestedOneAtATime();
    void halfCircleRule();
    void currentSequence();
    void currentSequenceResetFlag();
    void errorResponse();
    void errorResponseFilter_data();
    void errorResponseFilter();
    void rebootDetectedFromEventTime();
    void destinationFilter_data();
    void destinationFilter();
    void otherComponentIgnored();
    void requestsRepeatAndAreBounded();
    void boundedRequestsMoveOnToKnownEvents();
    void highLatencyInterval();
};

void tst_SequenceReceiver::inOrderAndDuplicates_data()
{
    QTest::addColumn<QList<int>>("arriving");
    QTest::addColumn<QList<int>>("delivered");
    QTest::addColumn<QList<int>>("requested");

    QTest::newRow("first event delivered at once") << QList<int> { 7 } << QList<int> { 7 } << QList<int> {};
    QTest::newRow("in order") << QList<int> { 3, 4, 5 } << QList<int> { 3, 4, 5 } << QList<int> {};
    QTest::newRow("wrap from 65535 to 0")
        << QList<int> { 65534, 65535, 0, 1 } << QList<int> { 65534, 65535, 0, 1 } << QList<int> {};
    QTest::newRow("same sequence again dropped") << QList<int> { 9, 10, 10 } << QList<int> { 9, 10 } << QList<int> {};
    QTest::newRow("older sequence dropped") << QList<int> { 9, 10, 9 } << QList<int> { 9, 10 } << QList<int> {};
    // After 65535 and 0 the next expected sequence is 1. 65535 lies two behind it on the circle,
    // although it is the larger number.
    QTest::newRow("old event across the wrap dropped")
        << QList<int> { 65535, 0, 65535 } << QList<int> { 65535, 0 } << QList<int> {};
}

void tst_SequenceReceiver::inOrderAndDuplicates()
{
    QFETCH(QList<int>, arriving);
    QFETCH(QList<int>, delivered);
    QFETCH(QList<int>, requested);

    Receiver r;
    for (int sequence : arriving) {
        r.event(uint16_t(sequence));
    }
    QCOMPARE(r.delivered, delivered);
    QCOMPARE(r.requested(), requested);
    QVERIFY(r.lost.isEmpty());
}

void tst_SequenceReceiver::gapIsRequestedOneAtATime()
{
    Receiver r;
    r.event(10);
    r.clear();

    r.event(13);
    // Both 11 and 12 are missing, but only the next expected one is requested.
    QCOMPARE(r.requested(), QList<int>({ 11 }));
    QCOMPARE(r.timer, QList<int>({ 100 }));
    QVERIFY(r.delivered.isEmpty()); // 13 waits for its turn

    r.clear();
    r.event(11);
    QCOMPARE(r.delivered, QList<int>({ 11 }));
    // 13 is known to exist, so the next one is asked for at once.
    QCOMPARE(r.requested(), QList<int>({ 12 }));
    // Each accepted event first stops the timer, shown as -1, and the new request then starts it
    // again for 100 ms.
    QCOMPARE(r.timer, QList<int>({ -1, 100 }));

    r.clear();
    r.event(12);
    r.event(13);
    QCOMPARE(r.delivered, QList<int>({ 12, 13 }));
    // This request was made when 12 arrived. The 13 that came early was not stored, so it is asked
    // for and delivered only when it arrives a second time.
    QCOMPARE(r.requested(), QList<int>({ 13 }));
    QCOMPARE(r.timer.last(), -1); // nothing newer known: the timer stays stopped

    r.clear();
    r.event(14);
    QCOMPARE(r.delivered, QList<int>({ 14 }));
    QVERIFY(r.requests.isEmpty());
}

void tst_SequenceReceiver::halfCircleRule()
{
    Receiver r;
    r.event(10);
    r.clear();
    // The next expected sequence is 11. A distance of 32768 no longer fits the positive half of a
    // signed 16-bit number, so it counts as old.
    r.event(uint16_t(11 + 32768));
    QVERIFY(r.requests.isEmpty()); // the older half of the circle: a duplicate
    QVERIFY(r.delivered.isEmpty());
    // At a distance of 32767, one less, the event is the furthest that still counts as newer, and
    // 11 is missing before it.
    r.event(uint16_t(11 + 32767));
    QCOMPARE(r.requested(), QList<int>({ 11 }));
    QVERIFY(r.delivered.isEmpty());
}

void tst_SequenceReceiver::currentSequence()
{
    Receiver r;
    r.current(20);
    QVERIFY(r.requests.isEmpty()); // events before the first announcement are not asked for

    r.current(25);
    QCOMPARE(r.requested(), QList<int>({ 21 }));
    r.clear();
    r.event(21);
    QCOMPARE(r.delivered, QList<int>({ 21 }));
    QCOMPARE(r.requested(), QList<int>({ 22 }));

    r.clear();
    r.event(22);
    r.event(23);
    r.event(24);
    r.event(25);
    QCOMPARE(r.delivered, QList<int>({ 22, 23, 24, 25 }));
    // Events 22, 23 and 24 each cause a request for their successor, because 25 is known to exist.
    // Event 25 causes none.
    QCOMPARE(r.requested(), QList<int>({ 23, 24, 25 }));
    r.clear();
    r.current(25);
    QVERIFY(r.requests.isEmpty());
}

void tst_SequenceReceiver::currentSequenceResetFlag()
{
    Receiver r;
    r.event(500);
    r.clear();
    // The component restarted its numbering: 3 becomes the last sequence, nothing is asked for.
    r.current(3, 1);
    QVERIFY(r.requests.isEmpty());
    r.event(4);
    QCOMPARE(r.delivered, QList<int>({ 4 }));
}

void tst_SequenceReceiver::errorResponse()
{
    Receiver r;
    r.event(20);
    r.event(22);
    r.clear();
    r.error(21, 30);
    // Sequences 21 to 29 are gone, 30 - 21 = 9. That includes 22, which had arrived early but was
    // never delivered.
    QCOMPARE(r.lost, QList<int>({ 9 }));
    QCOMPARE(r.requested(), QList<int>({ 30 }));
    r.event(30);
    QCOMPARE(r.delivered, QList<int>({ 30 }));
}

void tst_SequenceReceiver::errorResponseFilter_data()
{
    QTest::addColumn<int>("sequence");
    QTest::addColumn<int>("oldest");
    QTest::addColumn<int>("targetSystem");
    QTest::addColumn<int>("targetComponent");

    // Unlike an event, an error response to address 0 is not taken as a broadcast: it has to name
    // this system and component exactly.
    QTest::newRow("to system 0") << 21 << 30 << 0 << int(gcsComponent);
    QTest::newRow("to component 0") << 21 << 30 << int(gcsSystem) << 0;
    QTest::newRow("to another component") << 21 << 30 << int(gcsSystem) << 191;
    QTest::newRow("to another system") << 21 << 30 << 254 << int(gcsComponent);
    QTest::newRow("not the expected sequence") << 22 << 30 << int(gcsSystem) << int(gcsComponent);
    // It would move the window back and hand on 6 to 20 a second time.
    QTest::newRow("oldest available before the one asked for") << 21 << 5 << int(gcsSystem) << int(gcsComponent);
}

void tst_SequenceReceiver::errorResponseFilter()
{
    QFETCH(int, sequence);
    QFETCH(int, oldest);
    QFETCH(int, targetSystem);
    QFETCH(int, targetComponent);

    Receiver r;
    r.event(20);
    r.clear();
    r.error(uint16_t(sequence), uint16_t(oldest), uint8_t(targetSystem), uint8_t(targetComponent));
    QVERIFY(r.lost.isEmpty());
    QVERIFY(r.requests.isEmpty());
    // Proves that the rejected response moved nothing: 21 is still the next expected sequence.
    r.event(21);
    QCOMPARE(r.delivered, QList<int>({ 21 }));
}

void tst_SequenceReceiver::rebootDetectedFromEventTime()
{
    Receiver r;
    r.event(100, 60000);
    // Makes 100 the newest known sequence as well. The reboot has to clear that too, or 1 would be
    // requested after event 0.
    r.current(100);
    r.clear();
    // 15 s older than the last event: the component rebooted and numbers from scratch.
    r.event(0, 45000);
    QCOMPARE(r.delivered, QList<int>({ 0 }));
    QVERIFY(r.requests.isEmpty());

    // Less than 10 s older is no reboot: sequence 5 is a gap after 0.
    r.clear();
    // The time is compared with the last event, 45000 - 36000 = 9000 ms. Against the 60000 from
    // before the reboot it would be 24 s and look like another one.
    r.event(5, 36000);
    QVERIFY(r.delivered.isEmpty());
    QCOMPARE(r.requested(), QList<int>({ 1 }));
}

void tst_SequenceReceiver::destinationFilter_data()
{
    QTest::addColumn<int>("destinationSystem");
    QTest::addColumn<int>("destinationComponent");
    QTest::addColumn<bool>("delivered");

    QTest::newRow("broadcast") << 0 << 0 << true;
    QTest::newRow("us") << int(gcsSystem) << int(gcsComponent) << true;
    QTest::newRow("our system, any component") << int(gcsSystem) << 0 << true;
    QTest::newRow("another ground station") << 254 << 0 << false;
    QTest::newRow("another component of ours") << int(gcsSystem) << 191 << false;
}

void tst_SequenceReceiver::destinationFilter()
{
    QFETCH(int, destinationSystem);
    QFETCH(int, destinationComponent);
    QFETCH(bool, delivered);

    Receiver r;
    r.event(1);
    r.event(2, 1000, uint8_t(destinationSystem), uint8_t(destinationComponent));
    // Shows whether 2 was counted. If the filter dropped it entirely, 3 would leave a gap and 2
    // would be requested.
    r.event(3);
    QCOMPARE(r.delivered, delivered ? QList<int>({ 1, 2, 3 }) : QList<int>({ 1, 3 }));
    QVERIFY(r.requests.isEmpty()); // counted as received either way
}

void tst_SequenceReceiver::otherComponentIgnored()
{
    Receiver r;
    r.event(1);
    // Sent by component 100 of the same system. Taken as the autopilot's, it would open a gap and
    // request 2.
    r.event(5, 1000, 0, 0, 100);
    QVERIFY(r.requests.isEmpty());
    r.event(2);
    QCOMPARE(r.delivered, QList<int>({ 1, 2 }));
}

void tst_SequenceReceiver::requestsRepeatAndAreBounded()
{
    Receiver r;
    r.event(10);
    r.event(12);
    QCOMPARE(r.requested(), QList<int>({ 11 }));
    // Starts at 1 because event 12 already caused the first try, so the loop brings the total to
    // exactly maxRequestTries.
    for (int i = 1; i < events::SequenceReceiver::maxRequestTries; ++i) {
        r.receiver.timeout();
    }
    QCOMPARE(r.requests.count(), events::SequenceReceiver::maxRequestTries);
    QVERIFY(r.lost.isEmpty());

    // One more timeout: 11 is given up and 12, known to exist, is asked for in its turn.
    r.clear();
    r.receiver.timeout();
    // The count is for this one sequence. Giving it up moves the window on by one, and 12 starts
    // with tries of its own.
    QCOMPARE(r.lost, QList<int>({ 1 }));
    QCOMPARE(r.requested(), QList<int>({ 12 }));
    r.event(12);
    QCOMPARE(r.delivered, QList<int>({ 12 }));
    QCOMPARE(r.timer.last(), -1);
}

void tst_SequenceReceiver::boundedRequestsMoveOnToKnownEvents()
{
    // The component never answers: each missing event is given up in turn up to the newest one
    // known, then the requests stop.
    Receiver r;
    // The first announcement only sets the starting point. The second makes 11 and 12 missing and
    // starts the timer, so timer.last() has a value in the loop below.
    r.current(10);
    r.current(12);
    int timeouts = 0;
    // A negative timer value means that the requests have stopped. The limit of 1000 lets a
    // receiver that never stops fail the checks below instead of hanging the test.
    while (r.timer.last() >= 0 && timeouts < 1000) {
        r.receiver.timeout();
        ++timeouts;
    }
    QCOMPARE(r.lost, QList<int>({ 1, 1 }));
    QCOMPARE(r.requests.count(), 2 * events::SequenceReceiver::maxRequestTries);
    QCOMPARE(r.requests.first().first_sequence, uint16_t(11));
    QCOMPARE(r.requests.last().first_sequence, uint16_t(12));
    r.clear();
    r.event(13);
    // The sequences given up count as passed, so 13 is next in line and is delivered without a
    // request.
    QCOMPARE(r.delivered, QList<int>({ 13 }));
}

void tst_SequenceReceiver::highLatencyInterval()
{
    Receiver r;
    r.receiver.setHighLatency(true);
    r.event(1);
    r.event(3);
    // Event 1 stops the timer although none was running. The gap before 3 then starts it with the
    // longer interval.
    QCOMPARE(r.timer, QList<int>({ -1, events::SequenceReceiver::highLatencyRequestIntervalMsecs }));
    QVERIFY(events::SequenceReceiver::highLatencyRequestIntervalMsecs > events::SequenceReceiver::requestIntervalMsecs);
}

QTEST_GUILESS_MAIN(tst_SequenceReceiver)
#include "tst_SequenceReceiver.moc"
