/*
 * Adapts the generic ArduPilot plugin to submarines. Modes, fact labels and the shared rename
 * table are set up once at construction, while what belongs to one vehicle lives in its instance
 * data. initTelemetryStreams creates that data and the submarine fact group, and then asks for the
 * streams. From then on filterIncomingMessage copies matching messages into the group before the
 * base class sees them. Messages that arrive earlier find no group and leave no submarine values.
 */
#include "ArduSubFirmwarePlugin.h"

#include "APMFirmwarePluginInstanceData.h"
#include "APMSubmarineFactGroup.h"
#include "Fact.h"
#include "Vehicle.h"
#include "mavlink_enums.h"
#include "msgs/named_value_float.h"
#include "msgs/rangefinder.h"

#include <QtCore/QUrl>

#include <cstring>

namespace {

FirmwarePlugin::remapParamNameMajorVersionMap_t& remapTable()
{
    static FirmwarePlugin::remapParamNameMajorVersionMap_t table;
    return table;
}

void fillRemapTable()
{
    // The lambda runs once per process, however many plugins are constructed, because it
    // initialises a local static.
    static const bool filled = [] {
        FirmwarePlugin::remapParamNameMap_t& v35 = remapTable()[3][5];
        // Ten channels with four suffixes make 40 entries. Channel 5 with FUNCTION maps the newer
        // SERVO5_FUNCTION to the older RC5_FUNCTION.
        for (int channel = 5; channel <= 14; channel++) {
            for (const char* suffix : { "FUNCTION", "MIN", "MAX", "REVERSED" }) {
                v35[QStringLiteral("SERVO%1_%2").arg(channel).arg(QLatin1String(suffix))]
                    = QStringLiteral("RC%1_%2").arg(channel).arg(QLatin1String(suffix));
            }
        }
        v35[QStringLiteral("FENCE_ALT_MIN")] = QStringLiteral("FENCE_DEPTH_MAX");
        FirmwarePlugin::remapParamNameMap_t& v36 = remapTable()[3][6];
        // Each pair is the newer name, then the older one. BATT2_AMP_PERVOL lacks its final T
        // because MAVLink parameter names hold at most 16 characters, so it must not be completed.
        const char* const pairs[][2] = {
            { "BATT_ARM_VOLT", "ARMING_MIN_VOLT" },
            { "BATT2_ARM_VOLT", "ARMING_MIN_VOLT2" },
            { "BATT_AMP_PERVLT", "BATT_AMP_PERVOLT" },
            { "BATT2_AMP_PERVLT", "BATT2_AMP_PERVOL" },
            { "BATT_LOW_MAH", "FS_BATT_MAH" },
            { "BATT_LOW_VOLT", "FS_BATT_VOLTAGE" },
            { "BATT_FS_LOW_ACT", "FS_BATT_ENABLE" },
            { "PSC_POSXY_P", "POS_XY_P" },
            { "PSC_POSZ_P", "POS_Z_P" },
            { "PSC_VELXY_P", "VEL_XY_P" },
            { "PSC_VELXY_I", "VEL_XY_I" },
            { "PSC_VELXY_IMAX", "VEL_XY_IMAX" },
            { "PSC_VELZ_P", "VEL_Z_P" },
            { "PSC_ACCZ_I", "ACCEL_Z_I" },
            { "PSC_ACCZ_D", "ACCEL_Z_D" },
            { "PSC_ACCZ_P", "ACCEL_Z_P" },
            { "PSC_ACCZ_IMAX", "ACCEL_Z_IMAX" },
            { "PSC_ACCZ_FILT", "ACCEL_Z_FILT" },
        };
        for (const auto& pair : pairs) {
            v36[QLatin1String(pair[0])] = QLatin1String(pair[1]);
        }
        return true;
    }();
    Q_UNUSED(filled)
}

// Named because each number is used twice: in the mode list, and in the lookup that returns the
// mode's current name.
constexpr uint32_t subStabilize = 0;
constexpr uint32_t subPosHold = 16;
constexpr uint32_t subMotorDetection = 20;

// Wraps each address as a QUrl inside a QVariant, the form the indicator lists are returned in.
QVariantList urlList(std::initializer_list<const char*> urls)
{
    QVariantList list;
    for (const char* url : urls) {
        list.append(QVariant::fromValue(QUrl::fromUserInput(QLatin1String(url), QString())));
    }
    return list;
}

} // namespace

