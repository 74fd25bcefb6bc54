/*
 * Declares a controller that sits between the setup page and one joystick. The page reads
 * properties and calls the button methods, while raw values enter through _axisValueChanged and go
 * to the single capture method that the current step names. The capture methods share one set of
 * detection fields, which is reset at the start of every step, so one axis is followed at a time.
 * Captured results live in _axes, a working copy that the joystick's own calibration overwrites
 * whenever the wizard ends.
 */
#pragma once

// The joystick calibration wizard of the joystick setup page, on the joystick manager's active
// joystick: eleven steps find the axis of each of throttle, yaw, roll and pitch and its direction,
// capture each axis's extremes, trim and (with deadbands on) deadband, and the last step writes
// the calibration into the joystick, which then counts as calibrated only if all four functions
// were found. It also carries the page's transmitter-mode choice and deadband switch.
//
// Threading: GUI thread only; raw values arrive queued from the joystick's polling thread.

#include "FactPanelController.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtCore/QVariantList>

#include <array>
#include <vector>

class Joystick;
class JoystickManager;

class JoystickConfigController : public FactPanelController
{
    Q_OBJECT

    Q_PROPERTY(QString statusText READ statusText NOTIFY statusTextChanged)
    Q_PROPERTY(bool rollAxisMapped READ rollAxisMapped NOTIFY rollAxisMappedChanged)
    Q_PROPERTY(bool pitchAxisMapped READ pitchAxisMapped NOTIFY pitchAxisMappedChanged)
    Q_PROPERTY(bool yawAxisMapped READ yawAxisMapped NOTIFY yawAxisMappedChanged)
    Q_PROPERTY(bool throttleAxisMapped READ throttleAxisMapped NOTIFY throttleAxisMappedChanged)
    Q_PROPERTY(int rollAxisReversed READ rollAxisReversed NOTIFY rollAxisReversedChanged)
    Q_PROPERTY(int pitchAxisReversed READ pitchAxisReversed NOTIFY pitchAxisReversedChanged)
    Q_PROPERTY(int yawAxisReversed READ yawAxisReversed NOTIFY yawAxisReversedChanged)
    Q_PROPERTY(int throttleAxisReversed READ throttleAxisReversed NOTIFY throttleAxisReversedChanged)
    Q_PROPERTY(bool deadbandToggle READ deadbandToggle WRITE setDeadbandToggle NOTIFY deadbandToggled)
    Q_PROPERTY(int transmitterMode READ transmitterMode WRITE setTransmitterMode NOTIFY transmitterModeChanged)
    Q_PROPERTY(bool calibrating READ calibrating NOTIFY calibratingChanged)
    Q_PROPERTY(bool nextEnabled READ nextEnabled NOTIFY nextEnabledChanged)
    Q_PROPERTY(bool skipEnabled READ skipEnabled NOTIFY skipEnabledChanged)
    Q_PROPERTY(QVariantList stickPositions READ stickPositions NOTIFY stickPositionsChanged)

public:
    // A quarter of the 65536 raw counts from -32768 to 32767: small or accidental moves of a stick
    // stay below it.
    static constexpr int detectionCounts = 16384;
    // A value within this distance of the reference still counts as the same position.
    static constexpr int settleCounts = 600;
    static constexpr int settleMsecs = 500;
    static constexpr int centreCounts = 500;
    // One for each flight function, since the wizard gives an axis only one of them.
    static constexpr int minimumAxes = 4;
    // Must equal the rows of _steps: with fewer rows the rest would be zero-filled, with null
    // instructions, and more would not compile.
    static constexpr int stepCount = 11;

    // Working copy of one axis. The defaults describe an axis nothing was captured for: minimum
    // and maximum are both 0, so it has no travel.
    struct AxisInfo {
        int function = 6; // Joystick::StickFunction, 6 for none
        bool reversed = false;
        int min = 0;
        int max = 0;
        int trim = 0;
        int deadband = 0;
    };

    explicit JoystickConfigController(QObject* parent = nullptr);
    // Takes the manager from the caller, where the other constructor uses the shared instance.
    JoystickConfigController(JoystickManager& manager, QObject* parent);
    ~JoystickConfigController() override;

    static void registerQmlType();

    QString statusText() const { return _statusText; }
    // The arguments here and below are function numbers: 0 roll, 1 pitch, 2 yaw, 3 throttle.
    bool rollAxisMapped() const { return _mapped(0); }
    bool pitchAxisMapped() const { return _mapped(1); }
    bool yawAxisMapped() const { return _mapped(2); }
    bool throttleAxisMapped() const { return _mapped(3); }
    int rollAxisReversed() const { return _reversed(0); }
    int pitchAxisReversed() const { return _reversed(1); }
    int yawAxisReversed() const { return _reversed(2); }
    int throttleAxisReversed() const { return _reversed(3); }
    bool deadbandToggle() const;
    void setDeadbandToggle(bool enabled);
    int transmitterMode() const { return _transmitterMode; }
    void setTransmitterMode(int mode);
    bool calibrating() const { return _currentStep != -1; }
    bool nextEnabled() const;
    bool skipEnabled() const { return false; }
    QVariantList stickPositions() const { return _stickPositions; }
    int currentStep() const { return _currentStep; }
    // Does no range check: the axis must exist on the active joystick. The reference is good only
    // until the joystick changes, which rebuilds the list.
    const AxisInfo& axisInfo(int axis) const { return _axes[size_t(axis)]; }
    // The settle wait, 500 ms; tests shorten it.
    void setSettleMsecs(int msecs) { _settleMsecs = msecs; }

