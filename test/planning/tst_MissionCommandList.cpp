// Reading MavCmdInfo files: the base file as shipped, the texts a bad file is refused with (a
// refused file lists no command ids, so it adds nothing to a merge), parameter defaults, and the
// merge of an override entry into a full entry.
#include "MissionCmdParamInfo.h"
#include "MissionCommandList.h"
#include "MissionCommandUIInfo.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <cmath>
#include <limits>

// QtTest runs init() before each test function and before each data row, so every run starts with
// an empty temporary directory. Apart from baseFile, the cases build their input as JSON, write it
// with _writeFile and load it from disk, so they pass through the same reader as the shipped file.
class tst_MissionCommandList : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void baseFile();
    void parameterDefaults();
    void badFiles_data();
    void badFiles();
    void overrideMerge();

private:
    // Returns the path of the written file, or an empty string when it could not be opened or
    // written.
    QString _writeFile(const QJsonArray& entries, int version = 1);

    std::unique_ptr<QTemporaryDir> _dir;
    // Not reset by init(). It gives each file its own name, which overrideMerge needs because it
    // keeps three files in one directory.
    int _fileCount = 0;
};

void tst_MissionCommandList::init()
{
    // The pattern matches a warning with any text in it, so a file meant to be good must load
    // silently. An expected warning has to be announced with ignoreMessage before it is raised.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    // Replacing the pointer destroys the previous directory object, which removes its files from
    // disk.
    _dir = std::make_unique<QTemporaryDir>();
    QVERIFY(_dir->isValid());
}

QString tst_MissionCommandList::_writeFile(const QJsonArray& entries, int version)
{
    const QJsonObject file { { "fileType", "MavCmdInfo" }, { "version", version }, { "mavCmdInfo", entries } };
    const QString path = _dir->filePath(QStringLiteral("file%1.json").arg(_fileCount++));
    QFile out(path);
    // write() returns the byte count, or -1 on error, so the test for <= 0 covers both a failure
    // and nothing written. The file is flushed and closed when out goes out of scope.
    if (!out.open(QIODevice::WriteOnly) || out.write(QJsonDocument(file).toJson()) <= 0) {
        return QString();
    }
    return path;
}

void tst_MissionCommandList::baseFile()
{
    const MissionCommandList list(QStringLiteral(":/json/MavCmdInfoCommon.json"), true);
    // Two entries share id 176: both are read, the later one is found.
    QCOMPARE(list.findChildren<MissionCommandUIInfo*>(Qt::FindDirectChildrenOnly).count(), 91);
    // One less than the 91 entry objects: the second entry for 176 adds an object but no new id.
    QCOMPARE(list.commandIds().count(), 90);
    QVERIFY(std::is_sorted(list.commandIds().cbegin(), list.commandIds().cend()));
    QCOMPARE(list.getUIInfo(176)->friendlyName(), QStringLiteral("Set flight mode"));
    QCOMPARE(list.getUIInfo(176)->category(), QStringLiteral("Advanced"));
    QCOMPARE(list.getUIInfo(16)->rawName(), QStringLiteral("MAV_CMD_NAV_WAYPOINT"));
    QCOMPARE(list.getUIInfo(512)->friendlyName(), QStringLiteral("MAV_CMD_REQUEST_MESSAGE"));
    // A parameter object makes the entry friendly-editable without the key.
    QVERIFY(list.getUIInfo(113)->friendlyEdit());
    QVERIFY(list.getUIInfo(201)->isStandaloneCoordinate());
    QVERIFY(list.getUIInfo(21)->isLandCommand());
    bool shown = false;
    // The call returns the parameter's description and reports through the bool reference whether
    // it is to be shown.
    const MissionCmdParamInfo* const heading = list.getUIInfo(84)->paramInfoForIndex(2, shown);
    QVERIFY(shown);
    QCOMPARE(heading->units(), QString());
    QCOMPARE(heading->enumValues().count(), 5);
    // shown is still true from the check above, so the false expected next must have been written
    // by this call.
    QCOMPARE(list.getUIInfo(16)->paramInfoForIndex(5, shown), nullptr);
    QVERIFY(!shown);
}

