// Parameter metadata of a component: the vehicle's JSON with "{n}" templates, the firmware's own
// metadata, the default rules, and the PX4 metadata cache file beside the settings file.

#include "CompInfoParam.h"
#include "FirmwarePlugin.h"
#include "FirmwarePluginFactory.h"
#include "KVXAppServices.h"
#include "MetadataVehicleInterface.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

namespace {

// Metadata files whose content is their version, "major.minor"; known names get the short
// description "firmware".
class VersionFilePlugin : public FirmwarePlugin
{
public:
    // Reads "1.30" as 1 and 30. A file that can't be opened leaves both at -1, and a missing part
    // counts as 0, because value() gives an empty array there and toInt turns that into 0.
    void parameterMetaDataVersion(const QString& file, int& majorVersion, int& minorVersion) const override
    {
        QFile f(file);
        majorVersion = minorVersion = -1;
        if (f.open(QIODevice::ReadOnly)) {
            const QList<QByteArray> parts = f.readAll().trimmed().split('.');
            majorVersion = parts.value(0).toInt();
            minorVersion = parts.value(1).toInt();
        }
    }
    QString _internalParameterMetaDataFile(Vehicle*) const override { return internalFile; }
    // Records the name, so that tests can tell whether and how often the file was loaded. The file
    // is never opened, so a name such as "apm.xml" need not exist.
    QObject* loadParameterMetaData(const QString& file) override
    {
        loadedFiles << file;
        return new QObject;
    }
    // Returning null for an unknown name is what makes CompInfoParam fall back to its default
    // rules, as firmwareMetadataOnlyWithoutJson shows with "OTHER_X".
    FactMetaData* getMetaDataForFact(QObject* metaData, const QString& name, FactMetaData::ValueType type, int) override
    {
        if (!knownNames.contains(name)) {
            return nullptr;
        }
        auto* const result = new FactMetaData(type, name, metaData);
        result->setShortDescription(QStringLiteral("firmware"));
        return result;
    }

    // init clears the two lists below but not this name, so a test that depends on it has to set
    // it.
    QString internalFile;
    QStringList knownNames;
    QStringList loadedFiles;
};

class TestFactory : public FirmwarePluginFactory
{
public:
    // Types 12 and 3 share one plugin object, so what a test sets on it holds for both; other
    // types get null.
    FirmwarePlugin* firmwarePluginForAutopilot(int autopilotType, int) override
    {
        return autopilotType == 12 || autopilotType == 3 ? &plugin : nullptr;
    }
    QList<int> supportedFirmwareClasses() const override { return { 12, 3 }; }

    VersionFilePlugin plugin;
};

// A vehicle without FTP, link or Vehicle object. Only the plugin and the firmware type vary
// between tests, and with the plugin left null there is no firmware metadata at all.
class FakeVehicle : public MetadataVehicleInterface
{
public:
    Vehicle* vehicle() const override { return nullptr; }
    int vehicleId() const override { return 1; }
    int gcsSystemId() const override { return 255; }
    int firmwareType() const override { return firmware; }
    int vehicleType() const override { return 2; }
    FirmwarePlugin* firmwarePlugin() const override { return plugin; }
    FTPManager* ftpManager() const override { return nullptr; }
    SharedLinkInterfacePtr primaryLink() const override { return nullptr; }
    bool transmitOnLink(LinkInterface*, const mavlink_message_t&) override { return false; }
    // Reports failure at once, before the call returns, so nothing waits for an answer.
    void requestMessage(uint8_t, uint32_t, MessageRequestHandler handler) override { handler(false, {}); }
    void loadEventsMetadata(uint8_t, const QString&) override { }
    void loadActuatorsMetadata(uint8_t, const QString&) override { }

    FirmwarePlugin* plugin = nullptr;
    int firmware = 3;
};

} // namespace

