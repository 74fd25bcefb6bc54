// A PX4 vehicle's setup pages and tool bar pages in the booted application's root window, against a
// scripted PX4 vehicle over UDP: the component buttons in their order, a compass calibration run
// from the sensors page through the firmware's status texts, the live slot of the mode switch, the
// power page, the failsafe controls of the PX4 tool bar pages (what they write, what they hide on a
// fixed-wing vehicle), the parameter editor as the operator clicks and types through it (a search, a
// value edited and acknowledged or refused, a save through the file dialog), and calibrations of the
// sensors and the radio started and cancelled.
// KVX_SCREENSHOT_DIR keeps the pictures.

#include "AppSettings.h"
#include "AutoPilotPlugin.h"
#include "FlyViewTestSupport.h"
#include "ParameterManager.h"
#include "SensorsComponentController.h"
#include "SettingsManager.h"
#include "TestVehicleCalibration.h"
#include "TestVehicleParameters.h"
#include "TestVehicleStreams.h"
#include "VehicleCommandQueue.h"
#include "VehicleTerrainAltitude.h"
#include "msgs/param_set.h"
#include "msgs/rc_channels.h"

#include <QtCore/QDir>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QColor>
#include <QtQuick/QQuickItem>
#include <QtTest/QtTest>
#include <algorithm>

#include <cmath>
#include <limits>

using FlyViewTest::VehicleConnection;

namespace {

// MAVLink id of PARAM_SET, the message the application sends to write a parameter. The tests count
// and decode messages under this id, and after clearReceived a count of 0 stands for "nothing was
// written".
constexpr int msgIdParamSet = 23;

// Fills the scripted vehicle's parameter table. It has to run before the vehicle connects, since
// the application downloads its values from here. Later checks lean on these numbers:
// GF_MAX_VER_DIST 120 makes the altitude limit start switched on, GF_MAX_HOR_DIST 0 makes the
// distance limit start switched off, and COM_DL_LOSS_T 10 is where the timeout slider starts.
void addParameters(TestVehicleParameters& parameters)
{
    // Channel numbers in the RC_MAP parameters count from 1, while the arrays of the RC messages
    // below count from 0: RC_MAP_FLTMODE 5 is c[4] and RC_MAP_KILL_SW 7 is c[6]. CAL_MAG0_ID 0 is
    // the uncalibrated compass that keeps setup incomplete. BAT1_N_CELLS 4 is looked for again in
    // the saved parameter file.
    const std::pair<const char*, int> integers[] = { { "SYS_AUTOSTART", 4001 }, { "SYS_AUTOCONFIG", 0 },
        { "COM_RC_IN_MODE", 0 }, { "RC_MAP_ROLL", 1 }, { "RC_MAP_PITCH", 2 }, { "RC_MAP_YAW", 4 },
        { "RC_MAP_THROTTLE", 3 }, { "RC_MAP_FLTMODE", 5 }, { "RC_MAP_KILL_SW", 7 }, { "CAL_GYRO0_ID", 1310988 },
        { "CAL_ACC0_ID", 1310988 }, { "CAL_MAG0_ID", 0 }, { "CAL_MAG_SIDES", 63 }, { "BAT1_SOURCE", 0 },
        { "BAT1_N_CELLS", 4 }, { "COM_FLTMODE1", 0 }, { "COM_FLTMODE2", 1 }, { "COM_FLTMODE3", 2 },
        { "COM_FLTMODE4", 10 }, { "COM_FLTMODE5", 5 }, { "COM_FLTMODE6", 4 }, { "NAV_DLL_ACT", 2 }, { "GF_ACTION", 1 },
        { "COM_LOW_BAT_ACT", 3 }, { "NAV_RCL_ACT", 2 }, { "CAL_MAG0_ROT", 0 }, { "SENS_BOARD_ROT", 0 },
        // What the fixed wing's sensors page reads.
        { "FW_ARSP_MODE", 0 }, { "CBRK_AIRSPD_CHK", 0 } };
    for (const auto& [name, value] : integers) {
        parameters.setInt(QLatin1String(name), value);
    }
    // Kept apart from the integers because these go through the other setter. A whole number here,
    // such as 10 or 60, becomes a float in the pair, so the table a parameter stands in decides
    // how it is stored.
    const std::pair<const char*, float> floats[] = { { "BAT1_V_CHARGED", 4.05f }, { "BAT1_V_EMPTY", 3.5f },
        { "COM_DL_LOSS_T", 10 }, { "RTL_RETURN_ALT", 60 }, { "MPC_LAND_SPEED", 0.7f }, { "GF_MAX_HOR_DIST", 0 },
        { "GF_MAX_VER_DIST", 120 }, { "BAT_LOW_THR", 0.15f }, { "BAT_CRIT_THR", 0.07f }, { "BAT_EMERGEN_THR", 0.05f } };
    for (const auto& [name, value] : floats) {
        parameters.set(QLatin1String(name), value);
    }
    // Eight channels, the same count the RC messages in this file announce. Each runs from 1000 to
    // 2000 with its centre at 1500, so a pulse of 1500 is a stick at rest and 1800 lies at 80 % of
    // the range.
    for (int n = 1; n <= 8; n++) {
        parameters.setInt(QStringLiteral("RC%1_MIN").arg(n), 1000);
        parameters.setInt(QStringLiteral("RC%1_MAX").arg(n), 2000);
        parameters.setInt(QStringLiteral("RC%1_TRIM").arg(n), 1500);
        parameters.setInt(QStringLiteral("RC%1_REV").arg(n), 1);
        parameters.setInt(QStringLiteral("RC%1_DZ").arg(n), 10);
    }
}

} // namespace

// Qt Test calls init, the test and cleanup for each data row, while one booted application serves
// them all. A test fills the scripted vehicle, connects it, works the pages, then looks at both
// ends: properties of QML objects found by objectName, and messages or commands the vehicle
// received. Nearly everything in between is asynchronous, so a QTRY check waits for the last
// effect of a step and plain checks follow it. Buttons are worked either by invoking their signal,
// which ignores what covers them, or by a real mouse click, which does not.
class tst_PX4SetupView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void setupPages_data();
    void setupPages();
    void toolbarPages_data();
    void toolbarPages();
    // The same two window sizes as setupPages, so a size added there is run by both tests.
    void operatorPages_data() { setupPages_data(); }
    void operatorPages();
    void parameterSearchAndEdit_data();
    void parameterSearchAndEdit();
    void parameterSavedThroughTheFileDialog();
    void parameterSaveDialogInAFolderWithAHash();
    void sensorsCalibrationCancelled();
    void radioCalibrationStartedAndCancelled();

private:
    Vehicle* _connect(uint8_t vehicleType);
    // A failed QVERIFY in a helper returns from the helper alone. The test is marked as failed,
    // but the calling function goes on with its next line; this holds for _open, _mouseClick and
    // _typeInto as well.
    void _shoot(const QString& name) { QVERIFY(FlyViewTest::shoot(_app.window, name)); }
    void _closePopups() { FlyViewTest::closePopups(_app.window); }
    // A null result is meaningful: some tests wait until an object appears, and others check that
    // there is none, as for a fifth motor button on a quadrotor.
    QObject* _find(const QString& name) const { return FlyViewTest::find(_app.window, name); }
    void _open(const QString& component);
    // A press and release at the item's centre, as the operator clicks.
    void _mouseClick(QQuickItem* item);
    void _typeInto(QQuickItem* field, const QString& text);
    // A shown button with that text below the object (a dialog and what it holds).
    static QQuickItem* _button(QObject* under, const QString& text);
    // The drawn file or folder dialog (Qt's own quick implementation) that is open.
    QObject* _openDialogImpl(const char* className) const;
    void _openParameterEditor();
    // The parameter's row in the editor's list.
    QQuickItem* _parameterRow(const QString& name) const;
    QList<std::pair<QString, float>> _paramSets() const;

    // Declared before the connection and the calibration, so that it is destroyed after them.
    FlyViewTest::App _app;
    // The link and the scripted vehicle of the running test. It is null between tests, and a new
    // one is made for each data row, so parameters and received messages do not carry over.
    std::unique_ptr<VehicleConnection> _connection;
    // Plays the vehicle's side of calibrations and is built on the vehicle inside _connection. It
    // therefore has to go first, which both the declaration order and the explicit resets see to.
    std::unique_ptr<TestVehicleCalibration> _calibration;
};

// Runs once, before the first test. The terrain service is switched off ahead of the boot, so the
// setting is in force before a vehicle can exist. If the boot fails, Qt Test runs none of the test
// functions.
void tst_PX4SetupView::initTestCase()
{
    VehicleTerrainAltitude::setTerrainServiceEnabled(false);
    QVERIFY(_app.boot());
}

// Normally cleanup has emptied both pointers already, and resetting a null pointer does nothing.
// The order still counts: calibration before the vehicle it uses, and both before the application
// shuts down.
void tst_PX4SetupView::cleanupTestCase()
{
    _calibration.reset();
    _connection.reset();
    _app.shutDown();
}

