/*
 * Holds the values of one command and, on request, hands them to a vehicle as a single long
 * command.
 */
#include "MavlinkAction.h"

#include "KVXLoggingCategory.h"
#include "Vehicle.h"

KVX_LOGGING_CATEGORY(MavlinkActionLog, "kvx.qmlcontrols.mavlinkaction")

MavlinkAction::MavlinkAction(QObject* parent)
    : QObject(parent)
{
}

MavlinkAction::MavlinkAction(
    const QString& label, const QString& description, int mavCmd, int compId, const Params& params, QObject* parent)
    : QObject(parent)
    , _label(label)
    , _description(description)
    , _mavCmd(mavCmd)
    , _compId(compId)
    , _params(params)
{
}

void MavlinkAction::sendTo(Vehicle* vehicle) const
{
    if (!vehicle) {
        return;
    }
    // The component goes before the command here, the reverse of the constructor's order. Both are
    // ints, so swapping them would still compile.
    vehicle->sendCommandLong(
        _compId, _mavCmd, true, _params[0], _params[1], _params[2], _params[3], _params[4], _params[5], _params[6]);
}
