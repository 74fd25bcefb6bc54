/*
 * Loads the VTOL fixture and drives single mixer rows through their parameters. A selecting cell,
 * the surface type, decides limits, defaults and visibility of the other cells, and an axis preset
 * cell stands for three axis parameters. The tests write to a Fact and read the outcome straight
 * away, because the rules act inside the parameter's change signal. The last two tests replace the
 * rows while such a change is still being handled and check that the old row stays usable until
 * control is back in the event loop.
 */
#include "MixerChannelConfig.h"
#include "MixerTestSupport.h"

#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

// One mixer row: the rule between its cells, the axis preset, and rebuilds started from inside it.
class tst_MixerChannel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void ruleAtConstructionOnlyShows();
    void ruleClampsIntoLimits_data();
    void ruleClampsIntoLimits();
    void selectorChangeWritesDefaults();
    void selectorWithoutEntryShowsEverything();
    void axisPresetFromAxes();
    void axisPresetWritesAxes();
    void editingAnAxisMovesThePreset();
    void rebuildFromInsideAHandler();
    void rebuildFromQml();

private:
    // Indexes into the loaded fixture: the group first, then columns within a row. Column 0 of a
    // control surface row comes from the actuator type, so the group's own columns start at 1. The
    // axis preset belongs to the motor group, which is why it can share the number 3 with pitch.
    static constexpr int controlSurfaces = 2;
    static constexpr int typeColumn = 1;
    static constexpr int rollColumn = 2;
    static constexpr int pitchColumn = 3;
    static constexpr int axisColumn = 3;
    static void loadVtol(MixerTest::Loaded& loaded);
};

void tst_MixerChannel::initTestCase()
{
    ActuatorTest::quietParameterWrites();
}

void tst_MixerChannel::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

void tst_MixerChannel::loadVtol(MixerTest::Loaded& loaded)
{
    MixerTest::addVtolParameters(loaded);
    QVERIFY(loaded.load(ActuatorTest::fixture(QStringLiteral("vtol.json"))));
}

void tst_MixerChannel::ruleAtConstructionOnlyShows()
{
    MixerTest::Loaded loaded;
    loadVtol(loaded);
    // Row 0 is an elevator (3): pitch is disabled, nothing is written although its default is 1
    // and roll's default 0 differs from the 0.5 it holds.
    QCOMPARE(loaded.parameter(QStringLiteral("CA_SV_CS0_TRQ_R"))->rawValue().toFloat(), 0.5f);
    QCOMPARE(loaded.parameter(QStringLiteral("CA_SV_CS0_TRQ_P"))->rawValue().toFloat(), 1.0f);
    // Enabled and visible are separate: the elevator's pitch cell is greyed out but still shown,
    // while its roll cell can be edited.
    QVERIFY(loaded.cell(controlSurfaces, 0, rollColumn)->enabled());
    QVERIFY(!loaded.cell(controlSurfaces, 0, pitchColumn)->enabled());
    QVERIFY(loaded.cell(controlSurfaces, 0, pitchColumn)->visible());
    // The selecting cell and the type's own columns are not constrained.
    QVERIFY(loaded.cell(controlSurfaces, 0, typeColumn)->enabled());
    QVERIFY(loaded.cell(controlSurfaces, 0, 0)->enabled());
}

// The limits seen here, 0 to 1, come with the elevator type the row starts with. A left aileron
// accepts -0.5 in the same cell.
void tst_MixerChannel::ruleClampsIntoLimits_data()
{
    QTest::addColumn<float>("written");
    QTest::addColumn<float>("expected");
    QTest::newRow("above max") << 1.5f << 1.0f;
    QTest::newRow("below min") << -0.25f << 0.0f;
    QTest::newRow("within") << 0.75f << 0.75f;
}

void tst_MixerChannel::ruleClampsIntoLimits()
{
    QFETCH(float, written);
    QFETCH(float, expected);

    MixerTest::Loaded loaded;
    loadVtol(loaded);
    Fact* const roll = loaded.parameter(QStringLiteral("CA_SV_CS0_TRQ_R"));
    QCOMPARE(loaded.cell(controlSurfaces, 0, rollColumn)->fact(), roll);
    // The write goes to the parameter and not through the cell. The rule corrects it before
    // setRawValue() returns, so the next line already reads the limit.
    roll->setRawValue(written);
    QCOMPARE(roll->rawValue().toFloat(), expected);
    // Another row's parameters are its own.
    QCOMPARE(loaded.parameter(QStringLiteral("CA_SV_CS1_TRQ_R"))->rawValue().toFloat(), 0.5f);
}

