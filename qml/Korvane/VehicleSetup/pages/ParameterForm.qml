import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Korvane.Controls
import Korvane.FactControls
import Korvane.FactSystem
import Korvane.ScreenTools

// A setup page of parameter sections: each parameter of the vehicle's default component as a choice
// or a value field, with its description. Parameters the vehicle lacks are left out, and so is a
// section without any.
Flickable {
    id: root

    property var vehicleComponent
    // [ { title: "...", parameters: [ [label, name], ... ] }, ... ]
    property var sections: []
    // The PID tuning pages offer the autopilot's own tuning above their gains.
    property bool showAutotune: false

    contentHeight: _column.implicitHeight
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar { }

    FactPanelController {
        id: _controller
    }

    function _fact(name) {
        return _controller.parameterExists(-1, name) ? _controller.getParameterFact(-1, name) : null
    }

    readonly property var _names: {
        var names = []
        for (var i = 0; i < sections.length; i++) {
            for (var j = 0; j < sections[i].parameters.length; j++) {
                names.push(sections[i].parameters[j][1])
            }
        }
        return names
    }
    readonly property var _absent: _names.filter(name => !_controller.parameterExists(-1, name))

    ColumnLayout {
        id: _column
        width: Math.min(root.width, ScreenTools.defaultFontPixelWidth * 110)
        spacing: ScreenTools.defaultFontPixelHeight

        AutotuneControl {
            Layout.fillWidth: true
            visible: root.showAutotune
        }

        // Without the page's parameters the page says which are missing instead of staying blank.
        KVXLabel {
            objectName: "missingParameters"
            Layout.fillWidth: true
            visible: root._absent.length > 0 && root._absent.length === root._names.length
            wrapMode: Text.WordWrap
            text: qsTr("This vehicle has none of the parameters this page sets (%1), so there is nothing to set up here. "
                       + "Its firmware may not support this feature or may name it differently.").arg(root._absent.join(", "))
        }

        Repeater {
            model: root.sections

            ColumnLayout {
                id: _section
                required property var modelData
                readonly property var _facts: modelData.parameters.map(p => root._fact(p[1]))
                Layout.fillWidth: true
                visible: _facts.some(f => f !== null)
                spacing: ScreenTools.defaultFontPixelHeight / 3

                KVXLabel {
                    text: _section.modelData.title
                    font.bold: true
                }

                Repeater {
                    model: _section.modelData.parameters

                    RowLayout {
                        required property var modelData
                        required property int index
                        readonly property var fact: _section._facts[index]
                        Layout.fillWidth: true
                        visible: fact !== null
                        spacing: ScreenTools.defaultFontPixelWidth * 2

                        KVXLabel {
                            Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 26
                            text: parent.modelData[0]
                        }
                        FactChoiceOrValue {
                            Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 26
                            fact: parent.fact
                        }
                        KVXLabel {
                            Layout.fillWidth: true
                            wrapMode: Text.WordWrap
                            font.pointSize: ScreenTools.smallFontPointSize
                            text: parent.fact ? parent.fact.shortDescription : ""
                        }
                    }
                }
            }
        }
    }
}
