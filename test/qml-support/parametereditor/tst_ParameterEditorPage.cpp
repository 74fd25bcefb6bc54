// The parameter editor page and its dialogs in a real QML engine, offscreen, end to end against the
// scripted test vehicle over UDP: the lists, the tool menu's confirmed reset, saving and loading a
// parameter file with OK sending the chosen differences, the dialog's empty state, RC to parameter,
// and the problem list's parameter links. With KVX_SCREENSHOT_DIR set, the page is also grabbed at
// 1920x1080 and 1280x800 into that folder.

#include "AudioOutput.h"
#include "InitialConnectStateMachine.h"
#include "KVXApplication.h"
#include "KVXCameraManager.h"
#include "KVXTestApp.h"
#include "LinkManager.h"
#include "MAVLinkProtocol.h"
#include "ParameterEditorController.h"
#include "ParameterEditorTestSupport.h"
#include "msgs/command_long.h"
#include "msgs/param_map_rc.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <memory>

using namespace ParameterEditorTest;

namespace {

// Walks the item tree depth first, a parent before its children, and does not stop at a match or
// at a hidden item. The order of the results follows childItems(), which is what lets the tests
// ask for the first or second item of a name. A null item ends the walk, so a null root simply
// finds nothing.
void collectItems(QQuickItem* item, const QString& name, QList<QObject*>& found)
{
    if (!item) {
        return;
    }
    // isVisible() is the effective visibility and is false as soon as an ancestor is hidden.
    // Checks such as "no okButton" therefore pass for a hidden button as well as for a missing
    // one.
    if (item->objectName() == name && item->isVisible()) {
        found.append(item);
    }
    const QList<QQuickItem*> children = item->childItems();
    for (QQuickItem* child : children) {
        collectItems(child, name, found);
    }
}

} // namespace

// Drives the QML page from C++ by object names: properties are set, signals and functions invoked,
// and the effect is read from the controller or from the messages the scripted vehicle received.
// The application lives for the whole run, while vehicle, links, folder, engine and window are
// made anew in init() for each test and each data row, so message counts start at zero and no
// dialog is left over from the row before.
class tst_ParameterEditorPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void pageListsTheParameters();
    void resetAfterConfirmation();
    void saveLoadAndSendTheChosenDifferences();
    void noDifferencesOffersNoOk();
    void rcToParamSendsTheMapping();
    void rcToParamRefusesBadFields_data();
    void rcToParamRefusesBadFields();
    void problemListOpensTheParameter_data();
    void problemListOpensTheParameter();
    void screenshots();

private:
    // Shown items of the window and of its open popups, by object name.
    QObject* _item(const char* name) const { return _items(name).value(0); }
    // Visual lookup from the window's content item, under which the overlay with the open popups
    // also hangs. Something in a closed menu or dialog is not found here; use _object() for that.
    QList<QObject*> _items(const char* name) const
    {
        QList<QObject*> found;
        collectItems(_window->contentItem(), QLatin1String(name), found);
        return found;
    }
    // Popups and other objects by their QObject parents.
    QObject* _object(const char* name) const { return _window->findChild<QObject*>(QLatin1String(name)); }
    // Read from the editor's "controller" property on each call instead of being stored, so no
    // pointer outlives the window that init() replaces.
    ParameterEditorController* _controller() const
    {
        return qvariant_cast<ParameterEditorController*>(_editor->property("controller"));
    }
    // Emits the button's clicked signal without going through the mouse, so position and enabled
    // state play no part. A test that a disabled button refuses a click has to use
    // QTest::mouseClick instead. A failing QVERIFY in here leaves just this helper; the calling
    // test runs on, marked as failed.
    void _click(QObject* button) const { QVERIFY(QMetaObject::invokeMethod(button, "clicked")); }
    QString _editFile(const QString& fileName, const QByteArray& from, const QByteArray& to) const;

    // The members are declared in the order they depend on each other. C++ destroys them in
    // reverse, so even without cleanup() the window goes before the engine and the application
    // before its arguments.
    std::unique_ptr<TestArguments> _args;
    std::unique_ptr<KVXApplication> _app;
    std::unique_ptr<VehicleTestBackend> _backend;
    std::unique_ptr<TestVehicle> _testVehicle;
    std::unique_ptr<VehicleTest::Links> _links;
    std::unique_ptr<QTemporaryDir> _dir;
    std::unique_ptr<QQmlEngine> _engine;
    std::unique_ptr<QQuickWindow> _window;
    // Points into the object tree of _window and dangles from cleanup() until the next init() sets
    // it again.
    QObject* _editor = nullptr;
    // Not deleted by this class: it is handed out by connectWithParameters() in init() and must
    // not be used after cleanup() has dropped the links.
    Vehicle* _vehicle = nullptr;
};

