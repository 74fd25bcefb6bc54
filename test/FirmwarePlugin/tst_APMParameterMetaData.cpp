// ArduPilot's parameter metadata XML: sections by vehicle and libraries, prefixed names, groups,
// the Range forms, enumerations and bitmasks against the parameter type, the rover retry, the
// structural stops, damaged files, repeated parameters, and versions from file names; on small
// files written for each case, and the built-in files.

#include "APMParameterMetaData.h"

#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

namespace {

// MAVLink vehicle types, in the form getMetaDataForFact() takes them. In the files below, 2 reads
// the ArduCopter section, 1 ArduPlane and 10 APMrover2.
constexpr int quadrotor = 2;
constexpr int groundRover = 10;
constexpr int fixedWing = 1;

} // namespace

// Qt Test runs each private slot as a test and uses a slot ending in _data to fill the rows for
// the slot of the same name. Helpers therefore sit under plain private, where they are not run as
// tests. One object serves the whole run, so whatever a test leaves in a member is still there for
// the next one unless init() replaces it.
class tst_APMParameterMetaData : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void copterFile();
    void groupOfOneCollapses();
    void range_data();
    void range();
    void enumeration_data();
    void enumeration();
    void bitmask_data();
    void bitmask();
    void pidDecimals_data();
    void pidDecimals();
    void roverRetry();
    void librariesAndOtherVehicles();
    void noRecord();
    void structuralStops_data();
    void structuralStops();
    void unnamedSectionKeepsOuterState();
    void repeatedParameterReplaced();
    void damagedXmlLoadsNothing();
    void unreadableFileReported();
    void secondLoadChangesNothing();
    void groupFromParameterName_data();
    void groupFromParameterName();
    void versionFromFileName_data();
    void versionFromFileName();
    void builtInFiles();
    void orientationChoices_data();
    void orientationChoices();

private:
    QString _write(const QByteArray& xml);
    // A Copter file with one vehicle section holding the given params.
    static QByteArray _copter(const QByteArray& params, const QByteArray& libraries = QByteArray());
    // Metadata of one parameter of a one-parameter Copter file.
    FactMetaData* _single(APMParameterMetaData& reader, const QByteArray& fields, FactMetaData::ValueType type,
        const QByteArray& name = "ArduCopter:TEST_PARAM");

    // Replaced by init(), and dropping the old QTemporaryDir removes its directory with the files
    // in it. Paths from _write() are therefore good only within the test or data row that made
    // them.
    std::unique_ptr<QTemporaryDir> _dir;
    // Never reset, so it counts files over the whole run and not per test.
    int _fileCount = 0;
};

// Gives an empty path if the file can't be created. Loading that path then logs a warning the test
// did not announce, which fails it.
QString tst_APMParameterMetaData::_write(const QByteArray& xml)
{
    // The modulo keeps the minor version to one digit, the form versionFromFileName() shows being
    // parsed: the 10th file is named 4.0 and the 11th 4.1. Names repeat after ten files, so a
    // single test may hold at most ten at once; the fresh directory keeps earlier tests out of the
    // way.
    const QString path
        = _dir->filePath(QStringLiteral("APMParameterFactMetaData.Copter.4.%1.xml").arg(++_fileCount % 10));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return QString();
    }
    file.write(xml);
    // QFile's destructor flushes and closes the file on return, so the content is on disk before
    // the caller loads it.
    return path;
}

QByteArray tst_APMParameterMetaData::_copter(const QByteArray& params, const QByteArray& libraries)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<paramfile>\n<vehicles>\n<parameters name=\"ArduCopter\">\n"
        + params + "</parameters>\n</vehicles>\n<libraries>\n" + libraries + "</libraries>\n</paramfile>\n";
}

// The reader comes from the caller because it becomes the parent of the returned metadata: the
// pointer is good only as long as that reader lives. The fields are pasted in as they are, so they
// must be well-formed XML.
FactMetaData* tst_APMParameterMetaData::_single(
    APMParameterMetaData& reader, const QByteArray& fields, FactMetaData::ValueType type, const QByteArray& name)
{
    reader.loadMetaDataFile(
        _write(_copter("<param name=\"" + name + "\" humanName=\"Test\">" + fields + "</param>\n")));
    // The file holds the prefixed name, but the lookup takes the plain one. For
    // "ArduCopter:TEST_PARAM" the colon is at 10 and mid(11) gives "TEST_PARAM"; with no colon
    // lastIndexOf() gives -1 and mid(0) keeps the whole name.
    QString plain = QString::fromLatin1(name);
    plain = plain.mid(plain.lastIndexOf(QLatin1Char(':')) + 1);
    return reader.getMetaDataForFact(plain, quadrotor, type);
}

// Runs before every test and again before every data row.
void tst_APMParameterMetaData::init()
{
    // Any warning a test has not announced with ignoreMessage() fails it. Rows that expect a bad
    // range, enumeration or bitmask to be dropped thus also check that it is dropped without a
    // warning. Qt Test clears these patterns after each test function, so the call has to be made
    // here each time.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    _dir = std::make_unique<QTemporaryDir>();
    QVERIFY(_dir->isValid());
}