// Drives CompInfoParam through the sources a parameter's metadata can come from: JSON written by
// _json, the metadata of the fake plugin, and the default rules when neither gives an answer. The
// last two tests leave the lookups aside and check which version file wins, with files written by
// _versionFile. The plugin inside _factory is shared by the whole run and init resets its lists;
// the cache file lives in _settingsDir, and init removes it so that no row sees the cache of the
// one before.
class tst_CompInfoParam : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void indexedTemplates();
    void indexedPatternsAreLiteralAndAnchored_data();
    void indexedPatternsAreLiteralAndAnchored();
    void defaults_data();
    void defaults();
    void jsonVersionAndBrokenElements();
    void firmwareMetadataOnlyWithoutJson();
    void metaDataFileChoice_data();
    void metaDataFileChoice();
    void cacheFileOffered_data();
    void cacheFileOffered();

private:
    QString _json(const QByteArray& contents);
    QString _versionFile(const QString& name, const QByteArray& version);

    TestFactory* _factory = nullptr;
    // Holds the settings file's folder, and with it the cache file, so it has to last for the
    // whole run.
    QTemporaryDir _settingsDir;
    // init replaces it, which deletes the old folder with the files of the test before.
    std::unique_ptr<QTemporaryDir> _dir;
};

void tst_CompInfoParam::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("Meradon"));
    QCoreApplication::setApplicationName(QStringLiteral("TalvenkoCompInfoParamTest"));
    // QSettings() builds its file name from the organization, the application, the default format
    // and the path for that format. All of them are set before the first use, because the cache
    // file's folder follows from that name and must lie inside the temporary folder.
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, _settingsDir.path());
    _factory = new TestFactory; // registers itself; lives for the process
}

void tst_CompInfoParam::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    _dir = std::make_unique<QTemporaryDir>();
    _factory->plugin.loadedFiles.clear();
    _factory->plugin.knownNames.clear();
    // A cache file left over from an earlier row would change the choice: a 1.30 from
    // cacheFileOffered would win over the 1.7 that metaDataFileChoice expects with no cache.
    QFile::remove(CompInfoParam::cacheFileName(1));
    // Opening a QFile for writing does not create folders, so the one for the cache file is made
    // here.
    QDir().mkpath(QFileInfo(CompInfoParam::cacheFileName(1)).path());
}

// The name is the same for each call, so a second call in one test overwrites the first file. The
// tests finish with one CompInfoParam before they write the JSON for the next.
QString tst_CompInfoParam::_json(const QByteArray& contents)
{
    const QString path = _dir->filePath(QStringLiteral("parameters.json"));
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(contents);
    return path;
}

// A name with a slash is taken as a full path, which is how the tests write the cache file; a bare
// name goes into the test's own folder.
QString tst_CompInfoParam::_versionFile(const QString& name, const QByteArray& version)
{
    const QString path = name.contains(QLatin1Char('/')) ? name : _dir->filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(version);
    return path;
}

// Looks up concrete names that only a template describes. The index found in the name replaces
// "{n}" in the descriptions, so "MOT_3_DIR" yields "Second template 3". The null vehicle shows
// that JSON metadata needs no vehicle.
void tst_CompInfoParam::indexedTemplates()
{
    CompInfoParam info(1, nullptr);
    info.setJson(_json(R"({"version": 1, "parameters": [
        {"name": "MOT_{n}_DIR", "type": "Int32", "shortDesc": "Motor {n} direction", "longDesc": "Spin of motor {n}."},
        {"name": "MOT_{n}_DIR", "type": "Int32", "shortDesc": "Second template {n}"},
        {"name": "BAT_CAPACITY", "type": "Float", "shortDesc": "Capacity"}]})"));
    FactMetaData* const motor = info.factMetaDataForName(QStringLiteral("MOT_3_DIR"), FactMetaData::valueTypeInt32);
    QCOMPARE(motor->name(), QStringLiteral("MOT_3_DIR"));
    QCOMPARE(motor->shortDescription(), QStringLiteral("Second template 3")); // the last matching one
    // A second lookup must return the same object, not a new one made from the template.
    QCOMPARE(info.factMetaDataForName(QStringLiteral("MOT_3_DIR"), FactMetaData::valueTypeInt32), motor);
    QCOMPARE(info.factMetaDataForName(QStringLiteral("BAT_CAPACITY"), FactMetaData::valueTypeFloat)->shortDescription(),
        QStringLiteral("Capacity"));

    // A new object with a single template, so that the long description can be checked as well:
    // the later template above wins and has none. The index 12 shows that more than one digit is
    // taken.
    CompInfoParam single(1, nullptr);
    single.setJson(_json(R"({"version": 1, "parameters": [
        {"name": "MOT_{n}_DIR", "type": "Int32", "shortDesc": "Motor {n} direction", "longDesc": "Spin of motor {n}."}]})"));
    FactMetaData* const twelve = single.factMetaDataForName(QStringLiteral("MOT_12_DIR"), FactMetaData::valueTypeInt32);
    QCOMPARE(twelve->shortDescription(), QStringLiteral("Motor 12 direction"));
    QCOMPARE(twelve->longDescription(), QStringLiteral("Spin of motor 12."));
}

