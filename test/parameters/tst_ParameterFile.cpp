// Parameter text files: what writeParametersToStream puts into a real file (header and lines), the
// same file read back as an offline-editing set, the reading of bad and odd lines, the built-in
// offline-editing sets of each firmware and vehicle class, and the two resets on the wire against
// the scripted test vehicle over UDP.

#include "FirmwarePlugin.h"
#include "FirmwarePluginFactory.h"
#include "FirmwarePluginManager.h"
#include "MultiVehicleManager.h"
#include "ParameterManager.h"
#include "ParameterTestSupport.h"
#include "Vehicle.h"
#include "VehicleTestFixture.h"
#include "msgs/command_long.h"
#include "msgs/param_set.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTextStream>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

constexpr int fileAutopilot = 4; // an autopilot no real factory serves
constexpr int px4 = 12;
constexpr int ardupilot = 3;
constexpr int quadrotor = 2;
constexpr int msgIdParamSet = 23;
constexpr int msgIdCommandLong = 76;
constexpr uint16_t cmdPreflightStorage = 245;

// Offers the file a test names as its offline-editing set.
class FileFirmwarePlugin : public FirmwarePlugin
{
public:
    // Ignores its vehicle argument and hands out whatever fileName holds at the time of the call,
    // so the name has to be set before the vehicle that will load it is built.
    QString offlineEditingParamFile(Vehicle*) const override { return fileName; }
    QString fileName;
};

// Answers for fileAutopilot alone, with one plugin object for every request. The plugin is a
// member of the factory, so its pointer is good only as long as the factory lives, and a changed
// fileName counts for every later vehicle.
class FileFirmwarePluginFactory : public FirmwarePluginFactory
{
public:
    FirmwarePlugin* firmwarePluginForAutopilot(int, int) override { return &plugin; }
    QList<int> supportedFirmwareClasses() const override { return { fileAutopilot }; }
    FileFirmwarePlugin plugin;
};

// Collects each report of a missing parameter as "component:name", in the order reported and with
// repeats kept, so that a test can compare the whole list exactly.
class MissingParameterBackend : public VehicleTestBackend
{
public:
    void noteMissingParameter(int componentId, const QString& name) override
    {
        // Names on the ignore list are dropped here, so they never turn up in the lists the tests
        // compare.
        if (!ignoredMissingParameters.contains(name)) {
            missing << QStringLiteral("%1:%2").arg(componentId).arg(name);
        }
    }
    QStringList missing;
};

// "component:name:type:value" for every parameter, in the manager's order.
QStringList describe(ParameterManager* manager)
{
    QStringList facts;
    for (int component : manager->componentIds()) {
        for (const QString& name : manager->parameterNames(component)) {
            Fact* const fact = manager->getParameter(component, name);
            // The type is the Fact's own number, not the one in a file's last column: a file line
            // of type 9 (float) is described with 8, and one of type 6 (int32) with 5.
            facts << QStringLiteral("%1:%2:%3:%4")
                         .arg(component)
                         .arg(name)
                         .arg(int(fact->type()))
                         .arg(fact->rawValueStringFullPrecision());
        }
    }
    return facts;
}

// Gives an empty list both for a file that cannot be opened and for an empty one, so a caller that
// needs to tell them apart must check something more.
QStringList readLines(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QString text = QString::fromUtf8(file.readAll());
    QStringList lines = text.split(QLatin1Char('\n'));
    // Splitting "a\nb\n" gives "a", "b" and an empty string. Only that one last piece is dropped;
    // blank lines inside the file stay in the list.
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast(); // the last line's end
    }
    return lines;
}

// Counts the lines that are neither blank nor start with '#', without checking that they parse.
// offlineSets compares this with the number of loaded parameters, so a skipped line or a name
// given twice in a built-in set shows up as a difference.
int parameterLineCount(const QString& fileName)
{
    int count = 0;
    for (const QString& line : readLines(fileName)) {
        if (!line.startsWith(QLatin1Char('#')) && !line.trimmed().isEmpty()) {
            count++;
        }
    }
    return count;
}

} // namespace

// Tests with a live vehicle keep the TestVehicle and its links as locals, so both are gone before
// cleanup runs. The backend and the directory are members because init renews them for each test
// and each data row, while the manager and the factory serve the whole run.
class tst_ParameterFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void writeLineFormatAndHeader();
    void headerHoldsOnlyText();
    void roundTripThroughFile();
    void readingLines_data();
    void readingLines();
    void missingOfflineFile();
    void noOfflineFile();
    void offlineSets_data();
    void offlineSets();
    void resetToDefaultsOnTheWire_data();
    void resetToDefaultsOnTheWire();
    void resetToVehicleConfigurationWritesSysAutoconfig();
    void resetToVehicleConfigurationWithoutParameter();

