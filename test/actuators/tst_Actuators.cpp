// The vehicle's actuator configuration against a scripted PX4 vehicle over UDP that publishes its
// actuator metadata through component information and its parameters over the link: the root
// object made by the vehicle, parsed once, empty output groups removed, the output selection, the
// output-function enumerations the geometry leaves, the required functions, the test actuators and
// the geometry type following the parameters.

#include "ActuatorOutput.h"
#include "ActuatorTest.h"
#include "ActuatorTestActuator.h"
#include "ActuatorsVehicleFixture.h"
#include "Mixers.h"
#include "MotorAssignment.h"
#include "QmlObjectListModel.h"
#include "VehicleGeometryImageProvider.h"

#include <QtCore/QJsonObject>
#include <QtTest/QtTest>

using namespace ActuatorsTest;

namespace {

QStringList outputLabels(const Actuators& actuators)
{
    QStringList labels;
    for (int i = 0; i < actuators.actuatorOutputs()->count(); ++i) {
        labels << actuators.actuatorOutputs()->objectAt<ActuatorOutputs::ActuatorOutput*>(i)->label();
    }
    return labels;
}

QList<int> testFunctions(const Actuators& actuators)
{
    QList<int> functions;
    QmlObjectListModel* const model = actuators.actuatorTest()->actuators();
    for (int i = 0; i < model->count(); ++i) {
        functions << model->objectAt<ActuatorTesting::Actuator*>(i)->function();
    }
    return functions;
}

QList<int> enumValues(Fact* fact)
{
    QList<int> values;
    for (const QVariant& value : fact->enumValues()) {
        values << value.toInt();
    }
    return values;
}

} // namespace

class tst_Actuators : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void vehicleMakesItFromComponentInformation();
    void initParsesOnce();
    void groupsWithoutParametersRemoved();
    void selectActuatorOutput_data();
    void selectActuatorOutput();
    void enumerationsFollowGeometry();
    void enumerationsFromTheDocument();
    void requiredFunctions_data();
    void requiredFunctions();
    void testActuatorsFollowAssignment();
    void isMultirotorNotifies();
    void geometryPicturePerVehicle();
    void clickOnAnotherVehiclesPicture();

private:
    std::unique_ptr<VehicleTestBackend> _backend;
};

void tst_Actuators::initTestCase()
{
    initProcess(QStringLiteral("TalvenkoActuatorsTest"));
}

void tst_Actuators::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    _backend = std::make_unique<VehicleTestBackend>();
}

void tst_Actuators::cleanup()
{
    _backend.reset();
}

void tst_Actuators::vehicleMakesItFromComponentInformation()
{
    Connection connection;
    QVERIFY(connection.connect(quadParameters(), fixtureBytes(QStringLiteral("px4_outputs.json")), false));
    Actuators* const actuators = connection.actuators;
    QCOMPARE(actuators->parent(), connection.vehicle);
    QVERIFY(!actuators->initialized());
    QVERIFY(!actuators->shouldShowUi());
    QCOMPARE(connection.vehicle->property("actuators").value<QObject*>(), actuators);

    // A later file goes into the same object.
    QSignalSpy changed(connection.vehicle, &Vehicle::actuatorsChanged);
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("later.json")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(fixtureBytes(QStringLiteral("px4_outputs.json")));
    file.close();
    connection.vehicle->loadActuatorsMetadata(1, file.fileName());
    QCOMPARE(connection.vehicle->actuators(), actuators);
    QCOMPARE(changed.count(), 0);

    actuators->init();
    QVERIFY(actuators->initialized());
    QVERIFY(actuators->shouldShowUi());
    connection.parameter(QStringLiteral("SYS_CTRL_ALLOC"))->setRawValue(0);
    QVERIFY(!actuators->shouldShowUi());
}

