// The actuator setup page of a PX4 quadrotor in the booted application's setup view, against a
// scripted vehicle over UDP: what the page shows for missing parameters, unassigned motors and the
// safety switch, the test sliders (the off band of a motor, the 50 ms resend, the all-motors slider),
// a motor identification run from its buttons and the picture, the output tabs, the action menus, a
// refused test command, an identification refused or aborted, the advanced columns, and on a VTOL
// the mixer's axis presets and rules. KVX_SCREENSHOT_DIR keeps the
// pictures.

#include "ActuatorOutput.h"
#include "ActuatorTest.h"
#include "Actuators.h"
#include "FlyViewTestSupport.h"
#include "KvxTestPath.h"
#include "MixerChannel.h"
#include "MixerChannelConfigInstance.h"
#include "MixerConfigGroup.h"
#include "Mixers.h"
#include "MotorAssignment.h"
#include "ParameterManager.h"
#include "TestVehicleActuators.h"
#include "TestVehicleParameters.h"
#include "VehicleGeometryImageProvider.h"
#include "VehicleTerrainAltitude.h"
#include "msgs/command_long.h"
#include "msgs/param_set.h"

#include <QtTest/QtTest>

#include <algorithm>

#include <cmath>
#include <cstring>
#include <functional>
#include <optional>

using FlyViewTest::VehicleConnection;

namespace {

// The message ids pick the frames to decode before any decoder runs, and the command number then
// narrows the COMMAND_LONG frames to actuator tests. Commands with another number, such as the
// actions sent from the page's menus, are not counted as tests.
constexpr int msgIdCommandLong = 76;
constexpr int msgIdParamSet = 23;
constexpr int actuatorTestCommand = 310; // MAV_CMD_ACTUATOR_TEST

using Functions = QMap<QString, int>;

// Enough of a PX4 vehicle that the other setup components find what they read.
void addSetupParameters(TestVehicleParameters& parameters)
{
    // Integers and floats stand in separate tables because the vehicle stores them through
    // different calls. The type matters later: an integer parameter crosses the link as a bit
    // pattern, which lastWrittenInt has to undo.
    const std::pair<const char*, int> integers[] = { { "SYS_AUTOSTART", 4001 }, { "SYS_AUTOCONFIG", 0 },
        { "SYS_CTRL_ALLOC", 1 }, { "COM_RC_IN_MODE", 0 }, { "RC_MAP_ROLL", 1 }, { "RC_MAP_PITCH", 2 },
        { "RC_MAP_YAW", 4 }, { "RC_MAP_THROTTLE", 3 }, { "RC_MAP_FLTMODE", 5 }, { "CAL_GYRO0_ID", 1310988 },
        { "CAL_ACC0_ID", 1310988 }, { "CAL_MAG0_ID", 396825 }, { "BAT1_SOURCE", 0 }, { "BAT1_N_CELLS", 4 },
        { "COM_FLTMODE1", 0 }, { "NAV_DLL_ACT", 2 }, { "GF_ACTION", 1 }, { "COM_LOW_BAT_ACT", 3 }, { "NAV_RCL_ACT", 2 },
        { "CAL_MAG0_ROT", 0 }, { "SENS_BOARD_ROT", 0 } };
    for (const auto& [name, value] : integers) {
        parameters.setInt(QLatin1String(name), value);
    }
    const std::pair<const char*, float> floats[] = { { "BAT1_V_CHARGED", 4.05f }, { "BAT1_V_EMPTY", 3.5f },
        { "COM_DL_LOSS_T", 10 }, { "RTL_RETURN_ALT", 60 }, { "MPC_LAND_SPEED", 0.7f }, { "BAT_LOW_THR", 0.15f },
        { "BAT_CRIT_THR", 0.07f }, { "BAT_EMERGEN_THR", 0.05f } };
    for (const auto& [name, value] : floats) {
        parameters.set(QLatin1String(name), value);
    }
}

// The quadrotor of the identification metadata: 8 main and 8 auxiliary channels, 2 on the CAN bus.
void addQuadParameters(TestVehicleParameters& parameters, const Functions& functions, const QString& missing)
{
    QStringList names;
    for (const char* prefix : { "PWM_MAIN", "PWM_AUX" }) {
        for (int i = 1; i <= 8; ++i) {
            // Each arg() call fills the lowest numbered place left, so the prefix goes in first
            // and the other two stay open. For the first main channel the template becomes
            // "PWM_MAIN_%2%3", then "PWM_MAIN_FUNC%3", then "PWM_MAIN_FUNC1".
            const QString channel = QStringLiteral("%1_%2%3").arg(QLatin1String(prefix));
            // An output the caller did not name gets function 0, which the page shows as
            // "Disabled". The function parameters are written before the check for the missing
            // name, so a test can leave out a channel's DIS, MIN, MAX or FAIL but not its FUNC.
            parameters.setInt(channel.arg(QStringLiteral("FUNC")).arg(i),
                functions.value(channel.arg(QStringLiteral("FUNC")).arg(i), 0));
            const std::pair<const char*, int> settings[]
                = { { "DIS", 900 }, { "MIN", 1000 }, { "MAX", 2000 }, { "FAIL", 0 } };
            for (const auto& [setting, value] : settings) {
                const QString name = channel.arg(QLatin1String(setting)).arg(i);
                // The parameter named here is never given to the vehicle, so the application
                // cannot receive it and the page has to cope with the gap. With the default
                // argument no name matches and the set is complete.
                if (name != missing) {
                    parameters.setInt(name, value);
                }
            }
        }
    }
    parameters.setInt(QStringLiteral("UAVCAN_EC_FUNC1"), 0);
    parameters.setInt(QStringLiteral("UAVCAN_EC_FUNC2"), 0);
    parameters.setInt(QStringLiteral("CA_AIRFRAME"), 0);
    parameters.setInt(QStringLiteral("CA_ROTOR_COUNT"), 4);
    // Rotors 0 and 1 lie on one diagonal, 2 and 3 on the other, and the KM sign below follows the
    // same split: positive for the first pair, negative for the second. The identification test
    // refers to rotors by these indexes, 0 to 3.
    const float positions[4][2] = { { 1, 1 }, { -1, -1 }, { 1, -1 }, { -1, 1 } };
    for (int i = 0; i < 4; ++i) {
        parameters.set(QStringLiteral("CA_ROTOR%1_PX").arg(i), positions[i][0]);
        parameters.set(QStringLiteral("CA_ROTOR%1_PY").arg(i), positions[i][1]);
        parameters.set(QStringLiteral("CA_ROTOR%1_PZ").arg(i), 0);
        parameters.set(QStringLiteral("CA_ROTOR%1_KM").arg(i), i < 2 ? 0.05f : -0.05f);
    }
}

// The standard VTOL of "vtol.json": four lift motors pointing up, a pusher, two control surfaces
// (the first an aileron-like type 1 whose pitch scale the rule hides), two tilt servos.
void addVtolParameters(TestVehicleParameters& parameters)
{
    // Unlike the quadrotor, this vehicle has just two output channels, with function 101 on the
    // first. Its test is about the mixer, so it needs no complete motor assignment.
    parameters.setInt(QStringLiteral("PWM_AUX_FUNC1"), 101);
    parameters.setInt(QStringLiteral("PWM_AUX_FUNC2"), 0);
    parameters.setInt(QStringLiteral("CA_AIRFRAME"), 2);
    parameters.setInt(QStringLiteral("CA_ROTOR_COUNT"), 4);
    const float positions[4][2] = { { 1, 1 }, { -1, -1 }, { 1, -1 }, { -1, 1 } };
    for (int i = 0; i < 4; ++i) {
        parameters.set(QStringLiteral("CA_ROTOR%1_PX").arg(i), positions[i][0]);
        parameters.set(QStringLiteral("CA_ROTOR%1_PY").arg(i), positions[i][1]);
        parameters.set(QStringLiteral("CA_ROTOR%1_PZ").arg(i), 0);
        parameters.set(QStringLiteral("CA_ROTOR%1_AX").arg(i), 0);
        parameters.set(QStringLiteral("CA_ROTOR%1_AY").arg(i), 0);
        // The axis (0, 0, -1) points up because z runs downwards in the body frame.
        // mixerPresetsAndRules relies on it: the preset of the first motor must read "Upwards"
        // before the test changes anything.
        parameters.set(QStringLiteral("CA_ROTOR%1_AZ").arg(i), -1);
    }
    parameters.setInt(QStringLiteral("CA_SV_CS_COUNT"), 2);
    // Both surfaces start with the same type and scales. The test changes surface 0 alone and then
    // uses surface 1 to show that the rule was applied to one channel and not to its neighbour.
    for (int i = 0; i < 2; ++i) {
        parameters.setInt(QStringLiteral("CA_SV_CS%1_TYPE").arg(i), 1);
        parameters.set(QStringLiteral("CA_SV_CS%1_TRQ_R").arg(i), -0.5f);
        parameters.set(QStringLiteral("CA_SV_CS%1_TRQ_P").arg(i), 0);
    }
    // Four trims, one for each servo: two for the control surfaces and two for the tilt servos.
    for (int i = 0; i < 4; ++i) {
        parameters.set(QStringLiteral("CA_SV%1_TRIM").arg(i), 0);
    }
}

// Goes through the recorded PARAM_SET frames and lets a later match overwrite an earlier one, so
// the final write wins. An empty result means the parameter was not written since the last
// clearReceived(), which tests also use to prove that nothing was sent. It is for float
// parameters; an integer read this way gives a meaningless tiny number.
std::optional<float> lastWrittenFloat(const TestVehicle& vehicle, const QString& name)
{
    std::optional<float> value;
    for (const TestVehicle::Frame& frame : vehicle.receivedOf(msgIdParamSet)) {
        mavlink_param_set_t decoded {};
        mavlink_decode_param_set(&frame.message, &decoded);
        // A parameter id fills a field of 16 characters and has no terminating zero when it uses
        // them all. The bounded length keeps the conversion from reading past the field.
        if (QString::fromLatin1(decoded.param_id, int(qstrnlen(decoded.param_id, 16))) == name) {
            value = decoded.param_value;
        }
    }
    return value;
}

// Collects the recorded actuator test commands in the order receivedOf gives them, so that callers
// can look at the first, the last or the number of them. The list is decoded anew on each call,
// which lets the QTRY macros poll it while commands still arrive.
QList<mavlink_command_long_t> actuatorTests(const TestVehicle& vehicle)
{
    QList<mavlink_command_long_t> tests;
    for (const TestVehicle::Frame& frame : vehicle.receivedOf(msgIdCommandLong)) {
        mavlink_command_long_t decoded {};
        mavlink_decode_command_long(&frame.message, &decoded);
        if (decoded.command == actuatorTestCommand) {
            tests.append(decoded);
        }
    }
    return tests;
}

std::optional<int> lastWrittenInt(const TestVehicle& vehicle, const QString& name)
{
    std::optional<int> value;
    for (const TestVehicle::Frame& frame : vehicle.receivedOf(msgIdParamSet)) {
        mavlink_param_set_t decoded {};
        mavlink_decode_param_set(&frame.message, &decoded);
        if (QString::fromLatin1(decoded.param_id, int(qstrnlen(decoded.param_id, 16))) == name) {
            // PX4 puts the bytes of an integer into the float field unchanged, so they are copied
            // back and not converted. Function 103 arrives as a float of about 1.4e-43, and a
            // numeric cast of that would give 0.
            int32_t bits = 0;
            std::memcpy(&bits, &decoded.param_value, 4);
            value = bits;
        }
    }
    return value;
}

} // namespace

