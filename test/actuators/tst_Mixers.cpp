/*
 * Loads metadata, from fixtures or inline JSON, and checks the groups, rows and columns that
 * Mixers builds for the geometry option in force. Parameters go in before load(), since counts,
 * conditions and cells refer to them. Rows are numbered twice, across all groups of an actuator
 * type and within their own group, and functions, parameters and labels depend on these numbers.
 * Later parameter changes are collected into one paramChanged, and update(), called by the test or
 * connected to that signal, then rebuilds the groups.
 */
#include "MixerChannelConfig.h"
#include "MixerConfigParameter.h"
#include "MixerTestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QRegularExpression>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

// The active geometry built into groups, rows and columns: numbering, labels, fixed values,
// counts and the geometry entries of the rows.
class tst_Mixers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void vtolGroups();
    void firstHoldingOptionIsActive();
    void secondGroupOfATypeContinuesNumbering();
    void labels_data();
    void labels();
    void fixedValues();
    void quadGeometry();
    void countOutOfRangeIsClamped_data();
    void countOutOfRangeIsClamped();
    void parameterChangesAreCoalesced();
};

void tst_Mixers::initTestCase()
{
    ActuatorTest::quietParameterWrites();
}

void tst_Mixers::init()
{
    // Also guards the loading: a warning about the metadata fails the test unless it was announced
    // before load().
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

void tst_Mixers::vtolGroups()
{
    MixerTest::Loaded loaded;
    MixerTest::addVtolParameters(loaded);
    QVERIFY(loaded.load(ActuatorTest::fixture(QStringLiteral("vtol.json"))));
    Mixer::Mixers& mixers = *loaded.mixers;
    QCOMPARE(mixers.title(), QStringLiteral("Standard VTOL"));
    QCOMPARE(mixers.configuredType(), QStringLiteral("multirotor"));
    QCOMPARE(mixers.groups()->count(), 4);

    Mixer::MixerConfigGroup* const motors = loaded.group(0);
    QCOMPARE(motors->label(), QStringLiteral("MC Motors"));
    QCOMPARE(motors->channels()->count(), 4);
    QCOMPARE(motors->countParam()->fact(), loaded.parameter(QStringLiteral("CA_ROTOR_COUNT")));
    QStringList columns;
    // The list hands out plain QObject pointers; this one holds ChannelConfig objects, which the
    // static cast relies on.
    for (QObject* const column : motors->channelConfigs()->objectList()) {
        columns.append(static_cast<Mixer::ChannelConfig*>(column)->label());
    }
    // The preset column stands before the three axis columns.
    QCOMPARE(columns, (QStringList { "Position X", "Position Y", "Position Z", "Axis", "Axis X", "Axis Y", "Axis Z" }));
    // Column 4 is the first after the preset, so the inserted column shifts the axis cells by one
    // without changing their parameters.
    QCOMPARE(loaded.cell(0, 2, 4)->fact(), loaded.parameter(QStringLiteral("CA_ROTOR2_AX")));

    // The actuator type's per-item parameters come first and count across the type's groups.
    QCOMPARE(loaded.cell(2, 0, 0)->fact(), loaded.parameter(QStringLiteral("CA_SV0_TRIM")));
    // Control surfaces take the servo indexes 0 to 2, so the second row of the next group is servo
    // 4, not 1.
    QCOMPARE(loaded.cell(3, 1, 0)->fact(), loaded.parameter(QStringLiteral("CA_SV4_TRIM")));
    // The surface type, by contrast, is numbered within its own group.
    QCOMPARE(loaded.row(2, 1)->typeFact(), loaded.parameter(QStringLiteral("CA_SV_CS1_TYPE")));
    QVERIFY(!loaded.row(0, 0)->typeFact());
    // Four motors and the pusher make 101 to 105; three surfaces and two tilts make 201 to 205.
    QCOMPARE(mixers.getFunctions(false), (QSet<int> { 101, 102, 103, 104, 105, 201, 202, 203, 204, 205 }));
    QVERIFY(mixers.getFunctions(true).isEmpty());
}

// Moves one parameter through 0, 1 and -1 and expects a different option at 0 and 1, and none at
// -1.
void tst_Mixers::firstHoldingOptionIsActive()
{
    MixerTest::Loaded loaded;
    loaded.add(QStringLiteral("CA_AIRFRAME"), FactMetaData::valueTypeInt32, 0);
    loaded.add(QStringLiteral("CA_ROTOR_COUNT"), FactMetaData::valueTypeInt32, 2);
    // Must stand before load(), which gives this warning while reading the fixture. One call
    // covers one message.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Unknown 'supported-actions'")));
    QVERIFY(loaded.load(ActuatorTest::fixture(QStringLiteral("quad.json"))));
    QCOMPARE(loaded.mixers->title(), QStringLiteral("Multirotor"));
    QCOMPARE(loaded.mixers->groups()->count(), 1);

    QSignalSpy paramChanged(loaded.mixers.get(), &Mixer::Mixers::paramChanged);
    loaded.parameter(QStringLiteral("CA_AIRFRAME"))->setRawValue(1);
    QVERIFY(paramChanged.wait(1000));
    // Nothing is connected to paramChanged here, so the rebuild has to be asked for.
    loaded.mixers->update();
    QCOMPARE(loaded.mixers->title(), QStringLiteral("Never reached while CA_AIRFRAME is 0"));
    QCOMPARE(loaded.mixers->groups()->count(), 0);

    loaded.parameter(QStringLiteral("CA_AIRFRAME"))->setRawValue(-1);
    // update() reads the parameters as they are now, so there is no need to wait for the signal
    // first.
    loaded.mixers->update();
    // When no condition holds there is no active option, and title and type are empty instead of
    // keeping the previous ones.
    QVERIFY(loaded.mixers->title().isEmpty());
    QVERIFY(loaded.mixers->configuredType().isEmpty());
}

void tst_Mixers::secondGroupOfATypeContinuesNumbering()
{
    MixerTest::Loaded loaded;
    // Two groups of the same type, with 2 and 4 motors. The first uses type indexes 0 and 1, so
    // the second runs from 2 to 5.
    QVERIFY(loaded.load(QJsonDocument::fromJson(R"({"outputs_v1": [], "functions_v1": {"101": {"label": "Motor 1"},
        "102": {"label": "Motor 2"}, "103": {"label": "Motor 3"}, "104": {"label": "Motor 4"},
        "105": {"label": "Motor 5"}, "106": {"label": "Motor 6"}},
        "mixer_v1": {"actuator-types": {"motor": {"function-min": 101, "function-max": 112}},
        "config": [{"actuators": [{"count": 2, "actuator-type": "motor"}, {"count": 4, "actuator-type": "motor"}]}]}})")));
    QCOMPARE(loaded.mixers->groups()->count(), 2);
    QList<int> typeIndices;
    QList<int> functions;
    QList<int> paramIndices;
    for (int row = 0; row < 4; ++row) {
        typeIndices.append(loaded.row(1, row)->actuatorTypeIndex());
        functions.append(loaded.row(1, row)->actuatorFunction());
        paramIndices.append(loaded.row(1, row)->paramIndex());
    }
    QCOMPARE(typeIndices, (QList<int> { 2, 3, 4, 5 }));
    // The function is the type's minimum plus the type index: 101 + 2 = 103 for the first row.
    QCOMPARE(functions, (QList<int> { 103, 104, 105, 106 }));
    // The parameter index starts again at 0 in each group, since it numbers the group's own
    // parameters.
    QCOMPARE(paramIndices, (QList<int> { 0, 1, 2, 3 }));
    // The label comes from the function table: type index 5 gives function 106.
    QCOMPARE(loaded.row(1, 3)->label(), QStringLiteral("Motor 6"));
}

void tst_Mixers::labels_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("rowLabel");
    QTest::addColumn<QString>("specificLabel");

    // A row with a prefix shows it in front of the function's own label in brackets; the specific
    // label leaves the brackets out because the prefix already tells the motors apart.
    QTest::newRow("template prefix") << 0 << 0 << "MC Motor 1 (Motor 1)"
                                     << "MC Motor 1";
    QTest::newRow("template prefix, 4th") << 0 << 3 << "MC Motor 4 (Motor 4)"
                                          << "MC Motor 4";
    QTest::newRow("single prefix in a list") << 1 << 0 << "Pusher (Motor 5)"
                                             << "Pusher";
    // Two rows are elevators, so the type name alone would be ambiguous and the servo is added.
    // The row itself shows only the servo, its type being visible in a cell.
    QTest::newRow("shared type value") << 2 << 0 << "Servo 1"
                                       << "Elevator (Servo 1)";
    QTest::newRow("shared type value, other row") << 2 << 1 << "Servo 2"
                                                  << "Elevator (Servo 2)";
    // No other row is a rudder, so the type name is enough.
    QTest::newRow("type value of its own") << 2 << 2 << "Servo 3"
                                           << "Rudder";
    // Second entry of a prefix list, picked by the row's position in the group; its servo number,
    // 5, counts on from the control surfaces.
    QTest::newRow("prefix list") << 3 << 1 << "Tilt rear (Servo 5)"
                                 << "Tilt rear";
}

