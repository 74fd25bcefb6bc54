/*
 * Runs the sequence of requests that brings a newly connected vehicle up: versions, modes,
 * component information, parameters and the three plans. Each step either starts its request and
 * returns, leaving the callback to call nextState, or skips itself by moving on at once. A step
 * must move on exactly once, since a second call would skip the step after it. Progress of the
 * longer steps arrives through one shared connection, _progressConnection, which has to be cut
 * before a later step reuses it.
 */
#include "InitialConnectStateMachine.h"

#include "StandardModes.h"

#include "ComponentInformationManager.h"
#include "FirmwarePlugin.h"
#include "KVXCorePlugin.h"
#include "KVXLoggingCategory.h"
#include "KVXOptions.h"
#include "LinkConfiguration.h"
#include "LinkInterface.h"
#include "ParameterManager.h"
#include "VehicleLinkManager.h"
#include "VehiclePlanTransfer.h"
#include "mavlink_wire.h"
#include "msgs/autopilot_version.h"
#include "msgs/protocol_version.h"

#include <QtCore/QString>

#include <algorithm>
#include <memory>

KVX_LOGGING_CATEGORY(InitialConnectStateMachineLog, "kvx.vehicle.initialconnectstatemachine")

namespace {

constexpr int autopilotComponent = 1; // MAV_COMP_ID_AUTOPILOT1
// The capability masks serve only for the assumption made when the vehicle does not answer; a
// received AUTOPILOT_VERSION brings its own bits.
constexpr uint64_t capabilityMissionInt = 0x4; // MAV_PROTOCOL_CAPABILITY_MISSION_INT
constexpr uint64_t capabilityCommandInt = 0x8; // MAV_PROTOCOL_CAPABILITY_COMMAND_INT
constexpr uint64_t capabilityMavlink2 = 0x2000; // MAV_PROTOCOL_CAPABILITY_MAVLINK2
constexpr uint64_t capabilityMissionFence = 0x4000; // MAV_PROTOCOL_CAPABILITY_MISSION_FENCE
constexpr uint64_t capabilityMissionRally = 0x8000; // MAV_PROTOCOL_CAPABILITY_MISSION_RALLY
constexpr int missionTypeMission = 0; // MAV_MISSION_TYPE_MISSION
constexpr int missionTypeFence = 1; // MAV_MISSION_TYPE_FENCE
constexpr int missionTypeRally = 2; // MAV_MISSION_TYPE_RALLY

// The git hash in flight_custom_version: PX4 puts the commit's first bytes last to first; other
// firmware writes the text of the hash. Bytes that are no such text (control characters, no UTF-8:
// a build that fills the field with the commit's raw bytes) are shown as hexadecimal digits in their
// order, so the hash is always text that can go into a file's header line.
QString gitHashOf(const uint8_t (&custom)[8], bool px4)
{
    // Writes two digits per byte with a leading zero, so eight bytes give 16 characters. The end
    // is exclusive and tested for equality: (7, -1, -1) visits bytes 7 down to 0, and (0, 8, 1)
    // visits 0 up to 7.
    const auto hex = [&custom](int from, int to, int step) {
        QString hash;
        for (int i = from; i != to; i += step) {
            hash += QStringLiteral("%1").arg(custom[i], 2, 16, QLatin1Char('0'));
        }
        return hash;
    };
    if (px4) {
        return hex(7, -1, -1);
    }
    const char* const text = reinterpret_cast<const char*>(custom);
    // The length is capped at 8 because a hash that fills the field has no terminating zero. A
    // field that begins with a zero byte gives an empty hash.
    const QString hash = QString::fromUtf8(text, int(qstrnlen(text, 8)));
    for (const QChar c : hash) {
        // fromUtf8 puts the replacement character where bytes are not valid UTF-8, so finding one
        // shows that the field was no text.
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == QChar::ReplacementCharacter) {
            return hex(0, 8, 1);
        }
    }
    return hash;
}

// One switch for the whole process, not one per vehicle. The steps do not consult it; it is for
// whoever starts the machine.
bool autoStartEnabled = true;

} // namespace

bool InitialConnectStateMachine::autoStart()
{
    return autoStartEnabled;
}

void InitialConnectStateMachine::setAutoStart(bool autoStart)
{
    autoStartEnabled = autoStart;
}

// In the order of stateTable, with a sum of 1 + 1 + 1 + 5 + 5 + 2 + 1 + 1 + 1 = 18. totalWeight
// has to equal that sum, or the progress would not end at 1.
const int InitialConnectStateMachine::stepWeights[stateCountValue] = { 1, 1, 1, 5, 5, 2, 1, 1, 1 };

InitialConnectStateMachine::InitialConnectStateMachine(Vehicle* vehicle, QObject* parent)
    : StateMachine(parent)
    , _vehicle(vehicle)
{
}