void tst_CompInfoParam::indexedPatternsAreLiteralAndAnchored_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("matches");
    QTest::newRow("plain") << "SERVO{n}_FUNCTION"
                           << "SERVO9_FUNCTION" << true;
    QTest::newRow("prefix outside") << "SERVO{n}_FUNCTION"
                                    << "XSERVO9_FUNCTION" << false;
    QTest::newRow("suffix outside") << "SERVO{n}_FUNCTION"
                                    << "SERVO9_FUNCTION_X" << false;
    QTest::newRow("dot is a dot") << "A.B_{n}"
                                  << "AxB_1" << false;
    QTest::newRow("dot matches itself") << "A.B_{n}"
                                        << "A.B_1" << true;
    // Taken as a regular expression, the nested repetition could backtrack for a very long time on
    // this name. Taken literally, the pattern fails at once, since the name does not start with a
    // parenthesis.
    QTest::newRow("no catastrophic group") << "(a+)+{n}"
                                           << "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa!" << false;
    QTest::newRow("two indexes") << "M{n}_{n}"
                                 << "M1_2" << false;
}

// A usable match has exactly two captured texts, the whole name and one index. "M{n}_{n}" could
// match "M1_2" with two indexes and so three texts, which is why hasMatch alone does not decide.
void tst_CompInfoParam::indexedPatternsAreLiteralAndAnchored()
{
    QFETCH(QString, pattern);
    QFETCH(QString, name);
    QFETCH(bool, matches);
    const QRegularExpression expression = CompInfoParam::indexedNameExpression(pattern);
    QVERIFY(expression.isValid());
    const QRegularExpressionMatch match = expression.match(name);
    QCOMPARE(match.hasMatch() && match.capturedTexts().count() == 2, matches);
}

// The group is the text before the underscore, "FOO" for "FOO_BAR". A leading underscore or none
// at all leaves no such text. Only a component other than 1 gets a category, "Component 50" for id
// 50. An empty string in these columns means that the default is expected, not an empty value.
void tst_CompInfoParam::defaults_data()
{
    QTest::addColumn<int>("compId");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("category");
    QTest::newRow("autopilot") << 1 << "FOO_BAR"
                               << "FOO"
                               << "";
    QTest::newRow("other component") << 50 << "FOO_BAR"
                                     << "FOO"
                                     << "Component 50";
    QTest::newRow("leading underscore") << 1 << "_FOO"
                                        << ""
                                        << "";
    QTest::newRow("no underscore") << 1 << "FOOBAR"
                                   << ""
                                   << "";
}

void tst_CompInfoParam::defaults()
{
    QFETCH(int, compId);
    QFETCH(QString, name);
    QFETCH(QString, group);
    QFETCH(QString, category);
    FakeVehicle vehicle; // a firmware without plugin metadata
    CompInfoParam info(uint8_t(compId), &vehicle);
    FactMetaData* const metaData = info.factMetaDataForName(name, FactMetaData::valueTypeUint16);
    QVERIFY(metaData);
    QCOMPARE(metaData->type(), FactMetaData::valueTypeUint16);
    // Without a rule the fact system's own default group and category stay.
    const FactMetaData plain(FactMetaData::valueTypeUint16);
    QCOMPARE(metaData->group(), group.isEmpty() ? plain.group() : group);
    QCOMPARE(metaData->category(), category.isEmpty() ? plain.category() : category);
    // Metadata made by the default rules is kept too: asking again gives the same object.
    QCOMPARE(info.factMetaDataForName(name, FactMetaData::valueTypeUint16), metaData);
}

