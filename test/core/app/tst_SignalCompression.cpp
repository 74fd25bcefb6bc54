/*
 * Emits bursts of queued signals into a running application and checks which deliveries arrive,
 * with what arguments and in what order. The delivery tests connect a sender to a receiver with
 * Qt::QueuedConnection and emit while no event loop runs, so the deliveries pile up; a QTRY macro
 * then spins the loop until the recorded values match. init() builds a new application for each
 * run and registers compressedSignal and payloadSignal, while plainSignal and ownSignal stay
 * unregistered for comparison. The index and lookup tests question CompressedSignalList directly,
 * without posting anything.
 */
#include "CompressedSignalList.h"
#include "KVXAppServices.h"
#include "KVXApplication.h"
#include "KVXTestApp.h"

#include <QtCore/QMetaMethod>
#include <QtCore/QRegularExpression>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtTest/QTest>

#include <QtCore/private/qmetaobject_p.h>

#include <atomic>
#include <memory>

namespace {

// Counts live copies, so that a test can see every replaced delivery freed.
class Payload
{
public:
    // Every constructor raises the count and the destructor lowers it, so the copies a queued
    // connection makes of its arguments are counted too.
    Payload() { ++live; }
    explicit Payload(int v)
        : value(v)
    {
        ++live;
    }
    Payload(const Payload& other)
        : value(other.value)
    {
        ++live;
    }
    Payload& operator=(const Payload&) = default;
    ~Payload() { --live; }

    int value = 0;
    static inline std::atomic<int> live { 0 };
};

} // namespace

// A queued connection stores its arguments by meta type until delivery, so Payload needs one.
Q_DECLARE_METATYPE(Payload)

class Sender : public QObject
{
    Q_OBJECT

signals:
    // The declaration order matters: the tests expect these signals at indexes 3, 4 and 5, so a
    // signal inserted above them shifts the expected numbers.
    void plainSignal(int value);
    void compressedSignal(int value, const QString& text);
    void payloadSignal(const Payload& payload);
};

class DerivedSender : public Sender
{
    Q_OBJECT

signals:
    void ownSignal(int value);
};

class Receiver : public QObject
{
    Q_OBJECT

public:
    QList<int> values;
    QStringList texts;
    QList<int> otherValues;
    QList<int> order; // every delivery, in the order of arrival

    void onValue(int value)
    {
        values << value;
        order << value;
    }
    // Has its own list, so that a test connecting two signals can check each one's values apart
    // from their common order.
    void onOther(int value)
    {
        otherValues << value;
        order << value;
    }
    void onCompressed(int value, const QString& text)
    {
        values << value;
        texts << text;
        order << value;
    }
    // Adds to values but not to order.
    void onPayload(const Payload& payload) { values << payload.value; }
};

class tst_SignalCompression : public QObject
{
    Q_OBJECT

signals:
    void testSignal();

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void signalIndex_data();
    void signalIndex();
    void notASignal();
    void listLookup();
    void compressesToLastEmission();
    void unregisteredSignalNotCompressed();
    void subclassSenderCompressed();
    void separateReceiversAndSenders();
    void keepsQueuePosition();
    void twoConnectionsToOneReceiver();
    void otherThreadEmissions();
    void replacedDeliveriesFreed();
    void burstAmongOtherDeliveries();
    void receiverGoneWithDeliveryPending();

private:
    // Members are destroyed in reverse order, so the application goes before the arguments and the
    // directory it was started with, as in cleanup().
    std::unique_ptr<QTemporaryDir> _dir;
    std::unique_ptr<TestArguments> _args;
    std::unique_ptr<KVXApplication> _app;
};

void tst_SignalCompression::initTestCase()
{
    // Process-wide settings, made before init() builds the first application.
    useTestRuntimeDirectory();
    useTestCredentialStore();
    QStandardPaths::setTestModeEnabled(true);
    qRegisterMetaType<Payload>();
}

void tst_SignalCompression::init()
{
    // Any warning fails the running test; a test that provokes one must announce it first with
    // ignoreMessage(). Qt Test drops this rule after each test function, so it is set again here.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    _dir = std::make_unique<QTemporaryDir>();
    QVERIFY(_dir->isValid());
    // Affects only QSettings objects created later, so it must come before the application is
    // built.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, _dir->path());
    _args = std::make_unique<TestArguments>();
    _app = std::make_unique<KVXApplication>(_args->argc, _args->argv(), true);
    // The two signals are registered through different classes, so the delivery tests cover both
    // ways in.
    KVXApplication::registerCompressedSignal(QMetaMethod::fromSignal(&Sender::compressedSignal));
    KVXAppServices::registerCompressedSignal(QMetaMethod::fromSignal(&Sender::payloadSignal));
}

