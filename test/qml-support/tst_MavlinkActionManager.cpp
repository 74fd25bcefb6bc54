// Actions files in a temporary directory read into MAVLink actions, their faults with the texts the
// operator sees, and the commands the actions send: a scripted vehicle over UDP records them.

#include "Fact.h"
#include "QmlSupportTestFixture.h"
#include "VehicleCommandQueue.h"
#include "msgs/command_long.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtQml/QQmlContext>
#include <QtTest/QtTest>

namespace {

// The opening members of an actions file. It ends in a comma, so another member has to follow, and
// rows that need a different version write their own text.
const QByteArray header = R"("fileType": "MavlinkActions", "version": 1, )";
// The list's contents without the square brackets, so a row can append ", ..." to add a third
// entry. The first action gives compId and two parameters; the second leaves them out to exercise
// the defaults.
const QByteArray twoActions = R"({ "label": "Lights", "description": "Lights on", "mavCmd": 183, "compId": 1,
                                   "param1": 9, "param2": 1900 },
                                 { "label": "Beep", "description": "Sound", "mavCmd": 300 })";

QByteArray actionsFile(const QByteArray& actions)
{
    return "{ " + header + R"("actions": [ )" + actions + " ] }";
}

// Decodes the newest COMMAND_LONG the scripted vehicle has received. With none received, the
// zeroed struct comes back, so callers first wait for a frame to arrive.
mavlink_command_long_t lastCommand(TestVehicle& vehicle)
{
    mavlink_command_long_t command {};
    const QList<TestVehicle::Frame> frames = vehicle.receivedOf(MAVLINK_MSG_ID_COMMAND_LONG);
    if (!frames.isEmpty()) {
        mavlink_decode_command_long(&frames.last().message, &command);
    }
    return command;
}

} // namespace

class tst_MavlinkActionManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void loads_data();
    void loads();
    void followsTheFact();
    void missingFileIsSilent();
    void actionSendsItsCommand();
    void qmlActionSendsBlankCommand();
    void sendToNoVehicle();

private:
    QString _write(const QByteArray& contents);

    // Made anew for each test, so its recorded operator messages start out empty and the counts
    // below concern one test.
    std::unique_ptr<VehicleTestBackend> _backend;
    std::unique_ptr<QTemporaryDir> _dir;
    std::unique_ptr<Fact> _fileName;
};

void tst_MavlinkActionManager::initTestCase()
{
    QmlSupportTest::initProcess(QStringLiteral("TalvenkoMavlinkActionsTest"));
}

void tst_MavlinkActionManager::init()
{
    _backend = std::make_unique<VehicleTestBackend>();
    _dir = std::make_unique<QTemporaryDir>();
    _fileName = std::make_unique<Fact>(0, QStringLiteral("actionsFile"), FactMetaData::valueTypeString);
}

// Releases everything in the reverse order of init(). The vehicle count is checked after the
// backend is gone, so a vehicle left behind fails the test that made it and not the next one.
void tst_MavlinkActionManager::cleanup()
{
    _fileName.reset();
    _dir.reset();
    _backend.reset();
    QCOMPARE(MultiVehicleManager::instance()->vehicleCount(), 0);
}

