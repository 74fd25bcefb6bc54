// Key and type validation, the common file header, typed resource files with their translation,
// and coordinate arrays.

#include "JsonHelper.h"
#include "KvxTestPath.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTranslator>
#include <QtPositioning/QGeoCoordinate>
#include <QtTest/QtTest>

#include <cmath>

// Error texts are compared in full or by pattern, so rewording one in JsonHelper means changing it
// here. Slots run in the order declared, and the translator is process-wide: the catalogue that
// translationLookup() loads stays loaded for the slots after it.
class tst_JsonHelper : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void checkKeys_data();
    void checkKeys();
    void fileHeader_data();
    void fileHeader();
    void fileTypeMismatchLeavesVersion();
    void externalHeaderNeedsGroundStation();
    void writeFileHeader();
    void openTypedJsonFile_data();
    void openTypedJsonFile();
    void factMetaDataDefaultsTranslateKeys();
    void translationLookup();
    void loadCoordinate_data();
    void loadCoordinate();
    void coordinateArrayKeepsLoadedOnFailure();
    void coordinateListUntouchedOnFailure();
    void saveCoordinatesWritesNullForNaN();
    void jsonValueTypeNames();

private:
    QString _writeFile(const QString& name, const QByteArray& contents);
    // Created with the test object and shared by all tests, so files stay until the end of the run
    // unless a later call writes the same name.
    QTemporaryDir _dir;
};

void tst_JsonHelper::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(_dir.isValid());
}

// Returns an empty path if the file cannot be opened. The name matters beyond uniqueness, because
// translations are looked up by file name.
QString tst_JsonHelper::_writeFile(const QString& name, const QByteArray& contents)
{
    const QString path = _dir.filePath(name);
    QFile file(path);
    // Emptying the file matters because openTypedJsonFile() reuses f.json for each row, and the
    // tail of a longer row would spoil the next one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return QString();
    }
    file.write(contents);
    return path;
}

void tst_JsonHelper::checkKeys_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("error");

    QTest::newRow("all present") << QByteArray(R"({"name":"a","count":1,"opt":true})") << true << QString();
    QTest::newRow("optional absent") << QByteArray(R"({"name":"a","count":1})") << true << QString();
    // Missing keys are gathered into one message, in the order of the key table in checkKeys(),
    // not alphabetically.
    QTest::newRow("missing both required, table order")
        << QByteArray(R"({"opt":true})") << false << QString("The following required keys are missing: name, count");
    // No conversion is tried: the text "1" is not a number. The message gives the key, the type
    // found and the type expected.
    QTest::newRow("string where double expected")
        << QByteArray(R"({"name":"a","count":"1"})") << false
        << QString("Incorrect value type - key:type:expected count:String:Double");
    // Null is let through for numbers because it stands for NaN, which JSON cannot express;
    // saveCoordinate() writes it that way. Other types get no such exception, as the next row
    // shows.
    QTest::newRow("null passes for double") << QByteArray(R"({"name":"a","count":null})") << true << QString();
    QTest::newRow("null fails for string") << QByteArray(R"({"name":null,"count":1})") << false
                                           << QString("Incorrect value type - key:type:expected name:NULL:String");
    // Optional means the key may be absent. Once present, its type is checked like that of a
    // required key.
    QTest::newRow("optional key type-checked") << QByteArray(R"({"name":"a","count":1,"opt":1})") << false
                                               << QString("Incorrect value type - key:type:expected opt:Double:Bool");
}

void tst_JsonHelper::checkKeys()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, ok);
    QFETCH(QString, error);

    // The fields are the key, its expected type and whether it is required. The order of entries
    // sets the order of names in the missing-keys message.
    const QList<JsonHelper::KeyValidateInfo> keys = {
        { "name", QJsonValue::String, true },
        { "count", QJsonValue::Double, true },
        { "opt", QJsonValue::Bool, false },
    };
    QString errorString;
    QCOMPARE(JsonHelper::checkKeys(QJsonDocument::fromJson(json).object(), keys, errorString), ok);
    QCOMPARE(errorString, error);
}