void tst_SignalCompression::cleanup()
{
    // The application goes first: Qt requires argc and argv to stay valid for as long as the
    // application object lives.
    _app.reset();
    _args.reset();
    _dir.reset();
}

void tst_SignalCompression::signalIndex_data()
{
    QTest::addColumn<QMetaMethod>("method");
    QTest::addColumn<int>("expected");

    // QObject declares destroyed(QObject*), destroyed() and objectNameChanged(QString).
    QTest::newRow("first own signal") << QMetaMethod::fromSignal(&Sender::plainSignal) << 3;
    // Indexes start at 0 and base class signals come first: three from QObject, then payloadSignal
    // as the third of Sender, gives 3 + 2 = 5. The first signal of DerivedSender follows at 3 + 3
    // = 6.
    QTest::newRow("third own signal") << QMetaMethod::fromSignal(&Sender::payloadSignal) << 5;
    QTest::newRow("derived class signal") << QMetaMethod::fromSignal(&DerivedSender::ownSignal) << 6;
    QTest::newRow("inherited QObject signal") << QMetaMethod::fromSignal(&QObject::objectNameChanged) << 2;
}

// A signal index counts signals only, unlike QMetaMethod::methodIndex(), which also counts slots.
// Comparing with Qt's private function shows a Qt upgrade that changes the numbering.
void tst_SignalCompression::signalIndex()
{
    QFETCH(QMetaMethod, method);
    QFETCH(int, expected);
    QCOMPARE(CompressedSignalList::_signalIndex(method), expected);
    // The number queued deliveries carry.
    QCOMPARE(QMetaObjectPrivate::signalIndex(method), expected);
}

void tst_SignalCompression::notASignal()
{
    const QMetaObject& mo = tst_SignalCompression::staticMetaObject;
    const QMetaMethod slot = mo.method(mo.indexOfSlot("initTestCase()"));
    QVERIFY(slot.isValid());

    CompressedSignalList list;
    // Must precede the call that warns. It also makes the test fail if the warning does not come.
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression(QStringLiteral("^Internal error: .*_signalIndex.* not a signal")));
    QVERIFY(!list.add(slot));
    QVERIFY(!list.contains(&tst_SignalCompression::staticMetaObject, slot.methodIndex()));
}

void tst_SignalCompression::listLookup()
{
    CompressedSignalList list;
    QVERIFY(list.add(QMetaMethod::fromSignal(&Sender::compressedSignal)));
    // Adding a signal a second time still reports success.
    QVERIFY(list.add(QMetaMethod::fromSignal(&Sender::compressedSignal)));
    // 4 is compressedSignal, 3 the unregistered plainSignal of the same class.
    QVERIFY(list.contains(&Sender::staticMetaObject, 4));
    QVERIFY(!list.contains(&Sender::staticMetaObject, 3));
    // Exact lookup is per class; the sender lookup also finds the declaring base class.
    QVERIFY(!list.contains(&DerivedSender::staticMetaObject, 4));
    QVERIFY(list.containsForSender(&DerivedSender::staticMetaObject, 4));
    // The search goes from the sender's class towards its bases, not down to subclasses.
    QVERIFY(!list.containsForSender(&QObject::staticMetaObject, 4));
}

void tst_SignalCompression::compressesToLastEmission()
{
    Sender sender;
    Receiver receiver;
    connect(&sender, &Sender::compressedSignal, &receiver, &Receiver::onCompressed, Qt::QueuedConnection);
    for (int i = 1; i <= 5; ++i) {
        emit sender.compressedSignal(i, QStringLiteral("text %1").arg(i));
    }
    // Nothing has been delivered yet, so all five emissions were pending together.
    QCOMPARE(receiver.values, QList<int>());
    QTRY_COMPARE(receiver.values, QList<int> { 5 });
    QCOMPARE(receiver.texts, QStringList { QStringLiteral("text 5") });

    // After the delivery a new emission is delivered again.
    emit sender.compressedSignal(6, QStringLiteral("again"));
    QTRY_COMPARE(receiver.values, (QList<int> { 5, 6 }));
}

