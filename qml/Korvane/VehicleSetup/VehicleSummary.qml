import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Korvane
import Korvane.Controls
import Korvane.Palette
import Korvane.ScreenTools

// The setup view's summary: a tile per component with a summary page, each titled with the component's
// name and marked green or red by its setup state where it takes part in it. Without a vehicle, or
// while its parameters load, it says so instead.
Flickable {
    id: root

    readonly property var vehicle: Korvane.multiVehicleManager.activeVehicle
    readonly property bool parametersReady: Korvane.multiVehicleManager.parameterReadyVehicleAvailable
    readonly property bool missingParameters: vehicle ? vehicle.parameterManager.missingParameters : false
    readonly property var autopilot: vehicle && parametersReady && !missingParameters ? vehicle.autopilotPlugin : null

    readonly property var _components: autopilot ? autopilot.vehicleComponents : []

    contentHeight: _column.implicitHeight + ScreenTools.defaultFontPixelHeight * 2
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar { }

    KVXPalette {
        id: _palette
    }

    ColumnLayout {
        id: _column
        x: ScreenTools.defaultFontPixelWidth * 2
        y: ScreenTools.defaultFontPixelHeight
        width: root.width - ScreenTools.defaultFontPixelWidth * 4
        spacing: ScreenTools.defaultFontPixelHeight

        KVXLabel {
            objectName: "summaryText"
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            font.pointSize: root.autopilot && !root.autopilot.setupComplete ? ScreenTools.mediumFontPointSize
                                                                            : ScreenTools.defaultFontPointSize
            color: root.autopilot && !root.autopilot.setupComplete ? _palette.warningText : _palette.text
            text: {
                if (!root.vehicle) {
                    return qsTr("Vehicle settings and information are shown here once a vehicle is connected.")
                }
                if (!root.parametersReady) {
                    return qsTr("Waiting for the vehicle's parameters.")
                }
                if (root.missingParameters) {
                    return qsTr("The vehicle did not send all of its parameters, so its setup pages are not shown. "
                                + "The parameters it sent are under Parameters.")
                }
                if (!root.autopilot) {
                    return ""
                }
                return root.autopilot.setupComplete
                        ? qsTr("Below you will find a summary of the settings for your vehicle. To the left are the setup menus for each component.")
                        : qsTr("WARNING: Your vehicle requires setup prior to flight. Please resolve the items marked in red using the menu on the left.")
            }
        }

        Flow {
            Layout.fillWidth: true
            spacing: ScreenTools.defaultFontPixelWidth * 2

            Repeater {
                model: root._components

                Rectangle {
                    objectName: "summaryTile_" + modelData.name
                    visible: modelData.summaryQmlSource.toString() !== ""
                    width: ScreenTools.defaultFontPixelWidth * 36
                    height: _tileColumn.implicitHeight + ScreenTools.defaultFontPixelHeight
                    color: _palette.windowShade
                    border.color: _palette.groupBorder
                    radius: ScreenTools.defaultFontPixelWidth / 2

                    ColumnLayout {
                        id: _tileColumn
                        x: ScreenTools.defaultFontPixelWidth
                        y: ScreenTools.defaultFontPixelHeight / 2
                        width: parent.width - ScreenTools.defaultFontPixelWidth * 2
                        spacing: ScreenTools.defaultFontPixelHeight / 2

                        RowLayout {
                            Layout.fillWidth: true

                            KVXLabel {
                                Layout.fillWidth: true
                                text: modelData.name
                                font.bold: true
                                elide: Text.ElideRight
                            }

                            Rectangle {
                                objectName: "summaryMark"
                                Layout.preferredWidth: ScreenTools.defaultFontPixelHeight * 0.7
                                Layout.preferredHeight: Layout.preferredWidth
                                radius: width / 2
                                visible: modelData.requiresSetup && modelData.setupSource.toString() !== ""
                                color: modelData.setupComplete ? _palette.colorGreen : _palette.colorRed
                            }
                        }

                        Loader {
                            Layout.fillWidth: true
                            active: modelData.summaryQmlSource.toString() !== ""
                            Component.onCompleted: if (active) setSource(modelData.summaryQmlSource, { vehicleComponent: modelData })
                        }
                    }
                }
            }
        }
    }
}