// Checks each attribute and field on its way from the XML to the FactMetaData, with one parameter
// that has nearly all of them and two that lack some.
void tst_APMParameterMetaData::copterFile()
{
    const QString path = _write(_copter(R"(
<param humanName="Eeprom format version number" name="ArduCopter:FORMAT_VERSION" documentation="This value is incremented when changes are made to the eeprom format" user="Advanced">
  <field name="ReadOnly">True</field>
</param>
<param humanName="MAVLink system ID of this vehicle" name="ArduCopter:SYSID_THISMAV" documentation="Allows setting an individual system id" user="Standard">
  <field name="Range">1 255</field>
  <field name="Units">s</field>
  <field name="Increment">1</field>
  <field name="RebootRequired">true</field>
  <field name="UnitText">seconds</field>
</param>
<param humanName="Ground station MAVLink system ID" name="ArduCopter:SYSID_MYGCS" documentation="" user="">
  <field name="Range">1 255</field>
</param>
)"));
    APMParameterMetaData reader;
    reader.loadMetaDataFile(path);
    QVERIFY(reader.loaded());
    QCOMPARE(reader.parameterCount(QStringLiteral("ArduCopter")), 3);

    FactMetaData* const format
        = reader.getMetaDataForFact(QStringLiteral("FORMAT_VERSION"), quadrotor, FactMetaData::valueTypeInt16);
    QVERIFY(format->readOnly());
    // FORMAT_VERSION is the one parameter with the prefix FORMAT, and a group of one falls back to
    // the default group. SYSID has two members in this file and keeps its name, as checked below.
    QCOMPARE(format->group(), FactMetaData::defaultGroup());
    QCOMPARE(format->category(), QStringLiteral("Advanced"));

    FactMetaData* const sysid
        = reader.getMetaDataForFact(QStringLiteral("SYSID_THISMAV"), quadrotor, FactMetaData::valueTypeInt16);
    // The reader owns what it hands out, so no test deletes the metadata.
    QCOMPARE(sysid->parent(), &reader);
    QCOMPARE(sysid->name(), QStringLiteral("SYSID_THISMAV"));
    QCOMPARE(sysid->rawMin().toInt(), 1);
    QCOMPARE(sysid->rawMax().toInt(), 255);
    QCOMPARE(sysid->category(), QStringLiteral("Standard"));
    QCOMPARE(sysid->group(), QStringLiteral("SYSID"));
    QCOMPARE(sysid->shortDescription(), QStringLiteral("MAVLink system ID of this vehicle"));
    QCOMPARE(sysid->longDescription(), QStringLiteral("Allows setting an individual system id"));
    // The unit comes from Units ("s"). UnitText ("seconds") must neither replace it nor be
    // reported as an unknown field.
    QCOMPARE(sysid->rawUnits(), QStringLiteral("s"));
    QCOMPARE(sysid->rawIncrement(), 1.0);
    // This flag is written "true" in the file and ReadOnly above is written "True"; both spellings
    // must count as set.
    QVERIFY(sysid->vehicleRebootRequired());
    QVERIFY(!sysid->readOnly());

    // An empty user attribute keeps the metadata's own category; a new object on every request.
    FactMetaData* const gcs
        = reader.getMetaDataForFact(QStringLiteral("SYSID_MYGCS"), quadrotor, FactMetaData::valueTypeInt16);
    // The expected category is taken from a fresh object, so the check doesn't depend on the text
    // of that default.
    QCOMPARE(gcs->category(), FactMetaData(FactMetaData::valueTypeInt16).category());
    QVERIFY(reader.getMetaDataForFact(QStringLiteral("SYSID_MYGCS"), quadrotor, FactMetaData::valueTypeInt16) != gcs);
}

// Members are counted after digits are cut from the prefix: BATT2_MONITOR and BATT_CAPACITY both
// belong to BATT, which makes two and keeps the group. SYSID has one member and becomes Misc.
void tst_APMParameterMetaData::groupOfOneCollapses()
{
    const QString path = _write(_copter(
        R"(<param name="ArduCopter:SYSID_THISMAV"/><param name="ArduCopter:BATT2_MONITOR"/><param name="ArduCopter:BATT_CAPACITY"/>)"));
    APMParameterMetaData reader;
    reader.loadMetaDataFile(path);
    QCOMPARE(
        reader.getMetaDataForFact(QStringLiteral("SYSID_THISMAV"), quadrotor, FactMetaData::valueTypeInt16)->group(),
        QStringLiteral("Misc"));
    QCOMPARE(
        reader.getMetaDataForFact(QStringLiteral("BATT2_MONITOR"), quadrotor, FactMetaData::valueTypeInt8)->group(),
        QStringLiteral("BATT"));
}

// An invalid QVariant for min and max means that the text gives no range and the limits of the
// type must stay. A range is taken whole or not at all; no row expects just one of the two limits.
void tst_APMParameterMetaData::range_data()
{
    QTest::addColumn<QByteArray>("range");
    QTest::addColumn<QVariant>("min");
    QTest::addColumn<QVariant>("max");

    QTest::newRow("blank") << QByteArray("1 255") << QVariant(1.0) << QVariant(255.0);
    QTest::newRow("to") << QByteArray("0.1 to 2") << QVariant(0.1) << QVariant(2.0);
    // With no blank in the text the dash separates the two numbers. In the next row a blank
    // separates them, so the dash there is the sign of -10.
    QTest::newRow("dash") << QByteArray("0-100") << QVariant(0.0) << QVariant(100.0);
    QTest::newRow("negative with blank") << QByteArray(" -10 10 ") << QVariant(-10.0) << QVariant(10.0);
    // Cut at its dashes, "-10-10" gives three parts, "", "10" and "10", so it is not read as a
    // pair and the parameter keeps its default limits.
    QTest::newRow("three dash parts") << QByteArray("-10-10") << QVariant() << QVariant();
    QTest::newRow("one part") << QByteArray("5") << QVariant() << QVariant();
    // The unit after each number is dropped, which leaves 0 and 5.
    QTest::newRow("words after the numbers") << QByteArray("0 m to 5 m") << QVariant(0.0) << QVariant(5.0);
    QTest::newRow("not numbers") << QByteArray("low high") << QVariant() << QVariant();
}

void tst_APMParameterMetaData::range()
{
    QFETCH(QByteArray, range);
    QFETCH(QVariant, min);
    QFETCH(QVariant, max);
    APMParameterMetaData reader;
    FactMetaData* const meta
        = _single(reader, "<field name=\"Range\">" + range + "</field>", FactMetaData::valueTypeFloat);
    const FactMetaData plain(FactMetaData::valueTypeFloat);
    if (min.isValid()) {
        // The limits are held in the parameter's own type, here float. 0.1 as a float is about
        // 0.1000000015, which differs from the double 0.1 by more than QCOMPARE tolerates, so the
        // expected number goes through float as well.
        QCOMPARE(meta->rawMin().toDouble(), float(min.toDouble()));
        QCOMPARE(meta->rawMax().toDouble(), float(max.toDouble()));
    } else {
        // No range was read: both limits must equal those of untouched float metadata.
        QCOMPARE(meta->rawMin(), plain.rawMin());
        QCOMPARE(meta->rawMax(), plain.rawMax());
    }
}

// An enumeration is kept whole or dropped whole. The last two rows each hold one good entry beside
// a bad one and still expect empty lists, so a user is never offered part of the choices.
void tst_APMParameterMetaData::enumeration_data()
{
    QTest::addColumn<QByteArray>("fields");
    QTest::addColumn<QStringList>("strings");
    QTest::addColumn<QVariantList>("values");

    QTest::newRow("codes") << QByteArray(
        R"(<values><value code="0">Disabled</value><value code="1">Enabled</value></values>)")
                           << QStringList({ QStringLiteral("Disabled"), QStringLiteral("Enabled") })
                           << QVariantList({ 0, 1 });
    // The range 0 to 10 leaves out the code -1, so "On" with the fitting code 1 goes too.
    QTest::newRow("code outside the range read before") << QByteArray(
        R"(<field name="Range">0 10</field><values><value code="-1">Off</value><value code="1">On</value></values>)")
                                                        << QStringList() << QVariantList();
    QTest::newRow("code not a number") << QByteArray(
        R"(<values><value code="1">On</value><value code="x">Bad</value></values>)")
                                       << QStringList() << QVariantList();
}

void tst_APMParameterMetaData::enumeration()
{
    QFETCH(QByteArray, fields);
    QFETCH(QStringList, strings);
    QFETCH(QVariantList, values);
    APMParameterMetaData reader;
    FactMetaData* const meta = _single(reader, fields, FactMetaData::valueTypeInt8);
    QCOMPARE(meta->enumStrings(), strings);
    // A failing QCOMPARE returns from the test, so checking the count first keeps at(i) within the
    // list in the loop below.
    QCOMPARE(meta->enumValues().count(), values.count());
    for (int i = 0; i < values.count(); i++) {
        QCOMPARE(meta->enumValues().at(i).toInt(), values.at(i).toInt());
    }
}

// The file gives bit numbers, while the metadata holds bit values: bit n becomes 1 shifted left by
// n, in the parameter's type. As with enumerations, one bad part empties the whole list.
void tst_APMParameterMetaData::bitmask_data()
{
    QTest::addColumn<QByteArray>("bitmask");
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariantList>("values");

    QTest::newRow("uint16") << QByteArray("0:Roll,1:Pitch") << int(FactMetaData::valueTypeUint16)
                            << QVariantList({ 1, 2 });
    QTest::newRow("part without colon") << QByteArray("0:Roll,1:Pitch,bad") << int(FactMetaData::valueTypeUint16)
                                        << QVariantList();
    QTest::newRow("bit not a number") << QByteArray("0:Roll,x:Pitch") << int(FactMetaData::valueTypeInt32)
                                      << QVariantList();
    // Bit 31 is the sign bit of an int32, so the expected value is -2147483648 and not 2147483648.
    QTest::newRow("int32 top bit") << QByteArray("31:Top") << int(FactMetaData::valueTypeInt32)
                                   << QVariantList({ int(0x80000000u) });
    // Bit 7 is 128, which an int8 holds as -128. The same eight bits are meant, so the entry is
    // kept, unlike bit 8 in the next row.
    QTest::newRow("int8 bit 7 is negative")
        << QByteArray("0:A,7:B") << int(FactMetaData::valueTypeInt8) << QVariantList({ 1, -128 });
    // Bit 8 is 256 and a uint8 ends at 255, so the list is dropped together with the fitting bit
    // 0.
    QTest::newRow("uint8 bit 8 does not fit")
        << QByteArray("0:A,8:B") << int(FactMetaData::valueTypeUint8) << QVariantList();
    QTest::newRow("float has no bits") << QByteArray("0:A") << int(FactMetaData::valueTypeFloat) << QVariantList();
    // The shift counts modulo 32: 33 becomes 1, and 1 shifted left by 1 is 2.
    QTest::newRow("bit 33 wraps to 1") << QByteArray("33:A") << int(FactMetaData::valueTypeUint32)
                                       << QVariantList({ 2 });
}

void tst_APMParameterMetaData::bitmask()
{
    QFETCH(QByteArray, bitmask);
    QFETCH(int, type);
    QFETCH(QVariantList, values);
    APMParameterMetaData reader;
    FactMetaData* const meta
        = _single(reader, "<field name=\"Bitmask\">" + bitmask + "</field>", FactMetaData::ValueType(type));
    // Values and strings are parallel lists, so both must have the same length, and both must be
    // empty when the bitmask is dropped.
    QCOMPARE(meta->bitmaskValues().count(), values.count());
    QCOMPARE(meta->bitmaskStrings().count(), values.count());
    for (int i = 0; i < values.count(); i++) {
        QCOMPARE(meta->bitmaskValues().at(i).toLongLong(), values.at(i).toLongLong());
    }
}

// Six decimals need both a floating point type and a name ending such as _P or _D in capitals. The
// last two rows each break one of these conditions.
void tst_APMParameterMetaData::pidDecimals_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("six");

    QTest::newRow("float _P") << QByteArray("ArduCopter:ATC_RAT_RLL_P") << int(FactMetaData::valueTypeFloat) << true;
    // This name carries no vehicle prefix in the file and must still be found in the ArduCopter
    // section.
    QTest::newRow("double _D") << QByteArray("ATC_RAT_RLL_D") << int(FactMetaData::valueTypeDouble) << true;
    QTest::newRow("int16 _P") << QByteArray("X_P") << int(FactMetaData::valueTypeInt16) << false;
    QTest::newRow("lower case _p") << QByteArray("X_p") << int(FactMetaData::valueTypeFloat) << false;
}

