import QtQuick
import QtQuick.Controls

import Korvane
import Korvane.Controls
import Korvane.Palette
import Korvane.ScreenTools

// The view-support views as the fly view and the setup pages place them: the tool strip at the
// left, the telemetry bar at the bottom centre, the channel monitor at the right.
Rectangle {
    id: _root
    color: "#3b5f3b"

    property alias telemetryBar: _bar
    property alias toolStrip: _strip
    property alias channelMonitor: _monitor
    property alias actions: _actions

    KVXPalette { id: _palette }

    ToolStripActionList {
        id: _actions
        model: [
            ToolStripAction { text: qsTr("Plan"); iconSource: "qrc:/InstrumentValueIcons/compass.svg" },
            ToolStripAction { text: qsTr("Takeoff"); iconSource: "qrc:/InstrumentValueIcons/arrow-thick-up.svg" },
            ToolStripAction { text: qsTr("Land"); iconSource: "qrc:/InstrumentValueIcons/arrow-thick-down.svg"; enabled: false },
            ToolStripAction { text: qsTr("Return"); iconSource: "qrc:/InstrumentValueIcons/home.svg" },
            ToolStripAction { text: qsTr("Pause"); iconSource: "qrc:/InstrumentValueIcons/timer.svg"; visible: false },
            ToolStripAction {
                text: qsTr("Actions")
                iconSource: "qrc:/InstrumentValueIcons/signal.svg"
                dropPanelComponent: Component { MavlinkActionsPanel { } }
            }
        ]
    }

    ToolStrip {
        id: _strip
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: ScreenTools.defaultFontPixelWidth
        maxHeight: parent.height - ScreenTools.defaultFontPixelHeight * 2
        model: _actions
    }

    TelemetryValuesBar {
        id: _bar
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottomMargin: ScreenTools.defaultFontPixelWidth
    }

    Rectangle {
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: ScreenTools.defaultFontPixelWidth
        width: _monitor.implicitWidth + ScreenTools.defaultFontPixelWidth * 2
        height: _monitor.implicitHeight + ScreenTools.defaultFontPixelWidth * 2
        color: _palette.window
        radius: ScreenTools.defaultFontPixelWidth / 2
        RCChannelMonitor {
            id: _monitor
            anchors.centerIn: parent
        }
    }
}
