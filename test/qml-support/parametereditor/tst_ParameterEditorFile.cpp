// The parameter editor's files against a vehicle of the scripted test vehicle over UDP: saving to a
// real file in a temporary folder, a file's differences from the vehicle (also of files written by
// other vehicles and programs, with lines that must never be offered), and sending the chosen
// differences as the PARAM_SETs the test vehicle receives.

#include "ParameterEditorController.h"
#include "ParameterEditorDiff.h"
#include "ParameterEditorTestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <cmath>
#include <memory>
#include <random>

using namespace ParameterEditorTest;

namespace {

// "component:name:file value:vehicle value:no vehicle value" for every entry, in list order.
QStringList describe(QmlObjectListModel* list)
{
    QStringList entries;
    for (int i = 0; i < list->count(); i++) {
        const auto* const diff = list->objectAt<ParameterEditorDiff*>(i);
        entries << QStringLiteral("%1:%2:%3:%4:%5")
                       .arg(diff->componentId())
                       .arg(diff->name(), diff->fileValue(), diff->vehicleValue())
                       .arg(diff->noVehicleValue() ? QStringLiteral("missing") : QStringLiteral("present"));
    }
    return entries;
}

// An unopenable file gives an empty list. A final newline makes split() return one empty last
// element, which is dropped: "a\nb\n" gives "a" and "b". Empty lines in the middle stay, so a
// caller sees them.
QStringList readLines(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return {};
    }
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    return lines;
}

} // namespace

// QtTest runs init() and cleanup() around every test function and around each row of its data
// table, so each row meets a freshly connected vehicle and an empty folder. Only the process
// set-up and the manager are shared by the whole run.
class tst_ParameterEditorFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void saveToFile_data();
    void saveToFile();
    void saveFailureIsShown();
    void savedFileHasNoDifferences();
    void differences_data();
    void differences();
    void fileWithoutParameterLinesRefused_data();
    void fileWithoutParameterLinesRefused();
    void unopenableFileKeepsTheList();
    void sendDiffWritesTheChosenEntries();

private:
    // Kept out of the slots section, because QtTest would run a private slot as a test of its own.
    QString _writeFile(const QByteArray& bytes);

    // The process-wide singleton, not owned here. It outlives the single tests, which is why
    // cleanup() has to wait until it is without vehicles.
    MultiVehicleManager* _manager = nullptr;
    std::unique_ptr<VehicleTestBackend> _backend;
    std::unique_ptr<TestVehicle> _testVehicle;
    std::unique_ptr<VehicleTest::Links> _links;
    std::unique_ptr<QTemporaryDir> _dir;
    // Not owned by the fixture. It is set in init() and not reset in cleanup(), so it may be used
    // only between the two.
    Vehicle* _vehicle = nullptr;
};

void tst_ParameterEditorFile::initTestCase()
{
    VehicleTest::initProcess(QStringLiteral("TalvenkoParameterEditorFileTest"));
    _manager = MultiVehicleManager::instance();
    _manager->setGcsHeartBeatEnabled(false);
    useTestTiming();
}

void tst_ParameterEditorFile::init()
{
    // The pattern matches any warning with at least one character. QtTest forgets such patterns
    // after each test function, so this has to be set here and not once in initTestCase().
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    _backend = std::make_unique<VehicleTestBackend>();
    _dir = std::make_unique<QTemporaryDir>();
    QVERIFY(_dir->isValid());
    _testVehicle = std::make_unique<TestVehicle>();
    // These are the vehicle values the tables below count on: a file line with SYS_AUTOSTART 4001
    // or COM_DL_LOSS_T 10 is no difference. The NaN is there because it never equals itself under
    // a plain comparison.
    _testVehicle->parameters().set(QStringLiteral("MC_ROLL_P"), 0.3f);
    _testVehicle->parameters().set(QStringLiteral("BAT1_V_EMPTY"), std::nanf(""));
    _testVehicle->parameters().setInt(QStringLiteral("SYS_AUTOSTART"), 4001);
    _testVehicle->parameters().setInt(QStringLiteral("COM_DL_LOSS_T"), 10);
    _links = std::make_unique<VehicleTest::Links>();
    _vehicle = connectWithParameters(*_testVehicle, *_links);
    QVERIFY(_vehicle);
    // The tests build their controllers without naming a vehicle, so this one has to be the active
    // one before a test begins.
    QTRY_COMPARE_WITH_TIMEOUT(_manager->activeVehicle(), _vehicle, 3000);
    // A parameter the vehicle reports but the operator may not change.
    _vehicle->parameterManager()->addParameter(
        1, makeFact(1, { "RO_SERIAL", "", "", "", "", 12, QVariant(), FactMetaData::valueTypeInt32, true }));
}

