// Log replay controller: the time texts, binding and unbinding a real replay link, the playing
// state and position following the link's reports, the speed reaching the link, and the QML type.

#include "CommsTestHelpers.h"
#include "LinkManager.h"
#include "LogReplayLink.h"
#include "LogReplayLinkController.h"
#include "MAVLinkProtocol.h"
#include "TlogFixture.h"

#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

// Runs a LogReplayLinkController against real replay links that LinkManager starts on freshly
// recorded heartbeat logs, and checks what the controller shows and announces. The usual path is
// to record a short log, start its replay, bind the link and let the event loop run until the
// link's reports arrive. The link factory and vehicle source are installed once for the run, while
// each test gets its own save directory and app backend. Spies that count announcements are
// attached before the step they measure, and links are disconnected after each test so that none
// plays on into the next.
class tst_LogReplayLinkController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void timeTexts_data();
    void timeTexts();
    void bindingFollowsTheLink();
    void unbindingClearsInOrder();
    void disconnectedLinkUnbindsItself();
    void writesGoToTheLink();
    void speedChosenBeforeBindingReachesTheLink();
    void unboundWritesAreIgnored();
    void speedNotifiesOnChangeOnly();
    void qmlCreatesTheController();

private:
    // Returns the path of the recorded log.
    QString _recordHeartbeats(int count, int gapMsecs);

    // Installed by address for the whole run, so both are members of the test object and not
    // locals of initTestCase().
    TestLinkFactory _factory;
    FakeVehicleSource _vehicles;
    // Replacing it in init() removes the previous test's directory along with its logs.
    std::unique_ptr<QTemporaryDir> _saveDir;
    std::unique_ptr<RecordingAppBackend> _app;
};

void tst_LogReplayLinkController::initTestCase()
{
    initCommsTestProcess();
    LinkFactory::install(&_factory);
    VehicleCountSource::install(&_vehicles);
    MAVLinkProtocol::instance()->init();
}

void tst_LogReplayLinkController::init()
{
    // Makes a test fail on any warning it prints. Qt Test drops this setting after each test
    // function, so it is set again here; a test that expects a warning has to announce it with
    // ignoreMessage().
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    _app = std::make_unique<RecordingAppBackend>();
    _saveDir = std::make_unique<QTemporaryDir>();
    CommsTest::setAppSetting(QStringLiteral("savePath"), _saveDir->path());
    CommsTest::setAppSetting(QStringLiteral("disableAllPersistence"), false);
    // The source outlives the single test and is handed to every recorder, so the count starts
    // again from 0.
    _vehicles.count = 0;
}

void tst_LogReplayLinkController::cleanup()
{
    // A copy of shared pointers: the links stay alive and the loop stays valid even if
    // disconnecting changes the manager's own list.
    const QList<SharedLinkInterfacePtr> links = LinkManager::instance()->links();
    for (const SharedLinkInterfacePtr& link : links) {
        QSignalSpy disconnected(link.get(), &LinkInterface::disconnected);
        link->disconnect();
        // wait() sees only signals that come after it is called, so a link that is already down
        // must not be waited for; it would cost the full 5 s.
        if (link->isConnected()) {
            disconnected.wait(5000);
        }
    }
    CommsTest::cleanUpLinks();
    MAVLinkProtocol::instance()->deleteTempLogFiles();
    // Released here so that the next init() never builds a new backend while the old one still
    // exists.
    _app.reset();
}

// Each gap is the pause before its frame, and the first is 0. So 4 heartbeats with 40 ms give gaps
// 0, 40, 40, 40 and a log of 120 ms.
QString tst_LogReplayLinkController::_recordHeartbeats(int count, int gapMsecs)
{
    QList<QByteArray> frames;
    QList<int> gaps;
    for (int i = 1; i <= count; i++) {
        frames << Tlog::heartbeat(uint8_t(i));
        gaps << (i == 1 ? 0 : gapMsecs);
    }
    return Tlog::Recorder(_vehicles, _saveDir->path() + QStringLiteral("/Telemetry")).record(frames, gaps);
}