void tst_MissionCommandList::parameterDefaults()
{
    // The doubled commas leave an empty piece in each list. Both are dropped, giving two strings
    // and two values, so the counts still agree.
    const QJsonObject param { { "label", "Plain" }, { "enumStrings", "A,,B" }, { "enumValues", "1,,2" } };
    // A null default is accepted only together with nanUnchanged; badFiles_data has the same case
    // without it, which is refused.
    const QJsonObject nanParam { { "label", "Yaw" }, { "default", QJsonValue::Null }, { "nanUnchanged", true } };
    const QString path = _writeFile(QJsonArray { QJsonObject { { "id", 7 }, { "rawName", "RAW" },
        { "friendlyName", "Seven" }, { "param1", param }, { "param4", nanParam } } });
    const MissionCommandList list(path, true);
    QCOMPARE(list.commandIds(), QList<int>({ 7 }));
    bool shown = false;
    const MissionCmdParamInfo* const plain = list.getUIInfo(7)->paramInfoForIndex(1, shown);
    // This parameter names no decimal places, limits or default, so the checks down to
    // defaultValue() show what is filled in. The lower limit is lowest(), the most negative
    // double, and not min(), which is the smallest positive one.
    QCOMPARE(plain->decimalPlaces(), -1);
    QCOMPARE(plain->min(), std::numeric_limits<double>::lowest());
    QCOMPARE(plain->max(), std::numeric_limits<double>::max());
    QCOMPARE(plain->defaultValue(), 0.0);
    QCOMPARE(plain->enumStrings(), QStringList({ "A", "B" }));
    QCOMPARE(plain->enumValues(), QVariantList({ 1.0, 2.0 }));
    // NaN compares unequal even to itself, so isnan() is needed here.
    QVERIFY(std::isnan(list.getUIInfo(7)->paramInfoForIndex(4, shown)->defaultValue()));
}

void tst_MissionCommandList::badFiles_data()
{
    QTest::addColumn<QJsonArray>("entries");
    QTest::addColumn<bool>("baseList");
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("message");

    // Stands before the faulty entry in most rows, so that badFiles can check that an entry read
    // before the failure is still found.
    const QJsonObject good { { "id", 16 }, { "rawName", "MAV_CMD_NAV_WAYPOINT" } };
    QTest::newRow("override names the command")
        << QJsonArray { QJsonObject { { "id", 16 } }, QJsonObject { { "id", 17 }, { "rawName", "X" } } } << false << 1
        << QStringLiteral(" Only the full object should specify rawName or friendlyName");
    QTest::newRow("unknown key") << QJsonArray { good, QJsonObject { { "id", 17 }, { "comments", "x" } } } << true << 1
                                 << QStringLiteral("Unknown key: comments");
    QTest::newRow("null default without nanUnchanged")
        << QJsonArray { good,
               QJsonObject { { "id", 17 }, { "rawName", "R" }, { "friendlyName", "F" },
                   { "param4", QJsonObject { { "label", "L" }, { "default", QJsonValue::Null } } } } }
        << true << 1 << QStringLiteral("Param 4 default value was null/NaN but NaN is not allowed");
    // "a,b" yields two strings and "1" a single value, so the pairs cannot be matched up.
    QTest::newRow("count mismatch") << QJsonArray {
        good,
        QJsonObject { { "id", 17 }, { "rawName", "R" }, { "friendlyName", "F" },
            { "param1", QJsonObject { { "label", "L" }, { "enumStrings", "a,b" }, { "enumValues", "1" } } } }
    } << true << 1 << QStringLiteral("R enum strings/values count mismatch, label:'L' enumStrings:'a,b'");
    QTest::newRow("friendly edit without friendly name") << QJsonArray {
        good, QJsonObject { { "id", 512 }, { "rawName", "MAV_CMD_REQUEST_MESSAGE" }, { "friendlyEdit", true } }
    } << true << 1 << QStringLiteral("MAV_CMD_REQUEST_MESSAGE Missing friendlyName for friendly edit");
    // The entry itself is good, so only the version can cause the refusal. The expected text is
    // just the start of the message.
    QTest::newRow("version 2") << QJsonArray { good } << true << 2 << QStringLiteral("Internal Error: ");
}