private:
    Vehicle* _connectWithParameters(TestVehicle& testVehicle, VehicleTest::Links& links);
    std::unique_ptr<Vehicle> _offlineVehicleFromFile(const QString& fileName);
    QString _writeFile(const QString& name, const QByteArray& bytes);

    // The process-wide instance, not owned here.
    MultiVehicleManager* _manager = nullptr;
    std::unique_ptr<MissingParameterBackend> _backend;
    // Kept so that _offlineVehicleFromFile can set the file name on the factory's plugin.
    FileFirmwarePluginFactory* _factory = nullptr;
    // Holds every file a test writes. Destroying it removes the directory and its contents, so no
    // test sees a file of the one before.
    std::unique_ptr<QTemporaryDir> _dir;
};

void tst_ParameterFile::initTestCase()
{
    VehicleTest::initProcess(QStringLiteral("TalvenkoParameterFileTest"));
    _manager = MultiVehicleManager::instance();
    _manager->setGcsHeartBeatEnabled(false);
    _factory = new FileFirmwarePluginFactory(); // registers itself, lives with the process
}

// Qt Test calls this before every test function and again before every data row.
void tst_ParameterFile::init()
{
    // The pattern matches any warning with text in it, so a warning fails the test unless
    // ignoreMessage announced it beforehand. Qt Test forgets the setting when a test function
    // ends, which is why it is made here and not in initTestCase.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    _backend = std::make_unique<MissingParameterBackend>();
    ParameterTest::ignoreVehicleSetup(*_backend);
    _dir = std::make_unique<QTemporaryDir>();
    QVERIFY(_dir->isValid());
}

void tst_ParameterFile::cleanup()
{
    // By now the test's locals are destroyed, so a vehicle still counted here has outlived its
    // links. On failure the macro returns before the two resets; init then replaces both members
    // anyway.
    QCOMPARE(_manager->vehicleCount(), 0);
    _backend.reset();
    _dir.reset();
}

// The vehicle's whole parameter set downloaded.
Vehicle* tst_ParameterFile::_connectWithParameters(TestVehicle& testVehicle, VehicleTest::Links& links)
{
    Vehicle* const vehicle = ParameterTest::connectVehicle(testVehicle, links);
    if (!vehicle) {
        return nullptr;
    }
    ParameterManager* const parameters = vehicle->parameterManager();
    // The spy has to exist before the refresh starts, or a signal sent early would go unseen.
    QSignalSpy ready(parameters, &ParameterManager::parametersReadyChanged);
    parameters->refreshallParameters(0);
    // The state is checked before waiting because wait() looks for a further signal: a set that
    // was already complete would otherwise cost the full three seconds and then count as a
    // failure.
    if (!parameters->parametersReady() && !ready.wait(3000)) {
        return nullptr;
    }
    // Forgets the frames of the connection and the download, so that the tests can count what they
    // cause themselves from zero.
    testVehicle.clearReceived();
    return vehicle;
}

// Builds a vehicle without any link, whose parameters come from the named file. An empty name
// means that no file is offered at all. The caller owns the vehicle.
std::unique_ptr<Vehicle> tst_ParameterFile::_offlineVehicleFromFile(const QString& fileName)
{
    // Must come before the constructor: loading happens while the vehicle is built, as the tests
    // check parametersReady() right after this call without running an event loop.
    _factory->plugin.fileName = fileName;
    return std::make_unique<Vehicle>(GroundStationServices::processServices(), fileAutopilot, quadrotor);
}

// Writes the bytes into the test's directory and returns the full path, or a null string when the
// file cannot be opened or not all bytes are taken.
QString tst_ParameterFile::_writeFile(const QString& name, const QByteArray& bytes)
{
    const QString fileName = _dir->filePath(name);
    QFile file(fileName);
    // Opened without the Text flag, so that line ends reach the disk exactly as the test gives
    // them. The row with carriage returns depends on it.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        return QString();
    }
    return fileName;
}