void tst_LogReplayLinkController::timeTexts_data()
{
    // The column types must match both the row values and the QFETCH types, hence the u suffix on
    // the seconds.
    QTest::addColumn<uint>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0u << "00m:00s";
    QTest::newRow("59 s") << 59u << "00m:59s";
    QTest::newRow("65 s") << 65u << "01m:05s";
    // From 3600 s on the text gains an hours field; below that it is left out, not shown as 00h.
    QTest::newRow("one hour") << 3600u << "01h:00m:00s";
    // 3725 = 1 * 3600 + 2 * 60 + 5.
    QTest::newRow("3725 s") << 3725u << "01h:02m:05s";
    // 360000 / 3600 = 100: two digits are the minimum width of the hours, not a limit.
    QTest::newRow("hours above 99") << 360000u << "100h:00m:00s";
}

void tst_LogReplayLinkController::timeTexts()
{
    QFETCH(uint, seconds);
    QFETCH(QString, text);
    QCOMPARE(LogReplayLinkController::secondsToHMS(seconds), text);
}

void tst_LogReplayLinkController::bindingFollowsTheLink()
{
    const QString path = _recordHeartbeats(4, 40);
    LogReplayLinkController controller;
    QSignalSpy linkSpy(&controller, &LogReplayLinkController::linkChanged);
    QSignalSpy playingSpy(&controller, &LogReplayLinkController::isPlayingChanged);
    QSignalSpy totalSpy(&controller, &LogReplayLinkController::totalTimeChanged);
    LogReplayLink* link = LinkManager::instance()->startLogReplay(path);
    QVERIFY(link);
    controller.setLink(link);
    QCOMPARE(controller.link(), link);
    QCOMPARE(linkSpy.count(), 1);
    QCOMPARE(linkSpy[0][0].value<LogReplayLink*>(), link);

    QTRY_VERIFY(controller.isPlaying());
    QCOMPARE(playingSpy.count(), 1);
    QCOMPARE(playingSpy[0][0].toBool(), true);
    // The log lasts 120 ms, so its length in whole seconds is 0, yet the text is set and announced
    // once.
    QCOMPARE(controller.totalTime(), QStringLiteral("00m:00s"));
    QCOMPARE(totalSpy.count(), 1);
    // The end of the log is seen through its pause report.
    QSignalSpy atEnd(link, &LogReplayLink::playbackAtEnd);
    QVERIFY(atEnd.wait(5000));
    QVERIFY(!controller.isPlaying());
    QCOMPARE(controller.percentComplete(), 100.0);
    // The reported second never left 0, the initial one: the playhead text stays empty.
    QVERIFY(controller.playheadTime().isEmpty());

    // Playing at the end restarts the log; the state turns true with the link's report.
    controller.setIsPlaying(true);
    // The setter does not change the state itself, so it still reads false right after the call.
    QVERIFY(!controller.isPlaying());
    QTRY_VERIFY(controller.isPlaying());
}

