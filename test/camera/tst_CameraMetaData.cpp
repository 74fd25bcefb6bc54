/*
 * Checks how camera records are read from JSON, both from the shipped list and from files spoiled
 * on purpose. _entry() and _file() build a valid document, a test damages one part of it, and
 * _write() stores it in a temporary directory. Such a file is then read either by parse(), whose
 * records the test deletes, or by list(), which keeps its records between calls. The source of
 * list() is static and shared by the tests, so it is put back after each one.
 */
#include "CameraMetaData.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

class tst_CameraMetaData : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this after each test function and after each data row, also when the test
    // failed.
    void cleanup();
    void shippedList();
    void brokenFiles_data();
    void brokenFiles();
    void emptyListParsesAgain();

private:
    QString _write(const QJsonObject& root);
    static QJsonObject _entry(const QString& name);
    static QJsonObject _file(const QJsonArray& entries, int version = 1);

    QTemporaryDir _dir;
    // Raised before use, so the first file is cameras1.json and no two tests share a name.
    int _files = 0;
};

QString tst_CameraMetaData::_write(const QJsonObject& root)
{
    const QString fileName = _dir.filePath(QStringLiteral("cameras%1.json").arg(++_files));
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        return QString();
    }
    // The file is closed when the QFile goes out of scope, so the text is on disk before the
    // caller hands the name to the parser. An empty name reports that it could not be opened.
    file.write(QJsonDocument(root).toJson());
    return fileName;
}

// Complete on purpose: when a test removes or changes one key, that key is the only possible cause
// of the result.
QJsonObject tst_CameraMetaData::_entry(const QString& name)
{
    return QJsonObject {
        { "canonicalName", name },
        { "brand", "Brand" },
        { "model", name },
        { "sensorWidth", 6.17 },
        { "sensorHeight", 4.55 },
        { "imageWidth", 4000 },
        { "imageHeight", 3000 },
        { "focalLength", 4.5 },
        { "landscape", true },
        { "fixedOrientation", false },
        { "minTriggerInterval", 0.5 },
        { "deprecatedTranslatedName", "" },
    };
}

QJsonObject tst_CameraMetaData::_file(const QJsonArray& entries, int version)
{
    return QJsonObject {
        { "fileType", "CameraMetaData" },
        { "version", version },
        { "cameraMetaData", entries },
    };
}

void tst_CameraMetaData::cleanup()
{
    CameraMetaData::setListSource(QStringLiteral(":/json/CameraMetaData.json"));
}

void tst_CameraMetaData::shippedList()
{
    const QVariantList& list = CameraMetaData::list();
    // Tied to the shipped file: adding or removing a camera means changing this count and the one
    // for unique names, and perhaps the count of fixed orientations.
    QCOMPARE(list.count(), 35);
    const auto* const first = list.first().value<CameraMetaData*>();
    const auto* const last = list.last().value<CameraMetaData*>();
    // value() gives null when the variant holds another type, so both pointers are checked before
    // they are used.
    QVERIFY(first && last);
    QCOMPARE(first->canonicalName, QStringLiteral("Canon S100 PowerShot"));
    QCOMPARE(first->brand, QStringLiteral("Canon"));
    QCOMPARE(first->sensorWidth, 7.6);
    QCOMPARE(first->imageHeight, 3000.0);
    QCOMPARE(first->deprecatedTranslatedName, first->canonicalName);
    QCOMPARE(last->canonicalName, QStringLiteral("Workswell Wiris Security Visual Camera"));
    QCOMPARE(last->model, QStringLiteral("Wiris Security"));
    QCOMPARE(last->minTriggerInterval, 1.8);
    QVERIFY(last->deprecatedTranslatedName.isEmpty());

    // Unique names, fixed orientation where the makers fix it, and the same records for every reader.
    QSet<QString> names;
    int fixed = 0;
    for (const QVariant& value : list) {
        const auto* const record = value.value<CameraMetaData*>();
        // A set drops duplicates, so its size equals the length of the list only if no name occurs
        // twice.
        names.insert(record->canonicalName);
        fixed += record->fixedOrientation ? 1 : 0;
    }
    QCOMPARE(names.count(), 35);
    QCOMPARE(fixed, 6);
    // Compares pointers, not contents: a second call must return the very same object.
    QCOMPARE(CameraMetaData::list().first().value<CameraMetaData*>(), first);

    // QML reads the records through their properties.
    const QVariant name
        = CameraMetaData::staticMetaObject.property(CameraMetaData::staticMetaObject.indexOfProperty("focalLength"))
              .readOnGadget(first);
    // A missing property would give an invalid variant, which converts to 0, so this also fails if
    // focalLength is no longer a property.
    QCOMPARE(name.toDouble(), 5.2);
}

