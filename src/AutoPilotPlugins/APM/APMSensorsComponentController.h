/*
 * Holds the state of the running calibration for a QML page and publishes it through properties.
 * QML hands in five of its own items through the setters, which share one change signal; the other
 * properties are read-only and are served from two small arrays, one entry per vehicle side and
 * one per compass. Vehicle input enters through the three private slots, and the private helpers
 * split the work into starting, handling messages and stopping. The arrays are plain data, so a
 * change reaches the page only when the matching signal is emitted after the write.
 */
#pragma once

// The ArduPilot sensor calibration page's controller: starts the vehicle's calibrations
// (accelerometer on six sides or simple, compass, compass by known heading, gyro, level horizon,
// pressure, compass/motor interference), follows them from what the vehicle sends back (status
// texts, the position requests of the accelerometer calibration, COMMAND_ACK, MAG_CAL_PROGRESS and
// MAG_CAL_REPORT), drives the page's log, progress bar, Next and Cancel buttons and orientation
// picture, and restores the vehicle's state when a calibration ends. Only messages of its own
// vehicle are looked at.
//
// Threading: GUI thread only.

#include "FactPanelController.h"
#include "KVXMAVLink.h"
#include "mavlink_types.h"

#include <QtCore/QPointer>
#include <QtQuick/QQuickItem>

#include <array>

// Only pointers to these two classes appear here, so declaring them is enough; code that calls
// into them needs their full headers.
class APMSensorsComponent;
class LinkInterface;

// The side properties are a grid of six sides by four flags (done, visible, in progress, rotate),
// 24 in all, because QML binds to a named property and not to an array entry. A new side or flag
// therefore needs its own properties and getters besides the entry in the data.
class APMSensorsComponentController : public FactPanelController
{
    Q_OBJECT

    Q_PROPERTY(QQuickItem* statusLog READ statusLog WRITE setStatusLog NOTIFY itemsChanged)
    Q_PROPERTY(QQuickItem* progressBar READ progressBar WRITE setProgressBar NOTIFY itemsChanged)
    Q_PROPERTY(QQuickItem* nextButton READ nextButton WRITE setNextButton NOTIFY itemsChanged)
    Q_PROPERTY(QQuickItem* cancelButton READ cancelButton WRITE setCancelButton NOTIFY itemsChanged)
    Q_PROPERTY(QQuickItem* orientationCalAreaHelpText READ orientationCalAreaHelpText WRITE
            setOrientationCalAreaHelpText NOTIFY itemsChanged)

    Q_PROPERTY(bool compassSetupNeeded READ compassSetupNeeded NOTIFY setupNeededChanged)
    Q_PROPERTY(bool accelSetupNeeded READ accelSetupNeeded NOTIFY setupNeededChanged)
    Q_PROPERTY(bool showOrientationCalArea READ showOrientationCalArea NOTIFY showOrientationCalAreaChanged)
    Q_PROPERTY(bool waitingForCancel READ waitingForCancel NOTIFY waitingForCancelChanged)