void tst_Mixers::labels()
{
    QFETCH(int, group);
    QFETCH(int, row);
    QFETCH(QString, rowLabel);
    QFETCH(QString, specificLabel);

    MixerTest::Loaded loaded;
    MixerTest::addVtolParameters(loaded);
    QVERIFY(loaded.load(ActuatorTest::fixture(QStringLiteral("vtol.json"))));
    Mixer::MixerChannel* const channel = loaded.row(group, row);
    QCOMPARE(channel->label(), rowLabel);
    // The lookup goes by function number, so it must find the right group as well as the row.
    QCOMPARE(loaded.mixers->getSpecificLabelForFunction(channel->actuatorFunction()), specificLabel);
}

// Cells whose metadata gives a number in place of a parameter name. They still have a Fact, so a
// view can show them like the others, but it is read-only.
void tst_Mixers::fixedValues()
{
    MixerTest::Loaded loaded;
    MixerTest::addVtolParameters(loaded);
    QVERIFY(loaded.load(ActuatorTest::fixture(QStringLiteral("vtol.json"))));
    Fact* const pusherX = loaded.cell(1, 0, 0)->fact();
    QVERIFY(pusherX);
    QCOMPARE(pusherX->rawValue().toFloat(), -0.5f);
    QVERIFY(pusherX->readOnly());
    QCOMPARE(pusherX->decimalPlaces(), 4);
    // A fixed value can differ between the rows of a group: 0 for the first tilt and 180 for the
    // second.
    QCOMPARE(loaded.cell(3, 0, 1)->fact()->rawValue().toFloat(), 0.0f);
    QCOMPARE(loaded.cell(3, 1, 1)->fact()->rawValue().toFloat(), 180.0f);
}

