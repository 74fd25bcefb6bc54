// PX4's parameter metadata XML: the walk's states and its stops, duplicates, limits and defaults,
// enumerations and bitmasks, the flags, damaged files and the version reader, on small files
// written for each case, and the built-in file.

#include "PX4ParameterMetaData.h"

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

// Most tests build a document with _file(), store it with _write(), load it into a new
// PX4ParameterMetaData and look at what getMetaDataForFact() returns. A slot ending in _data
// supplies the rows for the slot of the same name. An expected warning has to be announced with
// QTest::ignoreMessage() before the call that emits it, and an announced warning that never comes
// fails the test as well.
class tst_PX4ParameterMetaData : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void parameterFields();
    void oldFormatLoadsNothing();
    void structuralErrorsKeepEarlierGroups_data();
    void structuralErrorsKeepEarlierGroups();
    void damagedXmlLoadsNothing_data();
    void damagedXmlLoadsNothing();
    void duplicateKeepsFirst();
    void defaultOutsideLaterLimits();
    void bitmaskBits();
    void flags();
    void valueOutsideLimitsDropped();
    void badTypeAndBadValues();
    void secondLoadOnlyWarns();
    void missingFile();
    void unknownParameterGetsDefaultMetaData();
    void versionReader_data();
    void versionReader();
    void builtInFile();

private:
    QString _write(const QByteArray& xml);
    static QByteArray _file(const QByteArray& groups, const QByteArray& version = "3");

    // Replaced by init() before each test function and each data row; dropping the old object
    // removes its directory and the files in it.
    std::unique_ptr<QTemporaryDir> _dir;
    // Not reset by init(), so names keep counting up and two files written in one test, as in
    // secondLoadOnlyWarns(), never collide.
    int _fileCount = 0;
};

// Returns the path of the new file, or an empty string if it can't be opened. The local QFile
// flushes and closes on return, so the content is on disk before a reader opens the path.
QString tst_PX4ParameterMetaData::_write(const QByteArray& xml)
{
    const QString path = _dir->filePath(QStringLiteral("meta%1.xml").arg(++_fileCount));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return QString();
    }
    file.write(xml);
    return path;
}

// Wraps groups in a complete document with the format version first, then parameter version 1.15.
// The versions have to precede the groups, because a group met before the version stops the load.
// Passing another version, such as "2" or "three", exercises the version check without changing
// the rest.
QByteArray tst_PX4ParameterMetaData::_file(const QByteArray& groups, const QByteArray& version)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<parameters>\n<version>" + version
        + "</version>\n<parameter_version_major>1</parameter_version_major>\n"
          "<parameter_version_minor>15</parameter_version_minor>\n"
        + groups + "</parameters>\n";
}

void tst_PX4ParameterMetaData::init()
{
    // Qt Test forgets these patterns when a test function ends, so they are set here and not once
    // for the whole class. Since every warning now fails a test, a test without ignoreMessage()
    // also proves that the load was silent.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    _dir = std::make_unique<QTemporaryDir>();
    QVERIFY(_dir->isValid());
}

