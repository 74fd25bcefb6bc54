// The reader of JSON fact metadata: files, fact objects, enumerations, bitmasks, defines, limits
// and defaults, and the warnings for every refused entry.

#include "FactMetaData.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <cmath>

// There are two ways into the reader: _write puts JSON into a temporary file for
// createMapFromJsonFile, while _fact hands one object straight to createFromJsonObject. Both are
// given a QObject on the slot's stack as parent, and some slots count its children to see what the
// reader left behind.
class tst_FactMetaDataJson : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void fileWithDefinesAndFacts();
    void badFiles_data();
    void badFiles();
    void duplicateNameKeepsFirst();
    void enumStringsTrimmedAndSplit();
    void enumCountMismatch();
    void enumValueOutOfTypeRange();
    void valuesWinOverBitmask();
    void bitmaskIndexes();
    void badValuesArray();
    void defaultNullIsNaN();
    void defaultCheckedAgainstOwnLimits();
    void attributes();
    void invalidObjectGivesNamelessUint32();
    void decimalPlacesMustBeWhole();

private:
    QString _write(const QByteArray& contents);
    static FactMetaData* _fact(const QByteArray& json, QObject* parent, const QMap<QString, QString>& defines = {});

    QTemporaryDir _dir;
    // Counts up through the whole run, since one test object serves the slots and their data rows.
    // The files become meta0.json, meta1.json and so on, and none overwrites an earlier one.
    int _fileIndex = 0;
};

void tst_FactMetaDataJson::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(_dir.isValid());
}

void tst_FactMetaDataJson::init()
{
    // Makes an unannounced warning a failure, so a slot without ignoreMessage also proves that the
    // reader stayed quiet. Qt Test drops the setting when a test function ends, which is why it is
    // armed here and not once in initTestCase. An expected warning must be announced before the
    // call that causes it, and an announced one that does not come fails the test as well.
    QTest::failOnWarning(QRegularExpression(".*"));
}

QString tst_FactMetaDataJson::_write(const QByteArray& contents)
{
    const QString path = _dir.filePath(QStringLiteral("meta%1.json").arg(_fileIndex++));
    QFile file(path);
    // The QFile closes when the function returns, so the contents are on disk before the caller
    // reads them. If the open fails, the path is still returned and names no file; the caller's
    // own checks then fail.
    if (file.open(QIODevice::WriteOnly)) {
        file.write(contents);
    }
    return path;
}

FactMetaData* tst_FactMetaDataJson::_fact(
    const QByteArray& json, QObject* parent, const QMap<QString, QString>& defines)
{
    // Malformed text gives a null document and so an empty object. A typing slip in a test's JSON
    // therefore shows up as missing required keys, not as a parse error.
    return FactMetaData::createFromJsonObject(QJsonDocument::fromJson(json).object(), defines, parent);
}

void tst_FactMetaDataJson::fileWithDefinesAndFacts()
{
    const QString path = _write(R"({
        "fileType": "FactMetaData",
        "version": 1,
        "KVX.MetaData.Defines": { "RateStrings": "Off,Slow,Fast", "RateValues": "0,1,2" },
        "KVX.MetaData.Facts": [
            { "name": "rate", "type": "Uint8", "enumStrings": "KVX.MetaData.Defines.RateStrings",
              "enumValues": "KVX.MetaData.Defines.RateValues", "default": 1 },
            { "name": "altitude", "type": "double", "units": "m", "min": 0, "max": 500,
              "increment": 0.5, "shortDesc": "Altitude", "default": 50 }
        ]
    })");
    QObject owner;
    const FactMetaDataMap map = FactMetaData::createMapFromJsonFile(path, &owner);
    // The names come back in alphabetical order, not in file order: the file lists rate first, the
    // map altitude.
    QCOMPARE(map.keys(), (QStringList { "altitude", "rate" }));

    FactMetaData* rate = map.value("rate");
    QCOMPARE(rate->parent(), &owner);
    QCOMPARE(rate->type(), FactMetaData::valueTypeUint8);
    // The fact holds just the key KVX.MetaData.Defines.RateStrings; the reader replaces it with
    // "Off,Slow,Fast" from the defines object and then splits that at the commas. The values go
    // the same way.
    QCOMPARE(rate->enumStrings(), (QStringList { "Off", "Slow", "Fast" }));
    QCOMPARE(rate->enumValues(), (QVariantList { 0u, 1u, 2u }));
    QCOMPARE(rate->rawDefaultValue(), QVariant(1u));

    FactMetaData* altitude = map.value("altitude");
    QCOMPARE(altitude->type(), FactMetaData::valueTypeDouble);
    QCOMPARE(altitude->rawMax(), QVariant(500.0));
    QCOMPARE(altitude->rawIncrement(), 0.5);
    QCOMPARE(altitude->shortDescription(), QString("Altitude"));
    QCOMPARE(altitude->cookedUnits(), QString("m"));
    QCOMPARE(altitude->decimalPlaces(), 0);
}