void tst_ParameterFile::writeLineFormatAndHeader()
{
    TestVehicle testVehicle;
    VehicleTest::Links links;
    // Connected without a parameter download, so the parameters in the file are the ones added by
    // hand below.
    Vehicle* const vehicle = ParameterTest::connectVehicle(testVehicle, links);
    QVERIFY(vehicle);
    vehicle->setFirmwareVersion(4, 5, 1, 128); // FIRMWARE_VERSION_TYPE_BETA
    vehicle->setGitHash(QStringLiteral("3c8f0a1d"));

    ParameterManager* const parameters = vehicle->parameterManager();
    // Added out of order: the file sorts by component, then by name.
    auto* const negative = new Fact(154, QStringLiteral("CAM_MODE"), FactMetaData::valueTypeInt32);
    negative->setRawValue(-1);
    parameters->addParameter(154, negative);
    auto* const gain = new Fact(1, QStringLiteral("MC_ROLL_P"), FactMetaData::valueTypeFloat);
    // No float is exactly 0.3. The nearest one is 0.300000011920928955 to 18 decimals, and that is
    // what the expected line holds, so reading it back gives the same float.
    gain->setRawValue(0.3f);
    parameters->addParameter(1, gain);
    auto* const cells = new Fact(1, QStringLiteral("BAT1_N_CELLS"), FactMetaData::valueTypeInt8);
    cells->setRawValue(-56);
    parameters->addParameter(1, cells);
    // A name that would make up a line of its own is left out.
    parameters->addParameter(1, new Fact(1, QStringLiteral("X\n1\t1\tFAKE"), FactMetaData::valueTypeInt32));
    // Announced only after the odd name was added: a warning from addParameter itself would
    // already have failed the test, so this one has to come from the writing. Qt Test also fails
    // the test if the announced message never arrives.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Parameter name not writable")));

    const QString fileName = _dir->filePath(QStringLiteral("vehicle.params"));
    {
        // The inner block matters: at its end the stream is destroyed first and flushes its
        // buffered text, then the file is closed. Read any earlier, the file could still be
        // incomplete.
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Text));
        QTextStream stream(&file);
        parameters->writeParametersToStream(stream);
    }

    // Without these two checks an empty name would go unnoticed, since the expected header below
    // is built from the same strings.
    QVERIFY(!vehicle->firmwareTypeString().isEmpty());
    QVERIFY(!vehicle->vehicleTypeString().isEmpty());
    const QStringList expected = {
        QStringLiteral("# Onboard parameters for Vehicle 1"),
        QStringLiteral("#"),
        QStringLiteral("# Stack: ") + vehicle->firmwareTypeString(),
        QStringLiteral("# Vehicle: ") + vehicle->vehicleTypeString(),
        QStringLiteral("# Version: 4.5.1 beta"),
        QStringLiteral("# Git Revision: 3c8f0a1d"),
        QStringLiteral("#"),
        QStringLiteral("# Vehicle-Id Component-Id Name Value Type"),
        QStringLiteral("1\t1\tBAT1_N_CELLS\t-56\t2"),
        QStringLiteral("1\t1\tMC_ROLL_P\t0.300000011920928955\t9"),
        QStringLiteral("1\t154\tCAM_MODE\t-1\t6"),
    };
    // Comparing the whole list fixes the order and the number of lines too. The parameters went in
    // as 154, MC_ROLL_P, BAT1_N_CELLS and come out by component and name, and the odd name has
    // left no line behind.
    QCOMPARE(readLines(fileName), expected);
}

void tst_ParameterFile::headerHoldsOnlyText()
{
    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = ParameterTest::connectVehicle(testVehicle, links);
    QVERIFY(vehicle);
    // A revision whose line end would make up a parameter line of its own.
    vehicle->setGitHash(QStringLiteral("ab\n1\t1\tSYS_AUTOSTART\t1\t6\r"));
    const QString fileName = _dir->filePath(QStringLiteral("vehicle.params"));
    {
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Text));
        QTextStream stream(&file);
        vehicle->parameterManager()->writeParametersToStream(stream);
    }
    const QStringList lines = readLines(fileName);
    // Control characters come out as \x and two hex digits: line feed as \x0a, tab as \x09,
    // carriage return as \x0d. The text stays readable and the header line stays one line.
    QVERIFY(lines.contains(QStringLiteral("# Git Revision: ab\\x0a1\\x091\\x09SYS_AUTOSTART\\x091\\x096\\x0d")));
    // contains() compares whole lines, so this fails only if the text really stands as a parameter
    // line, not because the header line includes parts of it.
    QVERIFY(!lines.contains(QStringLiteral("1\t1\tSYS_AUTOSTART\t1\t6")));
}