void tst_Actuators::initParsesOnce()
{
    // The first document lacks a section: the parse fails and a later file is parsed instead.
    QJsonObject broken = QJsonDocument::fromJson(fixtureBytes(QStringLiteral("px4_outputs.json"))).object();
    broken.remove(QStringLiteral("mixer_v1"));
    Connection connection;
    QVERIFY(connection.connect(quadParameters(), QJsonDocument(broken).toJson(), false));
    Actuators* const actuators = connection.actuators;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Missing json section:")));
    actuators->init();
    QVERIFY(!actuators->initialized());
    QVERIFY(!actuators->shouldShowUi());
    QCOMPARE(actuators->actuatorOutputs()->count(), 0);

    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("actuators.json")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(fixtureBytes(QStringLiteral("px4_outputs.json")));
    file.close();
    actuators->load(file.fileName());

    QSignalSpy outputsChanged(actuators, &Actuators::actuatorOutputsChanged);
    actuators->init();
    actuators->init();
    QCOMPARE(outputsChanged.count(), 1);
    QVERIFY(actuators->initialized());
    QObject* const firstGroup = actuators->actuatorOutputs()->get(0);

    // Once initialised a new file is kept but never parsed.
    actuators->load(file.fileName());
    actuators->init();
    QCOMPARE(outputsChanged.count(), 1);
    QCOMPARE(actuators->actuatorOutputs()->get(0), firstGroup);
}

void tst_Actuators::groupsWithoutParametersRemoved()
{
    Connection connection;
    QVERIFY(connection.connect(quadParameters(), fixtureBytes(QStringLiteral("px4_outputs.json"))));
    // Two missing groups in a row after the first, one at the end: only the groups the board has stay.
    QCOMPARE(outputLabels(*connection.actuators), QStringList({ "PWM MAIN", "UAVCAN" }));
}

void tst_Actuators::selectActuatorOutput_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("selected");

    QTest::newRow("below the list") << -1 << 0;
    QTest::newRow("beyond the list") << 99 << 0;
    QTest::newRow("second group") << 1 << 1;
}

void tst_Actuators::selectActuatorOutput()
{
    QFETCH(int, index);
    QFETCH(int, selected);

    Connection connection;
    QVERIFY(connection.connect(quadParameters(), fixtureBytes(QStringLiteral("px4_outputs.json")), false));
    Actuators* const actuators = connection.actuators;
    // Nothing to select before the parse.
    actuators->selectActuatorOutput(index);
    QCOMPARE(actuators->selectedActuatorOutput(), nullptr);

    actuators->init();
    actuators->selectActuatorOutput(1);
    QSignalSpy changed(actuators, &Actuators::selectedActuatorOutputChanged);
    actuators->selectActuatorOutput(index);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(actuators->selectedActuatorOutputIndex(), selected);
    QCOMPARE(actuators->selectedActuatorOutput(), actuators->actuatorOutputs()->get(selected));
}

void tst_Actuators::enumerationsFollowGeometry()
{
    Connection connection;
    QVERIFY(connection.connect(quadParameters(), fixtureBytes(QStringLiteral("px4_outputs.json")), false));
    // The parameter metadata's list of every function, here without motor 3.
    QStringList strings { "Disabled" };
    QVariantList values { 0 };
    for (int motor = 1; motor <= 12; ++motor) {
        if (motor != 3) {
            strings << QStringLiteral("Motor %1").arg(motor);
            values << 100 + motor;
        }
    }
    strings << QStringLiteral("Servo 1") << QStringLiteral("Servo 2") << QStringLiteral("Landing Gear")
            << QStringLiteral("RC Roll");
    values << 201 << 202 << 400 << 420;
    QList<Fact*> functions;
    for (int channel = 1; channel <= 8; ++channel) {
        functions << connection.parameter(QStringLiteral("PWM_MAIN_FUNC%1").arg(channel));
        functions.last()->setEnumInfo(strings, values);
    }

    Actuators* const actuators = connection.actuators;
    actuators->init();
    // The quad's four motors stay (motor 3 put in its place), with the mixer's labels; the other
    // motors, the servos and the gear go; functions of no typed range stay.
    for (Fact* const fact : std::as_const(functions)) {
        QCOMPARE(enumValues(fact), QList<int>({ 0, 101, 102, 103, 104, 420 }));
        for (int motor = 1; motor <= 4; ++motor) {
            QCOMPARE(fact->enumStrings().at(motor), actuators->mixer()->getSpecificLabelForFunction(100 + motor));
        }
        QCOMPARE(fact->enumStrings().first(), QStringLiteral("Disabled"));
    }

    // The same labels again: the enumerations are not touched.
    functions.first()->setEnumInfo({ "Disabled", "Custom" }, { 0, 105 });
    actuators->parametersChanged();
    QCOMPARE(enumValues(functions.first()), QList<int>({ 0, 105 }));
}

