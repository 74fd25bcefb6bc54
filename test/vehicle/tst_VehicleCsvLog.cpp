// The CSV telemetry log: the writer's header and lines from fact groups, RFC 4180 quoting, a new
// file when the column set changes, unique names; and a live vehicle from the test vehicle over UDP
// writing once a second under the three application settings.

#include "AppSettings.h"
#include "Fact.h"
#include "FactGroup.h"
#include "VehicleCsvLogWriter.h"
#include "VehicleTestFixture.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// Points the process's descriptor of the open file at /dev/full, so that from now on every write
// to it fails as on a full disk.
bool makeFileRefuseData(const QString& path)
{
#ifdef Q_OS_LINUX
    // The caller knows the file only by its path. Linux lists one symlink per open descriptor
    // here, named by the descriptor's number, so the number can be found without access to the
    // object that owns the file.
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    for (const QString& entry : descriptors.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        // Pipes and sockets have link targets that are not this path, so they are passed over. The
        // kernel reports the resolved path while absoluteFilePath() leaves symlinks in place, so
        // the path given must not run through a symlinked directory.
        if (QFileInfo(descriptors.filePath(entry)).symLinkTarget() != QFileInfo(path).absoluteFilePath()) {
            continue;
        }
        const int full = ::open("/dev/full", O_WRONLY);
        if (full < 0) {
            return false;
        }
        // dup2 closes the old file and puts /dev/full under the same number in one step. The owner
        // keeps writing to its descriptor as before, and the writes fail with ENOSPC.
        const bool replaced = ::dup2(full, entry.toInt()) >= 0;
        ::close(full);
        return replaced;
    }
#else
    Q_UNUSED(path)
#endif
    return false;
}

// A fact group whose facts and sub-groups a test adds.
class TestGroup : public FactGroup
{
public:
    explicit TestGroup(QObject* parent = nullptr)
        : FactGroup(0, parent)
    {
    }

    // The returned fact is created with the group as its parent, so a test keeps the pointer only
    // to read or change the value.
    Fact* add(const QString& name, FactMetaData::ValueType type, const QVariant& value)
    {
        auto* const fact = new Fact(0, name, type, this);
        fact->containerSetRawValue(value);
        _addFact(fact, name);
        return fact;
    }
    // The name given here becomes the column prefix: "voltage" in a group added as "battery0" is
    // logged as "battery0.voltage".
    void addGroup(FactGroup* group, const QString& name) { _addFactGroup(group, name); }
};

// Reads through a handle of its own, so it can be used while the writer still has the file open
// and sees just what has reached the file. A file that can't be opened gives an empty list, which
// the callers' size checks then catch.
QStringList lines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QStringList result = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // "a\nb\n" splits into "a", "b" and "", and dropping the last leaves two lines. An empty file
    // splits into one empty string and ends as an empty list. A last line without its line feed
    // stays and is counted.
    if (!result.isEmpty() && result.last().isEmpty()) {
        result.removeLast();
    }
    return result;
}

// RFC 4180 fields of one record (no line breaks inside fields in these tests).
QStringList parseRecord(const QString& line)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            // A doubled quote stands for one quote character, and the extra ++i skips its twin. In
            // "Loiter, ""hold""" the final three quotes are read as one such pair and then the
            // closing quote.
            if (c == QLatin1Char('"') && i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    // The last field has no comma after it, so it is added here. The size is therefore the number
    // of commas outside quotes plus one, and an empty line gives one empty field.
    fields << field;
    return fields;
}

// The 250 ms show the two precisions apart: file names stop at the second (12-00-05), row
// timestamps go on to the millisecond (12:00:05.250). It also leaves room to add 500 ms and stay
// in the same second.
const QDateTime noon(QDate(2026, 3, 4), QTime(12, 0, 5, 250));

} // namespace