// Walks the row from elevator to left aileron and back. A new selection overwrites the dependent
// parameters with the defaults of that type, even where the old value was within its limits.
void tst_MixerChannel::selectorChangeWritesDefaults()
{
    MixerTest::Loaded loaded;
    loadVtol(loaded);
    Fact* const type = loaded.parameter(QStringLiteral("CA_SV_CS0_TYPE"));
    Fact* const roll = loaded.parameter(QStringLiteral("CA_SV_CS0_TRQ_R"));
    Fact* const pitch = loaded.parameter(QStringLiteral("CA_SV_CS0_TRQ_P"));
    Mixer::ChannelConfigInstance* const pitchCell = loaded.cell(controlSurfaces, 0, pitchColumn);
    QSignalSpy pitchVisible(pitchCell, &Mixer::ChannelConfigInstance::visibleChanged);

    // Left aileron: roll -0.5 (within -1..1, written all the same), pitch hidden at 0.
    type->setRawValue(1);
    QCOMPARE(roll->rawValue().toFloat(), -0.5f);
    QCOMPARE(pitch->rawValue().toFloat(), 0.0f);
    QVERIFY(!pitchCell->visible());
    QVERIFY(pitchCell->enabled());
    // At least one signal, since the number of steps the cell goes through is not part of the
    // rule.
    QVERIFY(pitchVisible.count() >= 1);
    // The column stays while another row (an elevator) shows its pitch cell.
    QVERIFY(loaded.group(controlSurfaces)->channelConfigs()->objectAt<Mixer::ChannelConfig*>(pitchColumn)->visible());

    // The same selection again keeps what the user set.
    roll->setRawValue(0.25f);
    // A forced write signals even though the value is still 1. The rule must notice that the
    // selection is the same; otherwise roll would fall back from 0.25 to its default of -0.5.
    type->forceSetRawValue(1);
    QCOMPARE(roll->rawValue().toFloat(), 0.25f);

    // Back to elevator: defaults 0 and 1.
    type->setRawValue(3);
    QCOMPARE(roll->rawValue().toFloat(), 0.0f);
    QCOMPARE(pitch->rawValue().toFloat(), 1.0f);
    QVERIFY(pitchCell->visible());
    QVERIFY(!pitchCell->enabled());
}

void tst_MixerChannel::selectorWithoutEntryShowsEverything()
{
    MixerTest::Loaded loaded;
    loadVtol(loaded);
    Fact* const type = loaded.parameter(QStringLiteral("CA_SV_CS0_TYPE"));
    // Hides the pitch cell first, so that the next selection has something to undo.
    type->setRawValue(1);
    QVERIFY(!loaded.cell(controlSurfaces, 0, pitchColumn)->visible());
    // A type the rule has no entry for: the earlier hiding must be lifted and not left over from
    // type 1.
    type->setRawValue(4);
    for (int column = 0; column < 4; ++column) {
        QVERIFY(loaded.cell(controlSurfaces, 0, column)->visible());
        QVERIFY(loaded.cell(controlSurfaces, 0, column)->enabled());
    }
    // Without an entry there are no limits either.
    loaded.parameter(QStringLiteral("CA_SV_CS0_TRQ_R"))->setRawValue(7.0f);
    QCOMPARE(loaded.parameter(QStringLiteral("CA_SV_CS0_TRQ_R"))->rawValue().toFloat(), 7.0f);
}

