// The complex item base: presets in the settings file (replaced by name, built-in names kept, the
// message for patterns without presets), the count of colliding segments and the altitudes
// announced again when the planned home position moves.
#include "ComplexMissionItem.h"
#include "KVXCorePlugin.h"
#include "KVXOptions.h"
#include "PlanItemTestFixture.h"

#include <QtCore/QJsonArray>
#include <QtCore/QSettings>
#include <QtTest/QtTest>

using namespace PlanItemTest;

namespace {

// Gives the tests one built-in preset name, so that there is a preset which deletePreset() must
// refuse to remove.
class BuiltInPresetOptions : public KVXOptions
{
public:
    using KVXOptions::KVXOptions;
    QStringList surveyBuiltInPresetNames() const override { return { QStringLiteral("Factory") }; }
};

class BuiltInPresetPlugin : public KVXCorePlugin
{
public:
    // The options object is made on the first call and the same pointer is returned from then on,
    // so callers may compare or keep it while the plugin lives.
    KVXOptions* options() override
    {
        if (!_builtInOptions) {
            _builtInOptions = new BuiltInPresetOptions(this);
        }
        return _builtInOptions;
    }

private:
    KVXOptions* _builtInOptions = nullptr;
};

// A minimal concrete pattern: its overrides answer with constants, so what the tests see comes
// from the base class. The forwarding methods let a test call the underscore methods of the base
// directly.
class TestPattern : public StubItem<ComplexMissionItem>
{
public:
    // The group decides whether presets work at all. Tests of the settings pass "TestPattern", the
    // same group that init() clears; the others pass none and get a pattern without preset
    // support.
    TestPattern(PlanItemContext* context, const QString& presetsGroup)
        : StubItem<ComplexMissionItem>(context, false)
        , _presetsGroup(presetsGroup)
    {
    }

    void collisionChanged(bool collision) { _segmentTerrainCollisionChanged(collision); }
    void savePresetJson(const QString& name, const QJsonObject& preset) { _savePresetJson(name, preset); }
    QJsonObject loadPresetJson(const QString& name) { return _loadPresetJson(name); }

    QString presetsSettingsGroup() const override { return _presetsGroup; }
    QString patternName() const override { return QStringLiteral("Test"); }
    double minAMSLAltitude() const override { return 0; }
    double maxAMSLAltitude() const override { return 0; }
    double complexDistance() const override { return 0; }
    bool load(const QJsonObject&, int, QString&) override { return true; }
    double greatestDistanceTo(const QGeoCoordinate&) const override { return 0; }

private:
    const QString _presetsGroup;
};

} // namespace

// Each test runs between init() and cleanup() with its own context, its own message recorder and
// an emptied preset group. The plugin with the built-in name is installed once and shared by all
// of them, so no test may change it.
class tst_ComplexMissionItem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void noPresetsOnlyTells();
    void savingReplacesByName();
    void builtInPresetIsKept();
    void deletingUnknownNameStillAnnounces();
    void presetNames_data();
    void presetNames();
    void collidingSegmentsCounted();
    void homeMoveAnnouncesAltitudes();

private:
    std::unique_ptr<TestPlanContext> _context;
    std::unique_ptr<VehicleTestBackend> _messages;
};

void tst_ComplexMissionItem::initTestCase()
{
    // Installed before any context or pattern is created, so that every test sees "Factory" as a
    // built-in name.
    KVXCorePlugin::setInstance(new BuiltInPresetPlugin());
    PlanItemTest::initProcess(QStringLiteral("TalvenkoComplexMissionItemTest"));
}

void tst_ComplexMissionItem::init()
{
    // The expression matches any warning that has text. Qt forgets it at the end of each test
    // function, which is why it is set here and not in initTestCase().
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    installTerrainRecorder();
    _context = std::make_unique<TestPlanContext>(autopilotPX4, mavTypeQuadrotor);
    _messages = std::make_unique<VehicleTestBackend>();
    // Settings outlive the process. A preset left by an earlier test or run would turn up in the
    // complete name lists compared below.
    QSettings().remove(QStringLiteral("TestPattern"));
}

