// The inspector's charts: sample rings, time windows, fixed and automatic vertical ranges, and
// fields that go while they are plotted.

#include "MessageTestSupport.h"
#include "KVXAppServices.h"
#include "LogDownloadTestSupport.h"
#include "MAVLinkChartController.h"
#include "msgs/attitude.h"

#include <QtCharts/QLineSeries>
#include <QtTest/QtTest>

#include <memory>

using namespace InspectorTest;

namespace {

// ATTITUDE from system 1, component 1. The time field stays at 10 in each message, so nothing but
// roll and pitch tells one sample from the next.
mavlink_message_t attitude(float roll, float pitch = 0)
{
    return pack(1, 1, mavlink_pack_attitude, uint32_t(10), roll, pitch, 0.f, 0.f, 0.f, 0.f);
}

} // namespace

// Each test gets its own inspector from init(), which already holds one ATTITUDE record, and asks
// it for charts. Samples enter through receive(), so they take the path of a received message. A
// chart writes them to a QLineSeries when refreshSeries() is called, while its vertical range can
// be read right after a message.
class tst_MAVLinkChartController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void ringOverwritesTheOldestSample();
    void fixedRanges_data();
    void fixedRanges();
    void timeScales_data();
    void timeScales();
    void automaticRange_data();
    void automaticRange();
    void addsAndRemovesFields();
    void dropsFieldsThatGo();
    void chartGoesWithTheInspector();

private:
    // Looked up on each call, so no pointer outlives its record. Index 0 holds as long as ATTITUDE
    // is the one message received.
    KVXMAVLinkMessage* _attitude() const { return messageAt(*_inspector->activeSystem(), 0); }
    KVXMAVLinkMessageField* _roll() const { return field(*_attitude(), QStringLiteral("roll")); }

    std::unique_ptr<MAVLinkInspectorController> _inspector;
};

void tst_MAVLinkChartController::initTestCase()
{
    LogDownloadTest::initProcess(QStringLiteral("tst_MAVLinkChartController"));
}

void tst_MAVLinkChartController::init()
{
    _inspector = std::make_unique<MAVLinkInspectorController>();
    _inspector->setRefreshInterval(0);
    // Creates the system and record that _attitude() and _roll() look up. No chart exists yet, so
    // this roll of 0 reaches no sample ring.
    receive(*_inspector, attitude(0));
    QVERIFY(_attitude()->selected());
}

void tst_MAVLinkChartController::cleanup()
{
    // Harmless after a test that has already destroyed the inspector.
    _inspector.reset();
}

// Sends one sample more than the ring's 3000 slots: roll 3001 lands in slot 0 over roll 1, and the
// index moves on to slot 1, which now holds the oldest sample. The series has to start there and
// wrap round, giving 2 to 3001.
void tst_MAVLinkChartController::ringOverwritesTheOldestSample()
{
    MAVLinkChartController* const chart = _inspector->createChart();
    QLineSeries series;
    chart->addSeries(_roll(), &series);
    for (int i = 1; i <= 3001; i++) {
        receive(*_inspector, attitude(float(i)));
    }
    KVXMAVLinkMessageField* const roll = _roll();
    QCOMPARE(roll->values().count(), 3000);
    QCOMPARE(roll->values().first().y(), 3001.0);
    QCOMPARE(roll->dataIndex(), 1);
    chart->refreshSeries();
    QCOMPARE(series.count(), 3000);
    QCOMPARE(series.at(0).y(), 2.0);
    QCOMPARE(series.at(2999).y(), 3001.0);
    for (int i = 1; i < series.count(); i++) {
        // Messages received at the same moment may share an x, so equal neighbours pass; a step
        // back would mean the ring was unrolled from the wrong slot.
        QVERIFY(series.at(i).x() >= series.at(i - 1).x());
    }
}

void tst_MAVLinkChartController::fixedRanges_data()
{
    QTest::addColumn<quint32>("index");
    QTest::addColumn<double>("range");
    // In these rows the range is 10 to the power (5 - index): index 1 gives 10,000 and index 9,
    // the last of the ten, gives 0.0001.
    QTest::newRow("10,000") << 1u << 10000.0;
    QTest::newRow("1") << 5u << 1.0;
    QTest::newRow("0.0001") << 9u << 0.0001;
}