// The preset is worked out from the three axis values. Rotor 0 points along (0, 0, -1) and is
// recognised as entry 1; rotor 1 matches no preset and falls to entry 0.
void tst_MixerChannel::axisPresetFromAxes()
{
    MixerTest::Loaded loaded;
    loadVtol(loaded);
    Fact* const upwards = loaded.cell(0, 0, axisColumn)->fact();
    QVERIFY(upwards);
    QCOMPARE(upwards->rawValue().toInt(), 1);
    QCOMPARE(upwards->enumStringValue(), QStringLiteral("Upwards"));
    // "Custom" at 0 plus six presets.
    QCOMPARE(upwards->enumStrings().size(), 7);
    // The three axis columns follow directly after the preset, and a recognised preset makes them
    // redundant.
    for (int column = axisColumn + 1; column <= axisColumn + 3; ++column) {
        QVERIFY(!loaded.cell(0, 0, column)->visible());
    }
    // Rotor 1 leans: "Custom", its axes shown.
    QCOMPARE(loaded.cell(0, 1, axisColumn)->fact()->rawValue().toInt(), 0);
    QVERIFY(loaded.cell(0, 1, axisColumn + 1)->visible());
    // A preset cell is shown wherever its axes' rule would show them.
    QVERIFY(loaded.cell(0, 0, axisColumn)->visible());
    auto* const xColumn = loaded.group(0)->channelConfigs()->objectAt<Mixer::ChannelConfig*>(axisColumn + 1);
    QVERIFY(xColumn->visible());
    // Once no row shows its axes the column goes too.
    QSignalSpy columnVisible(xColumn, &Mixer::ChannelConfig::visibleChanged);
    // Rotor 1 was the last row showing its axes. Choosing a preset for it hides its cells and,
    // through them, the column, with a single signal.
    loaded.cell(0, 1, axisColumn)->fact()->setRawValue(1);
    QVERIFY(!xColumn->visible());
    QCOMPARE(columnVisible.count(), 1);
}

void tst_MixerChannel::axisPresetWritesAxes()
{
    MixerTest::Loaded loaded;
    loadVtol(loaded);
    Fact* const preset = loaded.cell(0, 0, axisColumn)->fact();
    Fact* const x = loaded.parameter(QStringLiteral("CA_ROTOR0_AX"));
    Fact* const y = loaded.parameter(QStringLiteral("CA_ROTOR0_AY"));
    Fact* const z = loaded.parameter(QStringLiteral("CA_ROTOR0_AZ"));

    // Choosing "Custom" opens the axis cells for editing but writes nothing, so z keeps the -1 of
    // the former preset.
    preset->setRawValue(0); // "Custom": shown, unchanged
    QVERIFY(loaded.cell(0, 0, axisColumn + 1)->visible());
    QCOMPARE(z->rawValue().toFloat(), -1.0f);

    // All three axes are written, giving (0, -1, 0); the -1 that z held before must be cleared.
    preset->setRawValue(5); // "Leftwards"
    QCOMPARE(x->rawValue().toFloat(), 0.0f);
    QCOMPARE(y->rawValue().toFloat(), -1.0f);
    QCOMPARE(z->rawValue().toFloat(), 0.0f);
    QVERIFY(!loaded.cell(0, 0, axisColumn + 1)->visible());
    // The axes change one at a time, and a state such as y and z both at -1 matches no preset. The
    // selection must not drift to "Custom" because of it.
    QCOMPARE(preset->rawValue().toInt(), 5);

    // Only y was nonzero, so its change from -1 to 0 shows the effect of the unknown number.
    preset->setRawValue(42); // no such preset: all axes 0
    QCOMPARE(y->rawValue().toFloat(), 0.0f);
}

// The preset follows only once all three values fit: x at 1 is not enough while y and z still
// lean, but (1, 0, 0) is entry 3.
void tst_MixerChannel::editingAnAxisMovesThePreset()
{
    MixerTest::Loaded loaded;
    loadVtol(loaded);
    Fact* const preset = loaded.cell(0, 1, axisColumn)->fact();
    Fact* const x = loaded.parameter(QStringLiteral("CA_ROTOR1_AX"));
    x->setRawValue(1.0f); // y and z still lean
    QCOMPARE(preset->rawValue().toInt(), 0);
    loaded.parameter(QStringLiteral("CA_ROTOR1_AY"))->setRawValue(0.0f);
    loaded.parameter(QStringLiteral("CA_ROTOR1_AZ"))->setRawValue(0.0f);
    QCOMPARE(preset->rawValue().toInt(), 3); // "Forwards"
    QCOMPARE(x->rawValue().toFloat(), 1.0f);
    // Reaching a preset by typing does not hide the axis cells, unlike choosing it, so the cells
    // being edited stay in place.
    QVERIFY(loaded.cell(0, 1, axisColumn + 1)->visible());
}