ArduSubFirmwarePlugin::ArduSubFirmwarePlugin()
    : _motorDetectionName(tr("Motor Detection"))
    , _stabilizeName(tr("Stabilize"))
    , _posHoldName(tr("Position Hold"))
{
    // Manual (19) comes first: it is the mode a pilot starts in.
    const FlightModeList list = {
        { tr("Manual"), 0, 19, true, true, false, true },
        { _stabilizeName, 0, subStabilize, true, true, false, true },
        { tr("Acro"), 0, 1, true, true, false, true },
        { tr("Depth Hold"), 0, 2, true, true, false, true },
        { tr("Auto"), 0, sharedAutoMode, true, true, false, true },
        { tr("Guided"), 0, sharedGuidedMode, true, true, false, true },
        { tr("Circle"), 0, 7, true, true, false, true },
        { tr("Surface"), 0, 9, true, true, false, true },
        { _posHoldName, 0, subPosHold, true, true, false, true },
        { _motorDetectionName, 0, subMotorDetection, true, true, false, true },
        { tr("Surftrak"), 0, 21, true, true, false, true },
    };
    _installModes(list, false, true);
    fillRemapTable();

    // The key is the fact's name, the value the short description that adjustVehicleFactMetaData
    // puts in its place.
    _factRenames.insert(QStringLiteral("altitudeRelative"), tr("Depth"));
    _factRenames.insert(QStringLiteral("flightTime"), tr("Dive Time"));
    // A null string is still an entry, so the lookup finds it and replaces the description instead
    // of leaving the original.
    _factRenames.insert(QStringLiteral("altitudeAMSL"), QString());
    _factRenames.insert(QStringLiteral("hobbs"), QString());
    _factRenames.insert(QStringLiteral("airSpeed"), QString());
}

ArduSubFirmwarePlugin::~ArduSubFirmwarePlugin() = default;

// True only if every requested bit is granted. Asking for pause and guided mode together succeeds,
// one bit outside the three makes the whole request fail, and a request of 0 is true.
bool ArduSubFirmwarePlugin::hasCapability(Vehicle*, FirmwareCapabilities capabilities) const
{
    const int granted = SetFlightModeCapability | PauseVehicleCapability | GuidedModeCapability;
    return (capabilities & granted) == capabilities;
}

uint32_t ArduSubFirmwarePlugin::firmwareCustomMode(uint32_t modeNumber) const
{
    // Auto and Guided pass through unchanged because the mode list uses the shared numbers
    // themselves. The shared RTL and Smart RTL modes have no counterpart here and give
    // noCustomMode.
    return (modeNumber == sharedAutoMode || modeNumber == sharedGuidedMode) ? modeNumber : noCustomMode;
}

QString ArduSubFirmwarePlugin::pauseFlightMode() const
{
    // The submarine offers pausing: it holds its position where it is.
    return _modeName(subPosHold, _posHoldName);
}

QString ArduSubFirmwarePlugin::motorDetectionFlightMode() const
{
    return _modeName(subMotorDetection, _motorDetectionName);
}

QString ArduSubFirmwarePlugin::stabilizedFlightMode() const
{
    return _modeName(subStabilize, _stabilizeName);
}

// Null while the vehicle has no instance data, or has data but no group yet, so callers must check
// the result.
APMSubmarineFactGroup* ArduSubFirmwarePlugin::submarineFactGroup(Vehicle* vehicle)
{
    const APMFirmwarePluginInstanceData* const data = instanceData(vehicle);
    return data ? data->submarineFactGroup : nullptr;
}

void ArduSubFirmwarePlugin::initTelemetryStreams(Vehicle* vehicle)
{
    // No telemetry watch and no HOME_POSITION interval: the submarine streams at fixed rates.
    APMFirmwarePluginInstanceData* data = instanceData(vehicle);
    // Repeated calls are harmless: data and group are created only when missing, so existing
    // values stay, while the streams are requested again each time. The data must come first
    // because the group is stored in it.
    if (!data) {
        data = new APMFirmwarePluginInstanceData();
        vehicle->adoptFirmwarePluginData(data);
    }
    if (!data->submarineFactGroup) {
        data->submarineFactGroup = new APMSubmarineFactGroup(data);
        vehicle->addFirmwareFactGroup(data->submarineFactGroup, QLatin1String(factGroupName));
    }
    // Rates are in messages per second, from 2 for the slow streams to 20 for EXTRA1.
    const struct {
        int stream;
        uint16_t rate;
    } streams[] = {
        { MAV_DATA_STREAM_RAW_SENSORS, 2 },
        { MAV_DATA_STREAM_EXTENDED_STATUS, 2 },
        { MAV_DATA_STREAM_RC_CHANNELS, 2 },
        { MAV_DATA_STREAM_POSITION, 3 },
        { MAV_DATA_STREAM_EXTRA1, 20 },
        { MAV_DATA_STREAM_EXTRA2, 10 },
        { MAV_DATA_STREAM_EXTRA3, 3 },
    };
    for (const auto& stream : streams) {
        vehicle->requestDataStream(stream.stream, stream.rate, true);
    }
}

bool ArduSubFirmwarePlugin::filterIncomingMessage(Vehicle* vehicle, mavlink_message_t* message)
{
    // Read before the base class runs, because that gets a non-const pointer and may change the
    // message. Only the base class's result is returned, so the submarine handling never decides
    // whether a message is filtered out.
    _handleSubmarineTelemetry(vehicle, *message);
    return APMFirmwarePlugin::filterIncomingMessage(vehicle, message);
}