void tst_FactMetaDataJson::badFiles_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("warning");

    // Every row spoils one thing in a file that is otherwise acceptable, so the warning can be
    // traced to that one fault. The path in the message changes with the temporary folder and the
    // file counter, hence the '.*' in the pattern.
    QTest::newRow("wrong file type")
        << QByteArray(R"({"fileType":"MavCmdInfo","version":1,"KVX.MetaData.Facts":[]})")
        << QString("^Internal Error: Json file: '.*'\\. Incorrect file type key expected:FactMetaData "
                   "actual:MavCmdInfo$");
    QTest::newRow("version 2") << QByteArray(R"({"fileType":"FactMetaData","version":2,"KVX.MetaData.Facts":[]})")
                               << QString("^Internal Error: .*File version 2 is newer than current supported "
                                          "version 1$");
    QTest::newRow("no facts array") << QByteArray(R"({"fileType":"FactMetaData","version":1})")
                                    << QString("^Json document incorrect format: The following required keys are "
                                               "missing: KVX.MetaData.Facts$");
    // An empty array stands where an object is required. The end of the message reads as key,
    // found type, expected type: KVX.MetaData.Defines, Array, Object.
    QTest::newRow("defines not an object")
        << QByteArray(R"({"fileType":"FactMetaData","version":1,"KVX.MetaData.Defines":[],"KVX.MetaData.Facts":[]})")
        << QString("^Json document incorrect format: Incorrect value type - key:type:expected "
                   "KVX.MetaData.Defines:Array:Object$");
}

void tst_FactMetaDataJson::badFiles()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, warning);

    QObject owner;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
    QVERIFY(FactMetaData::createMapFromJsonFile(_write(contents), &owner).isEmpty());
    // A refused file must leave no half-built metadata under the owner, besides giving an empty
    // map.
    QVERIFY(owner.children().isEmpty());
}

void tst_FactMetaDataJson::duplicateNameKeepsFirst()
{
    // The bare 7 at index 1 sits between the two facts on purpose: the duplicate warning can come
    // only if the reader skips the 7 and carries on to index 2.
    const QString path = _write(R"({"fileType":"FactMetaData","version":1,"KVX.MetaData.Facts":[
        {"name":"a","type":"Int32","shortDesc":"first"}, 7,
        {"name":"a","type":"Int32","shortDesc":"second"} ]})");
    QObject owner;
    QTest::ignoreMessage(QtWarningMsg, "JsonValue at index 1 not an object");
    QTest::ignoreMessage(QtWarningMsg, "Duplicate fact name: a");
    const FactMetaDataMap map = FactMetaData::createMapFromJsonFile(path, &owner);
    QCOMPARE(map.count(), 1);
    QCOMPARE(map.value("a")->shortDescription(), QString("first"));
    // One child shows that the second "a" is not left hanging on the owner after it is refused.
    QCOMPARE(owner.children().count(), 1);
}

void tst_FactMetaDataJson::enumStringsTrimmedAndSplit()
{
    QObject owner;
    FactMetaData* metaData = _fact(R"({"name":"level","type":"Uint8","enumStrings":"Low, Medium,,High",
        "enumValues":"0,1,2"})",
        &owner);
    // The text splits into "Low", " Medium", "" and "High". Trimming and dropping the empty piece
    // leaves three strings for the three values; keeping it would make four against three, which
    // is the mismatch tested in enumCountMismatch.
    QCOMPARE(metaData->enumStrings(), (QStringList { "Low", "Medium", "High" }));
    QCOMPARE(metaData->enumValues(), (QVariantList { 0u, 1u, 2u }));
}

void tst_FactMetaDataJson::enumCountMismatch()
{
    QObject owner;
    // Two strings stand against one value, so neither list is used.
    QTest::ignoreMessage(QtWarningMsg,
        "FactMetaData::createFromJsonObject _parseEnum for 'mode' failed. Enum strings/values count mismatch - "
        "strings: 'A,B'[2,1] values: '1'[1,0]");
    FactMetaData* metaData = _fact(R"({"name":"mode","type":"Int32","enumStrings":"A,B","enumValues":"1"})", &owner);
    QVERIFY(metaData->enumStrings().isEmpty());
    // A failed enumeration costs the fact its enumeration but not its identity: the name is still
    // read, unlike the nameless result for an object that fails validation.
    QCOMPARE(metaData->name(), QString("mode"));
}