const StateMachine::StateFn* InitialConnectStateMachine::stateTable() const
{
    // The position in this table is the state index, which also selects the weight, so a step
    // added or moved here needs the same change in stepWeights. The table is static because a
    // pointer to it is returned.
    static const StateFn table[stateCountValue] = {
        stepAutopilotVersion,
        stepProtocolVersion,
        stepStandardModes,
        stepComponentInformation,
        stepParameters,
        stepMission,
        stepGeoFence,
        stepRallyPoints,
        stepSignalComplete,
    };
    return table;
}

float InitialConnectStateMachine::progressFor(float subProgress) const
{
    // Adds the weights of the finished steps to the running step's share. Halfway through the
    // parameters, index 4, that is (5 × 0.5 + 8) / 18, about 0.58. An index past the table is held
    // to its length, so all the weights count as done.
    const int index = stateIndex();
    const int weight = index >= 0 && index < stateCountValue ? stepWeights[index] : 1;
    int before = 0;
    for (int i = 0; i < std::min(index, stateCountValue); i++) {
        before += stepWeights[i];
    }
    return (float(weight) * subProgress + float(before)) / float(totalWeight);
}

void InitialConnectStateMachine::nextState()
{
    // The base class has to move first, because progressFor reads the new state index. The 0 then
    // reports the start of the new step.
    StateMachine::nextState();
    emit progressUpdate(progressFor(0.0f));
}

void InitialConnectStateMachine::gotProgressUpdate(float progressValue)
{
    emit progressUpdate(progressFor(progressValue));
}

InitialConnectStateMachine::LinkState InitialConnectStateMachine::_linkState() const
{
    // Asked again by each step that needs the link, as the primary link may change or vanish while
    // the sequence runs.
    const SharedLinkInterfacePtr link
        = _vehicle->vehicleLinkManager() ? _vehicle->vehicleLinkManager()->primaryLink() : SharedLinkInterfacePtr();
    if (!link) {
        return NoLink;
    }
    const SharedLinkConfigurationPtr config = link->linkConfiguration();
    // A log replay has no vehicle that could answer, and a high-latency link is too slow for these
    // requests. The configuration may be missing; then only the replay test counts.
    if ((config && config->isHighLatency()) || link->isLogReplay()) {
        return LimitedLink;
    }
    return LinkUsable;
}

// --- State 0: AUTOPILOT_VERSION ---

void InitialConnectStateMachine::stepAutopilotVersion(StateMachine* stateMachine)
{
    // The table holds plain function pointers, so the steps are static and receive the machine as
    // its base class. The cast holds because only this class's table lists them.
    auto* const self = static_cast<InitialConnectStateMachine*>(stateMachine);
    if (self->_linkState() != LinkUsable) {
        qCDebug(InitialConnectStateMachineLog) << "Skipping AUTOPILOT_VERSION: no usable link";
        self->nextState();
        return;
    }
    // The sequence now rests until onAutopilotVersion is called. The machine is passed as an
    // untyped pointer and must still exist by then.
    self->_vehicle->requestMessage(
        &InitialConnectStateMachine::onAutopilotVersion, self, autopilotComponent, MAVLINK_MSG_ID_AUTOPILOT_VERSION);
}