void tst_Mixers::quadGeometry()
{
    MixerTest::Loaded loaded;
    loaded.add(QStringLiteral("CA_AIRFRAME"), FactMetaData::valueTypeInt32, 0);
    loaded.add(QStringLiteral("CA_ROTOR_COUNT"), FactMetaData::valueTypeInt32, 4);
    loaded.add(QStringLiteral("CA_R_REV"), FactMetaData::valueTypeInt32, 0);
    // PX4's quadrotor X: front right, rear left, front left, rear right.
    const float positions[4][2] = { { 0.15f, 0.25f }, { -0.15f, -0.25f }, { 0.15f, -0.25f }, { -0.15f, 0.25f } };
    // The sign carries the spin direction: the first two rotors are positive and expected
    // counter-clockwise, the last two negative and clockwise.
    const float moments[4] = { 0.05f, 0.05f, -0.05f, -0.05f };
    for (int i = 0; i < 4; ++i) {
        loaded.add(QStringLiteral("CA_ROTOR%1_PX").arg(i), FactMetaData::valueTypeFloat, positions[i][0]);
        loaded.add(QStringLiteral("CA_ROTOR%1_PY").arg(i), FactMetaData::valueTypeFloat, positions[i][1]);
        loaded.add(QStringLiteral("CA_ROTOR%1_PZ").arg(i), FactMetaData::valueTypeFloat, 0.0f);
        loaded.add(QStringLiteral("CA_ROTOR%1_KM").arg(i), FactMetaData::valueTypeFloat, moments[i]);
    }
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Unknown 'supported-actions'")));
    QVERIFY(loaded.load(ActuatorTest::fixture(QStringLiteral("quad.json"))));
    Mixer::MixerConfigGroup* const motors = loaded.group(0);
    QCOMPARE(motors->channels()->count(), 4);
    // All four motors are returned for true here, while the VTOL fixture returns none.
    QCOMPARE(loaded.mixers->getFunctions(true), (QSet<int> { 101, 102, 103, 104 }));
    for (int i = 0; i < 4; ++i) {
        ActuatorGeometry geometry;
        // The return value says whether there is an entry; the details go into the last argument.
        QVERIFY(loaded.row(0, i)->getGeometry(loaded.mixers->actuatorTypes(), motors->group(), geometry));
        QCOMPARE(geometry.type, ActuatorGeometry::Type::Motor);
        QCOMPARE(geometry.index, i);
        QCOMPARE(geometry.labelIndexOffset, 1);
        QCOMPARE(geometry.position.x, positions[i][0]);
        QCOMPARE(geometry.position.y, positions[i][1]);
        QCOMPARE(geometry.spinDirection,
            i < 2 ? ActuatorGeometry::SpinDirection::CounterClockWise : ActuatorGeometry::SpinDirection::ClockWise);
        QVERIFY(!geometry.highlight);
    }

    // A type the metadata does not describe gives no entry.
    Mixer::MixerOption::ActuatorGroup unknownType = motors->group();
    unknownType.actuatorType = QStringLiteral("thruster");
    ActuatorGeometry geometry;
    QVERIFY(!loaded.row(0, 0)->getGeometry(loaded.mixers->actuatorTypes(), unknownType, geometry));
    // The refused call leaves the fresh object's type at its default.
    QCOMPARE(geometry.type, ActuatorGeometry::Type::Other);
}