void tst_SignalCompression::unregisteredSignalNotCompressed()
{
    Sender sender;
    Receiver receiver;
    connect(&sender, &Sender::plainSignal, &receiver, &Receiver::onValue, Qt::QueuedConnection);
    for (int i = 1; i <= 5; ++i) {
        emit sender.plainSignal(i);
    }
    QTRY_COMPARE(receiver.values, (QList<int> { 1, 2, 3, 4, 5 }));
}

void tst_SignalCompression::subclassSenderCompressed()
{
    DerivedSender sender;
    Receiver receiver;
    connect(&sender, &Sender::compressedSignal, &receiver, &Receiver::onCompressed, Qt::QueuedConnection);
    connect(&sender, &DerivedSender::ownSignal, &receiver, &Receiver::onOther, Qt::QueuedConnection);
    for (int i = 1; i <= 3; ++i) {
        emit sender.compressedSignal(i, QString());
        emit sender.ownSignal(i);
    }
    // Each compressed emission is separated from the next by an ownSignal delivery, and they must
    // merge all the same. The last ownSignal was queued last, so once it has arrived the
    // compressed value is there too.
    QTRY_COMPARE(receiver.otherValues, (QList<int> { 1, 2, 3 }));
    QCOMPARE(receiver.values, QList<int> { 3 });
}

void tst_SignalCompression::separateReceiversAndSenders()
{
    Sender senderA;
    Sender senderB;
    Receiver receiver1;
    Receiver receiver2;
    connect(&senderA, &Sender::compressedSignal, &receiver1, &Receiver::onCompressed, Qt::QueuedConnection);
    connect(&senderA, &Sender::compressedSignal, &receiver2, &Receiver::onCompressed, Qt::QueuedConnection);
    connect(&senderB, &Sender::compressedSignal, &receiver1, &Receiver::onCompressed, Qt::QueuedConnection);
    emit senderA.compressedSignal(1, QString());
    emit senderB.compressedSignal(10, QString());
    emit senderA.compressedSignal(2, QString());
    emit senderB.compressedSignal(20, QString());

    // Merging is per pair of sender and receiver: receiver1 gets 2 from senderA and 20 from
    // senderB, in the order of their first emissions, and receiver2 gets its own 2.
    QTRY_COMPARE(receiver2.values, QList<int> { 2 });
    QTRY_COMPARE(receiver1.values.size(), 2);
    QCOMPARE(receiver1.values, (QList<int> { 2, 20 }));
}

void tst_SignalCompression::keepsQueuePosition()
{
    Sender sender;
    Receiver receiver;
    connect(&sender, &Sender::compressedSignal, &receiver, &Receiver::onCompressed, Qt::QueuedConnection);
    connect(&sender, &Sender::plainSignal, &receiver, &Receiver::onOther, Qt::QueuedConnection);

    emit sender.compressedSignal(1, QString());
    emit sender.plainSignal(100);
    emit sender.compressedSignal(2, QString());
    // The newest delivery took the first one's place, ahead of the plain signal.
    QTRY_COMPARE(receiver.order, (QList<int> { 2, 100 }));
}

void tst_SignalCompression::twoConnectionsToOneReceiver()
{
    Sender sender;
    Receiver receiver;
    QList<int> lambdaValues;
    connect(&sender, &Sender::compressedSignal, &receiver, &Receiver::onCompressed, Qt::QueuedConnection);
    // With receiver as its context, the lambda's deliveries are queued to the same object as those
    // of onCompressed. Two emissions thus queue four deliveries with equal sender, receiver and
    // signal.
    connect(
        &sender, &Sender::compressedSignal, &receiver, [&lambdaValues](int value) { lambdaValues << value; },
        Qt::QueuedConnection);

    emit sender.compressedSignal(1, QString());
    emit sender.compressedSignal(2, QString());
    // Which slot a delivery is for cannot be told apart here, so nothing may be merged.
    QTRY_COMPARE(lambdaValues, (QList<int> { 1, 2 }));
    QCOMPARE(receiver.values, (QList<int> { 1, 2 }));
}