void tst_FactMetaDataJson::enumValueOutOfTypeRange()
{
    QObject owner;
    // 300 does not fit a Uint8, whose top is 255. The entry is dropped together with its
    // description, so strings and values stay paired: "one" with 1.
    QTest::ignoreMessage(QtWarningMsg,
        "FactMetaData::createFromJsonObject convertAndValidateRaw on enum value for small failed. type:0 value:300 "
        "error:Value must be within 0 and 255");
    FactMetaData* metaData = _fact(R"({"name":"small","type":"Uint8","values":[
        {"description":"one","value":1}, {"description":"big","value":300}]})",
        &owner);
    QCOMPARE(metaData->enumStrings(), QStringList { "one" });
    QCOMPARE(metaData->enumValues(), QVariantList { 1u });
}

void tst_FactMetaDataJson::valuesWinOverBitmask()
{
    QObject owner;
    // The object carries three rival descriptions of its choices. The "values" array is the one
    // used, and the others are passed over without a warning, which init would turn into a
    // failure.
    FactMetaData* metaData = _fact(R"({"name":"x","type":"Uint32",
        "values":[{"description":"v","value":4}],
        "bitmask":[{"description":"b","index":0}], "enumStrings":"e", "enumValues":"9"})",
        &owner);
    QCOMPARE(metaData->enumStrings(), QStringList { "v" });
    QVERIFY(metaData->bitmaskStrings().isEmpty());
}

void tst_FactMetaDataJson::bitmaskIndexes()
{
    QObject owner;
    FactMetaData* metaData = _fact(R"({"name":"flags","type":"Int32","units":"m/s","bitmask":[
        {"description":"b0","index":0}, {"description":"b3","index":3},
        {"description":"b31","index":31}, {"description":"b33","index":33}]})",
        &owner);
    QCOMPARE(metaData->bitmaskStrings(), (QStringList { "b0", "b3", "b31", "b33" }));
    // A value is a one shifted left by the index, so index 3 gives 8. Index 31 reaches the sign
    // bit of an Int32 and gives its minimum, -2147483648. Index 33 is expected to wrap at 32 bits:
    // 33 - 32 = 1, and 1 shifted by 1 is 2.
    QCOMPARE(metaData->bitmaskValues(), (QVariantList { 1, 8, std::numeric_limits<qint32>::min(), 2 }));
    QVERIFY(metaData->enumStrings().isEmpty());
    QCOMPARE(metaData->cookedUnits(), QString("m/s"));
}

void tst_FactMetaDataJson::badValuesArray()
{
    QObject owner;
    // An element of the wrong kind discards the whole list, even the good entry "a" before it.
    // That is stricter than an out-of-range value, which loses just its own entry.
    QTest::ignoreMessage(QtWarningMsg,
        "FactMetaData::createFromJsonObject _parseValueDescriptionArray for 'x' failed. Value at index 1 in "
        "\"values\" array is not an object.");
    FactMetaData* metaData
        = _fact(R"({"name":"x","type":"Int32","values":[{"description":"a","value":1}, 3]})", &owner);
    QVERIFY(metaData->enumStrings().isEmpty());

    QTest::ignoreMessage(QtWarningMsg,
        "FactMetaData::createFromJsonObject _parseBitmaskArray for 'y' failed. Object at index 0 in \"values\" "
        "array failed validation 'The following required keys are missing: index'.");
    metaData = _fact(R"({"name":"y","type":"Int32","bitmask":[{"description":"a"}]})", &owner);
    QVERIFY(metaData->bitmaskStrings().isEmpty());
}

void tst_FactMetaDataJson::defaultNullIsNaN()
{
    QObject owner;
    FactMetaData* metaData = _fact(R"({"name":"d","type":"Double","default":null})", &owner);
    // A null default counts as a default that is present, with NaN as its value. An Int32 has no
    // NaN, so the same null is refused below and the fact ends up without a default; the message
    // shows nothing after "value:" because null prints as empty text.
    QVERIFY(metaData->defaultValueAvailable());
    QVERIFY(std::isnan(metaData->rawDefaultValue().toDouble()));

    QTest::ignoreMessage(QtWarningMsg, "Invalid default value, name:i type:5 value: error:Invalid number");
    metaData = _fact(R"({"name":"i","type":"Int32","default":null})", &owner);
    QVERIFY(!metaData->defaultValueAvailable());
}