void tst_Actuators::enumerationsFromTheDocument()
{
    // Parameter metadata without the functions' choices: the channels offer the document's
    // functions, fitted to the geometry like any other list; a channel keeps the function it has,
    // used by the geometry or not.
    Parameters parameters = quadParameters();
    setParameter(parameters, QStringLiteral("PWM_MAIN_FUNC5"), 201);
    Connection connection;
    QVERIFY(connection.connect(parameters, fixtureBytes(QStringLiteral("px4_outputs.json")), false));
    Fact* const function = connection.parameter(QStringLiteral("PWM_MAIN_FUNC1"));
    Fact* const servo = connection.parameter(QStringLiteral("PWM_MAIN_FUNC5"));
    QVERIFY(function && servo);
    QVERIFY(function->enumStrings().isEmpty());

    Actuators* const actuators = connection.actuators;
    actuators->init();
    QCOMPARE(enumValues(function), QList<int>({ 101, 102, 103, 104 }));
    for (int motor = 1; motor <= 4; ++motor) {
        QCOMPARE(function->enumStrings().at(motor - 1), actuators->mixer()->getSpecificLabelForFunction(100 + motor));
    }
    QCOMPARE(enumValues(servo), QList<int>({ 101, 102, 103, 104, 201 }));
    QCOMPARE(servo->enumStringValue(), QStringLiteral("Servo 1"));
}

void tst_Actuators::requiredFunctions_data()
{
    QTest::addColumn<int>("airframe");
    QTest::addColumn<int>("fifthChannel");
    QTest::addColumn<int>("fourthChannel");
    QTest::addColumn<bool>("unset");
    QTest::addColumn<QList<int>>("tested");

    QTest::newRow("quad, every motor out") << 0 << 0 << 104 << false << QList<int> { 101, 102, 103, 104 };
    QTest::newRow("quad, motor 4 missing") << 0 << 0 << 0 << true << QList<int> { 101, 102, 103 };
    QTest::newRow("excluded gear assigned") << 1 << 400 << 201 << false << QList<int> { 101, 102, 103, 201 };
    QTest::newRow("excluded gear missing") << 1 << 0 << 201 << true << QList<int> { 101, 102, 103, 201 };
}

void tst_Actuators::requiredFunctions()
{
    QFETCH(int, airframe);
    QFETCH(int, fifthChannel);
    QFETCH(int, fourthChannel);
    QFETCH(bool, unset);
    QFETCH(QList<int>, tested);

    Parameters parameters = quadParameters();
    setParameter(parameters, QStringLiteral("CA_AIRFRAME"), airframe);
    setParameter(parameters, QStringLiteral("PWM_MAIN_FUNC4"), fourthChannel);
    setParameter(parameters, QStringLiteral("PWM_MAIN_FUNC5"), fifthChannel);
    Connection connection;
    QVERIFY(connection.connect(parameters, fixtureBytes(QStringLiteral("px4_outputs.json")), false));
    QSignalSpy changed(connection.actuators, &Actuators::hasUnsetRequiredFunctionsChanged);
    connection.actuators->init();
    QVERIFY(changed.count() >= 1);
    QCOMPARE(connection.actuators->hasUnsetRequiredFunctions(), unset);
    // The landing gear never gets a slider.
    QCOMPARE(testFunctions(*connection.actuators), tested);
}

