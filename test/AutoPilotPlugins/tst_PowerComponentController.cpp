// The PX4 power page's controller against a scripted PX4 vehicle over UDP: ESC calibration and
// UAVCAN bus configuration started with their commands and followed through the firmware's
// "[cal] " status texts, turned into the page's signals.

#include "PowerComponentController.h"
#include "SetupTestFixture.h"
#include "TestVehicleCalibration.h"

#include <QtTest/QtTest>

// Each test gets a freshly connected vehicle from init(). A test stores the texts the vehicle will
// answer with, starts the action on a controller of its own, and watches the controller's signals
// through spies.
class tst_PowerComponentController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void escTexts_data();
    void escTexts();
    void busConfiguration();

private:
    std::unique_ptr<SetupTestBackend> _backend;
    std::unique_ptr<VehicleTest::Links> _links;
    std::unique_ptr<TestVehicle> _testVehicle;
    std::unique_ptr<TestVehicleCalibration> _calibration;
    // Not owned here. It is valid from init() to cleanup() and is replaced for the next test or
    // data row.
    Vehicle* _vehicle = nullptr;
};

void tst_PowerComponentController::initTestCase()
{
    SetupTest::initProcess(QStringLiteral("TalvenkoPowerComponentControllerTest"));
}

void tst_PowerComponentController::init()
{
    _backend = std::make_unique<SetupTestBackend>();
    _links = std::make_unique<VehicleTest::Links>();
    _testVehicle = std::make_unique<TestVehicle>();
    // Holds on to the scripted vehicle, so it is created after it and, in cleanup(), released
    // before it.
    _calibration = std::make_unique<TestVehicleCalibration>(*_testVehicle);
    _calibration->setIntervalMsecs(2);
    _testVehicle->parameters().setInt(QStringLiteral("BAT1_N_CELLS"), 4);
    _vehicle = SetupTest::connectWithParameters(*_testVehicle, *_links);
    // A failure here makes Qt Test skip the test function, so the tests use _vehicle without
    // checking it again.
    QVERIFY(_vehicle);
}

void tst_PowerComponentController::cleanup()
{
    _links.reset();
    _calibration.reset();
    _testVehicle.reset();
    _backend.reset();
}

void tst_PowerComponentController::escTexts_data()
{
    QTest::addColumn<QStringList>("texts");
    // Has to be one of the keys of the spies table in escTexts(); an unknown name would look up a
    // null spy there.
    QTest::addColumn<QString>("signal"); // the one that ends the script
    QTest::addColumn<QVariant>("argument");

    // The warning causes no signal of its own: its text after the colon, "X", is collected and
    // delivered in the list that comes with the success.
    QTest::newRow("warning then done")
        << QStringList { "[cal] calibration started: 2 esc", "[cal] config warning: X", "[cal] calibration done: esc" }
        << "calibrationSuccess" << QVariant(QStringList { "X" });
    QTest::newRow("connect battery") << QStringList { "[cal] Connect battery now" } << "connectBattery" << QVariant();
    QTest::newRow("battery connected") << QStringList { "[cal] Battery connected" } << "batteryConnected" << QVariant();
    // This failure text has a signal of its own; calibrationFailed must stay silent, which the
    // loop at the end of escTexts() checks.
    QTest::newRow("disconnect battery first")
        << QStringList { "[cal] calibration failed: Disconnect battery and try again" } << "disconnectBattery"
        << QVariant();
    QTest::newRow("failed with reason")
        << QStringList { "[cal] calibration failed: timeout" } << "calibrationFailed" << QVariant(QStringLiteral("timeout"));
    // Compared with "started: 2 esc" in the first row, the number before "esc" is left out, and
    // that alone must lead to the firmware signal.
    QTest::newRow("start without kind")
        << QStringList { "[cal] calibration started: esc" } << "incorrectFirmwareRevReporting" << QVariant();
    // The empty list is still a valid QVariant, so it is compared: success without warnings has to
    // carry an empty list. A bare QVariant() in the rows above skips the comparison.
    QTest::newRow("without prefix ignored")
        << QStringList { "calibration done: esc", "[cal] calibration done: esc" } << "calibrationSuccess"
        << QVariant(QStringList());
}

