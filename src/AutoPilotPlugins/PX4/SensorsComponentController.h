/*
 * Declares a QML-facing controller whose state splits into pointers to the page's items, a table
 * of booleans indexed by flag kind and vehicle side, and a few members that track the running
 * calibration. The page calls the invokable methods and binds to the properties, while firmware
 * texts arrive in a private slot. The 24 side properties are views onto the one table: their
 * getters read it through _flag and their setters pass through _setFlag. Each flag kind has one
 * change signal for its six sides, so bindings stay right only while changes to the table are
 * followed by the matching signal.
 */
#pragma once

// The controller of the PX4 sensors page ("qrc:/qml/SensorsComponent.qml"): starts the compass,
// gyroscope, accelerometer, level-horizon and airspeed calibrations with MAV_CMD_PREFLIGHT_CALIBRATION
// and then follows them through the firmware's "[cal] " status texts, which say which calibration
// started, which sides of the vehicle to present, which side was detected or done and how the
// calibration ended; "progress <n>" texts move the page's progress bar. The page hands the controller
// its status log, progress bar and buttons, which the controller drives directly. It also cancels a
// calibration and resets the sensor parameters to their factory values.
//
// Only texts of this controller's vehicle count, and only while a calibration runs. A start text
// that does not announce calibration protocol version 2 switches to log-only mode until the next
// calibration is started.
//
// Threading: GUI thread only.

#include "FactPanelController.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QTimer>
#include <QtQuick/QQuickItem>

#include <array>

// The ten item properties have no NOTIFY signal, so a QML binding that reads one of them is not
// evaluated again when the item is replaced. The remaining properties do notify, and their signals
// carry no value: a listener has to read the property again.
class SensorsComponentController : public FactPanelController
{
    Q_OBJECT

    Q_PROPERTY(QQuickItem* statusLog READ statusLog WRITE setStatusLog)
    Q_PROPERTY(QQuickItem* progressBar READ progressBar WRITE setProgressBar)
    Q_PROPERTY(QQuickItem* compassButton READ compassButton WRITE setCompassButton)
    Q_PROPERTY(QQuickItem* gyroButton READ gyroButton WRITE setGyroButton)
    Q_PROPERTY(QQuickItem* accelButton READ accelButton WRITE setAccelButton)
    Q_PROPERTY(QQuickItem* airspeedButton READ airspeedButton WRITE setAirspeedButton)
    Q_PROPERTY(QQuickItem* levelButton READ levelButton WRITE setLevelButton)
    Q_PROPERTY(QQuickItem* cancelButton READ cancelButton WRITE setCancelButton)
    Q_PROPERTY(QQuickItem* setOrientationsButton READ setOrientationsButton WRITE setSetOrientationsButton)
    Q_PROPERTY(
        QQuickItem* orientationCalAreaHelpText READ orientationCalAreaHelpText WRITE setOrientationCalAreaHelpText)

    Q_PROPERTY(bool showOrientationCalArea READ showOrientationCalArea WRITE setShowOrientationCalArea NOTIFY
            showOrientationCalAreaChanged)
    Q_PROPERTY(bool waitingForCancel READ waitingForCancel WRITE setWaitingForCancel NOTIFY waitingForCancelChanged)