void tst_ParameterFile::roundTripThroughFile()
{
    TestVehicle testVehicle;
    testVehicle.parameters().set(QStringLiteral("MPC_XY_VEL_MAX"), 12.5f);
    testVehicle.parameters().set(QStringLiteral("MC_ROLL_P"), 0.3f);
    // NaN is among the values because it has no ordinary decimal text and never compares equal to
    // itself.
    testVehicle.parameters().set(QStringLiteral("BAT1_V_EMPTY"), std::nanf(""));
    testVehicle.parameters().setInt(QStringLiteral("COM_DL_LOSS_T"), 10);
    testVehicle.parameters().setInt(QStringLiteral("SYS_AUTOSTART"), 4001);
    testVehicle.parameters().setInt(QStringLiteral("SENS_BOARD_ROT"), -3, 2); // INT8
    // 200, like the 40000 below, fits its unsigned type but not the signed type of the same width,
    // so a mix-up of the two types on the way would change the value: 200 would turn into -56.
    testVehicle.parameters().setInt(QStringLiteral("RC_MAP_ROLL"), 200, 1); // UINT8
    testVehicle.parameters().setInt(QStringLiteral("SDLOG_PROFILE"), 40000, 3); // UINT16
    testVehicle.parameters().setInt(QStringLiteral("MAV_SYS_ID"), -300, 4); // INT16
    // The setter takes a signed number, so the bits are passed as -16. Read as UINT32 the same
    // bits are 4294967280, which is what has to come back from the file.
    testVehicle.parameters().setInt(QStringLiteral("LND_FLIGHT_T_LO"), int32_t(0xfffffff0u), 5); // UINT32
    VehicleTest::Links links;
    Vehicle* const vehicle = _connectWithParameters(testVehicle, links);
    QVERIFY(vehicle);
    ParameterManager* const parameters = vehicle->parameterManager();
    // A second component and a double, which PARAM_VALUE cannot carry but a file can.
    auto* const mode = new Fact(154, QStringLiteral("CAM_MODE"), FactMetaData::valueTypeInt32);
    mode->setRawValue(3);
    parameters->addParameter(154, mode);
    auto* const scale = new Fact(154, QStringLiteral("CAM_SCALE"), FactMetaData::valueTypeDouble);
    scale->setRawValue(0.1);
    parameters->addParameter(154, scale);
    // Taken before the file is written, as the state the offline set must match in component,
    // name, type and full-precision value.
    const QStringList written = describe(parameters);
    // Ten parameters from the vehicle and two added by hand. This also keeps the later comparison
    // from passing with two empty or shortened lists.
    QCOMPARE(written.count(), 12);

    const QString fileName = _dir->filePath(QStringLiteral("roundtrip.params"));
    {
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Text));
        QTextStream stream(&file);
        parameters->writeParametersToStream(stream);
    }

    const std::unique_ptr<Vehicle> offline = _offlineVehicleFromFile(fileName);
    ParameterManager* const read = offline->parameterManager();
    QVERIFY(read->parametersReady());
    // Compares text, in which NaN equals NaN. The number itself is therefore checked on its own in
    // the next line.
    QCOMPARE(describe(read), written);
    QVERIFY(std::isnan(read->getParameter(1, QStringLiteral("BAT1_V_EMPTY"))->rawValue().toFloat()));
    QCOMPARE(read->getParameter(1, QStringLiteral("LND_FLIGHT_T_LO"))->rawValue().toUInt(), 0xfffffff0u);
    // An exact comparison: had the value passed through a float, it would be about 0.1000000015
    // and fail.
    QCOMPARE(read->getParameter(154, QStringLiteral("CAM_SCALE"))->rawValue().toDouble(), 0.1);
    // The last line names component 154.
    QCOMPARE(offline->defaultComponentId(), 154);
}