// The accepted range is 2 to 4, both ends included. The version column is what the output
// parameter holds afterwards, and -1 means it was not written, since fileHeader() starts it at -1.
void tst_JsonHelper::fileHeader_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("error");

    QTest::newRow("minimum accepted") << QByteArray(R"({"fileType":"Plan","version":2})") << true << 2 << QString();
    QTest::newRow("maximum accepted") << QByteArray(R"({"fileType":"Plan","version":4})") << true << 4 << QString();
    // The version is stored before the range check, so the caller can still read the 1 that was
    // refused.
    QTest::newRow("too old") << QByteArray(R"({"fileType":"Plan","version":1})") << false << 1
                             << QString("File version 1 is no longer supported");
    QTest::newRow("too new") << QByteArray(R"({"fileType":"Plan","version":5})") << false << 5
                             << QString("File version 5 is newer than current supported version 4");
    // Beyond int: read as 0, never wrapped to a small version that might be accepted.
    QTest::newRow("huge") << QByteArray(R"({"fileType":"Plan","version":99999999999})") << false << 0
                          << QString("File version 0 is no longer supported");
    // Not whole: read as 0, neither rounded down into the range nor reported as newer.
    QTest::newRow("2.5 within the range") << QByteArray(R"({"fileType":"Plan","version":2.5})") << false << 0
                                          << QString("File version 0 is no longer supported");
    QTest::newRow("4.5 above the maximum") << QByteArray(R"({"fileType":"Plan","version":4.5})") << false << 0
                                           << QString("File version 0 is no longer supported");
    QTest::newRow("1.5") << QByteArray(R"({"fileType":"Plan","version":1.5})") << false << 0
                         << QString("File version 0 is no longer supported");
    // Null passes the key check as a number, as in the checkKeys() rows, so it takes a separate
    // test to refuse it. The output parameter stays untouched.
    QTest::newRow("null version") << QByteArray(R"({"fileType":"Plan","version":null})") << false << -1
                                  << QString("File version is not a number");
    QTest::newRow("missing both") << QByteArray(R"({})") << false << -1
                                  << QString("The following required keys are missing: fileType, version");
    // Refused by the key check, so the version is never read even though the text holds a number
    // within the range.
    QTest::newRow("version as string") << QByteArray(R"({"fileType":"Plan","version":"3"})") << false << -1
                                       << QString("Incorrect value type - key:type:expected version:String:Double");
    // The file type is compared case-sensitively and before the version is stored: 3 lies within
    // the range, yet the output stays at -1.
    QTest::newRow("wrong kind") << QByteArray(R"({"fileType":"plan","version":3})") << false << -1
                                << QString("Incorrect file type key expected:Plan actual:plan");
}

void tst_JsonHelper::fileHeader()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, ok);
    QFETCH(int, version);
    QFETCH(QString, error);

    int readVersion = -1;
    QString errorString;
    QCOMPARE(
        JsonHelper::checkFileHeader(QJsonDocument::fromJson(json).object(), "Plan", 2, 4, readVersion, errorString),
        ok);
    QCOMPARE(readVersion, version);
    QCOMPARE(errorString, error);
}

void tst_JsonHelper::fileTypeMismatchLeavesVersion()
{
    // A value that appears nowhere in the header, so any write to the output parameter would show.
    int version = 77;
    QString errorString;
    // The version is valid for the range 1 to 1, which leaves the file type as the sole reason for
    // refusal.
    const QJsonObject header { { "fileType", "Other" }, { "version", 1 } };
    QVERIFY(!JsonHelper::checkFileHeader(header, "Plan", 1, 1, version, errorString));
    QCOMPARE(version, 77);
}

void tst_JsonHelper::externalHeaderNeedsGroundStation()
{
    int version = 0;
    QString errorString;
    QJsonObject header { { "fileType", "Plan" }, { "version", 1 } };
    QVERIFY(!JsonHelper::checkExternalFileHeader(header, "Plan", 1, 1, version, errorString));
    QCOMPARE(errorString, QString("The following required keys are missing: groundStation"));

    // The key must be present and a string, but its value is not compared with the name that
    // writeFileHeader() puts there.
    header["groundStation"] = "Anything";
    QVERIFY(JsonHelper::checkExternalFileHeader(header, "Plan", 1, 1, version, errorString));
}

void tst_JsonHelper::writeFileHeader()
{
    QJsonObject object;
    JsonHelper::writeFileHeader(object, "Plan", 3);
    QCOMPARE(object.value("groundStation").toString(), QString("Korvane"));
    QCOMPARE(object.value("fileType").toString(), QString("Plan"));
    // toVariant() gives LongLong just for a number stored as an integer; a version stored as a
    // double would give Double and fail here.
    QCOMPARE(object.value("version").toVariant().metaType().id(), int(QMetaType::LongLong));

    int version = 0;
    QString errorString;
    // The range 3 to 3 accepts exactly the version written, so the writer and the stricter of the
    // two header checks must agree.
    QVERIFY(JsonHelper::checkExternalFileHeader(object, "Plan", 3, 3, version, errorString));
    QCOMPARE(version, 3);
}