    Q_PROPERTY(bool orientationCalDownSideDone READ orientationCalDownSideDone WRITE setOrientationCalDownSideDone
            NOTIFY orientationCalSidesDoneChanged)
    Q_PROPERTY(bool orientationCalUpsideDownSideDone READ orientationCalUpsideDownSideDone WRITE
            setOrientationCalUpsideDownSideDone NOTIFY orientationCalSidesDoneChanged)
    Q_PROPERTY(bool orientationCalLeftSideDone READ orientationCalLeftSideDone WRITE setOrientationCalLeftSideDone
            NOTIFY orientationCalSidesDoneChanged)
    Q_PROPERTY(bool orientationCalRightSideDone READ orientationCalRightSideDone WRITE setOrientationCalRightSideDone
            NOTIFY orientationCalSidesDoneChanged)
    Q_PROPERTY(bool orientationCalNoseDownSideDone READ orientationCalNoseDownSideDone WRITE
            setOrientationCalNoseDownSideDone NOTIFY orientationCalSidesDoneChanged)
    Q_PROPERTY(bool orientationCalTailDownSideDone READ orientationCalTailDownSideDone WRITE
            setOrientationCalTailDownSideDone NOTIFY orientationCalSidesDoneChanged)
    Q_PROPERTY(bool orientationCalDownSideVisible READ orientationCalDownSideVisible WRITE
            setOrientationCalDownSideVisible NOTIFY orientationCalSidesVisibleChanged)
    Q_PROPERTY(bool orientationCalUpsideDownSideVisible READ orientationCalUpsideDownSideVisible WRITE
            setOrientationCalUpsideDownSideVisible NOTIFY orientationCalSidesVisibleChanged)
    Q_PROPERTY(bool orientationCalLeftSideVisible READ orientationCalLeftSideVisible WRITE
            setOrientationCalLeftSideVisible NOTIFY orientationCalSidesVisibleChanged)
    Q_PROPERTY(bool orientationCalRightSideVisible READ orientationCalRightSideVisible WRITE
            setOrientationCalRightSideVisible NOTIFY orientationCalSidesVisibleChanged)
    Q_PROPERTY(bool orientationCalNoseDownSideVisible READ orientationCalNoseDownSideVisible WRITE
            setOrientationCalNoseDownSideVisible NOTIFY orientationCalSidesVisibleChanged)
    Q_PROPERTY(bool orientationCalTailDownSideVisible READ orientationCalTailDownSideVisible WRITE
            setOrientationCalTailDownSideVisible NOTIFY orientationCalSidesVisibleChanged)
    Q_PROPERTY(bool orientationCalDownSideInProgress READ orientationCalDownSideInProgress WRITE
            setOrientationCalDownSideInProgress NOTIFY orientationCalSidesInProgressChanged)
    Q_PROPERTY(bool orientationCalUpsideDownSideInProgress READ orientationCalUpsideDownSideInProgress WRITE
            setOrientationCalUpsideDownSideInProgress NOTIFY orientationCalSidesInProgressChanged)
    Q_PROPERTY(bool orientationCalLeftSideInProgress READ orientationCalLeftSideInProgress WRITE
            setOrientationCalLeftSideInProgress NOTIFY orientationCalSidesInProgressChanged)
    Q_PROPERTY(bool orientationCalRightSideInProgress READ orientationCalRightSideInProgress WRITE
            setOrientationCalRightSideInProgress NOTIFY orientationCalSidesInProgressChanged)
    Q_PROPERTY(bool orientationCalNoseDownSideInProgress READ orientationCalNoseDownSideInProgress WRITE
            setOrientationCalNoseDownSideInProgress NOTIFY orientationCalSidesInProgressChanged)
    Q_PROPERTY(bool orientationCalTailDownSideInProgress READ orientationCalTailDownSideInProgress WRITE
            setOrientationCalTailDownSideInProgress NOTIFY orientationCalSidesInProgressChanged)
    Q_PROPERTY(bool orientationCalDownSideRotate READ orientationCalDownSideRotate WRITE setOrientationCalDownSideRotate
            NOTIFY orientationCalSidesRotateChanged)
    Q_PROPERTY(bool orientationCalUpsideDownSideRotate READ orientationCalUpsideDownSideRotate WRITE
            setOrientationCalUpsideDownSideRotate NOTIFY orientationCalSidesRotateChanged)
    Q_PROPERTY(bool orientationCalLeftSideRotate READ orientationCalLeftSideRotate WRITE setOrientationCalLeftSideRotate
            NOTIFY orientationCalSidesRotateChanged)
    Q_PROPERTY(bool orientationCalRightSideRotate READ orientationCalRightSideRotate WRITE
            setOrientationCalRightSideRotate NOTIFY orientationCalSidesRotateChanged)
    Q_PROPERTY(bool orientationCalNoseDownSideRotate READ orientationCalNoseDownSideRotate WRITE
            setOrientationCalNoseDownSideRotate NOTIFY orientationCalSidesRotateChanged)
    Q_PROPERTY(bool orientationCalTailDownSideRotate READ orientationCalTailDownSideRotate WRITE
            setOrientationCalTailDownSideRotate NOTIFY orientationCalSidesRotateChanged)

public:
    // The calibration protocol the firmware must announce in its start text.
    static constexpr int supportedFirmwareCalVersion = 2;
    // After an accepted parameter reset, before the calibration parameters are read again.
    static constexpr int resetRefreshDelayMsecs = 1000;