void tst_APMParameterMetaData::pidDecimals()
{
    QFETCH(QByteArray, name);
    QFETCH(int, type);
    QFETCH(bool, six);
    APMParameterMetaData reader;
    FactMetaData* const meta = _single(reader, QByteArray(), FactMetaData::ValueType(type), name);
    // Only "six or not six" is compared, so the rows with false accept any other number of
    // decimals.
    QCOMPARE(meta->decimalPlaces() == 6, six);
}

// The file has no section but APMrover2, so the rover type finds CRUISE_SPEED only if the lookup
// goes on to that section name. The category expected for the plane is the one noRecord() shows
// for a parameter without a record.
void tst_APMParameterMetaData::roverRetry()
{
    const QString path = _write(R"(<paramfile><vehicles><parameters name="APMrover2">
<param name="APMrover2:CRUISE_SPEED" humanName="Target cruise speed"><field name="Range">0 100</field></param>
</parameters></vehicles><libraries></libraries></paramfile>)");
    APMParameterMetaData reader;
    reader.loadMetaDataFile(path);
    FactMetaData* const speed
        = reader.getMetaDataForFact(QStringLiteral("CRUISE_SPEED"), groundRover, FactMetaData::valueTypeFloat);
    QCOMPARE(speed->shortDescription(), QStringLiteral("Target cruise speed"));
    QCOMPARE(speed->rawMax().toFloat(), 100.0f);
    // Only the rover retries: a plane does not read the rover's section.
    QCOMPARE(
        reader.getMetaDataForFact(QStringLiteral("CRUISE_SPEED"), fixedWing, FactMetaData::valueTypeFloat)->category(),
        QStringLiteral("Advanced"));
}