void tst_Actuators::testActuatorsFollowAssignment()
{
    Parameters parameters = quadParameters();
    // Motor 1 on two channels: one slider.
    setParameter(parameters, QStringLiteral("PWM_MAIN_FUNC6"), 101);
    Connection connection;
    QVERIFY(connection.connect(parameters, fixtureBytes(QStringLiteral("px4_outputs.json"))));
    Actuators* const actuators = connection.actuators;
    ActuatorTesting::ActuatorTest* const test = actuators->actuatorTest();
    QCOMPARE(testFunctions(*actuators), QList<int>({ 101, 102, 103, 104 }));
    auto* const first = test->actuators()->objectAt<ActuatorTesting::Actuator*>(0);
    QVERIFY(first->isMotor());
    QCOMPARE(first->min(), 0.0f);
    QCOMPARE(first->max(), 1.0f);
    QVERIFY(std::isnan(first->defaultValue()));
    QCOMPARE(first->label(), actuators->mixer()->getSpecificLabelForFunction(101));
    QVERIFY(test->allMotorsActuator());
    QCOMPARE(test->allMotorsActuator()->function(), 104);
    QCOMPARE(test->allMotorsActuator()->label(), QStringLiteral("All Motors"));
    // Its note shows once per channel that carries it, while its condition holds.
    auto* const main = actuators->actuatorOutputs()->objectAt<ActuatorOutputs::ActuatorOutput*>(0);
    QCOMPARE(main->notes(), QStringList({ "Check motor 1 spins freely", "Check motor 1 spins freely" }));
    connection.parameter(QStringLiteral("PWM_MAIN_FUNC6"))->setRawValue(0);
    QCOMPARE(main->notes(), QStringList({ "Check motor 1 spins freely" }));

    // A servo on a channel: a slider of the servo range, not moved by "All Motors".
    QSignalSpy actuatorsChanged(test, &ActuatorTesting::ActuatorTest::actuatorsChanged);
    connection.parameter(QStringLiteral("PWM_MAIN_FUNC4"))->setRawValue(202);
    QVERIFY(actuatorsChanged.count() >= 1);
    QCOMPARE(testFunctions(*actuators), QList<int>({ 101, 102, 103, 202 }));
    auto* const servo = test->actuators()->objectAt<ActuatorTesting::Actuator*>(3);
    QVERIFY(!servo->isMotor());
    QCOMPARE(servo->min(), -1.0f);
    QCOMPARE(servo->defaultValue(), 0.0f);
    QCOMPARE(test->allMotorsActuator()->function(), 103);
    QVERIFY(actuators->hasUnsetRequiredFunctions());
}

void tst_Actuators::isMultirotorNotifies()
{
    Connection connection;
    QVERIFY(connection.connect(quadParameters(), fixtureBytes(QStringLiteral("px4_outputs.json"))));
    Actuators* const actuators = connection.actuators;
    QVERIFY(actuators->isMultirotor());
    QVERIFY(actuators->motorAssignmentEnabled());

    QSignalSpy multirotor(actuators, &Actuators::isMultirotorChanged);
    QSignalSpy assignment(actuators, &Actuators::motorAssignmentEnabledChanged);
    connection.parameter(QStringLiteral("CA_AIRFRAME"))->setRawValue(1);
    QTRY_VERIFY(multirotor.count() >= 1);
    QVERIFY(!actuators->isMultirotor());
    QTRY_VERIFY(!actuators->motorAssignmentEnabled());
    QVERIFY(assignment.count() >= 1);

    multirotor.clear();
    connection.parameter(QStringLiteral("CA_AIRFRAME"))->setRawValue(0);
    QTRY_VERIFY(multirotor.count() >= 1);
    QVERIFY(actuators->isMultirotor());
}

