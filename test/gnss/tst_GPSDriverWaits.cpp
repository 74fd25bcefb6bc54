#include "DriverRig.h"

#include <QtTest/QtTest>

namespace {

// Collects the drivers' warnings while it lives, for steps whose warnings depend on where the
// exchange was cut; everything else still goes to the test's own handler.
class DriverMessages
{
public:
    DriverMessages()
    {
        _collected.clear();
        _previous = qInstallMessageHandler(&DriverMessages::_handle);
    }
    ~DriverMessages() { qInstallMessageHandler(_previous); }

    QStringList warnings() const { return _collected; }

private:
    static void _handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (type == QtWarningMsg && qstrcmp(context.category, "kvx.gps.drivers") == 0) {
            _collected.append(text);
        } else if (type != QtInfoMsg) {
            _previous(type, context, text);
        }
    }

    static inline QtMessageHandler _previous = nullptr;
    static inline QStringList _collected;
};

} // namespace

// Waits of every driver run on the steady clock and end at once when the port is gone.
class tst_GPSDriverWaits : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void wallClockStepsChangeNoWait_data();
    void wallClockStepsChangeNoWait();
    void portGoneEndsConfigureAtOnce_data();
    void portGoneEndsConfigureAtOnce();
    void portGoneEndsReceiveAtOnce_data();
    void portGoneEndsReceiveAtOnce();

private:
    static void addKinds();
};

void tst_GPSDriverWaits::init()
{
    // Receiver identification is information, not a warning.
    QTest::failOnWarning(QRegularExpression(".*"));
}

void tst_GPSDriverWaits::addKinds()
{
    QTest::addColumn<int>("kind");
    for (const DriverRig::Kind kind : DriverRig::kinds()) {
        QTest::newRow(DriverRig::name(kind)) << int(kind);
    }
}

void tst_GPSDriverWaits::wallClockStepsChangeNoWait_data()
{
    addKinds();
}

void tst_GPSDriverWaits::wallClockStepsChangeNoWait()
{
    QFETCH(int, kind);
    DriverRig steady { DriverRig::Kind(kind) };
    QCOMPARE(steady.configure(), 0);

    // The same exchange while the system time jumps an hour ahead, then two hours back, then
    // ahead again, in the middle of the waits.
    DriverRig stepped { DriverRig::Kind(kind) };
    VirtualLine* line = stepped.line.get();
    line->beforeRead = [line](int read) {
        if (read % 7 == 3) {
            line->stepWallClock(read % 2 ? 3600 * 1000000ll : -7200 * 1000000ll);
        }
    };
    QCOMPARE(stepped.configure(), 0);
    QCOMPARE(stepped.line->nowMs(), steady.line->nowMs());
    QCOMPARE(stepped.receiver->written, steady.receiver->written);
    QCOMPARE(stepped.line->reads, steady.line->reads);

    // Receiving likewise waits the whole time for a frame that comes late.
    stepped.line->inject(stepped.goodFrame(), 900);
    QVERIFY(stepped.driver->receive(1000) > 0);
}

void tst_GPSDriverWaits::portGoneEndsConfigureAtOnce_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("percent");
    for (const DriverRig::Kind kind : DriverRig::kinds()) {
        for (const int percent : { 0, 20, 50, 90 }) {
            QTest::addRow("%s, gone after %d%% of the reads", DriverRig::name(kind), percent) << int(kind) << percent;
        }
    }
}

void tst_GPSDriverWaits::portGoneEndsConfigureAtOnce()
{
    QFETCH(int, kind);
    QFETCH(int, percent);
    int readsOfWholeSetUp = 0;
    {
        DriverRig reference { DriverRig::Kind(kind) };
        QCOMPARE(reference.configure(), 0);
        readsOfWholeSetUp = reference.line->reads;
    }
    const int goneAtRead = readsOfWholeSetUp * percent / 100;

    DriverRig rig { DriverRig::Kind(kind) };
    VirtualLine* line = rig.line.get();
    uint64_t goneAtMs = 0;
    line->beforeRead = [&](int read) {
        if (read == goneAtRead) {
            line->closePort();
            goneAtMs = line->nowMs();
        }
    };
    const DriverMessages messages;
    QCOMPARE(rig.configure(), -1);
    QVERIFY(!line->runaway);
    // No wait goes on after the port is gone: the clock stands still and hardly a read follows.
    QCOMPARE(line->nowMs(), goneAtMs);
    QVERIFY2(line->reads - goneAtRead <= 3, qPrintable(QString::number(line->reads - goneAtRead)));
    for (const QString& warning : messages.warnings()) {
        QVERIFY2(warning.contains("read err") || warning.startsWith("Femto: "), qPrintable(warning));
    }
}

void tst_GPSDriverWaits::portGoneEndsReceiveAtOnce_data()
{
    addKinds();
}

void tst_GPSDriverWaits::portGoneEndsReceiveAtOnce()
{
    QFETCH(int, kind);
    DriverRig rig { DriverRig::Kind(kind) };
    QCOMPARE(rig.configure(), 0);
    rig.line->closePort();
    const uint64_t before = rig.line->nowMs();
    const DriverMessages messages;
    QCOMPARE(rig.driver->receive(1200), -1);
    QCOMPARE(rig.line->nowMs(), before);
    QVERIFY(messages.warnings().size() <= 1);
}

QTEST_GUILESS_MAIN(tst_GPSDriverWaits)
#include "tst_GPSDriverWaits.moc"
