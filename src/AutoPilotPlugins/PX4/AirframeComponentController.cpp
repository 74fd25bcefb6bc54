/*
 * Fills the airframe lists from the catalogue and applies the chosen airframe to the vehicle.
 * changeAutostart() writes two parameters and waits for their confirmations. A chain of
 * single-shot timers then sends the reboot command and finally drops the links, while a timeout
 * ends the wait if confirmations stay away. The wait cursor spans this whole sequence.
 */
#include "AirframeComponentController.h"

#include "Airframe.h"
#include "AirframeType.h"
#include "Fact.h"
#include "GroundStationServices.h"
#include "KVXAppServices.h"
#include "KVXLoggingCategory.h"
#include "LinkManager.h"
#include "MultiVehicleManager.h"
#include "PX4AirframeCatalogue.h"
#include "QmlObjectListModel.h"
#include "Vehicle.h"
#include "mavlink_enums.h"

#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtQml/QQmlEngine>

KVX_LOGGING_CATEGORY(AirframeComponentControllerLog, "kvx.autopilotplugins.px4.airframecomponentcontroller")

namespace {

const QString autostartName = QStringLiteral("SYS_AUTOSTART");
const QString autoconfigName = QStringLiteral("SYS_AUTOCONFIG");

} // namespace

AirframeComponentController::AirframeComponentController(QObject* parent)
    : FactPanelController(parent)
{
    // The lambda runs when the first controller is made and is skipped for later ones. Its result
    // only serves to initialise the static.
    static const bool typesRegistered = [] {
        // The QML names are spelled so.
        qmlRegisterUncreatableType<AirframeType>(
            "Korvane.Controllers", 1, 0, "AiframeType", QStringLiteral("Can only reference AirframeType"));
        qmlRegisterUncreatableType<Airframe>(
            "Korvane.Controllers", 1, 0, "Aiframe", QStringLiteral("Can only reference Airframe"));
        return true;
    }();
    Q_UNUSED(typesRegistered)

    _confirmationTimeout.setSingleShot(true);
    _confirmationTimeout.setInterval(confirmationTimeoutMsecs);
    connect(&_confirmationTimeout, &QTimer::timeout, this, &AirframeComponentController::_confirmationTimedOut);
    _rebootDelay.setSingleShot(true);
    _rebootDelay.setInterval(rebootDelayMsecs);
    connect(&_rebootDelay, &QTimer::timeout, this, &AirframeComponentController::_rebootAfterStackUnwind);
    _linkDropDelay.setSingleShot(true);
    _linkDropDelay.setInterval(linkDropDelayMsecs);
    connect(&_linkDropDelay, &QTimer::timeout, this, &AirframeComponentController::_dropLinks);

    // Both parameters must exist because the facts are dereferenced below without a null check. If
    // either is missing, the type list stays empty and nothing is connected.
    if (_allParametersExists(-1, { autostartName, autoconfigName })) {
        _buildTypes();
        // A reset (SYS_AUTOSTART 0) or a change made elsewhere shows on the open page: the grid
        // replaces the custom-configuration text once the id is one the catalogue knows, or none.
        connect(getParameterFact(-1, autostartName), &Fact::rawValueChanged, this,
            [this](const QVariant& value) { setShowCustomConfigPanel(_isCustomAutostart(value.toInt())); });
    }
}

// An id of 0 means that no airframe is set, so it is not custom. Any other id is custom only if no
// type in the catalogue contains it.
bool AirframeComponentController::_isCustomAutostart(int autostartId)
{
    if (autostartId == 0) {
        return false;
    }
    for (const PX4AirframeCatalogue::AirframeType& type : PX4AirframeCatalogue::types()) {
        for (const PX4AirframeCatalogue::Airframe& airframe : type.airframes) {
            if (airframe.autostartId == autostartId) {
                return false;
            }
        }
    }
    return true;
}

AirframeComponentController::~AirframeComponentController()
{
    // The override cursor belongs to the whole application, so closing the page during a wait
    // would otherwise leave it showing.
    _setWaitCursor(false);
}

void AirframeComponentController::registerQmlType()
{
    qmlRegisterType<AirframeComponentController>("Korvane.Controllers", 1, 0, "AirframeComponentController");
}

