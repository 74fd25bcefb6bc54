/*
 * Answers questions about a vehicle's firmware with neutral defaults and holds working logic for
 * flight modes, version checks, motion reports and blocking waits. One object can serve several
 * vehicles: the Vehicle pointer is a key into _vehicleSides, and work on a vehicle goes through
 * the FirmwarePluginVehicle found there. attachVehicle therefore comes first, then prepareVehicle,
 * which creates the data that the vehicle's mode lists are merged into. Lookups of modes and names
 * use that data once a list has arrived and the plugin's shared members before. The waits run a
 * nested event loop, so a vehicle can vanish inside them.
 */
#include "FirmwarePlugin.h"

#include "FirmwarePluginInstanceData.h"
#include "FirmwarePluginVehicle.h"
#include "KVXAppServices.h"
#include "KVXFileDownload.h"
#include "KVXLoggingCategory.h"
#include "LinkInterface.h"
#include "MAVLinkProtocol.h"
#include "msgs/follow_target.h"

#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtCore/QTextStream>
#include <QtCore/QTimer>
#include <QtCore/QUrl>

#include <QtCore/QCoreApplication>

#include <algorithm>
#include <cmath>
#include <limits>

KVX_LOGGING_CATEGORY(FirmwarePluginLog, "FirmwarePluginLog")

namespace {

// What the operator is offered of a mode list: names, modes and whether each can be chosen.
bool sameFlightModes(const FlightModeList& a, const FlightModeList& b)
{
    // The four-iterator form also compares the lengths, and order counts: the same two modes in
    // swapped places are a difference.
    return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend(), [](const FlightModeEntry& x, const FlightModeEntry& y) {
        return x.modeName == y.modeName && x.customMode == y.customMode && x.standardMode == y.standardMode
            && x.canBeSet == y.canBeSet && x.advanced == y.advanced && x.fixedWing == y.fixedWing
            && x.multiRotor == y.multiRotor;
    });
}

// Built during static initialisation, like the other start-up texts: a translator installed later
// does not change it.
const QString guidedModeNotSupported
    = QCoreApplication::translate("FirmwarePlugin", "Guided mode not supported by Vehicle.");

void showGuidedModeNotSupported()
{
    KVXAppServices::showAppMessage(guidedModeNotSupported);
}

constexpr uint8_t baseModeCustomModeEnabled = 1; // MAV_MODE_FLAG_CUSTOM_MODE_ENABLED
constexpr int firmwareVersionTypeOfficial = 255; // FIRMWARE_VERSION_TYPE_OFFICIAL

} // namespace

QString FirmwarePlugin::guidedModeNotSupportedText()
{
    return guidedModeNotSupported;
}

FirmwarePlugin::FirmwarePlugin(QObject* parent)
    : QObject(parent)
{
}

FirmwarePlugin::~FirmwarePlugin() = default;

// Stores the address of side without taking ownership, so side has to live until detachVehicle is
// called. Attaching the same vehicle again replaces the earlier entry.
void FirmwarePlugin::attachVehicle(Vehicle* vehicle, FirmwarePluginVehicle& side)
{
    _vehicleSides.insert(vehicle, &side);
}

void FirmwarePlugin::detachVehicle(Vehicle* vehicle)
{
    _vehicleSides.remove(vehicle);
}

// Null for a vehicle that was not attached or has been detached, which the callers here test
// before they use the result.
FirmwarePluginVehicle* FirmwarePlugin::_vehicleSide(Vehicle* vehicle) const
{
    return _vehicleSides.value(vehicle, nullptr);
}

// This and the other three create functions pass the request to the vehicle's side and return null
// when there is none, so a caller has to be ready for null.
AutoPilotPlugin* FirmwarePlugin::createAutoPilotPlugin(Vehicle* vehicle)
{
    FirmwarePluginVehicle* const side = _vehicleSide(vehicle);
    return side ? side->createGenericAutoPilotPlugin() : nullptr;
}