// An empty pattern marks the row that must load. The others leave the directory open with ".*",
// since it differs from run to run.
void tst_JsonHelper::openTypedJsonFile_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("errorPattern");

    QTest::newRow("valid") << QByteArray(R"({"fileType":"Board","version":1,"x":1})") << QString();
    QTest::newRow("root is array") << QByteArray(R"([1,2])")
                                   << QString("^Root of json file is not object: .*f\\.json$");
    // The text breaks off after the colon. The parser's wording and the offset are left open, but
    // both must be in the message.
    QTest::newRow("parse error") << QByteArray(R"({"fileType":)")
                                 << QString("^Unable to parse json file: .*f\\.json error: .+ offset: \\d+$");
    // The header check's own message is kept and prefixed with the file name; version 2 exceeds
    // the maximum of 1 passed by the test.
    QTest::newRow("bad header") << QByteArray(R"({"fileType":"Board","version":2})")
                                << QString("^Json file: '.*f\\.json'\\. File version 2 is newer than current "
                                           "supported version 1$");
}

void tst_JsonHelper::openTypedJsonFile()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, errorPattern);

    const QString path = _writeFile("f.json", contents);
    int version = 0;
    QString errorString;
    const QJsonObject root = JsonHelper::openTypedJsonFile(path, "Board", 1, 1, version, errorString);
    if (errorPattern.isEmpty()) {
        QVERIFY2(errorString.isEmpty(), qPrintable(errorString));
        QCOMPARE(root.value("x").toInt(), 1);
        // Defaults are added for particular file types, and "Board" is not one of them.
        QVERIFY(!root.contains("translateKeys"));
    } else {
        // A failed load returns an empty object, so callers tell failure by the error text.
        QVERIFY(root.isEmpty());
        QVERIFY2(QRegularExpression(errorPattern).match(errorString).hasMatch(), qPrintable(errorString));
    }
}

void tst_JsonHelper::factMetaDataDefaultsTranslateKeys()
{
    // The file has neither translateKeys nor _arrayIDKeys; both values checked below are filled in
    // while loading, chosen by the file type.
    const QString path = _writeFile("meta.json", R"({"fileType":"FactMetaData","version":1})");
    int version = 0;
    QString errorString;
    const QJsonObject root = JsonHelper::openTypedJsonFile(path, "FactMetaData", 1, 1, version, errorString);
    QVERIFY2(errorString.isEmpty(), qPrintable(errorString));
    QCOMPARE(root.value("translateKeys").toString(), QString("shortDesc,longDesc,enumStrings"));
    QCOMPARE(root.value("_arrayIDKeys").toString(), QString("name"));

    // The same output variables are reused: the error text was empty after the good load and must
    // now be set. The system's reason follows "error: ", so just the start is compared.
    const QString missingPath = _dir.filePath("missing.json");
    JsonHelper::openTypedJsonFile(missingPath, "FactMetaData", 1, 1, version, errorString);
    QVERIFY(errorString.startsWith(QString("Unable to open file: '%1', error: ").arg(missingPath)));
}

// The catalogue is compiled from tst_JsonHelper_de.ts at build time; it is loaded into the
// process-wide translator as the language set-up would do.
void tst_JsonHelper::translationLookup()
{
    QVERIFY(JsonHelper::jsonTranslator()->load(kvxTestPath(KVX_TEST_CATALOGUE)));
    // Each call must return the same translator, otherwise the catalogue loaded above would not be
    // the one used for lookups.
    QCOMPARE(JsonHelper::jsonTranslator(), JsonHelper::jsonTranslator());

    // A label such as "#loc.disambiguation#menu#Open" carries the disambiguation "menu" and the
    // source text "Open". Just keys named in translateKeys are translated, at any depth shown
    // here: in array elements and in the object nested inside one.
    const QString path = _writeFile("Strings.json", R"({
        "fileType": "MavCmdInfo", "version": 1,
        "translateKeys": "label",
        "items": [ { "label": "#loc.disambiguation#menu#Open", "other": "Close" },
                   { "nested": { "label": "Close" } },
                   { "label": "#loc.disambiguation#file#Open" },
                   { "label": "#loc.disambiguation#menu#Missing" } ]
    })");
    int version = 0;
    QString errorString;
    const QJsonObject root = JsonHelper::openTypedJsonFile(path, "MavCmdInfo", 1, 1, version, errorString);
    QVERIFY2(errorString.isEmpty(), qPrintable(errorString));
    const QJsonArray items = root.value("items").toArray();
    QCOMPARE(items[0].toObject().value("label").toString(), QString::fromUtf8("Öffnen"));
    // "Close" does have a translation in this file, as the nested label shows; it stays because
    // "other" is not among the translateKeys.
    QCOMPARE(items[0].toObject().value("other").toString(), QString("Close"));
    QCOMPARE(items[1].toObject().value("nested").toObject().value("label").toString(), QString::fromUtf8("Schließen"));
    // The disambiguation picks the message: the same source text has two translations.
    QCOMPARE(items[2].toObject().value("label").toString(), QString::fromUtf8("Datei öffnen"));
    // With no translation found, the string comes back whole, prefix included, not cut down to
    // "Missing".
    QCOMPARE(items[3].toObject().value("label").toString(), QString("#loc.disambiguation#menu#Missing"));
    // A translateKeys entry in the file wins over the default, while _arrayIDKeys, which the file
    // lacks, is filled in for this file type.
    QCOMPARE(root.value("translateKeys").toString(), QString("label"));
    QCOMPARE(root.value("_arrayIDKeys").toString(), QString("rawName,comment"));

    // The context is the file name: the same texts in another file stay untranslated.
    const QString otherPath = _writeFile("Other.json", R"({"fileType":"MavCmdInfo","version":1,
        "items":[{"label":"Close"}]})");
    const QJsonObject other = JsonHelper::openTypedJsonFile(otherPath, "MavCmdInfo", 1, 1, version, errorString);
    QCOMPARE(other.value("items").toArray()[0].toObject().value("label").toString(), QString("Close"));
}