// Qt Test runs the private slots in order, with init() and cleanup() around each data row, so each
// row starts with a new directory, backend and set of links. Settings and the vehicle manager are
// process-wide and outlast a test.
class tst_VehicleCsvLog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void csvField_data();
    void csvField();
    void headerAndLines();
    void newFileWhenColumnsChange();
    void namesNeverShared();
    void missingDirectory();

    void vehicleLogSettings_data();
    void vehicleLogSettings();
    void vehicleLineEverySecond();
    void vehicleLogDirectoryMissing();
    void vehicleLogWriteRefused();

private:
    // Starts the test vehicle and waits for the manager to announce it. Returns nullptr if either
    // fails, so callers check the result before use.
    Vehicle* _connect(TestVehicle& testVehicle);
    QStringList _csvFiles() const;

    // Members are destroyed in reverse order, which matches cleanup(): links, then backend, then
    // the directory the logs are written to.
    std::unique_ptr<QTemporaryDir> _dir;
    std::unique_ptr<VehicleTestBackend> _backend;
    std::unique_ptr<VehicleTest::Links> _links;
};

void tst_VehicleCsvLog::initTestCase()
{
    VehicleTest::initProcess(QStringLiteral("TalvenkoCsvLogTest"));
    MultiVehicleManager::instance()->setGcsHeartBeatEnabled(false);
}

void tst_VehicleCsvLog::init()
{
    // The pattern matches any non-empty message, so an unexpected warning fails the test. An
    // ignoreMessage() call lets exactly one message through, which is how the tests below prove
    // that a failure is told once and not on each tick.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    _dir = std::make_unique<QTemporaryDir>();
    _backend = std::make_unique<VehicleTestBackend>();
    _links = std::make_unique<VehicleTest::Links>();
    AppSettings* const settings = SettingsManager::instance()->appSettings();
    // The vehicle's log does not start while this subdirectory is missing;
    // vehicleLogDirectoryMissing relies on that and removes it again.
    QVERIFY(QDir(_dir->path()).mkdir(QStringLiteral("Telemetry")));
    settings->savePath()->setRawValue(_dir->path());
    // The settings keep their values from one test to the next, so both start as off and a test
    // switches on what it needs.
    settings->saveCsvTelemetry()->setRawValue(false);
    settings->telemetrySaveNotArmed()->setRawValue(false);
}

void tst_VehicleCsvLog::cleanup()
{
    _links.reset();
    _backend.reset();
    // Cleared before the directory is deleted, so that the setting does not go on naming a path
    // that is gone.
    SettingsManager::instance()->appSettings()->savePath()->setRawValue(QString());
    _dir.reset();
}

QStringList tst_VehicleCsvLog::_csvFiles() const
{
    // Gives bare file names without a path. A missing directory gives an empty list, so a count of
    // 0 does not prove that the directory exists.
    return QDir(_dir->filePath(QStringLiteral("Telemetry"))).entryList({ QStringLiteral("*.csv") }, QDir::Files);
}

Vehicle* tst_VehicleCsvLog::_connect(TestVehicle& testVehicle)
{
    if (!testVehicle.start()) {
        return nullptr;
    }
    _links->connect(testVehicle, QStringLiteral("CSV link %1").arg(testVehicle.systemId()));
    // The spy must exist before the heartbeat is sent, or the signal could be missed. wait() then
    // runs the event loop in which the link's data is handled.
    QSignalSpy added(MultiVehicleManager::instance(), &MultiVehicleManager::vehicleAdded);
    testVehicle.sendHeartbeat();
    if (!added.wait(3000)) {
        return nullptr;
    }
    return added.first().first().value<Vehicle*>();
}

void tst_VehicleCsvLog::csvField_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("field");
    QTest::newRow("plain") << "12.50"
                           << "12.50";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("comma") << "Loiter, hold"
                           << "\"Loiter, hold\"";
    // Two things happen to this text: both inner quotes are doubled and the whole is enclosed, so
    // 8 characters become 12.
    QTest::newRow("quote") << "say \"hi\""
                           << "\"say \"\"hi\"\"\"";
    QTest::newRow("line feed") << "a\nb"
                               << "\"a\nb\"";
    QTest::newRow("carriage return") << "a\rb"
                                     << "\"a\rb\"";
    // Spaces belong to the field under RFC 4180, so they are neither trimmed nor a cause for
    // quoting.
    QTest::newRow("spaces stay") << " a b "
                                 << " a b ";
}