void tst_ParameterEditorFile::cleanup()
{
    // The order matters: the links and the test vehicle go first, then the wait lets the manager
    // drop its vehicle, since one left over would still be there for the next row. The backend and
    // the folder stay until that is done.
    _links.reset();
    _testVehicle.reset();
    QTRY_COMPARE_WITH_TIMEOUT(_manager->vehicleCount(), 0, 5000);
    _backend.reset();
    _dir.reset();
}

QString tst_ParameterEditorFile::_writeFile(const QByteArray& bytes)
{
    // Every call uses the same name and replaces the earlier content, so a test can hold only one
    // written file at a time.
    const QString fileName = _dir->filePath(QStringLiteral("loaded.params"));
    QFile file(fileName);
    // Opened without the Text flag, so that carriage returns and random bytes reach the file
    // unchanged on every platform. A failed or short write gives an empty name, which the callers'
    // checks then catch.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        return QString();
    }
    return fileName;
}

void tst_ParameterEditorFile::saveToFile_data()
{
    // Both columns are relative to the temporary folder: the name asked for and the file expected.
    // Where they differ, the test also demands that nothing exists under the name asked for.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("written");

    QTest::newRow("no dot: the extension appended") << "vehicle"
                                                    << "vehicle.params";
    QTest::newRow("a dotted folder does not count") << "setup.d/vehicle"
                                                    << "setup.d/vehicle.params";
    QTest::newRow("own extension kept") << "vehicle.txt"
                                        << "vehicle.txt";
    QTest::newRow("any dot counts") << "quad.tuned"
                                    << "quad.tuned";
}

void tst_ParameterEditorFile::saveToFile()
{
    QFETCH(QString, name);
    QFETCH(QString, written);
    // Needed in every row because the folder is new each time; saving into a folder that does not
    // exist fails, as saveFailureIsShown() checks.
    QVERIFY(QDir(_dir->path()).mkpath(QStringLiteral("setup.d")));
    ParameterEditorController controller;

    controller.saveToFile(_dir->filePath(name));

    QVERIFY(_backend->messages.isEmpty());
    QVERIFY(QFile::exists(_dir->filePath(written)));
    if (written != name) {
        QVERIFY(!QFile::exists(_dir->filePath(name)));
    }
    const QStringList lines = readLines(_dir->filePath(written));
    QVERIFY(lines.value(0).startsWith(QLatin1String("# Onboard parameters for Vehicle 1")));
    QStringList parameters;
    for (const QString& line : lines) {
        // Every line that is not a comment must have exactly five fields, with the name at index
        // 2. An empty line would split into one field and fail here.
        if (!line.startsWith(QLatin1Char('#'))) {
            const QStringList fields = line.split(QLatin1Char('\t'));
            QCOMPARE(fields.count(), 5);
            parameters << fields[2];
        }
    }
    // Compared as a list, so the sorted order is part of the requirement. The NaN and the
    // read-only parameter are saved like the others.
    QCOMPARE(parameters, QStringList({ "BAT1_V_EMPTY", "COM_DL_LOSS_T", "MC_ROLL_P", "RO_SERIAL", "SYS_AUTOSTART" }));
}

void tst_ParameterEditorFile::saveFailureIsShown()
{
    ParameterEditorController controller;
    const QString name = _dir->filePath(QStringLiteral("absent/vehicle"));

    // The message must name the path with the extension already appended. The empty name after it
    // must add no message, so exactly one is expected.
    controller.saveToFile(name);
    controller.saveToFile(QString()); // nothing at all

    QCOMPARE(_backend->messages, QStringList({ QStringLiteral("Unable to create file: %1.params").arg(name) }));
    QVERIFY(!QFile::exists(name + QStringLiteral(".params")));
}