void tst_LogReplayLinkController::unbindingClearsInOrder()
{
    const QString path = _recordHeartbeats(3, 20);
    LogReplayLinkController controller;
    LogReplayLink* link = LinkManager::instance()->startLogReplay(path);
    QVERIFY(link);
    controller.setLink(link);
    QSignalSpy atEnd(link, &LogReplayLink::playbackAtEnd);
    QVERIFY(atEnd.wait(5000));
    // Makes sure there is a total to clear, so the empty text below means something.
    QVERIFY(!controller.totalTime().isEmpty());

    QStringList order;
    // Connected only after playback has ended, so the list holds nothing but what the setLink()
    // calls cause.
    connect(&controller, &LogReplayLinkController::isPlayingChanged, this,
        [&order](bool playing) { order << QStringLiteral("isPlaying %1").arg(playing); });
    connect(&controller, &LogReplayLinkController::percentCompleteChanged, this,
        [&order](double percent) { order << QStringLiteral("percent %1").arg(percent); });
    connect(&controller, &LogReplayLinkController::playheadTimeChanged, this,
        [&order](const QString& text) { order << QStringLiteral("playhead '%1'").arg(text); });
    connect(&controller, &LogReplayLinkController::totalTimeChanged, this,
        [&order](const QString& text) { order << QStringLiteral("total '%1'").arg(text); });
    connect(&controller, &LogReplayLinkController::linkChanged, this,
        [&order](LogReplayLink* bound) { order << QStringLiteral("link %1").arg(bound ? "set" : "null"); });

    // The same link again: everything is cleared and announced, then the link is bound anew.
    controller.setLink(link);
    // Clearing announces values even when they do not change: playback had already stopped at the
    // end, and still "isPlaying 0" is sent. The link comes last, so a listener to linkChanged
    // finds the other values already cleared.
    QCOMPARE(order, QStringList({ "isPlaying 0", "percent 0", "playhead ''", "total ''", "link null", "link set" }));
    QCOMPARE(controller.link(), link);
    order.clear();
    controller.setLink(nullptr);
    // All four values were cleared a moment ago and no report has come in since, but unbinding a
    // bound link announces them again.
    QCOMPARE(order, QStringList({ "isPlaying 0", "percent 0", "playhead ''", "total ''", "link null" }));
    QCOMPARE(controller.link(), nullptr);

    // Unbound, the link's reports no longer reach it.
    QSignalSpy started(link, &LogReplayLink::playbackStarted);
    link->play();
    QVERIFY(started.wait(5000));
    QVERIFY(!controller.isPlaying());
}

void tst_LogReplayLinkController::disconnectedLinkUnbindsItself()
{
    const QString path = _recordHeartbeats(6, 40);
    LogReplayLinkController controller;
    LogReplayLink* link = LinkManager::instance()->startLogReplay(path);
    QVERIFY(link);
    controller.setLink(link);
    QTRY_VERIFY(controller.isPlaying());
    // Waits for real progress, so that the percentage checked after the disconnect must have been
    // reset from above 0.
    QTRY_VERIFY(controller.percentComplete() > 0);
    QSignalSpy linkSpy(&controller, &LogReplayLinkController::linkChanged);
    link->disconnect();
    // wait() ignores earlier signals, so this also requires the unbinding to arrive through the
    // event loop and not inside disconnect().
    QVERIFY(linkSpy.wait(5000));
    QCOMPARE(controller.link(), nullptr);
    QVERIFY(!controller.isPlaying());
    QCOMPARE(controller.percentComplete(), 0.0);
    QVERIFY(controller.totalTime().isEmpty());
    QVERIFY(controller.playheadTime().isEmpty());
}

void tst_LogReplayLinkController::writesGoToTheLink()
{
    const QString path = _recordHeartbeats(6, 40);
    LogReplayLinkController controller;
    LogReplayLink* link = LinkManager::instance()->startLogReplay(path);
    QVERIFY(link);
    controller.setLink(link);
    QTRY_VERIFY(controller.isPlaying());

    controller.setIsPlaying(false);
    // Written, not yet reported.
    QVERIFY(controller.isPlaying());
    QTRY_VERIFY(!controller.isPlaying());

    QSignalSpy percentSpy(&controller, &LogReplayLinkController::percentCompleteChanged);
    controller.setPercentComplete(100);
    QTRY_COMPARE(controller.percentComplete(), 100.0);
    QVERIFY(!percentSpy.isEmpty());
    controller.setPercentComplete(0);
    QTRY_COMPARE(controller.percentComplete(), 0.0);
    // Moving the position, to the end and back to the start, does not resume a paused replay.
    QVERIFY(!controller.isPlaying());
}