// Qt Test forgets these patterns at the end of each test function, so they are set here and not
// once in initTestCase. The anchor limits the rule to messages that begin with a resource URL:
// "qrc:/Page.qml:12: TypeError" fails the test, while a warning from C++ code without that prefix
// does not.
void tst_PX4SetupView::init()
{
    // The pages load and run without a QML warning.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("^qrc:/")));
}

// Runs after a failed test too, so it makes no assumption about how far the test got. Popups are
// closed while the vehicle is still there, then the calibration and its vehicle go. The wait lets
// the application drop the vehicle before the next test connects another, and the last call leaves
// the window on the fly view.
void tst_PX4SetupView::cleanup()
{
    _closePopups();
    _calibration.reset();
    _connection.reset();
    QVERIFY(FlyViewTest::waitForNoVehicles());
    QMetaObject::invokeMethod(_app.window, "showFlyView");
}

// Connects a scripted vehicle of the given MAVLink type, 2 for a quadrotor and 1 for a fixed wing,
// and returns it once its parameters are loaded. Type and parameters are set before connect
// because the application takes them up while connecting. Null means that the connection failed or
// the parameters did not arrive within 10 seconds; callers check it with QVERIFY.
Vehicle* tst_PX4SetupView::_connect(uint8_t vehicleType)
{
    _connection = std::make_unique<VehicleConnection>(FlyViewTest::freshSystemId());
    _connection->vehicle.setVehicleType(vehicleType);
    _calibration = std::make_unique<TestVehicleCalibration>(_connection->vehicle);
    _calibration->setIntervalMsecs(20);
    addParameters(_connection->vehicle.parameters());
    Vehicle* const vehicle = _connection->connect(QStringLiteral("PX4 setup link"));
    if (!vehicle) {
        return nullptr;
    }
    vehicle->parameterManager()->refreshallParameters(0);
    // qWaitFor is used and not QTRY_VERIFY, since the macro leaves the function with a bare
    // return, which does not compile where a pointer has to be returned.
    if (!QTest::qWaitFor([vehicle] { return vehicle->parameterManager()->parametersReady(); }, 10000)) {
        return nullptr;
    }
    return vehicle;
}

// Opens a setup page by the name that is both the end of the button's objectName and the start of
// the page title: "Power" clicks setupButton_Power and waits for "Power Config". Without that wait
// the caller could look for objects of a page that is not loaded yet.
void tst_PX4SetupView::_open(const QString& component)
{
    QQuickItem* const button = FlyViewTest::findItem(_app.window, QStringLiteral("setupButton_") + component);
    QVERIFY2(button && button->isVisible(), qPrintable(component));
    // Invokes the signal through the meta-object, so neither the button's position nor a popup
    // above it plays a part. invokeMethod returns false if the object has no such signal, which
    // would fail here.
    QVERIFY(QMetaObject::invokeMethod(button, "clicked"));
    QTRY_COMPARE(
        _find(QStringLiteral("setupPageTitle"))->property("text").toString(), component + QStringLiteral(" Config"));
}

// Takes the real input path: the event goes to whatever lies at that point, so an open message or
// a moving popup would receive the click in the item's place. A null item fails at once, while a
// hidden or disabled one is given time to become usable.
void tst_PX4SetupView::_mouseClick(QQuickItem* item)
{
    QVERIFY(item);
    QTRY_VERIFY(item->isVisible() && item->isEnabled());
    // Test events are placed in window coordinates, hence the mapping from the item. An item of 80
    // by 40 whose corner lies at (100, 200) in the scene is clicked at (140, 220).
    QTest::mouseClick(_app.window, Qt::LeftButton, Qt::NoModifier,
        item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
}

// Replaces the field's text. The click brings the focus, and the keys are sent to the window, so
// they would go astray if the focus were not waited for. No Enter is sent: a caller that needs the
// text committed does that itself.
void tst_PX4SetupView::_typeInto(QQuickItem* field, const QString& text)
{
    _mouseClick(field);
    QTRY_VERIFY(field->hasActiveFocus());
    // Selects what the field holds, so the first typed character replaces it. Without this, typing
    // 0.45 into a field showing 0.3 would mix the two numbers.
    QTest::keyClick(_app.window, Qt::Key_A, Qt::ControlModifier);
    for (const QChar c : text) {
        // Keys are sent as Latin-1 characters, so the text has to stay within that range.
        QTest::keyClick(_app.window, c.toLatin1());
    }
}

// Walks the QObject children of the given object and returns the first visible button whose text
// matches exactly, or null. It does not wait, so the dialog has to be open before the call. The
// class check keeps out labels that carry the same words.
QQuickItem* tst_PX4SetupView::_button(QObject* under, const QString& text)
{
    const QList<QQuickItem*> items = under->findChildren<QQuickItem*>();
    for (QQuickItem* item : items) {
        if (item->inherits("QQuickAbstractButton") && item->property("text").toString() == text && item->isVisible()) {
            return item;
        }
    }
    return nullptr;
}

// The class is compared by name because Qt's dialog implementation has no public header. Requiring
// "opened" skips a dialog that exists but is closed. The result is null until one is open, so
// callers repeat the call inside QTRY_VERIFY.
QObject* tst_PX4SetupView::_openDialogImpl(const char* className) const
{
    return FlyViewTest::findIf(_app.window,
        [className](QObject* object) { return object->inherits(className) && object->property("opened").toBool(); });
}

// _open does not fit here: this button's objectName ends in a lower-case "parameters", and what
// shows that the editor is ready is its list, not a page title.
void tst_PX4SetupView::_openParameterEditor()
{
    _mouseClick(FlyViewTest::findItem(_app.window, QStringLiteral("setupButton_parameters")));
    QTRY_VERIFY(_find(QStringLiteral("parameterList")));
}

// Rows share the objectName "parameter", so a row is told apart by the name of the object it
// displays. That pointer is tested before it is read, because a row may hold none. Null means no
// visible row shows the parameter, which can also be due to scrolling; the caller narrows the list
// first.
QQuickItem* tst_PX4SetupView::_parameterRow(const QString& name) const
{
    return qobject_cast<QQuickItem*>(FlyViewTest::findIf(_app.window, [&name](QObject* object) {
        auto* const row = qobject_cast<QQuickItem*>(object);
        return row && row->objectName() == QLatin1String("parameter") && row->isVisible()
            && qvariant_cast<QObject*>(row->property("object"))
            && qvariant_cast<QObject*>(row->property("object"))->property("name").toString() == name;
    }));
}

// Decodes the writes received since the last clearReceived, in the order they arrived. The same
// name can appear several times, so first and last are different questions: the edit test looks at
// the first write, the tool bar test at the latest one for a name.
QList<std::pair<QString, float>> tst_PX4SetupView::_paramSets() const
{
    QList<std::pair<QString, float>> sets;
    for (const auto& received : _connection->vehicle.receivedOf(msgIdParamSet)) {
        mavlink_param_set_t set {};
        mavlink_decode_param_set(&received.message, &set);
        // MAVLink gives a parameter name 16 bytes and leaves out the terminating zero when the
        // name fills them. The bounded length stops at 16 in that case, where a plain string
        // conversion would read on into the next field.
        sets.append({ QString::fromLatin1(set.param_id, int(qstrnlen(set.param_id, 16))), set.param_value });
    }
    return sets;
}

// The row names also end up in the picture names, so two sizes do not overwrite each other's
// pictures.
void tst_PX4SetupView::setupPages_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("1920x1080") << QSize(1920, 1080);
    QTest::newRow("1280x800") << QSize(1280, 800);
}

