// The parameter editor's browsing and search against a vehicle of the scripted test vehicle over UDP,
// its parameters added with their metadata: the order of categories, groups and facts (also of
// parameters arriving later), the search pass and its timing, "modified only", and the tool menu's
// refresh and resets on the wire.

#include "ParameterEditorCategory.h"
#include "ParameterEditorController.h"
#include "ParameterEditorGroup.h"
#include "ParameterEditorTestSupport.h"
#include "msgs/command_long.h"

#include <QtCore/QElapsedTimer>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <memory>

using namespace ParameterEditorTest;

// Drives the parameter editor's controller against a simulated vehicle and checks what it lists
// and what it sends. Each test gets its own test vehicle, links and backend, and starts once the
// manager has made the new vehicle active. Most tests add facts straight to the vehicle's
// parameter manager and then build a controller, which sorts them into categories, groups and
// facts. Searching runs on a delay, so those tests wait for a signal before reading the results.
// The last test downloads real parameters and reads the order of the messages that the test
// vehicle received.
Q_DECLARE_METATYPE(ParameterEditorTest::FactSpec)

namespace {

// Reads the "name" property through the meta object, so one helper serves categories, groups and
// facts. A null list gives an empty result, the same as a list without rows.
QStringList names(const QmlObjectListModel* list)
{
    QStringList result;
    for (int i = 0; list && i < list->count(); i++) {
        result << (*list)[i]->property("name").toString();
    }
    return result;
}

// Finds a category by its exact name, or returns null when the controller has none of that name.
ParameterEditorCategory* category(ParameterEditorController& controller, const QString& name)
{
    QmlObjectListModel* const categories = controller.categories();
    for (int i = 0; i < categories->count(); i++) {
        if (categories->objectAt<ParameterEditorCategory*>(i)->name() == name) {
            return categories->objectAt<ParameterEditorCategory*>(i);
        }
    }
    return nullptr;
}

// The set the search tests look through: default component 1, and one parameter of component 154
// that the search must never list.
QList<FactSpec> searchSet()
{
    // The search rows depend on these values. BAT1_N_CELLS is the only entry whose value (4)
    // differs from its default (3). MPC_CAP_SPEED and SYS_NAME have no default, and SYS_ARRAY has
    // the only square bracket. Changing an entry can change the expected results of several rows.
    return {
        { "BAT1_CAPACITY", "Battery", "Power", "Battery capacity", "", 5000, 5000 },
        { "BAT1_N_CELLS", "Battery", "Power", "Number of cells", "", 4, 3 },
        { "COM_LOW_BAT_ACT", "Commander", "Failsafe", "Low action", "What to do with a low battery", 0, 0 },
        { "MPC_CAP_SPEED", "Multicopter", "Position", "Speed cap", "", 10 },
        { "SYS_ARRAY", "System", "Misc", "Index into [a] table", "", 1, 1 },
        { "SYS_NAME", "System", "Misc", "", "", 2 },
    };
}

} // namespace

class tst_ParameterEditorController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void categoriesGroupsAndFactsInOrder();
    void laterParametersGoInSortedPlace_data();
    void laterParametersGoInSortedPlace();
    void noParameters();
    void search_data();
    void search();
    void oneSearchPassPerBurst();
    void clearingReturnsToTheFirstCategory();
    void searchParameters_data();
    void searchParameters();
    void toolMenuOnTheWire_data();
    void toolMenuOnTheWire();

private:
    void _add(int componentId, const QList<FactSpec>& specs);

    MultiVehicleManager* _manager = nullptr;
    std::unique_ptr<VehicleTestBackend> _backend;
    std::unique_ptr<TestVehicle> _testVehicle;
    std::unique_ptr<VehicleTest::Links> _links;
    // Valid only between init() and cleanup(); the next init() replaces it.
    Vehicle* _vehicle = nullptr;
};

void tst_ParameterEditorController::initTestCase()
{
    VehicleTest::initProcess(QStringLiteral("TalvenkoParameterEditorControllerTest"));
    _manager = MultiVehicleManager::instance();
    _manager->setGcsHeartBeatEnabled(false);
    useTestTiming();
}

