// Telemetry log recording: the record format, the file names, the save rules, empty and
// suppressed recordings, recovery at start, the save directory messages and the signing key.

#include "CommsTestHelpers.h"
#include "KVXTemporaryFile.h"
#include "LinkManager.h"
#include "MAVLinkProtocol.h"
#include "TestLink.h"
#include "msgs/heartbeat.h"
#include "msgs/setup_signing.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QTimer>
#include <QtCore/QtEndian>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

// Drives telemetry recording in MAVLinkProtocol from the outside: frames go in through a TestLink,
// and the outcome is read from two directories, the temporary one with *.mavlink files and the
// Telemetry one with *.tlog files. The first heartbeat opens a temporary file, later traffic is
// appended to it, and removing the last vehicle closes it, after which it is saved, dropped or
// kept. The protocol object, the settings and the temporary directory are shared by the whole
// process, so init() puts them into a known state before each test function and cleanup() clears
// what the function left behind.
class tst_MAVLinkProtocolTelemetryLog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void recordFormat();
    void recordingReachesTheFileAtTheNextFlush();
    void recordingHandedOverAtEveryFlushTick();
    void recordedFramesAsReceivedWhateverTheChunks_data();
    void recordedFramesAsReceivedWhateverTheChunks();
    void saveRules_data();
    void saveRules();
    void emptyRecordingLeavesNoFile();
    void nothingWrittenWithPersistenceDisabled();
    void nothingRecordedDuringReplay();
    void sameSecondGetsSuffix();
    void leftoverRecordingsRecoveredAtStart();
    void saveDirectoryNotSet();
    void saveDirectoryMissingKeepsTheRecording();
    void receivedSetupSigningKeyZeroed();
    void sentSetupSigningKeyZeroed();
    void scrubLeavesOtherBytesAlone();

private:
    static QByteArray _heartbeat(uint8_t seq, bool armed = false, uint8_t sysid = 1);
    static QByteArray _setupSigning(uint8_t seq);
    // Lists recordings still open as well as finished ones that could not be saved, since both
    // stay in the temporary directory under the same extension.
    QStringList _tempLogs() const;
    QStringList _savedLogs() const;
    // The bytes of the one log the recording saved; empty when there is not exactly one.
    QByteArray _onlySavedLog() const;
    QString _telemetryDir() const { return _saveDir->path() + QStringLiteral("/Telemetry"); }
    void _endRecording();
    // (timestamp, frame or chunk) pairs; frames are cut by their own length.
    static QList<QPair<quint64, QByteArray>> _records(const QByteArray& log);

    // This and the vehicle source are installed by address in initTestCase(), so they must live as
    // long as the test object.
    TestLinkFactory _factory;
    FakeVehicleSource _vehicles;
    // Not reset in cleanup(): the assignment in init() destroys the previous directory together
    // with its logs, so no saved log carries over into the next test function.
    std::unique_ptr<QTemporaryDir> _saveDir;
    std::unique_ptr<RecordingAppBackend> _app;
    std::shared_ptr<TestLink> _link;
};

QByteArray tst_MAVLinkProtocolTelemetryLog::_heartbeat(uint8_t seq, bool armed, uint8_t sysid)
{
    mavlink_heartbeat_t heartbeat {};
    heartbeat.type = 2;
    heartbeat.autopilot = 12;
    // The armed state is the bit with value 128: an armed heartbeat carries 128 | 1 = 129 and an
    // unarmed one 1.
    heartbeat.base_mode = armed ? 128 | 1 : 1;
    heartbeat.mavlink_version = 3;
    return CommsTest::frame(MAVLINK_MSG_ID_HEARTBEAT, heartbeat, seq, sysid);
}

QByteArray tst_MAVLinkProtocolTelemetryLog::_setupSigning(uint8_t seq)
{
    mavlink_setup_signing_t setupSigning {};
    setupSigning.initial_timestamp = 123456789;
    setupSigning.target_system = 1;
    setupSigning.target_component = 1;
    // With 32 equal, non-zero bytes as the key, a plain search for 0xA5 shows whether the key
    // reached a log.
    std::memset(setupSigning.secret_key, 0xA5, sizeof(setupSigning.secret_key));
    return CommsTest::frame(MAVLINK_MSG_ID_SETUP_SIGNING, setupSigning, seq, 255, 190);
}