// Has to run after attachVehicle, since without a side nothing is created, and before the first
// mode list, since mergeAvailableFlightModes drops a list for a vehicle whose side returns no
// data.
void FirmwarePlugin::prepareVehicle(Vehicle* vehicle)
{
    // Every vehicle keeps its per-vehicle data, even one of the generic plugin: the flight modes it
    // reports and what its acknowledgements taught must not land in this shared object.
    if (FirmwarePluginVehicle* const side = _vehicleSide(vehicle)) {
        side->adoptFirmwarePluginData(new FirmwarePluginInstanceData());
    }
}

bool FirmwarePlugin::hasCapability(Vehicle*, FirmwareCapabilities) const
{
    return false;
}

QStringList FirmwarePlugin::flightModes(Vehicle*) const
{
    return QStringList();
}

// Zero is tested first, then the custom flag, which outranks the other bits: 81 (64 + 16 + 1)
// takes its name from the custom mode alone. Without the flag the name is strung together from the
// bits, so 80 (64 + 16) gives "Manual Stabilize". Bits outside the table add nothing: 128 alone
// gives an empty name.
QString FirmwarePlugin::flightMode(Vehicle* vehicle, uint8_t baseMode, uint32_t customMode) const
{
    if (baseMode == 0) {
        return QStringLiteral("PreFlight");
    }
    if (baseMode & baseModeCustomModeEnabled) {
        const FlightModeCustomModeMap& names = customModeNames(vehicle);
        const auto found = names.constFind(customMode);
        if (found != names.constEnd()) {
            return found.value();
        }
        // Modes without a name can still be told apart by their number: custom mode 26 gives
        // Custom:0x1a.
        return QStringLiteral("Custom:0x%1").arg(customMode, 0, 16);
    }

    struct Bit {
        uint8_t bit;
        const char* name;
    };
    // MAV_MODE_FLAG_*: each word keeps its leading blank, also when it comes first.
    static constexpr Bit bits[] = {
        { 16, " Stabilize" },
        { 8, " Guided" },
        { 4, " Auto" },
        { 2, " Test" },
    };
    QString name;
    if (baseMode & 64) {
        name = QStringLiteral("Manual");
    }
    // The table's order sets the order of the words: 12 (8 + 4) puts Guided before Auto.
    for (const Bit& bit : bits) {
        if (baseMode & bit.bit) {
            name += QLatin1String(bit.name);
        }
    }
    return name;
}

// The two output pointers are left unwritten, so a caller may read them only after a true result.
bool FirmwarePlugin::setFlightMode(Vehicle*, const QString&, uint8_t*, uint32_t*) const
{
    qCWarning(FirmwarePluginLog) << "FirmwarePlugin::setFlightMode called on base class, not supported";
    return false;
}

bool FirmwarePlugin::isGuidedMode(Vehicle*) const
{
    return false;
}

// Like the other guided actions below, this shows the message and sends nothing to the vehicle.
// The void return gives the caller no sign of that, so code that depends on the action has to
// check support beforehand.
void FirmwarePlugin::setGuidedMode(Vehicle*, bool)
{
    showGuidedModeNotSupported();
}

void FirmwarePlugin::pauseVehicle(Vehicle*)
{
    showGuidedModeNotSupported();
}

void FirmwarePlugin::guidedModeRTL(Vehicle*, bool)
{
    showGuidedModeNotSupported();
}

void FirmwarePlugin::guidedModeLand(Vehicle*)
{
    showGuidedModeNotSupported();
}

void FirmwarePlugin::guidedModeTakeoff(Vehicle*, double)
{
    showGuidedModeNotSupported();
}

void FirmwarePlugin::guidedModeChangeHeading(Vehicle*, const QGeoCoordinate&)
{
    showGuidedModeNotSupported();
}

double FirmwarePlugin::minimumTakeoffAltitudeMeters(Vehicle*) const
{
    return 3.048; // ten feet
}