// A JSON file of an unsupported version still counts as the component's metadata, so lookups fall
// to the default rules and not to the firmware. The plugin knows "A_ONE" here, so an empty
// description can't come from a mere lack of firmware metadata.
void tst_CompInfoParam::jsonVersionAndBrokenElements()
{
    FakeVehicle vehicle;
    vehicle.plugin = &_factory->plugin;
    _factory->plugin.knownNames = { QStringLiteral("A_ONE") };

    CompInfoParam version2(1, &vehicle);
    // The message has to be announced before setJson, or init's pattern turns it into a failure.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Metadata json unsupported version 2")));
    version2.setJson(
        _json(R"({"version": 2, "parameters": [{"name": "A_ONE", "type": "Int32", "shortDesc": "json"}]})"));
    // Neither the JSON nor the firmware's metadata is consulted any more.
    QCOMPARE(version2.factMetaDataForName(QStringLiteral("A_ONE"), FactMetaData::valueTypeInt32)->shortDescription(),
        QString());
    QVERIFY(_factory->plugin.loadedFiles.isEmpty());

    // Reading stops at the element that is not an object. What came before it stays, so "A_TWO"
    // keeps its description, while "A_FOUR" behind it gets the defaults.
    CompInfoParam broken(1, nullptr);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("parameters array contains non-object")));
    broken.setJson(_json(R"({"version": 1, "parameters": [
        {"name": "A_ONE", "type": "Int32", "shortDesc": "one"},
        {"name": "A_TWO", "type": "Int32", "shortDesc": "two"},
        3,
        {"name": "A_FOUR", "type": "Int32", "shortDesc": "four"}]})"));
    QCOMPARE(broken.factMetaDataForName(QStringLiteral("A_TWO"), FactMetaData::valueTypeInt32)->shortDescription(),
        QStringLiteral("two"));
    QCOMPARE(broken.factMetaDataForName(QStringLiteral("A_FOUR"), FactMetaData::valueTypeInt32)->shortDescription(),
        QString());
}

// The firmware's file is loaded when a name is first looked up, and one load serves the later
// names. A name the plugin does not know still gets the default group, "OTHER" for "OTHER_X".
void tst_CompInfoParam::firmwareMetadataOnlyWithoutJson()
{
    FakeVehicle vehicle;
    vehicle.plugin = &_factory->plugin;
    vehicle.firmware = 3;
    _factory->plugin.internalFile = QStringLiteral("apm.xml");
    _factory->plugin.knownNames = { QStringLiteral("ARMING_CHECK") };

    CompInfoParam info(1, &vehicle);
    QCOMPARE(info.factMetaDataForName(QStringLiteral("ARMING_CHECK"), FactMetaData::valueTypeInt32)->shortDescription(),
        QStringLiteral("firmware"));
    QCOMPARE(info.factMetaDataForName(QStringLiteral("OTHER_X"), FactMetaData::valueTypeInt32)->group(),
        QStringLiteral("OTHER"));
    QCOMPARE(_factory->plugin.loadedFiles, QStringList { QStringLiteral("apm.xml") }); // loaded once

    // JSON that arrives after a lookup takes over: the same name, answered by the firmware before,
    // must now come from the JSON.
    info.setJson(
        _json(R"({"version": 1, "parameters": [{"name": "ARMING_CHECK", "type": "Int32", "shortDesc": "json"}]})"));
    QCOMPARE(info.factMetaDataForName(QStringLiteral("ARMING_CHECK"), FactMetaData::valueTypeInt32)->shortDescription(),
        QStringLiteral("json"));

    // Another component never loads the firmware's file.
    _factory->plugin.loadedFiles.clear();
    CompInfoParam camera(100, &vehicle);
    // The result does not matter here, only whether the lookup makes the plugin load a file.
    camera.factMetaDataForName(QStringLiteral("ARMING_CHECK"), FactMetaData::valueTypeInt32);
    QVERIFY(_factory->plugin.loadedFiles.isEmpty());
}