void AirframeComponentController::_buildTypes()
{
    _autostartId = getParameterFact(-1, autostartName)->rawValue().toInt();
    bool found = false;
    for (const PX4AirframeCatalogue::AirframeType& type : PX4AirframeCatalogue::types()) {
        auto* const airframeType = new AirframeType(type.name, type.imageResource, this);
        for (int index = 0; index < type.airframes.size(); index++) {
            const PX4AirframeCatalogue::Airframe& airframe = type.airframes[index];
            if (airframe.autostartId == _autostartId) {
                // With a duplicate id the later entry wins, because the three fields below are
                // overwritten.
                if (found) {
                    qCWarning(AirframeComponentControllerLog)
                        << "AirframeComponentController::AirframeComponentController duplicate ids found:"
                        << _autostartId;
                }
                found = true;
                _currentAirframeType = type.name;
                _currentVehicleName = airframe.name;
                // The index counts within its own type, so it has meaning only together with
                // _currentAirframeType.
                _currentVehicleIndex = index;
            }
            airframeType->addAirframe(airframe.name, airframe.autostartId);
        }
        _airframeTypes.append(QVariant::fromValue<QObject*>(airframeType));
    }
    setShowCustomConfigPanel(_autostartId != 0 && !found);
}

void AirframeComponentController::setShowCustomConfigPanel(bool show)
{
    if (show != _showCustomConfigPanel) {
        _showCustomConfigPanel = show;
        emit showCustomConfigPanelChanged(show);
    }
}

void AirframeComponentController::setAutostartId(int autostartId)
{
    // This changes only the local selection; the vehicle gets nothing until changeAutostart()
    // runs.
    if (autostartId != _autostartId) {
        _autostartId = autostartId;
        emit autostartIdChanged(autostartId);
    }
}

void AirframeComponentController::_setWaitCursor(bool wait)
{
    // Qt stacks override cursors, so each push needs exactly one pop, and the comparison keeps
    // repeated calls from unbalancing them. Without a GUI application there is no cursor to set.
    if (wait == _waitCursor || !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        return;
    }
    _waitCursor = wait;
    if (wait) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QGuiApplication::restoreOverrideCursor();
    }
}

void AirframeComponentController::changeAutostart()
{
    MultiVehicleManager* const vehicles = MultiVehicleManager::instance();
    // The sequence ends by disconnecting all links, which would cut off the other vehicles as
    // well.
    if (vehicles && vehicles->vehicles()->count() > 1) {
        KVXAppServices::showAppMessage(
            tr("You cannot change airframe configuration while connected to multiple vehicles."));
        return;
    }
    Fact* const autostart = getParameterFact(-1, autostartName);
    Fact* const autoconfig = getParameterFact(-1, autoconfigName);
    if (!autostart || !autoconfig) {
        return;
    }
    // Applying again during a wait first removes the earlier connections, so that one confirmation
    // is not counted twice.
    _stopWaiting();
    _setWaitCursor(true);
    _waitParamWriteSignalCount = 0;
    _autostartConfirmed
        = connect(autostart, &Fact::vehicleUpdated, this, &AirframeComponentController::_waitParamWriteSignal);
    _autoconfigConfirmed
        = connect(autoconfig, &Fact::vehicleUpdated, this, &AirframeComponentController::_waitParamWriteSignal);
    // The connections, the counter and the timer are ready before the writes below, so even an
    // immediate confirmation is counted.
    _confirmationTimeout.start();
    // Forced: the vehicle must load the airframe's defaults even when the id is the current one.
    autostart->forceSetRawValue(_autostartId);
    autoconfig->forceSetRawValue(1);
}

void AirframeComponentController::_stopWaiting()
{
    // Disconnecting an empty or already closed connection does nothing, so this can run before the
    // first wait and after any later one.
    disconnect(_autostartConfirmed);
    disconnect(_autoconfigConfirmed);
    _confirmationTimeout.stop();
}

void AirframeComponentController::_waitParamWriteSignal(const QVariant&)
{
    _waitParamWriteSignalCount++;
    // The first signal makes the count 1 and the wait goes on; the second makes it 2, ends the
    // wait and starts the reboot delay.
    if (_waitParamWriteSignalCount == 2) {
        _stopWaiting();
        _rebootDelay.start();
    }
}

void AirframeComponentController::_confirmationTimedOut()
{
    // Disconnecting first means that a late confirmation can no longer trigger a reboot after the
    // failure has been reported.
    _stopWaiting();
    _setWaitCursor(false);
    KVXAppServices::showAppMessage(
        tr("The vehicle did not confirm the new airframe. Check the connection and apply the airframe again."));
}

void AirframeComponentController::_rebootAfterStackUnwind()
{
    _vehicle->sendCommandLong(_vehicle->defaultComponentId(), MAV_CMD_PREFLIGHT_REBOOT_SHUTDOWN, true, 1.0f);
    // The links stay up for a further delay, because the reboot command still has to travel over
    // them.
    _linkDropDelay.start();
}

void AirframeComponentController::_dropLinks()
{
    // The cursor is restored before the link manager is looked up, so it comes back even when
    // there is none.
    _setWaitCursor(false);
    if (LinkManager* const links = _vehicle->services().linkManager()) {
        links->disconnectAll();
    }
}
