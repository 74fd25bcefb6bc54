import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Korvane
import Korvane.Controls
import Korvane.FactControls
import Korvane.FactSystem
import Korvane.ScreenTools

// A setup page made of the vehicle's parameters of one subject: each parameter the vehicle has
// (default component) with its description and an editor for its value, and any reading given for it;
// names the vehicle lacks are left out.
Item {
    id: root

    property var vehicleComponent
    property var parameterNames: []
    property string note: ""
    // Texts shown beside a parameter's value by its name, as a live measurement to set it against.
    property var readings: ({})
    readonly property var vehicle: _controller.vehicle

    FactPanelController {
        id: _controller
    }

    // Short descriptions for the parameters these pages set, for metadata that has none for them
    // (older or trimmed metadata files): a field is never labelled by its bare name.
    readonly property var _descriptions: ({
        "BATT_VOLT_MULT": qsTr("Voltage multiplier"),
        "BATT_AMP_PERVLT": qsTr("Amps per volt"),
        "BATT_ARM_VOLT": qsTr("Required arming voltage"),
        "MOT_SPIN_ARM": qsTr("Motor spin when armed"),
        "MOT_SPIN_MIN": qsTr("Motor spin minimum"),
        "MOT_SPIN_MAX": qsTr("Motor spin maximum"),
        "MOT_PWM_TYPE": qsTr("Output PWM type"),
        "MOT_PWM_MIN": qsTr("PWM output minimum"),
        "MOT_PWM_MAX": qsTr("PWM output maximum"),
        "MOT_THST_EXPO": qsTr("Thrust curve expo"),
        "FENCE_ACTION": qsTr("Fence action"),
        "FENCE_RADIUS": qsTr("Circular fence radius"),
        "FS_LEAK_ENABLE": qsTr("Leak failsafe action"),
        "FS_PILOT_INPUT": qsTr("Pilot input failsafe action"),
        "FS_PILOT_TIMEOUT": qsTr("Pilot input failsafe timeout"),
        "FS_PRESS_ENABLE": qsTr("Internal pressure failsafe action"),
        "FS_PRESS_MAX": qsTr("Internal pressure maximum"),
        "FS_TEMP_ENABLE": qsTr("Internal temperature failsafe action"),
        "FS_TEMP_MAX": qsTr("Internal temperature maximum"),
        "JS_GAIN_DEFAULT": qsTr("Joystick default gain"),
        "JS_GAIN_MAX": qsTr("Joystick maximum gain"),
        "JS_GAIN_MIN": qsTr("Joystick minimum gain"),
        "LIGHTS_STEPS": qsTr("Light brightness steps"),
        "H_COL_HOVER": qsTr("Collective hover position"),
        "H_COL_MAX": qsTr("Collective pitch maximum"),
        "H_COL_MIN": qsTr("Collective pitch minimum"),
        "H_FLYBAR_MODE": qsTr("Flybar mode"),
        "H_RSC_MODE": qsTr("Rotor speed control mode"),
        "H_RSC_RAMP_TIME": qsTr("Rotor ramp time"),
        "H_RSC_RUNUP_TIME": qsTr("Rotor run-up time"),
        "H_RSC_SETPOINT": qsTr("Rotor speed setpoint"),
        "H_SWASH_TYPE": qsTr("Swashplate type"),
        "H_TAIL_TYPE": qsTr("Tail type")
    })

    function description(fact, name) {
        if (fact.shortDescription !== "") {
            return fact.shortDescription
        }
        if (_descriptions[name] !== undefined) {
            return _descriptions[name]
        }
        var output = /^SERVO([0-9]+)_FUNCTION$/.exec(name)
        return output ? qsTr("Output %1 function").arg(output[1]) : name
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
                                objectName: "description_" + modelData
                                text: root.description(_row.fact, modelData)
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
                                visible: root.description(_row.fact, modelData) !== modelData
                                text: modelData
                            }
                            KVXLabel {
                                objectName: "reading_" + modelData
                                Layout.alignment: _row.bits ? Qt.AlignTop : Qt.AlignVCenter
                                visible: root.readings[modelData] !== undefined
                                font.bold: true
                                text: visible ? root.readings[modelData] : ""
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
