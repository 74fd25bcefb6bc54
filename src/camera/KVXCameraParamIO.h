#pragma once

// Keeps one camera-definition parameter, a fact of the camera's fact group, in step with the value
// the camera holds, over the extended parameter protocol (PARAM_EXT_*). The value is expected from
// the camera's answer to the list request; what does not come is read alone (PARAM_EXT_REQUEST_READ)
// three more times and then given up. An operator's change is written (PARAM_EXT_SET) and resent
// until the camera acknowledges it, at most four times. The camera control routes the camera's
// PARAM_EXT_VALUE and PARAM_EXT_ACK to the object by parameter name and learns from it when the
// first value arrived (_paramDone) and when the value changed (parameterFactChanged).
//
// Values travel in the 128-byte "param_value" field: numbers little-endian at its start, the rest
// zero; strings and custom values as their bytes, cut to the field. A received value whose type is
// unknown or not the fact's, or a number with bytes past its size, is refused with a warning and
// the fact keeps its value.
//
// Threading: GUI thread only. A child of its camera control; QML never takes ownership.

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QTimer>
#include <QtCore/QVariant>

class CameraVehicle;
class Fact;
class VehicleCameraControl;

struct __mavlink_param_ext_ack_t;
struct __mavlink_param_ext_value_t;

class KVXCameraParamIO : public QObject
{
    Q_OBJECT

public:
    // MAV_PARAM_EXT_TYPE.
    enum ParamExtType {
        paramExtUint8 = 1,
        paramExtInt8 = 2,
        paramExtUint16 = 3,
        paramExtInt16 = 4,
        paramExtUint32 = 5,
        paramExtInt32 = 6,
        paramExtUint64 = 7,
        paramExtInt64 = 8,
        paramExtReal32 = 9,
        paramExtReal64 = 10,
        paramExtCustom = 11,
    };
    static constexpr int valueFieldSize = 128; // "param_value"
    static constexpr int idFieldSize = 16; // "param_id"

    // The retry intervals come from the vehicle's camera timing, read here once.
    KVXCameraParamIO(VehicleCameraControl* control, Fact* fact, CameraVehicle* vehicle);
    ~KVXCameraParamIO() override;

    Fact* fact() const { return _fact; }
    // The MAV_PARAM_EXT_TYPE of every write, fixed by the fact's type.
    int mavlinkType() const { return _mavParamType; }
    // The first value arrived, the reading gave up, or the parameter is write-only.
    bool paramDone() const { return _done; }

    // The value is expected from the list request that follows; it starts the retry timer.
    void setParamRequest();
    // Reads the value by name. reset starts the retries over and announces the answer to the user
    // interface even when it is unchanged, without running the camera's rules.
    void paramRequest(bool reset = true);
    void handleParamValue(const __mavlink_param_ext_value_t& value);
    void handleParamAck(const __mavlink_param_ext_ack_t& ack);

    // The field for a raw value of a fact type (the rest of the 128 bytes zero).
    static QByteArray encodeValue(const QVariant& rawValue, int factType, const QString& factName);
    // The parameter name as the 16-byte field: cut, NUL-padded.
    static QByteArray encodeParamId(const QString& name);

private slots:
    void _paramWriteTimeout();
    void _paramRequestTimeout();
    void _onContainerRawValueChanged(const QVariant& value);
    void _factChanged(const QVariant& value);

private:
    void _sendParameter();
    // The received field as a value of the fact's type; invalid (with a warning) when refused.
    QVariant _valueFromMessage(const char* field, int paramType) const;
    void _setDone();

    VehicleCameraControl* _control = nullptr;
    Fact* _fact = nullptr;
    CameraVehicle* _vehicle = nullptr;
    int _sentRetries = 0;
    int _requestRetries = 0;
    QTimer _paramWriteTimer;
    QTimer _paramRequestTimer;
    bool _done = false;
    int _mavParamType = paramExtInt32;
    bool _forceUIUpdate = false;
};