void tst_PX4SetupView::setupPages()
{
    QFETCH(QSize, size);
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    _app.window->resize(size);
    // The window system applies a new size later. The test goes on only when the window has it, so
    // that layout and pictures belong to this row.
    QTRY_COMPARE(_app.window->size(), size);

    Vehicle* const vehicle = _connect(2);
    QVERIFY(vehicle);
    // The compass is not calibrated: the plug-in asks for setup, and the window shows it.
    QVERIFY(!vehicle->autopilotPlugin()->setupComplete());
    QTRY_VERIFY(_find(QStringLiteral("setupView"))->property("visible").toBool());
    _closePopups();
    // The names are the ones _open takes. Passing the name as the failure message tells which
    // button is missing or hidden.
    for (const char* name : { "Airframe", "Sensors", "Radio", "Flight Modes", "Power", "Safety", "PID Tuning" }) {
        QQuickItem* button = FlyViewTest::findItem(_app.window, QStringLiteral("setupButton_") + QLatin1String(name));
        QVERIFY2(button && button->isVisible(), name);
    }
    QTRY_VERIFY(_find(QStringLiteral("summaryTile_Sensors")));
    _shoot(QStringLiteral("px4-summary-") + tag);

    // A compass calibration as the firmware reports it, the front side in progress.
    _open(QStringLiteral("Sensors"));
    // Set before the click, since the click is what makes the vehicle play it. The lines take the
    // down side from detected to done, set the progress to 30 and detect the front side. There is
    // no closing line, so the page stays in mid-calibration for the checks and the picture.
    _calibration->setScript(TestVehicleCalibration::Mag,
        { "[cal] calibration started: 2 mag", "[cal] down orientation detected",
            "[cal] down side done, rotate to a different side", "[cal] progress <30>",
            "[cal] front orientation detected" });
    QVERIFY(QMetaObject::invokeMethod(_find(QStringLiteral("compassButton")), "clicked"));
    // Waits for the effect of the script's last line, the front side, which the page shows as nose
    // down. The earlier lines have been handled by then, so the checks that follow need no
    // waiting. While a compass side is being turned its text is "Rotate"; the accelerometer test
    // sees "In Progress" at the same stage.
    QTRY_COMPARE(_find(QStringLiteral("sideNoseDown"))->property("stateText").toString(), QStringLiteral("Rotate"));
    QCOMPARE(_find(QStringLiteral("sideDown"))->property("stateText").toString(), QStringLiteral("Completed"));
    QCOMPARE(_find(QStringLiteral("sideLeft"))->property("stateText").toString(), QStringLiteral("Incomplete"));
    QVERIFY(_find(QStringLiteral("orientationArea"))->property("visible").toBool());
    // While a calibration runs, another cannot be started, and cancelling is the way out. Both
    // buttons swap back when it ends.
    QVERIFY(!_find(QStringLiteral("compassButton"))->property("enabled").toBool());
    QVERIFY(_find(QStringLiteral("cancelButton"))->property("enabled").toBool());
    // The firmware reports whole percent and the bar takes a fraction: "progress <30>" becomes
    // 0.3.
    QCOMPARE(_find(QStringLiteral("calibrationProgress"))->property("value").toFloat(), 0.3f);
    QVERIFY(_find(QStringLiteral("statusLog"))
                ->property("text")
                .toString()
                .contains(QStringLiteral("[cal] front orientation detected")));
    _shoot(QStringLiteral("px4-sensors-compass-") + tag);

    // Sent by hand and not as part of the script, so the end comes only after the running state
    // has been checked and photographed. The page then trades the sides for the orientation
    // settings again.
    _calibration->sendStatusText(QStringLiteral("[cal] calibration done: 2 mag"));
    QTRY_VERIFY(_find(QStringLiteral("orientationSettings"))->property("visible").toBool());
    QVERIFY(_find(QStringLiteral("compassButton"))->property("enabled").toBool());
    _shoot(QStringLiteral("px4-sensors-done-") + tag);

    // The mode switch in its fifth slot.
    _open(QStringLiteral("Flight Modes"));
    {
        // The message has 18 channel fields whatever the number in use, so all of them are filled,
        // with the centre value first. c[4] is the mode channel: 1800 lies 0.8 of the way from
        // 1000 to 2000, and with one equal share for each of the six COM_FLTMODE parameters that
        // is 4.8 shares, inside the fifth. c[6] is the channel mapped to the kill switch.
        uint16_t c[18];
        std::fill(std::begin(c), std::end(c), uint16_t(1500));
        c[4] = 1800;
        c[6] = 1900;
        _connection->vehicle.send(mavlink_pack_rc_channels, uint32_t(0), uint8_t(8), c[0], c[1], c[2], c[3], c[4], c[5],
            c[6], c[7], c[8], c[9], c[10], c[11], c[12], c[13], c[14], c[15], c[16], c[17], uint8_t(255));
    }
    QTRY_VERIFY(_find(QStringLiteral("flightModeSlot5"))->property("active").toBool());
    // The neighbouring slot is checked too, since a page that lit up more than one slot would pass
    // the check before this.
    QVERIFY(!_find(QStringLiteral("flightModeSlot4"))->property("active").toBool());
    _shoot(QStringLiteral("px4-flightmodes-") + tag);

    _open(QStringLiteral("Power"));
    // The firmware's failure text is not shown as it stands: the page turns "Disconnect battery
    // and try again" into its own sentence, and a part of that sentence is what the test waits
    // for.
    _calibration->setScript(TestVehicleCalibration::Esc,
        { "[cal] calibration started: 2 esc", "[cal] calibration failed: Disconnect battery and try again" });
    QVERIFY(QMetaObject::invokeMethod(_find(QStringLiteral("escCalibrateButton")), "clicked"));
    QTRY_VERIFY(_find(QStringLiteral("powerStatus"))
                    ->property("text")
                    .toString()
                    .contains(QStringLiteral("You must disconnect the battery")));
    _shoot(QStringLiteral("px4-power-") + tag);

    // The last two pages have no checks of their own. They pass if the title changes and no QML
    // warning appears while they load, as init demands.
    _open(QStringLiteral("Safety"));
    _shoot(QStringLiteral("px4-safety-") + tag);
    _open(QStringLiteral("PID Tuning"));
    _shoot(QStringLiteral("px4-tuning-") + tag);
}

// landRateShown is the expectation for the descent rate setting, which the page offers to the
// quadrotor and hides from the fixed wing. The remaining steps are the same for both rows.
void tst_PX4SetupView::toolbarPages_data()
{
    QTest::addColumn<int>("vehicleType");
    QTest::addColumn<bool>("landRateShown");
    QTest::newRow("quadrotor") << 2 << true;
    QTest::newRow("fixed wing") << 1 << false;
}

