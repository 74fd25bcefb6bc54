// Autotune against a vehicle played by the test: the requests it sends, and the status each
// acknowledgement's progress gives.

#include "Autotune.h"
#include "FakeTelemetryServiceVehicle.h"
#include "SettingsTestHelpers.h"

#include <QtCore/QRegularExpression>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

// Each test keeps the fake vehicle ahead of the Autotune that refers to it, so the vehicle is
// destroyed last. Answers always go to the oldest open request; a test that does not wait in the
// event loop gets no polled requests and calls sendMavlinkRequest() for each further one it wants
// to answer.
class tst_Autotune : public QObject
{
    Q_OBJECT

private slots:
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("."))); }
    void requestsEverySecondToTheAutopilot();
    void progressGivesStatus_data();
    void progressGivesStatus();
    void disarmPromptShownOncePerRun();
    void successEndsTheRun();
    void unexpectedResultEndsWithItsNumber();
    void unansweredRequestFails();
};

void tst_Autotune::requestsEverySecondToTheAutopilot()
{
    FakeTelemetryServiceVehicle vehicle;
    Autotune autotune(vehicle);
    QCOMPARE(autotune.autotuneStatus(), QStringLiteral("Autotune: Not performed"));
    autotune.setPollInterval(10);
    autotune.autotuneRequest();
    QVERIFY(autotune.autotuneInProgress());
    QCOMPARE(autotune.autotuneStatus(), QStringLiteral("Autotune: In progress"));
    // The first request goes out within autotuneRequest() itself, before the timer has had a
    // chance to fire; the wait after it proves the repeats.
    QCOMPARE(vehicle.commands.count(), 1);
    QTRY_VERIFY(vehicle.commands.count() >= 3);
    for (const FakeTelemetryServiceVehicle::Command& command : std::as_const(vehicle.commands)) {
        QCOMPARE(command.command, 212);
        QCOMPARE(command.compId, 1);
        QCOMPARE(command.params, (std::array<float, 7> { 1, 0, 0, 0, 0, 0, 0 }));
    }
    // The default is checked separately, because the test replaced it with 10 ms.
    QCOMPARE(Autotune::pollIntervalMsecs, 1000);
}

// The phase names change at 0, 20, 40 and 60 in these rows, and 80 and 99 share the general text;
// 95 and 100 have tests of their own.
void tst_Autotune::progressGivesStatus_data()
{
    QTest::addColumn<int>("progress");
    QTest::addColumn<QString>("status");
    QTest::newRow("0") << 0 << "Autotune: initializing";
    QTest::newRow("20") << 20 << "Autotune: roll";
    QTest::newRow("40") << 40 << "Autotune: pitch";
    QTest::newRow("60") << 60 << "Autotune: yaw";
    QTest::newRow("80") << 80 << "Autotune: in progress";
    QTest::newRow("99") << 99 << "Autotune: in progress";
}

void tst_Autotune::progressGivesStatus()
{
    QFETCH(int, progress);
    QFETCH(QString, status);
    FakeTelemetryServiceVehicle vehicle;
    Autotune autotune(vehicle);
    autotune.autotuneRequest();
    QSignalSpy changed(&autotune, &Autotune::autotuneChanged);
    // Progress leaves the request open, so the answer below goes to the same one. That answer's
    // result 0 must not end the run: success comes from progress reaching 100, as
    // successEndsTheRun() shows.
    vehicle.progressCommand(progress);
    QCOMPARE(autotune.autotuneStatus(), status);
    QCOMPARE(autotune.autotuneProgress(), float(progress) / 100.0f);
    QCOMPARE(changed.count(), 1);
    vehicle.answerCommand(0, progress);
    QCOMPARE(autotune.autotuneStatus(), status);
    QVERIFY(autotune.autotuneInProgress());
}