// NaN stands for "no limit known", here and in the two airspeed functions. It compares unequal
// even to itself, so callers have to test with std::isnan or qIsNaN and not with ==.
double FirmwarePlugin::maximumHorizontalSpeedMultirotor(Vehicle*) const
{
    return std::numeric_limits<double>::quiet_NaN();
}

double FirmwarePlugin::maximumEquivalentAirspeed(Vehicle*) const
{
    return std::numeric_limits<double>::quiet_NaN();
}

double FirmwarePlugin::minimumEquivalentAirspeed(Vehicle*) const
{
    return std::numeric_limits<double>::quiet_NaN();
}

bool FirmwarePlugin::hasGripper(Vehicle*) const
{
    return false;
}

bool FirmwarePlugin::multiRotorSpeedLimitsAvailable(Vehicle*) const
{
    return false;
}

bool FirmwarePlugin::fixedWingAirSpeedLimitsAvailable(Vehicle*) const
{
    return false;
}

void FirmwarePlugin::startMission(Vehicle*)
{
    showGuidedModeNotSupported();
}

void FirmwarePlugin::guidedModeGotoLocation(Vehicle*, const QGeoCoordinate&)
{
    showGuidedModeNotSupported();
}

void FirmwarePlugin::guidedModeChangeAltitude(Vehicle*, double, bool)
{
    showGuidedModeNotSupported();
}

void FirmwarePlugin::guidedModeChangeGroundSpeedMetersSecond(Vehicle*, double)
{
    showGuidedModeNotSupported();
}

void FirmwarePlugin::guidedModeChangeEquivalentAirspeedMetersSecond(Vehicle*, double)
{
    showGuidedModeNotSupported();
}

bool FirmwarePlugin::supportsNegativeThrust(Vehicle*) const
{
    return false;
}

bool FirmwarePlugin::filterIncomingMessage(Vehicle*, mavlink_message_t*)
{
    return true;
}

void FirmwarePlugin::adjustOutgoingMessage(Vehicle*, LinkInterface*, mavlink_message_t*) { }

// Both outputs are written whatever the file is, so the caller never reads an uninitialised
// number.
void FirmwarePlugin::parameterMetaDataVersion(const QString&, int& majorVersion, int& minorVersion) const
{
    majorVersion = -1;
    minorVersion = -1;
}

QString FirmwarePlugin::_internalParameterMetaDataFile(Vehicle*) const
{
    return QString();
}

QObject* FirmwarePlugin::loadParameterMetaData(const QString&)
{
    return nullptr;
}

FactMetaData* FirmwarePlugin::getMetaDataForFact(QObject*, const QString&, FactMetaData::ValueType, int)
{
    return nullptr;
}

QList<int> FirmwarePlugin::supportedMissionCommands(KVXMAVLink::VehicleClass_t) const
{
    return QList<int>();
}

// The leading ":/" is Qt's file path into the compiled-in resources, unlike the "qrc:" URLs of the
// indicator lists below. A value outside the known classes gets a warning and an empty path, so
// the caller has to cope with having no file.
QString FirmwarePlugin::missionCommandOverrides(KVXMAVLink::VehicleClass_t vehicleClass) const
{
    switch (vehicleClass) {
    case KVXMAVLink::VehicleClassGeneric:
        return QStringLiteral(":/json/MavCmdInfoCommon.json");
    case KVXMAVLink::VehicleClassFixedWing:
        return QStringLiteral(":/json/MavCmdInfoFixedWing.json");
    case KVXMAVLink::VehicleClassMultiRotor:
        return QStringLiteral(":/json/MavCmdInfoMultiRotor.json");
    case KVXMAVLink::VehicleClassRoverBoat:
        return QStringLiteral(":/json/MavCmdInfoRover.json");
    case KVXMAVLink::VehicleClassSub:
        return QStringLiteral(":/json/MavCmdInfoSub.json");
    case KVXMAVLink::VehicleClassVTOL:
        return QStringLiteral(":/json/MavCmdInfoVTOL.json");
    default:
        qCWarning(FirmwarePluginLog) << "FirmwarePlugin::missionCommandOverrides called with bad VehicleClass_t:"
                                     << vehicleClass;
        return QString();
    }
}