void tst_ParameterEditorFile::savedFileHasNoDifferences()
{
    ParameterEditorController controller;
    const QString name = _dir->filePath(QStringLiteral("saved.params"));
    controller.saveToFile(name);
    // The spies start after the save and see only the comparison. Both flags are false throughout,
    // so the two signals counted below show that they are emitted even when the value does not
    // change.
    QSignalSpy otherVehicle(&controller, &ParameterEditorController::diffOtherVehicleChanged);
    QSignalSpy multiple(&controller, &ParameterEditorController::diffMultipleComponentsChanged);

    QVERIFY(controller.buildDiffFromFile(name));

    // The NaN too: a value read back equals the one written.
    QCOMPARE(describe(controller.diffList()), QStringList());
    QVERIFY(!controller.diffOtherVehicle());
    QVERIFY(!controller.diffMultipleComponents());
    // Cleared at the start, the final values at the end.
    QCOMPARE(otherVehicle.count(), 2);
    QCOMPARE(multiple.count(), 2);
    QCOMPARE(otherVehicle.last().first().toBool(), false);
}

void tst_ParameterEditorFile::differences_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<bool>("otherVehicle");
    QTest::addColumn<bool>("multipleComponents");
    QTest::addColumn<QString>("refusal"); // the message shown, %1 the file name; empty for none

    const QByteArray header("# Onboard parameters for Vehicle 1\n#\n# Vehicle-Id Component-Id Name Value Type\n");
    // MC_ROLL_P must give no entry although 0.3 read as a double is not equal to the 0.3f the
    // vehicle holds.
    QTest::newRow("a changed value") << header + "1\t1\tSYS_AUTOSTART\t4002\t6\n1\t1\tMC_ROLL_P\t0.3\t9\n"
                                     << QStringList({ "1:SYS_AUTOSTART:4002:4001:present" }) << false << false
                                     << QString();
    // The first field, 7, only sets the flag. The line is still compared with component 1 of the
    // connected vehicle, whose value is 4001.
    QTest::newRow("another vehicle's file, still compared")
        << QByteArray("7\t1\tSYS_AUTOSTART\t4002\t6\n") << QStringList({ "1:SYS_AUTOSTART:4002:4001:present" }) << true
        << false << QString();
    // The multiple components flag follows the lines of the file, not the entries: component 1
    // equals the vehicle and gives no entry, yet it counts beside 154.
    QTest::newRow("components 1 and 154, one missing on the vehicle")
        << QByteArray("1\t1\tSYS_AUTOSTART\t4001\t6\n1\t154\tCAM_MODE\t3\t6\n")
        << QStringList({ "154:CAM_MODE:3::missing" }) << false << true << QString();
    QTest::newRow("missing: the file value as written")
        << QByteArray("1\t1\tNEW_GAIN\t2.50\t9\n") << QStringList({ "1:NEW_GAIN:2.50::missing" }) << false << false
        << QString();
    // The trailing tab makes an empty sixth field, so the changed value 4002 is not offered. The
    // second line is valid and equals the vehicle, so loading succeeds with an empty list. The
    // message shows tabs as spaces, hence the space at its end.
    QTest::newRow("six fields ignored") << QByteArray("1\t1\tSYS_AUTOSTART\t4002\t6\t\n1\t1\tCOM_DL_LOSS_T\t10\t6\n")
                                        << QStringList() << false << false
                                        << "Lines of %1 refused: 1 without the five tab-separated fields\n"
                                           "line 1: 1 1 SYS_AUTOSTART 4002 6 ";
    // Here the vehicle holds 0.3 or nothing at all; savedFileHasNoDifferences() covers a NaN the
    // vehicle has itself. The good line after the two refused ones must still be taken.
    QTest::newRow("not a number, for a parameter the vehicle has or not")
        << QByteArray("1\t1\tMC_ROLL_P\tnan\t9\n1\t1\tNEW_GAIN\t-nan\t9\n1\t1\tSYS_AUTOSTART\t4002\t6\n")
        << QStringList({ "1:SYS_AUTOSTART:4002:4001:present" }) << false << false
        << "Lines of %1 refused: 2 with a bad number\nline 1: 1 1 MC_ROLL_P nan 9\nline 2: 1 1 NEW_GAIN -nan 9";
    // The file has 99 and the vehicle 12, so the values do differ. The line is passed over without
    // a message, unlike a refused one.
    QTest::newRow("read-only gives no entry")
        << QByteArray("1\t1\tRO_SERIAL\t99\t6\n") << QStringList() << false << false << QString();
    // A carriage return left on the last field would make the type "6\r", which is not a plain
    // number.
    QTest::newRow("carriage returns of another program")
        << QByteArray("# exported\r\n1\t1\tCOM_DL_LOSS_T\t12\t6\r\n")
        << QStringList({ "1:COM_DL_LOSS_T:12:10:present" }) << false << false << QString();
    QTest::newRow("lines that are never offered")
        << QByteArray("1\t1\tSHORT\t5\n"
                      "1\t1\tMC_ROLL_P\tabc\t9\n" // no float: would be 0
                      "1\t1\tNEW_INT\tabc\t6\n" // no number for a missing one either
                      "1\tone\tSYS_AUTOSTART\t1\t6\n" // no component: would be 0
                      "x\t1\tSYS_AUTOSTART\t1\t6\n"
                      "1\t1\tODD\t7\t77\n" // no MAV_PARAM_TYPE
                      "1\t1\tODD\t7\tnine\n"
                      "1\t1\t\t7\t6\n"
                      "\n"
                      "   # indented\n"
                      "1\t1\tSYS_AUTOSTART\t4002\t6\n"
                      "1\t1\tSYS_AUTOSTART\t4003\t6\n") // a repeat is not offered twice
        << QStringList({ "1:SYS_AUTOSTART:4002:4001:present" }) << false << false
        << "Lines of %1 refused: 2 without the five tab-separated fields, 5 with a bad number, 1 with an "
           "unknown type, 1 without a name\n"
           "line 1: 1 1 SHORT 5\nline 2: 1 1 MC_ROLL_P abc 9\nline 3: 1 1 NEW_INT abc 6\n"
           "line 4: 1 one SYS_AUTOSTART 1 6\nline 5: x 1 SYS_AUTOSTART 1 6\nline 6: 1 1 ODD 7 77\n"
           "line 7: 1 1 ODD 7 nine\nline 8: 1 1  7 6\nline 10:    # indented";
}