void tst_VehicleCsvLog::csvField()
{
    QFETCH(QString, text);
    QFETCH(QString, field);
    QCOMPARE(VehicleCsvLogWriter::csvField(text), field);
}

void tst_VehicleCsvLog::headerAndLines()
{
    TestGroup root;
    root.add(QStringLiteral("heading"), FactMetaData::valueTypeDouble, 90.5);
    root.add(QStringLiteral("mode"), FactMetaData::valueTypeString, QStringLiteral("Loiter, \"hold\""));
    auto* const gps = new TestGroup(&root);
    gps->add(QStringLiteral("lat"), FactMetaData::valueTypeDouble, 47.25);
    gps->add(QStringLiteral("count"), FactMetaData::valueTypeInt32, 9);
    auto* const battery = new TestGroup(&root);
    battery->add(QStringLiteral("voltage"), FactMetaData::valueTypeDouble, 12.6);
    // The groups are added in the reverse of their alphabetical order, so the header check below
    // can tell sorting by name from order of insertion.
    root.addGroup(gps, QStringLiteral("gps"));
    root.addGroup(battery, QStringLiteral("battery0"));

    VehicleCsvLogWriter writer(root);
    QVERIFY(writer.open(_dir->path(), 3, noon));
    QCOMPARE(
        writer.fileName(), QDir(_dir->path()).absoluteFilePath(QStringLiteral("2026-03-04 12-00-05 vehicle3.csv")));
    QVERIFY(writer.appendRow(noon));
    // A fact holds just its latest value, so the text expected in the first row is saved before
    // the heading changes.
    const QString firstHeading = root.getFact(QStringLiteral("heading"))->cookedValueString();
    root.getFact(QStringLiteral("heading"))->containerSetRawValue(91.0);
    QVERIFY(writer.appendRow(noon.addSecs(1)));
    // Taken while the file is open, so the checks below don't depend on what close() does to the
    // name.
    const QString name = writer.fileName();
    writer.close();
    QVERIFY(!writer.isOpen());
    QVERIFY(!writer.appendRow(noon));

    const QStringList content = lines(name);
    // The header and two rows. The append refused after close() left nothing in the file.
    QCOMPARE(content.size(), 3);
    // Root facts in list order, then the groups by name, each in its list order.
    QCOMPARE(content[0], QStringLiteral("Timestamp,heading,mode,battery0.voltage,gps.lat,gps.count"));
    const QStringList first = parseRecord(content[1]);
    QCOMPARE(first.size(), 6);
    QCOMPARE(first[0], QStringLiteral("2026-03-04 12:00:05.250"));
    QCOMPARE(first[1], firstHeading);
    QCOMPARE(first[2], QStringLiteral("Loiter, \"hold\"")); // the comma did not shift the columns
    // Compared with the fact's own text and not a literal, so the test does not fix how many
    // decimals a double is shown with.
    QCOMPARE(first[4], gps->getFact(QStringLiteral("lat"))->cookedValueString());
    QCOMPARE(first[5], QStringLiteral("9"));
    const QStringList second = parseRecord(content[2]);
    QCOMPARE(second[0], QStringLiteral("2026-03-04 12:00:06.250"));
    QCOMPARE(second[1], root.getFact(QStringLiteral("heading"))->cookedValueString());
    QVERIFY(second[1] != first[1]);
}