// Runs once. The runtime directory, credential store and test paths are redirected before the
// application object is built, so that whatever it reads or writes while starting already goes to
// the test locations.
void tst_ParameterEditorPage::initTestCase()
{
    useTestRuntimeDirectory();
    useTestCredentialStore();
    QStandardPaths::setTestModeEnabled(true);
    _args = std::make_unique<TestArguments>();
    _app = std::make_unique<KVXApplication>(_args->argc, _args->argv(), true);
    _app->setUp();
    // The managers the normal boot starts, as far as a vehicle over UDP needs them.
    auto* const speech = new RecordingSpeechEngine();
    // The speech engine is passed in at construction and the finished object becomes the shared
    // instance before the managers below are initialised.
    auto* const audio = new AudioOutput(speech);
    audio->init(false);
    AudioOutput::setInstance(audio);
    MultiVehicleManager::instance()->setGcsHeartBeatEnabled(false);
    MAVLinkProtocol::instance()->init();
    MultiVehicleManager::instance()->init();
    InitialConnectStateMachine::setAutoStart(false);
    KVXCameraManager::setAutopilotDiscoveryEnabled(false);
    // Registered under its name so that the message type can be carried by queued signal
    // connections.
    qRegisterMetaType<mavlink_message_t>("mavlink_message_t");
    useTestTiming();
}

void tst_ParameterEditorPage::cleanupTestCase()
{
    // The application was built on the argc and argv held by _args, and Qt needs both to stay
    // valid as long as the application exists, hence this order.
    _app.reset();
    _args.reset();
}

// Builds the fixture from the vehicle upwards: parameters, connection, active vehicle, then engine
// and window. The page is created only once the vehicle is the active one, so it does not have to
// cope with a vehicle arriving later.
void tst_ParameterEditorPage::init()
{
    failOnUnexpectedWarnings();
    _backend = std::make_unique<VehicleTestBackend>();
    _dir = std::make_unique<QTemporaryDir>();
    QVERIFY(_dir->isValid());
    _testVehicle = std::make_unique<TestVehicle>();
    // The tests count on these three values: 4001 is the text replaced in the saved file, 10 makes
    // the file's first COM_DL_LOSS_T line equal to the vehicle, and 0.3 is the centre expected in
    // the RC mapping. They are set before connecting because the connection is what loads them.
    _testVehicle->parameters().setInt(QStringLiteral("SYS_AUTOSTART"), 4001);
    _testVehicle->parameters().setInt(QStringLiteral("COM_DL_LOSS_T"), 10);
    _testVehicle->parameters().set(QStringLiteral("MC_ROLL_P"), 0.3f);
    _links = std::make_unique<VehicleTest::Links>();
    _vehicle = connectWithParameters(*_testVehicle, *_links);
    QVERIFY(_vehicle);
    QTRY_COMPARE_WITH_TIMEOUT(MultiVehicleManager::instance()->activeVehicle(), _vehicle, 3000);

    _engine = std::make_unique<QQmlEngine>();
    _engine->addImportPath(QStringLiteral("qrc:/qml"));
    QQmlComponent component(_engine.get());
    // The root is a Window, so the page gets a real scene, overlay and input handling. The problem
    // list is kept at 10 by 10 pixels because its openLink function is called directly and nobody
    // clicks it.
    component.setData("import QtQuick\nimport QtQuick.Window\nimport Korvane.Controls\n"
                      "Window { visible: true; width: 1280; height: 800\n"
                      "    ParameterEditor { objectName: 'editor'; anchors.fill: parent }\n"
                      "    HealthAndArmingCheckList { objectName: 'problems'; width: 10; height: 10 } }",
        QUrl());
    // create() passes ownership to the caller. The cast gives null both when creation failed and
    // when the root is not a window, and the next line then prints the component's errors.
    _window.reset(qobject_cast<QQuickWindow*>(component.create()));
    QVERIFY2(_window, qPrintable(component.errorString()));
    _editor = _object("editor");
    QVERIFY(_editor);
    // Rendering and mouse input need an exposed window, so no test starts before that.
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
}