    Q_INVOKABLE void cancelButtonClicked();
    Q_INVOKABLE void skipButtonClicked();
    Q_INVOKABLE void nextButtonClicked();
    Q_INVOKABLE void start();
    // Works outside the wizard too and passes the new deadband straight to the joystick.
    Q_INVOKABLE void setDeadbandValue(int axis, int value);

signals:
    void axisValueChanged(int axis, int value);
    void axisDeadbandChanged(int axis, int value);
    void rollAxisMappedChanged(bool mapped);
    void pitchAxisMappedChanged(bool mapped);
    void yawAxisMappedChanged(bool mapped);
    void throttleAxisMappedChanged(bool mapped);
    void rollAxisReversedChanged(bool reversed);
    void pitchAxisReversedChanged(bool reversed);
    void yawAxisReversedChanged(bool reversed);
    void throttleAxisReversedChanged(bool reversed);
    void deadbandToggled(bool value);
    void transmitterModeChanged(int mode);
    void calibratingChanged();
    void nextEnabledChanged();
    void skipEnabledChanged();
    void stickPositionsChanged();
    void statusTextChanged();

public slots:
    void _activeJoystickChanged(Joystick* joystick);
    void _axisValueChanged(int axis, int value);
    void _axisDeadbandChanged(int axis, int value);

private:
    // What a step does with incoming raw values; None ignores them.
    enum class Input { None, Deadband, Detect, Extreme, Centre };
    // What the Next button does in a step; None also makes nextEnabled() false.
    enum class Next { None, Trims, Write };
    // The values index _positionSets, so a new entry needs a larger array there.
    enum Positions { Centred, ThrottleUp, ThrottleDown, YawLeft, YawRight, RollLeft, RollRight, PitchUp, PitchDown };
    struct Step {
        int function;
        // Kept untranslated in the table; _enterStep translates it when the step is shown.
        const char* instructions;
        Positions positions;
        Input input;
        Next next;
    };
    static const Step _steps[stepCount];

    bool _mapped(int function) const { return _functionAxis[size_t(function)] != -1; }
    int _reversed(int function) const;
    void _loadCalibrationFromJoystick();
    void _clearCalibrationValues();
    void _endCalibration();
    void _enterStep();
    void _nextStep();
    void _updateStickPositions();
    void _setStickPositions(Positions positions);
    void _emitMappingSignals();
    bool _stickSettled(int value);
    void _captureDeadband(int axis, int value);
    void _detectStickAxis(int function, int axis, int value);
    void _captureStickExtreme(int function, int axis, int value);
    void _waitForCenter(int axis, int value);
    void _captureTrims();
    void _writeCalibration();
    void _setStatusText(const QString& text);

    JoystickManager& _manager;
    // Becomes null by itself when the joystick is destroyed, so each use has to check it.
    QPointer<Joystick> _activeJoystick;
    int _transmitterMode = 2;
    // -1 when idle, otherwise an index into _steps.
    int _currentStep = -1;
    std::array<std::array<double, 4>, 9> _positionSets {};
    QVariantList _stickPositions;
    // Axis of each function, -1 for none. It mirrors AxisInfo::function, and code that maps an
    // axis must set both.
    std::array<int, 6> _functionAxis {};
    std::vector<AxisInfo> _axes;
    // Raw values at the start of the current step, from which _detectStickAxis measures movement
    // and direction.
    std::vector<int> _savedValues;
    std::vector<int> _rawValues;
    std::vector<bool> _rawSeen; // a raw value has arrived for the axis
    // Where each axis rested when the wizard began; the deadband is measured from there.
    std::vector<int> _restValues;
    // False until the axis has a real rest position; its first value during the deadband step then
    // becomes that position.
    std::vector<bool> _restKnown;
    // Axis being watched until it settles, -1 while the step still waits for enough movement.
    int _detectionAxis = -1;
    int _detectionStart = 0;
    // Value the stick must stay near; it follows the stick whenever that moves further than
    // settleCounts.
    int _detectionReference = 0;
    // Tells whether _settleTimer is running for the current reference; the timer must not be read
    // before.
    bool _settleStarted = false;
    QElapsedTimer _settleTimer;
    int _settleMsecs = settleMsecs;
    QString _statusText;
};