void tst_MAVLinkChartController::fixedRanges()
{
    QFETCH(quint32, index);
    QFETCH(double, range);
    MAVLinkChartController* const chart = _inspector->createChart();
    QCOMPARE(_inspector->rangeList().count(), 10);
    chart->setRangeYIndex(index);
    QCOMPARE(chart->rangeYIndex(), index);
    QCOMPARE(chart->rangeYMin(), -range);
    QCOMPARE(chart->rangeYMax(), range);
    // Beyond the table: ignored.
    chart->setRangeYIndex(10);
    QCOMPARE(chart->rangeYIndex(), index);
    // A fixed range is not moved by the data.
    QLineSeries series;
    chart->addSeries(_roll(), &series);
    // Larger than the range of each row, so an automatic range would have to grow.
    receive(*_inspector, attitude(123456.f));
    QCOMPARE(chart->rangeYMax(), range);
}

void tst_MAVLinkChartController::timeScales_data()
{
    QTest::addColumn<quint32>("index");
    QTest::addColumn<qint64>("msecs");
    // The row names double as the labels expected from timeScales().
    QTest::newRow("5 Sec") << 0u << qint64(5000);
    QTest::newRow("10 Sec") << 1u << qint64(10000);
    QTest::newRow("30 Sec") << 2u << qint64(30000);
    QTest::newRow("60 Sec") << 3u << qint64(60000);
}

void tst_MAVLinkChartController::timeScales()
{
    QFETCH(quint32, index);
    QFETCH(qint64, msecs);
    MAVLinkChartController* const chart = _inspector->createChart();
    QCOMPARE(_inspector->timeScales().at(int(index)), QString::fromLatin1(QTest::currentDataTag()));
    // Moves to another valid index first, 0 with 3 and 1 with 2, so the next call is a real change
    // for each row.
    chart->setRangeXIndex(3 - index);
    // Taken before the change: the window must end no earlier than this moment.
    const qint64 before = KVXAppServices::msecsSinceBoot();
    chart->setRangeXIndex(index);
    QCOMPARE(chart->rangeXMin().msecsTo(chart->rangeXMax()), msecs);
    QVERIFY(chart->rangeXMax().toMSecsSinceEpoch() >= before);
    // Beyond the table the window stays as it was.
    const QDateTime end = chart->rangeXMax();
    chart->setRangeXIndex(7);
    QCOMPARE(chart->rangeXMax(), end);
}

void tst_MAVLinkChartController::automaticRange_data()
{
    QTest::addColumn<QList<float>>("rolls");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");
    QTest::newRow("positive") << QList<float> { 1, 4, 2 } << 1.0 << 4.0;
    // The maximum is -2, not 0, so the extremes must come from the samples alone.
    QTest::newRow("all negative") << QList<float> { -5, -2, -3 } << -5.0 << -2.0;
    // A flat line has no height, so the range opens by a tenth of the value on both sides: 7 - 0.7
    // and 7 + 0.7.
    QTest::newRow("constant") << QList<float> { 7, 7, 7 } << 6.3 << 7.7;
    // A tenth of zero is still zero, so here the range opens by 1 instead.
    QTest::newRow("constant zero") << QList<float> { 0, 0 } << -1.0 << 1.0;
}

void tst_MAVLinkChartController::automaticRange()
{
    QFETCH(QList<float>, rolls);
    QFETCH(double, minimum);
    QFETCH(double, maximum);
    MAVLinkChartController* const chart = _inspector->createChart();
    QLineSeries series;
    // Plotted before the messages arrive, because earlier ones do not count: the roll of 0 from
    // init() would otherwise pull the minimum of the first row down to 0.
    chart->addSeries(_roll(), &series);
    for (const float roll : rolls) {
        receive(*_inspector, attitude(roll));
    }
    // Rolls travel as 32-bit floats, so a limit such as 6.3 is compared with a tolerance.
    QVERIFY2(qAbs(chart->rangeYMin() - minimum) < 1e-5, qPrintable(QString::number(chart->rangeYMin())));
    QVERIFY2(qAbs(chart->rangeYMax() - maximum) < 1e-5, qPrintable(QString::number(chart->rangeYMax())));
}