    // Second index into _flags. SideCount must stay last because it is the length of a row; a side
    // added before it widens the table by itself, but the page sees it only after four more
    // properties are declared, one for each flag kind.
    enum Side { SideDown, SideUpsideDown, SideLeft, SideRight, SideNoseDown, SideTailDown, SideCount };
    // First index into _flags, with FlagCount last as the number of rows. For example,
    // FlagInProgress is 2 and SideRight is 3, so the property orientationCalRightSideInProgress is
    // the cell _flags[2][3].
    enum Flag { FlagDone, FlagVisible, FlagInProgress, FlagRotate, FlagCount };

    // The parent has a default because QML creates a registered type without passing constructor
    // arguments.
    explicit SensorsComponentController(QObject* parent = nullptr);

    // How long a requested calibration may go without a word from the firmware before the operator is
    // told that the vehicle did not start it; tests shorten it.
    static int startWaitMsecs();
    // Static, so the wait is shared by every controller in the process; a test that shortens it
    // also changes it for controllers made later, until it is set again.
    static void setStartWaitMsecs(int msecs);

    // "Korvane.Controllers" 1.0 SensorsComponentController (the PX4 firmware plugin registers it).
    static void registerQmlType();

    // The page's items; set by the page when it makes the controller.
    QQuickItem* statusLog() const { return _statusLog; }
    // Stores the pointer without taking ownership, as the other item setters do. Null is accepted
    // and clears the reference, and the item held before is left as it is.
    void setStatusLog(QQuickItem* item) { _statusLog = item; }
    QQuickItem* progressBar() const { return _progressBar; }
    void setProgressBar(QQuickItem* item) { _progressBar = item; }
    QQuickItem* compassButton() const { return _compassButton; }
    // Only the reference changes here. The new button's enabled state is not adjusted, so a button
    // handed over in the middle of a calibration keeps the state it came with.
    void setCompassButton(QQuickItem* item) { _compassButton = item; }
    QQuickItem* gyroButton() const { return _gyroButton; }
    void setGyroButton(QQuickItem* item) { _gyroButton = item; }
    QQuickItem* accelButton() const { return _accelButton; }
    void setAccelButton(QQuickItem* item) { _accelButton = item; }
    QQuickItem* airspeedButton() const { return _airspeedButton; }
    void setAirspeedButton(QQuickItem* item) { _airspeedButton = item; }
    QQuickItem* levelButton() const { return _levelButton; }
    void setLevelButton(QQuickItem* item) { _levelButton = item; }
    QQuickItem* cancelButton() const { return _cancelButton; }
    void setCancelButton(QQuickItem* item) { _cancelButton = item; }
    // This is a getter despite its name: the property itself is called setOrientationsButton,
    // which is also why its setter below has "set" twice.
    QQuickItem* setOrientationsButton() const { return _setOrientationsButton; }
    void setSetOrientationsButton(QQuickItem* item) { _setOrientationsButton = item; }
    QQuickItem* orientationCalAreaHelpText() const { return _orientationCalAreaHelpText; }
    void setOrientationCalAreaHelpText(QQuickItem* item) { _orientationCalAreaHelpText = item; }

    bool showOrientationCalArea() const { return _showOrientationCalArea; }
    // Page bindings follow showOrientationCalAreaChanged. Assigning _showOrientationCalArea
    // directly raises no signal and would leave the page showing the old state, so changes belong
    // in this setter.
    void setShowOrientationCalArea(bool show);
    bool waitingForCancel() const { return _waitingForCancel; }
    // The same rule holds as for the orientation area: a bare assignment to _waitingForCancel
    // would not reach the bindings, which listen for waitingForCancelChanged.
    void setWaitingForCancel(bool waiting);

