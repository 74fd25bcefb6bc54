// Log replay link: the configuration, logs recorded by the system's own recorder played back at
// their recorded pace and faster, the refusals, the end of the log, the suspension of automatic
// connections and recording while a log plays, the playhead, damaged and trailing frames, time
// that goes backwards, and what a disconnection leaves behind.

#include "CommsTestHelpers.h"
#include "KVXTemporaryFile.h"
#include "LinkManager.h"
#include "LogReplayConfiguration.h"
#include "LogReplayLink.h"
#include "MAVLinkProtocol.h"
#include "TlogFixture.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QThread>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

// Plays telemetry logs through a replay link and checks which frames come out, when they come, and
// how the replay affects the link manager and the protocol. The usual test records a log, may
// rewrite its records into a damaged or restamped copy, starts it, and waits on an observer or on
// signal spies. The link works on its own thread, so results are waited for and not read straight
// after a call. The manager and the protocol are process-wide singletons, so links, suspensions
// and temporary logs have to be cleared between tests.
class tst_LogReplayLink : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void configuration();
    void configurationMadeByType();
    void workerThreadNamedAfterTheLink();
    void refusals_data();
    void refusals();
    void pacing_data();
    void pacing();
    void speedChosenWhilePausedWaitsForPlay();
    void endOfLogPausesThenPlayRestarts();
    void connectionsAndRecordingSuspendedWhilePlaying();
    void anotherSuspensionIsLeftAlone();
    void playheadClampedAndPaused_data();
    void playheadClampedAndPaused();
    void playheadMovesToTheWantedTime_data();
    void playheadMovesToTheWantedTime();
    void damagedFrameSkippedNextKeepsItsSlot();
    void timeGoingBackwardsNeverStalls();
    void recordStampedOutsideTheLogSkipped_data();
    void recordStampedOutsideTheLogSkipped();
    void trailingIncompleteFrameDeliveredLast();
    void disconnectClosesTheFile();
    void connectingTwiceWarns();
    void realRecordedLogReplaysIntact();

private:
    // Valid only once init has made _saveDir, whose path is also the savePath setting of the
    // application.
    QString _telemetryDir() const { return _saveDir->path() + QStringLiteral("/Telemetry"); }
    // Heartbeats with sequence numbers 1..count, gapMsecs apart.
    QString _recordHeartbeats(int count, int gapMsecs);
    QString _writeLog(const QString& name, const QByteArray& bytes);
    LogReplayLink* _start(const QString& path);
    static int _openDescriptors(const QString& path);
    static QStringList _tempLogs();
    static void _flushWorkerThreads(QObject* link);
    static bool _paced(double actualMsecs, double expectedMsecs);
    static uint8_t _seq(const QByteArray& frame) { return uint8_t(frame[4]); }

    TestLinkFactory _factory;
    // The number of active vehicles the system is told about. The recorder uses the same object,
    // so a test that raises the count has to finish recording first.
    FakeVehicleSource _vehicles;
    std::unique_ptr<QTemporaryDir> _saveDir;
    // Holds logs written by the tests themselves, apart from the recorder's output under _saveDir.
    std::unique_ptr<QTemporaryDir> _fixtures;
    // Collects the messages and titles the application would show, so refusals can check that an
    // error reached the user once.
    std::unique_ptr<RecordingAppBackend> _app;
};

void tst_LogReplayLink::initTestCase()
{
    initCommsTestProcess();
    LinkFactory::install(&_factory);
    VehicleCountSource::install(&_vehicles);
    MAVLinkProtocol::instance()->init();
}

void tst_LogReplayLink::init()
{
    // Turns a warning that was not announced with ignoreMessage into a failure. It holds for one
    // test function, so it is set again here each time; this is why the tests that expect a
    // warning name it beforehand.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    _app = std::make_unique<RecordingAppBackend>();
    _saveDir = std::make_unique<QTemporaryDir>();
    _fixtures = std::make_unique<QTemporaryDir>();
    CommsTest::setAppSetting(QStringLiteral("savePath"), _saveDir->path());
    CommsTest::setAppSetting(QStringLiteral("disableAllPersistence"), false);
    // Temporary logs left from before would break the tests that expect _tempLogs to be empty.
    MAVLinkProtocol::instance()->deleteTempLogFiles();
    _vehicles.count = 0;
}

void tst_LogReplayLink::cleanup()
{
    LinkManager* manager = LinkManager::instance();
    // A copy, because disconnecting takes a link out of the manager's list; the shared pointers in
    // it also keep the links alive through the loop.
    const QList<SharedLinkInterfacePtr> links = manager->links();
    for (const SharedLinkInterfacePtr& link : links) {
        // Created before the disconnect, so a report that arrives during the flush is not lost.
        QSignalSpy disconnected(link.get(), &LinkInterface::disconnected);
        link->disconnect();
        // A replay still opening its file would open it after the next test removed it: let the
        // worker run what is queued (the open, then the close) before the files go.
        _flushWorkerThreads(link.get());
        // A link that is already down would not signal again, and the wait would then last its
        // full thirty seconds.
        if (link->isConnected()) {
            disconnected.wait(30000);
        }
        // Delivers the reports the worker has queued for this thread before the link goes.
        QCoreApplication::processEvents();
    }
    CommsTest::cleanUpLinks();
    // A test may have ended while its log was playing; without this, recording would stay
    // suspended for the next one.
    MAVLinkProtocol::instance()->suspendLogForReplay(false);
    MAVLinkProtocol::instance()->deleteTempLogFiles();
    _vehicles.count = 0;
    _app.reset();
}

