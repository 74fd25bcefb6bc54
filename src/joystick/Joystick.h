#pragma once

// The device-independent half of a hand controller: polls one input device (axes, buttons, hat
// switches) on its own thread, turns calibrated stick positions into MANUAL_CONTROL for the bound
// vehicle and button presses into actions. A subclass supplies the device through the six device
// operations (openDevice to readHat); JoystickSDL is the real one, a test may script its own.
// Settings (calibration, options, bindings) persist under "Joysticks"/<name> (JoystickSettings.cpp).
//
// Threading: the object lives on the GUI thread (properties, slots, settings, binding); only run()
// and what it calls run on the joystick's own thread. That thread reads nothing of the object's
// GUI-side state: the GUI thread publishes what the passes need (calibration, options, bindings,
// the bound vehicle and a snapshot of its joystick switch, armed state and flight modes) under
// _mutex, which the passes hold while they read it and while they send. Action signals are
// emitted on the polling thread and reach GUI-thread receivers queued.

#include "AxisCalibration.h"
#include "JoystickAxisSchedule.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QMetaObject>
#include <QtCore/QMutex>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QThread>
#include <QtCore/QVarLengthArray>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

class JoystickVehicle;
class MavlinkActionManager;
class QmlObjectListModel;
class Vehicle;

Q_MOC_INCLUDE("Vehicle.h")

Q_MOC_INCLUDE("QmlObjectListModel.h")

class Joystick : public QThread
{
    Q_OBJECT

    Q_PROPERTY(bool accumulator READ accumulator WRITE setAccumulator NOTIFY accumulatorChanged)
    Q_PROPERTY(bool calibrated READ calibrated WRITE setCalibrated NOTIFY calibratedChanged)
    Q_PROPERTY(bool circleCorrection READ circleCorrection WRITE setCircleCorrection NOTIFY circleCorrectionChanged)
    Q_PROPERTY(bool negativeThrust READ negativeThrust WRITE setNegativeThrust NOTIFY negativeThrustChanged)
    Q_PROPERTY(bool requiresCalibration READ requiresCalibration CONSTANT)
    Q_PROPERTY(float axisFrequencyHz READ axisFrequencyHz WRITE setAxisFrequencyHz NOTIFY axisFrequencyHzChanged)
    Q_PROPERTY(
        float buttonFrequencyHz READ buttonFrequencyHz WRITE setButtonFrequencyHz NOTIFY buttonFrequencyHzChanged)
    Q_PROPERTY(float exponential READ exponential WRITE setExponential NOTIFY exponentialChanged)
    Q_PROPERTY(float maxAxisFrequencyHz READ maxAxisFrequencyHz CONSTANT)
    Q_PROPERTY(float maxButtonFrequencyHz READ maxButtonFrequencyHz CONSTANT)
    Q_PROPERTY(float minAxisFrequencyHz READ minAxisFrequencyHz CONSTANT)
    Q_PROPERTY(float minButtonFrequencyHz READ minButtonFrequencyHz CONSTANT)
    Q_PROPERTY(int axisCount READ axisCount CONSTANT)
    Q_PROPERTY(int throttleMode READ throttleMode WRITE setThrottleMode NOTIFY throttleModeChanged)
    Q_PROPERTY(int totalButtonCount READ totalButtonCount CONSTANT)
    Q_PROPERTY(QmlObjectListModel* assignableActions READ assignableActions NOTIFY assignableActionsChanged)
    Q_PROPERTY(QString disabledActionName READ disabledActionName CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QStringList assignableActionTitles READ assignableActionTitles NOTIFY assignableActionsChanged)
    Q_PROPERTY(QStringList buttonActions READ buttonActions NOTIFY buttonActionsChanged)

public:
    enum StickFunction { Roll = 0, Pitch, Yaw, Throttle, GimbalPitch, GimbalYaw, FunctionCount };
    static constexpr int noFunction = FunctionCount;
    enum ThrottleMode { CenterZero = 0, FullDown = 1 };
    enum HatDirection { HatUp = 0, HatDown, HatLeft, HatRight };

    static constexpr float minAxisFrequency = 0.25f;
    static constexpr float maxAxisFrequency = 200.0f;
    static constexpr float minButtonFrequency = 0.25f;
    static constexpr float maxButtonFrequency = 50.0f;
    static constexpr float accumulatorStep = 0.04f;
    static constexpr int maxButtonBits = 16;

    Joystick(const QString& name, int axisCount, int buttonCount, int hatCount, QObject* parent = nullptr);
    ~Joystick() override;