// The result is a reference, so the empty table is a function-local static that outlives the call
// and is shared by all plugins that use this default.
const FirmwarePlugin::remapParamNameMajorVersionMap_t& FirmwarePlugin::parameterNameRemapTable() const
{
    static const remapParamNameMajorVersionMap_t emptyTable;
    return emptyTable;
}

int FirmwarePlugin::lastRemapMinorVersion(int) const
{
    return 0;
}

bool FirmwarePlugin::coaxialMotors(Vehicle*) const
{
    return false;
}

bool FirmwarePlugin::xConfigMotors(Vehicle*) const
{
    return false;
}

QString FirmwarePlugin::offlineEditingParamFile(Vehicle*) const
{
    return QString();
}

QString FirmwarePlugin::brandImageIndoor(Vehicle*) const
{
    return QString();
}

QString FirmwarePlugin::brandImageOutdoor(Vehicle*) const
{
    return QString();
}

QString FirmwarePlugin::vehicleImageOpaque(Vehicle*) const
{
    return QStringLiteral("/qmlimages/vehicleArrowOpaque.svg");
}

QString FirmwarePlugin::vehicleImageOutline(Vehicle*) const
{
    return QStringLiteral("/qmlimages/vehicleArrowOutline.svg");
}

QVariant FirmwarePlugin::mainStatusIndicatorContentItem(Vehicle*) const
{
    return QVariant();
}

// The list is filled on the first call, and emptiness is the sign that this has not happened yet;
// a list that already has entries is returned as it is. The vehicle is not looked at, so all
// vehicles of this plugin get the same list. The reference points at a member and holds only as
// long as the plugin lives.
const QVariantList& FirmwarePlugin::toolIndicators(Vehicle*)
{
    if (_toolIndicatorList.isEmpty()) {
        static const char* const urls[] = {
            "qrc:/qml/Korvane/Controls/FlightModeIndicator.qml",
            "qrc:/toolbar/MessageIndicator.qml",
            "qrc:/toolbar/VehicleGPSIndicator.qml",
            "qrc:/toolbar/TelemetryRSSIIndicator.qml",
            "qrc:/toolbar/RCRSSIIndicator.qml",
            "qrc:/toolbar/GimbalIndicator.qml",
            "qrc:/toolbar/RemoteIDIndicator.qml",
            "qrc:/qml/Korvane/Controls/BatteryIndicator.qml",
            "qrc:/qml/Korvane/Controls/CustomIndicator.qml",
        };
        for (const char* url : urls) {
            _toolIndicatorList.append(QVariant::fromValue(QUrl::fromUserInput(QLatin1String(url), QString())));
        }
    }
    return _toolIndicatorList;
}

const QVariantList& FirmwarePlugin::modeIndicators(Vehicle*)
{
    if (_modeIndicatorList.isEmpty()) {
        static const char* const urls[] = {
            "qrc:/toolbar/MultiVehicleSelector.qml",
            "qrc:/toolbar/LinkIndicator.qml",
        };
        for (const char* url : urls) {
            _modeIndicatorList.append(QVariant::fromValue(QUrl::fromUserInput(QLatin1String(url), QString())));
        }
    }
    return _modeIndicatorList;
}

KVXCameraManager* FirmwarePlugin::createCameraManager(Vehicle* vehicle)
{
    FirmwarePluginVehicle* const side = _vehicleSide(vehicle);
    return side ? side->createCameraManager() : nullptr;
}

MavlinkCameraControl* FirmwarePlugin::createCameraControl(
    const mavlink_message_t& cameraInformation, Vehicle* vehicle, int componentId, QObject* parent)
{
    FirmwarePluginVehicle* const side = _vehicleSide(vehicle);
    return side ? side->createCameraControl(cameraInformation, componentId, parent) : nullptr;
}

