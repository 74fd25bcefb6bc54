import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Korvane
import Korvane.Controls
import Korvane.Palette
import Korvane.ScreenTools

// The actuator setup page: the mixer geometry and its picture, motor identification, actuator test
// sliders with their safety switch, actuator actions, and the output groups with their channels.
// While the switch is on only the sliders are live; while an identification runs only its own
// buttons are.
Flickable {
    id: root

    property var vehicleComponent
    // The vehicle's actuator configuration (tests hand one in).
    property var actuators: {
        var vehicle = Korvane.multiVehicleManager.activeVehicle
        return vehicle ? vehicle.actuators : null
    }
    // The surrounding setup page offers its "Advanced" check box and sets advanced from it.
    readonly property bool showAdvancedOption: true
    property bool advanced: false
    property bool safetySwitchOn: false

    readonly property real _margin: ScreenTools.defaultFontPixelHeight
    readonly property real _rowHeight: ScreenTools.implicitComboBoxHeight + ScreenTools.defaultFontPixelHeight / 4
    readonly property var _test: actuators ? actuators.actuatorTest : null
    readonly property var _mixer: actuators ? actuators.mixer : null
    readonly property bool _hasMixerGroups: _mixer !== null && _mixer.groups.count > 0
    readonly property bool _identifying: actuators ? actuators.motorAssignmentActive : false
    readonly property var _selectedOutput: actuators ? actuators.selectedActuatorOutput : null

    // The picture draws the vehicle of this page, whatever another vehicle changed meanwhile.
    onActuatorsChanged: {
        if (actuators) {
            actuators.showGeometryImage()
        }
    }
    Component.onCompleted: {
        if (actuators) {
            actuators.showGeometryImage()
        }
    }

    objectName: "actuatorPage"
    contentWidth: _page.implicitWidth
    contentHeight: _page.implicitHeight
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    // On a smaller screen the sliders and actions lie below the fold: the bar stays drawn while there
    // is more, so the operator sees it without first trying to scroll.
    ScrollBar.vertical: ScrollBar {
        policy: size < 1.0 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
    }
    ScrollBar.horizontal: ScrollBar {
        policy: size < 1.0 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
    }

    KVXPalette {
        id: _palette
    }

    // Switching off stops every slider before the test is told.
    function setSafetySwitch(on) {
        if (!on) {
            _sliders.stopAll()
        }
        safetySwitchOn = on
        if (_test) {
            _test.setActive(on)
        }
    }

    function _identify() {
        if (actuators.initMotorAssignment()) {
            _identifyDialog.open()
        } else {
            _identifyErrorDialog.open()
        }
    }

    Connections {
        target: root._test
        function onHadFailureChanged() {
            if (root._test.hadFailure && root.safetySwitchOn) {
                root.setSafetySwitch(false)
            }
        }
    }

    KVXMessageDialog {
        id: _identifyDialog
        objectName: "identifyDialog"
        title: qsTr("Motor Order Identification and Assignment")
        text: root.actuators ? root.actuators.motorAssignmentMessage : ""
        buttons: Dialog.Yes | Dialog.No
        destroyOnClose: false
        acceptFunction: function() { root.actuators.startMotorAssignment() }
    }

    KVXMessageDialog {
        id: _identifyErrorDialog
        objectName: "identifyErrorDialog"
        title: qsTr("Error")
        text: root.actuators ? root.actuators.motorAssignmentMessage : ""
        buttons: Dialog.Ok
        destroyOnClose: false
    }

    Row {
        id: _page
        visible: root.actuators !== null
        spacing: root._margin

        // ---- Geometry, picture and testing ----
        Column {
            id: _leftColumn
            width: Math.max(_mixerBox.visible ? _mixerBox.implicitWidth : 0, _testingBox.implicitWidth)
                   + 2 * root._margin
            spacing: root._margin / 2

            Row {
                visible: root._hasMixerGroups
                spacing: ScreenTools.defaultFontPixelWidth

                KVXLabel {
                    objectName: "geometryTitle"
                    font.pointSize: ScreenTools.mediumFontPointSize
                    text: qsTr("Geometry") + (root._mixer && root._mixer.title !== "" ? ": " + root._mixer.title : "")
                }
                KVXLabel {
                    visible: root._mixer !== null && root._mixer.helpUrl !== ""
                    anchors.verticalCenter: parent.verticalCenter
                    textFormat: Text.RichText
                    text: "<a href=\"" + (root._mixer ? root._mixer.helpUrl : "") + "\" style=\"color: "
                          + _palette.buttonHighlight + "\">?</a>"
                    onLinkActivated: (link) => Qt.openUrlExternally(link)
                }
            }

            Rectangle {
                id: _mixerBox
                objectName: "mixerBox"
                visible: root._hasMixerGroups
                enabled: !root.safetySwitchOn && !root._identifying
                color: _palette.windowShade
                implicitWidth: _mixerContent.implicitWidth + 2 * root._margin
                implicitHeight: _mixerContent.implicitHeight + 2 * root._margin
                width: parent.width
                height: implicitHeight
                radius: ScreenTools.defaultFontPixelWidth / 2

                Column {
                    id: _mixerContent
                    x: root._margin
                    y: root._margin
                    spacing: root._margin / 2

                    Repeater {
                        model: root._mixer ? root._mixer.groups : null

                        Column {
                            required property var object
                            spacing: root._margin / 4

                            Row {
                                spacing: ScreenTools.defaultFontPixelWidth
                                KVXLabel {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: object.label
                                    font.bold: true
                                }
                                ActuatorFact {
                                    visible: object.countParam !== null
                                    fact: object.countParam ? object.countParam.fact : null
                                }
                            }

                            ChannelTable {
                                channels: object.channels
                                columns: object.channelConfigs
                                mixerCells: true
                            }

                            ParameterRows {
                                parameters: object.configParams
                                hideAdvanced: true
                            }
                        }
                    }
                }
            }

            Image {
                id: _picture
                objectName: "geometryImage"
                visible: root.actuators ? root.actuators.isMultirotor : false
                source: root.actuators ? "image://actuators/geometry" + root.actuators.imageRefreshFlag : ""
                cache: false
                width: Math.max(_leftColumn.width, ScreenTools.defaultFontPixelHeight * 9)
                height: ScreenTools.defaultFontPixelHeight * 9
                sourceSize.width: width
                sourceSize.height: height

                MouseArea {
                    anchors.fill: parent
                    acceptedButtons: Qt.LeftButton
                    onClicked: (mouse) => root.actuators.imageClicked(mouse.x, mouse.y)
                }
            }

            KVXLabel {
                text: qsTr("Actuator Testing")
                font.pointSize: ScreenTools.mediumFontPointSize
            }

            Rectangle {
                id: _testingBox
                objectName: "testingBox"
                color: _palette.windowShade
                implicitWidth: _testingContent.implicitWidth + 2 * root._margin
                implicitHeight: _testingContent.implicitHeight + 2 * root._margin
                width: parent.width
                height: implicitHeight
                radius: ScreenTools.defaultFontPixelWidth / 2

                Column {
                    id: _testingContent
                    x: root._margin
                    y: root._margin
                    spacing: root._margin / 2

                    readonly property bool _hasActuators: root._test !== null && root._test.actuators.count > 0

                    KVXLabel {
                        objectName: "noTestOutputs"
                        visible: !_testingContent._hasActuators
                        text: qsTr("Configure some outputs in order to test them.")
                    }

                    Row {
                        visible: _testingContent._hasActuators
                        spacing: ScreenTools.defaultFontPixelWidth

                        // Themed: the plain switch's track disappears on the dark window.
                        KVXCheckBoxSlider {
                            id: _safetySwitch
                            objectName: "safetySwitch"
                            checked: root.safetySwitchOn
                            enabled: !root._identifying && root._test !== null && !root._test.hadFailure
                            onToggled: root.setSafetySwitch(checked)
                        }
                        KVXLabel {
                            objectName: "safetySwitchLabel"
                            anchors.verticalCenter: parent.verticalCenter
                            color: _palette.warningText
                            text: root.safetySwitchOn ? qsTr("Careful: Actuator sliders are enabled")
                                                      : qsTr("Propellers are removed - Enable sliders")
                        }
                    }

                    Row {
                        id: _sliders
                        objectName: "sliderRow"
                        visible: _testingContent._hasActuators
                        enabled: root.safetySwitchOn
                        spacing: ScreenTools.defaultFontPixelWidth * 1.5

                        function stopAll() {
                            if (_allMotors.item) {
                                _allMotors.item.stop()
                            }
                            for (var i = 0; i < _sliderRepeater.count; i++) {
                                var slider = _sliderRepeater.itemAt(i)
                                if (slider) {
                                    slider.stop()
                                }
                            }
                        }

                        Loader {
                            id: _allMotors
                            active: !!(root._test && root._test.allMotorsActuator)
                            sourceComponent: ActuatorSlider {
                                objectName: "allMotorsSlider"
                                actuator: root._test.allMotorsActuator
                                onActuatorValueChanged: (value, sliderValue) => {
                                    stopTimer()
                                    for (var i = 0; i < _sliderRepeater.count; i++) {
                                        var slider = _sliderRepeater.itemAt(i)
                                        if (slider && slider.actuator.isMotor) {
                                            slider.setValue(sliderValue)
                                        }
                                    }
                                }
                            }
                        }

                        Repeater {
                            id: _sliderRepeater
                            model: root._test ? root._test.actuators : null

                            ActuatorSlider {
                                required property var object
                                required property int index
                                objectName: "actuatorSlider_" + index
                                actuator: object
                                onActuatorValueChanged: (value, sliderValue) => {
                                    if (isNaN(value)) {
                                        root._test.stopControl(index)
                                        stop()
                                    } else {
                                        root._test.setChannelTo(index, value)
                                    }
                                }
                            }
                        }
                    }

                    Row {
                        visible: root.actuators !== null && root.actuators.actuatorActions.count > 0
                        enabled: !root.safetySwitchOn && !root._identifying
                        spacing: ScreenTools.defaultFontPixelWidth

                        Repeater {
                            model: root.actuators ? root.actuators.actuatorActions : null

                            KVXButton {
                                id: _actionButton
                                required property var object
                                objectName: "actionButton_" + object.label
                                text: object.label
                                // Below its button, whatever pointed at it (a touch leaves no cursor).
                                onClicked: _actionMenu.popup(_actionButton, 0, _actionButton.height)

                                Menu {
                                    id: _actionMenu
                                    Repeater {
                                        model: object.actions
                                        MenuItem {
                                            required property var object
                                            text: object.label
                                            onTriggered: object.trigger()
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }

        // ---- Outputs ----
        Column {
            id: _rightColumn
            spacing: root._margin / 2
            width: Math.max(_outputBox.implicitWidth, _tabBar.implicitWidth, _unsetLabel.implicitWidth)

            KVXLabel {
                text: qsTr("Actuator Outputs")
                font.pointSize: ScreenTools.mediumFontPointSize
            }

            KVXLabel {
                id: _unsetLabel
                objectName: "unsetFunctionsLabel"
                visible: root.actuators ? root.actuators.hasUnsetRequiredFunctions : false
                color: _palette.warningText
                text: qsTr("One or more actuator still needs to be assigned to an output.")
            }

            TabBar {
                id: _tabBar
                objectName: "outputTabBar"
                background: Rectangle { color: _palette.window }
                onCurrentIndexChanged: {
                    if (root.actuators) {
                        root.actuators.selectActuatorOutput(currentIndex)
                    }
                }

                Repeater {
                    model: root.actuators ? root.actuators.actuatorOutputs : null
                    TabButton {
                        required property var object
                        text: "   " + object.label + "   "
                        font.pointSize: ScreenTools.defaultFontPointSize
                        width: implicitWidth
                    }
                }
            }

            Rectangle {
                id: _outputBox
                objectName: "outputBox"
                visible: root._selectedOutput !== null
                color: _palette.windowShade
                implicitWidth: _outputContent.implicitWidth + 2 * root._margin
                implicitHeight: _outputContent.implicitHeight + 2 * root._margin
                width: parent.width
                height: implicitHeight
                radius: ScreenTools.defaultFontPixelWidth / 2

                Column {
                    id: _outputContent
                    x: root._margin
                    y: root._margin
                    width: parent.width - 2 * root._margin
                    spacing: root._margin / 2

                    Row {
                        objectName: "identifyRow"
                        anchors.right: parent.right
                        visible: root.actuators ? root.actuators.isMultirotor : false
                        enabled: !root.safetySwitchOn
                        spacing: ScreenTools.defaultFontPixelWidth

                        KVXButton {
                            objectName: "identifyButton"
                            text: qsTr("Identify & Assign Motors")
                            visible: !root._identifying && root._selectedOutput !== null
                                     && root._selectedOutput.groupsVisible
                            enabled: root.actuators ? root.actuators.motorAssignmentEnabled : false
                            onClicked: root._identify()
                        }
                        KVXButton {
                            objectName: "spinAgainButton"
                            text: qsTr("Spin Motor Again")
                            visible: root._identifying
                            onClicked: root.actuators.spinCurrentMotor()
                        }
                        KVXButton {
                            objectName: "abortButton"
                            text: qsTr("Abort")
                            visible: root._identifying
                            onClicked: root.actuators.abortMotorAssignment()
                        }
                    }

                    Column {
                        enabled: !root.safetySwitchOn && !root._identifying
                        spacing: root._margin / 2

                        Row {
                            visible: root._selectedOutput !== null && root._selectedOutput.enableParam !== null
                            spacing: ScreenTools.defaultFontPixelWidth
                            KVXLabel {
                                anchors.verticalCenter: parent.verticalCenter
                                text: root._selectedOutput && root._selectedOutput.enableParam
                                      ? root._selectedOutput.enableParam.label + ":" : ""
                            }
                            ActuatorFact {
                                fact: root._selectedOutput && root._selectedOutput.enableParam
                                      ? root._selectedOutput.enableParam.fact : null
                            }
                        }

                        Repeater {
                            model: root._selectedOutput ? root._selectedOutput.subgroups : null

                            Column {
                                required property var object
                                visible: root._selectedOutput.groupsVisible
                                spacing: root._margin / 4

                                Row {
                                    visible: object.label !== ""
                                    spacing: ScreenTools.defaultFontPixelWidth
                                    KVXLabel {
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: object.label
                                        font.bold: true
                                    }
                                    ActuatorFact {
                                        visible: object.primaryParam !== null
                                        fact: object.primaryParam ? object.primaryParam.fact : null
                                    }
                                }

                                ChannelTable {
                                    channels: object.channels
                                    columns: object.channelConfigs
                                }

                                ParameterRows {
                                    parameters: object.configParams
                                }
                            }
                        }

                        ParameterRows {
                            parameters: root._selectedOutput ? root._selectedOutput.configParams : null
                        }

                        Repeater {
                            model: root._selectedOutput ? root._selectedOutput.notes : []
                            KVXLabel {
                                required property string modelData
                                objectName: "outputNote"
                                color: _palette.warningText
                                text: modelData
                            }
                        }
                    }
                }
            }
        }
    }

    // A table of channels (rows) by parameter columns; a column hidden as advanced stays out until
    // the advanced settings show. Mixer cells can hide or disable themselves.
    component ChannelTable: Row {
        id: _table

        property var channels: null
        property var columns: null
        property bool mixerCells: false

        spacing: ScreenTools.defaultFontPixelWidth * 1.5

        Column {
            Item { width: 1; height: root._rowHeight }
            Repeater {
                model: _table.channels
                Item {
                    required property var object
                    width: _channelLabel.implicitWidth
                    height: root._rowHeight
                    KVXLabel {
                        id: _channelLabel
                        anchors.verticalCenter: parent.verticalCenter
                        text: object.label + ":"
                    }
                }
            }
        }

        Repeater {
            model: _table.columns

            Column {
                id: _column
                required property var object
                required property int index
                visible: object.visible && (root.advanced || !object.advanced)

                Item {
                    width: _columnLabel.implicitWidth
                    height: root._rowHeight
                    KVXLabel {
                        id: _columnLabel
                        anchors.verticalCenter: parent.verticalCenter
                        text: _column.object.label
                    }
                }

                Repeater {
                    model: _table.channels
                    Item {
                        required property var object
                        readonly property var _cell: object.configInstances.get(_column.index)
                        width: _editor.implicitWidth
                        height: root._rowHeight
                        ActuatorFact {
                            id: _editor
                            anchors.verticalCenter: parent.verticalCenter
                            visible: !_table.mixerCells || (parent._cell !== null && parent._cell.visible)
                            enabled: !_table.mixerCells || (parent._cell !== null && parent._cell.enabled)
                            fact: parent._cell ? parent._cell.fact : null
                        }
                    }
                }
            }
        }
    }

    // "Label: editor" rows; hideAdvanced keeps advanced ones out until the advanced settings show.
    component ParameterRows: Column {
        id: _rows

        property var parameters: null
        property bool hideAdvanced: false

        spacing: root._margin / 4

        Repeater {
            model: _rows.parameters
            Row {
                required property var object
                visible: !_rows.hideAdvanced || root.advanced || !object.advanced
                spacing: ScreenTools.defaultFontPixelWidth
                KVXLabel {
                    anchors.verticalCenter: parent.verticalCenter
                    text: object.label + ":"
                }
                ActuatorFact {
                    fact: object.fact
                }
            }
        }
    }
}