    Q_PROPERTY(bool orientationCalDownSideDone READ orientationCalDownSideDone NOTIFY orientationCalSidesDoneChanged)
    Q_PROPERTY(
        bool orientationCalDownSideVisible READ orientationCalDownSideVisible NOTIFY orientationCalSidesVisibleChanged)
    Q_PROPERTY(bool orientationCalDownSideInProgress READ orientationCalDownSideInProgress NOTIFY
            orientationCalSidesInProgressChanged)
    Q_PROPERTY(
        bool orientationCalDownSideRotate READ orientationCalDownSideRotate NOTIFY orientationCalSidesRotateChanged)
    Q_PROPERTY(bool orientationCalUpsideDownSideDone READ orientationCalUpsideDownSideDone NOTIFY
            orientationCalSidesDoneChanged)
    Q_PROPERTY(bool orientationCalUpsideDownSideVisible READ orientationCalUpsideDownSideVisible NOTIFY
            orientationCalSidesVisibleChanged)
    Q_PROPERTY(bool orientationCalUpsideDownSideInProgress READ orientationCalUpsideDownSideInProgress NOTIFY
            orientationCalSidesInProgressChanged)
    Q_PROPERTY(bool orientationCalUpsideDownSideRotate READ orientationCalUpsideDownSideRotate NOTIFY
            orientationCalSidesRotateChanged)
    Q_PROPERTY(bool orientationCalLeftSideDone READ orientationCalLeftSideDone NOTIFY orientationCalSidesDoneChanged)
    Q_PROPERTY(
        bool orientationCalLeftSideVisible READ orientationCalLeftSideVisible NOTIFY orientationCalSidesVisibleChanged)
    Q_PROPERTY(bool orientationCalLeftSideInProgress READ orientationCalLeftSideInProgress NOTIFY
            orientationCalSidesInProgressChanged)
    Q_PROPERTY(
        bool orientationCalLeftSideRotate READ orientationCalLeftSideRotate NOTIFY orientationCalSidesRotateChanged)
    Q_PROPERTY(bool orientationCalRightSideDone READ orientationCalRightSideDone NOTIFY orientationCalSidesDoneChanged)
    Q_PROPERTY(bool orientationCalRightSideVisible READ orientationCalRightSideVisible NOTIFY
            orientationCalSidesVisibleChanged)
    Q_PROPERTY(bool orientationCalRightSideInProgress READ orientationCalRightSideInProgress NOTIFY
            orientationCalSidesInProgressChanged)
    Q_PROPERTY(
        bool orientationCalRightSideRotate READ orientationCalRightSideRotate NOTIFY orientationCalSidesRotateChanged)
    Q_PROPERTY(
        bool orientationCalNoseDownSideDone READ orientationCalNoseDownSideDone NOTIFY orientationCalSidesDoneChanged)
    Q_PROPERTY(bool orientationCalNoseDownSideVisible READ orientationCalNoseDownSideVisible NOTIFY
            orientationCalSidesVisibleChanged)
    Q_PROPERTY(bool orientationCalNoseDownSideInProgress READ orientationCalNoseDownSideInProgress NOTIFY
            orientationCalSidesInProgressChanged)
    Q_PROPERTY(bool orientationCalNoseDownSideRotate READ orientationCalNoseDownSideRotate NOTIFY
            orientationCalSidesRotateChanged)
    Q_PROPERTY(
        bool orientationCalTailDownSideDone READ orientationCalTailDownSideDone NOTIFY orientationCalSidesDoneChanged)
    Q_PROPERTY(bool orientationCalTailDownSideVisible READ orientationCalTailDownSideVisible NOTIFY
            orientationCalSidesVisibleChanged)
    Q_PROPERTY(bool orientationCalTailDownSideInProgress READ orientationCalTailDownSideInProgress NOTIFY
            orientationCalSidesInProgressChanged)
    Q_PROPERTY(bool orientationCalTailDownSideRotate READ orientationCalTailDownSideRotate NOTIFY
            orientationCalSidesRotateChanged)

    Q_PROPERTY(bool compass1CalSucceeded READ compass1CalSucceeded NOTIFY compass1CalSucceededChanged)
    Q_PROPERTY(bool compass2CalSucceeded READ compass2CalSucceeded NOTIFY compass2CalSucceededChanged)
    Q_PROPERTY(bool compass3CalSucceeded READ compass3CalSucceeded NOTIFY compass3CalSucceededChanged)
    Q_PROPERTY(double compass1CalFitness READ compass1CalFitness NOTIFY compass1CalFitnessChanged)
    Q_PROPERTY(double compass2CalFitness READ compass2CalFitness NOTIFY compass2CalFitnessChanged)
    Q_PROPERTY(double compass3CalFitness READ compass3CalFitness NOTIFY compass3CalFitnessChanged)

public:
    // The type is registered with qmlRegisterType, which requires a default constructor, so the
    // parent argument must keep its default.
    explicit APMSensorsComponentController(QObject* parent = nullptr);
    ~APMSensorsComponentController() override;

