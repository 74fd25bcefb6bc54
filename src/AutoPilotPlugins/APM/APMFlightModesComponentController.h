#pragma once

// The ArduPilot flight-mode page's controller: which parameters hold the six mode slots and the mode
// channel (MODE* on newer firmware, FLTMODE* before), which slot the transmitter's mode switch selects
// and which auxiliary channels are high, live from RC_CHANNELS, and the per-slot Simple and
// Super-Simple options of ArduCopter (bit i of SIMPLE / SUPER_SIMPLE stands for slot i + 1).
//
// Threading: GUI thread only.

#include "FactPanelController.h"

#include <QtCore/QStringList>
#include <QtCore/QVariantList>

class APMFlightModesComponentController : public FactPanelController
{
    Q_OBJECT

    Q_PROPERTY(QString modeParamPrefix MEMBER _modeParamPrefix CONSTANT)
    Q_PROPERTY(QString modeChannelParam MEMBER _modeChannelParam CONSTANT)
    Q_PROPERTY(int activeFlightMode READ activeFlightMode NOTIFY activeFlightModeChanged)
    Q_PROPERTY(int channelCount MEMBER _channelCount CONSTANT)
    Q_PROPERTY(QVariantList channelOptionEnabled READ channelOptionEnabled NOTIFY channelOptionEnabledChanged)
    Q_PROPERTY(bool simpleModesSupported MEMBER _simpleModesSupported CONSTANT)
    Q_PROPERTY(QStringList simpleModeNames MEMBER _simpleModeNames CONSTANT)
    Q_PROPERTY(int simpleMode READ simpleMode WRITE setSimpleMode NOTIFY simpleModeChanged)
    Q_PROPERTY(QVariantList simpleModeEnabled READ simpleModeEnabled WRITE setSimpleModeEnabled NOTIFY
            simpleModeEnabledChanged)
    Q_PROPERTY(QVariantList superSimpleModeEnabled READ superSimpleModeEnabled WRITE setSuperSimpleModeEnabled NOTIFY
            superSimpleModeEnabledChanged)

public:
    enum SimpleModeValues {
        SimpleModeStandard = 0,
        SimpleModeSimple = 1,
        SimpleModeSuperSimple = 2,
        SimpleModeCustom = 3,
    };
    Q_ENUM(SimpleModeValues)

    static constexpr int slotCount = 6;

    explicit APMFlightModesComponentController(QObject* parent = nullptr);

    Q_INVOKABLE void setSimpleMode(int fltModeIndex, bool enabled);
    Q_INVOKABLE void setSuperSimpleMode(int fltModeIndex, bool enabled);

    QString modeParamPrefix() const { return _modeParamPrefix; }
    QString modeChannelParam() const { return _modeChannelParam; }
    int activeFlightMode() const { return _activeFlightMode; }
    QVariantList channelOptionEnabled() const { return _channelOptionEnabled; }
    bool simpleModesSupported() const { return _simpleModesSupported; }
    int simpleMode() const { return _simpleMode; }
    void setSimpleMode(int simpleMode);
    QVariantList simpleModeEnabled() const { return _simpleModeEnabled; }
    void setSimpleModeEnabled(const QVariantList& enabled);
    QVariantList superSimpleModeEnabled() const { return _superSimpleModeEnabled; }
    void setSuperSimpleModeEnabled(const QVariantList& enabled);

    // The slot (1-6) a mode-channel PWM value selects.
    static int slotForPwm(int pwm);

signals:
    void activeFlightModeChanged(int activeFlightMode);
    void channelOptionEnabledChanged();
    void simpleModeChanged(int simpleMode);
    void simpleModeEnabledChanged();
    void superSimpleModeEnabledChanged();

private slots:
    void _rcChannelsChanged(int channelCount, const QList<int>& pwmValues);
    void _updateSimpleParamsFromSimpleMode();
    void _setupSimpleModeEnabled();

private:
    static int _initialSimpleMode(int simple, int superSimple);
    static void _setBit(Fact* fact, int index, bool enabled);

    QString _modeParamPrefix;
    QString _modeChannelParam;
    int _activeFlightMode = 0;
    const int _channelCount = 18;
    QVariantList _channelOptionEnabled;
    bool _simpleModesSupported = false;
    QStringList _simpleModeNames;
    int _simpleMode = SimpleModeStandard;
    QVariantList _simpleModeEnabled;
    QVariantList _superSimpleModeEnabled;
    Fact* _simpleModeFact = nullptr; // owned by the parameter manager
    Fact* _superSimpleModeFact = nullptr;
};