void tst_ParameterEditorController::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    _backend = std::make_unique<VehicleTestBackend>();
    _testVehicle = std::make_unique<TestVehicle>();
    _links = std::make_unique<VehicleTest::Links>();
    _vehicle = connectVehicle(*_testVehicle, *_links);
    QVERIFY(_vehicle);
    // The manager makes a new vehicle active on a later turn of the event loop.
    QTRY_COMPARE_WITH_TIMEOUT(_manager->activeVehicle(), _vehicle, 3000);
}

void tst_ParameterEditorController::cleanup()
{
    _links.reset();
    _testVehicle.reset();
    // With the links and the test vehicle gone, the manager drops its vehicle in its own time. The
    // wait keeps the backend alive until then and lets the next test start with no vehicle left
    // over.
    QTRY_COMPARE_WITH_TIMEOUT(_manager->vehicleCount(), 0, 5000);
    _backend.reset();
}

void tst_ParameterEditorController::_add(int componentId, const QList<FactSpec>& specs)
{
    for (const FactSpec& spec : specs) {
        // The component id is given twice: once to the fact itself and once as the key under which
        // the manager files it.
        _vehicle->parameterManager()->addParameter(componentId, makeFact(componentId, spec));
    }
}

void tst_ParameterEditorController::categoriesGroupsAndFactsInOrder()
{
    // In name order the categories first come as Other, Battery, Standard; Battery's groups as
    // Misc, Sensors, Power.
    _add(1,
        {
            { "A_ONE", "", "" },
            { "B_MISC", "Battery", "" },
            { "B_SENS_B", "Battery", "Sensors" },
            { "B_SENS_A", "Battery", "Sensors" },
            { "C_POWER", "Battery", "Power" },
            { "D_STD", "Standard", "Basic" },
        });
    _add(154, { { "CAM_MODE", "Camera", "Modes" }, { "CAM_TRIG", "Battery", "Power" } });

    ParameterEditorController controller;
    // Watches the model for as long as the test runs and reports inconsistent row signals or
    // indexes as failures.
    QAbstractItemModelTester tester(controller.categories());

    // Standard moves to the front and Other to the end of component 1's categories. Camera exists
    // only on component 154 and follows after all of them, so Other is not last in the whole list.
    QCOMPARE(names(controller.categories()), QStringList({ "Standard", "Battery", "Other", "Camera" }));
    ParameterEditorCategory* const battery = category(controller, QStringLiteral("Battery"));
    QVERIFY(battery);
    // Groups keep the order in which the sorted parameter names first mention them, Misc, Sensors,
    // Power, except that Misc is moved to the end.
    QCOMPARE(names(battery->groups()), QStringList({ "Sensors", "Power", "Misc" }));
    auto* const sensors = battery->groups()->objectAt<ParameterEditorGroup*>(0);
    QCOMPARE(names(sensors->facts()), QStringList({ "B_SENS_A", "B_SENS_B" }));
    // Another component's parameter of the same category and group joins the group.
    auto* const power = battery->groups()->objectAt<ParameterEditorGroup*>(1);
    // Component 1's facts come first and those of component 154 after them. Plain name order would
    // put CAM_TRIG first, as "A" sorts before the underscore.
    QCOMPARE(names(power->facts()), QStringList({ "C_POWER", "CAM_TRIG" }));
    // The group keeps the id of the component it was created for, even though it now also holds a
    // fact of component 154.
    QCOMPARE(power->componentId(), 1);
    QCOMPARE(
        category(controller, QStringLiteral("Camera"))->groups()->objectAt<ParameterEditorGroup*>(0)->componentId(),
        154);
    // A parameter without category or group of its own.
    QCOMPARE(names(category(controller, QStringLiteral("Other"))->groups()), QStringList({ "Misc" }));

    // Browsing starts at the first category's first group.
    ParameterEditorCategory* const standard = category(controller, QStringLiteral("Standard"));
    QCOMPARE(controller.currentCategory(), standard);
    QCOMPARE(controller.currentGroup(), standard->groups()->get(0));
    // Compares pointers: the controller hands out the group's own list and not a copy.
    QCOMPARE(controller.parameters(), standard->groups()->objectAt<ParameterEditorGroup*>(0)->facts());

    // Choosing a category chooses its first group and shows its facts.
    QSignalSpy parametersChanged(&controller, &ParameterEditorController::parametersChanged);
    controller.setCurrentCategory(battery);
    QCOMPARE(controller.currentGroup(), sensors);
    QCOMPARE(controller.parameters(), sensors->facts());
    // Category and group both change, but the shown list is announced only once.
    QCOMPARE(parametersChanged.count(), 1);
    // Anything else than a category is none.
    controller.setCurrentCategory(&controller);
    // Clearing the category also clears the group and the list, so no facts of the former choice
    // stay on show.
    QVERIFY(!controller.currentCategory());
    QVERIFY(!controller.currentGroup());
    QVERIFY(!controller.parameters());
}

