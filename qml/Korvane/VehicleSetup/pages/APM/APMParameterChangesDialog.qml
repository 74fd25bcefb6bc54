import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Korvane.Controls
import Korvane.Palette
import Korvane.ScreenTools
import Korvane.VehicleSetup

// The changes a downloaded frame parameter file would make, for the operator to confirm before any
// is written; the file's lines that were not taken are listed below them.
SetupConfirmDialog {
    id: root

    // An APMAirframeComponentController.
    property var controller

    objectName: "parameterChangesDialog"
    title: qsTr("Load frame parameters")
    text: controller && controller.parameterChanges.length > 0
          ? qsTr("The following parameters will be changed:")
          : qsTr("The file changes no parameter of this vehicle.")
    cancelVisible: controller && controller.parameterChanges.length > 0

    onAccepted: controller.applyParameterChanges()
    onRejected: controller.discardParameterChanges()

    Connections {
        target: root.controller
        function onParameterChangesReady() { root.open() }
    }

    ScrollView {
        width: ScreenTools.defaultFontPixelWidth * 60
        height: Math.min(_list.implicitHeight, ScreenTools.defaultFontPixelHeight * 16)
        clip: true

        ColumnLayout {
            id: _list
            width: ScreenTools.defaultFontPixelWidth * 58
            spacing: 0

            Repeater {
                model: root.controller ? root.controller.parameterChanges : []
                KVXLabel {
                    text: qsTr("%1: %2 → %3").arg(modelData.name).arg(modelData.oldValue).arg(modelData.newValue)
                }
            }
            Repeater {
                model: root.controller ? root.controller.rejectedLines : []
                KVXLabel {
                    Layout.fillWidth: true
                    wrapMode: Text.WrapAnywhere
                    opacity: 0.7
                    text: qsTr("Not loaded: %1").arg(modelData)
                }
            }
        }
    }
}