void tst_SignalCompression::otherThreadEmissions()
{
    Sender sender;
    Receiver receiver;
    connect(&sender, &Sender::compressedSignal, &receiver, &Receiver::onCompressed, Qt::QueuedConnection);
    QThread* thread = QThread::create([&sender] {
        for (int i = 1; i <= 50; ++i) {
            emit sender.compressedSignal(i, QString());
        }
    });
    thread->start();
    // wait() blocks without running this thread's event loop, so all 50 deliveries are queued
    // before the first can arrive.
    QVERIFY(thread->wait(5000));
    delete thread;
    QTRY_COMPARE(receiver.values, QList<int> { 50 });
}

void tst_SignalCompression::replacedDeliveriesFreed()
{
    // The count is compared with this starting value, not with zero.
    const int liveBefore = Payload::live;
    {
        Sender sender;
        Receiver receiver;
        connect(&sender, &Sender::payloadSignal, &receiver, &Receiver::onPayload, Qt::QueuedConnection);
        for (int i = 1; i <= 5; ++i) {
            // The temporary dies at the end of the statement, leaving only the copies held by the
            // queue.
            emit sender.payloadSignal(Payload(i));
        }
        QTRY_COMPARE(receiver.values, QList<int> { 5 });
    }
    QTRY_COMPARE(int(Payload::live), liveBefore);
}

// A long burst (a dragged plan item) among plain deliveries, over several event-loop passes: each
// pass delivers the burst once, at its first emission's place, and every plain delivery in order.
void tst_SignalCompression::burstAmongOtherDeliveries()
{
    Sender sender;
    Receiver receiver;
    connect(&sender, &Sender::compressedSignal, &receiver, &Receiver::onCompressed, Qt::QueuedConnection);
    connect(&sender, &Sender::plainSignal, &receiver, &Receiver::onOther, Qt::QueuedConnection);

    constexpr int burst = 300;
    QList<int> expectedOrder;
    QList<int> expectedValues;
    for (int pass = 0; pass < 3; ++pass) {
        // Keeps the numbers of passes and signals apart: pass 0 sends plain 10000 to 10299 and
        // compressed 15000 to 15299.
        const int base = 10000 * (pass + 1);
        for (int i = 0; i < burst; ++i) {
            emit sender.plainSignal(base + i);
            emit sender.compressedSignal(base + 5000 + i, QString::number(i));
        }
        // The first plain signal was emitted before the burst began, so pass 0 expects 10000,
        // 15299, then 10001 to 10299. The expected lists grow across passes because the receiver's
        // lists are not cleared.
        expectedOrder << base << base + 5000 + burst - 1;
        for (int i = 1; i < burst; ++i) {
            expectedOrder << base + i;
        }
        expectedValues << base + 5000 + burst - 1;
        QTRY_COMPARE(receiver.otherValues.size(), burst * (pass + 1));
        QCOMPARE(receiver.values, expectedValues);
        QCOMPARE(receiver.order, expectedOrder);
    }
}

// A receiver that dies with a delivery pending leaves nothing behind that a later receiver (which
// may come at the same address) would be merged with.
void tst_SignalCompression::receiverGoneWithDeliveryPending()
{
    Sender sender;
    // Queues an unrelated delivery ahead of the compressed ones, to an object that outlives every
    // receiver here.
    connect(&sender, &Sender::plainSignal, this, [](int) { }, Qt::QueuedConnection);
    auto doomed = std::make_unique<Receiver>();
    connect(&sender, &Sender::compressedSignal, doomed.get(), &Receiver::onCompressed, Qt::QueuedConnection);
    emit sender.plainSignal(0);
    emit sender.compressedSignal(1, QString());
    emit sender.compressedSignal(2, QString());
    // Destroying a QObject removes the events still posted to it, so 1 and 2 are not delivered.
    doomed.reset();

    for (int round = 0; round < 3; ++round) {
        auto next = std::make_unique<Receiver>();
        connect(&sender, &Sender::compressedSignal, next.get(), &Receiver::onCompressed, Qt::QueuedConnection);
        emit sender.plainSignal(0);
        emit sender.compressedSignal(3, QString());
        emit sender.compressedSignal(4, QString());
        // Exactly one delivery, with the last value, shows that the new receiver's own two
        // emissions merged with each other and with nothing older.
        QTRY_COMPARE(next->values, QList<int> { 4 });
    }
}

// This main creates no application object, which leaves init() free to build one for each test; Qt
// allows only one at a time.
QTEST_APPLESS_MAIN(tst_SignalCompression)
#include "tst_SignalCompression.moc"