    // The function of each stick slot in a transmitter mode (1 to 4); slots 4 and 5 are the gimbal.
    static int functionAtSlot(int mode, int slot);
    // newTable[function at slot s in toMode] = oldTable[function at slot s in fromMode].
    static std::array<int, FunctionCount> remapFunctionAxes(
        int fromMode, int toMode, const std::array<int, FunctionCount>& table);
    // The process-wide transmitter mode (GUI thread), 2 at start.
    static int transmitterMode();
    // -1 to 1; a half-range no longer than its deadband reads 0.
    static float normaliseAxis(int value, const AxisCalibration& calibration, bool withDeadband);
    // The shaping after normalising: circle correction of one value, exponential of one value.
    static float circleCorrected(float value);
    static float exponentialShaped(float value, float exponential);

    bool accumulator() const { return _poll.accumulator; }
    void setAccumulator(bool accumulator);
    bool calibrated() const { return _poll.calibrated; }
    // Sets the flag only; nothing is stored.
    void setCalibrated(bool calibrated);
    bool circleCorrection() const { return _poll.circleCorrection; }
    void setCircleCorrection(bool circleCorrection);
    bool negativeThrust() const { return _poll.negativeThrust; }
    void setNegativeThrust(bool negativeThrust);
    virtual bool requiresCalibration() const { return true; }
    float axisFrequencyHz() const { return _axisFrequencyHz; }
    void setAxisFrequencyHz(float frequency);
    float buttonFrequencyHz() const { return _buttonFrequencyHz; }
    void setButtonFrequencyHz(float frequency);
    float exponential() const { return _poll.exponential; }
    void setExponential(float exponential);
    float maxAxisFrequencyHz() const { return maxAxisFrequency; }
    float maxButtonFrequencyHz() const { return maxButtonFrequency; }
    float minAxisFrequencyHz() const { return minAxisFrequency; }
    float minButtonFrequencyHz() const { return minButtonFrequency; }
    int axisCount() const { return _axisCount; }
    int buttonCount() const { return _buttonCount; }
    int hatCount() const { return _hatCount; }
    int throttleMode() const { return _poll.throttleMode; }
    void setThrottleMode(int mode);
    int totalButtonCount() const { return _totalButtonCount; }
    QmlObjectListModel* assignableActions() const { return _assignableActions; }
    static QString disabledActionName() { return QStringLiteral("No Action"); }
    QString name() const { return _name; }
    QStringList assignableActionTitles() const { return _assignableActionTitles; }
    QStringList buttonActions() const;
    bool deadbandEnabled() const { return _poll.deadband; }

    Q_INVOKABLE void setButtonAction(int button, const QString& action);
    Q_INVOKABLE QString getButtonAction(int button) const;
    Q_INVOKABLE void setButtonRepeat(int button, bool repeat);
    Q_INVOKABLE bool getButtonRepeat(int button) const;

    // Binding and polling control (GUI thread). A bind with no vehicle only polls (calibration).
    void bindToVehicle(JoystickVehicle* vehicle);
    void unbindVehicle();
    // Forgets the vehicle at once when it is the bound one; its adapter calls this as it goes.
    void vehicleGone(JoystickVehicle* vehicle);
    void stopAndWait();
    bool stopRequested() const { return _stop.load(); }
    JoystickVehicle* boundVehicle() const { return _poll.vehicle; }
    void setCalibrating(bool calibrating);
    bool calibrating() const { return _poll.calibrationMode; }

    AxisCalibration calibration(int axis) const;
    // False, with a warning, for an invalid axis or an unusable calibration.
    bool storeAxisCalibration(int axis, const AxisCalibration& calibration);
    int functionAxis(int function) const;
    void assignFunctionAxis(int function, int axis);
    void setTransmitterMode(int mode);
    void setDeadbandEnabled(bool enabled);

    // Persistence (JoystickSettings.cpp, GUI thread).
    void restoreSettings();
    void storeSettings();
    void storeButtonActions();
    void applyDefaultCalibration();

    void rebuildAssignableActions(JoystickVehicle* vehicle);
    void selectTransmitterModeKey(JoystickVehicle* vehicle);
    QString transmitterModeKey() const { return _transmitterModeKey; }

signals:
    void rawAxisValueChanged(int index, int value);
    void rawButtonPressedChanged(int index, bool pressed);
    void calibratedChanged(bool calibrated);
    void buttonActionsChanged();
    void assignableActionsChanged();
    void throttleModeChanged(int mode);
    void negativeThrustChanged(bool allowNegative);
    void exponentialChanged(float exponential);
    void accumulatorChanged(bool accumulator);
    void circleCorrectionChanged(bool circleCorrection);
    void axisValues(float roll, float pitch, float yaw, float throttle);
    void axisFrequencyHzChanged();
    void buttonFrequencyHzChanged();
    void startContinuousZoom(int direction);
    void stopContinuousZoom();
    void stepZoom(int direction);
    void stepCamera(int direction);
    void stepStream(int direction);
    void triggerCamera();
    void startVideoRecord();
    void stopVideoRecord();
    void toggleVideoRecord();
    void gimbalPitchStart(int direction);
    void gimbalYawStart(int direction);
    void gimbalPitchStop();
    void gimbalYawStop();
    void centerGimbal();
    void gimbalYawLock(bool lock);
    void setArmed(bool arm);
    void setVtolInFwdFlight(bool set);
    void setFlightMode(const QString& flightMode);
    void emergencyStop();
    void gripperAction(int gripperAction);
    void landingGearDeploy();
    void landingGearRetract();
    void unknownAction(const QString& action);

public slots:
    void _activeVehicleChanged(Vehicle* vehicle);
    void _vehicleCountChanged(int count);
    void _flightModesChanged();

protected:
    void run() override;