void tst_ComplexMissionItem::cleanup()
{
    // The context goes first, so the message recorder is still there while the context is torn
    // down.
    _context.reset();
    _messages.reset();
}

void tst_ComplexMissionItem::noPresetsOnlyTells()
{
    TestPattern pattern(_context.get(), QString());
    QVERIFY(!pattern.presetsSupported());
    pattern.loadPreset(QStringLiteral("A"));
    pattern.savePreset(QStringLiteral("A"));
    // Loading and saving each report the same text, so it is expected twice, and neither of them
    // fails in any other way.
    QCOMPARE(_messages->messages,
        QStringList({ "This Pattern does not support Presets.", "This Pattern does not support Presets." }));
    QVERIFY(pattern.presetNames().isEmpty());
}

void tst_ComplexMissionItem::savingReplacesByName()
{
    TestPattern pattern(_context.get(), QStringLiteral("TestPattern"));
    QVERIFY(pattern.presetsSupported());
    QSignalSpy namesSpy(&pattern, &ComplexMissionItem::presetNamesChanged);
    pattern.savePresetJson(QStringLiteral("Evening"), QJsonObject { { "spacing", 20 }, { "angle", 45.5 } });
    pattern.savePresetJson(
        QStringLiteral("Evening"), QJsonObject { { "spacing", 25 }, { "names", QJsonArray { "a" } } });
    pattern.savePresetJson(QStringLiteral("Morning"), QJsonObject { { "spacing", 10 } });
    // Replacing a preset announces the names as well, although the list stays the same: three
    // saves give three signals but only two names.
    QCOMPARE(namesSpy.count(), 3);
    QCOMPARE(pattern.presetNames(), QStringList({ "Evening", "Morning" }));
    const QJsonObject evening = pattern.loadPresetJson(QStringLiteral("Evening"));
    // The second save replaces the whole object and does not merge into it: the angle of 45.5 from
    // the first save is gone. The comparison also shows that numbers and arrays keep their JSON
    // types on the way through the settings.
    QCOMPARE(evening, (QJsonObject { { "spacing", 25 }, { "names", QJsonArray { "a" } } }));
    // An unknown name gives an empty object and no warning, since a warning would fail the test.
    QVERIFY(pattern.loadPresetJson(QStringLiteral("Night")).isEmpty());
}

void tst_ComplexMissionItem::builtInPresetIsKept()
{
    TestPattern pattern(_context.get(), QStringLiteral("TestPattern"));
    pattern.savePresetJson(QStringLiteral("Factory"), QJsonObject { { "spacing", 20 } });
    // Created after the save, so that the signal of the save is not counted and the zero below
    // speaks for the refused deletion alone.
    QSignalSpy namesSpy(&pattern, &ComplexMissionItem::presetNamesChanged);
    pattern.deletePreset(QStringLiteral("Factory"));
    QCOMPARE(_messages->messages, QStringList { "'Factory' is a built-in preset which cannot be deleted." });
    QCOMPARE(pattern.presetNames(), QStringList { "Factory" });
    QCOMPARE(namesSpy.count(), 0);
    // The comparison is case-sensitive.
    pattern.savePresetJson(QStringLiteral("factory"), QJsonObject());
    // "factory" is not the built-in name, so this deletion goes through and only "Factory" is
    // left.
    pattern.deletePreset(QStringLiteral("factory"));
    QCOMPARE(pattern.presetNames(), QStringList { "Factory" });
}

void tst_ComplexMissionItem::deletingUnknownNameStillAnnounces()
{
    TestPattern pattern(_context.get(), QStringLiteral("TestPattern"));
    pattern.savePresetJson(QStringLiteral("Kept"), QJsonObject { { "spacing", 20 } });
    QSignalSpy namesSpy(&pattern, &ComplexMissionItem::presetNamesChanged);
    pattern.deletePreset(QStringLiteral("Missing"));
    // The signal comes even though nothing was removed, so a receiver has to read the names again
    // and cannot take it as proof of a change.
    QCOMPARE(namesSpy.count(), 1);
    QCOMPARE(pattern.presetNames(), QStringList { "Kept" });
}