void tst_PX4ParameterMetaData::parameterFields()
{
    // The line breaks inside the two descriptions are part of the test: they must come back as
    // single spaces. The type is written in lower case here and in upper case for GF_SWITCH, and
    // both must load as int32.
    const QString path = _write(_file(R"(
<group name="Geofence" no_code_generation="true">
  <parameter name="GF_ACTION" type="int32" default="2" category="System" boolean="true">
    <short_desc>Geofence violation
action</short_desc>
    <long_desc>What happens
on a breach</long_desc>
    <min>0</min>
    <max>5</max>
    <unit>m</unit>
    <decimal>1</decimal>
    <increment>0.5</increment>
    <values>
      <value code="0">None</value>
      <value code="2">Hold mode</value>
    </values>
  </parameter>
  <parameter name="GF_SWITCH" type="INT32">
    <boolean />
  </parameter>
</group>
)"));
    PX4ParameterMetaData reader;
    reader.loadParameterFactMetaDataFile(path);
    QVERIFY(reader.loaded());
    QCOMPARE(reader.parameterCount(), 2);

    FactMetaData* const action
        = reader.getMetaDataForFact(QStringLiteral("GF_ACTION"), 2, FactMetaData::valueTypeInt32);
    QCOMPARE(action->name(), QStringLiteral("GF_ACTION"));
    QCOMPARE(action->type(), FactMetaData::valueTypeInt32);
    QCOMPARE(action->group(), QStringLiteral("Geofence"));
    QCOMPARE(action->category(), QStringLiteral("System"));
    QCOMPARE(action->shortDescription(), QStringLiteral("Geofence violation action"));
    QCOMPARE(action->longDescription(), QStringLiteral("What happens on a breach"));
    QCOMPARE(action->rawMin().toInt(), 0);
    QCOMPARE(action->rawMax().toInt(), 5);
    QCOMPARE(action->rawUnits(), QStringLiteral("m"));
    QCOMPARE(action->decimalPlaces(), 1);
    QCOMPARE(action->rawIncrement(), 0.5);
    QVERIFY(action->defaultValueAvailable());
    QCOMPARE(action->rawDefaultValue().toInt(), 2);
    // GF_ACTION also carries boolean="true", yet only its two listed values may appear: the
    // attribute adds no Enabled and Disabled entries, unlike the boolean element in GF_SWITCH.
    QCOMPARE(action->enumStrings(), QStringList({ QStringLiteral("None"), QStringLiteral("Hold mode") }));
    QCOMPARE(action->enumValues(), QVariantList({ 0, 2 }));

    // Covers what is filled in when the file is silent: the category falls back to "Standard" and
    // no default is made up. The empty boolean element expands to two entries, Enabled (1) before
    // Disabled (0).
    FactMetaData* const gfSwitch
        = reader.getMetaDataForFact(QStringLiteral("GF_SWITCH"), 2, FactMetaData::valueTypeInt32);
    QCOMPARE(gfSwitch->category(), QStringLiteral("Standard"));
    QVERIFY(!gfSwitch->defaultValueAvailable());
    QCOMPARE(gfSwitch->enumStrings(), QStringList({ QStringLiteral("Enabled"), QStringLiteral("Disabled") }));
    QCOMPARE(gfSwitch->enumValues(), QVariantList({ 1, 0 }));
    // The same object for the same name.
    QCOMPARE(reader.getMetaDataForFact(QStringLiteral("GF_SWITCH"), 2, FactMetaData::valueTypeInt32), gfSwitch);
}

// A document of format version 2 is well formed and has a usable parameter, but must be ignored as
// a whole and without a warning.
void tst_PX4ParameterMetaData::oldFormatLoadsNothing()
{
    const QString path
        = _write(_file(R"(<group name="G"><parameter name="A" type="FLOAT"><min>1</min></parameter></group>)", "2"));
    PX4ParameterMetaData reader;
    reader.loadParameterFactMetaDataFile(path); // silently: any warning fails the test
    QCOMPARE(reader.parameterCount(), 0);
    FactMetaData* const a = reader.getMetaDataForFact(QStringLiteral("A"), 2, FactMetaData::valueTypeFloat);
    QCOMPARE(a->type(), FactMetaData::valueTypeFloat);
    // The type alone proves nothing, since an unknown name gets metadata of the requested type,
    // float in both cases. The minimum tells them apart: it would be 1 if the file's entry had
    // been read.
    QVERIFY(!a->rawMin().isValid() || a->rawMin() != QVariant(1.0f));
}

// Each row is well-formed XML whose structure is wrong, so the XML parser itself has nothing to
// object to. The kept column lists the parameters read before the faulty element, which must
// survive.
void tst_PX4ParameterMetaData::structuralErrorsKeepEarlierGroups_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QStringList>("kept");

    QTest::newRow("group before version") << QByteArray(
        "<parameters><group name=\"G\"><parameter name=\"A\" type=\"FLOAT\"/></group><version>3</version></parameters>")
                                          << QStringList();
    // C sits in a correct group after the stray B and must still be missing: the walk ends at the
    // first structural error and does not resume at the next group.
    QTest::newRow("parameter outside a group")
        << _file(R"(<group name="G1"><parameter name="A" type="FLOAT"/></group><parameter name="B" type="FLOAT"/>
                    <group name="G2"><parameter name="C" type="FLOAT"/></group>)")
        << QStringList({ QStringLiteral("A") });
    QTest::newRow("group without name") << _file(
        R"(<group name="G1"><parameter name="A" type="FLOAT"/></group><group><parameter name="B" type="FLOAT"/></group>)")
                                        << QStringList({ QStringLiteral("A") });
    // The stop also applies inside a group: A, completed before the faulty element, stays, while C
    // after it in the same group is not read.
    QTest::newRow("parameter without type") << _file(
        R"(<group name="G1"><parameter name="A" type="FLOAT"/><parameter name="B"/><parameter name="C" type="FLOAT"/></group>)")
                                            << QStringList({ QStringLiteral("A") });
    QTest::newRow("version not a number")
        << _file(R"(<group name="G1"><parameter name="A" type="FLOAT"/></group>)", "three") << QStringList();
    QTest::newRow("second parameters element")
        << _file(R"(<group name="G1"><parameter name="A" type="FLOAT"/></group><parameters/>)")
        << QStringList({ QStringLiteral("A") });
    QTest::newRow("unknown element outside a parameter") << _file(
        R"(<group name="G1"><parameter name="A" type="FLOAT"/><extra/><parameter name="B" type="FLOAT"/></group>)")
                                                         << QStringList({ QStringLiteral("A") });
}