void tst_PX4SetupView::toolbarPages()
{
    QFETCH(int, vehicleType);
    QFETCH(bool, landRateShown);
    // The row name "fixed wing" contains a space, which is replaced so that the picture names have
    // none.
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
    _app.window->resize(QSize(1280, 800));

    Vehicle* const vehicle = _connect(uint8_t(vehicleType));
    QVERIFY(vehicle);
    _closePopups();
    // With an uncalibrated compass, connecting brings up Vehicle Setup, so the test goes back to
    // the fly view before it uses the tool bar.
    QMetaObject::invokeMethod(_app.window, "showFlyView");

    // The flight-mode page: the return altitude, and the descent rate only where the vehicle lands so.
    QTRY_VERIFY(_find(QStringLiteral("flightModeIndicator")));
    QVERIFY(QMetaObject::invokeMethod(_find(QStringLiteral("flightModeIndicator")), "clicked"));
    QTRY_VERIFY(_find(QStringLiteral("px4FlightModeSettings")));
    QVERIFY(_find(QStringLiteral("rtlAltitude"))->property("visible").toBool());
    QCOMPARE(_find(QStringLiteral("landDescentRate"))->property("visible").toBool(), landRateShown);
    // Both boxes are derived from the parameters: a limit of 120 reads as on, a limit of 0 as off.
    QVERIFY(_find(QStringLiteral("geofenceMaxAltitudeCheck"))->property("checked").toBool());
    QVERIFY(!_find(QStringLiteral("geofenceMaxDistanceCheck"))->property("checked").toBool());
    _shoot(QStringLiteral("px4-toolbar-flightmode-") + tag);

    // A limit switched off stores 0, and switched on again gets back the value it had; one that had
    // none gets the slider's upper end.
    const auto lastSet = [this](const QString& name) {
        float value = std::numeric_limits<float>::quiet_NaN();
        for (const auto& [setName, setValue] : _paramSets()) {
            if (setName == name) {
                value = setValue;
            }
        }
        return value;
    };
    // The objectName alone does not settle it: the wanted object also has to expose its inner
    // slider as a property, which is read further down for the end of the range.
    const auto sliderOf = [this](const QString& name) {
        return qobject_cast<QQuickItem*>(FlyViewTest::findIf(_app.window, [&name](QObject* object) {
            return object->objectName() == name && qvariant_cast<QObject*>(object->property("slider"));
        }));
    };
    auto* const altitudeCheck = qobject_cast<QQuickItem*>(_find(QStringLiteral("geofenceMaxAltitudeCheck")));
    QQuickItem* const altitudeSlider = sliderOf(QStringLiteral("geofenceMaxAltitude"));
    QVERIFY(altitudeSlider && altitudeSlider->isVisible());
    // Drops the writes seen so far, so that the values found from here on come from these clicks.
    // It is not repeated between the clicks because lastSet looks at the newest write.
    _connection->vehicle.clearReceived();
    _mouseClick(altitudeCheck);
    QTRY_COMPARE(lastSet(QStringLiteral("GF_MAX_VER_DIST")), 0.0f);
    QTRY_VERIFY(!altitudeSlider->isVisible());
    // Nothing types a number here, so the 120 must have been remembered when the limit was
    // switched off, although the parameter itself held 0 in between.
    _mouseClick(altitudeCheck);
    QTRY_COMPARE(lastSet(QStringLiteral("GF_MAX_VER_DIST")), 120.0f);
    QTRY_VERIFY(altitudeSlider->isVisible());
    auto* const distanceCheck = qobject_cast<QQuickItem*>(_find(QStringLiteral("geofenceMaxDistanceCheck")));
    QQuickItem* const distanceSlider = sliderOf(QStringLiteral("geofenceMaxDistance"));
    QVERIFY(distanceSlider && !distanceSlider->isVisible());
    // The expected value is read from the slider and not written down here, so a change of its
    // range does not break the test. It has to be above 0, because 0 would mean that the limit is
    // still off.
    const double distanceEnd = qvariant_cast<QObject*>(distanceSlider->property("slider"))->property("to").toDouble();
    QVERIFY(distanceEnd > 0);
    _mouseClick(distanceCheck);
    QTRY_COMPARE(lastSet(QStringLiteral("GF_MAX_HOR_DIST")), float(distanceEnd));
    QTRY_VERIFY(distanceSlider->isVisible());
    // A vehicle that keeps its limit: the box shows the limit on again, as the vehicle has it.
    _connection->vehicle.parameters().setKeptValue(QStringLiteral("GF_MAX_VER_DIST"), 120);
    _mouseClick(altitudeCheck);
    // The write is waited for first. The fact held 120 before the click as well, so looking at it
    // straight away could succeed without the refused write having been made.
    QTRY_COMPARE(lastSet(QStringLiteral("GF_MAX_VER_DIST")), 0.0f);
    QTRY_COMPARE(vehicle->parameterManager()->getParameter(-1, QStringLiteral("GF_MAX_VER_DIST"))->rawValue().toDouble(),
        120.0);
    QTRY_VERIFY(altitudeCheck->property("checked").toBool());
    QVERIFY(altitudeSlider->isVisible());
    _closePopups();

    QVERIFY(QMetaObject::invokeMethod(_find(QStringLiteral("batteryIndicator")), "clicked"));
    QTRY_VERIFY(_find(QStringLiteral("px4BatterySettings")));
    QVERIFY(_find(QStringLiteral("warningLevel"))->property("visible").toBool());
    _shoot(QStringLiteral("px4-toolbar-battery-") + tag);
    _closePopups();

    // "Configure" in either drop-down opens its component's page in Vehicle Setup.
    for (const auto& [indicator, button, title] :
        { std::tuple { "flightModeIndicator", "flightModeConfigure", "Flight Modes Config" },
            std::tuple { "batteryIndicator", "batteryConfigure", "Power Config" } }) {
        // Each round starts from the fly view, because the click on "Configure" has just left it
        // for Vehicle Setup.
        QMetaObject::invokeMethod(_app.window, "showFlyView");
        QVERIFY(QMetaObject::invokeMethod(_find(QLatin1String(indicator)), "clicked"));
        QQuickItem* configure = nullptr;
        // The assignment sits inside the condition, so the lookup is repeated at each try and the
        // pointer of the successful one is kept. The item has to be visible too, as the drop-down
        // may build it before showing it.
        QTRY_VERIFY((configure = qobject_cast<QQuickItem*>(_find(QLatin1String(button)))) && configure->isVisible());
        // The next click aims at a point computed once, so the drop-down is given time to come to
        // rest before that.
        FlyViewTest::settle(_app.window, 1, 100);
        _mouseClick(configure);
        QTRY_VERIFY(_find(QStringLiteral("setupView"))->property("visible").toBool());
        // The title object is tested for null within the condition, since the page may not have
        // created it at the first try.
        QTRY_VERIFY(_find(QStringLiteral("setupPageTitle"))
            && _find(QStringLiteral("setupPageTitle"))->property("text").toString() == QLatin1String(title));
        _closePopups();
    }
    QMetaObject::invokeMethod(_app.window, "showFlyView");

    // The main status page: moving "Loss Timeout" writes COM_DL_LOSS_T.
    QVERIFY(QMetaObject::invokeMethod(_find(QStringLiteral("mainStatusIndicator")), "clicked"));
    QTRY_VERIFY(_find(QStringLiteral("px4DataLinkSettings")));
    QObject* const slider = _find(QStringLiteral("lossTimeoutSlider"));
    QVERIFY(slider);
    // Shows that the slider took its position from COM_DL_LOSS_T. Moving it to 25 is then a real
    // change and not a repeat of the same value.
    QCOMPARE(slider->property("value").toDouble(), 10.0);
    _connection->vehicle.clearReceived();
    slider->setProperty("value", 25.0);
    // Setting "value" from code does not emit the slider's "moved", which belongs to a user's
    // drag. The page writes on that signal, so the test emits it itself.
    QVERIFY(QMetaObject::invokeMethod(slider, "moved"));
    QTRY_VERIFY(_connection->vehicle.receivedCount(msgIdParamSet) > 0);
    mavlink_param_set_t set {};
    mavlink_decode_param_set(&_connection->vehicle.receivedOf(msgIdParamSet).last().message, &set);
    QCOMPARE(QString::fromLatin1(set.param_id, int(qstrnlen(set.param_id, 16))), QStringLiteral("COM_DL_LOSS_T"));
    QCOMPARE(set.param_value, 25.0f);
    _shoot(QStringLiteral("px4-toolbar-status-") + tag);
}