// Gives some parameters a different text in each section, so the text that comes back tells which
// section was read.
void tst_APMParameterMetaData::librariesAndOtherVehicles()
{
    const QString path = _write(R"(<paramfile><vehicles>
<parameters name="ArduPlane"><param name="ArduPlane:TRIM_ARSPD_CM" humanName="Plane only"/></parameters>
<parameters name="ArduCopter"><param name="ArduCopter:RTL_ALT" humanName="Copter RTL"/><param name="ArduCopter:SERIAL0_BAUD" humanName="Copter baud"/></parameters>
<parameters name="SITL"><param name="SIM_SPEEDUP" humanName="Simulator"/></parameters>
</vehicles><libraries>
<parameters name="SERIAL"><param name="SERIAL0_BAUD" humanName="Library baud"/><param name="SERIAL1_BAUD" humanName="Library baud 1"/></parameters>
<parameters name="AHRS_"><param name="AHRS_EKF_TYPE" humanName="EKF type"/></parameters>
</libraries></paramfile>)");
    APMParameterMetaData reader;
    reader.loadMetaDataFile(path);
    QCOMPARE(reader.parameterCount(QStringLiteral("ArduPlane")), 1);
    QCOMPARE(reader.parameterCount(QStringLiteral("ArduCopter")), 2);
    // All library sections are counted together under the one name "libraries": two from SERIAL
    // and one from AHRS_.
    QCOMPARE(reader.parameterCount(QStringLiteral("libraries")), 3);
    // The SITL section is passed over without a warning, which is why SIM_SPEEDUP has no text for
    // the copter below.
    QCOMPARE(reader.parameterCount(QStringLiteral("SITL")), 0);
    // A parameter without a record still yields an object, so an empty description is how these
    // checks see that nothing was found.
    auto text = [&reader](const char* name, int type) {
        return reader.getMetaDataForFact(QLatin1String(name), type, FactMetaData::valueTypeInt32)->shortDescription();
    };
    // The vehicle's own section wins over the libraries.
    QCOMPARE(text("SERIAL0_BAUD", quadrotor), QStringLiteral("Copter baud"));
    // ArduPlane has no SERIAL0_BAUD of its own, so the lookup falls back to the libraries.
    QCOMPARE(text("SERIAL0_BAUD", fixedWing), QStringLiteral("Library baud"));
    QCOMPARE(text("AHRS_EKF_TYPE", quadrotor), QStringLiteral("EKF type"));
    QCOMPARE(text("TRIM_ARSPD_CM", fixedWing), QStringLiteral("Plane only"));
    // The record exists, but in the plane's section; a vehicle sees its own section and the
    // libraries, not those of other vehicles.
    QCOMPARE(text("TRIM_ARSPD_CM", quadrotor), QString());
    QCOMPARE(text("SIM_SPEEDUP", quadrotor), QString());
    // Library groups collapse per section.
    QCOMPARE(reader.getMetaDataForFact(QStringLiteral("SERIAL1_BAUD"), 2, FactMetaData::valueTypeInt32)->group(),
        QStringLiteral("SERIAL"));
    // AHRS has a single parameter in its section and collapses, while SERIAL above has two and
    // stays.
    QCOMPARE(reader.getMetaDataForFact(QStringLiteral("AHRS_EKF_TYPE"), 2, FactMetaData::valueTypeInt32)->group(),
        QStringLiteral("Misc"));
}