void tst_CameraMetaData::brokenFiles_data()
{
    QTest::addColumn<QJsonObject>("root");
    QTest::addColumn<int>("records");
    QTest::addColumn<QString>("warning");

    // Parsing stops at the first bad entry: A and B are kept, C fails, and D is not reached
    // although it is valid. Skipping only C would give 3 records, not 2.
    QJsonObject noInterval = _entry(QStringLiteral("C"));
    noInterval.remove(QStringLiteral("minTriggerInterval"));
    QTest::newRow("entry without minTriggerInterval")
        << _file({ _entry(QStringLiteral("A")), _entry(QStringLiteral("B")), noInterval, _entry(QStringLiteral("D")) })
        << 2 << QStringLiteral("minTriggerInterval");
    QTest::newRow("string in place of the third object")
        << _file({ _entry(QStringLiteral("A")), _entry(QStringLiteral("B")), QStringLiteral("C") }) << 2
        << QStringLiteral("Entry in CameraMetaData array is not object");
    // The key is present but holds text, so a check for its presence alone would let it through.
    // Only A, which comes before it, is kept.
    QJsonObject wrongType = _entry(QStringLiteral("B"));
    wrongType.insert(QStringLiteral("landscape"), QStringLiteral("yes"));
    QTest::newRow("text for a bool") << _file({ _entry(QStringLiteral("A")), wrongType }) << 1
                                     << QStringLiteral("landscape");
    // The entry is valid, but a fault in the file's header rejects the whole file, hence 0
    // records.
    QTest::newRow("version 2") << _file({ _entry(QStringLiteral("A")) }, 2) << 0 << QStringLiteral("Internal Error:");
    QJsonObject otherType = _file({ _entry(QStringLiteral("A")) });
    otherType.insert(QStringLiteral("fileType"), QStringLiteral("Plan"));
    QTest::newRow("another file type") << otherType << 0 << QStringLiteral("Internal Error:");
    QJsonObject noArray = _file({});
    noArray.insert(QStringLiteral("cameraMetaData"), QJsonObject());
    QTest::newRow("list not an array") << noArray << 0 << QStringLiteral("cameraMetaData");
}

void tst_CameraMetaData::brokenFiles()
{
    QFETCH(QJsonObject, root);
    QFETCH(int, records);
    QFETCH(QString, warning);
    const QString fileName = _write(root);
    QVERIFY(!fileName.isEmpty());
    // Must come before parse(). Qt Test also fails the test if the announced warning never
    // arrives, so this checks the text as well as hiding it. Escaping makes the text match
    // literally, anywhere in the message.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(warning)));
    const QList<CameraMetaData*> parsed = CameraMetaData::parse(fileName);
    QCOMPARE(parsed.count(), records);
    for (qsizetype i = 0; i < parsed.count(); i++) {
        // Entries are named by position, so index 0 must be A and index 1 must be B. This shows
        // that the right records survived, in order.
        QCOMPARE(parsed[i]->canonicalName, QString(QChar(char16_t(u'A' + i))));
    }
    // parse() leaves its records to the caller, unlike list(), whose records must not be deleted.
    qDeleteAll(parsed);
}

void tst_CameraMetaData::emptyListParsesAgain()
{
    // Version 2 is refused, which leaves the list empty without deleting the file.
    const QString badFile = _write(_file({ _entry(QStringLiteral("A")) }, 2));
    CameraMetaData::setListSource(badFile);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Internal Error:")));
    QVERIFY(CameraMetaData::list().isEmpty());

    // The file is mended; the next call reads it, the one after keeps what it read.
    QFile file(badFile);
    // Rewritten under the same name and without another setListSource(), so list() itself has to
    // try again after an empty result.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(_file({ _entry(QStringLiteral("A")), _entry(QStringLiteral("B")) })).toJson());
    // Closing flushes the text; otherwise list() could read a file that is still incomplete.
    file.close();
    QCOMPARE(CameraMetaData::list().count(), 2);
    // With the file gone, the second count of 2 can come only from the records kept in memory.
    QVERIFY(QFile::remove(badFile));
    QCOMPARE(CameraMetaData::list().count(), 2);
}

QTEST_GUILESS_MAIN(tst_CameraMetaData)
#include "tst_CameraMetaData.moc"
