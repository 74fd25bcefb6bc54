import QtQuick
import QtQuick.Layouts

import Korvane
import Korvane.Controls
import Korvane.Palette
import Korvane.ScreenTools

// The vehicle's overall state on the tool bar: "Ready To Fly", "Not Ready", "Armed", "Flying" or
// "Communication Lost" on a green, yellow or red ground. While the autopilot reports its health and
// arming checks they decide (green when it can arm, yellow with warnings, red when it cannot);
// otherwise the vehicle's own ready-to-fly state does. A click opens the problems: the firmware's
// page (the plugin's mainStatusIndicatorContentItem) or the common one.
Rectangle {
    id: root

    property var vehicle: Korvane.multiVehicleManager.activeVehicle

    readonly property var _report: vehicle ? vehicle.healthAndArmingCheckReport : null
    readonly property bool _reportSupported: _report !== null && _report.supported
    readonly property bool communicationLost: vehicle !== null && vehicle.vehicleLinkManager.communicationLost
    readonly property bool readyToFly: {
        if (!vehicle) {
            return false
        }
        if (_reportSupported) {
            return _report.canArm
        }
        if (vehicle.readyToFlyAvailable === true) {
            return vehicle.readyToFly === true
        }
        return vehicle.allSensorsHealthy !== false && vehicle.prearmError === ""
    }
    readonly property string statusText: {
        if (!vehicle) {
            return ""
        }
        if (communicationLost) {
            return qsTr("Communication Lost")
        }
        if (vehicle.armed) {
            return vehicle.flying ? qsTr("Flying") : qsTr("Armed")
        }
        return readyToFly ? qsTr("Ready To Fly") : qsTr("Not Ready")
    }
    // "green", "yellow" or "red": tests and the firmware pages read it.
    readonly property string statusLevel: {
        if (!vehicle || communicationLost) {
            return "red"
        }
        if (!vehicle.armed && !readyToFly) {
            return "red"
        }
        return _reportSupported && _report.hasWarningsOrErrors ? "yellow" : "green"
    }
    readonly property url contentPage: {
        var page = vehicle ? IndicatorPages.resolve(vehicle.mainStatusIndicatorContentItem) : ""
        return page.toString() !== "" ? page : "qrc:/qml/Korvane/Controls/MainStatusIndicatorContentItem.qml"
    }

    signal clicked()

    objectName: "mainStatusIndicator"
    implicitWidth: _label.implicitWidth + ScreenTools.defaultFontPixelWidth * 2
    implicitHeight: _label.implicitHeight + ScreenTools.defaultFontPixelHeight * 0.5
    radius: ScreenTools.defaultFontPixelWidth / 2
    color: statusLevel === "green" ? _palette.colorGreen : (statusLevel === "yellow" ? _palette.colorYellow : _palette.colorRed)

    onClicked: _popup.show()

    KVXPalette {
        id: _palette
    }

    KVXLabel {
        id: _label
        objectName: "mainStatusText"
        anchors.centerIn: parent
        text: root.statusText
        // Dark text on the green and yellow grounds, white on red: readable in both themes.
        color: root.statusLevel === "red" ? "white" : "black"
        font.pointSize: ScreenTools.mediumFontPointSize
        font.bold: true
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }

    ToolIndicatorPopup {
        id: _popup
        objectName: "mainStatusPopup"
        indicator: root
        title: root.statusText

        Loader {
            objectName: "mainStatusContent"
            // Wider where a firmware's page needs it, so that nothing sticks out of the drop-down.
            Layout.preferredWidth: Math.max(ScreenTools.defaultFontPixelWidth * 50, item ? item.implicitWidth : 0)
            active: _popup.opened
            source: root.contentPage
            onLoaded: item.vehicle = Qt.binding(function() { return root.vehicle })
        }
    }
}