// The first frame has no gap before it: a count of 3 and a gap of 10 give the gaps 0, 10, 10. The
// gap is a request, so tests that check timing read the real stamps back from the file.
QString tst_LogReplayLink::_recordHeartbeats(int count, int gapMsecs)
{
    QList<QByteArray> frames;
    QList<int> gaps;
    for (int i = 1; i <= count; i++) {
        frames << Tlog::heartbeat(uint8_t(i));
        gaps << (i == 1 ? 0 : gapMsecs);
    }
    return Tlog::Recorder(_vehicles, _telemetryDir()).record(frames, gaps);
}

// Gives the full path of the new file, or an empty string when it could not be written.
QString tst_LogReplayLink::_writeLog(const QString& name, const QByteArray& bytes)
{
    const QString path = _fixtures->filePath(name);
    return Tlog::writeFile(path, bytes) ? path : QString();
}

// Returns before the worker has opened the file. A missing or corrupt log therefore still gives a
// link here, and the problem arrives later as communicationError followed by disconnected.
LogReplayLink* tst_LogReplayLink::_start(const QString& path)
{
    return LinkManager::instance()->startLogReplay(path);
}

// Counts how many of this process's descriptors point at the file, by reading the links in
// /proc/self/fd, so it works on Linux only. The path is made canonical because the link targets
// are resolved paths; the file has to exist, as a missing one has an empty canonical path.
int tst_LogReplayLink::_openDescriptors(const QString& path)
{
    const QString target = QFileInfo(path).canonicalFilePath();
    int count = 0;
    const QFileInfoList entries = QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files);
    for (const QFileInfo& entry : entries) {
        count += entry.symLinkTarget() == target ? 1 : 0;
    }
    return count;
}

// Returns once each running thread owned by the link has worked through what was posted to it
// before this call. It posts an empty call behind that work and blocks until it has run.
void tst_LogReplayLink::_flushWorkerThreads(QObject* link)
{
    const QList<QThread*> threads = link->findChildren<QThread*>();
    for (QThread* thread : threads) {
        // A thread without a running event loop would never take the blocking call, and the test
        // would hang.
        if (thread->isRunning()) {
            // Events of one thread run in the order they were posted, whatever their receiver.
            QObject marker;
            marker.moveToThread(thread);
            QMetaObject::invokeMethod(
                &marker, [] {}, Qt::BlockingQueuedConnection);
        }
    }
}

// Frames are stamped where the test sees them, after a hop to this thread, so a loaded machine
// delivers them late, and the first one late makes the next look early by as much: a frame may come
// a little early and rather more late, but not by a gap of the logs used here.
bool tst_LogReplayLink::_paced(double actualMsecs, double expectedMsecs)
{
    // For an expected 100 ms this accepts 60 to 280 ms, and for 500 ms it accepts 460 to 800 ms:
    // the early margin is fixed, the late one grows with the distance.
    return actualMsecs >= expectedMsecs - 40 && actualMsecs <= expectedMsecs + 150 + expectedMsecs * 0.3;
}

// A recording in progress keeps its file here, so an empty list means that no recording was
// started.
QStringList tst_LogReplayLink::_tempLogs()
{
    return QDir(KVXTemporaryFile::temporaryDirectory()).entryList({ QStringLiteral("*.mavlink") }, QDir::Files);
}

void tst_LogReplayLink::configuration()
{
    LogReplayConfiguration config(QStringLiteral("Replay"));
    QCOMPARE(config.type(), LinkConfiguration::TypeLogReplay);
    QCOMPARE(config.settingsURL(), QStringLiteral("LogReplaySettings.qml"));
    QCOMPARE(config.settingsTitle(), QStringLiteral("Log Replay Link Settings"));
    QVERIFY(config.filename().isEmpty());

    QSignalSpy filenameSpy(&config, &LogReplayConfiguration::filenameChanged);
    // Set twice on purpose: the second call changes nothing and must not signal again.
    config.setFilename(QStringLiteral("/logs/a.tlog"));
    config.setFilename(QStringLiteral("/logs/a.tlog"));
    QCOMPARE(filenameSpy.count(), 1);

    const LogReplayConfiguration copy(config);
    QCOMPARE(copy.name(), QStringLiteral("Replay"));
    QCOMPARE(copy.filename(), QStringLiteral("/logs/a.tlog"));
    LogReplayConfiguration target(QStringLiteral("Other"));
    // The copy takes over the name as well, so "Other" becomes "Replay".
    target.copyFrom(&config);
    QCOMPARE(target.name(), QStringLiteral("Replay"));
    QCOMPARE(target.filename(), QStringLiteral("/logs/a.tlog"));

    QSettings settings;
    config.saveSettings(settings, QStringLiteral("LinkConfigurations/Link0"));
    QCOMPARE(settings.value(QStringLiteral("LinkConfigurations/Link0/logFilename")).toString(),
        QStringLiteral("/logs/a.tlog"));
    LogReplayConfiguration loaded(QStringLiteral("Loaded"));
    loaded.loadSettings(settings, QStringLiteral("LinkConfigurations/Link0"));
    QCOMPARE(loaded.filename(), QStringLiteral("/logs/a.tlog"));
    // Nothing is stored under this group, and loading from it has to clear the file name loaded
    // just before instead of keeping it.
    loaded.loadSettings(settings, QStringLiteral("LinkConfigurations/Link7"));
    QVERIFY(loaded.filename().isEmpty());
    // The settings store is shared by the tests, so the group written here is removed again.
    settings.remove(QStringLiteral("LinkConfigurations"));
}

void tst_LogReplayLink::configurationMadeByType()
{
    // With no factory installed, createSettings has to make the replay configuration by itself.
    LinkFactory::install(nullptr);
    std::unique_ptr<LinkConfiguration> made(
        LinkConfiguration::createSettings(LinkConfiguration::TypeLogReplay, QStringLiteral("Made")));
    // Put back before the first check, since a failing QVERIFY leaves the function at once and
    // later tests need the factory.
    LinkFactory::install(&_factory);
    auto* replay = qobject_cast<LogReplayConfiguration*>(made.get());
    QVERIFY(replay);
    QCOMPARE(replay->name(), QStringLiteral("Made"));
    replay->setFilename(QStringLiteral("/logs/b.tlog"));
    std::unique_ptr<LinkConfiguration> duplicate(LinkConfiguration::duplicateSettings(replay));
    auto* replayDuplicate = qobject_cast<LogReplayConfiguration*>(duplicate.get());
    QVERIFY(replayDuplicate);
    QCOMPARE(replayDuplicate->filename(), QStringLiteral("/logs/b.tlog"));
}