// The pages an operator reaches for with a vehicle that has a custom airframe: the motor test, the
// airframe reset (asked first), the battery fields, a gyro calibration the vehicle never starts, the
// parameter editor's reset (asked readably) and AutoTune in flight.
void tst_PX4SetupView::operatorPages()
{
    QFETCH(QSize, size);
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    _app.window->resize(size);
    QTRY_COMPARE(_app.window->size(), size);
    // Shortens the time the sensors page waits for a calibration to start, so the silent gyro
    // calibration below is given up soon. The setting is static and stays in force for the tests
    // that follow.
    SensorsComponentController::setStartWaitMsecs(300);

    // Connects by hand and not through _connect, because the airframe number has to be replaced
    // after addParameters has set 4001 and before the application reads it. No vehicle type is
    // set, so the scripted vehicle's own default applies.
    _connection = std::make_unique<VehicleConnection>(FlyViewTest::freshSystemId());
    _calibration = std::make_unique<TestVehicleCalibration>(_connection->vehicle);
    _calibration->setIntervalMsecs(20);
    addParameters(_connection->vehicle.parameters());
    // An airframe number no catalogue entry has: the page offers the reset.
    _connection->vehicle.parameters().setInt(QStringLiteral("SYS_AUTOSTART"), 1234567);
    Vehicle* const vehicle = _connection->connect(QStringLiteral("PX4 operator link"));
    QVERIFY(vehicle);
    vehicle->parameterManager()->refreshallParameters(0);
    QTRY_VERIFY_WITH_TIMEOUT(vehicle->parameterManager()->parametersReady(), 10000);
    QTRY_VERIFY(_find(QStringLiteral("setupView"))->property("visible").toBool());
    _closePopups();

    // Motors: a test page with one button per motor of the quadrotor; a press spins that motor.
    _open(QStringLiteral("Motors"));
    QTRY_VERIFY(_find(QStringLiteral("motorTestButton_4")));
    // The number of buttons follows the airframe's motors, so a quadrotor has a fourth and no
    // fifth. They are disabled until the enable switch is on, which guards against starting a
    // motor by a stray click.
    QVERIFY(!_find(QStringLiteral("motorTestButton_5")));
    QVERIFY(!_find(QStringLiteral("motorTestButton_1"))->property("enabled").toBool());
    _find(QStringLiteral("motorTestEnable"))->setProperty("checked", true);
    QTRY_VERIFY(_find(QStringLiteral("motorTestButton_1"))->property("enabled").toBool());
    _shoot(QStringLiteral("px4-motors-") + tag);
    QVERIFY(QMetaObject::invokeMethod(_find(QStringLiteral("motorTestButton_2")), "clicked"));
    QTRY_VERIFY(_connection->vehicle.commands().receivedCount(209) == 1); // MAV_CMD_DO_MOTOR_TEST
    // Takes the newest matching command out of the whole list, since the application sends others,
    // such as message requests, on the same link. The params array counts from 0, so params[2] is
    // the command's third parameter.
    TestVehicleCommands::Command motorTest;
    for (const TestVehicleCommands::Command& command : _connection->vehicle.commands().received()) {
        if (command.command == 209) {
            motorTest = command;
        }
    }
    QCOMPARE(motorTest.params[0], 2.0f); // the motor
    QCOMPARE(motorTest.params[2], 5.0f); // the throttle, in percent
    // The page says what the vehicle made of each test: running, refused, or unanswered.
    const auto status = [this] {
        QObject* const label = _find(QStringLiteral("motorTestStatus"));
        return label && label->property("visible").toBool() ? label->property("text").toString() : QString();
    };
    QTRY_COMPARE(status(), QStringLiteral("Motor 2 runs at 5 % for 2 s."));
    _shoot(QStringLiteral("px4-motors-running-") + tag);
    // A refusal also brings the vehicle's message, which the operator dismisses.
    const auto closeMessages = [this] {
        return !FlyViewTest::findIf(_app.window, [](QObject* object) {
            if (object->inherits("QQuickPopup") && object->property("opened").toBool()) {
                QMetaObject::invokeMethod(object, "close");
                return true;
            }
            return false;
        });
    };
    // One row for each outcome, and each on a motor of its own, so the handler can choose its
    // reply by the motor number alone. Motor 2 is left out because it has already shown the
    // accepted case.
    const struct {
        int motor;
        int result; // MAV_RESULT, -1 for no answer
        const char* status;
    } answers[] = {
        { 3, 2, "The vehicle refused to run motor 3 (denied)." },
        { 4, 1, "The vehicle refused to run motor 4 (not now)." },
        { 1, -1, "No answer from the vehicle: motor 1 may not have run." },
    };
    // The calibration script and the handler below are not in place together: the script is
    // dropped before the handler is set and made anew once the handler has been cleared.
    _calibration.reset();
    // Decides how the vehicle answers each command: a value is sent as the result, an empty
    // optional leaves the command unanswered, and commands not in the table are accepted with 0.
    // It refers to the answers array, which has to outlive it, so it is cleared after the loop.
    _connection->vehicle.commands().setHandler(
        [&answers](const TestVehicleCommands::Command& command) -> std::optional<uint8_t> {
            for (const auto& answer : answers) {
                if (command.command == 209 && int(command.params[0]) == answer.motor) {
                    // nullopt and a plain number have no common type, so the number is wrapped to
                    // make both branches an optional.
                    return answer.result < 0 ? std::nullopt : std::optional<uint8_t>(uint8_t(answer.result));
                }
            }
            return uint8_t(0);
        });
    // Kept so that the commands after this part run with the normal waits again. The short timing
    // is for motor 1, whose test can end only by running out of tries.
    const VehicleCommandQueue::Timing timing = vehicle->commandQueue()->timing();
    vehicle->commandQueue()->setTiming({ 50, 300, 120000 }); // unanswered tries given up quickly
    for (const auto& answer : answers) {
        _mouseClick(FlyViewTest::findItem(_app.window, QStringLiteral("motorTestButton_%1").arg(answer.motor)));
        // Looked at right after the click, before the answer is waited for: the page has to say at
        // once that it is asking. The second check then waits for the outcome, up to 10 seconds
        // because of the unanswered case.
        QVERIFY2(status().startsWith(QStringLiteral("Asking the vehicle to run motor %1").arg(answer.motor)),
            qPrintable(status()));
        QTRY_COMPARE_WITH_TIMEOUT(status(), QLatin1String(answer.status), 10000);
        _shoot(QStringLiteral("px4-motors-%1-").arg(answer.motor) + tag);
        // The message has to be gone before the next round, whose real mouse click would otherwise
        // land on it and not on the motor button.
        QTRY_VERIFY(closeMessages());
    }
    vehicle->commandQueue()->setTiming(timing);
    _connection->vehicle.commands().setHandler({});
    _calibration = std::make_unique<TestVehicleCalibration>(_connection->vehicle);
    _calibration->setIntervalMsecs(20);

    // Power: the first battery's fields under its heading.
    _open(QStringLiteral("Power"));
    QTRY_VERIFY(_find(QStringLiteral("batteryCells")));
    QVERIFY(qobject_cast<QQuickItem*>(_find(QStringLiteral("batteryCells")))->isVisible());
    _shoot(QStringLiteral("px4-power-battery-") + tag);

    // Sensors: a gyro calibration the vehicle accepts but never starts says so.
    _open(QStringLiteral("Sensors"));
    // No script has been set for the gyro, so the command is acknowledged and no status text
    // follows. The log first says that it is waiting, then, after the 300 ms set above, that
    // nothing started, and the button can be used again.
    QVERIFY(QMetaObject::invokeMethod(_find(QStringLiteral("gyroButton")), "clicked"));
    QObject* const log = _find(QStringLiteral("statusLog"));
    QTRY_VERIFY(log->property("text").toString().contains(QStringLiteral("Waiting for the vehicle to start it")));
    QTRY_VERIFY(log->property("text").toString().contains(QStringLiteral("The vehicle did not start the calibration")));
    QVERIFY(_find(QStringLiteral("gyroButton"))->property("enabled").toBool());
    _shoot(QStringLiteral("px4-sensors-silent-") + tag);

    // Parameters: the reset to the firmware's defaults asks first, in readable colours.
    QVERIFY(QMetaObject::invokeMethod(
        FlyViewTest::findItem(_app.window, QStringLiteral("setupButton_parameters")), "clicked"));
    QTRY_VERIFY(_find(QStringLiteral("resetToDefaults")));
    // Emits the menu entry's signal directly, so the Tools menu need not be open. The confirmed
    // reset further down goes through the menu with real clicks.
    QVERIFY(QMetaObject::invokeMethod(_find(QStringLiteral("resetToDefaults")), "triggered"));
    QObject* const confirm = _find(QStringLiteral("confirmDialog"));
    QTRY_VERIFY(confirm->property("opened").toBool());
    QObject* const confirmText = _find(QStringLiteral("confirmText"));
    QVERIFY(confirmText->property("text").toString().contains(QStringLiteral("calibrations")));
    const QColor textColor = confirmText->property("color").value<QColor>();
    const QColor backColor = confirm->property("background").value<QObject*>()->property("color").value<QColor>();
    // Relative luminance as the web accessibility guidelines define it: each channel is made
    // linear, then weighted. The ratio used below is (lighter + 0.05) / (darker + 0.05). Black on
    // white gives 1.05 / 0.05 = 21; mid-grey #808080 on white has a luminance of about 0.216 and
    // gives about 3.9, which would miss the 4.5 asked for.
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    // Sorted by brightness first, so the check works alike for dark text on a light dialog and
    // light text on a dark one.
    const double lighter = std::max(luminance(textColor), luminance(backColor));
    const double darker = std::min(luminance(textColor), luminance(backColor));
    QVERIFY2((lighter + 0.05) / (darker + 0.05) >= 4.5, qPrintable(textColor.name() + " on " + backColor.name()));
    _shoot(QStringLiteral("px4-parameters-reset-") + tag);
    QVERIFY(QMetaObject::invokeMethod(_find(QStringLiteral("confirmCancel")), "clicked"));
    QTRY_VERIFY(!confirm->property("opened").toBool());
    // The count covers the whole connection, so it shows that neither opening the dialog nor
    // cancelling it sent the command. The confirmed reset later can therefore expect exactly 1.
    QCOMPARE(_connection->vehicle.commands().receivedCount(245), 0); // nothing reset

    // Every entry of the Tools menu shows whole; "Show modified only" says what it lists.
    _mouseClick(FlyViewTest::findItem(_app.window, QStringLiteral("toolsButton")));
    QQuickItem* const vehicleDefaults
        = FlyViewTest::findItem(_app.window, QStringLiteral("resetToVehicleConfiguration"));
    QTRY_VERIFY(vehicleDefaults->isVisible());
    // implicitWidth is the room the entry needs for its content. If the menu made it narrower, the
    // text would be cut off.
    QVERIFY2(vehicleDefaults->width() >= vehicleDefaults->implicitWidth(),
        qPrintable(QStringLiteral("%1 < %2").arg(vehicleDefaults->width()).arg(vehicleDefaults->implicitWidth())));
    _shoot(QStringLiteral("px4-parameters-tools-") + tag);
    QVERIFY(FlyViewTest::findItem(_app.window, QStringLiteral("showModifiedOnlyHint"))->isVisible());
    // Confirmed, the reset is sent and the page says so, then that the parameters were read again.
    _mouseClick(FlyViewTest::findItem(_app.window, QStringLiteral("resetToDefaults")));
    QTRY_VERIFY(confirm->property("opened").toBool());
    _mouseClick(FlyViewTest::findItem(_app.window, QStringLiteral("confirmReset")));
    QTRY_COMPARE(_connection->vehicle.commands().receivedCount(245), 1);
    QObject* const resetStatus = _find(QStringLiteral("resetStatus"));
    QTRY_VERIFY(resetStatus->property("visible").toBool());
    // Only the beginning is compared, because the same label is extended later with the note that
    // the parameters were read again. That note needs a full download, hence the longer wait.
    QVERIFY(resetStatus->property("text").toString().startsWith(
        QStringLiteral("Sent to the vehicle: reset all to the firmware's defaults.")));
    QTRY_VERIFY_WITH_TIMEOUT(
        resetStatus->property("text").toString().contains(QStringLiteral("Parameters read again at")), 10000);
    _shoot(QStringLiteral("px4-parameters-reset-sent-") + tag);

    // PID Tuning: AutoTune only in flight; asked first; the status follows the vehicle's progress.
    _calibration.reset();
    // Gives AutoTune an answer with progress, which a plain result cannot carry. The empty
    // optional holds back the normal reply, and the timer sends an acknowledgement with progress
    // 30 once the handler has returned. The vehicle is the timer's context, so a pending shot is
    // dropped if the vehicle is destroyed first.
    _connection->vehicle.commands().setHandler([this](const TestVehicleCommands::Command& command) {
        if (command.command != 212) { // MAV_CMD_DO_AUTOTUNE_ENABLE
            return std::optional<uint8_t>(0);
        }
        QTimer::singleShot(0, &_connection->vehicle, [this] { _connection->vehicle.commands().sendAck(212, 0, 30); });
        return std::optional<uint8_t>();
    });
    _open(QStringLiteral("PID Tuning"));
    QTRY_VERIFY(_find(QStringLiteral("autotuneStart")));
    QVERIFY(!_find(QStringLiteral("autotuneStart"))->property("enabled").toBool());
    QCOMPARE(_find(QStringLiteral("autotuneStatus"))->property("text").toString(),
        QStringLiteral("Autotune: Not performed"));
    // On the ground the button is disabled, as just checked. In the air it becomes available, and
    // this change comes from the vehicle's reports, so it is waited for.
    _connection->fly();
    QTRY_VERIFY(_find(QStringLiteral("autotuneStart"))->property("enabled").toBool());
    QVERIFY(QMetaObject::invokeMethod(_find(QStringLiteral("autotuneStart")), "clicked"));
    QObject* const autotuneConfirm = _find(QStringLiteral("autotuneConfirm"));
    QTRY_VERIFY(autotuneConfirm->property("opened").toBool());
    QCOMPARE(_connection->vehicle.commands().receivedCount(212), 0);
    _shoot(QStringLiteral("px4-autotune-confirm-") + tag);
    QVERIFY(QMetaObject::invokeMethod(autotuneConfirm, "accept"));
    // At least one and not exactly one, since a command may be sent again before its
    // acknowledgement has come in.
    QTRY_VERIFY(_connection->vehicle.commands().receivedCount(212) >= 1);
    QTRY_COMPARE(
        _find(QStringLiteral("autotuneStatus"))->property("text").toString(), QStringLiteral("Autotune: roll"));
    // The vehicle's 30 percent arrive as the fraction 0.3. The small tolerance covers rounding on
    // the way.
    QVERIFY(qAbs(_find(QStringLiteral("autotuneProgress"))->property("value").toDouble() - 0.3) < 1e-6);
    {
        // The bar shows that progress: the theme's green fills the first 30 % and none of the rest.
        QColor green;
        // The theme's green is taken from the first object that exposes it, so the pixels are
        // compared with the colour in use. If no object has the property, the colour stays invalid
        // and the next check fails.
        for (QObject* object : _app.window->findChildren<QObject*>()) {
            if (object->metaObject()->indexOfProperty("colorGreen") >= 0) {
                green = object->property("colorGreen").value<QColor>();
                break;
            }
        }
        QVERIFY(green.isValid());
        auto* const bar = qobject_cast<QQuickItem*>(_find(QStringLiteral("autotuneProgress")));
        QVERIFY(bar);
        FlyViewTest::settle(_app.window);
        const QImage shot = _app.window->grabWindow();
        // The picture is in device pixels and the item in logical ones, so positions are
        // multiplied by the ratio on the way in and divided on the way back. With a bar from 100
        // to 300 and a ratio of 2, x runs from 200 to 600, and x = 300 is 150 in the scene, a
        // quarter along the bar.
        const QRectF area = bar->mapRectToScene(QRectF(0, 0, bar->width(), bar->height()));
        const qreal ratio = shot.devicePixelRatio();
        const int y = int(area.center().y() * ratio);
        // A difference of up to 23 in each colour channel still counts as green, which allows for
        // slight blending when the bar is drawn.
        const auto isGreen = [&](int x) {
            const QColor pixel = shot.pixelColor(x, y);
            return qAbs(pixel.red() - green.red()) < 24 && qAbs(pixel.green() - green.green()) < 24
                && qAbs(pixel.blue() - green.blue()) < 24;
        };
        int unfilled = 0;
        int beyond = 0;
        // Reads one line of pixels through the middle of the bar. The outer 5 % at both ends and
        // the stretch from 25 % to 35 % are left out, so borders, rounded ends and the exact edge
        // of the filling at 30 % do not decide the result.
        for (int x = int(area.left() * ratio); x < int(area.right() * ratio); x++) {
            const qreal along = (x / ratio - area.left()) / area.width();
            if (along > 0.05 && along < 0.25) {
                unfilled += isGreen(x) ? 0 : 1;
            } else if (along > 0.35 && along < 0.95) {
                beyond += isGreen(x) ? 1 : 0;
            }
        }
        QVERIFY2(unfilled == 0, qPrintable(QStringLiteral("%1 unfilled pixels before 25 %").arg(unfilled)));
        QVERIFY2(beyond == 0, qPrintable(QStringLiteral("%1 filled pixels past 35 %").arg(beyond)));
    }
    // AutoTune is under way, so it cannot be started a second time.
    QVERIFY(!_find(QStringLiteral("autotuneStart"))->property("enabled").toBool());
    _shoot(QStringLiteral("px4-autotune-") + tag);
    _connection->vehicle.commands().setHandler({});

    // Landed and disarmed again for the airframe page.
    _connection->vehicle.setMode(uint8_t(_connection->vehicle.baseMode() & ~128), _connection->vehicle.customMode());
    _connection->vehicle.sendHeartbeat();
    _connection->vehicle.send(mavlink_pack_extended_sys_state, uint8_t(0), uint8_t(1)); // MAV_LANDED_STATE_ON_GROUND
    QTRY_VERIFY(!vehicle->armed());

    // Airframe, last (the other pages wait for an airframe): Reset asks first, and only Ok writes
    // SYS_AUTOSTART.
    _open(QStringLiteral("Airframe"));
    QTRY_VERIFY(_find(QStringLiteral("airframeReset")));
    // From here on a PARAM_SET can only come from this page, so the count of 0 checked while the
    // dialog is open shows that asking alone writes nothing.
    _connection->vehicle.clearReceived();
    QVERIFY(QMetaObject::invokeMethod(_find(QStringLiteral("airframeReset")), "clicked"));
    QObject* const resetDialog = _find(QStringLiteral("airframeResetDialog"));
    QTRY_VERIFY(resetDialog->property("opened").toBool());
    QVERIFY(resetDialog->property("text").toString().contains(QStringLiteral("SYS_AUTOSTART")));
    _shoot(QStringLiteral("px4-airframe-reset-") + tag);
    QCOMPARE(_connection->vehicle.receivedCount(msgIdParamSet), 0);
    // Ok before Cancel, as in the main window's messages.
    QVERIFY(_button(resetDialog, QStringLiteral("Ok"))->mapToScene(QPointF()).x()
        < _button(resetDialog, QStringLiteral("Cancel"))->mapToScene(QPointF()).x());
    _mouseClick(_button(resetDialog, QStringLiteral("Ok")));
    QTRY_VERIFY(_connection->vehicle.receivedCount(msgIdParamSet) > 0);
    mavlink_param_set_t set {};
    mavlink_decode_param_set(&_connection->vehicle.receivedOf(msgIdParamSet).last().message, &set);
    QCOMPARE(QString::fromLatin1(set.param_id, int(qstrnlen(set.param_id, 16))), QStringLiteral("SYS_AUTOSTART"));
    // The wire field is a float even for an integer parameter. For 0 this makes no difference, as
    // the number converted and its bits copied both read as 0.0.
    QCOMPARE(set.param_value, 0.0f);
    // Without leaving the page, the grid of standard airframes takes the custom text's place.
    QTRY_VERIFY(_find(QStringLiteral("airframeCurrent"))->property("visible").toBool());
    QVERIFY(!qobject_cast<QQuickItem*>(_find(QStringLiteral("airframeReset")))->isVisible());
    QCOMPARE(
        _find(QStringLiteral("airframeCurrent"))->property("text").toString(), QStringLiteral("Airframe is not set."));
    _shoot(QStringLiteral("px4-airframe-after-reset-") + tag);
}