void tst_ParameterEditorController::laterParametersGoInSortedPlace_data()
{
    // A FactSpec can be a column because its metatype is declared at the top of the file.
    QTest::addColumn<FactSpec>("added");
    QTest::addColumn<QStringList>("categories");
    QTest::addColumn<QString>("inCategory");
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<QStringList>("facts"); // of the added fact's group

    const QStringList start { "Battery", "Other" };
    // Categories are placed by their own name and not by that of the fact: Z_ALPHA still puts
    // Alpha in front.
    QTest::newRow("new category Alpha before Battery")
        << FactSpec { "Z_ALPHA", "Alpha", "First" } << QStringList({ "Alpha", "Battery", "Other" }) << "Alpha"
        << QStringList({ "First" }) << QStringList({ "Z_ALPHA" });
    QTest::newRow("new category Zulu appended")
        << FactSpec { "A_ZULU", "Zulu", "Last" } << QStringList({ "Battery", "Other", "Zulu" }) << "Zulu"
        << QStringList({ "Last" }) << QStringList({ "A_ZULU" });
    // Sensors is the first existing group with a name greater than Power, so Power goes in before
    // it.
    QTest::newRow("new group before the first greater name")
        << FactSpec { "BAT_P", "Battery", "Power" } << start << "Battery" << QStringList({ "Power", "Sensors", "Misc" })
        << QStringList({ "BAT_P" });
    // Neither Sensors nor Misc is greater than Zeta, so the new group is appended and Misc is not
    // moved behind it.
    QTest::newRow("new group after Misc: Misc is last only when built")
        << FactSpec { "BAT_Z", "Battery", "Zeta" } << start << "Battery" << QStringList({ "Sensors", "Misc", "Zeta" })
        << QStringList({ "BAT_Z" });
    QTest::newRow("fact between two of its group")
        << FactSpec { "BAT_S_B", "Battery", "Sensors" } << start << "Battery" << QStringList({ "Sensors", "Misc" })
        << QStringList({ "BAT_S_A", "BAT_S_B", "BAT_S_C" });
}

void tst_ParameterEditorController::laterParametersGoInSortedPlace()
{
    QFETCH(FactSpec, added);
    QFETCH(QStringList, categories);
    QFETCH(QString, inCategory);
    QFETCH(QStringList, groups);
    QFETCH(QStringList, facts);

    _add(1,
        {
            { "BAT_M", "Battery", "" },
            { "BAT_S_A", "Battery", "Sensors" },
            { "BAT_S_C", "Battery", "Sensors" },
            { "OTHER", "", "" },
        });
    ParameterEditorController controller;
    QAbstractItemModelTester tester(controller.categories());

    // Must come after the controller is built. Added earlier, the fact would be sorted in by the
    // initial build and the insertion into existing lists would go untested.
    _add(1, { added });

    QCOMPARE(names(controller.categories()), categories);
    ParameterEditorCategory* const target = category(controller, inCategory);
    QVERIFY(target);
    QCOMPARE(names(target->groups()), groups);
    ParameterEditorGroup* group = nullptr;
    for (int i = 0; i < target->groups()->count(); i++) {
        if (target->groups()->objectAt<ParameterEditorGroup*>(i)->name() == added.group) {
            group = target->groups()->objectAt<ParameterEditorGroup*>(i);
        }
    }
    // Stays null if the added fact's group was not created, which would otherwise crash the
    // comparison below.
    QVERIFY(group);
    QCOMPARE(names(group->facts()), facts);
}