// Callers get usable metadata even when no file was loaded: the requested type, a fixed category
// and a group taken from the name. With no group members to count, SERVO is not collapsed to Misc.
void tst_APMParameterMetaData::noRecord()
{
    APMParameterMetaData reader;
    FactMetaData* const meta
        = reader.getMetaDataForFact(QStringLiteral("SERVO13_FUNCTION"), quadrotor, FactMetaData::valueTypeInt16);
    QCOMPARE(meta->category(), QStringLiteral("Advanced"));
    QCOMPARE(meta->group(), QStringLiteral("SERVO"));
    QCOMPARE(meta->type(), FactMetaData::valueTypeInt16);
}

// Each row is well-formed XML with elements in the wrong place. The column kept is the number of
// ArduCopter parameters afterwards: what was read before a stop stays. This differs from
// damagedXmlLoadsNothing(), where the XML itself is broken and nothing stays.
void tst_APMParameterMetaData::structuralStops_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QStringList>("warnings");
    QTest::addColumn<int>("kept");

    QTest::newRow("vehicles outside paramfile")
        << QByteArray("<paramfile><libraries><vehicles/></libraries></paramfile>")
        << QStringList({ QStringLiteral("Badly formed XML, vehicles matched") }) << 0;
    QTest::newRow("libraries inside vehicles") << QByteArray(
        R"(<paramfile><vehicles><parameters name="ArduCopter"><param name="A"/></parameters><libraries/></vehicles></paramfile>)")
                                               << QStringList({ QStringLiteral("Badly formed XML, libraries matched") })
                                               << 1;
    QTest::newRow("parameters outside a section list")
        << QByteArray(R"(<paramfile><parameters name="ArduCopter"/></paramfile>)")
        << QStringList({ QStringLiteral("Badly formed XML, parameters matched"),
               QStringLiteral("but we don't have proper vehicle or libraries yet") })
        << 0;
    QTest::newRow("param outside parameters") << QByteArray(
        R"(<paramfile><vehicles><parameters name="ArduCopter"><param name="A"/></parameters><param name="B"/></vehicles></paramfile>)")
                                              << QStringList(
                                                     { QStringLiteral("Badly formed XML, element param matched"),
                                                         QStringLiteral("while we are not yet in parameters") })
                                              << 1;
    // Reading stops at the nameless param, so A is kept and B after it is not read.
    QTest::newRow("param without name") << QByteArray(
        R"(<paramfile><vehicles><parameters name="ArduCopter"><param name="A"/><param/><param name="B"/></parameters></vehicles></paramfile>)")
                                        << QStringList(
                                               { QStringLiteral("Badly formed XML, parameter attribute name missing") })
                                        << 1;
    // The param A is already closed when the field comes, so the field belongs to no parameter. A
    // itself stays.
    QTest::newRow("field outside a param") << QByteArray(
        R"(<paramfile><vehicles><parameters name="ArduCopter"><param name="A"/><field name="Range">1 2</field></parameters></vehicles></paramfile>)")
                                           << QStringList({ QStringLiteral(
                                                  "Badly formed XML, while reading parameter fields wrong state") })
                                           << 1;
    // A nested paramfile is only reported. Reading goes on and A is still found, so this row is no
    // stop.
    QTest::newRow("second paramfile goes on") << QByteArray(
        R"(<paramfile><paramfile><vehicles><parameters name="ArduCopter"><param name="A"/></parameters></vehicles></paramfile></paramfile>)")
                                              << QStringList({ QStringLiteral("Badly formed XML, paramfile matched") })
                                              << 1;
    // Only the unknown element is skipped: A stays and B after it is read as well, which makes
    // two.
    QTest::newRow("unknown element in a param goes on") << QByteArray(
        R"(<paramfile><vehicles><parameters name="ArduCopter"><param name="A"><extra/></param><param name="B"/></parameters></vehicles></paramfile>)")
                                                        << QStringList({ QStringLiteral(
                                                               "Unknown parameter element in XML: extra") })
                                                        << 2;
}