// Uses the same file name each time, inside the test's own temporary directory. The QFile is
// closed when it goes out of scope, so the contents are on disk before a manager opens the
// returned path.
QString tst_MavlinkActionManager::_write(const QByteArray& contents)
{
    const QString path = _dir->filePath(QStringLiteral("actions.json"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(contents);
    }
    return path;
}

// "message" is the start of the expected operator message, and an empty one means that nothing may
// be reported. "count" is the number of actions left after loading.
void tst_MavlinkActionManager::loads_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("message");
    const QString format = QStringLiteral("Custom actions file - incorrect format: ");
    QTest::newRow("two actions") << actionsFile(twoActions) << 2 << QString();
    // One bad entry rejects the whole file: the two good actions before it are dropped too, so the
    // count is 0 and not 2.
    QTest::newRow("string after two actions")
        << actionsFile(twoActions + R"(, "third")") << 0 << format + "JsonValue not an object";
    QTest::newRow("fractional command") << actionsFile(
        twoActions + R"(, { "label": "a", "description": "b", "mavCmd": 176.5 })")
                                        << 0 << format + "mavCmd is not a whole number";
    QTest::newRow("fractional component")
        << actionsFile(R"({ "label": "a", "description": "b", "mavCmd": 176, "compId": 1.5 })") << 0
        << format + "compId is not a whole number";
    // 1e12 is a whole number but far above the int maximum of 2147483647, so it is reported in the
    // same words as a fraction.
    QTest::newRow("command beyond int") << actionsFile(R"({ "label": "a", "description": "b", "mavCmd": 1e12 })") << 0
                                        << format + "mavCmd is not a whole number";
    // A key whose value is null counts as present, unlike the missing label in the next row. The
    // action loads, without a message.
    QTest::newRow("null command reads 0")
        << actionsFile(R"({ "label": "a", "description": "b", "mavCmd": null })") << 1 << QString();
    QTest::newRow("label missing") << actionsFile(R"({ "description": "b", "mavCmd": 1 })") << 0
                                   << format + "The following required keys are missing: label";
    // Only the common beginning is compared here and in the next two rows; the detail after it is
    // left open.
    QTest::newRow("compId a string") << actionsFile(
        R"({ "label": "a", "description": "b", "mavCmd": 1, "compId": "one" })")
                                     << 0 << format;
    QTest::newRow("no actions") << QByteArray("{ " + header + R"("other": 1 })") << 0 << format;
    QTest::newRow("actions not an array") << QByteArray("{ " + header + R"("actions": 3 })") << 0 << format;
    // A valid file with nothing in it is no fault: no actions and no message.
    QTest::newRow("empty list") << actionsFile("") << 0 << QString();
    // A wrong version or unreadable JSON is refused before the actions are looked at, with a
    // different opening text. The file's path varies from run to run, so the comparison stops at
    // the backtick.
    QTest::newRow("version 2") << QByteArray(R"({ "fileType": "MavlinkActions", "version": 2, "actions": [] })") << 0
                               << QStringLiteral("Failed to load custom actions file: `");
    QTest::newRow("not JSON") << QByteArray("{ nothing") << 0
                              << QStringLiteral("Failed to load custom actions file: `");
}

void tst_MavlinkActionManager::loads()
{
    QFETCH(QByteArray, contents);
    QFETCH(int, count);
    QFETCH(QString, message);
    // The fact must hold the path before the manager is constructed, because the file is read
    // during construction and the actions are checked straight afterwards.
    _fileName->setRawValue(_write(contents));
    MavlinkActionManager manager(_fileName.get(), nullptr);
    QCOMPARE(manager.actions()->count(), count);
    if (message.isEmpty()) {
        QVERIFY(_backend->messages.isEmpty());
    } else {
        // Exactly one message per failed load, however the file is faulty.
        QCOMPARE(_backend->messages.count(), 1);
        QVERIFY2(_backend->messages.first().startsWith(message), qPrintable(_backend->messages.first()));
    }
    // Among the rows only "two actions" expects a count of 2, so the details of both actions are
    // checked there.
    if (count == 2) {
        auto* first = manager.actions()->objectAt<MavlinkAction*>(0);
        auto* second = manager.actions()->objectAt<MavlinkAction*>(1);
        QCOMPARE(first->label(), QStringLiteral("Lights"));
        QCOMPARE(first->description(), QStringLiteral("Lights on"));
        QCOMPARE(first->mavCmd(), 183);
        // param1 and param2 fill the first two places; the five that the file does not mention
        // become 0.
        QCOMPARE(first->params(), MavlinkAction::Params({ 9, 1900, 0, 0, 0, 0, 0 }));
        // Without "compId" and parameters: component 1, every parameter 0.
        QCOMPARE(second->compId(), 1);
        QCOMPARE(second->params(), MavlinkAction::Params {});
        // The manager is the parent, so the actions are destroyed with it. The explicit C++
        // ownership keeps the QML engine's garbage collector from deleting them while the list
        // still refers to them.
        QCOMPARE(first->parent(), &manager);
        QCOMPARE(QQmlEngine::objectOwnership(first), QQmlEngine::CppOwnership);
    }
    // The text matches the "version 2" row alone, since the shared header says version 1.
    if (contents.contains("version\": 2")) {
        QVERIFY2(_backend->messages.first().contains(QLatin1String("newer")), qPrintable(_backend->messages.first()));
    }
}