    Q_INVOKABLE void calibrateAccel(bool doSimpleAccelCal);
    Q_INVOKABLE void calibrateCompass();
    // The mask is a sum of bits: the first and third compass give 1 + 4 = 5. Latitude and
    // longitude are single precision, so a longitude between 128 and 180 degrees is held in steps
    // of about 0.000015 degrees, roughly 1.7 m at the equator.
    Q_INVOKABLE void calibrateCompassNorth(float lat, float lon, int mask);
    // The mask calibrateCompassNorth takes: bit i (0-2) set when the i-th compass in priority order
    // (COMPASS_PRIO1_ID..3) is one the vehicle has; by index (COMPASS_DEV_ID..3) where the firmware
    // has no priorities.
    Q_INVOKABLE int knownHeadingCompassMask();
    Q_INVOKABLE void calibrateGyro();
    Q_INVOKABLE void calibrateMotorInterference();
    Q_INVOKABLE void levelHorizon();
    Q_INVOKABLE void calibratePressure();
    Q_INVOKABLE void cancelCalibration();
    Q_INVOKABLE void nextClicked();
    // This is a call and not a property, so a QML binding that uses it has no change signal to
    // follow and is not evaluated again when the answer changes.
    Q_INVOKABLE bool usingUDPLink() const;

    // Null until QML assigns the property, and null again once the item has been destroyed, so the
    // result has to be checked at each use and not kept.
    QQuickItem* statusLog() const { return _statusLog; }
    void setStatusLog(QQuickItem* item)
    {
        // The new item is not compared with the old one, so assigning the same item again still
        // emits. The signal is shared by all five item properties, so bindings to the other four
        // are evaluated again too.
        _statusLog = item;
        emit itemsChanged();
    }
    QQuickItem* progressBar() const { return _progressBar; }
    void setProgressBar(QQuickItem* item)
    {
        _progressBar = item;
        emit itemsChanged();
    }
    QQuickItem* nextButton() const { return _nextButton; }
    void setNextButton(QQuickItem* item)
    {
        _nextButton = item;
        emit itemsChanged();
    }
    QQuickItem* cancelButton() const { return _cancelButton; }
    void setCancelButton(QQuickItem* item)
    {
        _cancelButton = item;
        emit itemsChanged();
    }
    QQuickItem* orientationCalAreaHelpText() const { return _orientationCalAreaHelpText; }
    void setOrientationCalAreaHelpText(QQuickItem* item)
    {
        _orientationCalAreaHelpText = item;
        emit itemsChanged();
    }
    // This and accelSetupNeeded notify through the same signal, so one emission makes QML read
    // both again.
    bool compassSetupNeeded() const;
    bool accelSetupNeeded() const;
    bool showOrientationCalArea() const { return _showOrientationCalArea; }
    bool waitingForCancel() const { return _waitingForCancel; }
    // Neither a property nor invokable, so only C++ code can call it. It returns the enum value as
    // a plain int, which is CalibrationNone until a calibration type is stored.
    int calibrationInProgress() const { return _calTypeInProgress; }