void tst_APMParameterMetaData::structuralStops()
{
    QFETCH(QByteArray, xml);
    QFETCH(QStringList, warnings);
    QFETCH(int, kept);
    const QString path = _write(xml);
    for (const QString& warning : warnings) {
        // Must be set up before the load. It works both ways: the announced warning no longer
        // fails the test, and the test fails if that warning does not come.
        QTest::ignoreMessage(QtWarningMsg, warning.toUtf8().constData());
    }
    APMParameterMetaData reader;
    reader.loadMetaDataFile(path);
    QCOMPARE(reader.parameterCount(QStringLiteral("ArduCopter")), kept);
}

void tst_APMParameterMetaData::unnamedSectionKeepsOuterState()
{
    // An unnamed section's end must not close the vehicle list around it: the named section after it
    // is still read.
    const QString path = _write(R"(<paramfile><vehicles><parameters></parameters>
<parameters name="ArduCopter"><param name="ArduCopter:RTL_ALT" humanName="RTL altitude"/></parameters>
</vehicles><libraries><parameters name="SERIAL"><param name="SERIAL0_BAUD"/></parameters></libraries></paramfile>)");
    APMParameterMetaData reader;
    reader.loadMetaDataFile(path);
    QCOMPARE(reader.parameterCount(QStringLiteral("ArduCopter")), 1);
    // The libraries follow the vehicle list, so this count shows that the end of that list was
    // also recognized.
    QCOMPARE(reader.parameterCount(QStringLiteral("libraries")), 1);
}

// The later record replaces the earlier one as a whole and nothing is merged. The first MODE_A
// sets a user level, a flag, a range, a bitmask and an enumeration; the second sets just a name
// and an enumeration, and none of the first one's settings checked here may show through.
void tst_APMParameterMetaData::repeatedParameterReplaced()
{
    const QString path = _write(_copter(R"(
<param name="ArduCopter:MODE_A" humanName="First" user="Advanced"><field name="ReadOnly">True</field><field name="Range">0 5</field>
  <values><value code="0">Zero</value></values><field name="Bitmask">0:A</field></param>
<param name="ArduCopter:MODE_B"/>
<param name="ArduCopter:MODE_A" humanName="Second"><values><value code="1">One</value></values></param>
)"));
    APMParameterMetaData reader;
    reader.loadMetaDataFile(path);
    // Three param elements but two names, so the repeated one is counted once.
    QCOMPARE(reader.parameterCount(QStringLiteral("ArduCopter")), 2);
    FactMetaData* const meta
        = reader.getMetaDataForFact(QStringLiteral("MODE_A"), quadrotor, FactMetaData::valueTypeInt8);
    QCOMPARE(meta->shortDescription(), QStringLiteral("Second"));
    QVERIFY(!meta->readOnly());
    QCOMPARE(meta->enumStrings(), QStringList({ QStringLiteral("One") }));
    QVERIFY(meta->bitmaskStrings().isEmpty());
    QCOMPARE(meta->category(), FactMetaData(FactMetaData::valueTypeInt8).category());
    // Still one group member each: MODE_A and MODE_B form the group MODE.
    QCOMPARE(meta->group(), QStringLiteral("MODE"));
}

void tst_APMParameterMetaData::damagedXmlLoadsNothing()
{
    const QByteArray good = _copter(R"(<param name="ArduCopter:A"/><param name="ArduCopter:B"/>)");
    // Keeps ten characters of the second param, so the file ends at "<param nam", in the middle of
    // an attribute name. A was complete by then and still must not be kept.
    const QString path = _write(good.left(good.indexOf("<param name=\"ArduCopter:B\"") + 10));
    // Just the start of the message is fixed; what follows is the reason for the failure.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Badly formed XML, reading failed: .+")));
    APMParameterMetaData reader;
    reader.loadMetaDataFile(path);
    // loaded() says that a load was tried, not that it gave any parameters: it is true here with a
    // count of 0, and also for a file that can't be opened.
    QVERIFY(reader.loaded());
    QCOMPARE(reader.parameterCount(QStringLiteral("ArduCopter")), 0);
}

void tst_APMParameterMetaData::unreadableFileReported()
{
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression(QStringLiteral("^Unable to open parameter meta data file: .*absent.xml.*")));
    APMParameterMetaData reader;
    reader.loadMetaDataFile(_dir->filePath(QStringLiteral("absent.xml")));
    QVERIFY(reader.loaded());
    QCOMPARE(reader.parameterCount(QStringLiteral("ArduCopter")), 0);
}