// "shown" is the value the list has to end up with after 0.45 has been typed over 0.3: the new one
// if the vehicle takes it, the old one if it does not.
void tst_PX4SetupView::parameterSearchAndEdit_data()
{
    QTest::addColumn<bool>("refused");
    QTest::addColumn<float>("shown");
    QTest::newRow("acknowledged") << false << 0.45f;
    // The vehicle keeps its own value: the list shows that one, and the operator is told.
    QTest::newRow("refused") << true << 0.3f;
}

void tst_PX4SetupView::parameterSearchAndEdit()
{
    QFETCH(bool, refused);
    QFETCH(float, shown);
    _app.window->resize(QSize(1280, 800));
    // Connects by hand because MC_ROLL_P, and in the refused row the value the vehicle insists on,
    // have to be in place before the download. No calibration is needed, so none is made.
    _connection = std::make_unique<VehicleConnection>(FlyViewTest::freshSystemId());
    addParameters(_connection->vehicle.parameters());
    _connection->vehicle.parameters().set(QStringLiteral("MC_ROLL_P"), 0.3f);
    if (refused) {
        _connection->vehicle.parameters().setKeptValue(QStringLiteral("MC_ROLL_P"), 0.3f);
    }
    Vehicle* const vehicle = _connection->connect(QStringLiteral("PX4 parameter link"));
    QVERIFY(vehicle);
    vehicle->parameterManager()->refreshallParameters(0);
    QTRY_VERIFY_WITH_TIMEOUT(vehicle->parameterManager()->parametersReady(), 10000);
    QTRY_VERIFY(_find(QStringLiteral("setupView"))->property("visible").toBool());
    _closePopups();
    _openParameterEditor();

    // Typed into the search field, the name narrows the list to that one parameter.
    _typeInto(FlyViewTest::findItem(_app.window, QStringLiteral("searchField")), QStringLiteral("roll_p"));
    QTRY_COMPARE(_find(QStringLiteral("parameterList"))->property("count").toInt(), 1);
    QQuickItem* row = nullptr;
    QTRY_VERIFY((row = _parameterRow(QStringLiteral("MC_ROLL_P"))));
    _mouseClick(row);
    QObject* const dialog = _find(QStringLiteral("parameterEditorDialog"));
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->property("opened").toBool());
    // Cleared just before the edit, so the first write found afterwards is the one that Save
    // caused.
    _connection->vehicle.clearReceived();
    _typeInto(FlyViewTest::findItem(_app.window, QStringLiteral("valueField")), QStringLiteral("0.45"));
    _shoot(QStringLiteral("px4-parameter-edit-") + QString::fromLatin1(QTest::currentDataTag()));
    _mouseClick(_button(dialog, QStringLiteral("Save")));

    QTRY_VERIFY(!_paramSets().isEmpty());
    QCOMPARE(_paramSets().first().first, QStringLiteral("MC_ROLL_P"));
    // In the refused row too, 0.45 is what goes out. The two rows differ only in what the vehicle
    // answers.
    QVERIFY(qAbs(_paramSets().first().second - 0.45f) < 1e-6f);
    // Answered: nothing is left waiting, and the row shows what the vehicle holds.
    Fact* const fact = vehicle->parameterManager()->getParameter(-1, QStringLiteral("MC_ROLL_P"));
    // Before the answer, the fact may hold either value, so its comparison waits until no write is
    // pending. The same wait matters for the absence of a refusal message: checked too early, it
    // would prove nothing.
    QTRY_VERIFY_WITH_TIMEOUT(!vehicle->parameterManager()->pendingWrites(), 5000);
    QTRY_VERIFY(qAbs(fact->rawValue().toFloat() - shown) < 1e-6f);
    // Looks for the value as drawn text and not in the fact alone. The expected string comes from
    // the fact itself, so number formatting cannot cause a mismatch.
    QTRY_VERIFY(FlyViewTest::findIf(_app.window, [&fact](QObject* object) {
        return object->inherits("QQuickText") && object->property("text").toString() == fact->enumOrValueString()
            && qobject_cast<QQuickItem*>(object)->isVisible();
    }));
    QObject* message = nullptr;
    // The dialog is recognised by how its text begins, so another open message is not mistaken for
    // a refusal.
    const auto refusal = [this] {
        return FlyViewTest::findIf(_app.window, [](QObject* object) {
            return object->inherits("QQuickDialog") && object->property("opened").toBool()
                && object->property("text").toString().startsWith(QLatin1String("Parameter write refused"));
        });
    };
    if (refused) {
        QTRY_VERIFY((message = refusal()));
    } else {
        QVERIFY(!refusal());
    }
    _shoot(QStringLiteral("px4-parameter-edited-") + QString::fromLatin1(QTest::currentDataTag()));
}

