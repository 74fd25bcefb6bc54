// Termination signals raised in the test process reach the event loop as one quit request.

#include "KVXQuitSignals.h"

#include <QtCore/QCoreApplication>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <csignal>

class tst_KVXQuitSignals : public QObject
{
    Q_OBJECT

private slots:
    void signalBecomesQuitRequest_data();
    void signalBecomesQuitRequest();
    void defaultActionsBackAfterwards();
};

void tst_KVXQuitSignals::signalBecomesQuitRequest_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

void tst_KVXQuitSignals::signalBecomesQuitRequest()
{
    QFETCH(int, signalNumber);
    KVXQuitSignals quitSignals;
    QVERIFY(quitSignals.isInstalled());
    QSignalSpy requested(&quitSignals, &KVXQuitSignals::quitRequested);
    QCOMPARE(std::raise(signalNumber), 0);
    // Nothing runs inside the handler: the request arrives through the event loop.
    QCOMPARE(requested.count(), 0);
    QVERIFY(requested.wait(5000));
    QCOMPARE(requested.count(), 1);
    QCOMPARE(requested.first().first().toInt(), signalNumber);
}

void tst_KVXQuitSignals::defaultActionsBackAfterwards()
{
    {
        KVXQuitSignals quitSignals;
    }
    struct sigaction action = {};
    QCOMPARE(::sigaction(SIGTERM, nullptr, &action), 0);
    QVERIFY(action.sa_handler == SIG_DFL);
}

QTEST_GUILESS_MAIN(tst_KVXQuitSignals)
#include "tst_KVXQuitSignals.moc"