// Takes down in the reverse direction: the window first, because its QML objects must be gone
// before their engine, then the links before the test vehicle at their other end, and the folder
// last.
void tst_ParameterEditorPage::cleanup()
{
    _window.reset();
    _engine.reset();
    _links.reset();
    _testVehicle.reset();
    _backend.reset();
    _dir.reset();
}

// Writes a changed copy named edited.params into the test's folder and returns its path, or an
// empty string if reading or writing failed. A second call in the same test overwrites the first
// copy. If the text to replace does not occur, the copy is unchanged and the path is still
// returned, so the caller has to match the file's tabs exactly.
QString tst_ParameterEditorPage::_editFile(const QString& fileName, const QByteArray& from, const QByteArray& to) const
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        return QString();
    }
    QByteArray bytes = file.readAll();
    file.close();
    bytes.replace(from, to);
    const QString edited = _dir->filePath(QStringLiteral("edited.params"));
    // The destructor closes and flushes this file on return, before the caller opens the path.
    QFile out(edited);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
        return QString();
    }
    return edited;
}

void tst_ParameterEditorPage::pageListsTheParameters()
{
    ParameterEditorController* const controller = _controller();
    QVERIFY(controller);
    QVERIFY(controller->categories()->count() > 0);
    // Retried because the rows are made by the view while events are processed, whereas the
    // controller's count is there at once.
    QTRY_COMPARE(_items("category").count(), controller->categories()->count());
    QTRY_COMPARE(_item("parameterList")->property("count").toInt(), controller->parameters()->count());
    // PX4: "modified only" is offered.
    QCOMPARE(_item("showModifiedOnly")->property("visible").toBool(), true);

    // Typing searches; the results replace the lists.
    _item("searchField")->setProperty("text", QStringLiteral("autostart"));
    // Of the three parameters set in init() just SYS_AUTOSTART contains the typed text, and then
    // only if case is ignored.
    QTRY_COMPARE_WITH_TIMEOUT(_item("parameterList")->property("count").toInt(), 1, 3000);
    QVERIFY(!_item("categoryList"));
}

void tst_ParameterEditorPage::resetAfterConfirmation()
{
    // Looked up by QObject parent because the menu is closed and its entries are not among the
    // visible items.
    QObject* const item = _object("resetToDefaults");
    QVERIFY(item);
    QVERIFY(QMetaObject::invokeMethod(item, "triggered"));
    QObject* const confirm = _object("confirmDialog");
    QTRY_VERIFY(confirm->property("visible").toBool());
    // The dialog is open at this point, so a zero here shows that choosing the menu entry by
    // itself sends nothing.
    QCOMPARE(_testVehicle->receivedCount(msgIdCommandLong), 0);

    // Calls the dialog's reset directly in place of a click on its button.
    QVERIFY(QMetaObject::invokeMethod(confirm, "reset"));

    QTRY_COMPARE_WITH_TIMEOUT(_testVehicle->receivedCount(msgIdCommandLong), 1, 3000);
    mavlink_command_long_t command {};
    mavlink_decode_command_long(&_testVehicle->receivedOf(msgIdCommandLong).first().message, &command);
    QCOMPARE(int(command.command), 245);
    QTRY_VERIFY(!confirm->property("visible").toBool());
}