// Arrays hold latitude, longitude and, if asked for, altitude. In rows that must fail, the three
// number columns are placeholders that loadCoordinate() never reaches.
void tst_JsonHelper::loadCoordinate_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("altitudeRequired");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("error");
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<double>("altitude");

    const double nan = qQNaN();
    QTest::newRow("2 values, no altitude")
        << QByteArray("[47.1, 8.5]") << false << true << QString() << 47.1 << 8.5 << nan;
    // The flag fixes the exact length: 2 without altitude, 3 with it. A surplus altitude is
    // refused, not ignored, as the next row shows.
    QTest::newRow("2 values, altitude required")
        << QByteArray("[47.1, 8.5]") << true << false << QString("Coordinate array must contain 3 values") << nan << nan
        << nan;
    QTest::newRow("3 values, no altitude") << QByteArray("[47.1, 8.5, 400]") << false << false
                                           << QString("Coordinate array must contain 2 values") << nan << nan << nan;
    QTest::newRow("3 values with altitude")
        << QByteArray("[47.1, 8.5, 400]") << true << true << QString() << 47.1 << 8.5 << 400.0;
    // A null is accepted in any position and read as NaN, so a successful load does not mean that
    // the coordinate is valid.
    QTest::newRow("null longitude") << QByteArray("[47.1, null, 10]") << true << true << QString() << 47.1 << nan
                                    << 10.0;
    QTest::newRow("null altitude") << QByteArray("[47.1, 8.5, null]") << true << true << QString() << 47.1 << 8.5
                                   << nan;
    // The number in the message is the QJsonValue type of the offending element; String has the
    // value 3.
    QTest::newRow("string element") << QByteArray(R"(["47.1", 8.5])") << false << false
                                    << QString("Coordinate array may only contain double values, found: 3") << nan
                                    << nan << nan;
    QTest::newRow("not an array") << QByteArray(R"({"a": [47.1, 8.5]})") << false << false
                                  << QString("value for coordinate is not array") << nan << nan << nan;
}

void tst_JsonHelper::loadCoordinate()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, altitudeRequired);
    QFETCH(bool, ok);
    QFETCH(QString, error);
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(double, altitude);

    const QJsonDocument doc = QJsonDocument::fromJson(json);
    // A JSON document has an array or an object at its top, so the row is wrapped in whichever it
    // holds. The object case feeds the not-an-array row.
    const QJsonValue value = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
    // Starts with known values so that a failed load can be shown to leave the caller's coordinate
    // alone.
    QGeoCoordinate coordinate(1, 2, 3);
    QString errorString;
    QCOMPARE(JsonHelper::loadCoordinate(value, altitudeRequired, coordinate, errorString), ok);
    QCOMPARE(errorString, error);
    if (!ok) {
        QCOMPARE(coordinate, QGeoCoordinate(1, 2, 3));
        return;
    }
    // NaN never compares equal, not even to itself, so two NaNs are matched explicitly; one NaN
    // against a number still counts as different.
    const auto same = [](double a, double b) { return (std::isnan(a) && std::isnan(b)) || qFuzzyCompare(a, b); };
    QVERIFY(same(coordinate.latitude(), latitude));
    QVERIFY(same(coordinate.longitude(), longitude));
    QVERIFY(same(coordinate.altitude(), altitude));
}