void tst_LogReplayLink::workerThreadNamedAfterTheLink()
{
    const QString path = _recordHeartbeats(3, 10);
    QVERIFY(!path.isEmpty());
    LogReplayLink* link = _start(path);
    QVERIFY(link);
    // The worker opens the file on its own thread: let it, so the file is not removed under it
    // by the next test's clean-up.
    QSignalSpy connected(link, &LinkInterface::connected);
    QCOMPARE(link->linkConfiguration()->name(), QFileInfo(path).fileName());
    QVERIFY(!link->linkConfiguration()->isDynamic());
    const QList<QThread*> threads = link->findChildren<QThread*>();
    // The link is expected to own exactly one thread, its worker, which is also how
    // _flushWorkerThreads finds it.
    QCOMPARE(threads.size(), 1);
    QCOMPARE(threads.first()->objectName(), QStringLiteral("LogReplay_%1").arg(QFileInfo(path).fileName()));
    QVERIFY(threads.first()->isRunning());
    QVERIFY(link->isLogReplay());
    QVERIFY(!link->isSecureConnection());
    // The count is looked at first because wait only succeeds for a signal that arrives after it
    // was called.
    QVERIFY(connected.count() > 0 || connected.wait(30000));
}

void tst_LogReplayLink::refusals_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("vehicles");
    QTest::addColumn<QString>("error");
    // The %1 is filled with the log's path in refusals. The active-vehicle text has no such place,
    // as that refusal does not concern the file.
    const QString corrupt = QStringLiteral("The log file '%1' is corrupt or empty.");
    QTest::newRow("missing file") << "missing" << 0
                                  << "Unable to open log file: '%1', error: No such file or directory";
    QTest::newRow("empty file") << "empty" << 0 << corrupt;
    // Eight bytes are one timestamp with no frame behind it.
    QTest::newRow("eight bytes") << "eight" << 0 << corrupt;
    // A single record spans no time, and such a log is refused just like an empty one.
    QTest::newRow("one frame") << "one" << 0 << corrupt;
    // The log itself is good here; the vehicle count of 1 alone causes the refusal.
    QTest::newRow("active vehicle") << "good" << 1 << "You must close all connections prior to replaying a log.";
}

// Builds the file each row asks for, starts it, and follows the refusal through: one error signal,
// one message to the user, a disconnection, and the link's channel returned. Starting succeeds in
// each row; the refusal comes afterwards.
void tst_LogReplayLink::refusals()
{
    QFETCH(QString, fixture);
    QFETCH(int, vehicles);
    QFETCH(QString, error);
    const QString recorded = _recordHeartbeats(3, 10);
    const QList<Tlog::Record> records = Tlog::records(Tlog::readFile(recorded));
    QCOMPARE(records.size(), 3);
    QString path;
    if (fixture == QLatin1String("missing")) {
        path = _fixtures->filePath(QStringLiteral("missing.tlog"));
    } else if (fixture == QLatin1String("empty")) {
        path = _writeLog(QStringLiteral("empty.tlog"), QByteArray());
    } else if (fixture == QLatin1String("eight")) {
        path = _writeLog(QStringLiteral("eight.tlog"), Tlog::stamp(records[0].timestamp));
    } else if (fixture == QLatin1String("one")) {
        path = _writeLog(QStringLiteral("one.tlog"), Tlog::compose(records.mid(0, 1)));
    } else {
        path = recorded;
    }
    QVERIFY(!path.isEmpty());
    // Calling arg on a text without a placeholder makes Qt print a warning, which would fail the
    // test.
    const QString text = error.contains(QLatin1String("%1")) ? error.arg(path) : error;
    // Raised only after the recording above, which uses the same vehicle source.
    _vehicles.count = vehicles;

    LinkManager* manager = LinkManager::instance();
    LogReplayLink* link = _start(path);
    QVERIFY(link);
    // The manager lets go of a failed link, so this pointer keeps it alive for the checks that
    // follow.
    const SharedLinkInterfacePtr keep = manager->sharedPointerForLink(link);
    // Read while the link still holds its channel, to compare with the one handed out after the
    // failure.
    const uint8_t channel = link->mavlinkChannel();
    QSignalSpy errors(link, &LinkInterface::communicationError);
    QSignalSpy disconnected(link, &LinkInterface::disconnected);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Error: ")));
    QVERIFY(disconnected.wait(30000));
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors[0][0].toString(), QStringLiteral("Log Replay Link Error"));
    QCOMPARE(errors[0][1].toString(), QStringLiteral("Link: %1, %2.").arg(QFileInfo(path).fileName(), text));
    QCOMPARE(_app->messages, QStringList({ errors[0][1].toString() }));
    QCOMPARE(_app->titles, QStringList({ QStringLiteral("Log Replay Link Error") }));
    QVERIFY(!link->isConnected());
    // The failed link is given up: its channel goes back to the pool.
    QVERIFY(!manager->containsLink(link));
    QCOMPARE(manager->allocateMavlinkChannel(), channel);
    // The channel was taken only to prove it was free, so it is given back to leave the pool as it
    // was.
    manager->freeMavlinkChannel(channel);
}