// All three outputs are set, so a caller that ignores the lack of data still computes with zeros
// and not with leftover values.
void FirmwarePlugin::batteryConsumptionData(Vehicle*, int& mAhBattery, double& hoverAmps, double& cruiseAmps) const
{
    mAhBattery = 0;
    hoverAmps = 0;
    cruiseAmps = 0;
}

QString FirmwarePlugin::autoDisarmParameter(Vehicle*) const
{
    return QString();
}

bool FirmwarePlugin::hasGimbal(Vehicle*, bool& rollSupported, bool& pitchSupported, bool& yawSupported) const
{
    rollSupported = false;
    pitchSupported = false;
    yawSupported = false;
    return false;
}

// The upper 16 bits become zero: 0x0405 turns into 0x00000405. This suits a firmware whose custom
// mode fits into the low half; one that keeps its mode in the upper half needs a shift instead.
uint32_t FirmwarePlugin::highLatencyCustomModeTo32Bits(uint16_t highLatencyCustomMode) const
{
    return highLatencyCustomMode;
}

// Returns silently in test mode, without a URL (this class supplies none) and for a vehicle
// without a side or object. Otherwise it only starts the download; the comparison follows later in
// _versionFileDownloadFinished.
void FirmwarePlugin::checkLatestStableFirmware(Vehicle* vehicle)
{
    if (KVXAppServices::testMode()) {
        return;
    }
    const QString url = _getLatestVersionFileUrl(vehicle);
    if (url.isEmpty()) {
        return;
    }
    FirmwarePluginVehicle* const side = _vehicleSide(vehicle);
    QObject* const vehicleObject = side ? side->vehicleObject() : nullptr;
    if (!vehicleObject) {
        return;
    }
    auto* const download = new KVXFileDownload(this);
    // The answer may come after the vehicle has gone: it is looked at only while it exists.
    const QPointer<QObject> guard(vehicleObject);
    // The side is deliberately not captured: it may be detached while the download runs, so
    // _versionFileDownloadFinished looks it up again. The vehicle pointer is captured bare and
    // passed on only after the guard has shown that the object still exists.
    connect(download, &KVXFileDownload::downloadComplete, this,
        [this, download, guard, vehicle](const QString& remoteFile, const QString& localFile, const QString& errorMsg) {
            if (errorMsg.isEmpty() && guard) {
                _versionFileDownloadFinished(remoteFile, localFile, vehicle);
            }
            download->deleteLater();
        });
    // If the download does not start, the handler above cannot be relied on to dispose of the
    // object. A second deleteLater on the same object would do no harm, as Qt deletes it once.
    if (!download->download(url)) {
        download->deleteLater();
    }
}

void FirmwarePlugin::_versionFileDownloadFinished(const QString& remoteFile, const QString& localFile, Vehicle* vehicle)
{
    QFile file(localFile);
    // The Text flag turns CR LF line ends into LF, so the pattern sees one kind of line end.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qCWarning(FirmwarePluginLog) << "Error opening downloaded version file.";
        return;
    }
    const QString text = QTextStream(&file).readAll();
    const QRegularExpression pattern(_firmwareVersionPattern());
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch()) {
        qCWarning(FirmwarePluginLog) << "Unable to parse version info from file" << remoteFile;
        return;
    }
    // The first group of the pattern has to capture exactly three numbers with dots between them,
    // such as 1.14.3, because versionCompare splits the text into three parts.
    const QString latestVersion = match.captured(1);
    FirmwarePluginVehicle* const side = _vehicleSide(vehicle);
    // The vehicle may have been detached during the download, hence the null test. Firmware of any
    // type but official gets no hint to update.
    if (!side || side->firmwareVersionType() != firmwareVersionTypeOfficial) {
        return;
    }
    // With 1.13.3 on the vehicle and 1.14.0 in the file, the minor numbers decide and the result
    // is -1, so the message appears. An equal or newer vehicle stays without one.
    if (versionCompare(vehicle, latestVersion) < 0) {
        const QString currentVersion = QStringLiteral("%1.%2.%3")
                                           .arg(side->firmwareMajorVersion())
                                           .arg(side->firmwareMinorVersion())
                                           .arg(side->firmwarePatchVersion());
        KVXAppServices::showAppMessage(
            tr("Vehicle is not running latest stable firmware! Running %1, latest stable is %2.")
                .arg(currentVersion, latestVersion));
    }
}

