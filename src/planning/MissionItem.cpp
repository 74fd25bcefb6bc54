/*
 * Holds one mission command as Facts for command, frame, auto-continue and seven parameters,
 * beside a sequence number, a current flag and a jump id, and converts it to and from JSON and
 * tab-separated text. The public constructors delegate to a private one that names the Facts and
 * sets a relative-altitude waypoint, then connect the parameter signals. Those signals lead to
 * handlers that announce a flight speed or gimbal angle when the command carries one. Both loaders
 * check their whole input before they change the item, so a failed load leaves it as it was.
 */
#include "MissionItem.h"

#include "JsonHelper.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QLocale>
#include <QtCore/QStringList>
#include <QtCore/QTextStream>

#include "KVXLoggingCategory.h"
#include <climits>
#include <cmath>
#include <cstdint>

KVX_LOGGING_CATEGORY(MissionItemLog, "MissionItemLog")

namespace {

constexpr int commandWaypoint = 16; // MAV_CMD_NAV_WAYPOINT
constexpr int commandChangeSpeed = 178; // MAV_CMD_DO_CHANGE_SPEED
constexpr int commandMountControl = 205; // MAV_CMD_DO_MOUNT_CONTROL
constexpr int frameGlobalRelativeAlt = 3; // MAV_FRAME_GLOBAL_RELATIVE_ALT
constexpr int mountModeMavlinkTargeting = 2; // MAV_MOUNT_MODE_MAVLINK_TARGETING
// Sequence number, current flag, frame and command, then seven parameters, then auto-continue: 4 +
// 7 + 1.
constexpr int textLineFieldCount = 12;

constexpr const char* jsonTypeKey = "type";
constexpr const char* jsonFrameKey = "frame";
constexpr const char* jsonCommandKey = "command";
constexpr const char* jsonAutoContinueKey = "autoContinue";
constexpr const char* jsonDoJumpIdKey = "doJumpId";
constexpr const char* jsonParamsKey = "params";
constexpr const char* jsonCoordinateKey = "coordinate";
// The type name that version 1 files use; _convertV1 replaces it before load() checks the type.
constexpr const char* jsonTypeMissionItemV1 = "missionItem";

QString nameOf(bool fields, const char* defaultName, const char* fieldName)
{
    return QString::fromLatin1(fields ? fieldName : defaultName);
}

// A whole number from low to high. An integer key read unchecked gives 0 for 3.5 or 1e300 (a frame
// of 0 is absolute altitude, where the file may have meant relative), and a command or frame beyond
// the wire's 16 or 8 bits would go up as another one.
bool wholeNumberIn(const QJsonValue& value, double low, double high)
{
    const double number = value.toDouble();
    return std::isfinite(number) && std::floor(number) == number && number >= low && number <= high;
}

} // namespace

// Common base of the other constructors. With FactNames::Default the position Facts carry the long
// labels such as "Latitude:"; with FactNames::Fields they carry the short ones such as "Lat/X:",
// and auto-continue begins as an unnamed signed -1 until the calling constructor sets it.
MissionItem::MissionItem(FactNames names, QObject* parent)
    : QObject(parent)
    , _autoContinueFact(names == FactNames::Default ? 0 : -1,
          names == FactNames::Default ? QStringLiteral("AutoContinue") : QString(),
          names == FactNames::Default ? FactMetaData::valueTypeUint32 : FactMetaData::valueTypeInt32)
    , _commandFact(0, QString(), FactMetaData::valueTypeUint32)
    , _frameFact(0, QString(), FactMetaData::valueTypeUint32)
    , _param1Fact(0, QStringLiteral("Param1:"), FactMetaData::valueTypeDouble)
    , _param2Fact(0, QStringLiteral("Param2:"), FactMetaData::valueTypeDouble)
    , _param3Fact(0, QStringLiteral("Param3:"), FactMetaData::valueTypeDouble)
    , _param4Fact(0, QStringLiteral("Param4:"), FactMetaData::valueTypeDouble)
    , _param5Fact(0, nameOf(names == FactNames::Fields, "Latitude:", "Lat/X:"), FactMetaData::valueTypeDouble)
    , _param6Fact(0, nameOf(names == FactNames::Fields, "Longitude:", "Lon/Y:"), FactMetaData::valueTypeDouble)
    , _param7Fact(0, nameOf(names == FactNames::Fields, "Altitude:", "Alt/Z:"), FactMetaData::valueTypeDouble)
{
    // Set before any handler is connected, so no speed or gimbal signal comes out of this step.
    _commandFact.setRawValue(commandWaypoint);
    _frameFact.setRawValue(frameGlobalRelativeAlt);
}

