import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Korvane
import Korvane.Controls
import Korvane.Palette
import Korvane.ScreenTools

// The Vehicle Setup view: a column of buttons (the summary, one per setup component of the active
// vehicle's setup plug-in, the parameters) beside the page area. A component's page is loaded into a
// SetupPage frame with the component as its vehicleComponent, unless another component must be set up
// first. The components are listed only once the vehicle's parameters are all there.
Rectangle {
    id: root

    // The main window's view-switch check: false while a field with a validation error is edited.
    property var allowViewSwitch: function() { return true }
    // What the page area shows: "summary", "component", "parameters" (or "" before a vehicle).
    readonly property string currentPage: _pageLoader.pageKind
    readonly property var currentComponent: _pageLoader.component

    readonly property var _vehicleManager: Korvane.multiVehicleManager
    readonly property var _activeVehicle: _vehicleManager.activeVehicle
    readonly property bool _parametersReady: _vehicleManager.parameterReadyVehicleAvailable
    readonly property bool _missingParameters: _activeVehicle ? _activeVehicle.parameterManager.missingParameters : false
    // The components are listed only while every parameter is there.
    readonly property bool fullParameters: _parametersReady && !_missingParameters
    readonly property var _autopilot: _activeVehicle && fullParameters ? _activeVehicle.autopilotPlugin : null
    readonly property var _components: _autopilot ? _autopilot.vehicleComponents : []
    readonly property bool _showFirmware: Korvane.corePlugin.options.showFirmwareUpgrade
    // Offered once the vehicle has sent an optical-flow image.
    readonly property bool _showOpticalFlow: _activeVehicle !== null && _activeVehicle.flowImageIndex > 0
    // The joystick page: shown with a vehicle's full parameters while a joystick exists.
    readonly property var _joysticks: typeof joystickManager !== "undefined" ? joystickManager : null
    readonly property var _activeJoystick: _joysticks ? _joysticks.activeJoystick : null
    readonly property bool _showJoystick: fullParameters && _joysticks !== null && _joysticks.joysticks.length > 0
    readonly property var _joystickComponent: ({ name: qsTr("Joystick"), description: "",
                                                 setupSource: "qrc:/qml/JoystickConfig.qml",
                                                 allowSetupWhileArmed: true, allowSetupWhileFlying: true })

    color: _palette.window

    KVXPalette {
        id: _palette
    }

    function showSummaryPanel() {
        _pageLoader.component = null
        _pageLoader.pageKind = "summary"
        _pageLoader.setSource("qrc:/qml/Korvane/VehicleSetup/VehicleSummary.qml")
    }

    function showVehicleComponentPanel(vehicleComponent) {
        if (!allowViewSwitch() || !_autopilot) {
            return
        }
        var prerequisite = _autopilot.prerequisiteSetup(vehicleComponent)
        _pageLoader.component = vehicleComponent
        _pageLoader.pageKind = "component"
        if (prerequisite !== "") {
            _pageLoader.setSource("qrc:/qml/Korvane/VehicleSetup/SetupMessagePage.qml",
                                  { text: qsTr("%1 setup must be completed prior to %2 setup.")
                                              .arg(prerequisite).arg(vehicleComponent.name) })
            return
        }
        _pageLoader.setSource("qrc:/qml/Korvane/VehicleSetup/SetupPage.qml", { vehicleComponent: vehicleComponent })
    }

    // The firmware page needs no vehicle: a board is flashed with every vehicle link closed.
    function showFirmwarePanel() {
        if (!allowViewSwitch()) {
            return
        }
        _pageLoader.component = null
        _pageLoader.pageKind = "firmware"
        _pageLoader.setSource("qrc:/qml/FirmwareUpgrade.qml")
    }

    function showJoystickPanel() {
        if (!allowViewSwitch()) {
            return
        }
        _pageLoader.component = null
        _pageLoader.pageKind = "joystick"
        _pageLoader.setSource("qrc:/qml/Korvane/VehicleSetup/SetupPage.qml", { vehicleComponent: _joystickComponent })
    }

    function showOpticalFlowPanel() {
        if (!_showOpticalFlow) {
            return
        }
        _pageLoader.component = null
        _pageLoader.pageKind = "opticalFlow"
        _pageLoader.setSource("qrc:/qml/Korvane/VehicleSetup/OpticalFlowPage.qml", { vehicle: _activeVehicle })
    }

    function showParametersPanel() {
        if (!allowViewSwitch()) {
            return
        }
        _pageLoader.component = null
        _pageLoader.pageKind = "parameters"
        _pageLoader.setSource("qrc:/qml/Korvane/Controls/ParameterEditor.qml")
    }

    Component.onCompleted: showSummaryPanel()

    // A vehicle that goes (or comes) takes its pages with it. The firmware page stays: the board it
    // searches for or flashes is the vehicle that is unplugged, rebooted or plugged in meanwhile.
    function _vehicleChanged() {
        if (_pageLoader.pageKind !== "summary" && _pageLoader.pageKind !== "firmware") {
            showSummaryPanel()
        }
    }
    onFullParametersChanged: _vehicleChanged()

    Connections {
        target: root._vehicleManager
        function onActiveVehicleChanged() { root._vehicleChanged() }
    }

    on_ShowJoystickChanged: if (!_showJoystick && _pageLoader.pageKind === "joystick") showSummaryPanel()
    on_ShowOpticalFlowChanged: if (!_showOpticalFlow && _pageLoader.pageKind === "opticalFlow") showSummaryPanel()

    Rectangle {
        id: _buttonColumnBackground
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        width: _buttonColumn.width + ScreenTools.defaultFontPixelWidth * 2
        color: _palette.windowShade

        Flickable {
            anchors.fill: parent
            contentHeight: _buttonColumn.implicitHeight + ScreenTools.defaultFontPixelHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds

            ColumnLayout {
                id: _buttonColumn
                x: ScreenTools.defaultFontPixelWidth
                y: ScreenTools.defaultFontPixelHeight / 2
                spacing: ScreenTools.defaultFontPixelHeight / 2
                // Wide enough for the longest component names beside their icon and setup mark.
                width: ScreenTools.defaultFontPixelWidth * 25

                KVXLabel {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: qsTr("Vehicle Setup")
                    font.bold: true
                    wrapMode: Text.WordWrap
                }

                SetupComponentButton {
                    objectName: "setupButton_summary"
                    Layout.fillWidth: true
                    text: qsTr("Summary")
                    showIcon: false
                    showHighlight: _pageLoader.pageKind === "summary"
                    onClicked: if (root.allowViewSwitch()) root.showSummaryPanel()
                }

                SetupComponentButton {
                    objectName: "setupButton_firmware"
                    Layout.fillWidth: true
                    visible: root._showFirmware
                    text: qsTr("Firmware")
                    showIcon: false
                    showHighlight: _pageLoader.pageKind === "firmware"
                    onClicked: root.showFirmwarePanel()
                }

                Repeater {
                    model: root._components

                    SetupComponentButton {
                        objectName: "setupButton_" + modelData.name
                        Layout.fillWidth: true
                        visible: modelData.setupSource.toString() !== ""
                        text: modelData.name
                        iconSource: modelData.iconResource !== "" ? "qrc:" + modelData.iconResource : ""
                        setupIndicator: modelData.requiresSetup
                        setupComplete: modelData.setupComplete
                        showHighlight: _pageLoader.component === modelData
                        onClicked: root.showVehicleComponentPanel(modelData)
                    }
                }

                SetupComponentButton {
                    objectName: "setupButton_joystick"
                    Layout.fillWidth: true
                    visible: root._showJoystick
                    text: root._activeJoystick && root._activeJoystick.axisCount === 0
                          && !Korvane.corePlugin.options.allowJoystickSelection ? qsTr("Buttons") : qsTr("Joystick")
                    iconSource: "qrc:/qmlimages/Joystick.png"
                    setupIndicator: true
                    setupComplete: root._activeJoystick !== null
                                   && (root._activeJoystick.calibrated || root._activeJoystick.axisCount === 0)
                    showHighlight: _pageLoader.pageKind === "joystick"
                    onClicked: root.showJoystickPanel()
                }

                SetupComponentButton {
                    objectName: "setupButton_opticalFlow"
                    Layout.fillWidth: true
                    visible: root._showOpticalFlow
                    text: qsTr("Optical Flow")
                    showIcon: false
                    showHighlight: _pageLoader.pageKind === "opticalFlow"
                    onClicked: if (root.allowViewSwitch()) root.showOpticalFlowPanel()
                }

                SetupComponentButton {
                    objectName: "setupButton_parameters"
                    Layout.fillWidth: true
                    visible: root._activeVehicle !== null && root._parametersReady
                    text: qsTr("Parameters")
                    showIcon: false
                    showHighlight: _pageLoader.pageKind === "parameters"
                    onClicked: root.showParametersPanel()
                }
            }
        }
    }

    Rectangle {
        id: _divider
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.left: _buttonColumnBackground.right
        width: 1
        color: _palette.groupBorder
    }

    Loader {
        id: _pageLoader

        property string pageKind: ""
        property var component: null

        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.left: _divider.right
        anchors.right: parent.right
    }
}
