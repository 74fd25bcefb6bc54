import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Korvane
import Korvane.Controls
import Korvane.FactControls
import Korvane.FactSystem
import Korvane.ScreenTools

// A setup page made of the vehicle's parameters of one subject: each parameter the vehicle has
// (default component) with its description and an editor for its value; names the vehicle lacks are
// left out.
Item {
    id: root

    property var vehicleComponent
    property var parameterNames: []
    property string note: ""

    FactPanelController {
        id: _controller
    }

    readonly property var _present: parameterNames.filter(name => _controller.parameterExists(-1, name))
    readonly property var _absent: parameterNames.filter(name => !_controller.parameterExists(-1, name))

    Flickable {
        anchors.fill: parent
        contentHeight: _column.implicitHeight
        contentWidth: width
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { }

        ColumnLayout {
            id: _column
            width: parent.width
            spacing: ScreenTools.defaultFontPixelHeight / 2

            KVXLabel {
                Layout.fillWidth: true
                visible: root.note !== ""
                wrapMode: Text.WordWrap
                text: root.note
            }

            // A page whose parameters the vehicle lacks says so, and which, instead of staying blank.
            KVXLabel {
                objectName: "missingParameters"
                Layout.fillWidth: true
                visible: root._absent.length > 0
                wrapMode: Text.WordWrap
                font.pointSize: root._present.length === 0 ? ScreenTools.defaultFontPointSize : ScreenTools.smallFontPointSize
                opacity: root._present.length === 0 ? 1 : 0.7
                text: root._present.length === 0
                      ? qsTr("This vehicle has none of the parameters this page sets (%1), so there is nothing to set up here. "
                             + "Its firmware may not support this feature or may name it differently.").arg(root._absent.join(", "))
                      : qsTr("Not on this vehicle: %1").arg(root._absent.join(", "))
            }

            GridLayout {
                objectName: "parameterGrid"
                columns: 2
                columnSpacing: ScreenTools.defaultFontPixelWidth * 2
                rowSpacing: ScreenTools.defaultFontPixelHeight / 3

                Repeater {
                    model: root._present

                    delegate: Item {
                        id: _row
                        readonly property var fact: _controller.getParameterFact(-1, modelData, false)
                        readonly property bool bits: fact.enumStrings.length === 0 && fact.bitmaskStrings.length > 0
                        Layout.columnSpan: 2
                        Layout.fillWidth: true
                        implicitHeight: _rowLayout.implicitHeight
                        implicitWidth: _rowLayout.implicitWidth

                        RowLayout {
                            id: _rowLayout
                            anchors.fill: parent
                            spacing: ScreenTools.defaultFontPixelWidth * 2

                            KVXLabel {
                                Layout.alignment: _row.bits ? Qt.AlignTop : Qt.AlignVCenter
                                Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 36
                                elide: Text.ElideRight
                                text: _row.fact.shortDescription !== "" ? _row.fact.shortDescription : modelData
                            }
                            FactComboBox {
                                objectName: "parameter_" + modelData
                                // Wide enough for the longest choice, within reason (the list shows them whole).
                                Layout.preferredWidth: Math.min(Math.max(ScreenTools.defaultFontPixelWidth * 28, implicitWidth),
                                                                ScreenTools.defaultFontPixelWidth * 44)
                                sizeToContents: true
                                visible: _row.fact.enumStrings.length > 0
                                fact: visible ? _row.fact : null
                                indexModel: false
                            }
                            FactTextField {
                                objectName: "parameterValue_" + modelData
                                Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 16
                                visible: _row.fact.enumStrings.length === 0 && !_row.bits
                                fact: visible ? _row.fact : null
                            }
                            // A bitmask as its named bits, not the number they add up to.
                            FactBitmask {
                                objectName: "parameterBits_" + modelData
                                Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 44
                                Layout.minimumWidth: widestEntryWidth
                                visible: _row.bits
                                fact: visible ? _row.fact : null
                            }
                            KVXLabel {
                                Layout.alignment: _row.bits ? Qt.AlignTop : Qt.AlignVCenter
                                opacity: 0.7
                                visible: _row.fact.shortDescription !== ""
                                text: modelData
                            }
                            // Keeps the columns lined up on the left.
                            Item {
                                Layout.fillWidth: true
                            }
                        }
                    }
                }
            }
        }
    }
}