void FirmwarePlugin::adjustVehicleFactMetaData(int, FactMetaData*) const { }

void FirmwarePlugin::sendGCSMotionReport(
    Vehicle* vehicle, const FollowMe::GCSMotionReport& motionReport, uint8_t estimationCapabilities)
{
    FirmwarePluginVehicle* const side = _vehicleSide(vehicle);
    if (!side) {
        return;
    }
    // Held in a local shared pointer, so the link cannot be destroyed between encoding the message
    // and sending it.
    const SharedLinkInterfacePtr link = side->primaryLink();
    if (!link) {
        return;
    }
    // The braces zero the whole struct, so the fields not assigned below go out as zeros and not
    // as stack contents.
    mavlink_follow_target_t followTarget {};
    followTarget.timestamp = uint64_t(KVXAppServices::msecsSinceBoot());
    followTarget.est_capabilities = estimationCapabilities;
    // Already in degrees times ten million, as the message wants it, so there is no scaling here:
    // 47.5 degrees is 475000000.
    followTarget.lat = motionReport.latitudeE7;
    followTarget.lon = motionReport.longitudeE7;
    followTarget.alt = float(motionReport.altitudeAmsl);
    followTarget.vel[0] = float(motionReport.velocityX);
    followTarget.vel[1] = float(motionReport.velocityY);
    followTarget.vel[2] = float(motionReport.velocityZ); // down, like the frame's x (north) and y (east)
    // The second deviation is the horizontal one again; it is sent as the report gives it.
    followTarget.position_cov[0] = float(motionReport.positionStdDev[0]);
    followTarget.position_cov[1] = float(motionReport.positionStdDev[1]);
    followTarget.position_cov[2] = float(motionReport.positionStdDev[2]);

    mavlink_message_t message {};
    // The channel has to be that of the link which then transmits the message, because MAVLink
    // counts its sequence numbers per channel.
    mavlink_encode_follow_target(
        uint8_t(side->gcsSystemId()), MAVLinkProtocol::componentId(), link->mavlinkChannel(), &message, &followTarget);
    side->transmitOnLink(link.get(), message);
}

QString FirmwarePlugin::totalFlightTimeText(Vehicle*) const
{
    return tr("Not Supported");
}

Autotune* FirmwarePlugin::createAutotune(Vehicle* vehicle)
{
    FirmwarePluginVehicle* const side = _vehicleSide(vehicle);
    return side ? side->createAutotune() : nullptr;
}

// Takes the list by value because the merge renames entries in the list it is given; the caller's
// own list stays as it was.
void FirmwarePlugin::refreshAvailableFlightModes(Vehicle* vehicle, FlightModeList modeList)
{
    mergeAvailableFlightModes(vehicle, modeList);
}

QString FirmwarePlugin::_getLatestVersionFileUrl(Vehicle*) const
{
    return QString();
}

QString FirmwarePlugin::_firmwareVersionPattern() const
{
    return QString();
}

// Replaces the shared names and does not merge them. A vehicle with modes of its own keeps its
// copy of the old names until its next mode list, when the merge copies these afresh.
void FirmwarePlugin::setModeNameMap(const FlightModeCustomModeMap& modeNames)
{
    _customModeNames = modeNames;
}

