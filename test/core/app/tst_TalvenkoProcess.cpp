#include "KvxTestPath.h"
#include "SingleInstanceGuard.h"
#include "TestVehicle.h"
#include "mavlink_wire.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>
#include <QtNetwork/QUdpSocket>
#include <QtTest/QTest>

#include <algorithm>
#include <memory>

// The real executable, each run with its own home, configuration and runtime directories so that
// neither the operator's settings nor another run's instance are involved.
class tst_TalvenkoProcess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void simpleBootTestExitsZero_data();
    void simpleBootTestExitsZero();
    void runningInstanceHoldsGuard();
    void logOutputFile();
    void normalBootLogsItsSteps();
    void terminatedDuringBootClosesNormally();
    void bootTestBesideRunningInstance();
    void recordingSurvivesTheEnd_data();
    void recordingSurvivesTheEnd();
    void heartbeatSwitchSurvivesRestart_data();
    void heartbeatSwitchSurvivesRestart();

private:
    std::unique_ptr<QProcess> startTalvenko(const QStringList& arguments);
    QString runtimeDir() const { return _dir->filePath(QStringLiteral("run")); }
    QString configDir() const { return _dir->filePath(QStringLiteral("config")); }
    QString homeDir() const { return _dir->filePath(QStringLiteral("home")); }
    QString guardKeyFile() const;
    QString settingsPath() const
    {
        return QDir(configDir()).filePath(QStringLiteral("Meradon/Talvenko version 4.3.0.ini"));
    }
    QString telemetryDir() const { return _dir->filePath(QStringLiteral("save/Telemetry")); }
    QStringList files(const QString& directory, const QString& pattern) const;
    void writeVehicleLinkSettings(quint16 port);
    // The console log of a run started with consoleLogArguments().
    QString consoleLog() const;
    static QStringList consoleLogArguments()
    {
        return { QStringLiteral("--logging:kvx.kvxapplication"), QStringLiteral("--log-output") };
    }
    // SIGTERM while the close asks (a vehicle is connected), then, once the program has taken it, a
    // second one: the program ends at once, by the signal.
    void terminateTwice(QProcess& process) const;

    // A recording as its records: the time of each, and the frames it holds.
    struct Record {
        quint64 timestamp = 0;
        QList<mavlink_message_t> messages;
    };
    // False when any byte of the file is not part of a record of whole, good frames.
    static bool parseRecording(const QByteArray& bytes, QList<Record>& records);
    // Seconds between the first and the last record holding a frame of system 1.
    static double vehicleSpan(const QList<Record>& records);

    std::unique_ptr<QTemporaryDir> _dir;
    QString _configHome;
    QString _busAddress;
};

void tst_TalvenkoProcess::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(QFile::exists(kvxTestPath(KVX_TALVENKO_EXECUTABLE)));
}

void tst_TalvenkoProcess::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    _dir = std::make_unique<QTemporaryDir>();
    QVERIFY(_dir->isValid());
    QVERIFY(QDir().mkpath(runtimeDir()));
    QVERIFY(QFile::setPermissions(runtimeDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(QDir().mkpath(configDir()));
    QVERIFY(QDir().mkpath(homeDir()));
    _configHome = configDir();
    _busAddress.clear();
}

void tst_TalvenkoProcess::cleanup()
{
    _dir.reset();
}

std::unique_ptr<QProcess> tst_TalvenkoProcess::startTalvenko(const QStringList& arguments)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), homeDir());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), _configHome);
    env.insert(QStringLiteral("XDG_DATA_HOME"), _dir->filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), _dir->filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("QT_LOGGING_RULES"));
    // No session bus: a program that resets its settings also clears its credential store, which
    // must never be the developer's own.
    if (_busAddress.isEmpty()) {
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    } else {
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), _busAddress);
    }
    process->setProcessEnvironment(env);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(kvxTestPath(KVX_TALVENKO_EXECUTABLE), arguments);
    return process;
}

QString tst_TalvenkoProcess::guardKeyFile() const
{
    const SingleInstanceGuard probe(SingleInstanceGuard::programKey(QStringLiteral("Talvenko")), runtimeDir());
    return probe.instanceMarkFile();
}

void tst_TalvenkoProcess::simpleBootTestExitsZero_data()
{
    QTest::addColumn<QString>("option");
    QTest::newRow("lower case") << QStringLiteral("--simple-boot-test");
    QTest::newRow("upper case") << QStringLiteral("--SIMPLE-BOOT-TEST");
}