void InitialConnectStateMachine::onAutopilotVersion(
    void* resultHandlerData, int, MessageRequestOutcome outcome, const mavlink_message_t& message)
{
    auto* const self = static_cast<InitialConnectStateMachine*>(resultHandlerData);
    Vehicle* const vehicle = self->_vehicle;
    uint64_t capabilities = 0;
    if (outcome == OutcomeReceived) {
        mavlink_autopilot_version_t version {};
        mavlink_decode_autopilot_version(&message, &version);
        vehicle->setVendorAndProductId(version.vendor_id, version.product_id);
        vehicle->setVehicleUID(version.uid);
        // Zero means that no version was given, and the vehicle keeps the one it has. Otherwise
        // each byte is one part, highest first: 0x010E03FF gives 1, 14, 3 and 255.
        if (version.flight_sw_version != 0) {
            vehicle->setFirmwareVersion(int((version.flight_sw_version >> 24) & 0xff),
                int((version.flight_sw_version >> 16) & 0xff), int((version.flight_sw_version >> 8) & 0xff),
                int(version.flight_sw_version & 0xff));
        }
        const bool px4 = vehicle->firmwareType() == Vehicle::px4Autopilot;
        if (px4) {
            // The custom version lies in the three lowest bytes, highest part last. The same bytes
            // also supply the last six digits of the hash, which gitHashOf reads from byte 7 down
            // to 0.
            vehicle->setFirmwareCustomVersion(
                version.flight_custom_version[2], version.flight_custom_version[1], version.flight_custom_version[0]);
        }
        const QString hash = gitHashOf(version.flight_custom_version, px4);
        KVXCorePlugin* const corePlugin = KVXCorePlugin::instance();
        if (corePlugin && corePlugin->options()->checkFirmwareVersion() && !vehicle->latestStableFirmwareChecked()) {
            // Marked before the check starts, so it is made once per vehicle even if this step
            // runs again.
            vehicle->setLatestStableFirmwareChecked();
            vehicle->firmwarePlugin()->checkLatestStableFirmware(vehicle);
        }
        vehicle->setGitHash(hash);
        capabilities = version.capabilities;
    } else {
        // Without an answer the capabilities are assumed from what is already known. MAVLink
        // writes version 2.0 as 200. PX4 on MAVLink 2 gets 0xE00C, which is all five masks; an
        // unknown firmware on MAVLink 1 gets none.
        const bool mavlink2 = vehicle->maxProtocolVersion() >= 200;
        const int firmware = vehicle->firmwareType();
        if (firmware == Vehicle::px4Autopilot || firmware == Vehicle::ardupilotAutopilot) {
            capabilities
                = capabilityMissionInt | capabilityCommandInt | capabilityMissionFence | capabilityMissionRally;
        }
        if (mavlink2) {
            capabilities |= capabilityMavlink2;
        }
        qCDebug(InitialConnectStateMachineLog)
            << "AUTOPILOT_VERSION not obtained, assuming capabilities" << capabilities;
    }
    // Answered or not, the bits are applied before the sequence moves on, so later steps find them
    // set.
    vehicle->applyCapabilityBits(capabilities);
    self->nextState();
}

// --- State 1: PROTOCOL_VERSION ---

void InitialConnectStateMachine::stepProtocolVersion(StateMachine* stateMachine)
{
    auto* const self = static_cast<InitialConnectStateMachine*>(stateMachine);
    // On this path setMaxProtocolVersion is not called, so the vehicle's protocol version stays as
    // it was.
    if (self->_linkState() != LinkUsable || self->_vehicle->apmFirmware()) {
        qCDebug(InitialConnectStateMachineLog) << "Skipping PROTOCOL_VERSION";
        self->nextState();
        return;
    }
    self->_vehicle->requestMessage(
        &InitialConnectStateMachine::onProtocolVersion, self, autopilotComponent, MAVLINK_MSG_ID_PROTOCOL_VERSION);
}

void InitialConnectStateMachine::onProtocolVersion(
    void* resultHandlerData, int, MessageRequestOutcome outcome, const mavlink_message_t& message)
{
    auto* const self = static_cast<InitialConnectStateMachine*>(resultHandlerData);
    // 100 stands for MAVLink 1, which is what a vehicle that does not answer is held to.
    unsigned maxVersion = 100;
    if (outcome == OutcomeReceived) {
        mavlink_protocol_version_t version {};
        mavlink_decode_protocol_version(&message, &version);
        maxVersion = version.max_version;
    }
    // Marks the version known and lowers the links' protocol version to it.
    self->_vehicle->setMaxProtocolVersion(maxVersion);
    self->nextState();
}

// --- State 2: standard modes ---

void InitialConnectStateMachine::stepStandardModes(StateMachine* stateMachine)
{
    auto* const self = static_cast<InitialConnectStateMachine*>(stateMachine);
    StandardModes* const standardModes = self->_vehicle->service<StandardModes>();
    if (!standardModes) {
        self->nextState();
        return;
    }
    // The whole list, one AVAILABLE_MODES at a time; a vehicle without standard modes refuses the
    // first request and the step ends as well.
    connect(standardModes, &StandardModes::requestCompleted, self,
        &InitialConnectStateMachine::standardModesRequestCompleted, Qt::SingleShotConnection);
    // Requested only after connecting, so a completion emitted during the call itself is not
    // missed. The connection fires once, and a later request for the modes cannot move the
    // sequence.
    standardModes->request();
}

void InitialConnectStateMachine::standardModesRequestCompleted()
{
    nextState();
}

// --- State 3: component information ---

void InitialConnectStateMachine::stepComponentInformation(StateMachine* stateMachine)
{
    auto* const self = static_cast<InitialConnectStateMachine*>(stateMachine);
    ComponentInformationManager* const manager = self->_vehicle->componentInformationManager();
    if (!manager) {
        self->nextState();
        return;
    }
    // Kept so that onComponentInformationDone can cut it; progress arriving later would be counted
    // with the weight of another step.
    self->_progressConnection = connect(
        manager, &ComponentInformationManager::progressUpdate, self, &InitialConnectStateMachine::gotProgressUpdate);
    manager->requestAllComponentInformation(&InitialConnectStateMachine::onComponentInformationDone, self);
}