void tst_ParameterEditorPage::saveLoadAndSendTheChosenDifferences()
{
    const QString saved = _dir->filePath(QStringLiteral("vehicle"));
    // The path is given without a suffix, and the next line expects ".params" to have been added.
    QVERIFY(QMetaObject::invokeMethod(_editor, "saveToFile", Q_ARG(QVariant, saved)));
    QVERIFY(QFile::exists(saved + QStringLiteral(".params")));
    // The tabs on both sides tie the match to the whole name and the whole value, so a longer name
    // or a value such as 40010 is not touched.
    const QString edited
        = _editFile(saved + QStringLiteral(".params"), "\tSYS_AUTOSTART\t4001\t", "\tSYS_AUTOSTART\t4002\t");
    QVERIFY(!edited.isEmpty());
    {
        // The inner block closes the file at its end, which flushes the two lines before
        // loadFromFile reads them.
        QFile file(edited);
        QVERIFY(file.open(QIODevice::Append));
        file.write("1\t1\tCOM_DL_LOSS_T\t12\t6\n1\t1\tNEW_GAIN\t2.5\t9\n");
    }
    // The repeated COM_DL_LOSS_T line is not offered: the file's first line of it equals the vehicle.

    QVERIFY(QMetaObject::invokeMethod(_editor, "loadFromFile", Q_ARG(QVariant, edited)));

    QObject* const dialog = _object("diffDialog");
    QTRY_VERIFY(dialog->property("visible").toBool());
    // Row 0 is SYS_AUTOSTART, 4001 on the vehicle against 4002 in the file, and row 1 is NEW_GAIN,
    // which the vehicle lacks. The appended value 12 for COM_DL_LOSS_T gives no row because the
    // first line for it says 10.
    QTRY_COMPARE(_items("diffRow").count(), 2);
    QVERIFY(_item("okButton"));
    // The operator leaves the new parameter out.
    ParameterEditorController* const controller = _controller();
    // Pins the row order, since the check box below is picked by its position and not by its name.
    QCOMPARE(controller->diffList()->get(1)->property("name").toString(), QStringLiteral("NEW_GAIN"));
    QObject* const secondLoad = _items("load").value(1);
    QVERIFY(secondLoad);
    // Emitting clicked does not toggle a check box, so the new state is set first and the signal
    // then lets the row's handler pass it on. The controller's copy of the flag is checked next,
    // as that is what sending relies on.
    secondLoad->setProperty("checked", false);
    QVERIFY(QMetaObject::invokeMethod(secondLoad, "clicked"));
    QCOMPARE(controller->diffList()->get(1)->property("load").toBool(), false);

    _click(_item("okButton"));

    QTRY_VERIFY_WITH_TIMEOUT(!paramSets(*_testVehicle).isEmpty(), 3000);
    const QList<ParamSet> sets = paramSets(*_testVehicle);
    QCOMPARE(sets.first().name, QStringLiteral("SYS_AUTOSTART"));
    QCOMPARE(intOf(sets.first()), 4002);
    // Repeated sends of SYS_AUTOSTART would be accepted here; what must not appear is the
    // parameter that was unticked.
    for (const ParamSet& set : sets) {
        QVERIFY(set.name != QLatin1String("NEW_GAIN"));
    }
    // Closed, the list is cleared.
    QTRY_VERIFY(!dialog->property("visible").toBool());
    QCOMPARE(controller->diffList()->count(), 0);
}