// Loading empties the list first, then appends until an element fails. Of the four elements the
// third is too short, so (9, 9) is gone, the first two remain and [7, 8] is never added. A caller
// must not use the list after a failure.
void tst_JsonHelper::coordinateArrayKeepsLoadedOnFailure()
{
    const QJsonArray array = QJsonDocument::fromJson("[[1, 2], [3, 4], [5], [7, 8]]").array();
    QVariantList points { QVariant::fromValue(QGeoCoordinate(9, 9)) };
    QString errorString;
    QVERIFY(!JsonHelper::loadCoordinateArray(array, false, points, errorString));
    QCOMPARE(errorString, QString("Coordinate array must contain 2 values"));
    QCOMPARE(points.count(), 2);
    QCOMPARE(points[1].value<QGeoCoordinate>(), QGeoCoordinate(3, 4));

    QVERIFY(!JsonHelper::loadCoordinateArray(QJsonValue(3), false, points, errorString));
    QCOMPARE(errorString, QString("value for coordinate array is not array"));
}

// Unlike loadCoordinateArray(), this function changes the caller's list just when the whole array
// loads: [1, 2] is good, but [3] makes it fail and (9, 9) stays.
void tst_JsonHelper::coordinateListUntouchedOnFailure()
{
    QList<QGeoCoordinate> points { QGeoCoordinate(9, 9) };
    QString errorString;
    QVERIFY(
        !JsonHelper::loadCoordinateList(QJsonDocument::fromJson("[[1, 2], [3]]").array(), false, points, errorString));
    QCOMPARE(points, QList<QGeoCoordinate> { QGeoCoordinate(9, 9) });

    // Success replaces the list instead of appending to it, so (9, 9) is gone and two points
    // remain.
    QVERIFY(JsonHelper::loadCoordinateList(
        QJsonDocument::fromJson("[[1, 2, 3], [4, 5, 6]]").array(), true, points, errorString));
    QCOMPARE(points, (QList<QGeoCoordinate> { QGeoCoordinate(1, 2, 3), QGeoCoordinate(4, 5, 6) }));
}

void tst_JsonHelper::saveCoordinatesWritesNullForNaN()
{
    QJsonValue value;
    // A coordinate built from two values has NaN as its altitude. With altitude requested, that is
    // written as null, which keeps the array at the three elements the loader demands.
    JsonHelper::saveCoordinate(QGeoCoordinate(47.5, 8.25), true, value);
    QCOMPARE(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact), QByteArray("[47.5,8.25,null]"));

    // Without altitude, the 3 of the first point is dropped. The second entry is no coordinate; it
    // is written as a pair of nulls, so the output keeps one element for each entry.
    JsonHelper::saveCoordinateArray(
        { QVariant::fromValue(QGeoCoordinate(1, 2, 3)), QVariant(QStringLiteral("x")) }, false, value);
    QCOMPARE(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact), QByteArray("[[1,2],[null,null]]"));

    // A saved list reads back to the same coordinates.
    QList<QGeoCoordinate> loaded;
    QString errorString;
    // Both directions must use the same altitude flag, because the loader refuses arrays of the
    // other length.
    JsonHelper::saveCoordinateArray({ QVariant::fromValue(QGeoCoordinate(-33.5, 151.25, 12)) }, true, value);
    QVERIFY(JsonHelper::loadCoordinateList(value, true, loaded, errorString));
    QCOMPARE(loaded, QList<QGeoCoordinate> { QGeoCoordinate(-33.5, 151.25, 12) });
}

void tst_JsonHelper::jsonValueTypeNames()
{
    QCOMPARE(JsonHelper::jsonValueTypeName(QJsonValue::Undefined), QString("Undefined"));
    // A value outside the enumeration gives a readable text with its number, so error messages can
    // be built from any type.
    QCOMPARE(JsonHelper::jsonValueTypeName(QJsonValue::Type(42)), QString("Unknown type: 42"));
    // Just null becomes NaN. Text silently gives 0.0, so a caller that must tell the two apart has
    // to check the type first.
    QCOMPARE(JsonHelper::doubleOrNaN(QJsonValue("text")), 0.0);
    QVERIFY(std::isnan(JsonHelper::doubleOrNaN(QJsonValue(QJsonValue::Null))));
}

QTEST_GUILESS_MAIN(tst_JsonHelper)
#include "tst_JsonHelper.moc"