void tst_VehicleCsvLog::newFileWhenColumnsChange()
{
    TestGroup root;
    root.add(QStringLiteral("heading"), FactMetaData::valueTypeDouble, 1.0);
    VehicleCsvLogWriter writer(root);
    QVERIFY(writer.open(_dir->path(), 1, noon));
    QVERIFY(writer.appendRow(noon));
    const QString firstFile = writer.fileName();

    // A battery first reported now: its columns go to a new file with a header of its own.
    auto* const battery = new TestGroup(&root);
    battery->add(QStringLiteral("voltage"), FactMetaData::valueTypeInt32, 12);
    root.addGroup(battery, QStringLiteral("battery0"));
    // 12:00:05.250 plus 500 ms is 12:00:05.750. The name would be that of the first file again, so
    // the second gets " (2)".
    QVERIFY(writer.appendRow(noon.addMSecs(500))); // the same second
    const QString secondFile = writer.fileName();
    QVERIFY(secondFile != firstFile);
    QCOMPARE(QFileInfo(secondFile).fileName(), QStringLiteral("2026-03-04 12-00-05 vehicle1 (2).csv"));
    QVERIFY(writer.appendRow(noon.addSecs(1)));
    // With the columns unchanged since the last row, the writer stays with its file.
    QCOMPARE(writer.fileName(), secondFile);

    const QStringList before = lines(firstFile);
    // The header and the one row from before the battery. The row that met the new column set went
    // whole to the second file, which thus has a header and two rows.
    QCOMPARE(before.size(), 2);
    QCOMPARE(before[0], QStringLiteral("Timestamp,heading"));
    QCOMPARE(parseRecord(before[1]).size(), 2);
    const QStringList after = lines(secondFile);
    QCOMPARE(after.size(), 3);
    QCOMPARE(after[0], QStringLiteral("Timestamp,heading,battery0.voltage"));
    for (const QString& line : after) {
        QCOMPARE(parseRecord(line).size(), 3);
    }
    QCOMPARE(parseRecord(after[1]).last(), QStringLiteral("12"));
}

void tst_VehicleCsvLog::namesNeverShared()
{
    // A file already there (another run, the same second) is left alone.
    const QString taken = _dir->filePath(QStringLiteral("2026-03-04 12-00-05 vehicle1.csv"));
    QFile existing(taken);
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("old,content\n");
    existing.close();
    TestGroup root;
    root.add(QStringLiteral("heading"), FactMetaData::valueTypeDouble, 1.0);
    VehicleCsvLogWriter writer(root);
    QVERIFY(writer.open(_dir->path(), 1, noon));
    QCOMPARE(QFileInfo(writer.fileName()).fileName(), QStringLiteral("2026-03-04 12-00-05 vehicle1 (2).csv"));
    // The old file was neither truncated nor appended to.
    QCOMPARE(lines(taken), QStringList { QStringLiteral("old,content") });
    // Another vehicle id, its own name.
    VehicleCsvLogWriter other(root);
    QVERIFY(other.open(_dir->path(), 2, noon));
    QCOMPARE(QFileInfo(other.fileName()).fileName(), QStringLiteral("2026-03-04 12-00-05 vehicle2.csv"));
}

void tst_VehicleCsvLog::missingDirectory()
{
    TestGroup root;
    VehicleCsvLogWriter writer(root);
    // open() does not create the directory. It fails without a warning of its own, since init()
    // would turn one into a test failure.
    QVERIFY(!writer.open(_dir->filePath(QStringLiteral("nowhere")), 1, noon));
    QVERIFY(!writer.isOpen());
    QCOMPARE(writer.fileName(), QString());
    QVERIFY(!writer.appendRow(noon));
}

void tst_VehicleCsvLog::vehicleLogSettings_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("notArmed");
    QTest::addColumn<int>("filesDisarmed");
    QTest::addColumn<int>("filesArmed");
    // notArmed is true here to show that it has no effect while logging is disabled.
    QTest::newRow("disabled") << false << true << 0 << 0;
    QTest::newRow("armed only") << true << false << 0 << 1;
    // One file in both columns: arming goes on with the log already begun and does not start
    // another.
    QTest::newRow("also disarmed") << true << true << 1 << 1;
}