void tst_TalvenkoProcess::simpleBootTestExitsZero()
{
    QFETCH(QString, option);

    // The operator's settings, which test mode must leave alone.
    const QString settingsPath = QDir(configDir()).filePath(QStringLiteral("Meradon/Talvenko version 4.3.0.ini"));
    {
        QSettings settings(settingsPath, QSettings::IniFormat);
        settings.setValue(QStringLiteral("SettingsVersion"), 9);
        settings.setValue(QStringLiteral("foo"), 1);
    }
    QFile file(settingsPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    std::unique_ptr<QProcess> process = startTalvenko({ option, QStringLiteral("--log-output") });
    QVERIFY(process->waitForStarted());
    QVERIFY(process->waitForFinished(120000));
    QCOMPARE(process->exitStatus(), QProcess::NormalExit);
    QCOMPARE(process->exitCode(), 0);

    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    QCOMPARE(
        QDir(QDir(configDir()).filePath(QStringLiteral("Meradon"))).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
        QStringList { QStringLiteral("Talvenko version 4.3.0.ini") });
    // Nor does it leave anything in the operator's documents.
    QVERIFY(!QFileInfo::exists(QDir(homeDir()).filePath(QStringLiteral("Documents"))));
    // The guard was given up.
    QVERIFY(!QFileInfo::exists(guardKeyFile()));
}

void tst_TalvenkoProcess::runningInstanceHoldsGuard()
{
    std::unique_ptr<QProcess> first = startTalvenko({});
    QVERIFY(first->waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(guardKeyFile()), 120000);
    QCOMPARE(first->state(), QProcess::Running);

    {
        SingleInstanceGuard second(SingleInstanceGuard::programKey(QStringLiteral("Talvenko")), runtimeDir());
        QVERIFY(!second.acquire());
    }
    QCOMPARE(first->state(), QProcess::Running);

    // An instance that dies without clean-up does not lock the program out.
    first->kill();
    QVERIFY(first->waitForFinished(10000));
    std::unique_ptr<QProcess> next = startTalvenko({ QStringLiteral("--simple-boot-test") });
    QVERIFY(next->waitForFinished(120000));
    QCOMPARE(next->exitStatus(), QProcess::NormalExit);
    QCOMPARE(next->exitCode(), 0);
}

void tst_TalvenkoProcess::logOutputFile()
{
    // Settings that cannot be written give a warning the live log must carry.
    const QString blocker = _dir->filePath(QStringLiteral("blocker"));
    {
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    _configHome = blocker + QStringLiteral("/config");

    const QString logDir = QDir(homeDir()).filePath(QStringLiteral("Documents/Talvenko version 4.3.0/CrashLogs"));
    const QString logPath = QDir(logDir).filePath(QStringLiteral("KVXConsole.log"));
    QVERIFY(QDir().mkpath(logDir));
    {
        QFile stale(logPath);
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("line of an earlier run\n");
    }

    std::unique_ptr<QProcess> process = startTalvenko({ QStringLiteral("--log-output") });
    QVERIFY(process->waitForStarted());
    const auto logText = [&logPath] {
        QFile file(logPath);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    QTRY_VERIFY_WITH_TIMEOUT(logText().contains(QStringLiteral("Setings location is not writable")), 120000);
    process->kill();
    QVERIFY(process->waitForFinished(10000));

    const QString text = logText();
    QVERIFY2(!text.contains(QStringLiteral("earlier run")), qPrintable(text));
    const QStringList lines = text.split(QLatin1Char('\n'));
    QVERIFY2(lines.first().startsWith(QStringLiteral("[E] at ")), qPrintable(text));
    QVERIFY2(lines.first().endsWith(QStringLiteral(" - \"Setings location is not writable\"")), qPrintable(text));
}

void tst_TalvenkoProcess::normalBootLogsItsSteps()
{
    const QString logPath
        = QDir(homeDir()).filePath(QStringLiteral("Documents/Talvenko version 4.3.0/CrashLogs/KVXConsole.log"));
    std::unique_ptr<QProcess> process
        = startTalvenko({ QStringLiteral("--logging:kvx.kvxapplication"), QStringLiteral("--log-output") });
    QVERIFY(process->waitForStarted());
    const auto logText = [&logPath] {
        QFile file(logPath);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    QTRY_VERIFY_WITH_TIMEOUT(logText().contains(QStringLiteral("Boot step: automatic links")), 120000);
    QCOMPARE(process->state(), QProcess::Running);
    process->kill();
    QVERIFY(process->waitForFinished(10000));

    QStringList steps;
    const QRegularExpression step(QStringLiteral("Boot step: ([^\"]+)\"$"));
    const QString text = logText();
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = step.match(line);
        if (match.hasMatch()) {
            steps.append(match.captured(1));
        }
    }
    QCOMPARE(steps.first(), QStringLiteral("graphics api"));
    QVERIFY(steps.indexOf(QStringLiteral("video manager")) < steps.indexOf(QStringLiteral("qml engine")));
    QVERIFY(steps.indexOf(QStringLiteral("root window")) < steps.indexOf(QStringLiteral("link manager")));
    QVERIFY(steps.indexOf(QStringLiteral("image provider")) < steps.indexOf(QStringLiteral("saved links")));
    QCOMPARE(steps.last(), QStringLiteral("automatic links"));
    QCOMPARE(steps.size(), 20);
    // The root window loaded: no QML error reached the console.
    QVERIFY2(!text.contains(QStringLiteral("failed to load component")), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral(".qml:")), qPrintable(text));
}

// A SIGTERM while the program still boots (a session manager, a service stop) once went to a
// library's handler, and the program never ended.
void tst_TalvenkoProcess::terminatedDuringBootClosesNormally()
{
    const QString logPath
        = QDir(homeDir()).filePath(QStringLiteral("Documents/Talvenko version 4.3.0/CrashLogs/KVXConsole.log"));
    std::unique_ptr<QProcess> process
        = startTalvenko({ QStringLiteral("--logging:kvx.kvxapplication"), QStringLiteral("--log-output") });
    QVERIFY(process->waitForStarted());
    const auto logText = [&logPath] {
        QFile file(logPath);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    // The joystick library sets up as this step runs.
    QTRY_VERIFY_WITH_TIMEOUT(logText().contains(QStringLiteral("Boot step: joystick manager")), 120000);
    process->terminate();
    QVERIFY(process->waitForFinished(120000));
    QCOMPARE(process->exitStatus(), QProcess::NormalExit);
    QCOMPARE(process->exitCode(), 0);
    QVERIFY(!QFileInfo::exists(guardKeyFile()));
}

QString tst_TalvenkoProcess::consoleLog() const
{
    // Below the save path, wherever the settings put it.
    const QStringList logs = files(_dir->path(), QStringLiteral("KVXConsole.log"));
    QFile file(logs.isEmpty() ? QString() : logs.first());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void tst_TalvenkoProcess::terminateTwice(QProcess& process) const
{
    process.terminate();
    // Two signals sent before the first is taken would arrive as one.
    QTRY_VERIFY_WITH_TIMEOUT(consoleLog().contains(QStringLiteral("Quit requested by signal")), 30000);
    QCOMPARE(process.state(), QProcess::Running);
    process.terminate();
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitStatus(), QProcess::CrashExit);
}

QStringList tst_TalvenkoProcess::files(const QString& directory, const QString& pattern) const
{
    QStringList found;
    QDirIterator it(directory, { pattern }, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        found.append(it.next());
    }
    return found;
}

// A saved UDP link on the given port that connects at start, and no automatic UDP link, so that
// runs beside each other (and beside a ground station on 14550) do not meet.
void tst_TalvenkoProcess::writeVehicleLinkSettings(quint16 port)
{
    QSettings settings(settingsPath(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("SettingsVersion"), 9);
    settings.setValue(QStringLiteral("savePath"), _dir->filePath(QStringLiteral("save")));
    settings.setValue(QStringLiteral("telemetrySave"), true);
    settings.setValue(QStringLiteral("AutoConnect/autoConnectUDP"), false);
    settings.setValue(QStringLiteral("LinkConfigurations/count"), 1);
    settings.setValue(QStringLiteral("LinkConfigurations/Link0/name"), QStringLiteral("Vehicle"));
    settings.setValue(QStringLiteral("LinkConfigurations/Link0/type"), 1);
    settings.setValue(QStringLiteral("LinkConfigurations/Link0/auto"), true);
    settings.setValue(QStringLiteral("LinkConfigurations/Link0/high_latency"), false);
    settings.setValue(QStringLiteral("LinkConfigurations/Link0/port"), port);
    settings.setValue(QStringLiteral("LinkConfigurations/Link0/hostCount"), 0);
}

bool tst_TalvenkoProcess::parseRecording(const QByteArray& bytes, QList<Record>& records)
{
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        if (pos + 8 > bytes.size()) {
            return false;
        }
        Record record;
        record.timestamp = qFromBigEndian<quint64>(data + pos);
        pos += 8;
        // A sent chunk may hold several frames; a timestamp never starts with a start byte.
        do {
            mavlink_channel_parser_t parser {};
            parser.status.parse_state = MAVLINK_PARSE_STATE_IDLE;
            mavlink_message_t message {};
            bool complete = false;
            while (pos < bytes.size() && !complete) {
                complete = mavlink_parse_byte_on(&parser, data[pos++], &message, nullptr) != 0;
                if (!complete && parser.status.parse_state <= MAVLINK_PARSE_STATE_IDLE) {
                    return false;
                }
            }
            if (!complete) {
                return false;
            }
            record.messages.append(message);
        } while (pos < bytes.size() && (data[pos] == MAVLINK_STX || data[pos] == MAVLINK_STX_MAVLINK1));
        records.append(record);
    }
    return true;
}

double tst_TalvenkoProcess::vehicleSpan(const QList<Record>& records)
{
    quint64 first = 0;
    quint64 last = 0;
    for (const Record& record : records) {
        const bool fromVehicle = std::any_of(record.messages.cbegin(), record.messages.cend(),
            [](const mavlink_message_t& message) { return message.sysid == 1; });
        if (fromVehicle) {
            first = first == 0 ? record.timestamp : first;
            last = record.timestamp;
        }
    }
    return double(last - first) / 1e6;
}

// With an instance of the operator's running, the boot test once waited on the second-instance box
// for ever, and it shared the operator's credential store.
void tst_TalvenkoProcess::bootTestBesideRunningInstance()
{
    SingleInstanceGuard running(SingleInstanceGuard::programKey(QStringLiteral("Talvenko")), runtimeDir());
    QVERIFY(running.acquire());

    // A session bus that records every client: the credential store is reached through it.
    QLocalServer bus;
    const QString busPath = _dir->filePath(QStringLiteral("bus"));
    QVERIFY(bus.listen(busPath));
    _busAddress = QStringLiteral("unix:path=") + busPath;
    int clients = 0;
    connect(&bus, &QLocalServer::newConnection, this, [&bus, &clients] {
        while (QLocalSocket* client = bus.nextPendingConnection()) {
            clients++;
            client->deleteLater();
        }
    });

    std::unique_ptr<QProcess> process = startTalvenko({ QStringLiteral("--simple-boot-test") });
    QVERIFY(process->waitForStarted());
    QElapsedTimer clock;
    clock.start();
    while (process->state() != QProcess::NotRunning && clock.elapsed() < 120000) {
        process->waitForFinished(50);
        QCoreApplication::processEvents();
    }
    QCOMPARE(process->state(), QProcess::NotRunning);
    QCOMPARE(process->exitStatus(), QProcess::NormalExit);
    QCOMPARE(process->exitCode(), 0);
    QCoreApplication::processEvents();
    QCOMPARE(clients, 0);
    // The running instance keeps its mark.
    QVERIFY(QFileInfo::exists(guardKeyFile()));
}

void tst_TalvenkoProcess::recordingSurvivesTheEnd_data()
{
    QTest::addColumn<bool>("killed");
    QTest::newRow("kill -9, recovered at the next start") << true;
    // The vehicle is armed, so the first SIGTERM only asks (the close checks of the window); the
    // second ends the program at once, and the next start recovers the recording.
    QTest::newRow("SIGTERM twice while the close asks") << false;
}

void tst_TalvenkoProcess::recordingSurvivesTheEnd()
{
    QFETCH(bool, killed);
    quint16 port = 0;
    {
        QUdpSocket probe;
        QVERIFY(probe.bind(QHostAddress::LocalHost, 0));
        port = probe.localPort();
    }
    writeVehicleLinkSettings(port);
    TestVehicle vehicle;
    vehicle.setMode(128 | 1, 0); // armed
    QVERIFY(vehicle.start());
    vehicle.setTarget(QHostAddress::LocalHost, port);
    vehicle.startHeartbeats(100);

    std::unique_ptr<QProcess> process = startTalvenko(consoleLogArguments());
    QVERIFY(process->waitForStarted());
    const QString tempDir = _dir->filePath(QStringLiteral("cache"));
    // What reached the file while the program runs, as a kill would leave it.
    const auto recordedSpan = [&] {
        const QStringList temp = files(tempDir, QStringLiteral("*.mavlink"));
        if (temp.size() != 1) {
            return 0.0;
        }
        QFile file(temp.first());
        QList<Record> records;
        if (!file.open(QIODevice::ReadOnly)) {
            return 0.0;
        }
        parseRecording(file.readAll(), records);
        return vehicleSpan(records);
    };
    const double wanted = killed ? 4.5 : 1.0;
    // A cold start of the whole program on a busy two-core machine takes most of half a minute.
    QTRY_VERIFY_WITH_TIMEOUT(recordedSpan() >= wanted, 120000);

    if (killed) {
        process->kill();
        QVERIFY(process->waitForFinished(10000));
        QCOMPARE(process->exitStatus(), QProcess::CrashExit);
    } else {
        process->terminate();
        QTRY_VERIFY_WITH_TIMEOUT(consoleLog().contains(QStringLiteral("Quit requested by signal")), 30000);
        // Asked, not ended: the program goes on recording the vehicle.
        const double asked = recordedSpan();
        QTRY_VERIFY_WITH_TIMEOUT(recordedSpan() >= asked + 1.0, 60000);
        QCOMPARE(process->state(), QProcess::Running);
        // The operator insists: the signal's own action, without waiting for an answer.
        process->terminate();
        QVERIFY(process->waitForFinished(10000));
        QCOMPARE(process->exitStatus(), QProcess::CrashExit);
    }
    vehicle.stopHeartbeats();
    QVERIFY(files(telemetryDir(), QStringLiteral("*.tlog")).isEmpty());
    // The next start recovers what the ended one left.
    process = startTalvenko({});
    QVERIFY(process->waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(files(telemetryDir(), QStringLiteral("*.tlog")).size(), 1, 120000);

    // SIGTERM with no vehicle asks nothing: the tear-down runs (it once did not) and the program
    // ends normally.
    process->terminate();
    QVERIFY(process->waitForFinished(30000));
    QCOMPARE(process->exitStatus(), QProcess::NormalExit);
    QCOMPARE(process->exitCode(), 0);

    const QStringList logs = files(telemetryDir(), QStringLiteral("*.tlog"));
    QCOMPARE(logs.size(), 1);
    QCOMPARE(files(tempDir, QStringLiteral("*.mavlink")), QStringList());
    QFile log(logs.first());
    QVERIFY(log.open(QIODevice::ReadOnly));
    QList<Record> records;
    QVERIFY(parseRecording(log.readAll(), records));
    const double span = vehicleSpan(records);
    QVERIFY2(span >= wanted - 0.5, qPrintable(QString::number(span)));
}

void tst_TalvenkoProcess::heartbeatSwitchSurvivesRestart_data()
{
    QTest::addColumn<bool>("emitHeartbeat");
    QTest::newRow("switched off") << false;
    QTest::newRow("switched on") << true;
}

// The "Emit heartbeat" switch as an earlier run left it in the settings file.
void tst_TalvenkoProcess::heartbeatSwitchSurvivesRestart()
{
    QFETCH(bool, emitHeartbeat);
    quint16 port = 0;
    {
        QUdpSocket probe;
        QVERIFY(probe.bind(QHostAddress::LocalHost, 0));
        port = probe.localPort();
    }
    writeVehicleLinkSettings(port);
    {
        QSettings settings(settingsPath(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("gcsHeartbeatEnabled"), emitHeartbeat);
    }
    TestVehicle vehicle;
    QVERIFY(vehicle.start());
    vehicle.setTarget(QHostAddress::LocalHost, port);
    vehicle.startHeartbeats(100);
    const auto fromGcs = [&vehicle](bool heartbeatsOnly) {
        int count = 0;
        for (const TestVehicle::Frame& frame : vehicle.received()) {
            count += frame.message.compid == 190 && (!heartbeatsOnly || frame.message.msgid == 0) ? 1 : 0;
        }
        return count;
    };

    std::unique_ptr<QProcess> process = startTalvenko(consoleLogArguments());
    QVERIFY(process->waitForStarted());
    // A new vehicle gets one HEARTBEAT at once whatever the switch says; the periodic ones follow
    // the switch.
    if (emitHeartbeat) {
        QTRY_VERIFY_WITH_TIMEOUT(fromGcs(true) > 1, 120000);
    } else {
        // The program talks to the vehicle (its bring-up), and for more than two heartbeat periods
        // after that sends no further HEARTBEAT.
        QTRY_VERIFY_WITH_TIMEOUT(fromGcs(false) > 0, 120000);
        QTest::qWait(2500);
        QCOMPARE(fromGcs(true), 1);
    }
    // The vehicle is connected, so the first SIGTERM only asks whether to close.
    terminateTwice(*process);
}

QTEST_GUILESS_MAIN(tst_TalvenkoProcess)
#include "tst_TalvenkoProcess.moc"