// Replaces the available modes with modeList, for one vehicle or, when vehicle is null, for the
// plugin itself. In the vehicle case the name map restarts from the plugin's names each time, so
// names learned from an earlier list are forgotten. In the null case learned names stay in the
// shared map and win over later ones, and no change signal is sent.
void FirmwarePlugin::mergeAvailableFlightModes(Vehicle* vehicle, FlightModeList& modeList)
{
    FlightModeList* available = &_availableFlightModes;
    FlightModeCustomModeMap* names = &_customModeNames;
    FirmwarePluginVehicle* const side = vehicle ? _vehicleSide(vehicle) : nullptr;
    FirmwarePluginInstanceData* const data = side ? side->firmwarePluginInstanceData() : nullptr;
    if (vehicle) {
        if (!data) {
            qCWarning(FirmwarePluginLog) << "Flight modes of a vehicle without firmware plugin data ignored";
            return;
        }
        // The vehicle starts from the plugin's names, so names the plugin installed still win.
        data->customModeNames = _customModeNames;
        available = &data->availableFlightModes;
        names = &data->customModeNames;
    }

    // Both are taken before the changes below: the list is about to be cleared and the flag is
    // about to be set.
    const FlightModeList previous = *available;
    const bool hadOwnModes = !data || data->hasOwnFlightModes;
    available->clear();
    // With 4 known as Guided, the list 4 Hold, 9 Land, 9 Descend ends as 4 Guided, 9 Land. A known
    // number takes its known name, a new number adds its name to the map, and a repeated number is
    // dropped in favour of its first entry.
    for (FlightModeEntry& entry : modeList) {
        const auto known = names->constFind(entry.customMode);
        if (known != names->constEnd()) {
            entry.modeName = known.value();
        } else {
            names->insert(entry.customMode, entry.modeName);
        }
        const bool present = std::any_of(available->cbegin(), available->cend(),
            [&entry](const FlightModeEntry& other) { return other.customMode == entry.customMode; });
        if (!present) {
            available->append(entry);
        }
    }
    if (data) {
        // Set before the signal, so that a receiver that calls availableFlightModes from its slot
        // already gets the new list.
        data->hasOwnFlightModes = true;
        // The first list is announced even if it equals the stored one. When it is empty, for
        // example, availableFlightModes still changes from the plugin's shared list to the
        // vehicle's empty one.
        if (!hadOwnModes || !sameFlightModes(previous, *available)) {
            emit data->availableFlightModesChanged();
        }
    }
}

// The reference leads into the vehicle's data or into this plugin, and the next merge rewrites the
// list behind it. Code that can trigger a merge while it iterates should take a copy.
const FlightModeList& FirmwarePlugin::availableFlightModes(Vehicle* vehicle) const
{
    if (FirmwarePluginVehicle* const side = vehicle ? _vehicleSide(vehicle) : nullptr) {
        if (const FirmwarePluginInstanceData* const data = side->firmwarePluginInstanceData();
            data && data->hasOwnFlightModes) {
            return data->availableFlightModes;
        }
    }
    return _availableFlightModes;
}

// Decides by the same flag as availableFlightModes, so modes and names come from the same owner.
const FlightModeCustomModeMap& FirmwarePlugin::customModeNames(Vehicle* vehicle) const
{
    if (FirmwarePluginVehicle* const side = vehicle ? _vehicleSide(vehicle) : nullptr) {
        if (const FirmwarePluginInstanceData* const data = side->firmwarePluginInstanceData();
            data && data->hasOwnFlightModes) {
            return data->customModeNames;
        }
    }
    return _customModeNames;
}

// Waits for one step while events go on being handled, so that messages from the vehicle can
// arrive and change its state. Returns false if the vehicle was destroyed meanwhile. vehicleGuard
// must not be null on entry, as it is the sender of the connection below.
bool FirmwarePlugin::_waitStep(QObject* vehicleGuard, int stepMsecs)
{
    const QPointer<QObject> guard(vehicleGuard);
    QEventLoop loop;
    // The loop is the timer's context object, so when the wait ends early the pending shot is
    // dropped together with the loop.
    QTimer::singleShot(stepMsecs, &loop, &QEventLoop::quit);
    // A vehicle removed during the wait ends it at once instead of after the step.
    const QMetaObject::Connection gone = connect(vehicleGuard, &QObject::destroyed, &loop, &QEventLoop::quit);
    // Clicks and keys are held back until later and not discarded, so the operator cannot start
    // another action in the middle of the wait.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (guard) {
        disconnect(gone);
        return true;
    }
    return false;
}