// The application is booted once and shared by the tests, while the vehicle connection and its
// telemetry are made by _open or _openWith and dropped in cleanup(). A test therefore starts with
// no vehicle, but the window keeps the size of the previous test unless it sets its own.
class tst_ActuatorSetupPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void unassignedQuad_data();
    void unassignedQuad();
    void sliders();
    void identificationFromThePage();
    void outputTabsAndActions();
    void refusedTestTurnsTheSwitchOff();
    void identificationRefusedAndAborted();
    void advancedColumnsAndNoGeometry();
    void mixerPresetsAndRules();

private:
    // Connects the quadrotor with its actuator metadata and opens its "Actuators" page.
    Actuators* _open(const Functions& functions, const QString& missing = QString());
    // The same with another metadata file and the parameters it names.
    Actuators* _openWith(const QString& fixture, const std::function<void(TestVehicleParameters&)>& addParameters);
    // The shown editor of that Fact on the page.
    QQuickItem* _editorOf(const Fact* fact) const;
    // Opens the combo box and clicks its entry with that text.
    void _choose(QQuickItem* comboBox, const QString& text);
    void _typeInto(QQuickItem* field, const QString& text);
    // The QVERIFY macros return from the function they stand in, so a failed check ends this
    // helper and not the test that called it. Helpers with a result, such as _open, report failure
    // through nullptr or false and leave the check to the caller.
    void _shoot(const QString& name) { QVERIFY(FlyViewTest::shoot(_app.window, name)); }
    // Finds non-visual objects such as dialogs too, whereas _item yields QQuickItems, which is
    // what checks of visibility and mouse positions need.
    QObject* _find(const QString& name) const { return FlyViewTest::find(_app.window, name); }
    QQuickItem* _item(const QString& name) const { return FlyViewTest::findItem(_app.window, name); }
    // The object has to exist, because its property is read without a null check. Use it for names
    // that the opened page is known to contain.
    QString _text(const QString& name) const { return _find(name)->property("text").toString(); }
    // Invokes the button's clicked signal directly, so the position of the button or an item lying
    // over it plays no part. _mouseClick sends a real click to the window and so also proves that
    // the button can be hit.
    void _click(const QString& name);
    void _mouseClick(const QString& name);
    void _mouseClickItem(QQuickItem* item);
    // Presses the test slider of that name where its value is the one given, as the operator does.
    void _pressSlider(const QString& name, double value);
    // Turns the mouse wheel over the page until the item lies inside the window.
    bool _scrollIntoView(QQuickItem* item);
    // The visible item of that class whose text is the one given.
    QQuickItem* _visibleWithText(const char* className, const QString& text) const;
    // Calls the slider's own setValue function, which can take values the track does not offer,
    // such as a point inside the off band. _pressSlider goes through the mouse instead.
    void _setSlider(const QString& name, double value);

    // The order of these members matters: they are destroyed from the last to the first, so the
    // telemetry goes before the connection whose vehicle it was built on, and both go before the
    // application.
    FlyViewTest::App _app;
    std::unique_ptr<VehicleConnection> _connection;
    std::unique_ptr<TestVehicleTelemetry> _telemetry;
};

void tst_ActuatorSetupPage::initTestCase()
{
    // Comes before the boot so that the application already starts with the terrain service off.
    VehicleTerrainAltitude::setTerrainServiceEnabled(false);
    QVERIFY(_app.boot());
}

void tst_ActuatorSetupPage::cleanupTestCase()
{
    // A vehicle still connected has to go while the application is running. After an ordinary
    // cleanup() the pointer is already empty and this does nothing.
    _connection.reset();
    _app.shutDown();
}

// The pattern is set before each test because Qt Test forgets it when a test function ends. It
// matches messages that begin with a "qrc:/" path, as warnings from the application's QML files
// do; warnings from elsewhere do not fail the test.
void tst_ActuatorSetupPage::init()
{
    // The pages load and run without a QML warning.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("^qrc:/")));
}

void tst_ActuatorSetupPage::cleanup()
{
    // Popups are closed while their page still has its vehicle. The telemetry then stops before
    // the connection it streams over is destroyed, and the wait lets the application drop the
    // vehicle, so the next test does not meet the old one. Showing the fly view last makes the
    // next _openWith enter the setup view afresh.
    FlyViewTest::closePopups(_app.window);
    _telemetry.reset();
    _connection.reset();
    QVERIFY(FlyViewTest::waitForNoVehicles());
    QMetaObject::invokeMethod(_app.window, "showFlyView");
}

