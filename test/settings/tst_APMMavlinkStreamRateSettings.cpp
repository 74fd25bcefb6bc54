// Stream-rate changes sent to the active vehicle, and the shared choices from the file's defines.

#include "APMMavlinkStreamRateSettings.h"
#include "SettingsTestHelpers.h"

#include <QtTest/QtTest>

namespace {

// Stands in for the active vehicle: records the stream requests it is asked to send.
struct FakeActiveVehicle {
    FakeActiveVehicle()
    {
        // The handler captures this object, so it must not outlive it; the destructor takes it out
        // again. SettingsFixture resets the hooks when it is constructed, so a test creates the
        // fixture first and this after it.
        SettingsHooks::setDataStreamRequestHandler(
            [this](int streamId, quint16 rate) { requests << QPair<int, int>(streamId, rate); });
    }
    ~FakeActiveVehicle() { SettingsHooks::setDataStreamRequestHandler(nullptr); }
    QList<QPair<int, int>> requests;
};

} // namespace

// Each test function makes a fixture and then the settings, so changes go to a fresh file. A rate
// is changed through its Fact, and the outcome is read from the recorded requests or from the
// stored value.
class tst_APMMavlinkStreamRateSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initSettingsTestProcess(); }
    void choicesFromDefines();
    void changeRequestsStream_data();
    void changeRequestsStream();
    void nothingWithoutActiveVehicle();
};

void tst_APMMavlinkStreamRateSettings::choicesFromDefines()
{
    SettingsFixture fixture;
    APMMavlinkStreamRateSettings rates;
    Fact* fact = rates.streamRateExtra3();
    QCOMPARE(fact->enumStrings().count(), 14);
    QCOMPARE(fact->enumStrings().first(), QStringLiteral("Controlled By Vehicle"));
    QCOMPARE(fact->enumValues().first(), QVariant(-1));
    QCOMPARE(fact->enumValues().last(), QVariant(100));
    QCOMPARE(rates.streamRatePosition()->rawValue(), QVariant(3));
}

void tst_APMMavlinkStreamRateSettings::changeRequestsStream_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<int>("rate");
    // The stream id expected in the request; -1 marks a row where no request may be sent.
    QTest::addColumn<int>("streamId");

    QTest::newRow("raw sensors 50 hz") << "streamRateRawSensors" << 50 << 1;
    QTest::newRow("extended status") << "streamRateExtendedStatus" << 4 << 2;
    QTest::newRow("rc channels") << "streamRateRCChannels" << 5 << 3;
    QTest::newRow("position") << "streamRatePosition" << 0 << 6;
    QTest::newRow("extra1") << "streamRateExtra1" << 1 << 10;
    QTest::newRow("extra2") << "streamRateExtra2" << 9 << 11;
    QTest::newRow("extra3") << "streamRateExtra3" << 100 << 12;
    QTest::newRow("controlled by vehicle") << "streamRateRawSensors" << -1 << -1;
}

void tst_APMMavlinkStreamRateSettings::changeRequestsStream()
{
    QFETCH(QString, setting);
    QFETCH(int, rate);
    QFETCH(int, streamId);
    SettingsFixture fixture;
    FakeActiveVehicle vehicle;
    APMMavlinkStreamRateSettings rates;
    // The setting is found by its property name, which lets one function serve the seven streams.
    qvariant_cast<Fact*>(rates.property(qPrintable(setting)))->setRawValue(rate);
    if (streamId < 0) {
        QVERIFY(vehicle.requests.isEmpty());
    } else {
        // Compares the whole list, so a second request or one for another stream fails as well.
        QCOMPARE(vehicle.requests, (QList<QPair<int, int>> { { streamId, rate } }));
    }
}

void tst_APMMavlinkStreamRateSettings::nothingWithoutActiveVehicle()
{
    SettingsFixture fixture;
    APMMavlinkStreamRateSettings rates;
    // With no handler installed the change must still be stored, which the next line reads back
    // from the settings.
    rates.streamRateExtra1()->setRawValue(50);
    QCOMPARE(QSettings().value(QStringLiteral("APMMavlinkStreamRate/streamRateExtra1")).toInt(), 50);
}

QTEST_GUILESS_MAIN(tst_APMMavlinkStreamRateSettings)
#include "tst_APMMavlinkStreamRateSettings.moc"