    virtual bool openDevice() = 0;
    virtual void closeDevice() = 0;
    // Refreshes the state the reads return; false when the device is gone.
    virtual bool pollDevice() = 0;
    virtual bool readButton(int index) = 0;
    virtual int readAxis(int index) = 0;
    virtual bool readHat(int hat, int direction) = 0;

private:
    struct ButtonBinding {
        QString action;
        QElapsedTimer repeatTimer;
        bool repeat = false;
    };
    // What the polling thread reads, under _mutex.
    struct PollState {
        std::vector<AxisCalibration> calibrations;
        std::array<int, FunctionCount> functionAxis {};
        std::vector<std::unique_ptr<ButtonBinding>> bindings;
        JoystickVehicle* vehicle = nullptr;
        bool vehicleJoystickEnabled = false;
        bool vehicleArmed = false;
        bool vehicleCenterZero = false;
        bool vehicleNegativeThrust = false;
        QStringList vehicleFlightModes;
        bool calibrated = false;
        bool calibrationMode = false;
        bool accumulator = false;
        bool circleCorrection = true;
        bool deadband = false;
        bool negativeThrust = false;
        int throttleMode = FullDown;
        float exponential = 0;
        qint64 axisIntervalNsecs = 40'000'000;
        int buttonIntervalMsecs = 200;
    };
    struct PendingAction {
        QString action;
        bool buttonDown = false;
    };
    // The vehicle state an action reads, copied under _mutex before the actions are performed.
    struct ActionContext {
        bool bound = false;
        bool joystickEnabled = false;
        bool armed = false;
        QStringList flightModes;
    };
    struct ShapedAxes {
        float roll = 0, pitch = 0, yaw = 0, throttle = 0;
    };

    void _axisPass();
    void _buttonPass();
    void _updateButtonState(int index, bool pressed);
    ShapedAxes _shapeAxes();
    uint16_t _buttonBits() const;
    // Under _mutex: the actions the pass decided on, performed after the lock is let go.
    void _decideButtonActions(const uint8_t* previousStates, QVarLengthArray<PendingAction, 8>& pending);
    void _performButtonAction(const QString& action, bool buttonDown, const ActionContext& context);
    bool _performArmingAction(const QString& action, bool buttonDown, const ActionContext& context);
    bool _performCameraOrGimbalAction(const QString& action, bool buttonDown);
    bool _performVehicleAction(const QString& action, bool buttonDown);
    void _sendMavlinkAction(const QString& action);
    void _publishVehicleState();
    void _connectVehicle(JoystickVehicle* vehicle);
    void _disconnectVehicle();
    void _remapFunctionTable(int fromMode, int toMode);
    static void _setProcessTransmitterMode(int mode);
    bool _validButton(int button) const;
    bool _validAxis(int axis) const;
    void _warnInvalidAxis(int axis) const;
    bool _actionCanRepeat(const QString& action, bool* found) const;
    QString _settingsGroup() const;
    void _restoreOptions(bool& bad);
    void _restoreAxes(bool& bad);
    void _restoreFunctions(bool& bad);
    void _restoreButtons();

    const QString _name;
    const int _axisCount;
    const int _buttonCount;
    const int _hatCount;
    const int _hatButtonCount;
    const int _totalButtonCount;

    // GUI-thread state.
    MavlinkActionManager* _actionManager = nullptr; // child
    QmlObjectListModel* _assignableActions = nullptr; // child
    QStringList _assignableActionTitles;
    bool _pollingStartedForCalibration = false;
    float _axisFrequencyHz = 25.0f;
    float _buttonFrequencyHz = 5.0f;
    QString _transmitterModeKey;
    QList<QMetaObject::Connection> _vehicleConnections;

    // Shared with the polling thread: written by the GUI thread under _mutex, read by the polling
    // thread under it (the GUI thread, the only writer, reads it without). The polling thread
    // writes only the bindings' repeat timers.
    mutable QMutex _mutex;
    PollState _poll;
    std::atomic<bool> _stop { false };
    std::atomic<bool> _resetAccumulator { false };

    // Polling thread only.
    std::vector<int> _axisValues;
    std::vector<uint8_t> _buttonStates; // 0 released, 1 pressed and not handled, 2 pressed and handled
    QElapsedTimer _clock;
    JoystickAxisSchedule _axisSchedule;
    float _accumulatorValue = 0.0f;
};