void tst_ParameterEditorController::noParameters()
{
    // init() connects the vehicle without downloading its parameters, so the controller finds
    // none. Its getters then give null or empty lists.
    ParameterEditorController controller;
    QCOMPARE(controller.categories()->count(), 0);
    QVERIFY(!controller.currentCategory());
    QVERIFY(!controller.currentGroup());
    QVERIFY(!controller.parameters());
    QCOMPARE(controller.searchParameters(QString()), QStringList());
}

void tst_ParameterEditorController::search_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("modifiedOnly");
    QTest::addColumn<QStringList>("found");

    QTest::newRow("name and long description")
        << "bat" << false << QStringList({ "BAT1_CAPACITY", "BAT1_N_CELLS", "COM_LOW_BAT_ACT" });
    // Both terms must match the same fact, though not in the same field or order. COM_LOW_BAT_ACT
    // has no "cap" and MPC_CAP_SPEED has no "bat", which leaves BAT1_CAPACITY.
    QTest::newRow("two terms need both") << "bat cap" << false << QStringList({ "BAT1_CAPACITY" });
    QTest::newRow("blanks around and between") << "  cap   bat " << false << QStringList({ "BAT1_CAPACITY" });
    // Terms are regular expressions that ignore case, so the anchor ties this one to the start of
    // a name.
    QTest::newRow("expression") << "^bat1_n" << false << QStringList({ "BAT1_N_CELLS" });
    // A lone bracket does not compile as an expression. It is then looked up as plain text and
    // found in "Index into [a] table".
    QTest::newRow("no valid expression: plain substring") << "[" << false << QStringList({ "SYS_ARRAY" });
    // Only blanks separate terms. With the tab inside, this is one term that occurs in none of the
    // texts.
    QTest::newRow("a tab stays in its term") << "bat\tcap" << false << QStringList();
    // Facts without a default value cannot count as modified, so MPC_CAP_SPEED and SYS_NAME are
    // not listed.
    QTest::newRow("modified only") << "" << true << QStringList({ "BAT1_N_CELLS" });
    // "cap" matches BAT1_CAPACITY, which is at its default, and MPC_CAP_SPEED, which has none, so
    // nothing remains.
    QTest::newRow("modified only and a term") << "cap" << true << QStringList();
}

void tst_ParameterEditorController::search()
{
    QFETCH(QString, text);
    QFETCH(bool, modifiedOnly);
    QFETCH(QStringList, found);

    _add(1, searchSet());
    // This fact would match "bat" and is also modified (1 against 0). Its absence from the results
    // can therefore only come from its component.
    _add(154, { { "BAT_CAM", "Battery", "Power", "Battery of the camera", "", 1, 0 } });
    ParameterEditorController controller;
    QSignalSpy parametersChanged(&controller, &ParameterEditorController::parametersChanged);

    controller.setSearchText(text);
    controller.setShowModifiedOnly(modifiedOnly);

    // The pass runs after a delay, so the list is read only once the signal has come. The signal
    // is expected for an empty result too.
    QVERIFY(parametersChanged.wait(3000));
    QCOMPARE(names(controller.parameters()), found);
    // Search results belong to no category or group, so both are null while they are shown.
    QVERIFY(!controller.currentCategory());
    QVERIFY(!controller.currentGroup());
}