    // The six Done getters share one NOTIFY signal, so a change to a single side makes QML
    // evaluate the bindings of all six again. The getters are plain table reads, which keeps that
    // cheap.
    bool orientationCalDownSideDone() const { return _flag(FlagDone, SideDown); }
    // Writable from QML as well as from C++. Passing through _setFlag, rather than assigning the
    // cell, keeps one route for both kinds of caller.
    void setOrientationCalDownSideDone(bool value) { _setFlag(FlagDone, SideDown, value); }
    bool orientationCalUpsideDownSideDone() const { return _flag(FlagDone, SideUpsideDown); }
    void setOrientationCalUpsideDownSideDone(bool value) { _setFlag(FlagDone, SideUpsideDown, value); }
    bool orientationCalLeftSideDone() const { return _flag(FlagDone, SideLeft); }
    void setOrientationCalLeftSideDone(bool value) { _setFlag(FlagDone, SideLeft, value); }
    bool orientationCalRightSideDone() const { return _flag(FlagDone, SideRight); }
    void setOrientationCalRightSideDone(bool value) { _setFlag(FlagDone, SideRight, value); }
    bool orientationCalNoseDownSideDone() const { return _flag(FlagDone, SideNoseDown); }
    void setOrientationCalNoseDownSideDone(bool value) { _setFlag(FlagDone, SideNoseDown, value); }
    bool orientationCalTailDownSideDone() const { return _flag(FlagDone, SideTailDown); }
    void setOrientationCalTailDownSideDone(bool value) { _setFlag(FlagDone, SideTailDown, value); }
    // Row 1 of the table. A side's visibility is held apart from its progress, so a side can be
    // visible without being done, in progress or rotating; nothing in these accessors ties the
    // four flags together.
    bool orientationCalDownSideVisible() const { return _flag(FlagVisible, SideDown); }
    void setOrientationCalDownSideVisible(bool value) { _setFlag(FlagVisible, SideDown, value); }
    bool orientationCalUpsideDownSideVisible() const { return _flag(FlagVisible, SideUpsideDown); }
    void setOrientationCalUpsideDownSideVisible(bool value) { _setFlag(FlagVisible, SideUpsideDown, value); }
    bool orientationCalLeftSideVisible() const { return _flag(FlagVisible, SideLeft); }
    void setOrientationCalLeftSideVisible(bool value) { _setFlag(FlagVisible, SideLeft, value); }
    bool orientationCalRightSideVisible() const { return _flag(FlagVisible, SideRight); }
    void setOrientationCalRightSideVisible(bool value) { _setFlag(FlagVisible, SideRight, value); }
    bool orientationCalNoseDownSideVisible() const { return _flag(FlagVisible, SideNoseDown); }
    void setOrientationCalNoseDownSideVisible(bool value) { _setFlag(FlagVisible, SideNoseDown, value); }
    bool orientationCalTailDownSideVisible() const { return _flag(FlagVisible, SideTailDown); }
    void setOrientationCalTailDownSideVisible(bool value) { _setFlag(FlagVisible, SideTailDown, value); }
    // Row 2 of the table, which is about single sides. Which kind of calibration is running is
    // held separately in _inProgress.
    bool orientationCalDownSideInProgress() const { return _flag(FlagInProgress, SideDown); }
    void setOrientationCalDownSideInProgress(bool value) { _setFlag(FlagInProgress, SideDown, value); }
    bool orientationCalUpsideDownSideInProgress() const { return _flag(FlagInProgress, SideUpsideDown); }
    void setOrientationCalUpsideDownSideInProgress(bool value) { _setFlag(FlagInProgress, SideUpsideDown, value); }
    bool orientationCalLeftSideInProgress() const { return _flag(FlagInProgress, SideLeft); }
    void setOrientationCalLeftSideInProgress(bool value) { _setFlag(FlagInProgress, SideLeft, value); }
    bool orientationCalRightSideInProgress() const { return _flag(FlagInProgress, SideRight); }
    void setOrientationCalRightSideInProgress(bool value) { _setFlag(FlagInProgress, SideRight, value); }
    bool orientationCalNoseDownSideInProgress() const { return _flag(FlagInProgress, SideNoseDown); }
    void setOrientationCalNoseDownSideInProgress(bool value) { _setFlag(FlagInProgress, SideNoseDown, value); }
    bool orientationCalTailDownSideInProgress() const { return _flag(FlagInProgress, SideTailDown); }
    void setOrientationCalTailDownSideInProgress(bool value) { _setFlag(FlagInProgress, SideTailDown, value); }
    // Row 3 of the table. The accessors do not clear Rotate when InProgress is cleared, so code
    // that ends a side has to reset both, as _markAllSidesDone does for all sides.
    bool orientationCalDownSideRotate() const { return _flag(FlagRotate, SideDown); }
    void setOrientationCalDownSideRotate(bool value) { _setFlag(FlagRotate, SideDown, value); }
    bool orientationCalUpsideDownSideRotate() const { return _flag(FlagRotate, SideUpsideDown); }
    void setOrientationCalUpsideDownSideRotate(bool value) { _setFlag(FlagRotate, SideUpsideDown, value); }
    bool orientationCalLeftSideRotate() const { return _flag(FlagRotate, SideLeft); }
    void setOrientationCalLeftSideRotate(bool value) { _setFlag(FlagRotate, SideLeft, value); }
    bool orientationCalRightSideRotate() const { return _flag(FlagRotate, SideRight); }
    void setOrientationCalRightSideRotate(bool value) { _setFlag(FlagRotate, SideRight, value); }
    bool orientationCalNoseDownSideRotate() const { return _flag(FlagRotate, SideNoseDown); }
    void setOrientationCalNoseDownSideRotate(bool value) { _setFlag(FlagRotate, SideNoseDown, value); }
    bool orientationCalTailDownSideRotate() const { return _flag(FlagRotate, SideTailDown); }
    void setOrientationCalTailDownSideRotate(bool value) { _setFlag(FlagRotate, SideTailDown, value); }

