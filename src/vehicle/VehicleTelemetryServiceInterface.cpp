/*
 * Adapts one Vehicle to the interface the telemetry services are written against. Calls go down to
 * the vehicle's link manager, command queue, message dispatch, parameters and fact groups, while
 * arming changes, log data and ground station position updates come back up as signals connected
 * once in the constructor. Little is stored here: state is read from the vehicle or the position
 * manager at each call, so answers follow changes such as a new primary link. Callbacks are
 * converted on the way, commands by wrapping the handlers in lambdas and message requests through
 * a small heap object that lives until its answer.
 */
#include "VehicleTelemetryServiceInterface.h"

#include "Fact.h"
#include "FirmwarePlugin.h"
#include "KVXPositionManager.h"
#include "LinkInterface.h"
#include "ParameterManager.h"
#include "TerrainFactGroup.h"
#include "Vehicle.h"
#include "VehicleCommandRequest.h"
#include "VehicleLinkManager.h"
#include "VehicleMessageDispatch.h"

#include <QtCore/QPointer>

#include <cmath>

namespace {

// One message request in flight: the vehicle's request API takes a plain function and a pointer.
// A child of the interface, so requests the vehicle drops when it goes are freed with it.
class PendingRequest : public QObject
{
public:
    // The two objects have different jobs: parent owns this request and frees it if no answer
    // comes, while context only decides whether the handler may still run.
    PendingRequest(QObject* parent, QObject* context, TelemetryServiceVehicle::MessageRequestHandler handler)
        : QObject(parent)
        , context(context)
        , handler(std::move(handler))
    {
    }

    // Runs as the vehicle's plain callback, with data being the PendingRequest given to
    // requestMessage. It must be called at most once per request, because it ends by deleting that
    // object. The handler learns only whether the message was received: every other outcome
    // arrives as false, without the reason.
    static void answer(void* data, int, MessageRequestOutcome outcome, const mavlink_message_t& message)
    {
        auto* const self = static_cast<PendingRequest*>(data);
        // The requester may have been destroyed while the request was in flight, and the handler
        // may capture it, so the answer is then dropped.
        if (self->context) {
            self->handler(outcome == OutcomeReceived, message);
        }
        // Done whether or not the handler ran, otherwise answered requests would pile up as
        // children until the interface goes. Deleting a child also takes it off its parent's list,
        // so it is not freed twice.
        delete self;
    }

    // Becomes null by itself when the context object is destroyed, which is what answer() tests. A
    // null context given at the start looks the same, so the handler would never be called.
    QPointer<QObject> context;
    TelemetryServiceVehicle::MessageRequestHandler handler;
};

// The result is filled by position, so the order here must match the order of CommandResult's
// fields.
TelemetryServiceVehicle::CommandResult toCommandResult(const VehicleCommandResult& result)
{
    return { result.compId, result.command, result.result, result.progress, result.failureCode };
}

} // namespace

VehicleTelemetryServiceInterface::VehicleTelemetryServiceInterface(Vehicle& vehicle)
    : TelemetryServiceVehicle(&vehicle)
    , _vehicle(vehicle)
{
    connect(&vehicle, &Vehicle::armedChanged, this, &TelemetryServiceVehicle::armedChanged);
    // Only the sequence, the first message offset and the data are passed on. Having this object
    // as context ends the connection when it is destroyed, so the lambda never uses a dangling
    // pointer.
    connect(&vehicle, &Vehicle::mavlinkLogData, this,
        [this](Vehicle*, uint8_t, uint8_t, uint16_t sequence, uint8_t firstMessage, const QByteArray& data, bool) {
            emit logData(sequence, firstMessage, data);
        });
    // Tried only once: if there is no position manager at this moment, this object never emits
    // gcsPositionInfoUpdated, even though gcsPosition() looks the manager up again at each call.
    if (KVXPositionManager* const position = KVXPositionManager::instance()) {
        connect(
            position, &KVXPositionManager::positionInfoUpdated, this, &TelemetryServiceVehicle::gcsPositionInfoUpdated);
    }
}

int VehicleTelemetryServiceInterface::vehicleId() const
{
    return _vehicle.id();
}

int VehicleTelemetryServiceInterface::defaultComponentId() const
{
    return _vehicle.defaultComponentId();
}

int VehicleTelemetryServiceInterface::firmwareType() const
{
    return _vehicle.firmwareType();
}

bool VehicleTelemetryServiceInterface::armed() const
{
    return _vehicle.armed();
}

// The link is fetched once and kept in a local, so the check, the channel used for packing and the
// transmission all concern the same link. Without a link the packer is not called at all; Failed
// means that the message was packed but transmitOnLink refused it.
TelemetryServiceVehicle::SendResult VehicleTelemetryServiceInterface::send(const Packer& pack)
{
    const SharedLinkInterfacePtr link = _vehicle.vehicleLinkManager()->primaryLink();
    if (!link) {
        return SendResult::NoLink;
    }
    mavlink_message_t message {};
    // MAVLink keeps its sequence numbers per channel, so the message has to be packed for the
    // channel of the link that will carry it.
    pack(message, uint8_t(_vehicle.services().systemId()), uint8_t(GroundStationServices::componentId()),
        link->mavlinkChannel());
    return _vehicle.transmitOnLink(link.get(), message) ? SendResult::Sent : SendResult::Failed;
}

