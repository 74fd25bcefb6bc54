/*
 * The wizard is table-driven: each Step row from _stepTable() holds a function, the texts to show,
 * an input rule and the actions for Next and Skip as pointers to private methods. Channel values
 * enter through the _rcChannelsChanged() slot, and the _input methods share the signature of an
 * input rule. The per-function getters pass an RcFunction to shared helpers, and _functionMapping
 * links that function to a channel. Changing the sequence therefore means editing the tables
 * together with stepCount.
 */
#pragma once

// The controller of the RC transmitter calibration page ("qrc:/qml/RadioComponent.qml"), for PX4 and
// ArduPilot alike. It follows the vehicle's live RC channel values, walks the operator through a
// twelve-step wizard (sticks to their extremes, then the switches through their range), finds which
// channel carries roll, pitch, yaw and throttle and in which direction, records each channel's
// minimum, maximum and trim and finally writes the RC%1_MIN/MAX/TRIM, reversal and stick-mapping
// parameters. It also starts receiver binding, asks the vehicle to copy trims and keeps the
// transmitter mode (1 or 2) that chooses the help pictures.
//
// The page sets the four item properties, calls start() when it is shown and forwards its buttons.
// PWM values are microseconds; channels are counted from 0 here and from 1 in parameter names.
//
// Threading: GUI thread only.

#include "FactPanelController.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QList>
#include <QtCore/QString>

#include <array>
#include <functional>

// The header holds only pointers to items, so the forward declaration is enough here.
class QQuickItem;

Q_MOC_INCLUDE(<QtQuick / QQuickItem>)

class RadioComponentController : public FactPanelController
{
    Q_OBJECT

    Q_PROPERTY(int minChannelCount MEMBER _minChannelCount CONSTANT)
    Q_PROPERTY(int channelCount READ channelCount NOTIFY channelCountChanged)
    Q_PROPERTY(QQuickItem* statusText READ statusText WRITE setStatusText NOTIFY statusTextChanged)
    Q_PROPERTY(QQuickItem* cancelButton READ cancelButton WRITE setCancelButton NOTIFY cancelButtonChanged)
    Q_PROPERTY(QQuickItem* nextButton READ nextButton WRITE setNextButton NOTIFY nextButtonChanged)
    Q_PROPERTY(QQuickItem* skipButton READ skipButton WRITE setSkipButton NOTIFY skipButtonChanged)
    Q_PROPERTY(bool rollChannelMapped READ rollChannelMapped NOTIFY rollChannelMappedChanged)
    Q_PROPERTY(bool pitchChannelMapped READ pitchChannelMapped NOTIFY pitchChannelMappedChanged)
    Q_PROPERTY(bool yawChannelMapped READ yawChannelMapped NOTIFY yawChannelMappedChanged)
    Q_PROPERTY(bool throttleChannelMapped READ throttleChannelMapped NOTIFY throttleChannelMappedChanged)
    Q_PROPERTY(int rollChannelRCValue READ rollChannelRCValue NOTIFY rollChannelRCValueChanged)
    Q_PROPERTY(int pitchChannelRCValue READ pitchChannelRCValue NOTIFY pitchChannelRCValueChanged)
    Q_PROPERTY(int yawChannelRCValue READ yawChannelRCValue NOTIFY yawChannelRCValueChanged)
    Q_PROPERTY(int throttleChannelRCValue READ throttleChannelRCValue NOTIFY throttleChannelRCValueChanged)
    Q_PROPERTY(int rollChannelReversed READ rollChannelReversed NOTIFY rollChannelReversedChanged)
    Q_PROPERTY(int pitchChannelReversed READ pitchChannelReversed NOTIFY pitchChannelReversedChanged)
    Q_PROPERTY(int yawChannelReversed READ yawChannelReversed NOTIFY yawChannelReversedChanged)
    Q_PROPERTY(int throttleChannelReversed READ throttleChannelReversed NOTIFY throttleChannelReversedChanged)
    Q_PROPERTY(int transmitterMode READ transmitterMode WRITE setTransmitterMode NOTIFY transmitterModeChanged)
    Q_PROPERTY(QString imageHelp MEMBER _imageHelp NOTIFY imageHelpChanged)

public:
    // spektrumBindMode() takes a plain int, and Q_ENUM lets QML pass these names instead of bare
    // numbers.
    enum BindModes { DSM2 = 0, DSMX7 = 1, DSMX8 = 2 };
    Q_ENUM(BindModes)

    // Stick functions; rcFunctionNone also counts the functions.
    enum RcFunction { rcFunctionRoll = 0, rcFunctionPitch, rcFunctionYaw, rcFunctionThrottle, rcFunctionNone };