void tst_MAVLinkProtocolTelemetryLog::initTestCase()
{
    initCommsTestProcess();
    LinkFactory::install(&_factory);
    VehicleCountSource::install(&_vehicles);
    MAVLinkProtocol::instance()->init();
}

void tst_MAVLinkProtocolTelemetryLog::init()
{
    _app = std::make_unique<RecordingAppBackend>();
    _saveDir = std::make_unique<QTemporaryDir>();
    CommsTest::setAppSetting(QStringLiteral("savePath"), _saveDir->path());
    // Nothing in this class creates the Telemetry directory at this point; it has to exist as a
    // result of setting the save path.
    QVERIFY(QDir(_telemetryDir()).exists());
    CommsTest::setAppSetting(QStringLiteral("telemetrySave"), true);
    // Unarmed flights are not saved by default here, so a test that expects a saved log either
    // sends an armed heartbeat or turns this setting on.
    CommsTest::setAppSetting(QStringLiteral("telemetrySaveNotArmed"), false);
    CommsTest::setAppSetting(QStringLiteral("disableAllPersistence"), false);
    // The tests count the files in the temporary directory, so a recording left by an earlier run
    // would spoil their numbers.
    MAVLinkProtocol::instance()->deleteTempLogFiles();
    // There must be a vehicle to remove: with a count of 0 _endRecording() does nothing and the
    // recording stays open.
    _vehicles.count = 1;
    _link = CommsTest::connectTestLink(QStringLiteral("Vehicle"));
    QVERIFY(_link);
}

void tst_MAVLinkProtocolTelemetryLog::cleanup()
{
    // Closes a recording that a failed check left open. After a test that ended its own recording
    // the count is already 0 and this does nothing.
    _endRecording();
    // The suspension is held by the shared protocol object; left on, it would keep the following
    // tests from recording.
    MAVLinkProtocol::instance()->suspendLogForReplay(false);
    _link.reset();
    CommsTest::cleanUpLinks();
    MAVLinkProtocol::instance()->deleteTempLogFiles();
    // Goes last because ending a recording, above, can still show a message through the backend.
    _app.reset();
}

void tst_MAVLinkProtocolTelemetryLog::_endRecording()
{
    // The recording ends when the last vehicle goes, so the count has to be brought all the way
    // down to 0.
    while (_vehicles.count > 0) {
        _vehicles.removeVehicle();
    }
}

QStringList tst_MAVLinkProtocolTelemetryLog::_tempLogs() const
{
    return QDir(KVXTemporaryFile::temporaryDirectory()).entryList({ QStringLiteral("*.mavlink") }, QDir::Files);
}

QStringList tst_MAVLinkProtocolTelemetryLog::_savedLogs() const
{
    return QDir(_telemetryDir()).entryList({ QStringLiteral("*.tlog") }, QDir::Files, QDir::Name);
}