// The only constructor that also connects param1, so items made here announce gimbal pitch changes
// as well as speed and yaw.
MissionItem::MissionItem(QObject* parent)
    : MissionItem(FactNames::Default, parent)
{
    _autoContinueFact.setRawValue(true);
    connect(&_param1Fact, &Fact::rawValueChanged, this, &MissionItem::_param1Changed);
    _connectParam23();
}

MissionItem::MissionItem(int sequenceNumber, int command, int frame, double param1, double param2, double param3,
    double param4, double param5, double param6, double param7, bool autoContinue, bool isCurrentItem, QObject* parent)
    : MissionItem(FactNames::Fields, parent)
{
    // The values go straight into members and Facts, and the handlers are connected last, so
    // building an item announces no speed or gimbal yaw.
    _sequenceNumber = sequenceNumber;
    _isCurrentItem = isCurrentItem;
    _commandFact.setRawValue(command);
    _frameFact.setRawValue(frame);
    _autoContinueFact.setRawValue(autoContinue);
    _param1Fact.setRawValue(param1);
    _param2Fact.setRawValue(param2);
    _param3Fact.setRawValue(param3);
    _param4Fact.setRawValue(param4);
    _param5Fact.setRawValue(param5);
    _param6Fact.setRawValue(param6);
    _param7Fact.setRawValue(param7);
    // Param1 is left unconnected here, as in the copy constructor.
    _connectParam23();
}

// Copies values, not connections or parent: the new item gets its own param2 and param3
// connections, made after the assignment so that copying stays quiet.
MissionItem::MissionItem(const MissionItem& other, QObject* parent)
    : MissionItem(FactNames::Fields, parent)
{
    *this = other;
    _connectParam23();
}

void MissionItem::_connectParam23()
{
    connect(&_param2Fact, &Fact::rawValueChanged, this, &MissionItem::_param2Changed);
    connect(&_param3Fact, &Fact::rawValueChanged, this, &MissionItem::_param3Changed);
}

// Copies the state and leaves the target's Fact names, parent and connections alone. The target
// may already be connected, so its change signals can fire during the copy.
const MissionItem& MissionItem::operator=(const MissionItem& other)
{
    _doJumpId = other._doJumpId;
    // Set ahead of the parameters because their handlers read command() to decide whether a value
    // is a speed or an angle.
    setCommand(other.command());
    setFrame(other.frame());
    setSequenceNumber(other._sequenceNumber);
    setAutoContinue(other.autoContinue());
    setIsCurrentItem(other._isCurrentItem);
    _param1Fact.setRawValue(other.param1());
    _param2Fact.setRawValue(other.param2());
    _param3Fact.setRawValue(other.param3());
    _param4Fact.setRawValue(other.param4());
    _param5Fact.setRawValue(other.param5());
    _param6Fact.setRawValue(other.param6());
    _param7Fact.setRawValue(other.param7());
    return *this;
}

// Counts from 1 as MAVLink does, so paramFact(5) is the latitude; any other number gives null. The
// Fact stays owned by this item.
Fact* MissionItem::paramFact(int number)
{
    Fact* const facts[]
        = { &_param1Fact, &_param2Fact, &_param3Fact, &_param4Fact, &_param5Fact, &_param6Fact, &_param7Fact };
    return number >= 1 && number <= 7 ? facts[number - 1] : nullptr;
}

// Same numbering as paramFact, but a number outside 1 to 7 gives NaN, which is also the value of a
// parameter left unset.
double MissionItem::param(int number) const
{
    switch (number) {
    case 1:
        return param1();
    case 2:
        return param2();
    case 3:
        return param3();
    case 4:
        return param4();
    case 5:
        return param5();
    case 6:
        return param6();
    case 7:
        return param7();
    default:
        return std::nan("");
    }
}

void MissionItem::setSequenceNumber(int sequenceNumber)
{
    // An equal number emits nothing, so renumbering a whole list signals only the items that
    // really moved.
    if (_sequenceNumber != sequenceNumber) {
        _sequenceNumber = sequenceNumber;
        emit sequenceNumberChanged(_sequenceNumber);
    }
}

void MissionItem::setIsCurrentItem(bool isCurrentItem)
{
    if (_isCurrentItem != isCurrentItem) {
        _isCurrentItem = isCurrentItem;
        emit isCurrentItemChanged(_isCurrentItem);
    }
}

void MissionItem::setCommand(int command)
{
    // Leaves the Fact untouched when the command is the same, so no change is passed on for it.
    if (this->command() != command) {
        _commandFact.setRawValue(command);
    }
}