// The first load decides. The counts tell the outcomes apart: 1 means the second file was ignored,
// 2 would mean it replaced the first and 3 that both were merged.
void tst_APMParameterMetaData::secondLoadChangesNothing()
{
    const QString first = _write(_copter(R"(<param name="ArduCopter:A"/>)"));
    const QString second = _write(_copter(R"(<param name="ArduCopter:B"/><param name="ArduCopter:C"/>)"));
    APMParameterMetaData reader;
    reader.loadMetaDataFile(first);
    reader.loadMetaDataFile(second);
    QCOMPARE(reader.parameterCount(QStringLiteral("ArduCopter")), 1);
}

// The group is the part before the underscore without the digits at its end: BATT2_MONITOR gives
// BATT2 and then BATT. A name without an underscore is treated the same way as a whole, so RC10
// gives RC, and a leading underscore leaves an empty group.
void tst_APMParameterMetaData::groupFromParameterName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("group");
    QTest::newRow("digits before underscore") << QStringLiteral("BATT2_MONITOR") << QStringLiteral("BATT");
    QTest::newRow("two digits") << QStringLiteral("SERVO13_FUNCTION") << QStringLiteral("SERVO");
    QTest::newRow("plain") << QStringLiteral("SYSID_THISMAV") << QStringLiteral("SYSID");
    QTest::newRow("no underscore") << QStringLiteral("RC10") << QStringLiteral("RC");
    QTest::newRow("leading underscore") << QStringLiteral("_X") << QString();
}

void tst_APMParameterMetaData::groupFromParameterName()
{
    QFETCH(QString, name);
    QFETCH(QString, group);
    QCOMPARE(APMParameterMetaData::groupFromParameterName(name), group);
}

// An expected -1 stands for a name that gives no version, and also tells the test to expect the
// warning. The row 3.10 belongs to these: its minor number has two digits.
void tst_APMParameterMetaData::versionFromFileName_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::newRow("4.5") << QStringLiteral(":/FirmwarePlugin/APM/APMParameterFactMetaData.Plane.4.5.xml") << 4 << 5;
    QTest::newRow("3.10") << QStringLiteral("APMParameterFactMetaData.Plane.3.10.xml") << -1 << -1;
    QTest::newRow("no version") << QStringLiteral("APMParameterFactMetaData.xml") << -1 << -1;
}

void tst_APMParameterMetaData::versionFromFileName()
{
    QFETCH(QString, file);
    QFETCH(int, major);
    QFETCH(int, minor);
    if (major == -1) {
        QTest::ignoreMessage(QtWarningMsg,
            qPrintable(QStringLiteral("Unable to parse version from parameter meta data file name: '%1'").arg(file)));
    }
    // Starting from 0 makes sure that a -1 was written by the call and not left over from here.
    int readMajor = 0;
    int readMinor = 0;
    APMParameterMetaData::metaDataVersionFromFileName(file, readMajor, readMinor);
    QCOMPARE(readMajor, major);
    QCOMPARE(readMinor, minor);
}