void tst_Autotune::disarmPromptShownOncePerRun()
{
    RecordingAppBackend app;
    FakeTelemetryServiceVehicle vehicle;
    Autotune autotune(vehicle);
    autotune.autotuneRequest();
    vehicle.progressCommand(95);
    vehicle.answerCommand(5, 95);
    QCOMPARE(autotune.autotuneStatus(), QStringLiteral("Wait for disarm"));
    // The request before was closed by its answer, and the poll timer does not run here, so a new
    // one is needed for answerCommand() to take.
    autotune.sendMavlinkRequest();
    vehicle.answerCommand(0, 95);
    QCOMPARE(autotune.autotuneStatus(), QStringLiteral("Wait for disarm"));
    QVERIFY(autotune.autotuneInProgress());
    // Progress 95 was reported three times, once as progress and twice with an answer, but the
    // prompt is shown once.
    QCOMPARE(app.appMessages,
        QStringList { QStringLiteral("Land and disarm the vehicle in order to apply the parameters.") });

    // A failed run clears the prompt, so the next run shows it again.
    autotune.sendMavlinkRequest();
    vehicle.answerCommand(4);
    QCOMPARE(autotune.autotuneStatus(), QStringLiteral("Autotune: Failed"));
    autotune.autotuneRequest();
    vehicle.answerCommand(0, 95);
    QCOMPARE(app.appMessages.count(), 2);
}

void tst_Autotune::successEndsTheRun()
{
    RecordingAppBackend app;
    FakeTelemetryServiceVehicle vehicle;
    Autotune autotune(vehicle);
    // Short so that the wait further down would catch a timer left running. It cannot fire before
    // then, as the test does not return to the event loop.
    autotune.setPollInterval(5);
    autotune.autotuneRequest();
    vehicle.answerCommand(0, 95);
    autotune.sendMavlinkRequest();
    vehicle.answerCommand(0, 100);
    QCOMPARE(autotune.autotuneStatus(), QStringLiteral("Autotune: Success"));
    QCOMPARE(autotune.autotuneProgress(), 1.0f);
    QVERIFY(!autotune.autotuneInProgress());
    QCOMPARE(app.appMessages.last(), QStringLiteral("Autotune successful."));
    // Polling has stopped.
    vehicle.commands.clear();
    // Six intervals of 5 ms, enough for a poll that had not stopped to add a request.
    QTest::qWait(30);
    QCOMPARE(vehicle.commands.count(), 0);
    // Success keeps the prompt shown: a new run does not show it again.
    autotune.setPollInterval(3600000);
    autotune.autotuneRequest();
    vehicle.answerCommand(0, 95);
    // The two messages are the prompt and the success text of the first run; the second run's 95
    // adds none.
    QCOMPARE(app.appMessages.count(), 2);
    // Above 100: the run ends.
    autotune.sendMavlinkRequest();
    vehicle.answerCommand(0, 101);
    QCOMPARE(autotune.autotuneStatus(), QStringLiteral("Autotune: Unknown error"));
    // The progress is not clamped: 101 gives 1.01.
    QCOMPARE(autotune.autotuneProgress(), 1.01f);
}

void tst_Autotune::unexpectedResultEndsWithItsNumber()
{
    FakeTelemetryServiceVehicle vehicle;
    Autotune autotune(vehicle);
    autotune.autotuneRequest();
    // A result with no handling of its own ends the run, and its number goes into the status text.
    vehicle.answerCommand(1);
    QCOMPARE(autotune.autotuneStatus(), QStringLiteral("Autotune: Ack error 1"));
    QVERIFY(!autotune.autotuneInProgress());
    // Answers after the run only warn.
    autotune.sendMavlinkRequest();
    QTest::ignoreMessage(
        QtWarningMsg, "Ack received for a command different from MAV_CMD_DO_AUTOTUNE_ENABLE ot wrong UI state.");
    vehicle.answerCommand(0, 50);
    QCOMPARE(autotune.autotuneStatus(), QStringLiteral("Autotune: Ack error 1"));
}

void tst_Autotune::unansweredRequestFails()
{
    FakeTelemetryServiceVehicle vehicle;
    Autotune autotune(vehicle);
    autotune.autotuneRequest();
    // Result 4 with a failure code of 1 gives the same status as the plain result 4 in
    // disarmPromptShownOncePerRun().
    vehicle.answerCommand(4, 0, 1);
    QCOMPARE(autotune.autotuneStatus(), QStringLiteral("Autotune: Failed"));
    QVERIFY(!autotune.autotuneInProgress());
}

QTEST_GUILESS_MAIN(tst_Autotune)
#include "tst_Autotune.moc"