// What the save dialog checks as the operator types, and what a save of that name keeps.
void tst_ComplexMissionItem::presetNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("error");
    // The complete list of names after the attempt. It is empty in exactly those rows that expect
    // an error text.
    QTest::addColumn<QStringList>("saved");
    QTest::newRow("plain") << "Evening" << "" << QStringList { "Evening" };
    QTest::newRow("surrounding blanks trimmed") << "  Evening \t" << "" << QStringList { "Evening" };
    QTest::newRow("inner blank kept") << " Late evening " << "" << QStringList { "Late evening" };
    QTest::newRow("empty") << "" << "Preset name cannot be blank." << QStringList();
    QTest::newRow("blanks only") << "   " << "Preset name cannot be blank." << QStringList();
    QTest::newRow("slash") << "a/b" << "Preset name cannot include the \"/\" character." << QStringList();
    // Trimming leaves the slash, so the name is not blank and the slash message applies.
    QTest::newRow("slash alone") << " / " << "Preset name cannot include the \"/\" character." << QStringList();
}

void tst_ComplexMissionItem::presetNames()
{
    QFETCH(QString, name);
    QFETCH(QString, error);
    QFETCH(QStringList, saved);
    // The check is static: the dialog can ask before any pattern item exists. The save below must
    // come to the same verdict by itself.
    QCOMPARE(ComplexMissionItem::presetNameError(name), error);
    TestPattern pattern(_context.get(), QStringLiteral("TestPattern"));
    pattern.savePresetJson(name, QJsonObject { { "spacing", 20 } });
    QCOMPARE(pattern.presetNames(), saved);
    // A refused name is told, never written as a subgroup or an empty key.
    QCOMPARE(_messages->messages, error.isEmpty() ? QStringList() : QStringList { error });
    QSettings settings;
    // A settings group exists only while it holds a key, so a refused name must leave no trace of
    // the group either.
    QCOMPARE(settings.childGroups().contains(QStringLiteral("TestPattern")), !saved.isEmpty());
}

void tst_ComplexMissionItem::collidingSegmentsCounted()
{
    TestPattern pattern(_context.get(), QString());
    QSignalSpy collisionSpy(&pattern, &VisualMissionItem::terrainCollisionChanged);
    // The pattern keeps a count and not a flag: two calls with true make 2, the first false leaves
    // 1, which is still a collision, and the second false brings it to 0.
    pattern.collisionChanged(true);
    pattern.collisionChanged(true);
    QVERIFY(pattern.terrainCollision());
    pattern.collisionChanged(false);
    QVERIFY(pattern.terrainCollision());
    // Only the argument of the latest signal is checked, so the test does not fix how many signals
    // are sent on the way.
    QCOMPARE(collisionSpy.last().first().toBool(), true);
    pattern.collisionChanged(false);
    QVERIFY(!pattern.terrainCollision());
    QCOMPARE(collisionSpy.last().first().toBool(), false);
}

void tst_ComplexMissionItem::homeMoveAnnouncesAltitudes()
{
    TestPattern pattern(_context.get(), QString());
    QSignalSpy entrySpy(&pattern, &VisualMissionItem::amslEntryAltChanged);
    QSignalSpy exitSpy(&pattern, &VisualMissionItem::amslExitAltChanged);
    QSignalSpy minSpy(&pattern, &ComplexMissionItem::minAMSLAltitudeChanged);
    QSignalSpy maxSpy(&pattern, &ComplexMissionItem::maxAMSLAltitudeChanged);
    // The minimum and maximum of the stub are constants, so their signals can only come from the
    // home move itself and not from a changed value. Each of the four is expected exactly once.
    _context->setPlannedHomePosition(QGeoCoordinate(47, 8, 400));
    QCOMPARE(entrySpy.count(), 1);
    QCOMPARE(exitSpy.count(), 1);
    QCOMPARE(minSpy.count(), 1);
    QCOMPARE(maxSpy.count(), 1);
}

QTEST_MAIN(tst_ComplexMissionItem)
#include "tst_ComplexMissionItem.moc"