void tst_ParameterEditorController::oneSearchPassPerBurst()
{
    _add(1, searchSet());
    ParameterEditorController controller;
    QSignalSpy parametersChanged(&controller, &ParameterEditorController::parametersChanged);

    QElapsedTimer clock;
    clock.start();
    controller.setSearchText(QStringLiteral("b"));
    controller.setSearchText(QStringLiteral("ba"));
    controller.setShowModifiedOnly(true);
    // The switch ends where it began. The expected three names show that the pass uses the final
    // state, as "modified only" would have left BAT1_N_CELLS alone.
    controller.setShowModifiedOnly(false);
    controller.setSearchText(QStringLiteral("bat"));
    QVERIFY(parametersChanged.wait(3000));
    // Qt's coarse timers may fire up to 5 % early.
    QVERIFY(clock.elapsed() >= ParameterEditorController::searchDelayMsecs * 9 / 10);
    QmlObjectListModel* const results = controller.parameters();
    QCOMPARE(names(results), QStringList({ "BAT1_CAPACITY", "BAT1_N_CELLS", "COM_LOW_BAT_ACT" }));

    // A later change runs one more pass on the same list, in one model reset.
    QAbstractItemModelTester tester(results);
    QSignalSpy resets(results, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(results, &QAbstractItemModel::rowsInserted);
    controller.setSearchText(QStringLiteral("bat c"));
    controller.setSearchText(QStringLiteral("bat ca"));
    QTRY_COMPARE_WITH_TIMEOUT(resets.count(), 1, 3000);
    // "bat c" would still match all three names, while "bat ca" leaves one, so the result belongs
    // to the last text set.
    QCOMPARE(names(results), QStringList({ "BAT1_CAPACITY" }));
    QCOMPARE(inserted.count(), 0);
    // Still the one signal of the first pass: the list object stays the same and only its rows are
    // replaced, which the model itself announces.
    QCOMPARE(parametersChanged.count(), 1);
}

void tst_ParameterEditorController::clearingReturnsToTheFirstCategory()
{
    _add(1, searchSet());
    ParameterEditorController controller;
    auto* const first = controller.categories()->objectAt<ParameterEditorCategory*>(0);
    // Leaves the first category, Battery, for the third, Multicopter. The end of the test can then
    // tell a return to the first category from a return to the last choice.
    controller.setCurrentCategory(controller.categories()->get(2));
    QSignalSpy parametersChanged(&controller, &ParameterEditorController::parametersChanged);
    controller.setSearchText(QStringLiteral("bat"));
    QVERIFY(parametersChanged.wait(3000));

    // Created only now because starting the search has already cleared the category, and that
    // change must not satisfy the wait below.
    QSignalSpy categoryChanged(&controller, &ParameterEditorController::currentCategoryChanged);
    controller.setSearchText(QString());
    QVERIFY(categoryChanged.wait(3000));
    QCOMPARE(controller.currentCategory(), first);
    QCOMPARE(controller.currentGroup(), first->groups()->get(0));
    QCOMPARE(controller.parameters(), first->groups()->objectAt<ParameterEditorGroup*>(0)->facts());
}

void tst_ParameterEditorController::searchParameters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("inName");
    QTest::addColumn<bool>("inDescriptions");
    QTest::addColumn<QStringList>("found");

    const QStringList all { "BAT1_CAPACITY", "BAT1_N_CELLS", "COM_LOW_BAT_ACT", "MPC_CAP_SPEED", "SYS_ARRAY",
        "SYS_NAME" };
    QTest::newRow("empty: every name, sorted") << "" << true << true << all;
    // BAT1_N_CELLS is in the category Battery, but neither its name nor its descriptions contain
    // the word, so categories are not searched.
    QTest::newRow("names and descriptions")
        << "battery" << true << true << QStringList({ "BAT1_CAPACITY", "COM_LOW_BAT_ACT" });
    QTest::newRow("names only") << "bat" << true << false
                                << QStringList({ "BAT1_CAPACITY", "BAT1_N_CELLS", "COM_LOW_BAT_ACT" });
    QTest::newRow("descriptions only") << "cap" << false << true << QStringList({ "BAT1_CAPACITY", "MPC_CAP_SPEED" });
    // Unlike the search box, this function takes the text as a single string. "bat cap" stands in
    // no name or description.
    QTest::newRow("whole text, no terms") << "bat cap" << true << true << QStringList();
    // The caret is an ordinary character here and occurs in none of the texts.
    QTest::newRow("no expressions") << "^BAT" << true << true << QStringList();
}