void tst_LogReplayLink::pacing_data()
{
    QTest::addColumn<double>("speed");
    QTest::addColumn<QString>("timestamps");
    QTest::newRow("recorded pace") << 1.0 << "recorded";
    // A frame recorded 500 ms after the first is then expected 250 ms after it.
    QTest::newRow("speed 2 halves the gaps") << 2.0 << "recorded";
    QTest::newRow("little-endian timestamps") << 1.0 << "little-endian";
    QTest::newRow("recording clock a minute ahead") << 1.0 << "ahead";
}

void tst_LogReplayLink::pacing()
{
    QFETCH(double, speed);
    QFETCH(QString, timestamps);
    QString path = _recordHeartbeats(6, 100);
    QVERIFY(!path.isEmpty());
    QList<Tlog::Record> records = Tlog::records(Tlog::readFile(path));
    QCOMPARE(records.size(), 6);
    if (timestamps == QLatin1String("little-endian")) {
        // About 65 ms apart; the third one's two low bytes, read big-endian, give a past time.
        const quint64 base = (quint64(QDateTime::currentMSecsSinceEpoch() - 10000) * 1000) & ~quint64(0xFFFF);
        // The base has its low 16 bits cleared, so the steps are 65536 microseconds, except around
        // the third record: its smaller low part makes the step before it about 49.6 ms and the
        // one after it about 81.4 ms.
        for (int i = 0; i < 6; i++) {
            records[i].timestamp = base + quint64(i) * 0x10000 + (i == 2 ? 0x0500 : 0x4321);
        }
        // Makes sure the trap is set. In the file the third stamp begins with the bytes 00 05 and
        // the others with 21 43, so read big-endian only the third looks like a time in the past,
        // and judging the byte order by that record alone would go wrong.
        QVERIFY(qFromBigEndian<quint64>(Tlog::stamp(records[2].timestamp, true).constData())
            <= quint64(QDateTime::currentMSecsSinceEpoch()) * 1000);
        path = _writeLog(QStringLiteral("little.tlog"), Tlog::compose(records, true));
    } else if (timestamps == QLatin1String("ahead")) {
        for (Tlog::Record& record : records) {
            // Sixty seconds in microseconds. Each stamp moves by the same amount, so the gaps stay
            // as recorded while the stamps lie ahead of this machine's clock.
            record.timestamp += 60000000;
        }
        path = _writeLog(QStringLiteral("ahead.tlog"), Tlog::compose(records));
    }

    LogReplayLink* link = _start(path);
    QVERIFY(link);
    Tlog::Observer observer(link);
    QSignalSpy stats(link, &LogReplayLink::logFileStats);
    // Rows at speed 1 leave the setting alone, so they also check the link's default pace.
    if (speed != 1.0) {
        link->setPlaybackSpeed(speed);
    }
    QVERIFY(observer.waitForFrames(6));
    QCOMPARE(stats.count(), 1);
    // The length is reported in whole seconds, rounded down: a log of about 500 ms gives 0.
    QCOMPARE(stats[0][0].toUInt(), quint32((records.last().timestamp - records.first().timestamp) / 1000000));
    for (int i = 0; i < 6; i++) {
        QCOMPARE(observer.frames[i], records[i].frame);
    }
    // Measured against the recorded gaps: each frame's distance from the first, at the speed.
    for (int i = 1; i < 6; i++) {
        // Stamps are in microseconds and the observer's times in milliseconds, hence the division
        // by 1000 before the speed is applied.
        const double expected = double(records[i].timestamp - records[0].timestamp) / 1000.0 / speed;
        const double actual = double(observer.times[i] - observer.times[0]);
        QVERIFY2(_paced(actual, expected),
            qPrintable(
                QStringLiteral("frame %1: %2 ms after the first, expected %3 ms").arg(i).arg(actual).arg(expected)));
    }
}

void tst_LogReplayLink::speedChosenWhilePausedWaitsForPlay()
{
    const QString path = _recordHeartbeats(5, 40);
    LogReplayLink* link = _start(path);
    QVERIFY(link);
    Tlog::Observer observer(link);
    QVERIFY(observer.waitForFrames(2));
    QSignalSpy paused(link, &LogReplayLink::playbackPaused);
    link->pause();
    QVERIFY(paused.wait(30000));
    // Taken after the pause was reported, because frames can still arrive between the call and the
    // report.
    const qsizetype deliveredWhenPaused = observer.frames.size();
    // Must change only the pace of later playback. At speed 2 the next frame would be due in about
    // 20 ms, so the 200 ms wait below would catch a link that resumed.
    link->setPlaybackSpeed(2);
    // Nothing plays while the controls show pause, recording is allowed and connections are open.
    QVERIFY(!observer.waitForFrames(deliveredWhenPaused + 1, 200));
    QVERIFY(!LinkManager::instance()->connectionsSuspended());
    // Created after the first start, so the single report counted below belongs to this play().
    QSignalSpy started(link, &LogReplayLink::playbackStarted);
    link->play();
    QVERIFY(observer.waitForFrames(5));
    QCOMPARE(started.count(), 1);
}

void tst_LogReplayLink::endOfLogPausesThenPlayRestarts()
{
    const QString path = _recordHeartbeats(3, 20);
    const QList<Tlog::Record> records = Tlog::records(Tlog::readFile(path));
    LogReplayLink* link = _start(path);
    QVERIFY(link);
    Tlog::Observer observer(link);
    // One list fed by three signals keeps the order between them, which separate spies would not
    // show.
    QStringList reports;
    connect(link, &LogReplayLink::playbackStarted, this, [&reports] { reports << QStringLiteral("started"); });
    connect(link, &LogReplayLink::playbackPaused, this, [&reports] { reports << QStringLiteral("paused"); });
    connect(link, &LogReplayLink::playbackAtEnd, this, [&reports] { reports << QStringLiteral("atEnd"); });
    QSignalSpy percent(link, &LogReplayLink::playbackPercentCompleteChanged);
    QSignalSpy atEnd(link, &LogReplayLink::playbackAtEnd);
    QVERIFY(atEnd.wait(30000));
    QCOMPARE(reports, QStringList({ "started", "paused", "atEnd" }));
    QCOMPARE(observer.frames.size(), 3);
    QCOMPARE(percent.last()[0].toDouble(), 100.0);
    // Reaching the end only pauses: the link stays connected and can be played again, while other
    // connections are allowed.
    QVERIFY(link->isConnected());
    QVERIFY(!LinkManager::instance()->connectionsSuspended());

    link->play();
    QVERIFY(atEnd.wait(30000));
    QCOMPARE(reports, QStringList({ "started", "paused", "atEnd", "started", "paused", "atEnd" }));
    QCOMPARE(observer.frames.size(), 6);
    // Frames 3 to 5 of the observer are the second pass, so they have to match records 0 to 2.
    QCOMPARE(observer.frames[3], records[0].frame);
    QCOMPARE(observer.frames[5], records[2].frame);
}

