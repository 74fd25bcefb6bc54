/*
 * Checks how Qt log messages become lines of a process-wide list model, and how those lines reach
 * a live log file and files saved on request. initTestCase() installs the message handler once,
 * and from then on the tests drive the model mostly by logging. They share one model instance
 * whose lines pile up from test to test, so they measure against the row count taken at their
 * start. cleanup() detaches the live log directory and the application backend after each test,
 * because both refer to objects local to a test.
 */
#include "AppLogModel.h"
#include "KVXAppServices.h"

#include <QtCore/QFile>
#include <QtCore/QLoggingCategory>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>

namespace {

// This category and the next both start with "qt.", yet only messages of this one are kept out of
// the model.
Q_LOGGING_CATEGORY(QuickTestLog, "qt.quick.testarea")
Q_LOGGING_CATEGORY(QmlConnectionsLog, "qt.qml.connections")
Q_LOGGING_CATEGORY(OtherLog, "kvx.test.other")

class MessageRecorder : public KVXAppServices::Backend
{
public:
    void showAppMessage(const QString& message, const QString&) override { messages << message; }
    void showRebootAppMessage(const QString&, const QString&) override { }
    void showCriticalVehicleMessage(const QString&) override { }
    void noteMissingParameter(int, const QString&) override { }
    void registerCompressedSignal(const QMetaMethod&) override { }
    QQuickWindow* rootQuickWindow() override { return nullptr; }

    // Holds the first argument of each showAppMessage() call, in call order; the second argument
    // is dropped.
    QStringList messages;
};

// Text mode turns platform line ends into "\n", so results compare equal on each system. The
// marker text makes an unreadable file differ visibly from an empty one.
QString readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return QStringLiteral("<cannot open>");
    }
    return QString::fromUtf8(file.readAll());
}

} // namespace

class tst_AppLogModel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void initTestCase();
    void cleanup();

    void formatLine_data();
    void formatLine();
    void messagesBecomeLines();
    void quickCategoriesOnlyReachPreviousHandler();
    void otherThreadLinesArriveInOrder();
    void liveLogTruncatesAndAppends();
    void unopenableLiveLogGivesOneMessage();
    void writeMessagesTwice();
    void writeMessagesFailure();

private:
    QString lastLine() const;
};

void tst_AppLogModel::init()
{
    // The pattern matches any text, so an unexpected warning fails the test. It holds for the
    // current test function only, hence init(); a test that provokes a warning must announce it
    // with ignoreMessage().
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

void tst_AppLogModel::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    // The test framework's handler is already in place at this point, which makes it the previous
    // handler that messages are passed on to.
    AppLogModel::installMessageHandler();
    QVERIFY(AppLogModel::existingInstance() == AppLogModel::instance());
    // Owned by this object, so it keeps checking the model's row signals through all tests and
    // reports a violation as a test failure.
    new QAbstractItemModelTester(AppLogModel::instance(), QAbstractItemModelTester::FailureReportingMode::QtTest, this);
}

// Also runs after a failed test, so the next one never logs through a directory function or
// recorder whose captured locals are gone.
void tst_AppLogModel::cleanup()
{
    AppLogModel::instance()->setLiveLogDirectoryFunction({});
    KVXAppServices::setBackend(nullptr);
}

QString tst_AppLogModel::lastLine() const
{
    const QStringList lines = AppLogModel::instance()->stringList();
    return lines.isEmpty() ? QString() : lines.last();
}

