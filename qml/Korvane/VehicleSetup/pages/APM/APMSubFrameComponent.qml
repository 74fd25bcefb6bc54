import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Korvane
import Korvane.Controllers
import Korvane.Controls
import Korvane.Palette
import Korvane.ScreenTools
import Korvane.VehicleSetup

// The submarine's motor configuration: one choice per FRAME_CONFIG value; after a choice the page
// offers the frame's default parameter file of this firmware version, whose changes are shown for
// confirmation before they are written.
Item {
    id: root

    property var vehicleComponent

    KVXPalette {
        id: _palette
    }

    APMAirframeComponentController {
        id: controller
    }

    readonly property var _frameConfig: controller.getParameterFact(-1, "FRAME_CONFIG", false)
    // The file names of the frames' parameter files in the repository's Sub folder, by FRAME_CONFIG.
    readonly property var _frameFiles: [ "bluerov1", "vectored", "vectored6dof", "vectored6dof90", "simplerov-3",
                                         "simplerov-4", "simplerov-5", "custom" ]
    readonly property string _version: controller.vehicle
                                       ? controller.vehicle.firmwareMajorVersion + "." + controller.vehicle.firmwareMinorVersion
                                       : ""

    function _paramFile(frame) {
        return "Sub/" + _frameFiles[frame] + "-" + _version + ".params"
    }

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        spacing: ScreenTools.defaultFontPixelHeight

        KVXLabel {
            Layout.fillWidth: true
            visible: root._frameConfig === null
            wrapMode: Text.WordWrap
            text: qsTr("This vehicle does not report its frame configuration (FRAME_CONFIG).")
        }

        Flow {
            objectName: "subFrames"
            Layout.fillWidth: true
            visible: root._frameConfig !== null
            spacing: ScreenTools.defaultFontPixelWidth

            Repeater {
                model: root._frameConfig ? root._frameConfig.enumStrings : []

                KVXButton {
                    objectName: "subFrame_" + index
                    text: modelData
                    showHighlight: root._frameConfig.enumIndex === index
                    onClicked: {
                        root._frameConfig.rawValue = root._frameConfig.enumValues[index]
                        _loadDialog.frame = Number(root._frameConfig.enumValues[index])
                        _loadDialog.open()
                    }
                }
            }
        }
    }

    SetupConfirmDialog {
        id: _loadDialog
        property int frame: 0
        title: qsTr("Frame default parameters")
        text: qsTr("Load the default parameters of this frame (%1)?").arg(frame < root._frameFiles.length ? root._paramFile(frame) : "")
        onAccepted: if (frame < root._frameFiles.length) controller.loadParameters(root._paramFile(frame))
    }

    APMParameterChangesDialog {
        controller: controller
    }
}
