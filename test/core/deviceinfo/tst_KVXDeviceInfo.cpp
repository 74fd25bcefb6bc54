// Device information: the pressure filter and the network and Bluetooth questions on whatever
// this host offers (none of them may fail or block).

#include "KVXDeviceInfo.h"

#include <QtNetwork/QNetworkInformation>
#include <QtTest/QtTest>

// The pressure filter is fed readings built by hand, so those tests need no sensor. The network
// questions are asked twice: against the real host, where only consistency can be checked, and
// through an injected reachability provider, where each answer is fixed. That provider outlives
// the call that sets it, so the test must remove it again.
class tst_KVXDeviceInfo : public QObject
{
    Q_OBJECT

private slots:
    void pressureFilter_data();
    void pressureFilter();
    void missingReadingIsRejected();
    void pressureWithoutSensorStaysZero();
    void networkQuestionsAnswer();
    void reachabilityAnswers_data();
    void reachabilityAnswers();
};

void tst_KVXDeviceInfo::pressureFilter_data()
{
    QTest::addColumn<double>("pressure");
    QTest::addColumn<double>("temperature");
    QTest::addColumn<bool>("passes");
    QTest::newRow("sea level") << 101325.0 << 20.0 << true;
    QTest::newRow("too low") << 40000.0 << 20.0 << false;
    QTest::newRow("too high") << 110001.0 << 20.0 << false;
    QTest::newRow("too hot") << 101325.0 << 90.0 << false;
    QTest::newRow("too cold") << 101325.0 << -41.0 << false;
    // Both ranges include their limits: 45000 to 110000 for pressure and -40 to 85 for
    // temperature. The rows at 110001 and -41 lie one unit outside.
    QTest::newRow("edges") << 45000.0 << -40.0 << true;
    QTest::newRow("upper edges") << 110000.0 << 85.0 << true;
}

void tst_KVXDeviceInfo::pressureFilter()
{
    QFETCH(double, pressure);
    QFETCH(double, temperature);
    QFETCH(bool, passes);
    QPressureReading reading;
    reading.setPressure(pressure);
    reading.setTemperature(temperature);
    KVXDeviceInfo::KVXPressureFilter filter;
    QCOMPARE(filter.filter(&reading), passes);
}

void tst_KVXDeviceInfo::missingReadingIsRejected()
{
    KVXDeviceInfo::KVXPressureFilter filter;
    QVERIFY(!filter.filter(nullptr));
}

// The warning pattern is a negative lookahead: it matches, and so fails on, a message that
// mentions neither pressure nor sensor, while warnings about the absent sensor pass.
void tst_KVXDeviceInfo::pressureWithoutSensorStaysZero()
{
    // This host has no pressure sensor: the wrapper exists, warns and keeps zero.
    QTest::failOnWarning(QRegularExpression("^(?!.*(pressure|Pressure|QPressure|sensor|Sensor)).*$"));
    KVXDeviceInfo::KVXPressure* pressure = KVXDeviceInfo::KVXPressure::instance();
    QVERIFY(pressure);
    QCOMPARE(KVXDeviceInfo::KVXPressure::instance(), pressure);
    QCOMPARE(pressure->pressure(), 0.0);
    QCOMPARE(pressure->temperature(), 0.0);
}

void tst_KVXDeviceInfo::networkQuestionsAnswer()
{
    // No assumption about this host beyond the answers being consistent.
    const bool internet = KVXDeviceInfo::isInternetAvailable();
    const bool ethernet = KVXDeviceInfo::isNetworkEthernet();
    QCOMPARE(KVXDeviceInfo::isInternetAvailable(), internet);
    QCOMPARE(KVXDeviceInfo::isNetworkEthernet(), ethernet);
    // Without a backend QNetworkInformation has nothing to load, so both answers must fall back to
    // false.
    if (QNetworkInformation::availableBackends().isEmpty()) {
        QVERIFY(!internet);
        QVERIFY(!ethernet);
    }
    const bool bluetooth = KVXDeviceInfo::isBluetoothAvailable();
    QCOMPARE(KVXDeviceInfo::isBluetoothAvailable(), bluetooth);
}

void tst_KVXDeviceInfo::reachabilityAnswers_data()
{
    using R = QNetworkInformation::Reachability;
    QTest::addColumn<QNetworkInformation::Reachability>("reachability");
    QTest::addColumn<bool>("internet");
    QTest::addColumn<bool>("disconnected");
    // Only Online counts as internet and only Disconnected as disconnected. Unknown, Local and
    // Site answer false to both, so neither question is the negation of the other.
    QTest::newRow("unknown") << R::Unknown << false << false;
    QTest::newRow("disconnected") << R::Disconnected << false << true;
    QTest::newRow("local") << R::Local << false << false;
    QTest::newRow("site") << R::Site << false << false;
    QTest::newRow("online") << R::Online << true << false;
}

void tst_KVXDeviceInfo::reachabilityAnswers()
{
    QFETCH(QNetworkInformation::Reachability, reachability);
    QFETCH(bool, internet);
    QFETCH(bool, disconnected);
    // Captured by value because the provider is kept and called after this statement.
    KVXDeviceInfo::setReachabilityProvider([reachability] { return reachability; });
    // QCOMPARE returns from the function on failure, so the reset has to sit in a guard. Otherwise
    // the next row would start with this row's provider still installed.
    const auto restore = qScopeGuard([] { KVXDeviceInfo::setReachabilityProvider({}); });
    QCOMPARE(KVXDeviceInfo::isInternetAvailable(), internet);
    QCOMPARE(KVXDeviceInfo::isNetworkDisconnected(), disconnected);
}

QTEST_GUILESS_MAIN(tst_KVXDeviceInfo)
#include "tst_KVXDeviceInfo.moc"
