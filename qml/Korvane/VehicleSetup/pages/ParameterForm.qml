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

    ColumnLayout {
        id: _column
        width: Math.min(root.width, ScreenTools.defaultFontPixelWidth * 110)
        spacing: ScreenTools.defaultFontPixelHeight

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