    // Channel arrays have this size, so valid indexes run from 0 to 17. The value 18 lies one past
    // the end, which means a mapping must be compared with chanMax before it is used as an index.
    static constexpr int chanMax = 18; // also "no channel"
    static constexpr int chanMinimum = 5;
    static constexpr int rcCalPWMCenterPoint = 1500;
    // Measured from the centre of 1500, a move of 300 reaches 1200 or 1800. These equal
    // rcCalLowExtreme and rcCalHighExtreme, so changing one constant alone breaks that match.
    static constexpr int rcCalMoveDelta = 300;
    static constexpr int rcCalCenterTolerance = 50;
    static constexpr int rcCalSettleDelta = 20;
    // A test that installs its own clock must move it on by this many milliseconds for the settle
    // wait to pass.
    static constexpr int rcCalSettleMsecs = 500;
    static constexpr int rcCalLowExtreme = 1200;
    static constexpr int rcCalHighExtreme = 1800;
    // These limits lie 100 closer to the centre than the extremes: 1300 against 1200, and 1700
    // against 1800.
    static constexpr int rcCalPWMValidMinValue = 1300;
    static constexpr int rcCalPWMValidMaxValue = 1700;
    static constexpr int rcCalPWMDefaultMinValue = 1000;
    static constexpr int rcCalPWMDefaultMaxValue = 2000;
    // _stepTable() returns a bare pointer without a length, so the tables for both firmwares need
    // exactly this many rows, indexed 0 to 11.
    static constexpr int stepCount = 12;

    explicit RadioComponentController(QObject* parent = nullptr);
    ~RadioComponentController() override;

    // "Korvane.Controllers" 1.0 RadioComponentController.
    static void registerQmlType();
    // Milliseconds of a monotonic clock for the settle wait; tests install a clock they advance.
    using Clock = std::function<qint64()>;
    // Replace the clock before a settle wait begins, because a start time taken from one clock
    // cannot be compared with a reading of another.
    void setClock(Clock clock) { _clock = std::move(clock); }

    int channelCount() const { return _chanCount; }
    // This is not a property, so QML cannot read it. The value is -1 until a step has been
    // entered.
    int currentStep() const { return _currentStep; }
    QQuickItem* statusText() const { return _statusText; }
    QQuickItem* cancelButton() const { return _cancelButton; }
    QQuickItem* nextButton() const { return _nextButton; }
    QQuickItem* skipButton() const { return _skipButton; }
    void setStatusText(QQuickItem* item);
    void setCancelButton(QQuickItem* item);
    void setNextButton(QQuickItem* item);
    void setSkipButton(QQuickItem* item);

    bool rollChannelMapped() const { return _channelMapped(rcFunctionRoll); }
    bool pitchChannelMapped() const { return _channelMapped(rcFunctionPitch); }
    bool yawChannelMapped() const { return _channelMapped(rcFunctionYaw); }
    bool throttleChannelMapped() const { return _channelMapped(rcFunctionThrottle); }
    int rollChannelRCValue() const { return _channelRCValue(rcFunctionRoll); }
    int pitchChannelRCValue() const { return _channelRCValue(rcFunctionPitch); }
    int yawChannelRCValue() const { return _channelRCValue(rcFunctionYaw); }
    int throttleChannelRCValue() const { return _channelRCValue(rcFunctionThrottle); }
    // The result is an int although ChannelInfo keeps a bool, so QML sees a number here, and the
    // matching signals carry an int too.
    int rollChannelReversed() const { return _channelReversed(rcFunctionRoll); }
    int pitchChannelReversed() const { return _channelReversed(rcFunctionPitch); }
    int yawChannelReversed() const { return _channelReversed(rcFunctionYaw); }
    int throttleChannelReversed() const { return _channelReversed(rcFunctionThrottle); }
    int transmitterMode() const { return _transmitterMode; }
    void setTransmitterMode(int mode);
    QString imageHelp() const { return _imageHelp; }