void tst_PX4ParameterMetaData::structuralErrorsKeepEarlierGroups()
{
    QFETCH(QByteArray, xml);
    QFETCH(QStringList, kept);
    const QString path = _write(xml);
    // The pattern is anchored at both ends, so it accepts only the bare message. The parser errors
    // in damagedXmlLoadsNothing() add a quoted text after it and would not match.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Badly formed XML$")));
    PX4ParameterMetaData reader;
    reader.loadParameterFactMetaDataFile(path);
    // The count is what shows that nothing extra was loaded. The lookups below can't, because
    // getMetaDataForFact() also returns an object for a name it doesn't know.
    QCOMPARE(reader.parameterCount(), int(kept.count()));
    for (const QString& name : kept) {
        QCOMPARE(reader.getMetaDataForFact(name, 2, FactMetaData::valueTypeFloat)->name(), name);
    }
}

// These rows break the XML syntax itself. In the first two, parameter A comes before or within the
// damage and would be kept if the error were treated like a structural one.
void tst_PX4ParameterMetaData::damagedXmlLoadsNothing_data()
{
    QTest::addColumn<QByteArray>("xml");
    const QByteArray good = _file(R"(<group name="G1"><parameter name="A" type="FLOAT"><min>1</min></parameter></group>
                                    <group name="G2"><parameter name="B" type="FLOAT"/></group>)");
    // The 20 bytes kept from the start of the second group are its 17-byte start tag and "<pa", so
    // the file ends inside a parameter tag, after G1 has been closed correctly.
    QTest::newRow("truncated") << good.left(good.indexOf("<group name=\"G2\"") + 20);
    // Only G1's end tag is changed: it is followed by a line break, while G2's is followed
    // directly by the closing parameters tag. The copy is needed because replace() modifies the
    // array it is called on.
    QTest::newRow("mismatched tag") << QByteArray(good).replace("</group>\n", "</grop>\n");
    QTest::newRow("empty") << QByteArray();
}