void tst_ParameterEditorFile::differences()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, entries);
    QFETCH(bool, otherVehicle);
    QFETCH(bool, multipleComponents);
    QFETCH(QString, refusal);
    const QString fileName = _writeFile(text);
    QVERIFY(!fileName.isEmpty());
    ParameterEditorController controller;

    // True also when some lines were refused or nothing differs; it is enough that the file holds
    // one valid parameter line.
    QVERIFY(controller.buildDiffFromFile(fileName));

    QCOMPARE(describe(controller.diffList()), entries);
    QCOMPARE(controller.diffOtherVehicle(), otherVehicle);
    QCOMPARE(controller.diffMultipleComponents(), multipleComponents);
    for (int i = 0; i < controller.diffList()->count(); i++) {
        const auto* const diff = controller.diffList()->objectAt<ParameterEditorDiff*>(i);
        // Every entry starts out chosen, so sending without any further choice would write all of
        // them.
        QVERIFY(diff->load());
        if (diff->noVehicleValue()) {
            QVERIFY(diff->vehicleValue().isEmpty());
            QVERIFY(diff->units().isEmpty());
        }
    }
    // Every line not taken is told, with its reason.
    QCOMPARE(_backend->messages, refusal.isEmpty() ? QStringList() : QStringList { refusal.arg(fileName) });
}

void tst_ParameterEditorFile::fileWithoutParameterLinesRefused_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("message");
    QByteArray noise;
    // The fixed seed gives the same bytes on every run and platform, so a failure can be repeated.
    // The expected text stops at the bracket because the counts after it depend on the noise.
    std::mt19937 random(74u);
    for (int i = 0; i < 4096; i++) {
        noise.append(char(random() % 256));
    }
    QTest::newRow("random bytes") << noise << "No parameters loaded from %1: no line is a parameter line (";
    // With no candidate line at all the message differs from the one for a file whose lines were
    // all refused.
    QTest::newRow("comments only") << QByteArray("# Onboard parameters for Vehicle 1\n#\n")
                                   << "No parameters loaded from %1: it holds no parameter line";
    QTest::newRow("empty") << QByteArray() << "No parameters loaded from %1: it holds no parameter line";
    QTest::newRow("only bad lines") << QByteArray("1\t1\tSYS_AUTOSTART\n1\t1\tSYS_AUTOSTART\tabc\t6\n")
                                    << "No parameters loaded from %1: no line is a parameter line (1 without the "
                                       "five tab-separated fields, 1 with a bad number)\n"
                                       "line 1: 1 1 SYS_AUTOSTART\nline 2: 1 1 SYS_AUTOSTART abc 6";
}