void tst_Mixers::countOutOfRangeIsClamped_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("rows");
    // The count comes from a parameter and so can hold any int32. The limit keeps this one from
    // creating two billion rows.
    QTest::newRow("enormous") << 2000000000 << Mixer::Mixers::maxItemsPerGroup;
    QTest::newRow("negative") << -3 << 0;
}

void tst_Mixers::countOutOfRangeIsClamped()
{
    QFETCH(int, count);
    QFETCH(int, rows);

    MixerTest::Loaded loaded;
    loaded.add(QStringLiteral("CA_ROTOR_COUNT"), FactMetaData::valueTypeInt32, count);
    // The optional minus lets one pattern serve both data rows. A second warning would not be
    // covered and would fail the test.
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression(QStringLiteral("^Invalid actuator count: -?\\d+ for MC Motors$")));
    // Loading still succeeds with a bad count. The position parameters named by the ${i} template
    // are not added, and rows must be built without them and without a warning.
    QVERIFY(loaded.load(QJsonDocument::fromJson(R"({"outputs_v1": [], "functions_v1": {}, "mixer_v1": {"config": [
        {"actuators": [{"group-label": "MC Motors", "count": "CA_ROTOR_COUNT",
                        "per-item-parameters": [{"label": "X", "name": "CA_ROTOR${i}_PX"}]}]}]}})")));
    QCOMPARE(loaded.group(0)->channels()->count(), rows);
}

void tst_Mixers::parameterChangesAreCoalesced()
{
    MixerTest::Loaded loaded;
    MixerTest::addVtolParameters(loaded);
    QVERIFY(loaded.load(ActuatorTest::fixture(QStringLiteral("vtol.json"))));
    Mixer::Mixers& mixers = *loaded.mixers;
    // Connected before the spy, and Qt calls slots in the order of connection, so the groups are
    // already rebuilt when the spy records the signal.
    connect(&mixers, &Mixer::Mixers::paramChanged, &mixers, &Mixer::Mixers::update);
    QSignalSpy paramChanged(&mixers, &Mixer::Mixers::paramChanged);
    QSignalSpy geometryChanged(&mixers, &Mixer::Mixers::geometryParamChanged);

    Fact* const count = loaded.parameter(QStringLiteral("CA_ROTOR_COUNT"));
    // Three writes to two count parameters follow without a return to the event loop; they must
    // end in one signal and a rebuild with the last values, 2 motors and 1 surface.
    count->setRawValue(3);
    count->setRawValue(2);
    loaded.parameter(QStringLiteral("CA_SV_CS_COUNT"))->setRawValue(1);
    QCOMPARE(paramChanged.count(), 0); // never from inside the parameters' own signals
    QVERIFY(paramChanged.wait(1000));
    QCOMPARE(loaded.group(0)->channels()->count(), 2);
    QCOMPARE(loaded.group(2)->channels()->count(), 1);
    // Gives a second queued signal the chance to arrive; without this the count of 1 would prove
    // little.
    QCoreApplication::processEvents();
    QCOMPARE(paramChanged.count(), 1);

    // Positions only redraw the picture.
    loaded.parameter(QStringLiteral("CA_ROTOR0_PX"))->setRawValue(0.4f);
    // Seen without waiting, so this signal comes straight from the parameter change, unlike
    // paramChanged.
    QCOMPARE(geometryChanged.count(), 1);
    QCoreApplication::processEvents();
    QCOMPARE(paramChanged.count(), 1);
}

QTEST_GUILESS_MAIN(tst_Mixers)
#include "tst_Mixers.moc"