void tst_APMParameterMetaData::builtInFiles()
{
    // Every family and version the ArduPilot plugin may pick.
    const QStringList expected = {
        QStringLiteral("Copter.3.5"),
        QStringLiteral("Copter.3.6"),
        QStringLiteral("Copter.3.7"),
        QStringLiteral("Copter.4.0"),
        QStringLiteral("Copter.4.1"),
        QStringLiteral("Copter.4.2"),
        QStringLiteral("Copter.4.3"),
        QStringLiteral("Copter.4.4"),
        QStringLiteral("Copter.4.5"),
        QStringLiteral("Plane.3.8"),
        QStringLiteral("Plane.3.9"),
        QStringLiteral("Plane.3.10"),
        QStringLiteral("Plane.4.0"),
        QStringLiteral("Plane.4.1"),
        QStringLiteral("Plane.4.2"),
        QStringLiteral("Plane.4.3"),
        QStringLiteral("Plane.4.4"),
        QStringLiteral("Plane.4.5"),
        QStringLiteral("Rover.3.4"),
        QStringLiteral("Rover.3.5"),
        QStringLiteral("Rover.3.6"),
        QStringLiteral("Rover.4.0"),
        QStringLiteral("Rover.4.1"),
        QStringLiteral("Rover.4.2"),
        QStringLiteral("Rover.4.4"),
        QStringLiteral("Rover.4.5"),
        QStringLiteral("Sub.3.4"),
        QStringLiteral("Sub.3.5"),
        QStringLiteral("Sub.3.6"),
        QStringLiteral("Sub.4.0"),
        QStringLiteral("Sub.4.1"),
        QStringLiteral("Sub.4.5"),
    };
    // One parameter per family that its files are expected to describe, with the vehicle type to
    // look it up by. Files whose prefix has no entry are checked merely for being there and
    // loading without a warning, so a new family needs an entry too.
    struct Family {
        const char* prefix;
        int mavType;
        const char* parameter;
    };
    const Family families[] = {
        { "Copter", quadrotor, "RTL_ALT" },
        { "Plane", fixedWing, "RTL_AUTOLAND" },
        { "Rover", groundRover, "CRUISE_SPEED" },
        { "Sub", 12, "FRAME_CONFIG" },
    };
    for (const QString& name : expected) {
        const QString path = QStringLiteral(":/FirmwarePlugin/APM/APMParameterFactMetaData.%1.xml").arg(name);
        QVERIFY2(QFile::exists(path), qPrintable(path));
        // A new reader for each file, because a reader ignores every load after its first.
        APMParameterMetaData reader;
        reader.loadMetaDataFile(path);
        for (const Family& family : families) {
            if (!name.startsWith(QLatin1String(family.prefix))) {
                continue;
            }
            FactMetaData* const meta = reader.getMetaDataForFact(
                QLatin1String(family.parameter), family.mavType, FactMetaData::valueTypeInt32);
            // The pointer would not show a miss, since a parameter without a record gets metadata
            // too. The description is empty in that case, so it is what is checked.
            QVERIFY2(!meta->shortDescription().isEmpty(),
                qPrintable(name + QLatin1Char(' ') + QLatin1String(family.parameter)));
            QVERIFY2(
                !reader
                     .getMetaDataForFact(QStringLiteral("SYSID_THISMAV"), family.mavType, FactMetaData::valueTypeInt32)
                     ->shortDescription()
                     .isEmpty(),
                qPrintable(name));
        }
    }
}

void tst_APMParameterMetaData::orientationChoices_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("mavType");
    QTest::newRow("copter") << QStringLiteral("Copter.4.5") << quadrotor;
    QTest::newRow("plane") << QStringLiteral("Plane.4.5") << fixedWing;
    QTest::newRow("rover") << QStringLiteral("Rover.4.5") << groundRover;
    QTest::newRow("sub") << QStringLiteral("Sub.4.5") << 12;
}

// The board and compass orientations of the 4.5 firmwares offer every rotation the firmware
// publishes, by its own code, so the setup pages can offer them as choices.
void tst_APMParameterMetaData::orientationChoices()
{
    QFETCH(QString, file);
    QFETCH(int, mavType);
    APMParameterMetaData reader;
    reader.loadMetaDataFile(QStringLiteral(":/FirmwarePlugin/APM/APMParameterFactMetaData.%1.xml").arg(file));
    for (const char* name : { "AHRS_ORIENTATION", "COMPASS_ORIENT", "COMPASS_ORIENT2", "COMPASS_ORIENT3" }) {
        FactMetaData* const meta = reader.getMetaDataForFact(QLatin1String(name), mavType, FactMetaData::valueTypeInt8);
        // Also keeps the highest sample index, 45, within both lists.
        QCOMPARE(meta->enumStrings().count(), 46);
        QCOMPARE(meta->enumValues().count(), 46);
        // Position and code are separate numbers. They agree in the first three samples, but
        // position 41 holds code 42 and position 45 holds code 102. A reader that numbered the
        // choices by position would pass the first samples and fail on the last two.
        const struct {
            int index;
            int code;
            const char* text;
        } samples[] = { { 0, 0, "None" }, { 9, 9, "Yaw45Roll180" }, { 38, 38, "Yaw293Pitch68Roll180" },
            { 41, 42, "Roll45" }, { 45, 102, "Custom 2" } };
        for (const auto& sample : samples) {
            QCOMPARE(meta->enumValues().at(sample.index).toInt(), sample.code);
            QCOMPARE(meta->enumStrings().at(sample.index), QLatin1String(sample.text));
        }
    }
}

// The tests need no windows, so this main creates a QCoreApplication and runs without a display.
// The class is declared in this source file, so its moc output has to be included here for
// Q_OBJECT to link.
QTEST_GUILESS_MAIN(tst_APMParameterMetaData)
#include "tst_APMParameterMetaData.moc"