void tst_MAVLinkChartController::addsAndRemovesFields()
{
    MAVLinkChartController* const chart = _inspector->createChart();
    QCOMPARE(chart->chartIndex(), 0);
    QCOMPARE(_inspector->createChart()->chartIndex(), 1);
    QCOMPARE(_inspector->charts()->count(), 2);
    QVERIFY(!chart->refreshing());
    QLineSeries rollSeries;
    QLineSeries pitchSeries;
    KVXMAVLinkMessageField* const pitch = field(*_attitude(), QStringLiteral("pitch"));
    chart->addSeries(_roll(), &rollSeries);
    chart->addSeries(_roll(), &pitchSeries); // twice: ignored
    chart->addSeries(nullptr, &pitchSeries);
    chart->addSeries(pitch, nullptr);
    // Three of the four calls were refused: a field already plotted, a null field and a null
    // series.
    QCOMPARE(chart->fieldCount(), 1);
    chart->addSeries(pitch, &pitchSeries);
    QCOMPARE(chart->fieldCount(), 2);
    QVERIFY(chart->refreshing());
    // Still the first series; the refused second call has not replaced it.
    QCOMPARE(_roll()->series(), &rollSeries);
    QCOMPARE(_roll()->chartIndex(), 0);
    QCOMPARE(_roll()->label(), QStringLiteral("ATTITUDE: roll"));
    QVERIFY(_attitude()->fieldSelected());
    receive(*_inspector, attitude(1));
    receive(*_inspector, attitude(2));
    chart->refreshSeries();
    // Two messages since the field was added, two points.
    QCOMPARE(rollSeries.count(), 2);

    chart->delSeries(_roll());
    // Removing a field also empties the series it was drawn in.
    QCOMPARE(rollSeries.count(), 0);
    QVERIFY(!_roll()->series());
    // Pitch is still plotted, and one plotted field is enough to keep the message marked.
    QVERIFY(_attitude()->fieldSelected());
    chart->delSeries(pitch);
    QVERIFY(!_attitude()->fieldSelected());
    QVERIFY(!chart->refreshing());
    _inspector->deleteChart(chart);
    QCOMPARE(_inspector->charts()->count(), 1);
    _inspector->deleteChart(nullptr);
    QCOMPARE(_inspector->charts()->count(), 1);
}

void tst_MAVLinkChartController::dropsFieldsThatGo()
{
    MAVLinkChartController* const chart = _inspector->createChart();
    // On the heap, so the test can delete it while the chart still lists the field.
    auto series = std::make_unique<QLineSeries>();
    chart->addSeries(_roll(), series.get());
    receive(*_inspector, attitude(1));
    receive(*_inspector, attitude(2));
    // The view deletes its series first: the refresh leaves it alone.
    series.reset();
    chart->refreshSeries();
    // Then the records go, as when the vehicle connects again.
    QSignalSpy fieldsChanged(chart, &MAVLinkChartController::chartFieldsChanged);
    _inspector->activeSystem()->deleteMessages();
    // One signal, sent before deleteMessages() returns, as nothing here runs the event loop.
    QCOMPARE(fieldsChanged.count(), 1);
    QCOMPARE(chart->fieldCount(), 0);
    QVERIFY(!chart->refreshing());
    // With the field records deleted, a chart that still held one would read freed memory here.
    chart->refreshSeries();
}

void tst_MAVLinkChartController::chartGoesWithTheInspector()
{
    // QPointer turns null when the chart is destroyed. The wait below allows for a deletion that
    // is left to the event loop.
    QPointer<MAVLinkChartController> chart = _inspector->createChart();
    QLineSeries series;
    chart->addSeries(_roll(), &series);
    _inspector.reset();
    QTRY_VERIFY(!chart);
}

QTEST_MAIN(tst_MAVLinkChartController)
#include "tst_MAVLinkChartController.moc"