void tst_ParameterFile::readingLines_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("facts"); // component:name:type:value
    // The component the vehicle takes as its default after loading; the row with three components
    // shows how it is chosen.
    QTest::addColumn<int>("defaultComponent");
    QTest::addColumn<QStringList>("messages"); // "W:" warning or "C:" critical, then a pattern

    const auto skipped
        = [](int line) { return QStringLiteral("W:line %1 is not a parameter line, skipped").arg(line); };
    // The second line names vehicle 7, yet it is loaded like the first: the Vehicle-Id column does
    // not decide whether a line is taken.
    QTest::newRow("header of its own, other vehicles")
        << QByteArray("# Parameters of some vehicle\n#\n# Vehicle-Id Component-Id Name Value Type\n"
                      "1\t1\tA_FLOAT\t1.5\t9\n7\t1\tB_INT\t-12\t6\n")
        << QStringList { "1:A_FLOAT:8:1.500000000000000000", "1:B_INT:5:-12" } << 1 << QStringList();
    QTest::newRow("carriage returns") << QByteArray("# header\r\n1\t1\tA_FLOAT\t1.5\t9\r\n1\t1\tB_INT\t4\t6\r\n")
                                      << QStringList { "1:A_FLOAT:8:1.500000000000000000", "1:B_INT:5:4" } << 1
                                      << QStringList();
    // Values too large for their type lose the upper bits: 200 becomes 200 - 256 = -56 as INT8,
    // 300 becomes 300 - 256 = 44 as UINT8, 70000 becomes 70000 - 65536 = 4464 as UINT16, and 40000
    // becomes 40000 - 65536 = -25536 as INT16. A whole number written with decimals is accepted
    // for an integer type.
    QTest::newRow("cut to the type's width")
        << QByteArray("1\t1\tI8\t200\t2\n1\t1\tU8\t300\t1\n1\t1\tU16\t70000\t3\n1\t1\tI16\t40000\t4\n"
                      "1\t1\tU32\t4294967295\t5\n1\t1\tWHOLE\t3.000000\t6\n")
        << QStringList { "1:I16:3:-25536", "1:I8:1:-56", "1:U16:2:4464", "1:U32:4:4294967295", "1:U8:0:44",
               "1:WHOLE:5:3" }
        << 1 << QStringList();
    // The largest unsigned 64-bit number and one below the 32-bit range, so that a step through a
    // double or a 32-bit integer would change them.
    QTest::newRow("64-bit and double") << QByteArray(
        "1\t1\tBIG\t18446744073709551615\t7\n1\t1\tNEG\t-9000000000\t8\n1\t1\tDBL\t0.1\t10\n")
                                       << QStringList { "1:BIG:6:18446744073709551615", "1:DBL:9:0.100000000000000006",
                                              "1:NEG:7:-9000000000" }
                                       << 1 << QStringList();
    QTest::newRow("nan") << QByteArray("1\t1\tF\t--.--\t9\n") << QStringList { "1:F:8:--.--" } << 1 << QStringList();
    // 100 is neither the first nor the highest component here, so only the rule of the last line
    // gives it. The facts themselves are listed by rising component.
    QTest::newRow("components, the last one is the default")
        << QByteArray("1\t154\tCAM\t1\t6\n1\t1\tAP\t2\t6\n1\t100\tGIM\t3\t6\n")
        << QStringList { "1:AP:5:2", "100:GIM:5:3", "154:CAM:5:1" } << 100 << QStringList();
    // The later line replaces the type as well as the value: an int32 of 1 ends up as a float of
    // 2.5, and only one parameter remains.
    QTest::newRow("a name twice: the later line") << QByteArray("1\t1\tA\t1\t6\n1\t1\tA\t2.5\t9\n")
                                                  << QStringList { "1:A:8:2.500000000000000000" } << 1 << QStringList();
    // The line is not skipped. Its value is kept as an int32 (Fact type 5), and one critical
    // message and one warning are logged.
    QTest::newRow("unknown type") << QByteArray("1\t1\tODD\t7\t77\n") << QStringList { "1:ODD:5:7" } << 1
                                  << QStringList { "C:^Unknown type 77$", "W:^Unsupported mav param type 77$" };
    QTest::newRow("bad lines are skipped")
        << QByteArray("1\t1\tSHORT\t5\n"
                      "1\tone\tCOMP\t5\t6\n"
                      "1\t1\tVALUE\tabc\t6\n"
                      "1\t1\tFLOAT\tx1\t9\n"
                      "1\t1\t\t5\t6\n"
                      "1\t1\tTYPE\t5\tnine\n"
                      "\n"
                      "   \n"
                      "1\t1\tGOOD\t5\t6\n"
                      "garbage\n")
        << QStringList { "1:GOOD:5:5" } << 1
        << QStringList { skipped(1), skipped(2), skipped(3), skipped(4), skipped(5), skipped(6), skipped(10) };
}

void tst_ParameterFile::readingLines()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, facts);
    QFETCH(int, defaultComponent);
    QFETCH(QStringList, messages);

    const QString fileName = _writeFile(QStringLiteral("lines.params"), text);
    QVERIFY(!fileName.isEmpty());
    // Has to run before the vehicle is built, since the messages appear while the file is read.
    // The first two characters only choose the message type and are cut off to leave the pattern.
    for (const QString& message : messages) {
        QTest::ignoreMessage(
            message.startsWith(QLatin1String("C:")) ? QtCriticalMsg : QtWarningMsg, QRegularExpression(message.mid(2)));
    }
    const std::unique_ptr<Vehicle> offline = _offlineVehicleFromFile(fileName);
    ParameterManager* const parameters = offline->parameterManager();
    QVERIFY(parameters->parametersReady());
    QCOMPARE(describe(parameters), facts);
    QCOMPARE(offline->defaultComponentId(), defaultComponent);
}