void tst_VehicleCsvLog::vehicleLogSettings()
{
    QFETCH(bool, enabled);
    QFETCH(bool, notArmed);
    QFETCH(int, filesDisarmed);
    QFETCH(int, filesArmed);
    AppSettings* const settings = SettingsManager::instance()->appSettings();
    settings->saveCsvTelemetry()->setRawValue(enabled);
    settings->telemetrySaveNotArmed()->setRawValue(notArmed);

    TestVehicle testVehicle;
    testVehicle.setSystemId(7);
    Vehicle* const vehicle = _connect(testVehicle);
    QVERIFY(vehicle);
    // Calls the vehicle's slot directly instead of waiting for its timer. The event loop does not
    // run between ticks, so the timer adds no rows and the line counts below are exact. A QVERIFY
    // failing in here leaves just the lambda, not the test.
    const auto tick = [vehicle] { QVERIFY(QMetaObject::invokeMethod(vehicle, "_appendCsvRow")); };

    tick();
    tick();
    QCOMPARE(_csvFiles().count(), filesDisarmed);
    vehicle->setArmedState(true);
    tick();
    QCOMPARE(_csvFiles().count(), filesArmed);
    vehicle->setArmedState(false);
    tick(); // disarming does not end the log
    if (filesArmed == 0) {
        QCOMPARE(vehicle->csvLogFileName(), QString());
        return;
    }
    const QString file = vehicle->csvLogFileName();
    QCOMPARE(QFileInfo(file).absolutePath(), QDir(settings->telemetrySavePath()).absolutePath());
    QVERIFY(QFileInfo(file).fileName().endsWith(QStringLiteral(" vehicle7.csv")));
    const QStringList content = lines(file);
    // Four ticks were made: two disarmed, one armed, one after disarming. With notArmed they give
    // 4 rows; without it the first two are dropped and 2 remain, each time plus the header.
    QCOMPARE(content.size(), 1 + (filesDisarmed ? 4 : 2));
    QStringList header = parseRecord(content.first());
    QCOMPARE(header.takeFirst(), QStringLiteral("Timestamp"));
    // The vehicle's own facts come first, in factNames() order. The columns of its groups follow
    // and are not checked by name.
    QCOMPARE(header.mid(0, vehicle->factNames().size()), vehicle->factNames());
    for (const QString& line : content) {
        // The 1 makes up for the Timestamp taken off the header above.
        QCOMPARE(parseRecord(line).size(), header.size() + 1);
    }
}