Actuators* tst_ActuatorSetupPage::_open(const Functions& functions, const QString& missing)
{
    // The lambda holds references to the arguments. That works because _openWith calls it before
    // returning and does not keep it.
    return _openWith(QStringLiteral("identification.json"), [&functions, &missing](TestVehicleParameters& parameters) {
        addQuadParameters(parameters, functions, missing);
    });
}

// Brings a scripted vehicle and the setup view to the point where a test can begin, in a fixed
// order: parameters, connection, telemetry, metadata, parameter refresh, setup view, page. A step
// that fails or times out returns nullptr. On success the record of received frames is empty and
// the returned object is the vehicle's own, so it must not be used after cleanup().
Actuators* tst_ActuatorSetupPage::_openWith(
    const QString& fixture, const std::function<void(TestVehicleParameters&)>& addParameters)
{
    _connection = std::make_unique<VehicleConnection>();
    // On the bench in Position mode (main mode 3), streaming its telemetry.
    _connection->vehicle.setMode(1, 3u << 16);
    // The parameters are put in place before connecting, so they are already there when the
    // application asks for the list. The caller's set is added second, after the common one.
    addSetupParameters(_connection->vehicle.parameters());
    addParameters(_connection->vehicle.parameters());
    Vehicle* const vehicle = _connection->connect(QStringLiteral("Actuator page link"));
    if (!vehicle) {
        return nullptr;
    }
    _telemetry = std::make_unique<TestVehicleTelemetry>(_connection->vehicle);
    // As the component information delivers it, before the parameters.
    vehicle->loadActuatorsMetadata(1, kvxTestPath(KVX_ACTUATORS_FIXTURES_DIR "/") + fixture);
    auto* const actuators = qobject_cast<Actuators*>(vehicle->actuators());
    if (!actuators) {
        return nullptr;
    }
    // Requests the parameters once more now that the metadata is loaded, and goes on when the
    // manager reports them ready. The page and the mixer read their values from these parameters.
    vehicle->parameterManager()->refreshallParameters(0);
    if (!QTest::qWaitFor([vehicle] { return vehicle->parameterManager()->parametersReady(); }, 10000)) {
        return nullptr;
    }
    // A function written in QML takes its arguments as QVariant, hence the string wrapped in one.
    // The button is then looked up again on each poll, because it may not exist until the setup
    // view has loaded.
    QMetaObject::invokeMethod(_app.window, "showVehicleConfig", Q_ARG(QVariant, QVariant(QString())));
    QQuickItem* button = nullptr;
    if (!QTest::qWaitFor(
            [&] {
                button = _item(QStringLiteral("setupButton_Actuators"));
                return button && button->isVisible();
            },
            5000)) {
        return nullptr;
    }
    FlyViewTest::closePopups(_app.window);
    QMetaObject::invokeMethod(button, "clicked");
    // The title alone is not enough: the wait also asks for the testing box, so that the content
    // of the page has been created before a test looks for its items.
    if (!QTest::qWaitFor(
            [this] {
                QObject* title = _find(QStringLiteral("setupPageTitle"));
                return title && title->property("text").toString() == QStringLiteral("Actuators Config")
                    && _find(QStringLiteral("testingBox"));
            },
            5000)) {
        return nullptr;
    }
    // Forgets the traffic of connecting and loading. The tests count commands and read the last
    // written parameters, and those numbers must come from their own actions.
    _connection->vehicle.clearReceived();
    return actuators;
}

void tst_ActuatorSetupPage::_click(const QString& name)
{
    QQuickItem* const item = _item(name);
    QVERIFY2(item && item->isVisible() && item->isEnabled(), qPrintable(name));
    QVERIFY(QMetaObject::invokeMethod(item, "clicked"));
}