void tst_LogReplayLink::connectionsAndRecordingSuspendedWhilePlaying()
{
    const QString path = _recordHeartbeats(6, 40);
    LinkManager* manager = LinkManager::instance();
    // Counts messages the protocol has decoded, which shows that the replayed bytes went through
    // the parser and not just past the observer.
    QSignalSpy messages(MAVLinkProtocol::instance(), &MAVLinkProtocol::messageReceived);
    LogReplayLink* link = _start(path);
    QVERIFY(link);
    Tlog::Observer observer(link);
    QSignalSpy started(link, &LogReplayLink::playbackStarted);
    QVERIFY(started.wait(30000));
    QVERIFY(manager->connectionsSuspended());
    QCOMPARE(manager->connectionsSuspendedReason(), QStringLiteral("Connect not allowed during Flight Data replay."));
    QVERIFY(observer.waitForFrames(3));
    // The replayed heartbeats went through the receive path without starting a recording.
    QTRY_VERIFY(messages.count() >= 3);
    // A live heartbeat would start a temporary log; a replayed one must not, or playing a log
    // would record it again.
    QCOMPARE(_tempLogs(), QStringList());

    QSignalSpy paused(link, &LogReplayLink::playbackPaused);
    link->pause();
    QVERIFY(paused.wait(30000));
    QVERIFY(!manager->connectionsSuspended());
    link->play();
    QVERIFY(started.wait(30000));
    QVERIFY(manager->connectionsSuspended());
    QSignalSpy atEnd(link, &LogReplayLink::playbackAtEnd);
    // The end of the log lifts the suspension by itself, without a call to pause.
    QVERIFY(atEnd.wait(30000));
    QVERIFY(!manager->connectionsSuspended());
    QCOMPARE(_tempLogs(), QStringList());

    // Disconnecting while playing allows connections again too.
    link->play();
    QVERIFY(started.wait(30000));
    QSignalSpy disconnected(link, &LinkInterface::disconnected);
    link->disconnect();
    QVERIFY(disconnected.wait(30000));
    QVERIFY(!manager->connectionsSuspended());
}

void tst_LogReplayLink::anotherSuspensionIsLeftAlone()
{
    const QString path = _recordHeartbeats(4, 40);
    LinkManager* manager = LinkManager::instance();
    LogReplayLink* link = _start(path);
    QVERIFY(link);
    QSignalSpy started(link, &LogReplayLink::playbackStarted);
    QVERIFY(started.wait(30000));
    // Shutting down while a log plays: the shutdown's suspension must outlive the replay.
    manager->shutdown();
    // The shutdown has replaced the replay's reason with its own, and from here on the suspension
    // belongs to it.
    QCOMPARE(manager->connectionsSuspendedReason(), QStringLiteral("Shutdown"));
    QSignalSpy disconnected(link, &LinkInterface::disconnected);
    QVERIFY(disconnected.wait(30000));
    // When the replay ends it may lift only a suspension it set itself; clearing whatever is there
    // would allow connections again in the middle of a shutdown.
    QVERIFY(manager->connectionsSuspended());
    QCOMPARE(manager->connectionsSuspendedReason(), QStringLiteral("Shutdown"));
}

void tst_LogReplayLink::playheadClampedAndPaused_data()
{
    QTest::addColumn<double>("requested");
    QTest::addColumn<double>("percent");
    // The index, among the six records, of the frame that play() has to deliver first after the
    // move.
    QTest::addColumn<int>("nextFrame");
    QTest::newRow("150 acts as 100") << 150.0 << 100.0 << 5;
    QTest::newRow("-5 acts as 0") << -5.0 << 0.0 << 0;
    QTest::newRow("0") << 0.0 << 0.0 << 0;
}

void tst_LogReplayLink::playheadClampedAndPaused()
{
    QFETCH(double, requested);
    QFETCH(double, percent);
    QFETCH(int, nextFrame);
    const QString path = _recordHeartbeats(6, 30);
    const QList<Tlog::Record> records = Tlog::records(Tlog::readFile(path));
    QCOMPARE(records.size(), 6);
    LogReplayLink* link = _start(path);
    QVERIFY(link);
    Tlog::Observer observer(link);
    // Makes sure the log is playing when the playhead moves, so that the move itself has to pause
    // it.
    QVERIFY(observer.waitForFrames(2));

    QSignalSpy paused(link, &LogReplayLink::playbackPaused);
    QSignalSpy percentSpy(link, &LogReplayLink::playbackPercentCompleteChanged);
    QSignalSpy seconds(link, &LogReplayLink::currentLogTimeSecs);
    link->movePlayhead(requested);
    // Reports come back in order: the second pause's report follows all of the move's.
    link->pause();
    // One report comes from the move and one from the explicit pause, after which the move's
    // percentage and time have arrived too.
    QTRY_COMPARE(paused.count(), 2);
    QVERIFY(!seconds.isEmpty());
    QVERIFY(!LinkManager::instance()->connectionsSuspended());
    QCOMPARE(percentSpy.last()[0].toDouble(), percent);
    const quint64 duration = records.last().timestamp - records.first().timestamp;
    // The log time counts from the first record in whole seconds, so it is 0 at the start and the
    // log's length at the end.
    QCOMPARE(seconds.last()[0].toUInt(), quint32(percent == 100.0 ? duration / 1000000 : 0));

    // Paused: play() goes on from the new position.
    const qsizetype delivered = observer.frames.size();
    QSignalSpy started(link, &LogReplayLink::playbackStarted);
    link->play();
    QVERIFY(started.wait(30000));
    QVERIFY(observer.waitForFrames(delivered + 1));
    // The observer's list goes on growing across the move, so the old count is the index of the
    // first new frame.
    QCOMPARE(observer.frames[delivered], records[nextFrame].frame);
}