void tst_PowerComponentController::escTexts()
{
    QFETCH(QStringList, texts);
    QFETCH(QString, signal);
    QFETCH(QVariant, argument);

    PowerComponentController controller;
    QSignalSpy success(&controller, &PowerComponentController::calibrationSuccess);
    QSignalSpy failed(&controller, &PowerComponentController::calibrationFailed);
    QSignalSpy disconnect(&controller, &PowerComponentController::disconnectBattery);
    QSignalSpy connectNow(&controller, &PowerComponentController::connectBattery);
    QSignalSpy connected(&controller, &PowerComponentController::batteryConnected);
    QSignalSpy incorrect(&controller, &PowerComponentController::incorrectFirmwareRevReporting);
    // Maps the names used in the data rows to the spies, so that one body serves every row and can
    // also check the signals that must not come.
    const QHash<QString, QSignalSpy*> spies = { { "calibrationSuccess", &success }, { "calibrationFailed", &failed },
        { "disconnectBattery", &disconnect }, { "connectBattery", &connectNow }, { "batteryConnected", &connected },
        { "incorrectFirmwareRevReporting", &incorrect } };

    // The script has to be in place before the command goes out, since the vehicle plays it in
    // answer.
    _calibration->setScript(TestVehicleCalibration::Esc, texts);
    controller.calibrateEsc();
    QTRY_COMPARE(spies.value(signal)->count(), 1);
    // params counts from 0, so index 6 is the command's seventh parameter.
    QCOMPARE(_calibration->lastCommand(TestVehicleCalibration::Esc).params[6], 1.0f);
    // Signals without arguments record an empty list, on which the inner first() must not be
    // called.
    if (argument.isValid()) {
        QCOMPARE(spies.value(signal)->first().first(), argument);
    }
    for (auto it = spies.cbegin(); it != spies.cend(); ++it) {
        if (it.key() != signal) {
            QCOMPARE(it.value()->count(), 0);
        }
    }
}

void tst_PowerComponentController::busConfiguration()
{
    PowerComponentController controller;
    QSignalSpy success(&controller, &PowerComponentController::calibrationSuccess);
    QSignalSpy failed(&controller, &PowerComponentController::calibrationFailed);
    // Counts every text the vehicle object receives from here on, whether or not the controller
    // reacts to it.
    QSignalSpy texts(_vehicle, &Vehicle::textMessageReceived);
    // The failure stands between a warning and a success. Its reason follows the colon without a
    // space, unlike in the ESC texts, and must still come out as "R".
    _calibration->setScript(TestVehicleCalibration::UavcanStart,
        { "[cal] bus conf warn: W", "[cal] bus conf fail:R", "[cal] calibration done: late" });
    controller.startBusConfigureActuators();
    QTRY_COMPARE(failed.count(), 1);
    QCOMPARE(failed.first().first().toString(), QStringLiteral("R"));
    QCOMPARE(_calibration->lastCommand(TestVehicleCalibration::UavcanStart).command, uint16_t(243));
    // Listening ended with the failure: the later success text counts no more.
    QTRY_COMPARE(texts.count(), 3);
    // Checked only after all three texts have arrived; earlier, a zero could just mean that the
    // last one was still on its way.
    QCOMPARE(success.count(), 0);
    QCOMPARE(failed.count(), 1);

    // Stopping must still send its command although the failure has already ended the listening.
    // The request travels over the link, hence the polling.
    controller.stopBusConfigureActuators();
    QTRY_VERIFY(_calibration->requests().contains(TestVehicleCalibration::UavcanStop));
}

QTEST_MAIN(tst_PowerComponentController)
#include "tst_PowerComponentController.moc"