void tst_ParameterFile::missingOfflineFile()
{
    const QString fileName = _dir->filePath(QStringLiteral("absent.params"));
    QTest::ignoreMessage(QtWarningMsg,
        QRegularExpression(QStringLiteral("^Unable to open offline editing params file .*absent\\.params")));
    const std::unique_ptr<Vehicle> offline = _offlineVehicleFromFile(fileName);
    // No parameters, but nothing to wait for either.
    QVERIFY(offline->parameterManager()->parametersReady());
    QVERIFY(offline->parameterManager()->componentIds().isEmpty());
}

void tst_ParameterFile::noOfflineFile()
{
    const std::unique_ptr<Vehicle> offline = _offlineVehicleFromFile(QString());
    // Differs from a named file that does not exist: there the manager reports ready with nothing
    // loaded, here it stays not ready. No warning is expected either, so one would fail the test.
    QVERIFY(!offline->parameterManager()->parametersReady());
    QVERIFY(offline->parameterManager()->componentIds().isEmpty());
}

void tst_ParameterFile::offlineSets_data()
{
    QTest::addColumn<int>("firmware");
    QTest::addColumn<int>("vehicleType");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("samples"); // name:type:value
    QTest::addColumn<QString>("unitsName"); // a parameter whose metadata names its units
    QTest::addColumn<QString>("units");

    // Paths starting with ":/" are Qt resources built into the program, so the test needs no files
    // from the source tree.
    const QString px4File = QStringLiteral(":/FirmwarePlugin/PX4/PX4.OfflineEditing.params");
    const QString copterFile = QStringLiteral(":/FirmwarePlugin/APM/Copter.OfflineEditing.params");
    const QString planeFile = QStringLiteral(":/FirmwarePlugin/APM/Plane.OfflineEditing.params");
    const QString roverFile = QStringLiteral(":/FirmwarePlugin/APM/Rover.OfflineEditing.params");
    // The numbers are Fact types, and the values carry full precision: the float nearest to 4.05
    // reads 4.050000190734863281.
    const QStringList px4Samples { "BAT1_V_CHARGED:8:4.050000190734863281", "BAT1_N_CELLS:5:0",
        "MPC_XY_VEL_MAX:8:12.000000000000000000" };
    const QStringList copterSamples { "RTL_ALT:5:1500", "WPNAV_SPEED:8:1000.000000000000000000", "FRAME_CLASS:1:0",
        "SYSID_MYGCS:3:255", "ATC_RAT_RLL_P:8:0.135000005364418030" };
    const QStringList planeSamples { "ARSPD_FBW_MIN:3:9", "ARSPD_FBW_MAX:3:22", "TRIM_ARSPD_CM:5:1200", "FLTMODE1:1:11",
        "Q_ENABLE:1:0" };
    const QStringList roverSamples { "CRUISE_SPEED:8:2.000000000000000000", "CRUISE_THROTTLE:1:50", "MODE_CH:1:8",
        "BATT_CAPACITY:5:3300" };

    QTest::newRow("PX4 quadrotor") << px4 << 2 << px4File << px4Samples << QStringLiteral("MPC_XY_VEL_MAX")
                                   << QStringLiteral("m/s");
    // Same file and samples as the quadrotor: for PX4 the vehicle type does not change the set.
    // For ArduPilot it does, and the rows below cover two vehicle types for each of its three
    // files.
    QTest::newRow("PX4 fixed wing") << px4 << 1 << px4File << px4Samples << QStringLiteral("FW_AIRSPD_MAX")
                                    << QStringLiteral("m/s");
    QTest::newRow("ArduCopter quadrotor")
        << ardupilot << 2 << copterFile << copterSamples << QStringLiteral("RTL_ALT") << QStringLiteral("cm");
    QTest::newRow("ArduCopter helicopter")
        << ardupilot << 4 << copterFile << copterSamples << QStringLiteral("WPNAV_SPEED") << QStringLiteral("cm/s");
    QTest::newRow("ArduPlane fixed wing")
        << ardupilot << 1 << planeFile << planeSamples << QStringLiteral("ARSPD_FBW_MIN") << QStringLiteral("m/s");
    QTest::newRow("ArduPlane VTOL") << ardupilot << 20 << planeFile << planeSamples << QStringLiteral("TRIM_ARSPD_CM")
                                    << QStringLiteral("cm/s");
    QTest::newRow("ArduRover ground rover")
        << ardupilot << 10 << roverFile << roverSamples << QStringLiteral("CRUISE_SPEED") << QStringLiteral("m/s");
    QTest::newRow("ArduRover boat") << ardupilot << 11 << roverFile << roverSamples << QStringLiteral("BATT_CAPACITY")
                                    << QStringLiteral("mAh");
}