    Q_INVOKABLE void start();
    Q_INVOKABLE void nextButtonClicked();
    Q_INVOKABLE void cancelButtonClicked();
    Q_INVOKABLE void skipButtonClicked();
    Q_INVOKABLE void copyTrims();
    Q_INVOKABLE void spektrumBindMode(int mode);
    Q_INVOKABLE void crsfBindMode();

signals:
    void channelCountChanged(int channelCount);
    void statusTextChanged();
    void cancelButtonChanged();
    void nextButtonChanged();
    void skipButtonChanged();
    void rollChannelMappedChanged(bool mapped);
    void pitchChannelMappedChanged(bool mapped);
    void yawChannelMappedChanged(bool mapped);
    void throttleChannelMappedChanged(bool mapped);
    void rollChannelRCValueChanged(int rcValue);
    void pitchChannelRCValueChanged(int rcValue);
    void yawChannelRCValueChanged(int rcValue);
    void throttleChannelRCValueChanged(int rcValue);
    void rollChannelReversedChanged(int reversed);
    void pitchChannelReversedChanged(int reversed);
    void yawChannelReversedChanged(int reversed);
    void throttleChannelReversedChanged(int reversed);
    void transmitterModeChanged(int mode);
    void imageHelpChanged(QString source);
    // No property uses this signal. A page that shows every channel has to connect to it, since
    // the getters cover just the four stick functions.
    void channelRCValueChanged(int channel, int rcValue);
    void throttleReversedCalFailure();

private slots:
    // values: 18 entries, -1 for a channel without a value.
    void _rcChannelsChanged(int channelCount, const QList<int>& pwmValues);

private:
    // Indexed by channel, this is the reverse view of _functionMapping: if roll maps to channel 3,
    // the entry for channel 3 names roll. Update both together. Minimum and maximum start at the
    // same 1500, which is an empty range.
    struct ChannelInfo {
        int function = rcFunctionNone;
        bool reversed = false;
        int rcMin = rcCalPWMCenterPoint;
        int rcMax = rcCalPWMCenterPoint;
        int rcTrim = rcCalPWMCenterPoint;
    };
    using InputRule = void (RadioComponentController::*)(int function, int channel, int value);
    using ButtonAction = void (RadioComponentController::*)();
    // Plain pointers keep the rows simple constant data. The three method pointers carry no
    // object, so they have to be called on a controller instance.
    struct Step {
        int function;
        const char* instructions;
        const char* image;
        InputRule rule;
        ButtonAction nextAction;
        ButtonAction skipAction;
    };
    static const Step* _stepTable(bool px4);

    const Step* _step(int step) const;
    void _beginStep();
    void _advanceStep();
    void _setHelpImage(const char* imageFile);
    // Not const, unlike a pure query, because settling is judged over several samples and needs
    // the _stickDetect fields to persist between calls.
    bool _settled(int value);

    // The _input methods must keep the parameters of InputRule, and button actions those of
    // ButtonAction, or their addresses no longer fit in a Step row.
    void _inputAny(int function, int channel, int value);
    void _inputStickDetect(int function, int channel, int value);
    void _inputOppositeExtreme(int function, int channel, int value);
    void _inputCenterWait(int function, int channel, int value);
    void _inputSwitchRange(int function, int channel, int value);
    void _saveTrims();
    void _writeCalibration();

    void _stopCalibration();
    void _resetInternalValues();
    void _readStoredValues();
    void _validateCalibration();
    void _writeChannelParameters(int channel);
    void _signalAllMappings();

    // There is no range check: function must be 0 to 3, because rcFunctionNone is 4 and would read
    // past the end of the array.
    bool _channelMapped(int function) const { return _functionMapping[function] != chanMax; }
    int _channelRCValue(int function) const;
    int _channelReversed(int function) const;
    QString _mappingParameter(int function) const;
    bool _px4() const;
    bool _rover() const;
    // QQuickItem itself has no text property, so the text has to be set by property name on
    // whatever item the page supplied.
    void _setItemText(QQuickItem* item, const QString& text);
    void _setItemEnabled(QQuickItem* item, bool enabled);
    Fact* _parameter(const QString& name);

    // MEMBER in Q_PROPERTY needs a data member, so the static constant is mirrored here.
    const int _minChannelCount = chanMinimum;
    int _currentStep = -1;
    int _transmitterMode = 2;
    int _chanCount = 0;
    // The braces fill this with 0, which is a real channel and not "no channel". An entry reads as
    // unmapped only after chanMax has been written to it.
    std::array<int, rcFunctionNone> _functionMapping {};
    std::array<ChannelInfo, chanMax> _channels {};
    std::array<int, chanMax> _savedValues {};
    std::array<int, chanMax> _currentValues {};
    QString _revParamFormat;
    bool _revParamIsBool = false;

    // chanMax here means that no channel is being watched.
    int _stickDetectChannel = chanMax;
    int _stickDetectValue = 0;
    // A separate flag is needed because 0 is a valid clock reading, so the start time cannot
    // itself say that no wait is running.
    bool _stickDetectSettleStarted = false;
    qint64 _stickDetectSettleStartMsecs = 0;

    // All four stay null until the page sets them.
    QQuickItem* _statusText = nullptr;
    QQuickItem* _cancelButton = nullptr;
    QQuickItem* _nextButton = nullptr;
    QQuickItem* _skipButton = nullptr;
    QString _imageHelp;
    Clock _clock;
    // A QElapsedTimer gives a meaningful reading only after it has been started.
    QElapsedTimer _elapsed;
};
