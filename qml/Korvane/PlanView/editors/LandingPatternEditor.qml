import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Korvane
import Korvane.Controls
import Korvane.FactControls
import Korvane.ScreenTools

// The editor both landing patterns share. Until the landing point is placed only the instruction
// (and the vehicle's position as a shortcut); while the item is still in its wizard the loiter-point
// step with "Done"; then the final approach, the landing point, the camera and the notes. fixedWing
// adds the speed change, the choice between a given distance and a given glide slope and the loiter
// radius that follows the loiter box; the VTOL pattern has a plain landing distance instead.
ColumnLayout {
    id: root

    property var missionItem: null
    property var masterController: null
    property var editorRoot: null
    property bool fixedWing: true

    readonly property bool _placed: missionItem ? missionItem.landingCoordSet : false
    readonly property bool _wizard: missionItem ? missionItem.wizardMode : false
    readonly property var _activeVehicle: Korvane.multiVehicleManager.activeVehicle
    readonly property var _controllerVehicle: masterController ? masterController.controllerVehicle : null
    readonly property bool _loiters: missionItem ? !!missionItem.useLoiterToAlt.rawValue : false
    readonly property bool _distanceGiven: fixedWing && missionItem ? !!missionItem.valueSetIsDistance.rawValue : false
    readonly property real _fieldWidth: ScreenTools.defaultFontPixelWidth * 10
    // The radius the loiter box took away, given back when it is ticked again (NaN: none yet).
    property real _rememberedRadius: NaN

    spacing: ScreenTools.defaultFontPixelHeight / 4

    function _vehicleHeading() {
        return FactValueText.number(_activeVehicle, "heading")
    }

    function setToVehicleLocation() {
        missionItem.landingCoordinate = _activeVehicle.coordinate
        var heading = _vehicleHeading()
        if (!isNaN(heading)) {
            missionItem.landingHeading.rawValue = (heading % 360 + 360) % 360
        }
        missionItem.setLandingHeadingToTakeoffHeading()
    }

    function _setLoiter(loiter) {
        if (!fixedWing) {
            missionItem.useLoiterToAlt.rawValue = loiter
            return
        }
        if (loiter) {
            missionItem.useLoiterToAlt.rawValue = true
            if (isNaN(_rememberedRadius)) {
                missionItem.loiterRadius.value = missionItem.loiterRadius.defaultValue
            } else {
                missionItem.loiterRadius.rawValue = _rememberedRadius
            }
        } else {
            _rememberedRadius = missionItem.loiterRadius.rawValue
            missionItem.useLoiterToAlt.rawValue = false
            missionItem.loiterRadius.rawValue = 0
        }
    }

    // ---- Not placed ----

    ColumnLayout {
        objectName: "landingPlacement"
        Layout.fillWidth: true
        visible: !root._placed
        spacing: ScreenTools.defaultFontPixelHeight / 2

        KVXLabel {
            objectName: "landingHelp"
            Layout.fillWidth: true
            text: qsTr("Click in map to set landing point.")
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
        }
        KVXLabel {
            Layout.fillWidth: true
            visible: root._activeVehicle !== null
            text: qsTr("- or -")
            horizontalAlignment: Text.AlignHCenter
        }
        KVXButton {
            objectName: "landingToVehicleLocation"
            Layout.alignment: Qt.AlignHCenter
            visible: root._activeVehicle !== null
            enabled: root._activeVehicle !== null && root._activeVehicle.coordinate.isValid
            text: qsTr("Set to vehicle location")
            onClicked: root.setToVehicleLocation()
        }
    }

    // ---- Loiter-point step of the wizard ----

    ColumnLayout {
        objectName: "landingWizard"
        Layout.fillWidth: true
        visible: root._placed && root._wizard
        spacing: ScreenTools.defaultFontPixelHeight / 2

        KVXLabel {
            objectName: "landingWizardText"
            Layout.fillWidth: true
            text: root.fixedWing ? qsTr("Drag the loiter point to adjust landing direction for wind and obstacles.")
                                 : qsTr("Drag the loiter point to adjust landing direction for wind and obstacles as well as distance to land point.")
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
        }
        KVXButton {
            objectName: "landingWizardDone"
            Layout.alignment: Qt.AlignHCenter
            text: qsTr("Done")
            onClicked: root.missionItem.wizardMode = false
        }
    }

    // ---- The pattern ----

    ColumnLayout {
        objectName: "landingFields"
        Layout.fillWidth: true
        visible: root._placed && !root._wizard
        spacing: ScreenTools.defaultFontPixelHeight / 4

        SectionHeader { id: _approachHeader; Layout.fillWidth: true; text: qsTr("Final approach") }
        GridLayout {
            Layout.fillWidth: true
            visible: _approachHeader.checked
            columns: 2
            columnSpacing: ScreenTools.defaultFontPixelWidth
            rowSpacing: ScreenTools.defaultFontPixelHeight / 4

            KVXCheckBox {
                objectName: "useLoiterToAlt"
                Layout.columnSpan: 2
                Layout.fillWidth: true
                text: qsTr("Use loiter to altitude")
                checked: root._loiters
                onClicked: root._setLoiter(checked)
            }
            KVXLabel { Layout.fillWidth: true; text: qsTr("Altitude"); wrapMode: Text.WordWrap }
            FactTextField {
                Layout.preferredWidth: root._fieldWidth
                fact: root.missionItem ? root.missionItem.finalApproachAltitude : null
            }
            KVXCheckBox {
                objectName: "useDoChangeSpeed"
                Layout.fillWidth: true
                visible: root.fixedWing
                text: qsTr("Flight Speed")
                checked: root.missionItem ? !!root.missionItem.useDoChangeSpeed.rawValue : false
                onClicked: root.missionItem.useDoChangeSpeed.rawValue = checked
            }
            FactTextField {
                objectName: "finalApproachSpeed"
                Layout.preferredWidth: root._fieldWidth
                visible: root.fixedWing
                enabled: root.missionItem ? !!root.missionItem.useDoChangeSpeed.rawValue : false
                fact: root.missionItem ? root.missionItem.finalApproachSpeed : null
            }
            KVXLabel { Layout.fillWidth: true; visible: root._loiters; text: qsTr("Radius"); wrapMode: Text.WordWrap }
            FactTextField {
                Layout.preferredWidth: root._fieldWidth
                visible: root._loiters
                fact: root.missionItem ? root.missionItem.loiterRadius : null
            }
            FactCheckBox {
                Layout.columnSpan: 2
                Layout.fillWidth: true
                visible: root._loiters
                text: qsTr("Loiter clockwise")
                fact: root.missionItem ? root.missionItem.loiterClockwise : null
            }
            KVXButton {
                objectName: "landingToVehicleHeading"
                Layout.columnSpan: 2
                Layout.fillWidth: true
                visible: root._activeVehicle !== null
                enabled: !isNaN(root._vehicleHeading())
                text: qsTr("Set to vehicle heading")
                onClicked: root.missionItem.landingHeading.rawValue = (root._vehicleHeading() % 360 + 360) % 360
            }
        }

        SectionHeader { id: _landingHeader; Layout.fillWidth: true; text: qsTr("Landing point") }
        GridLayout {
            Layout.fillWidth: true
            visible: _landingHeader.checked
            columns: 2
            columnSpacing: ScreenTools.defaultFontPixelWidth
            rowSpacing: ScreenTools.defaultFontPixelHeight / 4

            KVXLabel { Layout.fillWidth: true; text: qsTr("Heading"); wrapMode: Text.WordWrap }
            FactTextField {
                Layout.preferredWidth: root._fieldWidth
                fact: root.missionItem ? root.missionItem.landingHeading : null
            }
            KVXLabel { Layout.fillWidth: true; text: qsTr("Altitude"); wrapMode: Text.WordWrap }
            FactTextField {
                Layout.preferredWidth: root._fieldWidth
                fact: root.missionItem ? root.missionItem.landingAltitude : null
            }
            KVXLabel { Layout.fillWidth: true; visible: !root.fixedWing; text: qsTr("Landing Dist"); wrapMode: Text.WordWrap }
            FactTextField {
                Layout.preferredWidth: root._fieldWidth
                visible: !root.fixedWing
                fact: root.missionItem ? root.missionItem.landingDistance : null
            }
            KVXRadioButton {
                objectName: "valueSetIsDistance"
                Layout.fillWidth: true
                visible: root.fixedWing
                text: qsTr("Distance")
                checked: root._distanceGiven
                onClicked: root.missionItem.valueSetIsDistance.rawValue = true
            }
            FactTextField {
                objectName: "landingDistanceField"
                Layout.preferredWidth: root._fieldWidth
                visible: root.fixedWing
                enabled: root._distanceGiven
                fact: root.missionItem ? root.missionItem.landingDistance : null
            }
            KVXRadioButton {
                objectName: "valueSetIsGlideSlope"
                Layout.fillWidth: true
                visible: root.fixedWing
                text: qsTr("Glide Slope")
                checked: !root._distanceGiven
                onClicked: root.missionItem.valueSetIsDistance.rawValue = false
            }
            FactTextField {
                objectName: "glideSlopeField"
                Layout.preferredWidth: root._fieldWidth
                visible: root.fixedWing
                enabled: !root._distanceGiven
                fact: root.fixedWing && root.missionItem ? root.missionItem.glideSlope : null
            }
            KVXButton {
                objectName: "landingPointToVehicleLocation"
                Layout.columnSpan: 2
                Layout.fillWidth: true
                visible: root._activeVehicle !== null
                enabled: root._activeVehicle !== null && root._activeVehicle.coordinate.isValid
                text: qsTr("Set to vehicle location")
                onClicked: root.setToVehicleLocation()
            }
        }

        SectionHeader {
            id: _cameraHeader
            Layout.fillWidth: true
            visible: root._controllerVehicle !== null && !root._controllerVehicle.apmFirmware
            text: qsTr("Camera")
        }
        ColumnLayout {
            Layout.fillWidth: true
            visible: _cameraHeader.visible && _cameraHeader.checked
            spacing: ScreenTools.defaultFontPixelHeight / 4
            FactCheckBox {
                Layout.fillWidth: true
                text: fact ? fact.shortDescription : ""
                fact: root.missionItem ? root.missionItem.stopTakingPhotos : null
            }
            FactCheckBox {
                Layout.fillWidth: true
                text: fact ? fact.shortDescription : ""
                fact: root.missionItem ? root.missionItem.stopTakingVideo : null
            }
        }

        KVXCheckBox {
            objectName: "altitudesAreRelative"
            Layout.fillWidth: true
            visible: Korvane.corePlugin.options.showMissionAbsoluteAltitude
                     || (root.missionItem !== null && !root.missionItem.altitudesAreRelative)
            text: qsTr("Altitudes relative to launch")
            checked: root.missionItem ? root.missionItem.altitudesAreRelative : true
            onClicked: root.missionItem.altitudesAreRelative = checked
        }

        Repeater {
            model: root.fixedWing ? [qsTr("* Approximate glide slope altitudes."), qsTr("* Actual flight path will vary."),
                                     qsTr("* Avoid tailwind on landing.")]
                                  : [qsTr("* Actual flight path will vary."), qsTr("* Avoid tailwind on approach to land."),
                                     qsTr("* Ensure landing distance is enough to complete transition.")]
            KVXLabel {
                objectName: "landingNote"
                Layout.fillWidth: true
                text: modelData
                wrapMode: Text.WordWrap
                font.pointSize: ScreenTools.smallFontPointSize
            }
        }
    }
}