void InitialConnectStateMachine::onComponentInformationDone(void* requestAllCompleteFnData)
{
    auto* const self = static_cast<InitialConnectStateMachine*>(requestAllCompleteFnData);
    disconnect(self->_progressConnection);
    self->nextState();
}

// --- State 4: parameters ---

void InitialConnectStateMachine::stepParameters(StateMachine* stateMachine)
{
    auto* const self = static_cast<InitialConnectStateMachine*>(stateMachine);
    ParameterManager* const parameters = self->_vehicle->parameterManager();
    // This connection outlives the step; _loadPlan cuts it at the start of the mission step.
    self->_progressConnection = connect(
        parameters, &ParameterManager::loadProgressChanged, self, &InitialConnectStateMachine::gotProgressUpdate);
    // Parameters that are already loaded may not signal readiness again, so waiting for the signal
    // could stall the sequence.
    if (parameters->parametersReady()) {
        self->nextState();
        return;
    }
    // Advances on the first readiness only: a later refresh must not move the sequence on.
    auto readyConnection = std::make_shared<QMetaObject::Connection>();
    *readyConnection
        = connect(parameters, &ParameterManager::parametersReadyChanged, self, [self, readyConnection](bool ready) {
              // A signal with false is passed over and the wait goes on. The connection sits in a
              // shared pointer because the lambda needs a handle that exists only once connect has
              // returned.
              if (ready) {
                  disconnect(*readyConnection);
                  self->nextState();
              }
          });
    // Started after connecting, so readiness reached during the call is noticed too.
    parameters->refreshallParameters(0);
}

// --- States 5 to 7: the plans ---

void InitialConnectStateMachine::_loadPlan(int planType)
{
    // Ends the progress of the step before, whether that was the parameters or another plan.
    disconnect(_progressConnection);
    const LinkState linkState = _linkState();
    if (linkState == NoLink) {
        // The plan's end is never waited for, so initialPlanRequestComplete stays unset.
        nextState();
        return;
    }
    VehiclePlanReader* const reader = VehiclePlanTransfer::planReader(*_vehicle, planType);
    // A plan that cannot be read here counts as finished. In contrast to the missing link above,
    // the rally step then still marks the initial plan request complete.
    if (linkState == LimitedLink || !reader || !reader->planSupported()) {
        qCDebug(InitialConnectStateMachineLog) << "Skipping plan type" << planType;
        _firstPlanLoadComplete(planType);
        return;
    }
    // The first end of the read moves on, whether it succeeded or not.
    _planLoadedConnection = reader->connectPlanLoaded(this, [this, planType] { _firstPlanLoadComplete(planType); });
    _progressConnection
        = reader->connectPlanProgress(this, [this](double progress) { gotProgressUpdate(float(progress)); });
    // Both connections are made before the read starts, so an early end is caught. On a refusal,
    // _firstPlanLoadComplete cuts the end connection, and the transfer already running cannot
    // advance the sequence a second time.
    if (!reader->loadPlanFromVehicle()) {
        // A transfer of that plan is already running (an operator's); its end is not a read's.
        _firstPlanLoadComplete(planType);
    }
}

void InitialConnectStateMachine::_firstPlanLoadComplete(int planType)
{
    // Cut before moving on, because the reader stays in use and its next end would otherwise skip
    // a step. When a plan was skipped there is no live connection, and disconnect does nothing.
    disconnect(_planLoadedConnection);
    // The rally points are the last of the three plans, so their end completes the initial request
    // even if an earlier plan failed.
    if (planType == missionTypeRally) {
        _vehicle->setInitialPlanRequestComplete();
    }
    nextState();
}

void InitialConnectStateMachine::stepMission(StateMachine* stateMachine)
{
    // The three plan steps differ only in the type handed to _loadPlan, which does the work and
    // moves on.
    static_cast<InitialConnectStateMachine*>(stateMachine)->_loadPlan(missionTypeMission);
}

void InitialConnectStateMachine::stepGeoFence(StateMachine* stateMachine)
{
    static_cast<InitialConnectStateMachine*>(stateMachine)->_loadPlan(missionTypeFence);
}

void InitialConnectStateMachine::stepRallyPoints(StateMachine* stateMachine)
{
    static_cast<InitialConnectStateMachine*>(stateMachine)->_loadPlan(missionTypeRally);
}

// --- State 8 ---

void InitialConnectStateMachine::stepSignalComplete(StateMachine* stateMachine)
{
    auto* const self = static_cast<InitialConnectStateMachine*>(stateMachine);
    // Cuts the progress connection left by the rally step, so later reads of that plan no longer
    // change the connection progress.
    disconnect(self->_progressConnection);
    // Moves on before the signal, so receivers of initialConnectComplete find the machine past its
    // last step and the final progress already reported.
    self->nextState();
    emit self->_vehicle->initialConnectComplete();
}
