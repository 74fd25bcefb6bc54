import QtQuick
import QtQuick.Layouts

import Korvane.Controls
import Korvane.FactControls
import Korvane.ScreenTools

// The camera of a photo pattern: brand and model of a known camera, or a custom camera's optics.
ColumnLayout {
    id: root

    property var cameraCalc: null

    readonly property bool _manual: cameraCalc ? cameraCalc.isManualCamera : true
    readonly property bool _custom: cameraCalc ? cameraCalc.isCustomCamera : false

    spacing: ScreenTools.defaultFontPixelHeight / 2

    KVXComboBox {
        objectName: "cameraBrand"
        Layout.fillWidth: true
        model: root.cameraCalc ? root.cameraCalc.cameraBrandList : []
        currentIndex: root.cameraCalc ? model.indexOf(root.cameraCalc.cameraBrand) : -1
        onActivated: (index) => root.cameraCalc.cameraBrand = model[index]
    }

    KVXComboBox {
        objectName: "cameraModel"
        Layout.fillWidth: true
        visible: !root._manual && !root._custom
        model: root.cameraCalc ? root.cameraCalc.cameraModelList : []
        currentIndex: root.cameraCalc ? model.indexOf(root.cameraCalc.cameraModel) : -1
        onActivated: (index) => root.cameraCalc.cameraModel = model[index]
    }

    // A flow, not a row: in a narrow panel "Portrait" goes under "Landscape" instead of widening the
    // whole page past the panel's edge.
    Flow {
        objectName: "cameraOrientation"
        Layout.fillWidth: true
        visible: !root._manual && root.cameraCalc && !root.cameraCalc.fixedOrientation.rawValue
        spacing: ScreenTools.defaultFontPixelWidth

        KVXRadioButton {
            text: qsTr("Landscape")
            checked: root.cameraCalc ? !!root.cameraCalc.landscape.rawValue : true
            onClicked: root.cameraCalc.landscape.rawValue = true
        }
        KVXRadioButton {
            text: qsTr("Portrait")
            checked: root.cameraCalc ? !root.cameraCalc.landscape.rawValue : false
            onClicked: root.cameraCalc.landscape.rawValue = false
        }
    }

    GridLayout {
        objectName: "cameraOptics"
        Layout.fillWidth: true
        visible: !root._manual
        enabled: root._custom
        // One value a row: two fields beside a label do not fit the item panel. Label and field share
        // the width the layout gives; none is read back from the layout (that loops its polish).
        columns: 2
        columnSpacing: ScreenTools.defaultFontPixelWidth
        rowSpacing: ScreenTools.defaultFontPixelHeight / 4

        KVXLabel { Layout.fillWidth: true; Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 10; wrapMode: Text.WordWrap; text: qsTr("Sensor width") }
        FactTextField { Layout.fillWidth: true; Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 10; Layout.minimumWidth: Layout.preferredWidth; fact: root.cameraCalc ? root.cameraCalc.sensorWidth : null }
        KVXLabel { Layout.fillWidth: true; Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 10; wrapMode: Text.WordWrap; text: qsTr("Sensor height") }
        FactTextField { Layout.fillWidth: true; Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 10; Layout.minimumWidth: Layout.preferredWidth; fact: root.cameraCalc ? root.cameraCalc.sensorHeight : null }
        KVXLabel { Layout.fillWidth: true; Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 10; wrapMode: Text.WordWrap; text: qsTr("Image width") }
        FactTextField { Layout.fillWidth: true; Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 10; Layout.minimumWidth: Layout.preferredWidth; fact: root.cameraCalc ? root.cameraCalc.imageWidth : null }
        KVXLabel { Layout.fillWidth: true; Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 10; wrapMode: Text.WordWrap; text: qsTr("Image height") }
        FactTextField { Layout.fillWidth: true; Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 10; Layout.minimumWidth: Layout.preferredWidth; fact: root.cameraCalc ? root.cameraCalc.imageHeight : null }
        KVXLabel { Layout.fillWidth: true; Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 10; wrapMode: Text.WordWrap; text: qsTr("Focal length") }
        FactTextField { Layout.fillWidth: true; Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 10; Layout.minimumWidth: Layout.preferredWidth; fact: root.cameraCalc ? root.cameraCalc.focalLength : null }
        // 0, which the manual and custom cameras start from, means "no minimum"; typed values obey the fact's limit.
        KVXLabel { Layout.fillWidth: true; Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 10; wrapMode: Text.WordWrap; text: qsTr("Min trigger interval") }
        FactTextField { objectName: "cameraMinTriggerInterval"; Layout.fillWidth: true; Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 10; Layout.minimumWidth: Layout.preferredWidth; fact: root.cameraCalc ? root.cameraCalc.minTriggerInterval : null }
    }
}