// Blocks the caller until the vehicle reports the mode or the tries run out. The comparison is by
// name, so flightMode has to be spelled as the side reports it.
bool FirmwarePlugin::setFlightModeAndWait(Vehicle* vehicle, const QString& flightMode)
{
    FirmwarePluginVehicle* const side = _vehicleSide(vehicle);
    QObject* const vehicleObject = side ? side->vehicleObject() : nullptr;
    if (!vehicleObject) {
        return false;
    }
    const QPointer<QObject> guard(vehicleObject);
    if (side->flightMode() == flightMode) {
        return true;
    }
    // Each attempt sends the request again and then polls, so the whole wait lasts about
    // setFlightModeAttempts times setFlightModeChecks steps of _waitStepMsecs at most.
    for (int attempt = 0; attempt < setFlightModeAttempts; attempt++) {
        side->setFlightMode(flightMode);
        for (int check = 0; check < setFlightModeChecks; check++) {
            if (side->flightMode() == flightMode) {
                return true;
            }
            // Anything can run inside the step, the vehicle's removal included, so side may be
            // touched again only after a true result.
            if (!_waitStep(guard, _waitStepMsecs)) {
                qCWarning(FirmwarePluginLog) << "Vehicle went away while waiting for flight mode" << flightMode;
                return false;
            }
        }
    }
    return false;
}

bool FirmwarePlugin::armVehicleAndWait(Vehicle* vehicle)
{
    FirmwarePluginVehicle* const side = _vehicleSide(vehicle);
    QObject* const vehicleObject = side ? side->vehicleObject() : nullptr;
    if (!vehicleObject) {
        return false;
    }
    const QPointer<QObject> guard(vehicleObject);
    if (side->armed()) {
        return true;
    }
    // Sent once and then only polled for, unlike the mode request above, which is repeated.
    side->setArmed(true, false /* showError */);
    for (int check = 0; check < armChecks; check++) {
        if (side->armed()) {
            return true;
        }
        if (!_waitStep(guard, _waitStepMsecs)) {
            qCWarning(FirmwarePluginLog) << "Vehicle went away while waiting for arming";
            return false;
        }
    }
    return false;
}

// The sign is seen from the vehicle: -1 means its firmware is older than compare. A text without
// exactly three parts, such as 1.14, also gives -1, so that result alone does not prove an older
// firmware. A part that is not a number counts as 0.
int FirmwarePlugin::versionCompare(Vehicle* vehicle, const QString& compare) const
{
    const QStringList parts = compare.split(QLatin1Char('.'));
    if (parts.size() != 3) {
        qCWarning(FirmwarePluginLog) << "Error parsing version number: wrong format";
        return -1;
    }
    return versionCompare(vehicle, parts[0].toInt(), parts[1].toInt(), parts[2].toInt());
}

// The first differing number decides, from major down to patch. Comparing numbers and not text
// matters: 1.9.2 against 1.10.0 gives -1 because 9 is less than 10. A vehicle without a side gives
// -1 too.
int FirmwarePlugin::versionCompare(Vehicle* vehicle, int major, int minor, int patch) const
{
    FirmwarePluginVehicle* const side = _vehicleSide(vehicle);
    if (!side) {
        return -1;
    }
    const int own[3] = { side->firmwareMajorVersion(), side->firmwareMinorVersion(), side->firmwarePatchVersion() };
    const int other[3] = { major, minor, patch };
    for (int i = 0; i < 3; i++) {
        if (own[i] > other[i]) {
            return 1;
        }
        if (own[i] < other[i]) {
            return -1;
        }
    }
    return 0;
}