void tst_ParameterEditorController::searchParameters()
{
    QFETCH(QString, text);
    QFETCH(bool, inName);
    QFETCH(bool, inDescriptions);
    QFETCH(QStringList, found);

    _add(1, searchSet());
    _add(154, { { "BAT_CAM", "Battery", "Power", "Battery of the camera" } });
    ParameterEditorController controller;
    // The result is returned directly, so there is no signal to wait for. BAT_CAM matches several
    // rows but is left out, as it belongs to component 154.
    QCOMPARE(controller.searchParameters(text, inName, inDescriptions), found);
}

void tst_ParameterEditorController::toolMenuOnTheWire_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("firstMessage");

    // A 0 stands for no message ahead of the request for the parameter list.
    QTest::newRow("refresh") << "refresh" << 0;
    QTest::newRow("reset to defaults") << "resetAllToDefaults" << msgIdCommandLong;
    QTest::newRow("reset to vehicle configuration") << "resetAllToVehicleConfiguration" << msgIdParamSet;
}

void tst_ParameterEditorController::toolMenuOnTheWire()
{
    QFETCH(QString, operation);
    QFETCH(int, firstMessage);

    // Set before the download so that the controller's vehicle knows the parameter. Starting at 0
    // makes the 2 written by the third row a real change.
    _testVehicle->parameters().setInt(QStringLiteral("SYS_AUTOCONFIG"), 0);
    QSignalSpy ready(_vehicle->parameterManager(), &ParameterManager::parametersReadyChanged);
    _vehicle->parameterManager()->refreshallParameters(0);
    QVERIFY(ready.wait(3000));
    // The download above has itself sent a list request. Left in the record, it would come first
    // in the order and hide whether the reset preceded the re-read.
    _testVehicle->clearReceived();
    ParameterEditorController controller;

    // Calls the operation by name, as QML would, and fails if the controller has no invokable
    // method of that name.
    QVERIFY(QMetaObject::invokeMethod(&controller, operation.toLatin1().constData()));

    QTRY_VERIFY_WITH_TIMEOUT(_testVehicle->receivedCount(msgIdParamRequestList) > 0, 3000);
    QList<int> order;
    for (const TestVehicle::Frame& frame : _testVehicle->received()) {
        const int id = int(frame.message.msgid);
        // Keeps the first appearance of each of the three message ids, so repeated messages and
        // other traffic do not affect the order.
        if ((id == msgIdCommandLong || id == msgIdParamSet || id == msgIdParamRequestList) && !order.contains(id)) {
            order << id;
        }
    }
    if (firstMessage == 0) {
        QCOMPARE(order, QList<int>({ msgIdParamRequestList }));
        return;
    }
    // The reset first, the re-read at once after it, not waiting for the vehicle's answer.
    QCOMPARE(order, QList<int>({ firstMessage, msgIdParamRequestList }));
    if (firstMessage == msgIdCommandLong) {
        mavlink_command_long_t command {};
        mavlink_decode_command_long(&_testVehicle->receivedOf(msgIdCommandLong).first().message, &command);
        QCOMPARE(int(command.command), 245); // MAV_CMD_PREFLIGHT_STORAGE
        QCOMPARE(command.param1, 2.0f); // parameters: reset to defaults
        QCOMPARE(command.param2, -1.0f); // mission: no action
        QCOMPARE(int(command.target_component), 1);
    } else {
        const QList<ParamSet> sets = paramSets(*_testVehicle);
        QCOMPARE(sets.first().name, QStringLiteral("SYS_AUTOCONFIG"));
        // The four value bytes of the message are copied into an integer, not converted from a
        // float, so the 2 is compared exactly as it was sent.
        QCOMPARE(intOf(sets.first()), 2);
    }
}

QTEST_MAIN(tst_ParameterEditorController)
#include "tst_ParameterEditorController.moc"