void tst_MavlinkActionManager::followsTheFact()
{
    const QString path = _write(actionsFile(twoActions));
    QQmlEngine engine;
    // The context property has to exist before the object is created, because the binding to
    // fileNameFact is evaluated then.
    engine.rootContext()->setContextProperty(QStringLiteral("fileNameFact"), _fileName.get());
    QString errors;
    const std::unique_ptr<QObject> object = QmlSupportTest::create(
        engine, "import Korvane.Controllers\nMavlinkActionManager { actionFileNameFact: fileNameFact }", errors);
    QVERIFY2(object, qPrintable(errors));
    auto* manager = qobject_cast<MavlinkActionManager*>(object.get());
    // The fact is still empty, so the manager starts without actions and without complaint.
    QCOMPARE(manager->actions()->count(), 0);
    // The new value is followed at once: the count is compared without running an event loop in
    // between.
    _fileName->setRawValue(path);
    QCOMPARE(manager->actions()->count(), 2);
    // Clearing the name also clears the list, so actions from the earlier file do not linger.
    _fileName->setRawValue(QString());
    QCOMPARE(manager->actions()->count(), 0);
    QVERIFY(_backend->messages.isEmpty());
}

void tst_MavlinkActionManager::missingFileIsSilent()
{
    // The directory exists but the file does not. That is treated as having no actions, whereas a
    // file that exists but cannot be parsed produces a message.
    _fileName->setRawValue(_dir->filePath(QStringLiteral("absent.json")));
    MavlinkActionManager manager(_fileName.get(), nullptr);
    QCOMPARE(manager.actions()->count(), 0);
    QVERIFY(_backend->messages.isEmpty());
}

void tst_MavlinkActionManager::actionSendsItsCommand()
{
    _fileName->setRawValue(_write(actionsFile(twoActions)));
    MavlinkActionManager manager(_fileName.get(), nullptr);
    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* vehicle = QmlSupportTest::connectVehicle(testVehicle, links);
    QVERIFY(vehicle);
    // Drops whatever arrived while connecting, so the count of 1 below can come from this action
    // alone.
    testVehicle.clearReceived();
    // Index 1 is "Beep", the action without compId and parameters, so the frame must carry the
    // defaults: component 1 and zeros.
    manager.actions()->objectAt<MavlinkAction*>(1)->sendTo(vehicle);
    // The frame travels over UDP and arrives some time after sendTo() returns, so the check is
    // repeated while events are processed.
    QTRY_COMPARE(testVehicle.receivedCount(MAVLINK_MSG_ID_COMMAND_LONG), 1);
    const mavlink_command_long_t command = lastCommand(testVehicle);
    QCOMPARE(int(command.command), 300);
    QCOMPARE(int(command.target_component), 1);
    QCOMPARE(command.param1, 0.0f);
    QCOMPARE(command.param7, 0.0f);
}

void tst_MavlinkActionManager::qmlActionSendsBlankCommand()
{
    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* vehicle = QmlSupportTest::connectVehicle(testVehicle, links);
    QVERIFY(vehicle);
    // Nothing answers for component 251: let the queue give up quickly.
    vehicle->commandQueue()->setTiming({ 20, 50, 50 });
    testVehicle.clearReceived();
    QQmlEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("testVehicle"), vehicle);
    QString errors;
    const std::unique_ptr<QObject> object = QmlSupportTest::create(engine,
        "import QtQml\nimport Korvane.Controllers\n"
        "QtObject { property MavlinkAction action: MavlinkAction { }\n"
        "           function send() { action.sendTo(testVehicle) } }",
        errors);
    QVERIFY2(object, qPrintable(errors));
    QMetaObject::invokeMethod(object.get(), "send");
    // At least one and not exactly one, since a command that gets no answer may be sent again.
    QTRY_VERIFY(testVehicle.receivedCount(MAVLINK_MSG_ID_COMMAND_LONG) >= 1);
    const mavlink_command_long_t command = lastCommand(testVehicle);
    // An action made in QML without any values has its own defaults, command 43006 to component
    // 251. They differ from an action read from a file, where a missing compId means component 1.
    QCOMPARE(int(command.command), 43006);
    QCOMPARE(int(command.target_component), 251);
    QCOMPARE(command.param1, 0.0f);
    // The queue reports the missing answer to the operator; wait for it so nothing is left pending.
    QTRY_COMPARE(_backend->messages.count(), 1);
}

void tst_MavlinkActionManager::sendToNoVehicle()
{
    // A null vehicle is accepted: the call returns without sending, and the operator sees no
    // message.
    MavlinkAction action;
    action.sendTo(nullptr);
    QVERIFY(_backend->messages.isEmpty());
}

QTEST_MAIN(tst_MavlinkActionManager)
#include "tst_MavlinkActionManager.moc"