void MissionItem::setFrame(int frame)
{
    if (this->frame() != frame) {
        _frameFact.setRawValue(frame);
    }
}

void MissionItem::setAutoContinue(bool autoContinue)
{
    if (this->autoContinue() != autoContinue) {
        _autoContinueFact.setRawValue(autoContinue);
    }
}

void MissionItem::_setParam(Fact& fact, double value)
{
    // NaN never equals anything, so a NaN always reaches the fact.
    if (fact.rawValue().toDouble() != value) {
        fact.setRawValue(value);
    }
}

void MissionItem::setParam1(double value)
{
    _setParam(_param1Fact, value);
}

void MissionItem::setParam2(double value)
{
    _setParam(_param2Fact, value);
}

void MissionItem::setParam3(double value)
{
    _setParam(_param3Fact, value);
}

void MissionItem::setParam4(double value)
{
    _setParam(_param4Fact, value);
}

void MissionItem::setParam5(double value)
{
    _setParam(_param5Fact, value);
}

void MissionItem::setParam6(double value)
{
    _setParam(_param6Fact, value);
}

void MissionItem::setParam7(double value)
{
    _setParam(_param7Fact, value);
}

// A latitude or longitude of NaN or infinity yields an invalid coordinate, not a position at 0.
// The altitude is not tested: with NaN there, QGeoCoordinate holds a position without altitude.
QGeoCoordinate MissionItem::coordinate() const
{
    if (!std::isfinite(param5()) || !std::isfinite(param6())) {
        return QGeoCoordinate();
    }
    return QGeoCoordinate(param5(), param6(), param7());
}

// Only a change-speed command with a positive param2 sets a speed. Command 178 with param2 12
// gives 12; with -1, MAVLink's value for no change, it gives NaN, as does any other command.
double MissionItem::specifiedFlightSpeed() const
{
    if (command() == commandChangeSpeed && param2() > 0) {
        return param2();
    }
    return std::nan("");
}

// NaN says that this item sets no yaw. Command 205 with param7 2 and param3 45 gives 45; with
// param7 0 the mount is in another mode and param3 is not used.
double MissionItem::specifiedGimbalYaw() const
{
    // The mount mode sits in param7; NaN or out-of-range never reaches an integer cast.
    const double mode = param7();
    if (command() == commandMountControl && std::isfinite(mode) && std::trunc(mode) == mountModeMavlinkTargeting) {
        return param3();
    }
    return std::nan("");
}

// Same conditions as the yaw, but the pitch sits in param1.
double MissionItem::specifiedGimbalPitch() const
{
    const double mode = param7();
    if (command() == commandMountControl && std::isfinite(mode) && std::trunc(mode) == mountModeMavlinkTargeting) {
        return param1();
    }
    return std::nan("");
}

// param1 means something different for each command, so the new value is passed on only if
// specifiedGimbalPitch() accepts it as a pitch; for a waypoint it returns NaN and nothing is
// emitted.
void MissionItem::_param1Changed(const QVariant&)
{
    const double pitch = specifiedGimbalPitch();
    if (!std::isnan(pitch)) {
        emit specifiedGimbalPitchChanged(pitch);
    }
}

void MissionItem::_param2Changed(const QVariant&)
{
    // The speed is read back through the command test, so editing param2 of a waypoint, or setting
    // a speed of 0, stays silent.
    const double speed = specifiedFlightSpeed();
    if (!std::isnan(speed)) {
        emit specifiedFlightSpeedChanged(speed);
    }
}

void MissionItem::_param3Changed(const QVariant&)
{
    const double yaw = specifiedGimbalYaw();
    if (!std::isnan(yaw)) {
        emit specifiedGimbalYawChanged(yaw);
    }
}

// Writes the newer form, with all seven parameters in one array, which load() takes without
// conversion.
void MissionItem::save(QJsonObject& json) const
{
    json[QLatin1String(jsonTypeKey)] = QLatin1String(jsonTypeSimpleItemValue);
    json[QLatin1String(jsonFrameKey)] = frame();
    json[QLatin1String(jsonCommandKey)] = command();
    json[QLatin1String(jsonAutoContinueKey)] = autoContinue();
    // The present sequence number is written, not the id from an earlier load. On reading, load()
    // puts it into _doJumpId and takes the sequence number from its caller.
    json[QLatin1String(jsonDoJumpIdKey)] = _sequenceNumber;
    QJsonArray params;
    for (int number = 1; number <= 7; number++) {
        const double value = param(number);
        // JSON has no NaN, so an unset parameter is stored as null, and load() turns null back
        // into NaN.
        params.append(std::isnan(value) ? QJsonValue(QJsonValue::Null) : QJsonValue(value));
    }
    json[QLatin1String(jsonParamsKey)] = params;
}