void ArduSubFirmwarePlugin::_handleSubmarineTelemetry(Vehicle* vehicle, const mavlink_message_t& message)
{
    APMSubmarineFactGroup* const group = submarineFactGroup(vehicle);
    if (!group) {
        return;
    }
    if (message.msgid == MAVLINK_MSG_ID_RANGEFINDER) {
        mavlink_rangefinder_t rangefinder {};
        mavlink_decode_rangefinder(&message, &rangefinder);
        group->rangefinderDistance()->containerSetRawValue(rangefinder.distance);
        return;
    }
    if (message.msgid != MAVLINK_MSG_ID_NAMED_VALUE_FLOAT) {
        return;
    }
    mavlink_named_value_float_t value {};
    mavlink_decode_named_value_float(&message, &value);
    // Ten characters, NUL-padded but not always terminated.
    const QString name
        = QString::fromLatin1(value.name, int(strnlen(value.name, MAVLINK_MSG_NAMED_VALUE_FLOAT_FIELD_NAME_LEN)));
    // Built anew for each message because the facts belong to this vehicle's group. The percent
    // flag marks values that arrive as a fraction.
    const struct {
        const char* name;
        Fact* fact;
        bool percent;
    } values[] = {
        { "CamTilt", group->cameraTilt(), true },
        { "TetherTrn", group->tetherTurns(), false },
        { "Lights1", group->lights1(), true },
        { "Lights2", group->lights2(), true },
        { "PilotGain", group->pilotGain(), true },
        { "InputHold", group->inputHold(), false },
        { "RollPitch", group->rollPitchToggle(), false },
        { "RFTarget", group->rangefinderTarget(), false },
    };
    // The comparison is exact, including case. A name not in the table matches nothing and is
    // ignored.
    for (const auto& entry : values) {
        if (name == QLatin1String(entry.name)) {
            // A Lights1 value of 0.25 is stored as 25, while a TetherTrn value of 2 stays 2.
            entry.fact->containerSetRawValue(entry.percent ? value.value * 100.0f : value.value);
            return;
        }
    }
}

void ArduSubFirmwarePlugin::adjustVehicleFactMetaData(int, FactMetaData* metaData) const
{
    // constFind looks the name up without inserting it. Facts that are not in the map keep their
    // description.
    const auto rename = _factRenames.constFind(metaData->name());
    if (rename != _factRenames.constEnd()) {
        metaData->setShortDescription(rename.value());
    }
}

QString ArduSubFirmwarePlugin::brandImageIndoor(Vehicle*) const
{
    return QStringLiteral("/qmlimages/APM/BrandImageSub");
}

QString ArduSubFirmwarePlugin::brandImageOutdoor(Vehicle*) const
{
    return QStringLiteral("/qmlimages/APM/BrandImageSub");
}

QString ArduSubFirmwarePlugin::vehicleImageOpaque(Vehicle*) const
{
    return QStringLiteral("/qmlimages/subVehicleArrowOpaque.png");
}

QString ArduSubFirmwarePlugin::vehicleImageOutline(Vehicle*) const
{
    return QStringLiteral("/qmlimages/subVehicleArrowOpaque.png");
}

// Built on the first call and kept in the plugin, so vehicles using this plugin share one list.
// The returned reference is valid only as long as the plugin exists.
const QVariantList& ArduSubFirmwarePlugin::toolIndicators(Vehicle*)
{
    if (_subToolIndicators.isEmpty()) {
        _subToolIndicators = urlList({ "qrc:/toolbar/MessageIndicator.qml", "qrc:/toolbar/BatteryIndicator.qml",
            "qrc:/toolbar/JoystickIndicator.qml" });
    }
    return _subToolIndicators;
}

const QVariantList& ArduSubFirmwarePlugin::modeIndicators(Vehicle*)
{
    if (_subModeIndicators.isEmpty()) {
        _subModeIndicators = urlList({ "qrc:/toolbar/ModeIndicator.qml", "qrc:/toolbar/ArmedIndicator.qml",
            "qrc:/toolbar/MultiVehicleSelector.qml" });
    }
    return _subModeIndicators;
}

const FirmwarePlugin::remapParamNameMajorVersionMap_t& ArduSubFirmwarePlugin::parameterNameRemapTable() const
{
    return remapTable();
}

int ArduSubFirmwarePlugin::lastRemapMinorVersion(int majorVersion) const
{
    // 6 is the highest minor version filled in for major version 3, where 5 has entries too. Other
    // major versions have none and give -1.
    return majorVersion == 3 ? 6 : -1;
}

void ArduSubFirmwarePlugin::refreshAvailableFlightModes(Vehicle* vehicle, FlightModeList modeList)
{
    // Uses the same two flag values as _installModes in the constructor, so refreshed modes are
    // treated like the built-in ones.
    _setFlags(modeList, false, true);
    mergeAvailableFlightModes(vehicle, modeList);
}