void tst_LogReplayLink::playheadMovesToTheWantedTime_data()
{
    QTest::addColumn<bool>("denseFirst");
    QTest::newRow("most bytes early") << true;
    QTest::newRow("most bytes late") << false;
}

void tst_LogReplayLink::playheadMovesToTheWantedTime()
{
    QFETCH(bool, denseFirst);
    // 150 frames in one burst and 8 frames 40 ms apart: the byte half of the file lies at one end
    // of the log's time.
    const auto sparse = [denseFirst](int i) { return denseFirst ? i >= 150 : i < 8; };
    QList<QByteArray> frames;
    QList<int> gaps;
    for (int i = 0; i < 158; i++) {
        frames << Tlog::heartbeat(uint8_t(i));
        // The gap goes on both sides of a sparse frame. Either way eight gaps of 40 ms make a log
        // of about 320 ms, with the rest of the frames at one end. Half the bytes then lie near 0
        // or near 100 percent of the time, so a position chosen by bytes would miss the wanted 50.
        gaps << (i > 0 && (sparse(i) || sparse(i - 1)) ? 40 : 0);
    }
    const QString path = Tlog::Recorder(_vehicles, _telemetryDir()).record(frames, gaps);
    QVERIFY(!path.isEmpty());
    const QList<Tlog::Record> records = Tlog::records(Tlog::readFile(path));
    QCOMPARE(records.size(), 158);
    const double duration = double(records.last().timestamp - records.first().timestamp);

    LogReplayLink* link = _start(path);
    QVERIFY(link);
    QSignalSpy paused(link, &LogReplayLink::playbackPaused);
    link->pause();
    QVERIFY(paused.wait(30000));
    QSignalSpy percentSpy(link, &LogReplayLink::playbackPercentCompleteChanged);
    link->movePlayhead(50);
    link->pause();
    QTRY_COMPARE(paused.count(), 2);
    // One move gives one percentage report, with no intermediate positions from the search.
    QCOMPARE(percentSpy.count(), 1);
    const double reached = percentSpy.last()[0].toDouble();
    // The first frame not before the wanted time: less than one sparse gap past it.
    double nearest = 100;
    // Works out the expected position independently from the stamps: the smallest percentage that
    // is not below 50. The last record is at 100, which is why that is the starting value.
    for (const Tlog::Record& record : records) {
        const double at = double(record.timestamp - records.first().timestamp) / duration * 100;
        if (at >= 50) {
            nearest = std::min(nearest, at);
        }
    }
    // The tolerance allows for rounding only; on a log of 320 ms it is about 3 microseconds.
    QVERIFY2(std::abs(reached - nearest) < 0.001,
        qPrintable(QStringLiteral("at %1 %, the first frame after 50 % is at %2 %").arg(reached).arg(nearest)));
}

void tst_LogReplayLink::damagedFrameSkippedNextKeepsItsSlot()
{
    const QString recorded = _recordHeartbeats(5, 80);
    QList<Tlog::Record> records = Tlog::records(Tlog::readFile(recorded));
    QCOMPARE(records.size(), 5);
    // Kept from before the damage, to compare frames and times with what was recorded.
    const QList<Tlog::Record> original = records;
    // A payload byte of the third frame: its checksum fails.
    records[2].frame[12] = char(records[2].frame[12] ^ 0x5A);
    const QString path = _writeLog(QStringLiteral("damaged.tlog"), Tlog::compose(records));

    LogReplayLink* link = _start(path);
    QVERIFY(link);
    Tlog::Observer observer(link);
    QSignalSpy atEnd(link, &LogReplayLink::playbackAtEnd);
    QVERIFY(atEnd.wait(30000));
    QCOMPARE(observer.frames.size(), 4);
    // The damaged record is missing from what is seen, so from here on the observer is one index
    // behind the log.
    QCOMPARE(observer.frames[2], original[3].frame);
    QCOMPARE(observer.frames[3], original[4].frame);
    // Delivered at its own recorded time, not at the damaged frame's.
    const double expected = double(original[3].timestamp - original[0].timestamp) / 1000.0;
    // With gaps of 80 ms this frame is due about 240 ms after the first. The damaged frame's slot
    // would be at 160 ms, below the 200 ms that _paced asks for.
    const double actual = double(observer.times[2] - observer.times[0]);
    QVERIFY2(_paced(actual, expected),
        qPrintable(QStringLiteral("%1 ms after the first, expected %2 ms").arg(actual).arg(expected)));
}