QByteArray tst_MAVLinkProtocolTelemetryLog::_onlySavedLog() const
{
    const QStringList saved = _savedLogs();
    // Several logs give the same empty result as none, so a caller that checks for content also
    // checks that exactly one file was saved.
    if (saved.size() != 1) {
        return QByteArray();
    }
    QFile file(_telemetryDir() + QLatin1Char('/') + saved.first());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QList<QPair<quint64, QByteArray>> tst_MAVLinkProtocolTelemetryLog::_records(const QByteArray& log)
{
    QList<QPair<quint64, QByteArray>> records;
    qsizetype pos = 0;
    // A tail of 8 bytes or fewer has no room for a frame after the timestamp and yields no record.
    while (pos + 8 < log.size()) {
        const quint64 timestamp = qFromBigEndian<quint64>(log.constData() + pos);
        pos += 8;
        const auto magic = uint8_t(log[pos]);
        const qsizetype payloadLength = uint8_t(log[pos + 1]);
        qsizetype length = 0;
        // A MAVLink 2 frame has a 10-byte header and a 2-byte checksum around its payload, plus a
        // 13-byte signature when flagged. A 9-byte heartbeat payload thus makes 21 bytes unsigned
        // and 34 signed.
        if (magic == MAVLINK_STX) {
            length = payloadLength + 12 + ((uint8_t(log[pos + 2]) & MAVLINK_IFLAG_SIGNED) ? 13 : 0);
        } else if (magic == MAVLINK_STX_MAVLINK1) {
            // MAVLink 1 has a 6-byte header and a 2-byte checksum, so the same 9-byte payload
            // makes 17 bytes.
            length = payloadLength + 8;
        } else {
            // Without a known start byte the next record cannot be located. The records found so
            // far are returned, and the callers notice the loss by their number or total size.
            break;
        }
        // mid() stops at the end of the data, so a frame that is cut off gives a shorter record
        // and ends the loop.
        records.append({ timestamp, log.mid(pos, length) });
        pos += length;
    }
    return records;
}

void tst_MAVLinkProtocolTelemetryLog::recordFormat()
{
    // Records carry microseconds since the epoch, hence the factor of 1000 on the millisecond
    // clock.
    const quint64 before = quint64(QDateTime::currentMSecsSinceEpoch()) * 1000;
    // The heartbeat that opens the file is not itself recorded.
    _link->receive(_heartbeat(0));
    QCOMPARE(_tempLogs().size(), 1);
    const QByteArray received = _heartbeat(1, true);
    _link->receive(received);
    // Outgoing traffic belongs in the log too. System 255 and sequence 7 make this frame differ
    // from the received one, so a mix-up of the two would show.
    const QByteArray sent = _heartbeat(7, false, 255);
    _link->sendBytes(reinterpret_cast<const uint8_t*>(sent.constData()), uint16_t(sent.size()));
    _endRecording();
    const quint64 after = quint64(QDateTime::currentMSecsSinceEpoch()) * 1000;

    QCOMPARE(_tempLogs().size(), 0);
    const QStringList saved = _savedLogs();
    QCOMPARE(saved.size(), 1);
    QVERIFY2(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d-\\d\\d\\.tlog$").match(saved.first()).hasMatch(),
        qPrintable(saved.first()));
    QFile file(_telemetryDir() + QLatin1Char('/') + saved.first());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray log = file.readAll();
    // Each record is an 8-byte timestamp and the bare frame, with no file header and no
    // separators: two 21-byte frames would give 29 + 29 = 58 bytes.
    QCOMPARE(log.size(), 8 + received.size() + 8 + sent.size());
    const auto records = _records(log);
    QCOMPARE(records.size(), 2);
    QCOMPARE(records[0].second, received);
    QCOMPARE(records[1].second, sent);
    for (const auto& record : records) {
        // The time is taken in whole milliseconds and then scaled, so the last three digits are
        // zero.
        QCOMPARE(record.first % 1000, quint64(0));
        QVERIFY(record.first >= before - 1000 && record.first <= after);
    }
}

// The recording was once buffered until it closed: a killed process left an empty file.
void tst_MAVLinkProtocolTelemetryLog::recordingReachesTheFileAtTheNextFlush()
{
    // Opens the file without adding a record, so the size checked below is that of a single
    // record.
    _link->receive(_heartbeat(0));
    const QStringList temp = _tempLogs();
    QCOMPARE(temp.size(), 1);
    const QString path = QDir(KVXTemporaryFile::temporaryDirectory()).filePath(temp.first());
    const QByteArray received = _heartbeat(1, true);
    // The flush timer's tick bounds how long a message waits (the next test checks its interval); the
    // wait is on the tick, not on the clock, so a loaded machine cannot fail it.
    QSignalSpy tick(MAVLinkProtocol::instance()->logFlushTimer(), &QTimer::timeout);
    _link->receive(received);
    // wait() returns after the event loop has finished delivering the tick, so whatever the
    // protocol does directly in answer to it is done by then.
    QVERIFY(tick.wait(10000));
    // What another reader of the file sees, as after a kill.
    QCOMPARE(QFileInfo(path).size(), qint64(8 + received.size()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The first 8 bytes are the timestamp, whose value the test cannot know in advance.
    QCOMPARE(file.readAll().mid(8), received);
}

// The recording is held in memory between writes; the flush timer is what bounds how long, so a
// crash loses less than a second. Every tick must leave nothing held back.
void tst_MAVLinkProtocolTelemetryLog::recordingHandedOverAtEveryFlushTick()
{
    _link->receive(_heartbeat(0));
    const QStringList temp = _tempLogs();
    QCOMPARE(temp.size(), 1);
    const QString path = QDir(KVXTemporaryFile::temporaryDirectory()).filePath(temp.first());
    const QTimer* const timer = MAVLinkProtocol::instance()->logFlushTimer();
    QVERIFY(timer->isActive());
    // A single-shot timer would flush the first message and leave later ones in memory.
    QVERIFY(!timer->isSingleShot());
    QVERIFY(timer->interval() <= MAVLinkProtocol::logFlushIntervalMsecs);

    QByteArray expected;
    // The file is read again after each tick and must hold everything so far: one frame after the
    // first round, three after the last.
    for (uint8_t seq = 1; seq <= 3; seq++) {
        const QByteArray received = _heartbeat(seq, true);
        _link->receive(received);
        expected += received;
        QSignalSpy tick(timer, &QTimer::timeout);
        // Four intervals are only the upper limit for a slow machine; the wait ends at the first
        // tick.
        QVERIFY(tick.wait(MAVLinkProtocol::logFlushIntervalMsecs * 4));
        // What another reader of the file sees, as after a kill.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const auto records = _records(file.readAll());
        QByteArray frames;
        for (const auto& record : records) {
            frames += record.second;
        }
        QCOMPARE(frames, expected);
    }
}

void tst_MAVLinkProtocolTelemetryLog::recordedFramesAsReceivedWhateverTheChunks_data()
{
    // The number of bytes handed over per receive() call; 0 stands for the whole stream in one
    // call.
    QTest::addColumn<qsizetype>("chunk");
    QTest::newRow("byte by byte") << qsizetype(1);
    QTest::newRow("13 bytes") << qsizetype(13);
    QTest::newRow("a transport's read") << qsizetype(1024);
    QTest::newRow("all at once") << qsizetype(0);
}

// A flight's stream (more than a write block of it): every message emitted after the
// heartbeat that opened the recording is recorded, in order, as the very bytes it came in, however
// the stream was cut; garbage and broken frames between them are not.
void tst_MAVLinkProtocolTelemetryLog::recordedFramesAsReceivedWhateverTheChunks()
{
    QFETCH(qsizetype, chunk);
    QFile source(QStringLiteral(KVX_TESTDATA_DIR "/mavlink/telemetry-4MB.bin"));
    QVERIFY(source.open(QIODevice::ReadOnly));
    // With their timestamps the records fill a write block and go on into the next.
    const QByteArray stream = source.read(MAVLinkProtocol::logBlockBytes);
    // A shorter test file would still pass the checks below but no longer reach the second write
    // block, so its size is checked first.
    QCOMPARE(stream.size(), MAVLinkProtocol::logBlockBytes);
    // Makes the log get saved whether or not the stream contains an armed heartbeat.
    CommsTest::setAppSetting(QStringLiteral("telemetrySaveNotArmed"), true);

    // The spy has to be in place before the first byte: its list of messages is what the records
    // are compared with, index by index.
    QSignalSpy messages(MAVLinkProtocol::instance(), &MAVLinkProtocol::messageReceived);
    const qsizetype step = chunk > 0 ? chunk : stream.size();
    for (qsizetype pos = 0; pos < stream.size(); pos += step) {
        _link->receive(stream.mid(pos, step));
    }
    // Messages ahead of the first heartbeat arrive while no file is open, and the heartbeat itself
    // only opens it, so recording starts one message after this index.
    qsizetype firstHeartbeat = -1;
    for (qsizetype i = 0; i < messages.size() && firstHeartbeat < 0; i++) {
        if (messages[i][1].value<mavlink_message_t>().msgid == MAVLINK_MSG_ID_HEARTBEAT) {
            firstHeartbeat = i;
        }
    }
    QVERIFY(firstHeartbeat >= 0);
    _endRecording();

    const QByteArray log = _onlySavedLog();
    QVERIFY(!log.isEmpty());
    const auto records = _records(log);
    // With 100 messages and the first heartbeat at index 4, messages 5 to 99 are recorded: 100 - 4
    // - 1 = 95.
    QCOMPARE(records.size(), messages.size() - firstHeartbeat - 1);
    qsizetype recordedBytes = 0;
    qsizetype pos = 0;
    for (qsizetype i = 0; i < records.size(); i++) {
        const QByteArray& frame = records[i].second;
        const mavlink_message_t message = messages[firstHeartbeat + 1 + i][1].value<mavlink_message_t>();
        QCOMPARE(uint8_t(frame[1]), message.len);
        // The search starts where the previous frame ended, so a record that is out of order or
        // written twice is not matched against bytes already used.
        const qsizetype at = stream.indexOf(frame, pos);
        QVERIFY2(at >= 0, qPrintable(QStringLiteral("record %1 is not in the stream after %2").arg(i).arg(pos)));
        pos = at + frame.size();
        recordedBytes += 8 + frame.size();
    }
    // Nothing but whole records.
    QCOMPARE(log.size(), recordedBytes);
}

void tst_MAVLinkProtocolTelemetryLog::saveRules_data()
{
    QTest::addColumn<bool>("armed");
    QTest::addColumn<bool>("telemetrySave");
    QTest::addColumn<bool>("saveNotArmed");
    QTest::addColumn<bool>("saved");
    // The rows follow one rule: saved when telemetrySave is on and the flight was either armed or
    // allowed unarmed. Both settings on their own are not enough, as the second and the last row
    // show.
    QTest::newRow("armed") << true << true << false << true;
    QTest::newRow("never armed") << false << true << false << false;
    QTest::newRow("never armed, saved anyway") << false << true << true << true;
    QTest::newRow("armed, saving off") << true << false << false << false;
    QTest::newRow("saving off wins over not-armed") << false << false << true << false;
}

void tst_MAVLinkProtocolTelemetryLog::saveRules()
{
    QFETCH(bool, armed);
    QFETCH(bool, telemetrySave);
    QFETCH(bool, saveNotArmed);
    QFETCH(bool, saved);
    // Has to be set before the heartbeats below. Of these the first opens the file, the second may
    // be armed and the third is unarmed again, so having been armed once is enough.
    CommsTest::setAppSetting(QStringLiteral("telemetrySave"), telemetrySave);
    CommsTest::setAppSetting(QStringLiteral("telemetrySaveNotArmed"), saveNotArmed);
    // Any system's heartbeat counts as armed.
    _link->receive(_heartbeat(0) + _heartbeat(1, armed, 7) + _heartbeat(2));
    _endRecording();
    QCOMPARE(_savedLogs().size(), saved ? 1 : 0);
    // A recording that the rules reject is deleted, not left behind for the next start to recover.
    QCOMPARE(_tempLogs().size(), 0);
}

void tst_MAVLinkProtocolTelemetryLog::emptyRecordingLeavesNoFile()
{
    // The heartbeat is armed, so the save rules would allow this log; it is dropped only because
    // nothing was recorded after the opening.
    _link->receive(_heartbeat(0, true));
    QCOMPARE(_tempLogs().size(), 1);
    _endRecording();
    QCOMPARE(_tempLogs().size(), 0);
    QCOMPARE(_savedLogs().size(), 0);
}

void tst_MAVLinkProtocolTelemetryLog::nothingWrittenWithPersistenceDisabled()
{
    CommsTest::setAppSetting(QStringLiteral("disableAllPersistence"), true);
    // Two heartbeats, since one would at most open a file: with persistence enabled this input
    // would give a saved log with one record.
    _link->receive(_heartbeat(0, true) + _heartbeat(1, true));
    QCOMPARE(_tempLogs().size(), 0);
    _endRecording();
    QCOMPARE(_savedLogs().size(), 0);
}

void tst_MAVLinkProtocolTelemetryLog::nothingRecordedDuringReplay()
{
    // Has to precede the heartbeats, because the first of them would open a file. cleanup() lifts
    // the suspension again.
    MAVLinkProtocol::instance()->suspendLogForReplay(true);
    _link->receive(_heartbeat(0, true) + _heartbeat(1, true));
    QCOMPARE(_tempLogs().size(), 0);
    _endRecording();
    QCOMPARE(_savedLogs().size(), 0);
}

void tst_MAVLinkProtocolTelemetryLog::sameSecondGetsSuffix()
{
    // The names of this second and the next ones are taken already.
    const QDateTime now = QDateTime::currentDateTime();
    QStringList taken;
    // Three consecutive seconds are blocked because the clock may move on between here and the
    // naming of the log.
    for (int s = 0; s < 3; s++) {
        taken << now.addSecs(s).toString(QStringLiteral("yyyy-MM-dd hh-mm-ss"));
        QFile f(_telemetryDir() + QLatin1Char('/') + taken.last() + QStringLiteral(".tlog"));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    _link->receive(_heartbeat(0, true) + _heartbeat(1, true));
    _endRecording();
    const QStringList saved = _savedLogs();
    // The three files made above and the new log: none of the existing ones was replaced.
    QCOMPARE(saved.size(), 4);
    bool suffixed = false;
    // Which of the three seconds the log got is unknown, so a suffix on any of them will do.
    for (const QString& name : taken) {
        suffixed = suffixed || saved.contains(name + QStringLiteral(".1.tlog"));
    }
    QVERIFY2(suffixed, qPrintable(saved.join(QLatin1Char(','))));
}

void tst_MAVLinkProtocolTelemetryLog::leftoverRecordingsRecoveredAtStart()
{
    const QString directory = KVXTemporaryFile::temporaryDirectory();
    {
        // The inner scope matters: both files are closed, and their content written out, before
        // recovery looks at them.
        QFile leftover(directory + QStringLiteral("/FlightData123456.mavlink"));
        QVERIFY(leftover.open(QIODevice::WriteOnly));
        // One complete record with a zero timestamp, which recovery must carry over unchanged.
        leftover.write(QByteArray(8, '\0') + _heartbeat(5, true));
        // An empty leftover must vanish without becoming a log, or _onlySavedLog() below would
        // find two.
        QFile empty(directory + QStringLiteral("/FlightData654321.mavlink"));
        QVERIFY(empty.open(QIODevice::WriteOnly));
    }
    MAVLinkProtocol::instance()->recoverTempLogFiles();
    QCOMPARE(_tempLogs().size(), 0);
    QCOMPARE(_onlySavedLog(), QByteArray(8, '\0') + _heartbeat(5, true));
}

void tst_MAVLinkProtocolTelemetryLog::saveDirectoryNotSet()
{
    CommsTest::setAppSetting(QStringLiteral("savePath"), QString());
    _link->receive(_heartbeat(0, true));
    // Told at the start of the recording, not only at its end.
    QCOMPARE(_app->messages, QStringList({ "Unable to save telemetry log. Application save directory is not set." }));
    QCOMPARE(_app->titles, QStringList({ QString() }));
    // Adds a record; with only the opening heartbeat the file would be dropped as empty and there
    // would be nothing to keep.
    _link->receive(_heartbeat(1, true));
    _endRecording();
    // One message from the start, the same one again at the end, and the notice that the recording
    // was kept.
    QCOMPARE(_app->messages.size(), 3);
    QCOMPARE(_app->messages[1], _app->messages[0]);
    QVERIFY(_app->messages[2].contains(QStringLiteral("will be saved at the next start")));
    // The flight is not lost.
    QCOMPARE(_tempLogs().size(), 1);
}

void tst_MAVLinkProtocolTelemetryLog::saveDirectoryMissingKeepsTheRecording()
{
    _link->receive(_heartbeat(0, true) + _heartbeat(1, true));
    // Removed only after the recording has started, so the failure is met at its end.
    QVERIFY(QDir(_telemetryDir()).removeRecursively());
    _endRecording();
    const QString missing
        = QStringLiteral("Unable to save telemetry log. Telemetry save directory \"%1\" does not exist.")
              .arg(_telemetryDir());
    QCOMPARE(_app->messages.first(), missing);
    QCOMPARE(_tempLogs().size(), 1);

    // The next start saves it once the directory is back.
    QVERIFY(QDir().mkpath(_telemetryDir()));
    // Recovery takes the kept file like any leftover, and the temporary copy goes once it is
    // saved.
    MAVLinkProtocol::instance()->recoverTempLogFiles();
    QCOMPARE(_tempLogs().size(), 0);
    QCOMPARE(_savedLogs().size(), 1);
}

void tst_MAVLinkProtocolTelemetryLog::receivedSetupSigningKeyZeroed()
{
    CommsTest::setAppSetting(QStringLiteral("telemetrySaveNotArmed"), true);
    QSignalSpy messageSpy(MAVLinkProtocol::instance(), &MAVLinkProtocol::messageReceived);
    _link->receive(_heartbeat(0, true) + _setupSigning(1));
    // The message still reaches its receivers; only what goes into the log is changed.
    QCOMPARE(messageSpy.count(), 2);
    _endRecording();
    const QByteArray log = _onlySavedLog();
    QVERIFY(!log.isEmpty());
    QVERIFY(!log.contains(QByteArray(32, char(0xA5))));
    const auto records = _records(log);
    QCOMPARE(records.size(), 1);
    QByteArray expected = _setupSigning(1);
    // The expected bytes come from the scrubbing function itself, so this comparison alone could
    // not reveal a faulty result. Parsing the frame below checks it independently.
    MAVLinkProtocol::scrubSigningKeys(expected);
    QCOMPARE(records.first().second, expected);

    // The recorded frame still parses, with the key zero and the rest intact.
    mavlink_get_channel_status(15)->parse_state = MAVLINK_PARSE_STATE_IDLE;
    mavlink_message_t message;
    int parsed = 0;
    for (char c : records.first().second) {
        parsed += mavlink_parse_byte(15, uint8_t(c), &message, nullptr);
    }
    // The results are added up over all bytes, so the frame must be reported exactly once; a
    // checksum not adjusted to the zeroed key would prevent that.
    QCOMPARE(parsed, 1);
    mavlink_setup_signing_t setupSigning;
    mavlink_decode_setup_signing(&message, &setupSigning);
    QCOMPARE(setupSigning.initial_timestamp, uint64_t(123456789));
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(setupSigning.secret_key), 32), QByteArray(32, '\0'));
}

void tst_MAVLinkProtocolTelemetryLog::sentSetupSigningKeyZeroed()
{
    CommsTest::setAppSetting(QStringLiteral("telemetrySaveNotArmed"), true);
    _link->receive(_heartbeat(0, true));
    // Two frames in one send: the key has to be found behind another frame, not just at the start
    // of the buffer.
    const QByteArray chunk = _heartbeat(3, false, 255) + _setupSigning(4);
    _link->sendBytes(reinterpret_cast<const uint8_t*>(chunk.constData()), uint16_t(chunk.size()));
    // The link itself sent the real key.
    QCOMPARE(_link->written.last(), chunk);
    _endRecording();
    // value(0) gives an empty name when nothing was saved; the path is then the directory, and
    // open() fails the test instead of first() failing on an empty list.
    QFile file(_telemetryDir() + QLatin1Char('/') + _savedLogs().value(0));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray log = file.readAll();
    QVERIFY(!log.contains(QByteArray(32, char(0xA5))));
    QByteArray expected = chunk;
    MAVLinkProtocol::scrubSigningKeys(expected);
    // A sent chunk is logged as one record with a single timestamp, so everything after the first
    // 8 bytes is the chunk. _records() expects a timestamp before each frame and would not fit
    // here.
    QCOMPARE(log.mid(8), expected);
}

void tst_MAVLinkProtocolTelemetryLog::scrubLeavesOtherBytesAlone()
{
    // Lacks the last checksum byte, so it is not a complete frame.
    QByteArray truncated = _setupSigning(0);
    truncated.chop(1);
    QByteArray badChecksum = _setupSigning(0);
    // Flips the lowest bit of the last checksum byte, which leaves the length right but the frame
    // invalid.
    badChecksum[badChecksum.size() - 1] = char(badChecksum[badChecksum.size() - 1] ^ 1);
    // The noise begins with the MAVLink 2 start byte, and the space after it reads as a payload
    // length of 32, a frame of 32 + 12 = 44 bytes reaching into the data behind it. The truncated
    // frame comes last so that no byte follows to complete it.
    const QByteArray other = QByteArray("\xFD noise") + _heartbeat(1) + badChecksum + truncated;
    QByteArray scrubbed = other;
    MAVLinkProtocol::scrubSigningKeys(scrubbed);
    QCOMPARE(scrubbed, other);

    // Two frames back to back: the scan must go on after the first key it has zeroed.
    QByteArray two = _setupSigning(0) + _setupSigning(1);
    MAVLinkProtocol::scrubSigningKeys(two);
    QVERIFY(!two.contains(char(0xA5)));
}

// The guiless main provides a QCoreApplication, whose event loop runs the flush timer and the
// spies' waits.
QTEST_GUILESS_MAIN(tst_MAVLinkProtocolTelemetryLog)
#include "tst_MAVLinkProtocolTelemetryLog.moc"