// The cache file wins when its major version is the expected 1 and its minor version is the higher
// one: 1.30 beats 1.10, but 1.5 loses to 1.7. A 2.40 in the file named for major version 1 is
// rejected despite its higher numbers, and the internal 1.10 is used.
void tst_CompInfoParam::metaDataFileChoice_data()
{
    QTest::addColumn<QByteArray>("cacheVersion"); // empty: no cache file
    QTest::addColumn<QByteArray>("internalVersion");
    QTest::addColumn<bool>("cacheUsed");
    QTest::addColumn<int>("minor");
    QTest::newRow("no cache") << QByteArray() << QByteArray("1.7") << false << 7;
    QTest::newRow("cache older") << QByteArray("1.5") << QByteArray("1.7") << false << 7;
    QTest::newRow("cache newer") << QByteArray("1.30") << QByteArray("1.10") << true << 30;
    QTest::newRow("cache of the wrong major") << QByteArray("2.40") << QByteArray("1.10") << false << 10;
}

void tst_CompInfoParam::metaDataFileChoice()
{
    QFETCH(QByteArray, cacheVersion);
    QFETCH(QByteArray, internalVersion);
    QFETCH(bool, cacheUsed);
    QFETCH(int, minor);
    _factory->plugin.internalFile = _versionFile(QStringLiteral("internal.xml"), internalVersion);
    if (!cacheVersion.isEmpty()) {
        _versionFile(CompInfoParam::cacheFileName(1), cacheVersion);
    }
    // Only the row with major version 2 causes the warning. Announcing it for the others would
    // fail them, since an expected message that never comes is an error.
    if (cacheVersion.startsWith('2')) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Parameter meta data cache corruption")));
    }
    int majorVersion = 0;
    int minorVersion = 0;
    // The versions are output arguments that describe the chosen file, so the minor version tells
    // which of the two files was read.
    const QString file = CompInfoParam::_parameterMetaDataFile(nullptr, 12, majorVersion, minorVersion);
    QCOMPARE(file, cacheUsed ? CompInfoParam::cacheFileName(1) : _factory->plugin.internalFile);
    QCOMPARE(majorVersion, 1);
    QCOMPARE(minorVersion, minor);
    QVERIFY(CompInfoParam::cacheFileName(1).endsWith(QStringLiteral("/ParameterFactMetaData.12.1.xml")));
    // The cache file sits beside the settings file, so moving the settings moves it as well.
    QCOMPARE(QFileInfo(CompInfoParam::cacheFileName(1)).dir(), QFileInfo(QSettings().fileName()).dir());

    // Other firmwares name their own file and leave the versions alone.
    majorVersion = minorVersion = 99;
    // For type 3 the cache plays no part, even in the rows that wrote one. The 99 set before the
    // call shows that the version is not touched.
    QCOMPARE(
        CompInfoParam::_parameterMetaDataFile(nullptr, 3, majorVersion, minorVersion), _factory->plugin.internalFile);
    QCOMPARE(majorVersion, 99);
}

// The existing cache holds 1.30. An offered 1.20 is dropped although it is newer than the internal
// 1.10, because it has to beat the cache as well; 1.40 replaces the cache.
void tst_CompInfoParam::cacheFileOffered_data()
{
    QTest::addColumn<QByteArray>("offered");
    QTest::addColumn<QByteArray>("cacheAfter");
    QTest::newRow("older than the cache") << QByteArray("1.20") << QByteArray("1.30");
    QTest::newRow("newer than the cache") << QByteArray("1.40") << QByteArray("1.40");
}

void tst_CompInfoParam::cacheFileOffered()
{
    QFETCH(QByteArray, offered);
    QFETCH(QByteArray, cacheAfter);
    _factory->plugin.internalFile = _versionFile(QStringLiteral("internal.xml"), "1.10");
    _versionFile(CompInfoParam::cacheFileName(1), "1.30");
    // The offered file has a name of its own in the test's folder, so it is neither the cache nor
    // the internal file.
    CompInfoParam::cacheParameterMetaDataFile(_versionFile(QStringLiteral("offered.xml"), offered));
    QFile cache(CompInfoParam::cacheFileName(1));
    QVERIFY(cache.open(QIODevice::ReadOnly));
    // The content is the version, so comparing it shows which file the cache now holds.
    QCOMPARE(cache.readAll(), cacheAfter);
    // Replacing the cache must leave the firmware's own file in place.
    QVERIFY(QFile::exists(_factory->plugin.internalFile));
}

QTEST_GUILESS_MAIN(tst_CompInfoParam)
#include "tst_CompInfoParam.moc"