void tst_LogReplayLink::timeGoingBackwardsNeverStalls()
{
    // The recorded gaps do not matter, as the stamps are rewritten below.
    const QString recorded = _recordHeartbeats(7, 0);
    QList<Tlog::Record> records = Tlog::records(Tlog::readFile(recorded));
    QCOMPARE(records.size(), 7);
    // The recording machine's clock was set back ten seconds after the second frame, behind the
    // start of the log; the frames after the step lie 2.6 s apart, the last one past the start.
    const quint64 start = records[0].timestamp;
    // The second frame lies 60 ms after the start, the last one before the clock steps back.
    records[1].timestamp = start + 60000;
    for (int i = 2; i < 7; i++) {
        // Counted from the start, records 2 to 6 lie at -10, -7.4, -4.8, -2.2 and +0.4 seconds.
        records[i].timestamp = start - 10000000 + quint64(i - 2) * 2600000;
    }
    const QString path = _writeLog(QStringLiteral("backwards.tlog"), Tlog::compose(records));

    LogReplayLink* link = _start(path);
    QVERIFY(link);
    link->setPlaybackSpeed(10);
    Tlog::Observer observer(link);
    QSignalSpy percent(link, &LogReplayLink::playbackPercentCompleteChanged);
    // At speed 10 the whole log needs a little over one second, so five seconds leave room for a
    // slow machine.
    QVERIFY(observer.waitForFrames(7, 5000));
    // The frame behind the step is due at once, and the frames after it keep their own gaps.
    // A stall would wait out the ten seconds the clock went back: a second at this speed.
    QVERIFY2(observer.times[2] - observer.times[1] <= 300, qPrintable(QString::number(observer.times[2])));
    for (int i = 3; i < 7; i++) {
        const double since = double(observer.times[i] - observer.times[2]);
        // The 2.6 s gaps become 260 ms at this speed, counted from the first frame after the step;
        // the last one is due 1040 ms after it.
        QVERIFY2(_paced(since, 260.0 * (i - 2)), qPrintable(QStringLiteral("frame %1: %2 ms").arg(i).arg(since)));
    }
    // The log measures 0.4 s from first to last record, so a stamp ten seconds before the start
    // would come out at -2500 percent if it were passed on raw.
    for (const QList<QVariant>& report : std::as_const(percent)) {
        QVERIFY(report[0].toDouble() >= 0 && report[0].toDouble() <= 100);
    }
}

void tst_LogReplayLink::recordStampedOutsideTheLogSkipped_data()
{
    QTest::addColumn<qint64>("offsetUsecs");
    QTest::addColumn<int>("badRecords");
    const qint64 year = qint64(365) * 24 * 3600 * 1000000;
    QTest::newRow("a year after the end") << year << 1;
    QTest::newRow("a year before the start") << -year << 1;
    // The smallest value is a marker and not an offset: the test turns it into a stamp of 0.
    QTest::newRow("at the epoch") << std::numeric_limits<qint64>::min() << 1;
    QTest::newRow("three records, one notice") << year << 3;
}

// Playback once stopped without a word at a record stamped far away from the log's own time.
void tst_LogReplayLink::recordStampedOutsideTheLogSkipped()
{
    QFETCH(qint64, offsetUsecs);
    QFETCH(int, badRecords);
    const QString recorded = _recordHeartbeats(30, 2);
    QList<Tlog::Record> records = Tlog::records(Tlog::readFile(recorded));
    QCOMPARE(records.size(), 30);
    QList<QByteArray> expected;
    for (int i = 0; i < records.size(); i++) {
        // One bad record means index 15; three mean 15, 18 and 21, with two good ones after each,
        // so playback has to recover several times.
        const bool bad = i >= 15 && i < 15 + badRecords * 3 && (i - 15) % 3 == 0;
        if (!bad) {
            expected << records[i].frame;
            continue;
        }
        // The marker is handled before the addition, which it would overflow. The sum is done in
        // signed numbers so that an offset of minus a year works.
        records[i].timestamp = offsetUsecs == std::numeric_limits<qint64>::min()
            ? 0
            : quint64(qint64(records[i].timestamp) + offsetUsecs);
    }
    const QString path = _writeLog(QStringLiteral("stamped.tlog"), Tlog::compose(records));

    LogReplayLink* link = _start(path);
    QVERIFY(link);
    Tlog::Observer observer(link);
    QSignalSpy errors(link, &LinkInterface::communicationError);
    QSignalSpy atEnd(link, &LogReplayLink::playbackAtEnd);
    // Covers a single warning. A second notice for the three-record row would fail the test as an
    // unexpected warning.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Error: ")));
    QVERIFY(atEnd.wait(30000));
    // The good frames have to arrive complete and in order: 29 of the 30, or 27 when three are
    // bad.
    QCOMPARE(observer.frames, expected);
    QCOMPARE(errors.count(), 1);
    QVERIFY2(errors[0][1].toString().contains(QLatin1String("outside the log; playback goes on")),
        qPrintable(errors[0][1].toString()));
}

void tst_LogReplayLink::trailingIncompleteFrameDeliveredLast()
{
    const QString recorded = _recordHeartbeats(3, 20);
    const QList<Tlog::Record> records = Tlog::records(Tlog::readFile(recorded));
    QCOMPARE(records.size(), 3);
    // Only the first ten bytes of a heartbeat, stored below with a proper stamp of its own 20 ms
    // after the last record, as if recording had stopped in the middle of a frame.
    const QByteArray partial = Tlog::heartbeat(9).left(10);
    const QString path = _writeLog(QStringLiteral("trailing.tlog"),
        Tlog::compose(records) + Tlog::stamp(records.last().timestamp + 20000) + partial);

    QSignalSpy messages(MAVLinkProtocol::instance(), &MAVLinkProtocol::messageReceived);
    LogReplayLink* link = _start(path);
    QVERIFY(link);
    Tlog::Observer observer(link);
    QSignalSpy atEnd(link, &LogReplayLink::playbackAtEnd);
    QVERIFY(atEnd.wait(30000));
    // The incomplete bytes are passed on as a fourth delivery, but the protocol can decode only
    // the three whole frames.
    QCOMPARE(observer.frames.size(), 4);
    QCOMPARE(observer.frames[3], partial);
    QCOMPARE(messages.count(), 3);

    // Played again, the first frame is not swallowed by the incomplete one before it.
    link->play();
    QVERIFY(atEnd.wait(30000));
    QCOMPARE(observer.frames.size(), 8);
    // Had the parser kept the ten bytes from the first pass, it would have taken the next
    // heartbeat for their continuation and the count would stay below 6.
    QCOMPARE(messages.count(), 6);
}

