import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Korvane
import Korvane.AutoPilotPlugin
import Korvane.Controls
import Korvane.Palette
import Korvane.ScreenTools

// The vehicle's flight mode; the drop-down offers the modes the firmware can set, less those the
// operator hid (FlightMode "px4HiddenFlightModes<Class>" / "apmHiddenFlightModes<Class>"). In its
// edit mode each mode has a switch that hides or shows it.
IndicatorButton {
    id: root

    // A firmware's own settings shown at the end of the drop-down (its indicator page extends this one).
    property Component expandedPage: null

    readonly property var _vehicle: Korvane.multiVehicleManager.activeVehicle
    // The vehicle's setup page for these settings, once its components are known.
    readonly property bool configureAvailable: _vehicle !== null && _vehicle.autopilotPlugin !== null
                                               && Korvane.multiVehicleManager.parameterReadyVehicleAvailable
                                               && _vehicle.autopilotPlugin.knownVehicleComponentAvailable(AutoPilotPlugin.KnownFlightModesVehicleComponent)
    readonly property var allModes: _vehicle ? _vehicle.flightModes : []
    // The setting of hidden modes for this vehicle's firmware and class; null where hiding is not
    // offered.
    readonly property var hiddenModesFact: {
        if (!_vehicle) {
            return null
        }
        var prefix = _vehicle.px4Firmware ? "px4HiddenFlightModes" : (_vehicle.apmFirmware ? "apmHiddenFlightModes" : "")
        var settings = Korvane.settingsManager.flightModeSettings
        var fact = prefix !== "" ? settings[prefix + _vehicle.vehicleClassInternalName()] : undefined
        return fact ? fact : null
    }
    readonly property var hiddenModes: {
        if (!hiddenModesFact) {
            return []
        }
        var value = hiddenModesFact.rawValue
        return value === "" ? [] : value.split(",")
    }
    readonly property var shownModes: allModes.filter(mode => hiddenModes.indexOf(mode) < 0)

    // Hides or shows one mode; the setting keeps the hidden modes in the menu's order.
    function setModeHidden(mode, hidden) {
        if (!hiddenModesFact) {
            return
        }
        var hide = []
        for (var i = 0; i < allModes.length; i++) {
            var isHidden = allModes[i] === mode ? hidden : hiddenModes.indexOf(allModes[i]) >= 0
            if (isHidden) {
                hide.push(allModes[i])
            }
        }
        hiddenModesFact.rawValue = hide.join(",")
    }

    function selectMode(mode) {
        if (_vehicle) {
            _vehicle.flightMode = mode
        }
    }

    objectName: "flightModeIndicator"
    text: _vehicle ? _vehicle.flightMode : ""
    font.pointSize: ScreenTools.mediumFontPointSize
    onClicked: {
        _popup.editing = false
        _popup.show()
    }

    ToolIndicatorPopup {
        id: _popup
        objectName: "flightModePopup"
        property bool editing: false
        indicator: root
        title: qsTr("Flight Modes")

        Repeater {
            model: _popup.editing ? [] : root.shownModes

            KVXButton {
                objectName: "flightMode_" + modelData
                Layout.fillWidth: true
                text: modelData
                showHighlight: root._vehicle && modelData === root._vehicle.flightMode
                enabled: root._vehicle && root._vehicle.flightModeSetAvailable
                onClicked: {
                    root.selectMode(modelData)
                    _popup.close()
                }
            }
        }

        Repeater {
            model: _popup.editing ? root.allModes : []

            KVXCheckBoxSlider {
                objectName: "flightModeShown_" + modelData
                Layout.fillWidth: true
                text: modelData
                checked: root.hiddenModes.indexOf(modelData) < 0
                onClicked: root.setModeHidden(modelData, !checked)
            }
        }

        KVXLabel {
            objectName: "someModesHidden"
            visible: !_popup.editing && root.hiddenModes.length > 0
            text: qsTr("Some Modes Hidden")
            font.pointSize: ScreenTools.smallFontPointSize
        }

        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: ScreenTools.defaultFontPixelWidth

            KVXButton {
                objectName: "flightModeConfigure"
                visible: root.configureAvailable && !_popup.editing
                text: qsTr("Configure")
                onClicked: {
                    _popup.close()
                    mainWindow.showKnownVehicleComponentConfig(AutoPilotPlugin.KnownFlightModesVehicleComponent)
                }
            }
            KVXButton {
                visible: root.hiddenModesFact !== null
                text: _popup.editing ? qsTr("Done") : qsTr("Edit")
                onClicked: _popup.editing = !_popup.editing
            }
        }

        Loader {
            objectName: "flightModeExpandedPage"
            Layout.fillWidth: true
            active: root.expandedPage !== null && _popup.opened && !_popup.editing
            visible: active
            sourceComponent: root.expandedPage
        }
    }
}