void tst_MissionCommandList::badFiles()
{
    QFETCH(QJsonArray, entries);
    QFETCH(bool, baseList);
    QFETCH(int, version);
    QFETCH(QString, message);

    const QString path = _writeFile(entries, version);
    QVERIFY(!path.isEmpty());
    // Has to come before the list is constructed, because the file is read in the constructor. The
    // message is escaped so that its punctuation is taken literally, and the test also fails if
    // the warning never arrives.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(message)));
    const MissionCommandList list(path, baseList);
    QVERIFY(list.commandIds().isEmpty());
    // The version row is left out: it holds a single entry and is refused for its version, not for
    // something found in a later entry.
    if (version == 1 && entries.count() > 1) {
        // Entries read before the failure stay reachable by id.
        QVERIFY(list.getUIInfo(16));
    }
}

void tst_MissionCommandList::overrideMerge()
{
    const QJsonObject yaw { { "label", "Yaw" }, { "default", 5 } };
    const QString basePath = _writeFile(QJsonArray { QJsonObject { { "id", 16 }, { "rawName", "RAW" },
        { "friendlyName", "Waypoint" }, { "param1", QJsonObject { { "label", "Hold" } } }, { "param4", yaw } } });
    const QString hidePath
        = _writeFile(QJsonArray { QJsonObject { { "id", 16 }, { "paramRemove", "1,4" }, { "category", "Loiter" } } });
    const QString showPath = _writeFile(QJsonArray {
        QJsonObject { { "id", 16 }, { "paramRemove", "1" }, { "param1", QJsonObject { { "label", "Pitch" } } } } });
    // merged hands out parameter objects that belong to these lists, as the pointer comparison
    // below shows. The lists are declared first and therefore outlive it.
    const MissionCommandList base(basePath, true);
    const MissionCommandList hide(hidePath, false);
    const MissionCommandList show(showPath, false);

    MissionCommandUIInfo merged(*base.getUIInfo(16), nullptr);
    // The order matters. The first override hides parameters 1 and 4; the second hides 1 again but
    // also defines it, which brings it back. Parameter 4 is not mentioned by the second, so it
    // stays hidden.
    merged._overrideInfo(*hide.getUIInfo(16));
    merged._overrideInfo(*show.getUIInfo(16));
    QCOMPARE(merged.category(), QStringLiteral("Loiter"));
    // Neither override gives a friendly name, so the base entry's name survives.
    QCOMPARE(merged.friendlyName(), QStringLiteral("Waypoint"));
    bool shown = false;
    // Hidden and defined in the same override: shown, and the override's own object.
    QCOMPARE(merged.paramInfoForIndex(1, shown), show.getUIInfo(16)->paramInfoForIndex(1, shown));
    QVERIFY(shown);
    // Hiding does not discard the description: the base default of 5 can still be read while shown
    // is false.
    QCOMPARE(merged.paramInfoForIndex(4, shown)->defaultValue(), 5.0);
    QVERIFY(!shown);
    // The base list's own entry is untouched.
    QCOMPARE(base.getUIInfo(16)->category(), QStringLiteral("Advanced"));
    QVERIFY(base.getUIInfo(16)->paramInfoForIndex(1, shown) != merged.paramInfoForIndex(1, shown));
}

// Generates main(). The moc output is included below because the Q_OBJECT class is declared in a
// .cpp file.
QTEST_MAIN(tst_MissionCommandList)
#include "tst_MissionCommandList.moc"