    // The page finds the invokable methods by name at run time, so renaming one here still
    // compiles and fails only when the QML calls it.
    Q_INVOKABLE void calibrateCompass();
    Q_INVOKABLE void calibrateGyro();
    Q_INVOKABLE void calibrateAccel();
    Q_INVOKABLE void calibrateLevel();
    Q_INVOKABLE void calibrateAirspeed();
    // Takes no argument that names a calibration, so the page need not know which one is running.
    Q_INVOKABLE void cancelCalibration();
    Q_INVOKABLE bool usingUDPLink() const;
    // Returns nothing to the page; the outcome reaches the controller through
    // _handleParametersReset. The calibration parameters are read again only after an accepted
    // reset and a further resetRefreshDelayMsecs, which is 1000 ms.
    Q_INVOKABLE void resetFactoryParameters();

signals:
    void showOrientationCalAreaChanged();
    // Serves as NOTIFY for six properties and does not say which side changed. The next three
    // signals work the same way for their own flag kinds.
    void orientationCalSidesDoneChanged();
    void orientationCalSidesVisibleChanged();
    void orientationCalSidesInProgressChanged();
    void orientationCalSidesRotateChanged();
    void waitingForCancelChanged();
    // The page puts its default text back into the log.
    void resetStatusTextArea();
    // The page offers the compass orientations and a reboot.
    void magCalComplete();

private slots:
    // The sender's id comes with each text, which is what allows texts of other vehicles to be
    // dropped before any calibration state changes.
    void _handleUASTextMessage(int uasId, int compId, int severity, QString text);
    void _handleParametersReset(bool success);

private:
    // A scoped enum does not convert to bool or int by itself. That matters because Success has
    // the value 0, so a bare truth test, if it compiled, would take success for false.
    enum class StopResult { Success, Failed, Cancelled };
    // Index into _inProgress, with CalCount last as its length: CalGyro is slot 0 and CalLevel is
    // slot 4 of 5. Reordering is harmless only as long as code uses the names and not the numbers.
    enum Calibration { CalGyro, CalCompass, CalAccel, CalAirspeed, CalLevel, CalCount };