// Two PX4 vehicles: the picture, its motor count and its click targets stay those of the vehicle
// whose page shows it while the other one's parameters change.
void tst_Actuators::geometryPicturePerVehicle()
{
    Connection first;
    QVERIFY(first.connect(quadParameters(), fixtureBytes(QStringLiteral("px4_outputs.json")), true, 1));
    Connection second;
    QVERIFY(second.connect(quadParameters(), fixtureBytes(QStringLiteral("px4_outputs.json")), true, 2));
    auto* const provider = GeometryImage::VehicleGeometryImageProvider::instance();
    first.actuators->showGeometryImage();
    QVERIFY(provider->owner() == first.actuators);
    QCOMPARE(provider->numMotors(), 4);

    second.parameter(QStringLiteral("CA_ROTOR_COUNT"))->setRawValue(2);
    QTRY_COMPARE(second.actuators->numMotors(), 2);
    QCOMPARE(first.actuators->numMotors(), 4);
    QVERIFY(provider->owner() == first.actuators);
    QCOMPARE(provider->numMotors(), 4);
    QVERIFY(first.actuators->motorAssignmentEnabled());

    // The first vehicle's own change still redraws its picture.
    first.parameter(QStringLiteral("CA_ROTOR_COUNT"))->setRawValue(3);
    QTRY_COMPARE(provider->numMotors(), 3);

    // The second vehicle's page opens: its picture is drawn.
    second.actuators->showGeometryImage();
    QVERIFY(provider->owner() == second.actuators);
    QCOMPARE(provider->numMotors(), 2);
}

// Both vehicles identify their motors; the picture shows the first one's. A click that reaches the
// second vehicle's configuration hits the first one's click targets: it must not select a motor in
// the second one's identification.
void tst_Actuators::clickOnAnotherVehiclesPicture()
{
    Connection first;
    QVERIFY(first.connect(quadParameters(), fixtureBytes(QStringLiteral("px4_outputs.json")), true, 1));
    Connection second;
    QVERIFY(second.connect(quadParameters(), fixtureBytes(QStringLiteral("px4_outputs.json")), true, 2));
    for (Connection* const connection : { &first, &second }) {
        MotorAssignment* const assignment = connection->actuators->motorAssignment();
        assignment->setSpinDelays(10, 10);
        QVERIFY(connection->actuators->initMotorAssignment());
        connection->actuators->startMotorAssignment();
        QTRY_COMPARE(connection->responder.commandLongs(TestVehicleActuators::actuatorTest).size(), 1);
        QVERIFY(assignment->active());
        // From now on a selected motor shows as a spin waiting.
        assignment->setSpinDelays(60000, 60000);
        QVERIFY(!assignment->spinPending());
    }
    auto* const provider = GeometryImage::VehicleGeometryImageProvider::instance();
    first.actuators->showGeometryImage();
    QVERIFY(provider->owner() == first.actuators);
    QSize size;
    QVERIFY(!provider->requestPixmap(QStringLiteral("geometry"), &size, QSize(400, 400)).isNull());
    QVERIFY(!provider->actuatorImagePositions().isEmpty());
    const QPointF click = provider->actuatorImagePositions().first().position;

    second.actuators->imageClicked(float(click.x()), float(click.y()));
    QVERIFY(!second.actuators->motorAssignment()->spinPending());
    QVERIFY(second.actuators->motorAssignment()->active());
    QVERIFY(provider->owner() == first.actuators);

    // The same click on the vehicle whose picture it is selects that motor.
    first.actuators->imageClicked(float(click.x()), float(click.y()));
    QVERIFY(first.actuators->motorAssignment()->spinPending());

    first.actuators->abortMotorAssignment();
    second.actuators->abortMotorAssignment();
    QCOMPARE(second.responder.commandLongs(TestVehicleActuators::actuatorTest).size(), 1);
}

QTEST_MAIN(tst_Actuators)
#include "tst_Actuators.moc"
