import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Korvane
import Korvane.Controls
import Korvane.Palette
import Korvane.ScreenTools

// The Remote ID indicator's drop-down: the transmitter's flags, its last refusal, and the emergency
// button, which must be held to declare an emergency (holdToDeclareMsecs) and held longer to clear
// one (holdToClearMsecs), so that a stray click does neither.
ColumnLayout {
    id: root

    property var manager: null
    property bool operatorIDRequired: false
    property int holdToDeclareMsecs: 800
    property int holdToClearMsecs: 3000

    readonly property bool _declared: manager ? manager.emergencyDeclared : false

    objectName: "remoteIDPage"
    spacing: ScreenTools.defaultFontPixelHeight / 2

    KVXPalette {
        id: _palette
    }

    component Flag: RowLayout {
        property string label
        property bool good: false
        spacing: ScreenTools.defaultFontPixelWidth

        Rectangle {
            Layout.preferredWidth: ScreenTools.defaultFontPixelHeight * 0.7
            Layout.preferredHeight: Layout.preferredWidth
            radius: width / 2
            color: parent.good ? _palette.colorGreen : _palette.colorRed
        }
        KVXLabel {
            Layout.fillWidth: true
            text: parent.label
        }
        KVXLabel {
            text: parent.good ? qsTr("OK") : qsTr("Not OK")
            color: parent.good ? _palette.text : _palette.colorRed
        }
    }

    GridLayout {
        Layout.fillWidth: true
        columns: 1
        rowSpacing: ScreenTools.defaultFontPixelHeight / 4

        Flag { objectName: "ridCommsFlag"; label: qsTr("Transmitter communication"); good: root.manager && root.manager.commsGood }
        Flag { objectName: "ridArmFlag"; label: qsTr("Arm status"); good: root.manager && root.manager.armStatusGood }
        Flag { objectName: "ridGcsGpsFlag"; label: qsTr("Ground station position"); good: root.manager && root.manager.gcsGPSGood }
        Flag { objectName: "ridBasicIdFlag"; label: qsTr("Basic ID"); good: root.manager && root.manager.basicIDGood }
        Flag {
            objectName: "ridOperatorIdFlag"
            visible: root.operatorIDRequired
            label: qsTr("Operator ID")
            good: root.manager && root.manager.operatorIDGood
        }
    }

    KVXLabel {
        objectName: "ridArmError"
        Layout.fillWidth: true
        Layout.maximumWidth: ScreenTools.defaultFontPixelWidth * 40
        // The transmitter keeps its last error after a good status: shown only while it is not good.
        visible: root.manager !== null && !root.manager.armStatusGood && root.manager.armStatusError !== ""
        text: root.manager ? root.manager.armStatusError : ""
        color: _palette.colorRed
        wrapMode: Text.WordWrap
    }

    // Press and hold: the bar fills while the button is held and the action runs when it is full.
    Rectangle {
        id: _emergency
        objectName: "ridEmergencyButton"
        Layout.fillWidth: true
        Layout.minimumWidth: _emergencyLabel.implicitWidth + ScreenTools.defaultFontPixelWidth * 4
        Layout.preferredHeight: ScreenTools.defaultFontPixelHeight * 2.4
        radius: ScreenTools.defaultFontPixelWidth / 2
        color: root._declared ? _palette.colorRed : _palette.button
        border.color: _palette.colorRed
        border.width: 2

        readonly property int holdMsecs: root._declared ? root.holdToClearMsecs : root.holdToDeclareMsecs
        property real progress: 0

        Rectangle {
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.margins: 2
            width: (parent.width - 4) * _emergency.progress
            radius: parent.radius
            color: root._declared ? _palette.button : _palette.colorRed
            opacity: 0.6
        }

        KVXLabel {
            id: _emergencyLabel
            anchors.centerIn: parent
            text: root._declared ? qsTr("Hold to clear emergency") : qsTr("Hold to declare emergency")
            font.bold: true
            color: root._declared ? "white" : _palette.buttonText
        }

        NumberAnimation {
            id: _fill
            target: _emergency
            property: "progress"
            from: 0
            to: 1
            duration: _emergency.holdMsecs
        }

        Timer {
            id: _hold
            objectName: "ridEmergencyHold"
            interval: _emergency.holdMsecs
            onTriggered: {
                _fill.stop()
                _emergency.progress = 0
                if (root.manager) {
                    root.manager.setEmergency(!root._declared)
                }
            }
        }

        MouseArea {
            anchors.fill: parent
            enabled: root.manager !== null
            cursorShape: Qt.PointingHandCursor
            onPressed: {
                _hold.restart()
                _fill.restart()
            }
            function letGo() {
                _hold.stop()
                _fill.stop()
                _emergency.progress = 0
            }
            onReleased: letGo()
            onCanceled: letGo()
        }
    }
}