void tst_ActuatorSetupPage::_mouseClick(const QString& name)
{
    QQuickItem* const item = _item(name);
    QVERIFY2(item && item->isVisible() && item->isEnabled(), qPrintable(name));
    // The centre is mapped to scene coordinates, which are the window's coordinates that
    // QTest::mouseClick expects. The item must lie inside the window; something below the fold
    // needs _scrollIntoView first.
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(_app.window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

void tst_ActuatorSetupPage::_mouseClickItem(QQuickItem* item)
{
    QVERIFY(item && item->isVisible() && item->isEnabled());
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(_app.window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

void tst_ActuatorSetupPage::_pressSlider(const QString& name, double value)
{
    QQuickItem* const column = _item(name);
    QVERIFY2(column, qPrintable(name));
    // The name belongs to the column around the control. The control itself is a child called
    // "slider", and its geometry decides where to press.
    auto* const slider = column->findChild<QQuickItem*>(QStringLiteral("slider"));
    QVERIFY(slider && slider->isVisible() && slider->isEnabled());
    auto* const handle = slider->property("handle").value<QQuickItem*>();
    QVERIFY(handle);
    // Where a vertical slider puts that value: its handle's centre runs from the bottom (from) to the
    // top (to) of the track.
    const double from = slider->property("from").toDouble();
    const double to = slider->property("to").toDouble();
    const double extent = slider->property("availableHeight").toDouble() - handle->height();
    // The handle's centre can travel the available height less one handle height, and the share is
    // inverted because y grows downwards. With a range of 0 to 1, a top padding of 10, an
    // available height of 200 and a handle of 20, the extent is 180 and the value 0.5 lies at 10 +
    // 10 + 0.5 * 180 = 110. The maximum lies at 20 and the minimum at 200.
    const double y = slider->property("topPadding").toDouble() + handle->height() / 2
        + (1 - (value - from) / (to - from)) * extent;
    const QPoint point = slider->mapToScene(QPointF(slider->width() / 2, y)).toPoint();
    // Press and release at the same point, with no movement between them, so the value comes from
    // the press alone and not from a drag.
    QTest::mousePress(_app.window, Qt::LeftButton, Qt::NoModifier, point);
    QTest::mouseRelease(_app.window, Qt::LeftButton, Qt::NoModifier, point);
}

// Scrolls downwards in single wheel notches and checks the position before each one, up to 40
// times. An item already inside costs no turn, and one above the window's top is not reached. The
// result tells whether the item's full height fits in the window; its horizontal position is not
// looked at.
bool tst_ActuatorSetupPage::_scrollIntoView(QQuickItem* item)
{
    if (!item) {
        return false;
    }
    const auto inside = [this, item] {
        const QRectF area = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        return area.top() >= 0 && area.bottom() <= _app.window->height();
    };
    QQuickItem* const page = _item(QStringLiteral("actuatorPage"));
    if (!page) {
        return false;
    }
    const QPointF at = page->mapToScene(QPointF(page->width() / 2, page->height() / 2));
    for (int turn = 0; turn < 40 && !inside(); ++turn) {
        // The event is aimed at the centre of the page so that the page receives it and not a
        // neighbouring view. An angle of -120 is one notch of an ordinary wheel, turned towards
        // the user.
        QWheelEvent wheel(at, _app.window->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
            Qt::NoScrollPhase, false);
        QGuiApplication::sendEvent(_app.window, &wheel);
        // The page may glide on after a notch, and a position measured while it moves would soon
        // be out of date. A page still moving after one second is not an error; the loop simply
        // goes on.
        QTest::qWaitFor([page] { return !page->property("moving").toBool(); }, 1000);
    }
    return inside();
}

// Matches by the identity of the Fact and returns nullptr when no visible item edits it, which the
// tests read as "this cell is hidden". Loaders are skipped because one can carry the same fact
// property as the editor it loads. The Fact must not be null, since an item without that property
// also reads as null and would match.
QQuickItem* tst_ActuatorSetupPage::_editorOf(const Fact* fact) const
{
    return qobject_cast<QQuickItem*>(FlyViewTest::findIf(_app.window, [fact](QObject* object) {
        auto* const item = qobject_cast<QQuickItem*>(object);
        return item && item->isVisible() && !object->inherits("QQuickLoader")
            && object->property("fact").value<Fact*>() == fact;
    }));
}

void tst_ActuatorSetupPage::_choose(QQuickItem* comboBox, const QString& text)
{
    QVERIFY(comboBox);
    _mouseClickItem(comboBox);
    // Clicked while the list still opens, an entry may not be where it is drawn a frame later.
    auto* const popup = comboBox->property("popup").value<QObject*>();
    QVERIFY(popup);
    // The entries are looked for after the popup reports that it is open, and settling lets the
    // frames be drawn that put them in their final place.
    QTRY_VERIFY(popup->property("opened").toBool());
    FlyViewTest::settle(_app.window, 2, 100);
    // The list's entries draw their text in an item of their own.
    const auto entryOf = [this, &text] {
        return qobject_cast<QQuickItem*>(FlyViewTest::findIf(_app.window, [&text](QObject* object) {
            auto* const item = qobject_cast<QQuickItem*>(object);
            return item && item->isVisible() && object->inherits("QQuickItemDelegate")
                && item->property("contentItem").value<QQuickItem*>()
                && item->property("contentItem").value<QQuickItem*>()->property("text").toString() == text;
        }));
    };
    QQuickItem* entry = nullptr;
    // The assignment is part of the polled condition, so the pointer is refreshed on each try
    // until the entry appears. The extra parentheses mark the assignment as intended.
    QTRY_VERIFY((entry = entryOf()));
    _mouseClickItem(entry);
    // Waits until the entry is gone, so that the closing list cannot take the next click and its
    // texts are not found by later searches.
    QTRY_VERIFY(!entryOf());
}

// Replaces the content of a field the way a user does: click, select everything, type, confirm
// with Return. The keys go to the window and from there to the item with the focus, so typing has
// to wait for the focus. Characters are sent as Latin-1, which is enough for the numbers used
// here.
void tst_ActuatorSetupPage::_typeInto(QQuickItem* field, const QString& text)
{
    QVERIFY(field);
    _mouseClickItem(field);
    QTRY_VERIFY(field->hasActiveFocus());
    QTest::keyClick(_app.window, Qt::Key_A, Qt::ControlModifier);
    for (const QChar c : text) {
        QTest::keyClick(_app.window, c.toLatin1());
    }
    QTest::keyClick(_app.window, Qt::Key_Return);
}

// Compares the whole text, so the padding blanks of a tab's label have to be given as well. The
// class is checked with inherits(), which also accepts types derived from it. Hidden items do not
// count, so nullptr also proves that a text is not on show.
QQuickItem* tst_ActuatorSetupPage::_visibleWithText(const char* className, const QString& text) const
{
    return qobject_cast<QQuickItem*>(FlyViewTest::findIf(_app.window, [className, &text](QObject* object) {
        auto* const item = qobject_cast<QQuickItem*>(object);
        return item && object->inherits(className) && item->isVisible() && object->property("text").toString() == text;
    }));
}

void tst_ActuatorSetupPage::_setSlider(const QString& name, double value)
{
    QObject* const slider = _find(name);
    QVERIFY2(slider, qPrintable(name));
    QVERIFY(QMetaObject::invokeMethod(slider, "setValue", Q_ARG(QVariant, value)));
}

void tst_ActuatorSetupPage::unassignedQuad_data()
{
    // The test runs once for each size, and the row's name becomes part of the picture's file
    // name, which keeps the two pictures apart.
    QTest::addColumn<QSize>("size");
    QTest::newRow("1920x1080") << QSize(1920, 1080);
    QTest::newRow("1280x800") << QSize(1280, 800);
}

void tst_ActuatorSetupPage::unassignedQuad()
{
    QFETCH(QSize, size);
    _app.window->resize(size);
    // The window system may apply a new size later than it was asked for, so the test waits for it
    // before the page is laid out.
    QTRY_COMPARE(_app.window->size(), size);
    Actuators* const actuators = _open(Functions(), QStringLiteral("PWM_MAIN_DIS2"));
    QVERIFY(actuators);

    // The cell of the missing parameter says so; nothing else is missing.
    QObject* const missing = FlyViewTest::findIf(_app.window, [](QObject* object) {
        auto* const item = qobject_cast<QQuickItem*>(object);
        return object->objectName() == QStringLiteral("paramNotAvailable") && item && item->isVisible();
    });
    QVERIFY(missing);
    QCOMPARE(missing->property("text").toString(), QStringLiteral("(Param not available)"));
    QVERIFY(missing->property("visible").toBool());
    // No motor has an output yet, so nothing can be tested.
    QVERIFY(actuators->hasUnsetRequiredFunctions());
    QVERIFY(_item(QStringLiteral("unsetFunctionsLabel"))->isVisible());
    QCOMPARE(_text(QStringLiteral("unsetFunctionsLabel")),
        QStringLiteral("One or more actuator still needs to be assigned to an output."));
    QVERIFY(_item(QStringLiteral("noTestOutputs"))->isVisible());
    QCOMPARE(_text(QStringLiteral("noTestOutputs")), QStringLiteral("Configure some outputs in order to test them."));
    QVERIFY(!_item(QStringLiteral("safetySwitch"))->isVisible());
    QVERIFY(_item(QStringLiteral("geometryImage"))->isVisible());
    QVERIFY(_item(QStringLiteral("identifyButton"))->isVisible());
    // Identification is offered although no motor has an output, because it can make the
    // assignment itself, as identificationFromThePage shows.
    QVERIFY(_item(QStringLiteral("identifyButton"))->isEnabled());
    QCOMPARE(_text(QStringLiteral("geometryTitle")), QStringLiteral("Geometry: Multirotor"));
    _shoot(QStringLiteral("actuators-unassigned-") + QString::fromLatin1(QTest::currentDataTag()));
}

void tst_ActuatorSetupPage::sliders()
{
    _app.window->resize(QSize(1920, 1080));
    // Motors on the first four main outputs, a servo on the fifth.
    Actuators* const actuators = _open({ { "PWM_MAIN_FUNC1", 101 }, { "PWM_MAIN_FUNC2", 102 },
        { "PWM_MAIN_FUNC3", 103 }, { "PWM_MAIN_FUNC4", 104 }, { "PWM_MAIN_FUNC5", 201 } });
    QVERIFY(actuators);
    QVERIFY(!actuators->hasUnsetRequiredFunctions());
    QVERIFY(!_item(QStringLiteral("unsetFunctionsLabel"))->isVisible());
    // Each channel names its function; the vehicle's parameter metadata lists none, the document does.
    const auto functionChoice = [this](const char* parameter) {
        return FlyViewTest::findIf(_app.window, [parameter](QObject* object) {
            const QVariant fact = object->property("fact");
            return object->inherits("QQuickComboBox") && fact.value<Fact*>()
                && fact.value<Fact*>()->name() == QLatin1String(parameter);
        });
    };
    // Looks the combo box up on each call and gives an empty string while it does not exist, so
    // the first comparison below can poll until the box is there and filled.
    const auto functionShown = [&functionChoice](const char* parameter) {
        QObject* const choice = functionChoice(parameter);
        return choice ? choice->property("currentText").toString() : QString();
    };
    QTRY_COMPARE(functionShown("PWM_MAIN_FUNC1"), actuators->mixer()->getSpecificLabelForFunction(101));
    QCOMPARE(functionShown("PWM_MAIN_FUNC5"), QStringLiteral("Servo 1"));
    QCOMPARE(functionShown("PWM_MAIN_FUNC6"), QStringLiteral("Disabled"));
    // Shown whole.
    for (const char* parameter : { "PWM_MAIN_FUNC1", "PWM_MAIN_FUNC6" }) {
        QObject* const text = functionChoice(parameter)->property("contentItem").value<QObject*>();
        QVERIFY2(text && !text->property("truncated").toBool(), parameter);
    }
    QVERIFY(FlyViewTest::toolBarShowsTelemetry(_app.window, _telemetry->state()));
    QCOMPARE(FlyViewTest::find(_app.window, QStringLiteral("flightModeIndicator"))->property("text").toString(),
        QStringLiteral("Position"));
    QCOMPARE(_text(QStringLiteral("safetySwitchLabel")), QStringLiteral("Propellers are removed - Enable sliders"));
    QVERIFY(!_item(QStringLiteral("sliderRow"))->isEnabled());
    // The sliders exist even while their row is disabled. Waiting for this one also lets the
    // picture that follows show the complete row.
    QTRY_VERIFY(_find(QStringLiteral("allMotorsSlider")));
    _shoot(QStringLiteral("actuators-quad-off"));

    _mouseClick(QStringLiteral("safetySwitch"));
    QCOMPARE(_text(QStringLiteral("safetySwitchLabel")), QStringLiteral("Careful: Actuator sliders are enabled"));
    QVERIFY(_item(QStringLiteral("sliderRow"))->isEnabled());
    // Live sliders lock the mixer and the identification, so the geometry cannot be changed and no
    // second source of motor commands can start in the meantime.
    QVERIFY(!_item(QStringLiteral("mixerBox"))->isEnabled());
    QVERIFY(!_item(QStringLiteral("identifyRow"))->isEnabled());

    // A motor slider starts in its off band; just under the range it snaps to the minimum and sends it.
    QObject* const motor = _find(QStringLiteral("actuatorSlider_0"));
    QVERIFY(motor);
    QCOMPARE(motor->property("value").toDouble(), -0.15);
    QVERIFY(!motor->property("sending").toBool());
    // The motor rests at -0.15 and its range begins at 0, so the middle of the off band is -0.075.
    // The value -0.05 lies above that and goes up to 0; the -0.1 used further down lies below it
    // and falls back to -0.15.
    _setSlider(QStringLiteral("actuatorSlider_0"), -0.05);
    QCOMPARE(motor->property("value").toDouble(), 0.0);
    QTRY_VERIFY(!actuatorTests(_connection->vehicle).isEmpty());
    mavlink_command_long_t first = actuatorTests(_connection->vehicle).first();
    // Parameter 1 is the output value, parameter 2 the timeout in seconds and parameter 5 the
    // output function with 1000 added: Motor 1 is function 101 and is sent as 1101.
    QCOMPARE(first.param1, 0.0f);
    QCOMPARE(first.param2, 1.0f);
    QCOMPARE(first.param5, 1101.0f);

    // Held, it sends again every 50 ms.
    _setSlider(QStringLiteral("actuatorSlider_0"), 0.3);
    QCOMPARE(_find(QStringLiteral("actuatorSlider_0"))
                 ->findChild<QObject*>(QStringLiteral("sendTimer"))
                 ->property("interval")
                 .toInt(),
        50);
    // Counts the commands to Motor 1 that carry one value. The comparison is fuzzy because the
    // slider works in doubles while the command holds floats. It suits values away from zero, for
    // which a relative tolerance makes sense.
    const auto countOf = [this](float value) {
        int count = 0;
        for (const mavlink_command_long_t& command : actuatorTests(_connection->vehicle)) {
            count += command.param5 == 1101.0f && qFuzzyCompare(command.param1, value) ? 1 : 0;
        }
        return count;
    };
    // Setting the value once could explain a single command, so four equal ones show that the
    // timer repeats it.
    QTRY_VERIFY(countOf(0.3f) >= 4);
    _shoot(QStringLiteral("actuators-quad-on"));

    // Deeper than half the band: off, which stops the motor and the slider.
    _connection->vehicle.clearReceived();
    _setSlider(QStringLiteral("actuatorSlider_0"), -0.1);
    QCOMPARE(motor->property("value").toDouble(), -0.15);
    QTRY_VERIFY(!motor->property("sending").toBool());
    // The macro evaluates its expression again on each try, so the lambda searches the commands
    // received up to then. A stop is NaN as the value with a timeout of 0. NaN is equal to
    // nothing, itself included, so it has to be found with isnan.
    QTRY_VERIFY([this] {
        for (const mavlink_command_long_t& command : actuatorTests(_connection->vehicle)) {
            if (command.param5 == 1101.0f && std::isnan(command.param1) && command.param2 == 0.0f) {
                return true;
            }
        }
        return false;
    }());

    // The all-motors slider moves the motors, not the servo.
    _setSlider(QStringLiteral("allMotorsSlider"), 0.4);
    for (int i = 0; i < 4; ++i) {
        QTRY_COMPARE(_find(QStringLiteral("actuatorSlider_%1").arg(i))->property("value").toDouble(), 0.4);
    }
    // The fifth slider belongs to the servo, whose resting value is 0 and not the -0.15 of a
    // motor's off band.
    QCOMPARE(_find(QStringLiteral("actuatorSlider_4"))->property("value").toDouble(), 0.0);
    QTRY_VERIFY(!_find(QStringLiteral("allMotorsSlider"))->property("sending").toBool());

    // Switching off stops every slider.
    _mouseClick(QStringLiteral("safetySwitch"));
    for (int i = 0; i < 4; ++i) {
        QObject* const slider = _find(QStringLiteral("actuatorSlider_%1").arg(i));
        // Checked without waiting: the sliders must be at rest by the time the click on the switch
        // has been handled, not some moments later.
        QVERIFY(!slider->property("sending").toBool());
        QCOMPARE(slider->property("value").toDouble(), -0.15);
    }
    QCOMPARE(_text(QStringLiteral("safetySwitchLabel")), QStringLiteral("Propellers are removed - Enable sliders"));
}

void tst_ActuatorSetupPage::identificationFromThePage()
{
    _app.window->resize(QSize(1920, 1080));
    Actuators* const actuators = _open(Functions());
    QVERIFY(actuators);
    actuators->motorAssignment()->setSpinDelays(30, 10);

    _click(QStringLiteral("identifyButton"));
    QObject* const question = _find(QStringLiteral("identifyDialog"));
    QTRY_VERIFY(question->property("opened").toBool());
    QCOMPARE(question->property("title").toString(), QStringLiteral("Motor Order Identification and Assignment"));
    QVERIFY(question->property("text").toString().contains(QStringLiteral("No motors are assigned yet.")));
    _shoot(QStringLiteral("actuators-identify-question"));
    _click(QStringLiteral("dialogButton_Yes"));
    QTRY_VERIFY(actuators->motorAssignmentActive());
    QTRY_VERIFY(_item(QStringLiteral("abortButton"))->isVisible());
    QVERIFY(_item(QStringLiteral("spinAgainButton"))->isVisible());
    QVERIFY(!_item(QStringLiteral("identifyButton"))->isVisible());
    QVERIFY(!_item(QStringLiteral("mixerBox"))->isEnabled());

    // Each spinning motor is clicked in the picture: 2, 0, 3, 1.
    QQuickItem* const picture = _item(QStringLiteral("geometryImage"));
    auto* const provider = GeometryImage::VehicleGeometryImageProvider::instance();
    // One rotor index for each turn, in the order of the spins. The motors are first placed in
    // order on the outputs, so turn n spins the one on output n, and clicking rotor r gives that
    // output the function 101 + r. Clicking 2, 0, 3, 1 therefore ends in 103, 101, 104, 102 on the
    // first four outputs. An order different from the initial one is needed to see that the clicks
    // decide.
    const int clicks[] = { 2, 0, 3, 1 };
    for (int turn = 1; turn <= 4; ++turn) {
        // The exact count shows that a motor is spun once per turn and that the next one waits for
        // the click.
        QTRY_COMPARE_WITH_TIMEOUT(actuatorTests(_connection->vehicle).count(), turn, 3000);
        QCOMPARE(actuatorTests(_connection->vehicle).last().param5, float(100 + turn + 1000));
        // A rotor that has been identified leaves the list of positions: four are on offer in the
        // first turn, then three, two and one.
        QTRY_COMPARE(provider->actuatorImagePositions().count(), 5 - turn);
        if (turn == 2) {
            _shoot(QStringLiteral("actuators-identifying"));
        }
        // A default point counts as null, so the check after the loop fails if the wanted rotor is
        // not among those still on offer.
        QPointF target;
        for (const auto& position : provider->actuatorImagePositions()) {
            if (position.index == clicks[turn - 1]) {
                target = position.position;
            }
        }
        QVERIFY(!target.isNull());
        // The provider gives positions in the coordinates of the picture, so they are mapped
        // through the picture item to reach the window.
        QTest::mouseClick(_app.window, Qt::LeftButton, Qt::NoModifier, picture->mapToScene(target).toPoint());
    }
    QTRY_VERIFY(!actuators->motorAssignmentActive());
    const std::pair<const char*, int> expected[] = { { "PWM_MAIN_FUNC1", 103 }, { "PWM_MAIN_FUNC2", 101 },
        { "PWM_MAIN_FUNC3", 104 }, { "PWM_MAIN_FUNC4", 102 } };
    for (const auto& [name, function] : expected) {
        QTRY_COMPARE(lastWrittenInt(_connection->vehicle, QLatin1String(name)), std::optional<int>(function));
    }
    QTRY_VERIFY(_item(QStringLiteral("identifyButton"))->isVisible());
    QTRY_VERIFY(!actuators->hasUnsetRequiredFunctions());
    QVERIFY(!_item(QStringLiteral("unsetFunctionsLabel"))->isVisible());
    _shoot(QStringLiteral("actuators-identified"));
}

// The tabs choose the output group the box shows; an action button's menu sends that action for the
// function chosen in it.
void tst_ActuatorSetupPage::outputTabsAndActions()
{
    _app.window->resize(QSize(1280, 800));
    Actuators* const actuators = _open({ { "PWM_MAIN_FUNC1", 101 }, { "PWM_MAIN_FUNC2", 102 },
        { "PWM_MAIN_FUNC3", 103 }, { "PWM_MAIN_FUNC4", 104 }, { "PWM_MAIN_FUNC5", 201 } });
    QVERIFY(actuators);
    // Made after _open, because that call creates the vehicle this object records and answers the
    // commands of.
    TestVehicleActuators answers(_connection->vehicle);

    QVERIFY(_visibleWithText("QQuickText", QStringLiteral("MAIN 1:")));
    _mouseClickItem(_visibleWithText("QQuickTabButton", QStringLiteral("   PWM AUX   ")));
    QTRY_COMPARE(actuators->selectedActuatorOutput()->label(), QStringLiteral("PWM AUX"));
    QTRY_VERIFY(_visibleWithText("QQuickText", QStringLiteral("AUX 1:")));
    QVERIFY(!_visibleWithText("QQuickText", QStringLiteral("MAIN 1:")));
    _shoot(QStringLiteral("actuators-aux-tab"));
    _mouseClickItem(_visibleWithText("QQuickTabButton", QStringLiteral("   PWM MAIN   ")));
    QTRY_COMPARE(actuators->selectedActuatorOutput()->label(), QStringLiteral("PWM MAIN"));
    QTRY_VERIFY(_visibleWithText("QQuickText", QStringLiteral("MAIN 1:")));

    // Below the fold at this size: the page scrolls to it, with a scroll bar that says there is more.
    QQuickItem* const page = _item(QStringLiteral("actuatorPage"));
    // Other scroll bars may exist in the window, so the search asks for the vertical one whose
    // parent is the page itself.
    auto* const bar = qobject_cast<QQuickItem*>(FlyViewTest::findIf(_app.window, [page](QObject* object) {
        auto* const item = qobject_cast<QQuickItem*>(object);
        return item && object->inherits("QQuickScrollBar") && item->parentItem() == page
            && object->property("orientation").toInt() == Qt::Vertical;
    }));
    QVERIFY(bar && bar->isVisible());
    // The size of a scroll bar is the visible share of the content. A value of 1 would mean that
    // the page fits and there is nothing to scroll to.
    QVERIFY(bar->property("size").toDouble() < 1.0);
    auto* const thumb = bar->property("contentItem").value<QQuickItem*>();
    QTRY_VERIFY(thumb && thumb->opacity() > 0.5);
    QVERIFY(_scrollIntoView(_item(QStringLiteral("actionButton_Beep"))));
    _shoot(QStringLiteral("actuators-scrolled"));
    // "Beep" is offered for the motors only; spin direction for every function of the subgroup.
    _mouseClick(QStringLiteral("actionButton_Beep"));
    QQuickItem* entry = nullptr;
    QTRY_VERIFY((entry = _visibleWithText("QQuickMenuItem", QStringLiteral("Motor 2"))));
    QVERIFY(!_visibleWithText("QQuickMenuItem", QStringLiteral("Servo 1")));
    // The menu opens at its button, not wherever the pointer last was.
    QQuickItem* const beepButton = _item(QStringLiteral("actionButton_Beep"));
    const QRectF buttonArea = beepButton->mapRectToScene(QRectF(0, 0, beepButton->width(), beepButton->height()));
    const QRectF entryArea = entry->mapRectToScene(QRectF(0, 0, entry->width(), entry->height()));
    // The limits are deliberately wide: less than one button width sideways and less than six
    // entry heights up or down. They leave the menu free to open above or below the button and
    // still catch one that opens elsewhere.
    QVERIFY2(std::abs(entryArea.left() - buttonArea.left()) < beepButton->width()
            && std::abs(entryArea.center().y() - buttonArea.center().y()) < 6 * entry->height(),
        qPrintable(QStringLiteral("entry at %1, %2").arg(entryArea.left()).arg(entryArea.top())));
    _shoot(QStringLiteral("actuators-beep-menu"));
    _mouseClickItem(entry);
    QTRY_COMPARE(answers.commandLongs(TestVehicleActuators::configureActuator).size(), 1);
    const TestVehicleCommands::Command beep
        = answers.commandLongs(TestVehicleActuators::configureActuator).first().command;
    QCOMPARE(beep.targetComponent, uint8_t(1));
    QCOMPARE(beep.params[0], 1.0f); // ACTUATOR_CONFIGURATION_BEEP
    // Motor 2 is function 102, sent with 1000 added as in the actuator tests.
    QCOMPARE(beep.params[4], 1102.0f);
    // The menu has to be closed before the next button is clicked; while open it could take that
    // click for itself.
    QTRY_VERIFY(!_visibleWithText("QQuickMenuItem", QStringLiteral("Motor 2")));

    _mouseClick(QStringLiteral("actionButton_Set Spin Direction 1"));
    QTRY_VERIFY((entry = _visibleWithText("QQuickMenuItem", QStringLiteral("Servo 1"))));
    _mouseClickItem(entry);
    // The record keeps the beep, so the second command makes two and is the last in the list.
    QTRY_COMPARE(answers.commandLongs(TestVehicleActuators::configureActuator).size(), 2);
    const TestVehicleCommands::Command spin
        = answers.commandLongs(TestVehicleActuators::configureActuator).last().command;
    QCOMPARE(spin.params[0], 4.0f); // ACTUATOR_CONFIGURATION_SPIN_DIRECTION1
    QCOMPARE(spin.params[4], 1201.0f);

    // While the sliders are live no action can be sent.
    _mouseClick(QStringLiteral("safetySwitch"));
    QTRY_VERIFY(!_item(QStringLiteral("actionButton_Beep"))->isEnabled());
}

// A test command the vehicle refuses: the operator reads why, the switch goes off and stays
// disabled, and the sliders are back at rest.
void tst_ActuatorSetupPage::refusedTestTurnsTheSwitchOff()
{
    _app.window->resize(QSize(1920, 1080));
    Actuators* const actuators = _open({ { "PWM_MAIN_FUNC1", 101 }, { "PWM_MAIN_FUNC2", 102 },
        { "PWM_MAIN_FUNC3", 103 }, { "PWM_MAIN_FUNC4", 104 }, { "PWM_MAIN_FUNC5", 201 } });
    QVERIFY(actuators);
    TestVehicleActuators answers(_connection->vehicle);
    // Set before the sliders are enabled, so that the very first test command already meets the
    // refusal.
    answers.setAnswer(TestVehicleActuators::actuatorTest, 2); // MAV_RESULT_DENIED

    _mouseClick(QStringLiteral("safetySwitch"));
    QTRY_VERIFY(_item(QStringLiteral("sliderRow"))->isEnabled());
    QObject* const servo = _find(QStringLiteral("actuatorSlider_4"));
    _pressSlider(QStringLiteral("actuatorSlider_4"), 0.5);
    // The slider shows where it was pressed, unless the refusal has already put it back at rest.
    QVERIFY(std::abs(servo->property("value").toDouble() - 0.5) < 0.05 || actuators->actuatorTest()->hadFailure());
    QTRY_VERIFY(!answers.commandLongs(TestVehicleActuators::actuatorTest).isEmpty());
    const TestVehicleCommands::Command sent = answers.commandLongs(TestVehicleActuators::actuatorTest).first().command;
    QCOMPARE(sent.params[4], 1201.0f);
    // The mouse can press whole pixels only, so the value sent may differ slightly from 0.5. The
    // same tolerance is used for the slider above.
    QVERIFY(std::abs(sent.params[0] - 0.5f) < 0.05f);

    QTRY_VERIFY(actuators->actuatorTest()->hadFailure());
    QTRY_VERIFY(_visibleWithText("QQuickText", QStringLiteral("Actuator test command denied")));
    QTRY_COMPARE(_item(QStringLiteral("safetySwitch"))->property("checked").toBool(), false);
    QVERIFY(!_item(QStringLiteral("safetySwitch"))->isEnabled());
    QCOMPARE(_text(QStringLiteral("safetySwitchLabel")), QStringLiteral("Propellers are removed - Enable sliders"));
    QVERIFY(!_item(QStringLiteral("sliderRow"))->isEnabled());
    QTRY_VERIFY(!servo->property("sending").toBool());
    // At rest a servo slider stands at 0, so the refusal has undone the 0.5 that was pressed.
    QCOMPARE(servo->property("value").toDouble(), 0.0);
    _shoot(QStringLiteral("actuators-test-denied"));
    // Nothing is sent after the refusal.
    const int count = int(answers.commandLongs(TestVehicleActuators::actuatorTest).size());
    // _mouseClick would fail here, since it insists on an enabled item. The raw click at the same
    // place shows that the disabled switch neither turns on nor causes another command.
    QTest::mouseClick(_app.window, Qt::LeftButton, Qt::NoModifier,
        _item(QStringLiteral("safetySwitch"))
            ->mapToScene(QPointF(_item(QStringLiteral("safetySwitch"))->width() / 2,
                _item(QStringLiteral("safetySwitch"))->height() / 2))
            .toPoint());
    QVERIFY(!_item(QStringLiteral("safetySwitch"))->property("checked").toBool());
    // Index 4 is the fifth slider, the servo on PWM_MAIN_FUNC5. Waiting for it to become inactive
    // gives a late command time to show up before the count is compared.
    QTRY_COMPARE(actuators->actuatorTest()->state(4), ActuatorTesting::ActuatorTest::State::NotActive);
    QCOMPARE(int(answers.commandLongs(TestVehicleActuators::actuatorTest).size()), count);
}

// Identification that cannot start says why in an error dialog; one that is aborted from its button
// ends, and the motors go back to the channels they had.
void tst_ActuatorSetupPage::identificationRefusedAndAborted()
{
    _app.window->resize(QSize(1280, 800));
    // Three of the four motors on the main outputs: not all assigned, none can be placed for them.
    Actuators* const actuators
        = _open({ { "PWM_MAIN_FUNC1", 101 }, { "PWM_MAIN_FUNC2", 102 }, { "PWM_MAIN_FUNC3", 103 } });
    QVERIFY(actuators);
    actuators->motorAssignment()->setSpinDelays(30, 10);
    _mouseClick(QStringLiteral("identifyButton"));
    QObject* const error = _find(QStringLiteral("identifyErrorDialog"));
    QTRY_VERIFY(error->property("opened").toBool());
    QCOMPARE(error->property("title").toString(), QStringLiteral("Error"));
    QCOMPARE(error->property("text").toString(),
        QStringLiteral("Not all motors are assigned yet. Either clear all existing assignments or assign all motors to "
                       "an output."));
    // The error takes the place of the question, so the operator cannot confirm a run that is not
    // possible.
    QVERIFY(!_find(QStringLiteral("identifyDialog"))->property("opened").toBool());
    _shoot(QStringLiteral("actuators-identify-refused"));
    _mouseClick(QStringLiteral("dialogButton_OK"));
    QTRY_VERIFY(!error->property("opened").toBool());
    QVERIFY(!actuators->motorAssignmentActive());

    // On the auxiliary outputs, where none is: the motors are put on its first channels.
    _mouseClickItem(_visibleWithText("QQuickTabButton", QStringLiteral("   PWM AUX   ")));
    QTRY_COMPARE(actuators->selectedActuatorOutput()->label(), QStringLiteral("PWM AUX"));
    // Cleared so that the writes checked below belong to this run. Without it an earlier write
    // could satisfy the checks after the abort.
    _connection->vehicle.clearReceived();
    _mouseClick(QStringLiteral("identifyButton"));
    QObject* const question = _find(QStringLiteral("identifyDialog"));
    QTRY_VERIFY(question->property("opened").toBool());
    QVERIFY(question->property("text").toString().contains(
        QStringLiteral("Motors are currently assigned to a different output.")));
    _mouseClick(QStringLiteral("dialogButton_Yes"));
    QTRY_VERIFY(actuators->motorAssignmentActive());
    // Waits for the fourth motor's assignment, and then for a test command, so that the abort hits
    // a run that has already changed the outputs and spun a motor.
    QTRY_COMPARE(lastWrittenInt(_connection->vehicle, QStringLiteral("PWM_AUX_FUNC4")), std::optional<int>(104));
    QTRY_VERIFY(!actuatorTests(_connection->vehicle).isEmpty());
    _mouseClick(QStringLiteral("abortButton"));
    QTRY_VERIFY(!actuators->motorAssignmentActive());
    // A value is found here only if it was written after the record was cleared. The main outputs
    // must thus have been written back to 101, 102 and 103 by the run, and the auxiliary ones
    // returned to 0.
    const std::pair<const char*, int> restored[] = { { "PWM_MAIN_FUNC1", 101 }, { "PWM_MAIN_FUNC2", 102 },
        { "PWM_MAIN_FUNC3", 103 }, { "PWM_AUX_FUNC1", 0 }, { "PWM_AUX_FUNC4", 0 } };
    for (const auto& [name, function] : restored) {
        QTRY_COMPARE(lastWrittenInt(_connection->vehicle, QLatin1String(name)), std::optional<int>(function));
    }
    auto* const provider = GeometryImage::VehicleGeometryImageProvider::instance();
    // The highlight marks motors in the picture. After an abort none may keep it, or the picture
    // would still point to a motor that is no longer being identified.
    QTRY_VERIFY(std::none_of(provider->actuators().cbegin(), provider->actuators().cend(),
        [](const ActuatorGeometry& entry) { return entry.highlight; }));
    QTRY_VERIFY(_item(QStringLiteral("identifyButton"))->isVisible());
    QVERIFY(_item(QStringLiteral("mixerBox"))->isEnabled());
}

// The setup page's "Advanced" box shows the advanced columns; a geometry the metadata has no mixer
// for leaves out the geometry, its picture and the identification.
void tst_ActuatorSetupPage::advancedColumnsAndNoGeometry()
{
    _app.window->resize(QSize(1920, 1080));
    Actuators* const actuators = _open(
        { { "PWM_MAIN_FUNC1", 101 }, { "PWM_MAIN_FUNC2", 102 }, { "PWM_MAIN_FUNC3", 103 }, { "PWM_MAIN_FUNC4", 104 } });
    QVERIFY(actuators);
    QVERIFY(_visibleWithText("QQuickText", QStringLiteral("Maximum")));
    QVERIFY(!_visibleWithText("QQuickText", QStringLiteral("Failsafe")));
    _mouseClick(QStringLiteral("setupPageAdvanced"));
    QTRY_VERIFY(_visibleWithText("QQuickText", QStringLiteral("Failsafe")));
    _shoot(QStringLiteral("actuators-advanced"));
    // The same box is clicked a second time to show that the column also disappears again, not
    // just that it can be added.
    _mouseClick(QStringLiteral("setupPageAdvanced"));
    QTRY_VERIFY(!_visibleWithText("QQuickText", QStringLiteral("Failsafe")));

    QVERIFY(_item(QStringLiteral("geometryTitle"))->isVisible());
    QVERIFY(_item(QStringLiteral("mixerBox"))->isVisible());
    QVERIFY(_item(QStringLiteral("geometryImage"))->isVisible());
    QVERIFY(_item(QStringLiteral("identifyRow"))->isVisible());
    // An airframe the metadata has no geometry for.
    auto* const vehicle = qobject_cast<Vehicle*>(actuators->parent());
    QVERIFY(vehicle);
    // The value is changed through the application's own parameter, as an editor would do it, so
    // the page has to react while it is open. -1 stands for the default component.
    vehicle->parameterManager()->getParameter(-1, QStringLiteral("CA_AIRFRAME"))->setRawValue(1);
    // The first check waits for the change to reach the page; the ones after it do not, because
    // the geometry's parts are expected to vanish together.
    QTRY_VERIFY(!_item(QStringLiteral("mixerBox"))->isVisible());
    QVERIFY(!_item(QStringLiteral("geometryTitle"))->isVisible());
    QVERIFY(!_item(QStringLiteral("geometryImage"))->isVisible());
    QVERIFY(!_item(QStringLiteral("identifyRow"))->isVisible());
    QVERIFY(!actuators->isMultirotor());
    // The outputs and the test stay.
    QVERIFY(_item(QStringLiteral("outputBox"))->isVisible());
    QVERIFY(_item(QStringLiteral("safetySwitch"))->isVisible());
    _shoot(QStringLiteral("actuators-no-geometry"));
}

// The mixer's own editors on the page: an axis preset writes the three axis parameters and hides
// them, "Custom" shows them again; a control surface's type decides, by the rule, which scale is
// shown and enabled and what the limits are.
void tst_ActuatorSetupPage::mixerPresetsAndRules()
{
    _app.window->resize(QSize(1920, 1080));
    Actuators* const actuators = _openWith(QStringLiteral("vtol.json"), addVtolParameters);
    QVERIFY(actuators);
    auto* const vehicle = qobject_cast<Vehicle*>(actuators->parent());
    QVERIFY(vehicle);
    ParameterManager* const parameters = vehicle->parameterManager();
    // Fetches the Fact by name from the default component. The editors on the page use the same
    // object, which is what lets _editorOf match by identity.
    const auto fact = [parameters](const char* name) { return parameters->getParameter(-1, QLatin1String(name)); };
    QCOMPARE(_text(QStringLiteral("geometryTitle")), QStringLiteral("Geometry: Standard VTOL"));

    // The first lift motor points up: its preset reads so and its axis cells are out of the way.
    auto* const lift = actuators->mixer()->groups()->objectAt<Mixer::MixerConfigGroup*>(0);
    auto* const firstMotor = lift->channels()->objectAt<Mixer::MixerChannel*>(0);
    Fact* preset = nullptr;
    for (int i = 0; i < firstMotor->configInstances()->count(); ++i) {
        auto* const cell = firstMotor->configInstances()->objectAt<Mixer::ChannelConfigInstance*>(i);
        // The preset cell is recognised by its choices and not by its position, so a change in the
        // order of the columns does not matter. Cells without a Fact are passed over.
        if (cell->fact() && cell->fact()->enumStrings().contains(QStringLiteral("Upwards"))) {
            preset = cell->fact();
        }
    }
    QVERIFY(preset);
    QQuickItem* presetBox = nullptr;
    QTRY_VERIFY((presetBox = _editorOf(preset)));
    QCOMPARE(presetBox->property("currentText").toString(), QStringLiteral("Upwards"));
    QVERIFY(!_editorOf(fact("CA_ROTOR0_AX")));
    QVERIFY(_editorOf(fact("CA_ROTOR0_PX")));
    _shoot(QStringLiteral("actuators-vtol"));

    _connection->vehicle.clearReceived();
    _choose(presetBox, QStringLiteral("Forwards"));
    // "Forwards" is the axis (1, 0, 0). Coming from (0, 0, -1), AX goes from 0 to 1 and AZ from -1
    // to 0, and these two changes must reach the vehicle.
    QTRY_COMPARE(lastWrittenFloat(_connection->vehicle, QStringLiteral("CA_ROTOR0_AX")), std::optional<float>(1.0f));
    QTRY_COMPARE(lastWrittenFloat(_connection->vehicle, QStringLiteral("CA_ROTOR0_AZ")), std::optional<float>(0.0f));
    QVERIFY(!_editorOf(fact("CA_ROTOR0_AX")));
    // The other motors keep theirs.
    QCOMPARE(lastWrittenFloat(_connection->vehicle, QStringLiteral("CA_ROTOR1_AZ")), std::optional<float>());

    // The editor is looked up again because the choice may have rebuilt the cells, and the old
    // pointer might then refer to an item that is gone.
    QTRY_VERIFY((presetBox = _editorOf(preset)));
    _choose(presetBox, QStringLiteral("Custom"));
    QQuickItem* axisX = nullptr;
    QTRY_VERIFY((axisX = _editorOf(fact("CA_ROTOR0_AX"))));
    // "Custom" shows the axis as the last preset left it, so X reads 1 from "Forwards", with three
    // decimals.
    QCOMPARE(axisX->property("text").toString(), QStringLiteral("1.000"));
    QVERIFY(_editorOf(fact("CA_ROTOR0_AY")) && _editorOf(fact("CA_ROTOR0_AZ")));

    // Type 1: the roll scale within -1..1, the pitch scale hidden.
    QVERIFY(_editorOf(fact("CA_SV_CS0_TRQ_R")));
    QVERIFY(!_editorOf(fact("CA_SV_CS0_TRQ_P")));
    _connection->vehicle.clearReceived();
    // 1.5 lies outside the limit of 1 for this type. The entry is brought to 1.0, and that value,
    // not the typed one, goes to the vehicle.
    _typeInto(_editorOf(fact("CA_SV_CS0_TRQ_R")), QStringLiteral("1.5"));
    QTRY_COMPARE(fact("CA_SV_CS0_TRQ_R")->rawValue().toFloat(), 1.0f);
    QTRY_COMPARE(lastWrittenFloat(_connection->vehicle, QStringLiteral("CA_SV_CS0_TRQ_R")), std::optional<float>(1.0f));

    // Type 3: both scales shown, the pitch scale disabled, the new type's defaults written.
    _typeInto(_editorOf(fact("CA_SV_CS0_TYPE")), QStringLiteral("3"));
    QQuickItem* pitch = nullptr;
    QTRY_VERIFY((pitch = _editorOf(fact("CA_SV_CS0_TRQ_P"))));
    QVERIFY(!pitch->isEnabled());
    QVERIFY(_editorOf(fact("CA_SV_CS0_TRQ_R"))->isEnabled());
    // The defaults replace what was there: the roll scale falls from 1 to 0 and the pitch scale
    // rises from 0 to 1. The pitch scale is written even though its editor is disabled, since the
    // rule sets it and not the operator.
    QTRY_COMPARE(lastWrittenFloat(_connection->vehicle, QStringLiteral("CA_SV_CS0_TRQ_R")), std::optional<float>(0.0f));
    QTRY_COMPARE(lastWrittenFloat(_connection->vehicle, QStringLiteral("CA_SV_CS0_TRQ_P")), std::optional<float>(1.0f));
    // The second surface is left as it was.
    QVERIFY(!_editorOf(fact("CA_SV_CS1_TRQ_P")));
    _shoot(QStringLiteral("actuators-vtol-rules"));
}

// This main function creates no application object, because boot() of the test's own application
// object has to provide it.
QTEST_APPLESS_MAIN(tst_ActuatorSetupPage)
#include "tst_ActuatorSetupPage.moc"