void tst_ParameterEditorFile::fileWithoutParameterLinesRefused()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, message);
    const QString fileName = _writeFile(text);
    QVERIFY(!fileName.isEmpty());
    ParameterEditorController controller;

    // Never "no differences" for a file that holds no parameter at all.
    QVERIFY(!controller.buildDiffFromFile(fileName));

    // One message covers the whole file, however many lines were refused.
    QCOMPARE(_backend->messages.count(), 1);
    QVERIFY2(_backend->messages.first().startsWith(message.arg(fileName)), qPrintable(_backend->messages.first()));
    QCOMPARE(controller.diffList()->count(), 0);
    QVERIFY(!controller.diffOtherVehicle());
    QVERIFY(!controller.diffMultipleComponents());
}

void tst_ParameterEditorFile::unopenableFileKeepsTheList()
{
    ParameterEditorController controller;
    // Chosen so that all three results are set: two entries, vehicle 7 as another vehicle, and
    // components 1 and 154. Any of them being cleared by the failed load would show below.
    QVERIFY(controller.buildDiffFromFile(_writeFile("7\t1\tSYS_AUTOSTART\t4002\t6\n1\t154\tCAM_MODE\t3\t6\n")));
    QCOMPARE(controller.diffList()->count(), 2);
    const QString absent = _dir->filePath(QStringLiteral("absent.params"));

    QVERIFY(!controller.buildDiffFromFile(absent));

    QCOMPARE(_backend->messages, QStringList({ QStringLiteral("Unable to open file: %1").arg(absent) }));
    QCOMPARE(controller.diffList()->count(), 2);
    QVERIFY(controller.diffOtherVehicle());
    QVERIFY(controller.diffMultipleComponents());
}

void tst_ParameterEditorFile::sendDiffWritesTheChosenEntries()
{
    ParameterEditorController controller;
    QVERIFY(controller.buildDiffFromFile(_writeFile("1\t1\tSYS_AUTOSTART\t4002\t6\n"
                                                    "1\t1\tCOM_DL_LOSS_T\t12\t6\n"
                                                    "1\t1\tNEW_GAIN\t2.5\t9\n")));
    QCOMPARE(controller.diffList()->count(), 3);
    // Entries follow the order of the file, so index 1 is COM_DL_LOSS_T. It differs, 12 against
    // 10, and only this choice keeps it from being sent.
    controller.diffList()->objectAt<ParameterEditorDiff*>(1)->setLoad(false);

    controller.sendDiff();

    // The messages arrive over UDP, so the test has to wait for them. The list is copied only
    // afterwards, and the checks below rely on the sending order being that of the entries.
    QTRY_VERIFY_WITH_TIMEOUT(paramSets(*_testVehicle).count() >= 2, 3000);
    const QList<ParamSet> sets = paramSets(*_testVehicle);
    QCOMPARE(sets[0].name, QStringLiteral("SYS_AUTOSTART"));
    QCOMPARE(sets[0].type, 6); // MAV_PARAM_TYPE_INT32
    // PARAM_SET carries its value in a float field, so the integer is read through intOf(), while
    // the REAL32 value below is compared directly.
    QCOMPARE(intOf(sets[0]), 4002);
    // The vehicle never reported it: written with the file's type and value, not as a text.
    QCOMPARE(sets[1].name, QStringLiteral("NEW_GAIN"));
    QCOMPARE(sets[1].type, 9); // MAV_PARAM_TYPE_REAL32
    // 2.5 is exact in a float, so no tolerance is needed.
    QCOMPARE(sets[1].value, 2.5f);
    QCOMPARE(sets[1].component, 1);
    for (const ParamSet& set : sets) {
        QVERIFY(set.name != QLatin1String("COM_DL_LOSS_T"));
    }
    // Waits for the round trip: the new value must also reach the parameter held on this side, not
    // just the test vehicle.
    QTRY_COMPARE_WITH_TIMEOUT(
        _vehicle->parameterManager()->getParameter(1, QStringLiteral("SYS_AUTOSTART"))->rawValue().toInt(), 4002, 3000);

    // Sending leaves the list for the dialog; closing it clears the list.
    QCOMPARE(controller.diffList()->count(), 3);
    // Attached only now, so that it counts clearDiff() alone: one signal, against the two of a
    // comparison.
    QSignalSpy otherVehicle(&controller, &ParameterEditorController::diffOtherVehicleChanged);
    controller.clearDiff();
    QCOMPARE(controller.diffList()->count(), 0);
    QCOMPARE(otherVehicle.count(), 1);
}

// The .moc include below is needed because the Q_OBJECT class is declared in this source file and
// not in a header; without it the class has no meta-object code to link.
QTEST_MAIN(tst_ParameterEditorFile)
#include "tst_ParameterEditorFile.moc"