void tst_MixerChannel::rebuildFromInsideAHandler()
{
    MixerTest::Loaded loaded;
    loadVtol(loaded);
    Mixer::Mixers& mixers = *loaded.mixers;
    connect(&mixers, &Mixer::Mixers::paramChanged, &mixers, &Mixer::Mixers::update);
    // QPointers turn null when their object is deleted, which lets the test see both that the old
    // row survives the handler and that it is freed afterwards.
    QPointer<Mixer::MixerChannel> row = loaded.row(controlSurfaces, 0);
    QPointer<Mixer::ChannelConfigInstance> pitchCell = loaded.cell(controlSurfaces, 0, pitchColumn);
    Fact* const type = loaded.parameter(QStringLiteral("CA_SV_CS0_TYPE"));
    Fact* const roll = loaded.parameter(QStringLiteral("CA_SV_CS0_TRQ_R"));

    // A handler that rebuilds at once (as a root object's parameter handling may) and then goes on
    // with the cell of the row it just replaced.
    bool stillUsable = false;
    // Ties the connection to this scope. It is declared after the variables the lambda captures,
    // so the connection ends before they are gone.
    QObject context;
    connect(type, &Fact::rawValueChanged, &context, [&] {
        mixers.update();
        // The pointers are tested first, so a row deleted too early gives false here instead of a
        // crash.
        stillUsable = row && pitchCell && !pitchCell->visible() && row->configInstances()->count() == 4;
    });
    type->setRawValue(1); // the rule writes roll and pitch from inside the same signal
    QVERIFY(stillUsable);
    QCOMPARE(roll->rawValue().toFloat(), -0.5f);
    // Runs the event loop until the replaced row is deleted; checking at once would be too early.
    QTRY_VERIFY(!row);
    QVERIFY(!pitchCell);

    // The new rows follow the parameters; the old ones are gone from them.
    roll->setRawValue(3.0f);
    // 3 is cut to the aileron's upper limit of 1, so the rebuilt row has its rule connected as
    // well.
    QCOMPARE(roll->rawValue().toFloat(), 1.0f);
    QCOMPARE(loaded.cell(controlSurfaces, 0, rollColumn)->fact(), roll);
}

// The same rebuild started from a QML function, which goes on using its row and cell variables
// after the write that made them outdated.
void tst_MixerChannel::rebuildFromQml()
{
    MixerTest::Loaded loaded;
    loadVtol(loaded);
    Mixer::Mixers& mixers = *loaded.mixers;
    connect(&mixers, &Mixer::Mixers::paramChanged, &mixers, &Mixer::Mixers::update);
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQml
        QtObject {
            property var mixers
            // As a row delegate does: write through the cell, then read the row it belongs to.
            function chooseType(groupIndex, value) {
                var row = mixers.groups.get(groupIndex).channels.get(0)
                var cell = row.configInstances.get(1)
                cell.fact.rawValue = value
                return row.label + ":" + row.configInstances.get(3).visible
            }
        })",
        QUrl());
    // The caller owns the created object. It is declared after the engine and therefore destroyed
    // before it.
    std::unique_ptr<QObject> root(
        component.createWithInitialProperties({ { "mixers", QVariant::fromValue(&mixers) } }));
    QVERIFY2(root, qPrintable(component.errorString()));
    QPointer<QObject> oldRow = loaded.row(controlSurfaces, 0);
    QSignalSpy groupsChanged(&mixers, &Mixer::Mixers::groupsChanged);

    QVariant result;
    // Untyped parameters and results of a QML function are QVariants, so the arguments must be
    // passed as such for the call to be found.
    QVERIFY(QMetaObject::invokeMethod(root.get(), "chooseType", Q_RETURN_ARG(QVariant, result),
        Q_ARG(QVariant, controlSurfaces), Q_ARG(QVariant, 1)));
    // Cell 3 is pitch. The false shows that the rule for type 1 had already hidden it when the
    // function read it, before the rebuild awaited below.
    QCOMPARE(result.toString(), QStringLiteral("Servo 1:false"));
    QVERIFY(groupsChanged.wait(1000));
    QTRY_VERIFY(!oldRow);
    // The new row has to reach the same state from the parameters alone, without a selection
    // change to trigger it.
    QVERIFY(!loaded.cell(controlSurfaces, 0, pitchColumn)->visible());
}

QTEST_GUILESS_MAIN(tst_MixerChannel)
#include "tst_MixerChannel.moc"