void tst_ParameterFile::offlineSets()
{
    QFETCH(int, firmware);
    QFETCH(int, vehicleType);
    QFETCH(QString, file);
    QFETCH(QStringList, samples);
    QFETCH(QString, unitsName);
    QFETCH(QString, units);

    // Asked with a null vehicle, so these plugins must be able to name their file without looking
    // at one.
    QCOMPARE(
        FirmwarePluginManager::instance()->pluginForVehicle(firmware, vehicleType)->offlineEditingParamFile(nullptr),
        file);
    const int lines = parameterLineCount(file);
    // A file that cannot be opened counts as 0 lines, and 0 lines would match 0 parameters further
    // down. The lower limit rules that out.
    QVERIFY(lines > 30);

    Vehicle vehicle(GroundStationServices::processServices(), firmware, vehicleType);
    ParameterManager* const parameters = vehicle.parameterManager();
    QVERIFY(parameters->parametersReady());
    QCOMPARE(parameters->componentIds(), QList<int>({ 1 }));
    QCOMPARE(vehicle.defaultComponentId(), 1);
    // Component -1 stands for the vehicle's default component, which is 1 here. Equal counts mean
    // that every parameter line was loaded under a name of its own.
    QCOMPARE(parameters->parameterNames(-1).count(), lines);
    for (const QString& sample : samples) {
        const QStringList parts = sample.split(QLatin1Char(':'));
        // Checked first because getParameter also returns an object for a name that does not
        // exist, and the type comparison would then fail without naming the parameter.
        QVERIFY2(parameters->parameterExists(-1, parts[0]), qPrintable(parts[0]));
        Fact* const fact = parameters->getParameter(-1, parts[0]);
        QCOMPARE(int(fact->type()), parts[1].toInt());
        QCOMPARE(fact->rawValueStringFullPrecision(), parts[2]);
    }
    // With the firmware's metadata.
    QCOMPARE(parameters->getParameter(-1, unitsName)->metaData()->rawUnits(), units);
}

void tst_ParameterFile::resetToDefaultsOnTheWire_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("messageShown");
    QTest::newRow("accepted") << 0 << false; // MAV_RESULT_ACCEPTED
    QTest::newRow("denied") << 2 << true; // MAV_RESULT_DENIED: shown, since errors are displayed
}

void tst_ParameterFile::resetToDefaultsOnTheWire()
{
    QFETCH(int, result);
    QFETCH(bool, messageShown);

    TestVehicle testVehicle;
    // The answer is set before the vehicle connects, so it is in place whenever the command
    // arrives.
    testVehicle.commands().setResult(cmdPreflightStorage, uint8_t(result));
    VehicleTest::Links links;
    Vehicle* const vehicle = ParameterTest::connectVehicle(testVehicle, links);
    QVERIFY(vehicle);
    QSignalSpy outcome(vehicle, &Vehicle::mavCommandResult);

    // No parameters were downloaded before this call: the reset is a plain command and does not
    // depend on a loaded set.
    vehicle->parameterManager()->resetAllParametersToDefaults();

    QTRY_COMPARE_WITH_TIMEOUT(outcome.count(), 1, 3000);
    QCOMPARE(outcome.first().at(2).toInt(), int(cmdPreflightStorage));
    QCOMPARE(outcome.first().at(3).toInt(), result);
    const QList<TestVehicle::Frame> frames = testVehicle.receivedOf(msgIdCommandLong);
    // Exactly one frame, so the command was not repeated, neither after being accepted nor after
    // being denied.
    QCOMPARE(frames.count(), 1);
    mavlink_command_long_t command {};
    mavlink_decode_command_long(&frames.first().message, &command);
    QCOMPARE(int(command.command), int(cmdPreflightStorage));
    QCOMPARE(int(command.target_system), 1);
    QCOMPARE(int(command.target_component), 1);
    const float params[7] = { command.param1, command.param2, command.param3, command.param4, command.param5,
        command.param6, command.param7 };
    // The 2 in the first parameter asks for the parameters to be reset to their defaults. The
    // second one concerns the mission storage and is sent as -1, not 0, so the two must not be
    // swapped or left at zero.
    const float expected[7] = { 2.0f, -1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f };
    for (int i = 0; i < 7; i++) {
        QCOMPARE(params[i], expected[i]);
    }
    QCOMPARE(!_backend->messages.isEmpty(), messageShown);
}