void tst_ParameterEditorPage::noDifferencesOffersNoOk()
{
    const QString saved = _dir->filePath(QStringLiteral("same.params"));
    QVERIFY(QMetaObject::invokeMethod(_editor, "saveToFile", Q_ARG(QVariant, saved)));
    ParameterEditorController* const controller = _controller();
    // The spy watches from before the load, and the signal may fire during loading too. The count
    // is therefore noted just before closing, and only the one emission caused by the close is
    // checked.
    QSignalSpy cleared(controller, &ParameterEditorController::diffOtherVehicleChanged);

    QVERIFY(QMetaObject::invokeMethod(_editor, "loadFromFile", Q_ARG(QVariant, saved)));

    QObject* const dialog = _object("diffDialog");
    QTRY_VERIFY(dialog->property("visible").toBool());
    QCOMPARE(_item("diffText")->property("text").toString(),
        QStringLiteral("There are no differences between the file loaded and the current settings on the Vehicle."));
    // Without differences there is nothing to send, so the dialog must show no OK at all, not
    // merely a disabled one.
    QVERIFY(!_item("okButton"));
    const int before = cleared.count();
    QVERIFY(QMetaObject::invokeMethod(dialog, "close"));
    QTRY_VERIFY(!dialog->property("visible").toBool());
    QCOMPARE(cleared.count(), before + 1);
    QCOMPARE(_testVehicle->receivedCount(msgIdParamSet), 0);
}

void tst_ParameterEditorPage::rcToParamSendsTheMapping()
{
    Fact* const fact = _vehicle->parameterManager()->getParameter(-1, QStringLiteral("MC_ROLL_P"));
    // Functions written in QML take their arguments as QVariant, so the Fact is first turned into
    // a QObject pointer and then wrapped.
    QVERIFY(QMetaObject::invokeMethod(_editor, "openParameter", Q_ARG(QVariant, QVariant::fromValue<QObject*>(fact))));
    QObject* const editorDialog = _object("parameterEditorDialog");
    QVERIFY(editorDialog);
    // The RC button becomes visible only with the advanced section, which is why it is waited for
    // before the click.
    _item("advanced")->setProperty("checked", true);
    QTRY_VERIFY(_item("rcToParam"));
    _click(_item("rcToParam"));

    QObject* const dialog = _object("rcToParamDialog");
    QVERIFY(dialog);
    QObject* const controller = dialog->property("controller").value<QObject*>();
    // The dialog becomes ready after the vehicle has answered a fresh read of the parameter, so
    // this needs a round trip over the link.
    QTRY_VERIFY_WITH_TIMEOUT(controller->property("ready").toBool(), 3000);
    QTRY_VERIFY(!_item("waiting"));
    // Index 1 is the second entry and must arrive unchanged as parameter_rc_channel_index.
    _item("tuningId")->setProperty("currentIndex", 1);
    _click(_item("okButton"));

    QTRY_COMPARE_WITH_TIMEOUT(_testVehicle->receivedCount(msgIdParamMapRc), 1, 3000);
    mavlink_param_map_rc_t map {};
    mavlink_decode_param_map_rc(&_testVehicle->receivedOf(msgIdParamMapRc).first().message, &map);
    QCOMPARE(nameOf(map.param_id), QStringLiteral("MC_ROLL_P"));
    QCOMPARE(int(map.parameter_rc_channel_index), 1);
    QCOMPARE(map.scale, 1.0f);
    // The suggested centre is the parameter's current value, 0.3 from init(). It is compared with
    // a small tolerance rather than bit for bit.
    QVERIFY(qAbs(map.param_value0 - 0.3f) < 1e-6f);
}

// Each row names a field, a text that must disable OK and a text that must enable it again. In the
// "beyond 1" row the mended value is -1, the lower end of the range, so the limit itself has to be
// accepted.
void tst_ParameterEditorPage::rcToParamRefusesBadFields_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("valid"); // typed afterwards, and then sent

    QTest::newRow("scale not a number") << "scale"
                                        << "abc"
                                        << "0.5";
    QTest::newRow("scale empty") << "scale"
                                 << ""
                                 << "0.5";
    QTest::newRow("scale beyond 1") << "scale"
                                    << "2"
                                    << "-1";
    QTest::newRow("centre not a number") << "center"
                                         << "abc"
                                         << "0.25";
    QTest::newRow("maximum empty") << "max"
                                   << ""
                                   << "0.9";
}