// The default is checked after the fact's own limits, so one outside them is reported.
void tst_FactMetaDataJson::defaultCheckedAgainstOwnLimits()
{
    QObject owner;
    QTest::ignoreMessage(QtWarningMsg, "Attempt to set default value which is outside min/max range");
    FactMetaData* metaData = _fact(R"({"name":"n","type":"Int32","default":50,"max":10})", &owner);
    QVERIFY(!metaData->defaultValueAvailable());
    // Refusing the default leaves the limit in force.
    QCOMPARE(metaData->rawMax(), QVariant(10));

    // Both limits are inclusive: with min and max at 10, a default of 10 is accepted without a
    // warning.
    metaData = _fact(R"({"name":"n","type":"Int32","default":10,"min":10,"max":10})", &owner);
    QCOMPARE(metaData->rawDefaultValue(), QVariant(10));

    QTest::ignoreMessage(QtWarningMsg,
        QRegularExpression("^Attempt to set max above allowable value for fact: u, value attempted: 300"));
    metaData = _fact(R"({"name":"u","type":"Uint8","max":300})", &owner);
    // A limit beyond the type's range is cut back to the range, so 300 becomes 255 for a Uint8.
    QCOMPARE(metaData->rawMax(), QVariant(255));

    // A negative number already fails the conversion to an unsigned type, so the message says
    // "Invalid number" and not that it is out of range. The minimum stays at the type's own 0.
    QTest::ignoreMessage(QtWarningMsg, "Invalid min value, name:v type:0 value:-5 error:Invalid number");
    metaData = _fact(R"({"name":"v","type":"Uint8","min":-5})", &owner);
    QCOMPARE(metaData->rawMin(), QVariant(0));

    QTest::ignoreMessage(QtWarningMsg, "Invalid increment value, name:w type:5 value:abc error:Invalid number");
    metaData = _fact(R"({"name":"w","type":"Int32","increment":"abc"})", &owner);
    // NaN is what rawIncrement gives when no usable increment was read.
    QVERIFY(std::isnan(metaData->rawIncrement()));
}

void tst_FactMetaDataJson::attributes()
{
    QObject owner;
    FactMetaData* metaData = _fact(R"({"name":"a","type":"Bool","longDesc":"long","control":false,
        "kvxRebootRequired":true,"rebootRequired":true,"volatile":true,"category":"Cat","group":"Grp"})",
        &owner);
    QCOMPARE(metaData->longDescription(), QString("long"));
    QVERIFY(!metaData->hasControl());
    QVERIFY(metaData->kvxRebootRequired());
    QVERIFY(metaData->vehicleRebootRequired());
    QVERIFY(metaData->volatileValue());
    // The JSON has no key for read-only; a volatile fact is made read-only by that alone.
    QVERIFY(metaData->readOnly());
    QCOMPARE(metaData->category(), QString("Cat"));
    QCOMPARE(metaData->group(), QString("Grp"));

    metaData = _fact(R"({"name":"b","type":"String"})", &owner);
    // With the optional keys absent, the fact has a control and falls into category "Other" and
    // group "Misc".
    QVERIFY(metaData->hasControl());
    QCOMPARE(metaData->category(), QString("Other"));
    QCOMPARE(metaData->group(), QString("Misc"));
}

void tst_FactMetaDataJson::invalidObjectGivesNamelessUint32()
{
    QObject owner;
    QTest::ignoreMessage(QtWarningMsg, "The following required keys are missing: type");
    FactMetaData* missingType = _fact(R"({"name":"a"})", &owner);
    // A rejected object still yields a usable pointer, not null. Callers recognise the failure by
    // the empty name; the type is then Uint32 whatever was asked for.
    QVERIFY(missingType);
    QVERIFY(missingType->name().isEmpty());
    QCOMPARE(missingType->type(), FactMetaData::valueTypeUint32);

    QTest::ignoreMessage(QtWarningMsg, "Unknown type Quaternion");
    FactMetaData* unknownType = _fact(R"({"name":"b","type":"Quaternion"})", &owner);
    QVERIFY(unknownType->name().isEmpty());
    QCOMPARE(unknownType->type(), FactMetaData::valueTypeUint32);

    QTest::ignoreMessage(QtWarningMsg, "Incorrect value type - key:type:expected min:String:Double");
    // JSON has a single number type, so the expected type reads Double even for an Int32 fact. The
    // result is not examined here: the test rests on the announced warning, whose absence would
    // fail it.
    _fact(R"({"name":"c","type":"Int32","min":"1"})", &owner);
}

void tst_FactMetaDataJson::decimalPlacesMustBeWhole()
{
    QObject owner;
    // A fractional count gives 3 places and no warning, while the whole number below is taken as
    // written.
    QCOMPARE(_fact(R"({"name":"a","type":"Double","decimalPlaces":2.5})", &owner)->decimalPlaces(), 3);
    QCOMPARE(_fact(R"({"name":"a","type":"Double","decimalPlaces":4})", &owner)->decimalPlaces(), 4);
}

// Runs the slots under a QCoreApplication, without a display. The moc include has to follow
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_FactMetaDataJson)
#include "tst_FactMetaDataJson.moc"