// Brings older layouts into the form with seven values in "params". The two steps are independent:
// separate param1 to param4 keys become an array, and a coordinate is appended to it, 4 + 3 = 7.
// The input stays as it is, and on failure errorString tells why.
bool MissionItem::_convertV1(const QJsonObject& json, QJsonObject& converted, QString& errorString)
{
    converted = json;
    // A "params" array marks the newer layout, so the separate keys are then neither required nor
    // read.
    if (!json.contains(QLatin1String(jsonParamsKey))) {
        const QList<JsonHelper::KeyValidateInfo> v1Keys = {
            { jsonTypeKey, QJsonValue::String, true },
            { "param1", QJsonValue::Double, true },
            { "param2", QJsonValue::Double, true },
            { "param3", QJsonValue::Double, true },
            { "param4", QJsonValue::Double, true },
        };
        if (!JsonHelper::checkKeys(json, v1Keys, errorString)) {
            return false;
        }
        // Only the known old name is replaced; any other type passes through unchanged and is
        // refused by load().
        if (converted.value(QLatin1String(jsonTypeKey)).toString() == QLatin1String(jsonTypeMissionItemV1)) {
            converted[QLatin1String(jsonTypeKey)] = QLatin1String(jsonTypeSimpleItemValue);
        }
        QJsonArray params;
        for (const char* key : { "param1", "param2", "param3", "param4" }) {
            // A null among the version 1 parameters reads as 0.
            params.append(json.value(QLatin1String(key)).toDouble());
            converted.remove(QLatin1String(key));
        }
        converted[QLatin1String(jsonParamsKey)] = params;
    }
    // Tested apart from the version 1 keys, because a file may have a "params" array of four and
    // still keep its position in "coordinate".
    if (converted.contains(QLatin1String(jsonCoordinateKey))) {
        const QList<JsonHelper::KeyValidateInfo> coordinateKey = { { jsonCoordinateKey, QJsonValue::Array, true } };
        if (!JsonHelper::checkKeys(converted, coordinateKey, errorString)) {
            return false;
        }
        QGeoCoordinate coordinate;
        if (!JsonHelper::loadCoordinate(
                converted.value(QLatin1String(jsonCoordinateKey)), true, coordinate, errorString)) {
            return false;
        }
        QJsonArray params = converted.value(QLatin1String(jsonParamsKey)).toArray();
        // The order gives param5, param6 and param7. Seven values already present would grow to
        // ten here and fail the count in load().
        params.append(coordinate.latitude());
        params.append(coordinate.longitude());
        params.append(coordinate.altitude());
        converted[QLatin1String(jsonParamsKey)] = params;
        converted.remove(QLatin1String(jsonCoordinateKey));
    }
    return true;
}