// The fields of "RC To Param" follow the controller's Facts and limits: while one holds no number,
// nothing, or a value outside its range, OK is disabled and a click on it sends nothing. Mended,
// the one mapping sent carries the mended value.
void tst_ParameterEditorPage::rcToParamRefusesBadFields()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, valid);

    Fact* const fact = _vehicle->parameterManager()->getParameter(-1, QStringLiteral("MC_ROLL_P"));
    QVERIFY(QMetaObject::invokeMethod(_editor, "openParameter", Q_ARG(QVariant, QVariant::fromValue<QObject*>(fact))));
    QVERIFY(_object("parameterEditorDialog"));
    _item("advanced")->setProperty("checked", true);
    QTRY_VERIFY(_item("rcToParam"));
    _click(_item("rcToParam"));
    QObject* const dialog = _object("rcToParamDialog");
    QVERIFY(dialog);
    QObject* const controller = dialog->property("controller").value<QObject*>();
    QTRY_VERIFY_WITH_TIMEOUT(controller->property("ready").toBool(), 3000);
    auto* const ok = qobject_cast<QQuickItem*>(_item("okButton"));
    QVERIFY(ok);
    // OK has to be enabled before anything is typed; otherwise the later check that it is disabled
    // would prove nothing about the text.
    QTRY_VERIFY(ok->isEnabled());

    // Uses real mouse and key events so that focus, validators and text handling take part, which
    // setting the text property would skip. Ctrl+A and Backspace clear the field, so an empty text
    // leaves it empty. A failed check inside returns from the lambda alone, hence the
    // currentTestFailed() test after each call.
    auto typeInto = [this](QQuickItem* input, const QString& text) {
        const QPoint centre = input->mapToScene(QPointF(input->width() / 2, input->height() / 2)).toPoint();
        QTest::mouseClick(_window.get(), Qt::LeftButton, Qt::NoModifier, centre);
        QTRY_VERIFY(input->hasActiveFocus());
        QTest::keyClick(_window.get(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(_window.get(), Qt::Key_Backspace);
        for (const QChar character : text) {
            QTest::keyClick(_window.get(), character.toLatin1());
        }
    };
    // The temporary byte array lives until the end of the full expression, so the pointer stays
    // valid for the whole of the _item() call.
    auto* const input = qobject_cast<QQuickItem*>(_item(field.toLatin1().constData()));
    QVERIFY(input);
    typeInto(input, typed);
    if (QTest::currentTestFailed()) {
        return;
    }
    QTRY_VERIFY(!ok->isEnabled());
    const QPoint okCentre = ok->mapToScene(QPointF(ok->width() / 2, ok->height() / 2)).toPoint();
    // A mouse click, not _click(), because emitting the signal would get past the disabled state
    // being tested.
    QTest::mouseClick(_window.get(), Qt::LeftButton, Qt::NoModifier, okCentre);
    QVERIFY(dialog->property("visible").toBool());

    typeInto(input, valid);
    if (QTest::currentTestFailed()) {
        return;
    }
    QTRY_VERIFY(ok->isEnabled());
    QTest::mouseClick(_window.get(), Qt::LeftButton, Qt::NoModifier, okCentre);
    // The first message received is the one decoded. Had the click on the disabled button sent
    // something, that earlier mapping would be examined here and its value would not match.
    QTRY_COMPARE_WITH_TIMEOUT(_testVehicle->receivedCount(msgIdParamMapRc), 1, 3000);
    mavlink_param_map_rc_t map {};
    mavlink_decode_param_map_rc(&_testVehicle->receivedOf(msgIdParamMapRc).first().message, &map);
    // "center" travels as param_value0; "max" is the one remaining field name in the rows and
    // falls to the last branch.
    const float sent = field == QLatin1String("scale") ? map.scale
        : field == QLatin1String("center")             ? map.param_value0
                                                       : map.param_value_max;
    QCOMPARE(sent, valid.toFloat());
    // NaN or infinity in a field the test did not touch would also be an error, so the four
    // numbers are checked together.
    for (const float value : { map.scale, map.param_value0, map.param_value_min, map.param_value_max }) {
        QVERIFY(std::isfinite(value));
    }
    QVERIFY(std::abs(map.scale) <= 1.0f);
}

void tst_ParameterEditorPage::problemListOpensTheParameter_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("opens");
    QTest::newRow("a parameter of the vehicle") << "SYS_AUTOSTART" << true;
    QTest::newRow("a name the vehicle lacks") << "NO_SUCH_PARAM" << false;
}