    // The side getters index the array with a Side value. The array's operator[] does not check
    // its range, so SideCount itself must never be used as an index.
    bool orientationCalDownSideDone() const { return _sides[SideDown].done; }
    bool orientationCalDownSideVisible() const { return _sides[SideDown].visible; }
    bool orientationCalDownSideInProgress() const { return _sides[SideDown].inProgress; }
    bool orientationCalDownSideRotate() const { return _sides[SideDown].rotate; }
    bool orientationCalUpsideDownSideDone() const { return _sides[SideUpsideDown].done; }
    bool orientationCalUpsideDownSideVisible() const { return _sides[SideUpsideDown].visible; }
    bool orientationCalUpsideDownSideInProgress() const { return _sides[SideUpsideDown].inProgress; }
    bool orientationCalUpsideDownSideRotate() const { return _sides[SideUpsideDown].rotate; }
    bool orientationCalLeftSideDone() const { return _sides[SideLeft].done; }
    bool orientationCalLeftSideVisible() const { return _sides[SideLeft].visible; }
    bool orientationCalLeftSideInProgress() const { return _sides[SideLeft].inProgress; }
    bool orientationCalLeftSideRotate() const { return _sides[SideLeft].rotate; }
    bool orientationCalRightSideDone() const { return _sides[SideRight].done; }
    bool orientationCalRightSideVisible() const { return _sides[SideRight].visible; }
    bool orientationCalRightSideInProgress() const { return _sides[SideRight].inProgress; }
    bool orientationCalRightSideRotate() const { return _sides[SideRight].rotate; }
    bool orientationCalNoseDownSideDone() const { return _sides[SideNoseDown].done; }
    bool orientationCalNoseDownSideVisible() const { return _sides[SideNoseDown].visible; }
    bool orientationCalNoseDownSideInProgress() const { return _sides[SideNoseDown].inProgress; }
    bool orientationCalNoseDownSideRotate() const { return _sides[SideNoseDown].rotate; }
    bool orientationCalTailDownSideDone() const { return _sides[SideTailDown].done; }
    bool orientationCalTailDownSideVisible() const { return _sides[SideTailDown].visible; }
    bool orientationCalTailDownSideInProgress() const { return _sides[SideTailDown].inProgress; }
    bool orientationCalTailDownSideRotate() const { return _sides[SideTailDown].rotate; }

    // Property names count compasses from one and the array from zero, so compass 3 is read from
    // _compasses[2].
    bool compass1CalSucceeded() const { return _compasses[0].succeeded; }
    bool compass2CalSucceeded() const { return _compasses[1].succeeded; }
    bool compass3CalSucceeded() const { return _compasses[2].succeeded; }
    // The fitness is stored as a float and widened here, so a stored 0.1 reads as about
    // 0.1000000015; compare it with a tolerance and not for equality.
    double compass1CalFitness() const { return _compasses[0].fitness; }
    double compass2CalFitness() const { return _compasses[1].fitness; }
    double compass3CalFitness() const { return _compasses[2].fitness; }

signals:
    // The page's items were handed over.
    void itemsChanged();
    void showOrientationCalAreaChanged();
    // The four side signals go by flag and not by side, and carry no argument: when one side's
    // flag changes, QML reads that flag again for all six sides.
    void orientationCalSidesDoneChanged();
    void orientationCalSidesVisibleChanged();
    void orientationCalSidesInProgressChanged();
    void orientationCalSidesRotateChanged();
    void resetStatusTextArea();
    void waitingForCancelChanged();
    void setupNeededChanged();
    void calibrationComplete(int calType);
    void setAllCalButtonsEnabled(bool enabled);
    // Unlike the side signals, the compass signals are separate for each compass and carry the new
    // value, so an emission has to pass the value just stored.
    void compass1CalSucceededChanged(bool compass1CalSucceeded);
    void compass2CalSucceededChanged(bool compass2CalSucceeded);
    void compass3CalSucceededChanged(bool compass3CalSucceeded);
    void compass1CalFitnessChanged(double compass1CalFitness);
    void compass2CalFitnessChanged(double compass2CalFitness);
    void compass3CalFitnessChanged(double compass3CalFitness);

private slots:
    void _handleUASTextMessage(int uasId, int compId, int severity, const QString& text, const QString& description);
    void _mavlinkMessageReceived(LinkInterface* link, const mavlink_message_t& message);
    void _mavCommandResult(int vehicleId, int component, int command, int result, int failureCode);

private:
    // The values are indexes into _sides, from SideDown = 0 to SideTailDown = 5. SideCount must
    // stay last, since its value, 6, is the size of the array.
    enum Side { SideDown, SideUpsideDown, SideLeft, SideRight, SideNoseDown, SideTailDown, SideCount };
    // Passed to _stopCalibration, so that success, failure and cancelling end a calibration
    // through the same method.
    enum StopOutcome { StopSuccess, StopSuccessKeepLog, StopFailed, StopCancelled };
    // The four flags are independent: the type does not rule out a side being both done and in
    // progress, so the code that sets them has to keep them consistent.
    struct SideState {
        bool done = false;
        bool visible = false;
        bool inProgress = false;
        bool rotate = false;
    };
    // The reported flag tells a compass that has not reported yet from one that failed, since
    // succeeded is false in both cases and a fitness of 0 is also the starting value.
    struct CompassState {
        bool reported = false;
        bool succeeded = false;
        float fitness = 0;
        uint8_t progress = 0; // this compass's share of the whole, in percent
    };