void tst_LogReplayLinkController::speedChosenBeforeBindingReachesTheLink()
{
    const QString path = _recordHeartbeats(4, 100);
    const QList<Tlog::Record> records = Tlog::records(Tlog::readFile(path));
    QCOMPARE(records.size(), 4);
    LogReplayLinkController controller;
    // Set while no link exists, so the speed can only reach the replay if setLink() passes it on.
    controller.setPlaybackSpeed(10);
    LogReplayLink* link = LinkManager::instance()->startLogReplay(path);
    QVERIFY(link);
    Tlog::Observer observer(link);
    controller.setLink(link);
    // All four frames have to be in before the first and last arrival times can be compared.
    QVERIFY(observer.waitForFrames(4));
    // About 30 ms at speed 10 instead of the recorded 300 ms.
    const qint64 recordedMsecs = qint64(records.last().timestamp - records.first().timestamp) / 1000;
    const qint64 span = observer.times.last() - observer.times.first();
    // With about 300 ms recorded the limit is 150: replay at speed 1 would miss it, while speed 10
    // leaves ample room for timer delays.
    QVERIFY2(span < recordedMsecs / 2, qPrintable(QStringLiteral("%1 ms of %2").arg(span).arg(recordedMsecs)));
}

void tst_LogReplayLinkController::unboundWritesAreIgnored()
{
    LogReplayLinkController controller;
    QSignalSpy playingSpy(&controller, &LogReplayLinkController::isPlayingChanged);
    QSignalSpy percentSpy(&controller, &LogReplayLinkController::percentCompleteChanged);
    controller.setIsPlaying(true);
    controller.setPercentComplete(40);
    QVERIFY(!controller.isPlaying());
    QCOMPARE(controller.percentComplete(), 0.0);
    QCOMPARE(playingSpy.count(), 0);
    QCOMPARE(percentSpy.count(), 0);
    // Unbinding an unbound controller announces nothing.
    QSignalSpy linkSpy(&controller, &LogReplayLinkController::linkChanged);
    controller.setLink(nullptr);
    QCOMPARE(linkSpy.count(), 0);
}

void tst_LogReplayLinkController::speedNotifiesOnChangeOnly()
{
    LogReplayLinkController controller;
    QCOMPARE(controller.playbackSpeed(), 1.0);
    QSignalSpy speedSpy(&controller, &LogReplayLinkController::playbackSpeedChanged);
    controller.setPlaybackSpeed(1.0);
    QCOMPARE(speedSpy.count(), 0);
    controller.setPlaybackSpeed(0.25);
    QCOMPARE(speedSpy.count(), 1);
    QCOMPARE(speedSpy[0][0].toDouble(), 0.25);
    // NaN is unequal even to itself, so both calls count as a change: 1 + 2 = 3 signals.
    controller.setPlaybackSpeed(qQNaN());
    controller.setPlaybackSpeed(qQNaN());
    QCOMPARE(speedSpy.count(), 3);

    QSignalSpy totalSpy(&controller, &LogReplayLinkController::totalTimeChanged);
    // Works without a link. The first call changes the empty text and notifies; the second, with
    // the same text, does not.
    controller.setTotalTime(QStringLiteral("01m:00s"));
    controller.setTotalTime(QStringLiteral("01m:00s"));
    QCOMPARE(totalSpy.count(), 1);
}

void tst_LogReplayLinkController::qmlCreatesTheController()
{
    // The types must be registered before the QML below imports them.
    LinkManager::registerQmlTypes();
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import Korvane 1.0\nLogReplayLinkController { playbackSpeed: 2 }", QUrl());
    // create() hands ownership to the caller; declared after the engine, the object is destroyed
    // before it.
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    auto* controller = qobject_cast<LogReplayLinkController*>(object.get());
    QVERIFY(controller);
    QCOMPARE(controller->playbackSpeed(), 2.0);
    QCOMPARE(controller->link(), nullptr);

    QQmlComponent uncreatable(&engine);
    uncreatable.setData("import Korvane 1.0\nLogReplayLink {}", QUrl());
    // Must precede create(): the expected warning would otherwise fail the test through init()'s
    // failOnWarning(). It also makes the test fail if the warning never comes.
    QTest::ignoreMessage(QtWarningMsg, "QQmlComponent: Component is not ready");
    QVERIFY(!uncreatable.create());
    QVERIFY(uncreatable.errorString().contains(QStringLiteral("Reference only")));
}

// Provides a QCoreApplication, whose event loop the waits need, without requiring a display.
QTEST_GUILESS_MAIN(tst_LogReplayLinkController)
#include "tst_LogReplayLinkController.moc"