void tst_ParameterEditorPage::problemListOpensTheParameter()
{
    QFETCH(QString, name);
    QFETCH(bool, opens);
    if (!opens) {
        // The warning is expected for the unknown name. Without this line it would count as
        // unexpected and fail the test, and with it the test also fails if the warning does not
        // come.
        QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("Missing parameter: 1:%1").arg(name)));
    }
    QObject* const problems = _object("problems");

    QVERIFY(QMetaObject::invokeMethod(problems, "openLink", Q_ARG(QVariant, QStringLiteral("param://") + name)));

    QObject* const dialog = _object("parameterEditorDialog");
    // For the unknown name no dialog object may exist, not even a hidden one. That can be checked
    // because each row starts with a new window.
    QCOMPARE(dialog != nullptr, opens);
    if (opens) {
        // Compares the pointers: the dialog must edit the vehicle's own Fact, not one with the
        // same name.
        QCOMPARE(qvariant_cast<QObject*>(dialog->property("fact")),
            static_cast<QObject*>(_vehicle->parameterManager()->getParameter(-1, name)));
    }
}

void tst_ParameterEditorPage::screenshots()
{
    const QString folder = qEnvironmentVariable("KVX_SCREENSHOT_DIR");
    if (folder.isEmpty()) {
        QSKIP("KVX_SCREENSHOT_DIR not set");
    }
    // 1280x800 comes last on purpose of the final picture, which is taken at the size left by this
    // loop and carries it in its name.
    for (const QSize& size : { QSize(1920, 1080), QSize(1280, 800) }) {
        _window->resize(size);
        QTRY_COMPARE(_window->width(), size.width());
        // Waits for a frame drawn after the resize, so that the grab does not show the old layout.
        QSignalSpy swapped(_window.get(), &QQuickWindow::frameSwapped);
        _window->requestUpdate();
        QVERIFY(swapped.wait(3000));
        // Gives names such as parameter-editor-1920x1080.png. Saving does not create the folder,
        // so it has to exist or the test fails here.
        QVERIFY(_window->grabWindow().save(
            QStringLiteral("%1/parameter-editor-%2x%3.png").arg(folder).arg(size.width()).arg(size.height())));
    }
    const QString saved = _dir->filePath(QStringLiteral("vehicle"));
    QVERIFY(QMetaObject::invokeMethod(_editor, "saveToFile", Q_ARG(QVariant, saved)));
    const QString edited
        = _editFile(saved + QStringLiteral(".params"), "\tSYS_AUTOSTART\t4001\t", "\tSYS_AUTOSTART\t4002\t");
    QVERIFY(QMetaObject::invokeMethod(_editor, "loadFromFile", Q_ARG(QVariant, edited)));
    // "opened" turns true when the enter transition has finished, while "visible" is true from its
    // start, so the dialog is not grabbed half faded in.
    QTRY_VERIFY(_object("diffDialog")->property("opened").toBool());
    QVERIFY(_window->grabWindow().save(QStringLiteral("%1/parameter-diff-1280x800.png").arg(folder)));
}

// The APPLESS variant creates no application object. initTestCase() builds its own, and Qt allows
// just one at a time.
QTEST_APPLESS_MAIN(tst_ParameterEditorPage)
#include "tst_ParameterEditorPage.moc"