void tst_PX4SetupView::parameterSavedThroughTheFileDialog()
{
    _app.window->resize(QSize(1280, 800));
    QTemporaryDir save;
    AppSettings* const settings = SettingsManager::instance()->appSettings();
    const QString savedPath = settings->savePath()->rawValue().toString();
    // Points the application's data folder at a temporary directory that is deleted when the
    // function ends. The parameter folder is derived from this setting, so it is asked for only
    // afterwards, and the old path is put back at the end.
    settings->savePath()->setRawValue(save.path());
    const QString folder = settings->parameterSavePath();
    QVERIFY(QDir(folder).exists());
    QVERIFY(_connect(2));
    _closePopups();
    _openParameterEditor();

    // Save: the dialog opens in the parameter folder; the name typed without an extension gets it.
    _mouseClick(FlyViewTest::findItem(_app.window, QStringLiteral("toolsButton")));
    // The menu builds its entries as it opens: on a loaded machine not yet when the click returns.
    QQuickItem* saveToFileItem = nullptr;
    QTRY_VERIFY((saveToFileItem = FlyViewTest::findItem(_app.window, QStringLiteral("saveToFile"))) != nullptr);
    _mouseClick(saveToFileItem);
    QObject* dialog = nullptr;
    QTRY_VERIFY((dialog = _openDialogImpl("QQuickFileDialogImpl")));
    QCOMPARE(dialog->property("title").toString(), QStringLiteral("Save Parameters"));
    // Canonical paths are compared because a temporary directory may be reached through a symbolic
    // link, in which case the two spellings differ for the same folder.
    QCOMPARE(
        QDir(dialog->property("currentFolder").toUrl().toLocalFile()).canonicalPath(), QDir(folder).canonicalPath());
    _typeInto(FlyViewTest::findItem(_app.window, QStringLiteral("fileNameTextField")), QStringLiteral("bench"));
    // Qt's drawn dialog takes the typed name once the field is left with Enter; its accept button
    // keeps the text "Open" in this mode.
    QTest::keyClick(_app.window, Qt::Key_Return);
    _shoot(QStringLiteral("px4-parameter-save-dialog"));
    // Enter may already have accepted the dialog. The button is clicked only if it is still open,
    // since a closed dialog has no visible button to find.
    if (dialog->property("opened").toBool()) {
        _mouseClick(_button(dialog, QStringLiteral("Open")));
    }
    const QString saved = QDir(folder).filePath(QStringLiteral("bench.params"));
    QTRY_VERIFY(QFile::exists(saved));
    // The dialog for loading is of the same class, so the search for it further down could find
    // this one if it were still open.
    QTRY_VERIFY(!dialog->property("opened").toBool());
    QFile file(saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Fields in the file are separated by tabs. With the tabs in the pattern, neither a longer
    // parameter name nor a value such as 40 can match in place of 4.
    QVERIFY(file.readAll().contains("\tBAT1_N_CELLS\t4\t"));

    // Loaded back through the dialog: the program's own file is read whole, nothing refused.
    _mouseClick(FlyViewTest::findItem(_app.window, QStringLiteral("toolsButton")));
    // The menu builds its entries as it opens: on a loaded machine not yet when the click returns.
    QQuickItem* loadFromFileItem = nullptr;
    QTRY_VERIFY((loadFromFileItem = FlyViewTest::findItem(_app.window, QStringLiteral("loadFromFile"))) != nullptr);
    _mouseClick(loadFromFileItem);
    QTRY_VERIFY((dialog = _openDialogImpl("QQuickFileDialogImpl")));
    QCOMPARE(dialog->property("title").toString(), QStringLiteral("Load Parameters"));
    // The folder it opens in is the save step's matter; here the file is picked where it was saved.
    dialog->setProperty("currentFolder", QUrl::fromLocalFile(folder));
    QQuickItem* entry = nullptr;
    // The folder's content is listed some time after the folder has been set, so the entry is
    // waited for. It is found by the file's name, whatever place it has in the list.
    QTRY_VERIFY((entry = qobject_cast<QQuickItem*>(FlyViewTest::findIf(_app.window, [](QObject* object) {
        auto* const item = qobject_cast<QQuickItem*>(object);
        return item && item->inherits("QQuickFileDialogDelegate") && item->isVisible()
            && item->property("file").toUrl().fileName() == QLatin1String("bench.params");
    }))));
    FlyViewTest::settle(_app.window, 1, 100);
    // The click selects the file, and the button then accepts the dialog.
    _mouseClick(entry);
    _mouseClick(_button(dialog, QStringLiteral("Open")));
    // The comparison dialog opens with what was read from the file. After it has settled, no open
    // message may speak of a refusal: the check would miss one if it were made before the reading
    // is over.
    QTRY_VERIFY(_find(QStringLiteral("diffDialog"))->property("opened").toBool());
    FlyViewTest::settle(_app.window);
    QVERIFY(!FlyViewTest::findIf(_app.window, [](QObject* object) {
        return object->inherits("QQuickDialog") && object->property("opened").toBool()
            && object->property("text").toString().contains(QLatin1String("refused"));
    }));
    _shoot(QStringLiteral("px4-parameter-load-back"));
    settings->savePath()->setRawValue(savedPath);
}

// A "#" in the data folder's name: a folder URL made by pasting "file://" on would end at it, and the
// dialog would open elsewhere.
void tst_PX4SetupView::parameterSaveDialogInAFolderWithAHash()
{
    _app.window->resize(QSize(1280, 800));
    QTemporaryDir save;
    AppSettings* const settings = SettingsManager::instance()->appSettings();
    const QString savedPath = settings->savePath()->rawValue().toString();
    // The folder has to exist before it is made the data folder. Its name contains a space as
    // well, which also has to survive the way into a URL and back.
    const QString dataFolder = save.filePath(QStringLiteral("vehicle #1"));
    QVERIFY(QDir().mkpath(dataFolder));
    settings->savePath()->setRawValue(dataFolder);
    // The next tests find the folder they started with, also when a check below fails.
    const auto restore = qScopeGuard([settings, savedPath] { settings->savePath()->setRawValue(savedPath); });
    const QString folder = settings->parameterSavePath();
    QVERIFY(QDir(folder).exists());
    QVERIFY(_connect(2));
    _closePopups();
    _openParameterEditor();

    _mouseClick(FlyViewTest::findItem(_app.window, QStringLiteral("toolsButton")));
    QQuickItem* saveToFileItem = nullptr;
    QTRY_VERIFY((saveToFileItem = FlyViewTest::findItem(_app.window, QStringLiteral("saveToFile"))) != nullptr);
    _mouseClick(saveToFileItem);
    QObject* dialog = nullptr;
    QTRY_VERIFY((dialog = _openDialogImpl("QQuickFileDialogImpl")));
    // canonicalPath is empty for a path that does not exist. The right side is known to exist, so
    // a URL cut off at the "#" cannot slip through as two empty strings; it gives a different path
    // or an empty one.
    QCOMPARE(QDir(dialog->property("currentFolder").toUrl().toLocalFile()).canonicalPath(),
        QDir(folder).canonicalPath());
}

void tst_PX4SetupView::sensorsCalibrationCancelled()
{
    _app.window->resize(QSize(1280, 800));
    QVERIFY(_connect(2));
    _closePopups();
    _open(QStringLiteral("Sensors"));
    // Ends with the down side detected and not done, so the calibration stays open and can be
    // cancelled.
    _calibration->setScript(
        TestVehicleCalibration::Accel, { "[cal] calibration started: 2 accel", "[cal] down orientation detected" });
    _mouseClick(FlyViewTest::findItem(_app.window, QStringLiteral("accelButton")));
    QTRY_COMPARE(_find(QStringLiteral("sideDown"))->property("stateText").toString(), QStringLiteral("In Progress"));
    QVERIFY(!_find(QStringLiteral("compassButton"))->property("enabled").toBool());

    // The firmware's reply to a cancel, set before the click that asks for it. Closing the
    // calibration is left to this text, not to the button.
    _calibration->setScript(TestVehicleCalibration::Cancel, { "[cal] calibration cancelled" });
    _mouseClick(FlyViewTest::findItem(_app.window, QStringLiteral("cancelButton")));
    QTRY_VERIFY(_calibration->requests().contains(TestVehicleCalibration::Cancel));
    // The firmware's word ends it: the sides go, the buttons come back, nothing says it failed.
    QTRY_VERIFY(!_find(QStringLiteral("orientationArea"))->property("visible").toBool());
    QVERIFY(_find(QStringLiteral("compassButton"))->property("enabled").toBool());
    QVERIFY(!_find(QStringLiteral("cancelButton"))->property("enabled").toBool());
    QVERIFY(!_find(QStringLiteral("waitingForCancel"))->property("visible").toBool());
    QVERIFY(!_find(QStringLiteral("messageDialog")));
    _shoot(QStringLiteral("px4-sensors-cancelled"));

    // "Factory reset" wipes the vehicle's sensor calibrations: it asks first, and Cancel sends nothing.
    QObject* const reset = _find(QStringLiteral("factoryResetDialog"));
    QVERIFY(reset);
    _mouseClick(FlyViewTest::findItem(_app.window, QStringLiteral("factoryResetButton")));
    QTRY_VERIFY(reset->property("opened").toBool());
    QVERIFY(reset->property("text").toString().startsWith(QStringLiteral("Reset the vehicle's sensor calibrations")));
    _shoot(QStringLiteral("px4-sensors-factory-reset"));
    _mouseClick(_button(reset, QStringLiteral("Cancel")));
    QTRY_VERIFY(!reset->property("opened").toBool());
    // Checked after the dialog has closed, so that a command sent on closing would be counted.
    QCOMPARE(_connection->vehicle.commands().receivedCount(245), 0);
    _mouseClick(FlyViewTest::findItem(_app.window, QStringLiteral("factoryResetButton")));
    QTRY_VERIFY(reset->property("opened").toBool());
    _mouseClick(_button(reset, QStringLiteral("Ok")));
    QTRY_COMPARE(_connection->vehicle.commands().receivedCount(245), 1);
    // Runs at once and yields the newest reset command, which lets the result be const. It starts
    // from an empty command, so with no match the parameter check that follows would fail.
    const TestVehicleCommands::Command sent = [&] {
        TestVehicleCommands::Command last {};
        for (const TestVehicleCommands::Command& c : _connection->vehicle.commands().received()) {
            if (c.command == 245) {
                last = c;
            }
        }
        return last;
    }();
    QCOMPARE(sent.params[0], 3.0f); // PARAM_RESET_SENSOR_DEFAULT
    // The vehicle's answer is told, in a message that stays until OK; answered here, so that it does
    // not sit over the next test's clicks.
    QObject* told = nullptr;
    QTRY_VERIFY((told = FlyViewTest::findIf(_app.window, [](QObject* object) {
        return object->inherits("QQuickDialog") && object->property("opened").toBool()
            && object->property("text").toString() == QLatin1String("Reset successful");
    })));
    QMetaObject::invokeMethod(told, "accept");
    QTRY_VERIFY(!told->property("opened").toBool());
}

void tst_PX4SetupView::radioCalibrationStartedAndCancelled()
{
    _app.window->resize(QSize(1280, 800));
    QVERIFY(_connect(2));
    _closePopups();
    // The transmitter is on: eight channels at their centres.
    TestVehicle& testVehicle = _connection->vehicle;
    // A repeated stream, unlike the single message in setupPages: the radio page needs the
    // channels to keep coming while the calibration is prepared and run.
    testVehicle.streams().addStream(MAVLINK_MSG_ID_RC_CHANNELS, 10, [&testVehicle] {
        uint16_t c[18];
        std::fill(std::begin(c), std::end(c), uint16_t(1500));
        testVehicle.send(mavlink_pack_rc_channels, uint32_t(0), uint8_t(8), c[0], c[1], c[2], c[3], c[4], c[5], c[6],
            c[7], c[8], c[9], c[10], c[11], c[12], c[13], c[14], c[15], c[16], c[17], uint8_t(255));
    });
    _open(QStringLiteral("Radio"));
    QQuickItem* const next = FlyViewTest::findItem(_app.window, QStringLiteral("radioNext"));
    QQuickItem* const cancel = FlyViewTest::findItem(_app.window, QStringLiteral("radioCancel"));
    QVERIFY(next && cancel);
    // The button's text shows the state of the wizard: "Calibrate" when idle, "Next" while it
    // runs. The test reads it for that in several places.
    QCOMPARE(next->property("text").toString(), QStringLiteral("Calibrate"));
    QVERIFY(!cancel->isEnabled());

    // Calibrate asks for zeroed trims first; Ok starts the wizard on the vehicle.
    QObject* const controller = FlyViewTest::findIf(
        _app.window, [](QObject* object) { return object->inherits("RadioComponentController"); });
    QVERIFY(controller);
    QTRY_COMPARE(controller->property("channelCount").toInt(), 8);
    _mouseClick(next);
    QObject* question = nullptr;
    QTRY_VERIFY((question = FlyViewTest::findIf(_app.window, [](QObject* object) {
        return object->inherits("QQuickDialog") && object->property("opened").toBool()
            && object->property("title").toString() == QLatin1String("Zero Trims");
    })));
    _connection->vehicle.clearReceived();
    // The number of calibration commands so far is the baseline, so starting has to add one and
    // cancelling another, whatever was sent before.
    const int calibrations = _connection->vehicle.commands().receivedCount(241); // MAV_CMD_PREFLIGHT_CALIBRATION
    _mouseClick(_button(question, QStringLiteral("Ok")));
    QTRY_COMPARE(next->property("text").toString(), QStringLiteral("Next"));
    QVERIFY(cancel->isEnabled());
    QVERIFY(!_find(QStringLiteral("radioStatusText"))->property("text").toString().isEmpty());
    QTRY_COMPARE(_connection->vehicle.commands().receivedCount(241), calibrations + 1);
    // Other commands (message requests) may have come in since: the calibration's own is looked at.
    const auto lastCalibration = [this] {
        const QList<TestVehicleCommands::Command>& received = _connection->vehicle.commands().received();
        const auto found = std::find_if(received.crbegin(), received.crend(),
            [](const TestVehicleCommands::Command& command) { return command.command == 241; });
        return found == received.crend() ? TestVehicleCommands::Command() : *found;
    };
    QCOMPARE(lastCalibration().params[3], 1.0f); // the radio
    _shoot(QStringLiteral("px4-radio-calibrating"));

    // Cancel ends it on the vehicle too, and the page is back where it started, nothing written.
    _mouseClick(cancel);
    QTRY_COMPARE(_connection->vehicle.commands().receivedCount(241), calibrations + 2);
    const TestVehicleCommands::Command stop = lastCalibration();
    // The command number is checked ahead of the parameters. An empty command from the search has
    // a different number and is caught here, before its parameters are looked at.
    QCOMPARE(stop.command, uint16_t(241));
    // A calibration command with each parameter at 0 names no sensor, and that is how a running
    // calibration is stopped.
    QVERIFY(std::all_of(std::begin(stop.params), std::end(stop.params), [](float p) { return p == 0.0f; }));
    QCOMPARE(next->property("text").toString(), QStringLiteral("Calibrate"));
    QVERIFY(!cancel->isEnabled());
    QCOMPARE(_find(QStringLiteral("radioStatusText"))->property("text").toString(), QString());
    // Counts from the clearReceived made just before Ok, so it covers starting and cancelling the
    // wizard.
    QCOMPARE(_connection->vehicle.receivedCount(msgIdParamSet), 0);
    // The stream's function refers to the vehicle, so it is stopped before cleanup destroys the
    // connection.
    testVehicle.streams().removeStreams();
}

// This macro creates no application object. The boot in initTestCase supplies it, and there can be
// only one in a process. The moc file is included below because a class with Q_OBJECT is defined
// in this source file.
QTEST_APPLESS_MAIN(tst_PX4SetupView)
#include "tst_PX4SetupView.moc"