void tst_PX4ParameterMetaData::damagedXmlLoadsNothing()
{
    QFETCH(QByteArray, xml);
    const QString path = _write(xml);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Badly formed XML \".+\"$")));
    PX4ParameterMetaData reader;
    reader.loadParameterFactMetaDataFile(path);
    // A failed load still sets loaded(), so that flag says a load was attempted, not that there
    // are parameters. missingFile() checks the same for an absent file.
    QVERIFY(reader.loaded());
    QCOMPARE(reader.parameterCount(), 0);
}

// The second A differs from the first in type, description, limits, default and enumeration, so a
// field leaking from it into the kept entry shows up in one of the checks. B follows the duplicate
// in the same group and must still load: a duplicate is skipped with a warning and doesn't stop
// the walk.
void tst_PX4ParameterMetaData::duplicateKeepsFirst()
{
    const QString path = _write(_file(R"(<group name="G1">
  <parameter name="A" type="INT32" default="3"><short_desc>First</short_desc><min>0</min><max>10</max></parameter>
</group>
<group name="G2">
  <parameter name="A" type="FLOAT" default="50"><short_desc>Second</short_desc><min>20</min><max>100</max>
    <values><value code="50">Fifty</value></values></parameter>
  <parameter name="B" type="FLOAT"/>
</group>)"));
    QTest::ignoreMessage(QtWarningMsg, "Duplicate parameter found: \"A\"");
    PX4ParameterMetaData reader;
    reader.loadParameterFactMetaDataFile(path);
    QCOMPARE(reader.parameterCount(), 2);
    FactMetaData* const a = reader.getMetaDataForFact(QStringLiteral("A"), 2, FactMetaData::valueTypeInt32);
    QCOMPARE(a->type(), FactMetaData::valueTypeInt32);
    QCOMPARE(a->shortDescription(), QStringLiteral("First"));
    QCOMPARE(a->group(), QStringLiteral("G1"));
    QCOMPARE(a->rawMin().toInt(), 0);
    QCOMPARE(a->rawMax().toInt(), 10);
    QCOMPARE(a->rawDefaultValue().toInt(), 3);
    QVERIFY(a->enumStrings().isEmpty());
    QCOMPARE(
        reader.getMetaDataForFact(QStringLiteral("B"), 2, FactMetaData::valueTypeFloat)->group(), QStringLiteral("G2"));
}

// The default is an attribute of the parameter tag, while min and max are child elements that come
// later. 20 is therefore taken before the limit of 10 is known; the conflict is reported
// afterwards, but both the default 20 and the maximum 10 stay.
void tst_PX4ParameterMetaData::defaultOutsideLaterLimits()
{
    const QString path = _write(_file(
        R"(<group name="G"><parameter name="A" type="INT32" default="20"><min>0</min><max>10</max></parameter></group>)"));
    QTest::ignoreMessage(QtWarningMsg,
        QRegularExpression(QStringLiteral("^Invalid default value, name: \"A\"  type: 5  default: \"20\"  error: .+")));
    PX4ParameterMetaData reader;
    reader.loadParameterFactMetaDataFile(path);
    FactMetaData* const a = reader.getMetaDataForFact(QStringLiteral("A"), 2, FactMetaData::valueTypeInt32);
    QVERIFY(a->defaultValueAvailable());
    QCOMPARE(a->rawDefaultValue().toInt(), 20);
    QCOMPARE(a->rawMax().toInt(), 10);
}

// Bit index n becomes the value 1 << n, so index 0 gives 1 and index 30 gives 1073741824. Index 31
// would give 2147483648, one more than an int32 can hold, and is dropped with a warning. The
// indexes "x" and -1 are dropped silently, since a further warning would fail the test.
void tst_PX4ParameterMetaData::bitmaskBits()
{
    const QString path = _write(_file(R"(<group name="G"><parameter name="M" type="INT32"><bitmask>
  <bit index="0">Roll</bit><bit index="30">Top</bit><bit index="31">Too far</bit><bit index="x">Bad</bit><bit index="-1">Negative</bit>
</bitmask></parameter></group>)"));
    QTest::ignoreMessage(QtWarningMsg, "Invalid value for bitmask, bit: 31");
    PX4ParameterMetaData reader;
    reader.loadParameterFactMetaDataFile(path);
    FactMetaData* const m = reader.getMetaDataForFact(QStringLiteral("M"), 2, FactMetaData::valueTypeInt32);
    QCOMPARE(m->bitmaskStrings(), QStringList({ QStringLiteral("Roll"), QStringLiteral("Top") }));
    QCOMPARE(m->bitmaskValues().count(), 2);
    QCOMPARE(m->bitmaskValues().at(0).toLongLong(), 1);
    QCOMPARE(m->bitmaskValues().at(1).toLongLong(), 1073741824);
}

// The flags are matched by their exact text: "yes" doesn't request a reboot, and volatile="True"
// with a capital is not volatile. The reboot flag is a child element and does accept "True".
// Volatile implies read-only, but read-only doesn't imply volatile.
void tst_PX4ParameterMetaData::flags()
{
    const QString path = _write(_file(R"(<group name="G">
  <parameter name="REBOOT" type="INT32"><reboot_required>True</reboot_required></parameter>
  <parameter name="NOREBOOT" type="INT32"><reboot_required>yes</reboot_required></parameter>
  <parameter name="VOL" type="INT32" volatile="true"/>
  <parameter name="VOLCAPS" type="INT32" volatile="True"/>
  <parameter name="RO" type="INT32" readonly="true"/>
</group>)"));
    PX4ParameterMetaData reader;
    reader.loadParameterFactMetaDataFile(path);
    auto meta = [&reader](const char* name) {
        return reader.getMetaDataForFact(QLatin1String(name), 2, FactMetaData::valueTypeInt32);
    };
    QVERIFY(meta("REBOOT")->vehicleRebootRequired());
    QVERIFY(!meta("NOREBOOT")->vehicleRebootRequired());
    QVERIFY(meta("VOL")->volatileValue());
    QVERIFY(meta("VOL")->readOnly());
    QVERIFY(!meta("VOLCAPS")->volatileValue());
    QVERIFY(!meta("VOLCAPS")->readOnly());
    QVERIFY(meta("RO")->readOnly());
    QVERIFY(!meta("RO")->volatileValue());
}

// The limits 0 to 10 come before the values in the document, so they already apply when the codes
// are read. Code -1 is below the minimum and "x" is not a number; both vanish together with their
// names, which keeps enumStrings() and enumValues() the same length.
void tst_PX4ParameterMetaData::valueOutsideLimitsDropped()
{
    const QString path = _write(_file(R"(<group name="G"><parameter name="A" type="INT32"><min>0</min><max>10</max>
  <values><value code="-1">Below</value><value code="5">Five</value><value code="x">Bad</value></values></parameter></group>)"));
    PX4ParameterMetaData reader;
    reader.loadParameterFactMetaDataFile(path); // no warning for the dropped codes
    FactMetaData* const a = reader.getMetaDataForFact(QStringLiteral("A"), 2, FactMetaData::valueTypeInt32);
    QCOMPARE(a->enumStrings(), QStringList({ QStringLiteral("Five") }));
    QCOMPARE(a->enumValues(), QVariantList({ 5 }));
}

// One load covers all the bad values, which shows that none of them stops the walk: the entries
// after T and D are still read, and L reports each of its four bad elements separately. All six
// announced warnings must arrive.
void tst_PX4ParameterMetaData::badTypeAndBadValues()
{
    const QString path = _write(_file(R"(<group name="G">
  <parameter name="T" type="QUATERNION"/>
  <parameter name="D" type="INT32" default="abc"/>
  <parameter name="L" type="INT32"><min>low</min><max>high</max><decimal>-2</decimal><increment>big</increment></parameter>
</group>)"));
    QTest::ignoreMessage(QtWarningMsg, "Parameter meta data with bad type: \"QUATERNION\"  name: \"T\"");
    // Here the type is printed as the quoted text from the file. A default that converts but
    // breaks the limits, as in defaultOutsideLaterLimits(), prints a number instead, so the two
    // patterns are not interchangeable.
    QTest::ignoreMessage(QtWarningMsg,
        QRegularExpression(
            QStringLiteral("^Invalid default value, name: \"D\"  type: \"INT32\"  default: \"abc\"  error: .+")));
    QTest::ignoreMessage(QtWarningMsg,
        QRegularExpression(QStringLiteral("^Invalid min value, name: \"L\"  type: 5  min: \"low\"  error: .+")));
    QTest::ignoreMessage(QtWarningMsg,
        QRegularExpression(QStringLiteral("^Invalid max value, name: \"L\"  type: 5  max: \"high\"  error: .+")));
    // -2 is a valid integer, so this checks that a negative number of decimals is refused, not
    // just text that can't be converted.
    QTest::ignoreMessage(
        QtWarningMsg, "Invalid decimals value, name: \"L\"  type: 5  decimals: \"-2\"  error: invalid number");
    QTest::ignoreMessage(QtWarningMsg, "Invalid value for increment, name: \"L\"  increment: \"big\"");
    PX4ParameterMetaData reader;
    reader.loadParameterFactMetaDataFile(path);
    // The call asks for float but gets double, the fallback for an unknown type name. So T was
    // stored in spite of its bad type, and the stored type wins over the requested one.
    QCOMPARE(reader.getMetaDataForFact(QStringLiteral("T"), 2, FactMetaData::valueTypeFloat)->type(),
        FactMetaData::valueTypeDouble);
    QVERIFY(!reader.getMetaDataForFact(QStringLiteral("D"), 2, FactMetaData::valueTypeInt32)->defaultValueAvailable());
}

// The two files name different parameters, so merging the second into the first would give a count
// of 2.
void tst_PX4ParameterMetaData::secondLoadOnlyWarns()
{
    const QString first = _write(_file(R"(<group name="G"><parameter name="A" type="FLOAT"/></group>)"));
    const QString second = _write(_file(R"(<group name="G"><parameter name="B" type="FLOAT"/></group>)"));
    PX4ParameterMetaData reader;
    reader.loadParameterFactMetaDataFile(first);
    QTest::ignoreMessage(QtWarningMsg, "Internal error: parameter meta data loaded more than once");
    reader.loadParameterFactMetaDataFile(second);
    QCOMPARE(reader.parameterCount(), 1);
}

void tst_PX4ParameterMetaData::missingFile()
{
    const QString path = _dir->filePath(QStringLiteral("absent.xml"));
    // The temporary directory differs from run to run, so the pattern fixes only the end of the
    // path.
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression(QStringLiteral("^Internal error: metaDataFile mission \".*absent.xml\"$")));
    PX4ParameterMetaData reader;
    reader.loadParameterFactMetaDataFile(path);
    QVERIFY(reader.loaded());
    QCOMPARE(reader.parameterCount(), 0);
}

// Nothing is loaded here, so the entry is created on demand with the requested type. The reader is
// its QObject parent and deletes it, so callers must not. The second lookup passes 1 where the
// first passed 2 and still gets the same object: in this case the name decides.
void tst_PX4ParameterMetaData::unknownParameterGetsDefaultMetaData()
{
    PX4ParameterMetaData reader;
    FactMetaData* const meta = reader.getMetaDataForFact(QStringLiteral("NOPE"), 2, FactMetaData::valueTypeUint16);
    QCOMPARE(meta->type(), FactMetaData::valueTypeUint16);
    QCOMPARE(meta->parent(), &reader);
    QCOMPARE(reader.getMetaDataForFact(QStringLiteral("NOPE"), 1, FactMetaData::valueTypeUint16), meta);
}

// The warning column is a regular expression fragment, and an empty one means that no warning may
// appear. A version that is missing or can't be read is expected as -1.
void tst_PX4ParameterMetaData::versionReader_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<QString>("warning");

    QTest::newRow("both") << _file("") << 1 << 15 << QString();
    QTest::newRow("major missing") << QByteArray(
        "<parameters><version>3</version><parameter_version_minor>2</parameter_version_minor></parameters>")
                                   << -1 << 2 << QStringLiteral("parameter_version_major is missing. error: ");
    QTest::newRow("minor missing") << QByteArray(
        "<parameters><version>3</version><parameter_version_major>2</parameter_version_major></parameters>")
                                   << 2 << -1 << QStringLiteral("parameter_version_minor tag is missing. error: ");
    // The minor version is absent too, yet only the failed conversion of the major one is
    // announced, so a second warning about the minor version would fail this row.
    QTest::newRow("major not a number") << QByteArray(
        "<parameters><parameter_version_major>one</parameter_version_major></parameters>")
                                        << -1 << -1
                                        << QStringLiteral(
                                               "Unable to convert parameter_version_major value to int. error: ");
    QTest::newRow("damaged before the versions")
        << QByteArray("<parameters><version>3</vers") << -1 << -1 << QStringLiteral("Badly formed XML. error: .+");
}

void tst_PX4ParameterMetaData::versionReader()
{
    QFETCH(QByteArray, xml);
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(QString, warning);
    const QString path = _write(xml);
    if (!warning.isEmpty()) {
        // The path is escaped because it may contain characters with a meaning in regular
        // expressions. Both placeholders are filled by one arg() call, so a "%2" within the path
        // would not be taken for the second placeholder.
        QTest::ignoreMessage(QtWarningMsg,
            QRegularExpression(QStringLiteral("^Internal Error: Parameter meta data file '%1'\\. %2$")
                                   .arg(QRegularExpression::escape(path), warning)));
    }
    // No row expects 0, so a result the reader left unwritten fails the comparison.
    int readMajor = 0;
    int readMinor = 0;
    PX4ParameterMetaData::getParameterMetaDataVersionInfo(path, readMajor, readMinor);
    QCOMPARE(readMajor, major);
    QCOMPARE(readMinor, minor);
}

// Reads the metadata compiled into the test program as a Qt resource. No message is announced, so
// the whole file has to load without a single warning. The expected version 1.15 must be changed
// along with the file, while the count is only a lower bound and leaves room for parameters to
// come and go.
void tst_PX4ParameterMetaData::builtInFile()
{
    const QString path = QStringLiteral(":/FirmwarePlugin/PX4/PX4ParameterFactMetaData.xml");
    int major = 0;
    int minor = 0;
    PX4ParameterMetaData::getParameterMetaDataVersionInfo(path, major, minor);
    QCOMPARE(major, 1);
    QCOMPARE(minor, 15);
    PX4ParameterMetaData reader;
    reader.loadParameterFactMetaDataFile(path);
    QVERIFY(reader.parameterCount() > 20);
    FactMetaData* const speed
        = reader.getMetaDataForFact(QStringLiteral("MPC_XY_VEL_MAX"), 2, FactMetaData::valueTypeFloat);
    QCOMPARE(speed->type(), FactMetaData::valueTypeFloat);
    QVERIFY(!speed->shortDescription().isEmpty());
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc file has to be
// included after the class because Q_OBJECT is used in a source file and not in a header.
QTEST_GUILESS_MAIN(tst_PX4ParameterMetaData)
#include "tst_PX4ParameterMetaData.moc"