    // The caller must pass a flag below FlagCount and a side below SideCount, since operator[] of
    // std::array does no range check. The two Count values are lengths and not valid arguments.
    bool _flag(Flag flag, Side side) const { return _flags[flag][side]; }
    // The 24 public side setters all end here, so a change to this method affects writes from QML
    // as well as those made while following the firmware.
    void _setFlag(Flag flag, Side side, bool value);
    // Takes a flag but no side, so it addresses one whole row: with FlagVisible, for instance, the
    // six cells _flags[1][0] to _flags[1][5].
    void _setAll(Flag flag, bool value);
    // Every side done, none in progress or rotating, with the three signals.
    void _markAllSidesDone();
    // Four flag kinds map to four signals. A new Flag needs its own signal and a case here,
    // otherwise its properties would change without the page noticing.
    void _emitFlagSignal(Flag flag);
    void _startListening();
    // The parameter is a plain int and not the Calibration enum, so the compiler accepts any
    // number; check which numbering the callers use before passing a new value.
    void _startCalibration(int calibrationType);
    void _handleCalText(const QString& text);
    void _handleStart(const QString& rest);
    void _handleSideDetected(const QString& rest);
    void _handleSideDone(const QString& rest);
    // The three outcomes share one method, so what has to be undone at the end of a calibration
    // can be kept in one place instead of being repeated for each outcome.
    void _stopCalibration(StopResult result);
    // Belongs to _startTimer: a firmware that stays silent after the request would otherwise leave
    // the page waiting without end.
    void _startTimedOut();
    void _refreshParams();
    // The log is the page's item and can be null, either because the page has not set it or
    // because it has been destroyed; the same goes for the progress bar and the help text.
    void _appendLog(const QString& text);
    void _setProgress(double value);
    void _setHelpText(const QString& text);
    void _setButtonsEnabled(bool enabled);
    // Static and given its item, so the same code serves every button. A QPointer converts to the
    // raw pointer expected here.
    static void _setItemEnabled(QQuickItem* item, bool enabled);
    // Returns int and not Side. An int does not convert to an unscoped enum by itself, so a caller
    // has to cast the result before giving it to _flag or _setFlag, and should first make sure
    // that it names a side.
    static int _sideForWord(const QString& word);

    // The page owns its items and can be torn down before the controller. A QPointer turns null
    // when its item is destroyed, where a raw pointer would dangle, so each use has to test for
    // null first.
    QPointer<QQuickItem> _statusLog;
    QPointer<QQuickItem> _progressBar;
    QPointer<QQuickItem> _compassButton;
    QPointer<QQuickItem> _gyroButton;
    QPointer<QQuickItem> _accelButton;
    QPointer<QQuickItem> _airspeedButton;
    QPointer<QQuickItem> _levelButton;
    QPointer<QQuickItem> _cancelButton;
    QPointer<QQuickItem> _setOrientationsButton;
    QPointer<QQuickItem> _orientationCalAreaHelpText;

    // Indexed [flag][side], 4 rows of 6. The empty braces start every cell as false; without them
    // the array would hold indeterminate values. The last cell, _flags[3][5], is Rotate for the
    // tail-down side.
    std::array<std::array<bool, SideCount>, FlagCount> _flags {};
    // One entry for each Calibration value, all false at first. Not to be confused with
    // FlagInProgress, which marks a side of the vehicle.
    std::array<bool, CalCount> _inProgress {};
    bool _showOrientationCalArea = false;
    bool _waitingForCancel = false;
    // Log-only mode has to outlast the start text that caused it, because the texts that follow do
    // not repeat the protocol version; hence a member and not a local result.
    bool _unknownFirmwareVersion = false;
    // Keeping the handle allows this one connection to be cut without touching others. A
    // default-constructed handle tests false, which stands for not connected.
    QMetaObject::Connection _textConnection;
    // Runs from the request until the firmware's first calibration text.
    QTimer _startTimer;
};