void tst_AppLogModel::formatLine_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("warning is E") << int(QtWarningMsg) << QByteArray("alpha") << 12 << QStringLiteral("x")
                                  << QStringLiteral("[E] at alpha:12 - \"x\"");
    QTest::newRow("debug") << int(QtDebugMsg) << QByteArray("b.cpp") << 1 << QStringLiteral("d")
                           << QStringLiteral("[D] at b.cpp:1 - \"d\"");
    QTest::newRow("critical") << int(QtCriticalMsg) << QByteArray("c") << 2 << QStringLiteral("c")
                              << QStringLiteral("[!] at c:2 - \"c\"");
    QTest::newRow("fatal") << int(QtFatalMsg) << QByteArray("f") << 3 << QStringLiteral("f")
                           << QStringLiteral("[X] at f:3 - \"f\"");
    QTest::newRow("info") << int(QtInfoMsg) << QByteArray("i") << 4 << QStringLiteral("i")
                          << QStringLiteral("[I] at i:4 - \"i\"");
    // A null byte array becomes a null file pointer in formatLine(), which must print as an empty
    // name, giving "at :0".
    QTest::newRow("no location") << int(QtWarningMsg) << QByteArray() << 0 << QStringLiteral("m")
                                 << QStringLiteral("[E] at :0 - \"m\"");
    // If the text went in through one arg() call followed by another, its "%1" would be taken for
    // a placeholder and replaced.
    QTest::newRow("placeholders in text stay") << int(QtInfoMsg) << QByteArray("p") << 5 << QStringLiteral("%1 %2")
                                               << QStringLiteral("[I] at p:5 - \"%1 %2\"");
}

void tst_AppLogModel::formatLine()
{
    QFETCH(int, type);
    QFETCH(QByteArray, file);
    QFETCH(int, line);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const QMessageLogContext context(file.isNull() ? nullptr : file.constData(), line, nullptr, "default");
    QCOMPARE(AppLogModel::formatLine(QtMsgType(type), context, text), expected);
}

void tst_AppLogModel::messagesBecomeLines()
{
    const int before = AppLogModel::instance()->rowCount();
    qCInfo(OtherLog) << "first";
    qCInfo(QmlConnectionsLog) << "connections";
    // Compared without running the event loop: a message logged on this thread must be in the
    // model by the time the logging call returns.
    QCOMPARE(AppLogModel::instance()->rowCount(), before + 2);
    const QStringList lines = AppLogModel::instance()->stringList();
    QVERIFY2(lines.at(before).startsWith(QStringLiteral("[I] at ")), qPrintable(lines.at(before)));
#ifdef QT_MESSAGELOGCONTEXT
    QVERIFY2(lines.at(before).contains(QStringLiteral("tst_AppLogModel.cpp:")), qPrintable(lines.at(before)));
#else
    // Release builds carry no source location.
    QVERIFY2(lines.at(before).startsWith(QStringLiteral("[I] at :0 - ")), qPrintable(lines.at(before)));
#endif
    QVERIFY(lines.at(before).endsWith(QStringLiteral(" - \"first\"")));
    QVERIFY(lines.at(before + 1).endsWith(QStringLiteral(" - \"connections\"")));
}

void tst_AppLogModel::quickCategoriesOnlyReachPreviousHandler()
{
    const int before = AppLogModel::instance()->rowCount();
    // The previous handler is the test framework's, which checks the expected message.
    QTest::ignoreMessage(QtWarningMsg, "quick text");
    // Without the announcement above, this warning would fail the test through init(). The
    // announcement also fails the test if the message never arrives.
    qCWarning(QuickTestLog) << "quick text";
    QCOMPARE(AppLogModel::instance()->rowCount(), before);
}

void tst_AppLogModel::otherThreadLinesArriveInOrder()
{
    const int before = AppLogModel::instance()->rowCount();
    QThread* thread = QThread::create([] {
        for (int i = 0; i < 20; ++i) {
            // QDebug would put its own quotes around a QString; noquote() leaves just the pair
            // that the line format adds.
            qCInfo(OtherLog).noquote() << QStringLiteral("worker %1").arg(i);
        }
    });
    thread->start();
    QVERIFY(thread->wait(5000));
    // The thread has finished by now; destroying a running QThread aborts the program.
    delete thread;

    // Waits with the event loop running, so lines handed over as queued events can still arrive.
    QTRY_COMPARE(AppLogModel::instance()->rowCount(), before + 20);
    const QStringList lines = AppLogModel::instance()->stringList();
    for (int i = 0; i < 20; ++i) {
        QVERIFY2(
            lines.at(before + i).endsWith(QStringLiteral("\"worker %1\"").arg(i)), qPrintable(lines.at(before + i)));
    }
}

