import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Korvane.Controllers
import Korvane.Controls
import Korvane.Palette
import Korvane.ScreenTools

// The MAVLink inspector page: the messages of the chosen system (and component) with their rates,
// the selected message's fields, its rate request and two charts of chosen fields.
AnalyzePage {
    id: root

    pageName: qsTr("MAVLink Inspector")
    pageDescription: qsTr("Inspect real time MAVLink messages.")
    allowPopout: true

    property var controller: MAVLinkInspectorController { }
    // Offscreen there is no OpenGL for the charts' series.
    property bool chartsUseOpenGL: Qt.platform.pluginName !== "offscreen" && Qt.platform.pluginName !== "minimal"

    readonly property var curSystem: controller ? controller.activeSystem : null
    readonly property var curMessage: curSystem && curSystem.messages.count > 0 && curSystem.selected >= 0
                                      ? curSystem.messages.get(curSystem.selected) : null
    property int curCompID: 0
    property real maxButtonWidth: 0

    readonly property var _rateEntries: {
        var entries = [{ value: -1, text: qsTr("Disabled") }, { value: 0, text: qsTr("Default") }]
        for (var rate = 1; rate <= 10; rate++) {
            entries.push({ value: rate, text: qsTr("%1Hz").arg(rate) })
        }
        entries.push({ value: 25, text: qsTr("25Hz") }, { value: 50, text: qsTr("50Hz") },
                     { value: 100, text: qsTr("100Hz") })
        return entries
    }

    Connections {
        target: root.controller
        function onActiveSystemChanged() { root.curCompID = 0 }
    }

    headerComponent: Component {
        RowLayout {
            spacing: ScreenTools.defaultFontPixelWidth

            KVXLabel {
                Layout.fillWidth: true
                text: root.pageDescription
                wrapMode: Text.WordWrap
            }

            KVXComboBox {
                objectName: "systemCombo"
                visible: root.controller.systemNames.length > 1
                model: root.controller.systemNames
                sizeToContents: true
                currentIndex: {
                    for (var i = 0; i < root.controller.systems.count; i++) {
                        if (root.controller.systems.get(i) === root.curSystem) {
                            return i
                        }
                    }
                    return -1
                }
                onActivated: function(index) {
                    root.controller.setActiveSystem(root.controller.systems.get(index).id)
                }
            }

            KVXComboBox {
                id: _compCombo
                objectName: "componentCombo"
                visible: root.curSystem !== null && root.curSystem.compIDsStr.length > 2
                model: root.curSystem ? root.curSystem.compIDsStr : []
                sizeToContents: true
                currentIndex: {
                    if (!root.curSystem || root.curCompID === 0) {
                        return 0
                    }
                    return root.curSystem.compIDs.indexOf(root.curCompID) + 1
                }
                onActivated: function(index) {
                    root.curCompID = index === 0 ? 0 : root.curSystem.compIDs[index - 1]
                }
            }
        }
    }

    pageComponent: Component {
        RowLayout {
            spacing: ScreenTools.defaultFontPixelWidth

            KVXPalette {
                id: _palette
            }

            Flickable {
                Layout.fillHeight: true
                Layout.preferredWidth: Math.max(root.maxButtonWidth, ScreenTools.defaultFontPixelWidth * 30)
                contentHeight: _buttons.height
                clip: true
                ScrollBar.vertical: ScrollBar { }

                Column {
                    id: _buttons
                    width: parent.width
                    spacing: ScreenTools.defaultFontPixelHeight * 0.15

                    Repeater {
                        model: root.curSystem ? root.curSystem.messages : []

                        MAVLinkMessageButton {
                            objectName: "messageButton" + index
                            width: _buttons.width
                            maxWidthTarget: root
                            text: object.name + (object.fieldSelected ? " *" : "")
                            compID: object.compId
                            rateText: object.actualRateHz.toFixed(1) + qsTr("Hz")
                            checked: root.curSystem && root.curSystem.selected === index
                            visible: root.curCompID === 0 || root.curCompID === object.compId
                            height: visible ? implicitHeight : 0
                            onClicked: root.curSystem.selected = index
                        }
                    }
                }
            }

            Flickable {
                id: _detailFlickable
                Layout.fillWidth: true
                Layout.fillHeight: true
                contentHeight: _details.height
                clip: true

                // Scrolls just far enough for the whole chart to show, its top first where it is taller
                // than the view, so a ticked Plot box never leaves its chart below the fold.
                function reveal(chart) {
                    var bottom = chart.y + chart.height
                    var top = Math.min(chart.y, Math.max(contentY, bottom - height))
                    contentY = Math.max(0, Math.min(top, contentHeight - height))
                }

                // Shown whenever the charts reach below the page, so the operator sees there is more.
                ScrollBar.vertical: ScrollBar {
                    objectName: "messageDetailsScrollBar"
                    policy: _detailFlickable.contentHeight > _detailFlickable.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
                }

                ColumnLayout {
                    id: _details
                    objectName: "messageDetails"
                    width: _detailFlickable.width - ScreenTools.defaultFontPixelWidth
                    visible: root.curMessage !== null && (root.curCompID === 0 || root.curCompID === root.curMessage.compId)
                    spacing: ScreenTools.defaultFontPixelHeight / 2

                    GridLayout {
                        columns: 2
                        columnSpacing: ScreenTools.defaultFontPixelWidth
                        rowSpacing: ScreenTools.defaultFontPixelHeight * 0.2

                        KVXLabel { text: qsTr("Message:") }
                        KVXLabel {
                            objectName: "messageName"
                            color: _palette.buttonHighlight
                            text: root.curMessage ? root.curMessage.name + " (" + root.curMessage.id + ")" : ""
                        }
                        KVXLabel { text: qsTr("Component:") }
                        KVXLabel { text: root.curMessage ? root.curMessage.compId : "" }
                        KVXLabel { text: qsTr("Count:") }
                        KVXLabel { objectName: "messageCount"; text: root.curMessage ? root.curMessage.count : "" }
                        KVXLabel { text: qsTr("Actual Rate:") }
                        KVXLabel {
                            text: root.curMessage ? root.curMessage.actualRateHz.toFixed(1) + qsTr("Hz") : ""
                        }
                        KVXLabel { text: qsTr("Set Rate:") }
                        KVXComboBox {
                            id: _rateCombo
                            objectName: "rateCombo"
                            model: root._rateEntries
                            textRole: "text"
                            valueRole: "value"
                            sizeToContents: true
                            currentIndex: 1

                            function _showTarget() {
                                if (!root.curMessage) {
                                    return
                                }
                                var index = indexOfValue(root.curMessage.targetRateHz)
                                if (index >= 0) {
                                    currentIndex = index
                                }
                            }

                            onActivated: function(index) { root.controller.setMessageInterval(root._rateEntries[index].value) }

                            // The message the box was last reset for. The list is rebuilt when a new
                            // message type arrives, which re-announces the same selected message; the
                            // box keeps what it shows then, or choosing "Default" after a "Disabled"
                            // would be choosing the entry already shown, which asks nothing.
                            property var _shownMessage: null

                            Connections {
                                target: root
                                function onCurMessageChanged() {
                                    if (root.curMessage !== _rateCombo._shownMessage) {
                                        _rateCombo._shownMessage = root.curMessage
                                        _rateCombo.currentIndex = 1
                                    }
                                }
                            }
                            Connections {
                                target: root.curMessage
                                function onTargetRateHzChanged() { _rateCombo._showTarget() }
                            }
                        }
                    }

                    RowLayout {
                        objectName: "fieldHeader"
                        Layout.fillWidth: true
                        spacing: ScreenTools.defaultFontPixelWidth

                        KVXLabel { Layout.preferredWidth: _details.width * 0.3; text: qsTr("Name"); font.bold: true }
                        KVXLabel { Layout.preferredWidth: _details.width * 0.25; text: qsTr("Value"); font.bold: true }
                        KVXLabel { Layout.preferredWidth: _details.width * 0.15; text: qsTr("Type"); font.bold: true }
                        KVXLabel { Layout.preferredWidth: _details.width * 0.1; text: qsTr("Plot 1"); font.bold: true }
                        KVXLabel { Layout.preferredWidth: _details.width * 0.1; text: qsTr("Plot 2"); font.bold: true }
                    }

                    Rectangle {
                        Layout.fillWidth: true
                        height: 1
                        color: _palette.text
                    }

                    // One row per field, as five cells lined up with the header above. The rows come and
                    // go with the selected message, so they sit in a positioner and not in the layout
                    // itself: a layout whose rows were deleted keeps them in its arrangement until its
                    // next polish, and an outside resize (the message list widening with a longer name)
                    // that reaches it first would arrange the freed rows.
                    Column {
                        objectName: "fieldRows"
                        Layout.fillWidth: true

                        Repeater {
                            model: root.curMessage ? root.curMessage.fields : []

                            Row {
                                spacing: ScreenTools.defaultFontPixelWidth

                                readonly property var field: object

                                KVXLabel {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: _details.width * 0.3
                                    text: object.name
                                    elide: Text.ElideRight
                                }
                                KVXLabel {
                                    objectName: "fieldValue_" + object.name
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: _details.width * 0.25
                                    text: object.value
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                }
                                KVXLabel {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: _details.width * 0.15
                                    text: object.type
                                }
                                Repeater {
                                    model: [_chart1, _chart2]

                                    KVXCheckBox {
                                        objectName: "plot" + (index + 1) + "_" + parent.field.name
                                        width: _details.width * 0.1
                                        readonly property var chart: modelData
                                        readonly property var plotted: chart.chartController !== null
                                                                       && chart.chartController.chartFields.indexOf(parent.field) >= 0
                                        checked: plotted
                                        enabled: plotted || (parent.field.selectable && parent.field.series === null
                                                             && (!chart.chartController
                                                                 || chart.chartController.chartFields.length < chart.maxFields))
                                        onClicked: {
                                            if (checked) {
                                                chart.addDimension(parent.field)
                                                _detailFlickable.reveal(chart)
                                            } else {
                                                chart.delDimension(parent.field)
                                            }
                                        }
                                    }
                                }
                            }
                        }
                    }

                    MAVLinkChart {
                        id: _chart1
                        objectName: "chart1"
                        Layout.fillWidth: true
                        Layout.preferredHeight: ScreenTools.defaultFontPixelHeight * 20
                        inspectorController: root.controller
                        useOpenGL: root.chartsUseOpenGL
                    }

                    MAVLinkChart {
                        id: _chart2
                        objectName: "chart2"
                        Layout.fillWidth: true
                        Layout.preferredHeight: ScreenTools.defaultFontPixelHeight * 20
                        inspectorController: root.controller
                        useOpenGL: root.chartsUseOpenGL
                    }
                }
            }
        }
    }
}