// The array counts from 0 and the request's fields from 1, so params[0] becomes param1 and
// params[6] becomes param7.
void VehicleTelemetryServiceInterface::sendCommand(int compId, int command, const std::array<float, 7>& params,
    QObject* context, CommandHandler resultHandler, CommandHandler progressHandler)
{
    VehicleCommandRequest request;
    request.command = command;
    request.component = compId;
    request.param1 = params[0];
    request.param2 = params[1];
    request.param3 = params[2];
    request.param4 = params[3];
    request.param5 = params[4];
    request.param6 = params[5];
    request.param7 = params[6];
    request.context = context;
    // An empty handler is left unset rather than wrapped, since the lambda around it would itself
    // count as a handler and then call the empty one.
    if (resultHandler) {
        request.resultHandler = [handler = std::move(resultHandler)](
                                    const VehicleCommandResult& result) { handler(toCommandResult(result)); };
    }
    if (progressHandler) {
        request.progressHandler = [handler = std::move(progressHandler)](
                                      const VehicleCommandResult& result) { handler(toCommandResult(result)); };
    }
    _vehicle.sendCommandRequest(request);
}

void VehicleTelemetryServiceInterface::requestMessage(
    int compId, int messageId, const std::array<float, 5>& params, QObject* context, MessageRequestHandler handler)
{
    // Not leaked: answer() deletes it, or this interface does as its parent.
    auto* const pending = new PendingRequest(this, context, std::move(handler));
    _vehicle.requestMessage(
        &PendingRequest::answer, pending, compId, messageId, params[0], params[1], params[2], params[3], params[4]);
}

void VehicleTelemetryServiceInterface::addMessageFilter(uint32_t msgid, QObject* context, MessageFilter filter)
{
    _vehicle.messageDispatch()->addFilter(msgid, context, std::move(filter));
}

void VehicleTelemetryServiceInterface::addMessageHandler(uint32_t msgid, QObject* context, MessageHandler handler)
{
    _vehicle.messageDispatch()->addHandler(msgid, context, VehicleMessageDispatch::MessageHandler(std::move(handler)));
}

// An empty optional means the parameter is not there, which callers can tell apart from a
// parameter whose value is 0. Existence is checked before the fact is fetched and dereferenced.
std::optional<QVariant> VehicleTelemetryServiceInterface::parameter(const QString& name) const
{
    ParameterManager* const parameters = _vehicle.parameterManager();
    if (!parameters || !parameters->parameterExists(-1, name)) {
        return std::nullopt;
    }
    return parameters->getParameter(-1, name)->rawValue();
}

// Setting a parameter that does not exist does nothing and gives the caller no sign of it;
// parameter() can be asked first.
void VehicleTelemetryServiceInterface::setParameter(const QString& name, const QVariant& value)
{
    ParameterManager* const parameters = _vehicle.parameterManager();
    if (parameters && parameters->parameterExists(-1, name)) {
        parameters->getParameter(-1, name)->setRawValue(value);
    }
}

// Gives NaN when the group or the fact is missing, because 0 would be a valid yaw. NaN compares
// unequal even to itself, so callers have to test with std::isnan.
double VehicleTelemetryServiceInterface::yawSetpoint() const
{
    FactGroup* const setpoint = _vehicle.getFactGroup(QStringLiteral("setpoint"));
    Fact* const yaw = setpoint ? setpoint->getFact(QStringLiteral("yaw")) : nullptr;
    return yaw ? yaw->rawValue().toDouble() : std::nan("");
}

// Null when the vehicle has no such group or it is of another type, as qobject_cast accepts null
// and checks the class.
TerrainFactGroup* VehicleTelemetryServiceInterface::terrainFactGroup()
{
    return qobject_cast<TerrainFactGroup*>(_vehicle.getFactGroup(QStringLiteral("terrain")));
}

void VehicleTelemetryServiceInterface::setAvailableFlightModes(const QList<FlightMode>& modes)
{
    FlightModeList list;
    for (const FlightMode& mode : modes) {
        FlightModeEntry entry;
        entry.modeName = mode.name;
        entry.standardMode = mode.standardMode;
        entry.customMode = mode.customMode;
        entry.canBeSet = mode.canBeSet;
        entry.advanced = mode.advanced;
        // The vehicle reported the mode itself, so it applies to this vehicle whatever its class;
        // cleared flags would hide every mode the plug-in's own table does not know (a vehicle's
        // external modes) from the mode menu of a multirotor or a plane. The plug-in still gives
        // the modes of its table their own flags.
        entry.fixedWing = true;
        entry.multiRotor = true;
        list.append(entry);
    }
    // The plugin receives the complete list in one call; without a plugin the list is dropped.
    if (FirmwarePlugin* const plugin = _vehicle.firmwarePlugin()) {
        plugin->refreshAvailableFlightModes(&_vehicle, list);
    }
}

QGeoCoordinate VehicleTelemetryServiceInterface::gcsPosition() const
{
    const KVXPositionManager* const position = KVXPositionManager::instance();
    // A default-constructed coordinate is invalid, so callers can detect a missing manager with
    // isValid().
    return position ? position->gcsPosition() : QGeoCoordinate();
}

QGeoPositionInfo VehicleTelemetryServiceInterface::gcsPositionInfo() const
{
    const KVXPositionManager* const position = KVXPositionManager::instance();
    // Takes the manager's physicalPosition(), not the gcsPosition() used above, so the two getters
    // need not agree. Without a manager the returned info is invalid.
    return position ? position->physicalPosition() : QGeoPositionInfo();
}
