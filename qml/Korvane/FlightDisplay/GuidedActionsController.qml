import QtQuick

import Korvane
import Korvane.Controls

// Which guided actions the vehicle offers now and what each does once confirmed. An action is
// offered only when the vehicle's firmware supports it (the vehicle's capability properties), the
// vehicle is in a state where it makes sense, the autopilot's arming checks allow it (while it
// reports them) and the core plugin's Fly view options show it. The actions go through the vehicle's
// operations, which hand the firmware-specific ones to its plugin.
Item {
    id: root

    property var vehicle: null
    // The fly view's mission controller (the active vehicle's plan): the resume index and the
    // resume mission.
    property var missionController: null
    property var flyViewOptions: Korvane.corePlugin.options.flyView

    readonly property int actionArm: 1
    readonly property int actionDisarm: 2
    readonly property int actionEmergencyStop: 3
    readonly property int actionTakeoff: 4
    readonly property int actionLand: 5
    readonly property int actionRTL: 6
    readonly property int actionPause: 7
    readonly property int actionStartMission: 8
    readonly property int actionChangeAltitude: 9
    readonly property int actionGotoLocation: 10
    readonly property int actionOrbit: 11
    readonly property int actionROI: 12
    readonly property int actionResumeMission: 13

    readonly property var _settings: Korvane.settingsManager.flyViewSettings
    readonly property var _report: vehicle ? vehicle.healthAndArmingCheckReport : null
    readonly property bool _reportSupported: _report !== null && _report.supported
    readonly property bool _online: vehicle !== null && !vehicle.vehicleLinkManager.communicationLost
    readonly property bool _armed: _online && vehicle.armed
    readonly property bool _flying: _armed && vehicle.flying
    readonly property bool _guided: _online && vehicle.guidedModeSupported
    readonly property string _mode: vehicle ? vehicle.flightMode : ""

    readonly property bool showArm: _online && !_armed && (!_reportSupported || _report.canArm)
    readonly property bool showDisarm: _armed && !_flying
    readonly property bool showEmergencyStop: _flying && flyViewOptions.guidedBarShowEmergencyStop
    readonly property bool showTakeoff: _guided && vehicle.takeoffVehicleSupported && !_flying
                                        && (!_reportSupported || _report.canTakeoff)
    readonly property bool showLand: _guided && _flying && _mode !== vehicle.landFlightMode
    readonly property bool showRTL: _guided && _flying && _mode !== vehicle.rtlFlightMode
    readonly property bool showPause: _online && vehicle.pauseVehicleSupported && _flying && _mode !== vehicle.pauseFlightMode
    readonly property bool showStartMission: _online && vehicle.missionFlightMode !== "" && _mode !== vehicle.missionFlightMode
                                             && (!_reportSupported || _report.canStartMission)
    readonly property bool showChangeAltitude: _guided && _flying
    readonly property bool showGotoLocation: _guided && _flying
    readonly property bool showOrbit: _online && vehicle.orbitModeSupported && _flying && flyViewOptions.guidedBarShowOrbit
    readonly property bool showROI: _online && vehicle.roiModeSupported && _flying && flyViewOptions.guidedBarShowROI
    // A mission left on the way (the vehicle came back and was disarmed) can go on from where it
    // stopped: the resume mission replaces the vehicle's, then Start Mission flies it.
    readonly property int resumeMissionIndex: missionController ? missionController.resumeMissionIndex : 0
    readonly property bool showResumeMission: _online && !_armed && resumeMissionIndex > 0
                                              && vehicle.missionFlightMode !== "" && !missionController.syncInProgress

    // The action waiting for the operator's confirmation (0: none), its map position and the
    // slider the confirmation shows for it.
    property int pendingAction: 0
    property var pendingCoordinate: null

    signal confirmationRequested()

    function isShown(action) {
        switch (action) {
        case actionArm: return showArm
        case actionDisarm: return showDisarm
        case actionEmergencyStop: return showEmergencyStop
        case actionTakeoff: return showTakeoff
        case actionLand: return showLand
        case actionRTL: return showRTL
        case actionPause: return showPause
        case actionStartMission: return showStartMission
        case actionChangeAltitude: return showChangeAltitude
        case actionGotoLocation: return showGotoLocation
        case actionOrbit: return showOrbit
        case actionROI: return showROI
        case actionResumeMission: return showResumeMission
        }
        return false
    }

    function title(action) {
        switch (action) {
        case actionArm: return qsTr("Arm")
        case actionDisarm: return qsTr("Disarm")
        case actionEmergencyStop: return qsTr("EMERGENCY STOP")
        case actionTakeoff: return qsTr("Takeoff")
        case actionLand: return qsTr("Land")
        case actionRTL: return qsTr("Return")
        case actionPause: return qsTr("Pause")
        case actionStartMission: return qsTr("Start Mission")
        case actionChangeAltitude: return qsTr("Change Altitude")
        case actionGotoLocation: return qsTr("Go To Location")
        case actionOrbit: return qsTr("Orbit")
        case actionROI: return qsTr("ROI")
        case actionResumeMission: return qsTr("Resume Mission")
        }
        return ""
    }

    function message(action) {
        switch (action) {
        case actionArm: return qsTr("Arm the vehicle.")
        case actionDisarm: return qsTr("Disarm the vehicle.")
        case actionEmergencyStop: return qsTr("WARNING: THIS WILL STOP ALL MOTORS. IF VEHICLE IS CURRENTLY IN THE AIR IT WILL CRASH.")
        case actionTakeoff: return qsTr("Takeoff from ground and hold position.")
        case actionLand: return qsTr("Land the vehicle at the current position.")
        case actionRTL: return qsTr("Return to the launch position of the vehicle.")
        case actionPause: return qsTr("Pause the vehicle at its current position.")
        case actionStartMission: return qsTr("Takeoff from ground and start the current mission.")
        case actionChangeAltitude: return qsTr("Change the altitude of the vehicle up or down.")
        case actionGotoLocation: return qsTr("Move the vehicle to the specified location.")
        case actionOrbit: return qsTr("Orbit the vehicle around the specified location.")
        case actionROI: return qsTr("Make the specified location a Region Of Interest.")
        case actionResumeMission: return qsTr("Resume the mission at item %1.").arg(resumeMissionIndex)
        }
        return ""
    }

    // The slider of an action: { label, min, max, value } in metres, or null.
    function slider(action) {
        var min = _settings.guidedMinimumAltitude.rawValue
        var max = _settings.guidedMaximumAltitude.rawValue
        switch (action) {
        case actionTakeoff: {
            var takeoff = vehicle ? vehicle.minimumTakeoffAltitudeMeters() : min
            return { label: qsTr("Altitude"), min: min, max: max, value: Math.max(min, Math.min(max, takeoff)) }
        }
        case actionChangeAltitude: {
            var current = FactValueText.number(vehicle, "altitudeRelative")
            return { label: qsTr("Altitude"), min: min, max: max,
                     value: isNaN(current) ? min : Math.max(min, Math.min(max, current)) }
        }
        case actionOrbit:
            return { label: qsTr("Radius"), min: 5, max: 500, value: 50 }
        }
        return null
    }

    // Asks the operator to confirm action (at coordinate, for the map's actions); refused when the
    // action is not offered.
    function request(action, coordinate) {
        if (!isShown(action)) {
            return false
        }
        pendingAction = action
        pendingCoordinate = coordinate === undefined ? null : coordinate
        confirmationRequested()
        return true
    }

    function cancel() {
        pendingAction = 0
        pendingCoordinate = null
    }

    // Runs the pending action after the operator's confirmation; sliderValue is the slider's value
    // in metres where the action has one.
    function confirm(sliderValue) {
        var action = pendingAction
        var coordinate = pendingCoordinate
        cancel()
        if (!vehicle || !isShown(action)) {
            return false
        }
        switch (action) {
        case actionArm: vehicle.armed = true; break
        case actionDisarm: vehicle.armed = false; break
        case actionEmergencyStop: vehicle.emergencyStop(); break
        case actionTakeoff: vehicle.guidedModeTakeoff(sliderValue); break
        case actionLand: vehicle.guidedModeLand(); break
        case actionRTL: vehicle.guidedModeRTL(false); break
        case actionPause: vehicle.pauseVehicle(); break
        case actionStartMission: vehicle.startMission(); break
        case actionChangeAltitude: {
            var current = FactValueText.number(vehicle, "altitudeRelative")
            vehicle.guidedModeChangeAltitude(sliderValue - (isNaN(current) ? 0 : current), false)
            break
        }
        case actionGotoLocation: vehicle.guidedModeGotoLocation(coordinate); break
        case actionOrbit: {
            var amsl = FactValueText.number(vehicle, "altitudeAMSL")
            vehicle.guidedModeOrbit(coordinate, sliderValue, amsl)
            break
        }
        case actionROI: vehicle.guidedModeROI(coordinate); break
        case actionResumeMission: missionController.resumeMission(resumeMissionIndex); break
        default: return false
        }
        return true
    }

    // A pending action that stops being offered (the vehicle landed, was disarmed, stopped
    // answering, went away) is dropped: the slide would do nothing, and the operator would be left
    // confirming an action that no longer happens.
    readonly property bool _pendingOffered: pendingAction !== 0 && isShown(pendingAction)
    // Dropped once the change that ended the offer has settled, not from inside the binding it
    // changed.
    on_PendingOfferedChanged: {
        if (!_pendingOffered && pendingAction !== 0) {
            Qt.callLater(_dropUnoffered)
        }
    }
    function _dropUnoffered() {
        if (pendingAction !== 0 && !isShown(pendingAction)) {
            cancel()
        }
    }
    onVehicleChanged: cancel()
}