void tst_AppLogModel::liveLogTruncatesAndAppends()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QLatin1String(AppLogModel::liveLogFileName));
    {
        // The inner scope closes this file, so the old line is written out before the model opens
        // the same path.
        QFile stale(path);
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("line of an earlier run\n");
    }

    int asked = 0;
    AppLogModel::instance()->setLiveLogDirectoryFunction([&dir, &asked] {
        ++asked;
        return dir.path();
    });
    qCInfo(OtherLog) << "one";
    const QString first = lastLine();
    qCInfo(OtherLog) << "two";
    const QString second = lastLine();

    // The directory is asked for at the first message and then kept, not looked up for each line.
    QCOMPARE(asked, 1);
    // Exact equality shows that the old line is gone and that both new lines are already written
    // out, not waiting in a buffer.
    QCOMPARE(readFile(path), first + QLatin1Char('\n') + second + QLatin1Char('\n'));
}

void tst_AppLogModel::unopenableLiveLogGivesOneMessage()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Below a regular file no directory can exist, whoever runs the test.
    const QString blocker = dir.filePath(QStringLiteral("file"));
    {
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    MessageRecorder recorder;
    KVXAppServices::setBackend(&recorder);
    AppLogModel::instance()->setLiveLogDirectoryFunction([blocker] { return blocker + QStringLiteral("/CrashLogs"); });

    const int before = AppLogModel::instance()->rowCount();
    qCInfo(OtherLog) << "a";
    qCInfo(OtherLog) << "b";
    qCInfo(OtherLog) << "c";

    QCOMPARE(recorder.messages.size(), 1);
    // The text after the last colon comes from the system, so just the part up to it is compared.
    QVERIFY2(recorder.messages.first().startsWith(QStringLiteral("Open console log output file failed ") + blocker
                 + QStringLiteral("/CrashLogs/KVXConsole.log : ")),
        qPrintable(recorder.messages.first()));
    // A log file that cannot be opened costs no lines in the model.
    QCOMPARE(AppLogModel::instance()->rowCount(), before + 3);
}

void tst_AppLogModel::writeMessagesTwice()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    qCInfo(OtherLog) << "to be saved";
    // Covers the whole model, including lines of earlier tests. Anything logged between here and
    // the writes would make the files differ.
    const QString expected = AppLogModel::instance()->stringList().join(QLatin1Char('\n')) + QLatin1Char('\n');

    QStringList events;
    // Declared after the list, so it is destroyed first and cuts the connections before the list
    // they write to goes away.
    QObject context;
    connect(AppLogModel::instance(), &AppLogModel::writeStarted, &context,
        [&events] { events << QStringLiteral("started"); });
    connect(AppLogModel::instance(), &AppLogModel::writeFinished, &context,
        [&events](bool success) { events << (success ? QStringLiteral("ok") : QStringLiteral("failed")); });

    AppLogModel::instance()->writeMessages(dir.filePath(QStringLiteral("one.txt")));
    AppLogModel::instance()->writeMessages(dir.filePath(QStringLiteral("two.txt")));

    QTRY_COMPARE(events.size(), 4);
    QCOMPARE(events.count(QStringLiteral("started")), 2);
    QCOMPARE(events.count(QStringLiteral("ok")), 2);
    // Just the first event is fixed: started, started, ok, ok and started, ok, started, ok are
    // both accepted.
    QCOMPARE(events.first(), QStringLiteral("started"));
    QCOMPARE(readFile(dir.filePath(QStringLiteral("one.txt"))), expected);
    QCOMPARE(readFile(dir.filePath(QStringLiteral("two.txt"))), expected);
}

void tst_AppLogModel::writeMessagesFailure()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QList<bool> results;
    QObject context;
    connect(AppLogModel::instance(), &AppLogModel::writeFinished, &context,
        [&results](bool success) { results << success; });

    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression(QStringLiteral("^AppLogModel::writeMessages write failed: ")));
    // The parent directories do not exist and are not created by the write, so it fails and
    // reports false once.
    AppLogModel::instance()->writeMessages(dir.filePath(QStringLiteral("missing/dir/log.txt")));
    QTRY_COMPARE(results.size(), 1);
    QCOMPARE(results.first(), false);
}

// A core application is enough: it supplies the event loop that the waiting tests need, without a
// display.
QTEST_GUILESS_MAIN(tst_AppLogModel)
#include "tst_AppLogModel.moc"