void tst_ParameterFile::resetToVehicleConfigurationWritesSysAutoconfig()
{
    TestVehicle testVehicle;
    // Starts at 0, so that the 2 checked below can only come from the reset.
    testVehicle.parameters().setInt(QStringLiteral("SYS_AUTOCONFIG"), 0);
    testVehicle.parameters().set(QStringLiteral("MC_ROLL_P"), 6.5f);
    VehicleTest::Links links;
    Vehicle* const vehicle = _connectWithParameters(testVehicle, links);
    QVERIFY(vehicle);
    ParameterManager* const parameters = vehicle->parameterManager();

    parameters->resetAllToVehicleConfiguration();

    QTRY_COMPARE_WITH_TIMEOUT(testVehicle.receivedCount(msgIdParamSet), 1, 3000);
    mavlink_param_set_t set {};
    mavlink_decode_param_set(&testVehicle.receivedOf(msgIdParamSet).first().message, &set);
    // The name field holds 16 bytes and has no terminating zero when a name fills it, so the
    // length is limited to 16 instead of reading up to a zero.
    QCOMPARE(QString::fromUtf8(set.param_id, int(qstrnlen(set.param_id, 16))), QStringLiteral("SYS_AUTOCONFIG"));
    QCOMPARE(int(set.param_type), 6); // MAV_PARAM_TYPE_INT32
    int32_t value = 0;
    // The float field carries the raw bytes of the integer. A normal conversion to int would give
    // 0, because the bits of the integer 2 are a tiny fraction when read as a float.
    std::memcpy(&value, &set.param_value, 4);
    QCOMPARE(value, 2);
    QCOMPARE(int(set.target_system), 1);
    QCOMPARE(int(set.target_component), 1);
    // Confirmed by the vehicle's echo.
    QTRY_VERIFY_WITH_TIMEOUT(!parameters->pendingWrites(), 3000);
    QCOMPARE(parameters->getParameter(-1, QStringLiteral("SYS_AUTOCONFIG"))->rawValue().toInt(), 2);
}

void tst_ParameterFile::resetToVehicleConfigurationWithoutParameter()
{
    TestVehicle testVehicle;
    testVehicle.parameters().set(QStringLiteral("MC_ROLL_P"), 6.5f);
    VehicleTest::Links links;
    Vehicle* const vehicle = _connectWithParameters(testVehicle, links);
    QVERIFY(vehicle);
    ParameterManager* const parameters = vehicle->parameterManager();
    // Drops whatever was noted while connecting and downloading, so the lists below hold only what
    // this test causes.
    _backend->missing.clear();

    parameters->resetAllToVehicleConfiguration();
    // The report names component 1, the vehicle's default, and not the -1 that callers may pass.
    QCOMPARE(_backend->missing, QStringList({ QStringLiteral("1:SYS_AUTOCONFIG") }));
    // Something that does go out, so that nothing else can still be on its way.
    parameters->refreshParameter(-1, QStringLiteral("MC_ROLL_P"));
    QTRY_COMPARE_WITH_TIMEOUT(testVehicle.receivedCount(20), 1, 3000); // PARAM_REQUEST_READ
    // Checked only after the read request has arrived: a parameter write sent by the reset would
    // have gone out before that request.
    QCOMPARE(testVehicle.receivedCount(msgIdParamSet), 0);
    // The placeholder every missing parameter reads did not take the value.
    QVERIFY(parameters->getParameter(-1, QStringLiteral("NOT_THERE"))->rawValue().toInt() != 2);
    // Each missing parameter is reported once for the vehicle, however often it is read.
    parameters->getParameter(-1, QStringLiteral("NOT_THERE"));
    parameters->resetAllToVehicleConfiguration();
    // Two resets and two direct reads of NOT_THERE leave one entry for each name, in the order in
    // which they were first missed.
    QCOMPARE(_backend->missing,
        QStringList({ QStringLiteral("1:SYS_AUTOCONFIG"), QStringLiteral("1:NOT_THERE") }));
}

// Runs the tests with a QCoreApplication and no windows. Its event loop is what the waits and the
// QTRY macros turn while frames and signals come in.
QTEST_GUILESS_MAIN(tst_ParameterFile)
#include "tst_ParameterFile.moc"