void tst_VehicleCsvLog::vehicleLineEverySecond()
{
    AppSettings* const settings = SettingsManager::instance()->appSettings();
    settings->saveCsvTelemetry()->setRawValue(true);
    settings->telemetrySaveNotArmed()->setRawValue(true);
    TestVehicle testVehicle;
    Vehicle* const vehicle = _connect(testVehicle);
    QVERIFY(vehicle);
    vehicle->groundSpeed()->containerSetRawValue(4.5);
    // The vehicle's own timer: a header, then a line each second.
    QTRY_VERIFY_WITH_TIMEOUT(!vehicle->csvLogFileName().isEmpty(), 2000);
    QTRY_COMPARE_WITH_TIMEOUT(lines(vehicle->csvLogFileName()).size(), 3, 4000);
    const QStringList content = lines(vehicle->csvLogFileName());
    const QStringList header = parseRecord(content[0]);
    const QDateTime first
        = QDateTime::fromString(parseRecord(content[1])[0], QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
    const QDateTime second
        = QDateTime::fromString(parseRecord(content[2])[0], QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
    QVERIFY(first.isValid() && second.isValid());
    // Passes for gaps from 601 to 1399 ms, which leaves room for a late timer yet rules out a
    // missed or doubled tick.
    QVERIFY2(qAbs(first.msecsTo(second) - 1000) < 400, qPrintable(QString::number(first.msecsTo(second))));
    const qsizetype column = header.indexOf(QStringLiteral("groundSpeed"));
    // indexOf() gives -1 for a missing column, and 0 is the Timestamp, so a fact's column must be
    // above 0.
    QVERIFY(column > 0);
    QCOMPARE(parseRecord(content[2])[column], vehicle->groundSpeed()->cookedValueString());
}

void tst_VehicleCsvLog::vehicleLogDirectoryMissing()
{
    AppSettings* const settings = SettingsManager::instance()->appSettings();
    settings->saveCsvTelemetry()->setRawValue(true);
    settings->telemetrySaveNotArmed()->setRawValue(true);
    QVERIFY(QDir(_dir->filePath(QStringLiteral("Telemetry"))).removeRecursively());
    TestVehicle testVehicle;
    Vehicle* const vehicle = _connect(testVehicle);
    QVERIFY(vehicle);
    // Told once, tried again on every tick: once the directory is back the log starts.
    QTest::ignoreMessage(QtWarningMsg, "unable to open file for csv logging, Stopping csv logging!");
    QVERIFY(QMetaObject::invokeMethod(vehicle, "_appendCsvRow"));
    // A second warning here would not be ignored and would fail the test.
    QVERIFY(QMetaObject::invokeMethod(vehicle, "_appendCsvRow"));
    QCOMPARE(vehicle->csvLogFileName(), QString());
    QVERIFY(QDir(_dir->path()).mkdir(QStringLiteral("Telemetry")));
    QVERIFY(QMetaObject::invokeMethod(vehicle, "_appendCsvRow"));
    QVERIFY(!vehicle->csvLogFileName().isEmpty());
    // The failed attempts left no files behind.
    QCOMPARE(_csvFiles().count(), 1);
}

void tst_VehicleCsvLog::vehicleLogWriteRefused()
{
#ifndef Q_OS_LINUX
    QSKIP("needs /dev/full");
#endif
    AppSettings* const settings = SettingsManager::instance()->appSettings();
    settings->saveCsvTelemetry()->setRawValue(true);
    settings->telemetrySaveNotArmed()->setRawValue(true);
    TestVehicle testVehicle;
    Vehicle* const vehicle = _connect(testVehicle);
    QVERIFY(vehicle);
    QTRY_VERIFY_WITH_TIMEOUT(!vehicle->csvLogFileName().isEmpty(), 2000);
    const QString refusing = vehicle->csvLogFileName();
    // Counted while the file still takes data, as the measure for the check after the refused
    // write.
    const qsizetype kept = lines(refusing).size();
    QVERIFY(makeFileRefuseData(refusing));

    // The disk is full: told, and the file closed instead of losing line after line silently.
    QTest::ignoreMessage(QtWarningMsg, "unable to open file for csv logging, Stopping csv logging!");
    // The result says just that the slot was found and called. Whether the row was written shows
    // in csvLogFileName().
    QVERIFY(QMetaObject::invokeMethod(vehicle, "_appendCsvRow"));
    QCOMPARE(vehicle->csvLogFileName(), QString());
    // No part of the refused row reached the file on disk, and the rows written earlier are still
    // there.
    QCOMPARE(lines(refusing).size(), kept);
    // As after a failed open, the next tick starts a new file; the failure was told once.
    QVERIFY(QMetaObject::invokeMethod(vehicle, "_appendCsvRow"));
    QVERIFY(!vehicle->csvLogFileName().isEmpty());
    // The refusing file still exists under its name, so the new one must differ even if opened
    // within the same second.
    QVERIFY(vehicle->csvLogFileName() != refusing);
    // The header and this tick's row; the refused row is not written again.
    QCOMPARE(lines(vehicle->csvLogFileName()).size(), 2);
}

// A QCoreApplication is enough for the timers and sockets used here, so no display is needed. The
// moc include that follows is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(tst_VehicleCsvLog)
#include "tst_VehicleCsvLog.moc"