void tst_LogReplayLink::disconnectClosesTheFile()
{
    const QString path = _recordHeartbeats(4, 30);
    LinkManager* manager = LinkManager::instance();
    LogReplayLink* link = _start(path);
    QVERIFY(link);
    // The manager drops the link on disconnection, and this pointer keeps it alive so that it can
    // be connected again below.
    const SharedLinkInterfacePtr keep = manager->sharedPointerForLink(link);
    QSignalSpy connected(link, &LinkInterface::connected);
    QVERIFY(connected.wait(30000));
    // Checked while connected, so that the 0 after the disconnection means the file was closed and
    // not that it was never found.
    QCOMPARE(_openDescriptors(path), 1);

    QSignalSpy disconnected(link, &LinkInterface::disconnected);
    link->disconnect();
    QVERIFY(disconnected.wait(30000));
    QCOMPARE(_openDescriptors(path), 0);
    QVERIFY(!manager->containsLink(link));

    // The same log loads again, on the same link and on a new one.
    QSignalSpy errors(link, &LinkInterface::communicationError);
    // The link can be reused although the manager no longer holds it; the error spy makes sure
    // that the reopening raised no complaint.
    QVERIFY(link->connect());
    QVERIFY(connected.wait(30000));
    QCOMPARE(errors.count(), 0);
    link->disconnect();
    QVERIFY(disconnected.wait(30000));
    LogReplayLink* again = _start(path);
    QVERIFY(again);
    QSignalSpy connectedAgain(again, &LinkInterface::connected);
    QVERIFY(connectedAgain.wait(30000));
}

void tst_LogReplayLink::connectingTwiceWarns()
{
    const QString path = _recordHeartbeats(4, 30);
    LogReplayLink* link = _start(path);
    QVERIFY(link);
    QSignalSpy connected(link, &LinkInterface::connected);
    QVERIFY(connected.wait(30000));
    // The second connect is expected to print this; unannounced, it would count as a failure.
    QTest::ignoreMessage(QtWarningMsg, "Already connected");
    // Connecting again is reported as success, but must not open the log a second time or signal
    // connected again.
    QVERIFY(link->connect());
    // Reports come back in the order the worker ran the calls.
    QSignalSpy paused(link, &LogReplayLink::playbackPaused);
    // Serves as a marker: once its report is here, any report caused by the second connect has
    // come in as well, so the count of one is final.
    link->pause();
    QVERIFY(paused.wait(30000));
    QVERIFY(link->isConnected());
    QCOMPARE(connected.count(), 1);
}

void tst_LogReplayLink::realRecordedLogReplaysIntact()
{
    // Telemetry framed by an independent implementation, recorded by ours in chunks 30 ms apart.
    const QByteArray stream = Tlog::readFile(QStringLiteral(KVX_TESTDATA_DIR "/mavlink/telemetry-4MB.bin"));
    QVERIFY(!stream.isEmpty());
    // The test splits the stream on parser channel 15 and starts it from idle, so that bytes left
    // there by earlier use cannot distort the first frame.
    mavlink_get_channel_status(15)->parse_state = MAVLINK_PARSE_STATE_IDLE;
    QList<QByteArray> frames;
    qsizetype start = 0;
    mavlink_message_t message;
    for (qsizetype i = 0; i < stream.size() && frames.size() < 3000; i++) {
        // A parser that is idle, or not yet initialised, before a byte is fed has no frame open,
        // so this byte may be the start of one. Bytes between frames keep moving the start
        // forward.
        if (mavlink_get_channel_status(15)->parse_state <= MAVLINK_PARSE_STATE_IDLE) {
            start = i;
        }
        if (mavlink_parse_byte(15, uint8_t(stream[i]), &message, nullptr)) {
            // The byte that completes a frame belongs to it, hence the +1: a start of 0 and an end
            // at index 20 give 21 bytes.
            frames << stream.mid(start, i + 1 - start);
        }
    }
    QCOMPARE(frames.size(), 3000);
    QList<QByteArray> chunks;
    QList<int> gaps;
    // Six chunks of 500 frames. The inner loop has no bound of its own and relies on the check
    // above for exactly 3000 frames.
    for (qsizetype i = 0; i < frames.size(); i += 500) {
        QByteArray chunk;
        for (qsizetype j = i; j < i + 500; j++) {
            chunk += frames[j];
        }
        chunks << chunk;
        gaps << 30;
    }
    const QString path = Tlog::Recorder(_vehicles, _telemetryDir()).record(chunks, gaps);
    QVERIFY(!path.isEmpty());

    QSignalSpy messages(MAVLinkProtocol::instance(), &MAVLinkProtocol::messageReceived);
    LogReplayLink* link = _start(path);
    QVERIFY(link);
    link->setPlaybackSpeed(10);
    Tlog::Observer observer(link);
    QSignalSpy atEnd(link, &LogReplayLink::playbackAtEnd);
    // The log is about 150 ms long and plays at ten times its pace, so the limit is there for the
    // work of delivering 3000 frames.
    QVERIFY(atEnd.wait(10000));
    // The frames went into the recorder 500 at a time but have to come out one by one. The sizes
    // are compared first because two numbers tell more on failure than two long lists.
    QCOMPARE(observer.frames.size(), frames.size());
    QCOMPARE(observer.frames, frames);
    QCOMPARE(messages.count(), frames.size());
}

// Runs on a QCoreApplication: the spies and the signals queued from the worker need an event loop,
// but nothing here needs a display.
QTEST_GUILESS_MAIN(tst_LogReplayLink)
#include "tst_LogReplayLink.moc"