    void _startLogCalibration();
    void _startVisualCalibration();
    void _stopCalibration(StopOutcome outcome);
    void _startMagCalibration();
    void _appendStatusLog(const QString& text);
    void _setProgress(double value);
    // Takes the button as an argument so that one helper can serve both Next and Cancel.
    void _setButtonEnabled(QQuickItem* button, bool enabled);
    void _setHelpText(const QString& text);
    void _setShowOrientationCalArea(bool show);
    void _setWaitingForCancel(bool waiting);
    // There is no argument for the visible flag, so which sides are shown has to be set
    // separately.
    void _setAllSides(bool done, bool inProgress, bool rotate);
    // The side flags are plain fields that notify nobody, so this belongs after the last write of
    // an update; emitted earlier, QML would read the old values.
    void _emitSideSignals();
    void _handleVehiclePosition(int position);
    void _handleCommandAck(const mavlink_message_t& message);
    void _handleMagCalProgress(const mavlink_message_t& message);
    void _handleMagCalReport(const mavlink_message_t& message);
    void _refreshParams();
    void _restoreCompassCalFitness();
    // Counterpart of _disconnectCommandResults; the connection handle kept in
    // _commandResultConnection is what links the two.
    void _connectCommandResults();
    void _disconnectCommandResults();
    void _disconnectMessageSources();
    Fact* _defaultParameter(const QString& name);

    APMSensorsComponent* _sensorsComponent = nullptr; // owned by the setup plug-in
    // These items belong to the QML page and can be destroyed before this controller. A QPointer
    // then turns null by itself, where a raw pointer would dangle.
    QPointer<QQuickItem> _statusLog;
    QPointer<QQuickItem> _progressBar;
    QPointer<QQuickItem> _nextButton;
    QPointer<QQuickItem> _cancelButton;
    QPointer<QQuickItem> _orientationCalAreaHelpText;

    KVXMAVLink::CalibrationType _calTypeInProgress = KVXMAVLink::CalibrationNone;
    bool _showOrientationCalArea = false;
    bool _waitingForCancel = false;
    // The empty braces together with the member defaults start every side with all four flags
    // false.
    std::array<SideState, SideCount> _sides {};
    // The size matches the three sets of compass properties. MAVLink's compass id is an unsigned
    // byte that can go up to 255, so it must be checked to be below 3 before it is used as an
    // index here.
    std::array<CompassState, 3> _compasses {};
    // Says whether there is a saved fitness to put back; the saved value cannot say so itself,
    // because 0 is also its default.
    bool _restoreCompassCalFitnessPending = false;
    float _previousCompassCalFitness = 0;
    // Keeping the handle allows exactly this connection to be cut without touching others from the
    // same sender. A default-constructed handle is invalid, and disconnecting it does nothing.
    QMetaObject::Connection _commandResultConnection;
};