// Works in two halves: first every check, each leaving through errorString and false, then the
// assignments, which cannot fail. A new check belongs in the first half, or a bad file could leave
// the item half changed.
bool MissionItem::load(const QJsonObject& json, int sequenceNumber, QString& errorString)
{
    QJsonObject converted;
    if (!_convertV1(json, converted, errorString)) {
        return false;
    }
    const QList<JsonHelper::KeyValidateInfo> keys = {
        { jsonTypeKey, QJsonValue::String, true },
        { jsonFrameKey, QJsonValue::Double, true },
        { jsonCommandKey, QJsonValue::Double, true },
        { jsonParamsKey, QJsonValue::Array, true },
        { jsonAutoContinueKey, QJsonValue::Bool, true },
        { jsonDoJumpIdKey, QJsonValue::Double, false },
    };
    if (!JsonHelper::checkKeys(converted, keys, errorString)) {
        return false;
    }
    const QString type = converted.value(QLatin1String(jsonTypeKey)).toString();
    if (type != QLatin1String(jsonTypeSimpleItemValue)) {
        errorString = tr("Type found: %1 must be: %2").arg(type, QLatin1String(jsonTypeSimpleItemValue));
        return false;
    }
    const QJsonArray params = converted.value(QLatin1String(jsonParamsKey)).toArray();
    // Counted after the conversion, so this also catches an old item without a coordinate, which
    // arrives here with only four values.
    if (params.count() != 7) {
        errorString = tr("%1 key must contains 7 values").arg(QLatin1String(jsonParamsKey));
        return false;
    }
    // Every parameter, the position too: a non-number read as 0 would put the item at (0, 0).
    for (int i = 0; i < 7; i++) {
        const QJsonValue value = params[i];
        // Null is accepted because it stands for NaN; a string or a boolean is not.
        if (value.type() != QJsonValue::Double && value.type() != QJsonValue::Null) {
            errorString = tr("Param %1 incorrect type %2, must be double or null").arg(i + 1).arg(int(value.type()));
            return false;
        }
    }

    // Limits for the keys that must be whole numbers: the command has 16 bits on the wire, the
    // frame 8, and the jump id must fit an int.
    const struct {
        const char* key;
        double low;
        double high;
    } wholeKeys[] = {
        { jsonCommandKey, 0, UINT16_MAX },
        { jsonFrameKey, 0, UINT8_MAX },
        { jsonDoJumpIdKey, INT_MIN, INT_MAX },
    };
    for (const auto& whole : wholeKeys) {
        const QJsonValue value = converted.value(QLatin1String(whole.key));
        // Only the jump id can be undefined here, since checkKeys has already required the other
        // two; a missing id is allowed.
        if (!value.isUndefined() && !wholeNumberIn(value, whole.low, whole.high)) {
            errorString = tr("Invalid %1: %2").arg(QLatin1String(whole.key), QString::number(value.toDouble()));
            return false;
        }
    }

    setCommand(converted.value(QLatin1String(jsonCommandKey)).toInt());
    setFrame(converted.value(QLatin1String(jsonFrameKey)).toInt());
    // Reset first, so loading into a used item does not keep its old id when the file has none.
    _doJumpId = -1;
    if (converted.contains(QLatin1String(jsonDoJumpIdKey))) {
        _doJumpId = converted.value(QLatin1String(jsonDoJumpIdKey)).toInt();
    }
    setIsCurrentItem(false);
    setSequenceNumber(sequenceNumber);
    setAutoContinue(converted.value(QLatin1String(jsonAutoContinueKey)).toBool());
    Fact* const facts[]
        = { &_param1Fact, &_param2Fact, &_param3Fact, &_param4Fact, &_param5Fact, &_param6Fact, &_param7Fact };
    for (int i = 0; i < 7; i++) {
        const QJsonValue value = params[i];
        facts[i]->setRawValue(value.isNull() ? std::nan("") : value.toDouble());
    }
    return true;
}

// Reads one line of the tab-separated plan format. The fields are parsed into local arrays first,
// and the item changes only after the last one has passed. The arrays share the field index: a
// field fills one of them and leaves 0 in the other.
bool MissionItem::load(QTextStream& loadStream)
{
    // Empty parts are kept so that a blank field cannot shift the ones behind it; it fails the
    // number check below instead. At the end of the stream the empty line splits into one part,
    // and the count refuses it.
    const QStringList fields = loadStream.readLine().split(QLatin1Char('\t'), Qt::KeepEmptyParts);
    if (fields.count() != textLineFieldCount) {
        return false;
    }
    // The C locale reads a decimal point whatever the system's language; a locale with decimal
    // commas could refuse or misread 47.5.
    const QLocale c = QLocale::c();
    int integers[textLineFieldCount] = {};
    double numbers[textLineFieldCount] = {};
    for (int i = 0; i < textLineFieldCount; i++) {
        bool ok = false;
        // Fields 0 to 3 and 11 are integers, so "16.0" as a command is refused; 4 to 10 are the
        // parameters.
        if (i < 4 || i == 11) {
            integers[i] = fields[i].toInt(&ok, 10);
        } else {
            numbers[i] = c.toDouble(fields[i], &ok);
        }
        // A field that is no number would otherwise read as 0: a position at (0, 0).
        if (!ok) {
            return false;
        }
    }
    // A command or frame beyond the wire's 16 or 8 bits would go up as another one.
    if (integers[2] < 0 || integers[2] > UINT8_MAX || integers[3] < 0 || integers[3] > UINT16_MAX) {
        return false;
    }
    // The frame comes before the command in the line: fields beginning 0, 1, 3, 16 give sequence
    // number 0, the current item, relative altitude and a waypoint.
    setCommand(integers[3]);
    setSequenceNumber(integers[0]);
    // Just the value 1 sets the flag; any other integer reads as false, and auto-continue below
    // follows the same rule.
    setIsCurrentItem(integers[1] == 1);
    setFrame(integers[2]);
    setParam1(numbers[4]);
    setParam2(numbers[5]);
    setParam3(numbers[6]);
    setParam4(numbers[7]);
    setParam5(numbers[8]);
    setParam6(numbers[9]);
    setParam7(numbers[10]);
    setAutoContinue(integers[11] == 1);
    return true;
}
