import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Korvane
import Korvane.Controllers
import Korvane.FactControls
import Korvane.Palette
import Korvane.ScreenTools

// "RC To Param": binds the parameter to a tuning channel of the remote control; OK sends
// PARAM_MAP_RC through the active vehicle. The fields wait for a fresh value from the vehicle.
Dialog {
    id: root

    property var tuningFact
    readonly property alias controller: _controller

    objectName: "rcToParamDialog"
    title: qsTr("RC To Param")
    // Modal except while one of its drop-down lists is open, so that the wheel reaches the list
    // (DropDownLists); the shade stays as it is.
    modal: DropDownLists.openCount === 0
    dim: true
    Overlay.modeless: Rectangle { color: Qt.rgba(root.palette.shadow.r, root.palette.shadow.g, root.palette.shadow.b, 0.5) }
    anchors.centerIn: Overlay.overlay
    width: Math.min(ScreenTools.defaultFontPixelWidth * 60, parent ? parent.width * 0.9 : 600)
    closePolicy: Popup.CloseOnEscape
    onClosed: destroy()

    // Every field through its Fact's type and limits: nothing goes to the vehicle while one holds
    // text that is not a number, nothing, or a value outside them (a scale beyond -1...1).
    readonly property var _fields: [_scaleField, _centerField, _minField, _maxField]
    readonly property bool _fieldsValid: {
        for (var i = 0; i < _fields.length; i++) {
            var field = _fields[i]
            if (!field.fact || field.fact.validate(field.text, false) !== "") {
                return false
            }
        }
        return true
    }

    function sendMapping() {
        if (!_fieldsValid) {
            return
        }
        for (var i = 0; i < _fields.length; i++) {
            _fields[i].fact.value = _fields[i].text
        }
        const vehicle = Korvane.multiVehicleManager.activeVehicle
        if (vehicle) {
            vehicle.sendParamMapRC(root.tuningFact.name, _controller.scale.rawValue, _controller.center.rawValue,
                                   _tuningId.currentIndex, _controller.min.rawValue, _controller.max.rawValue)
        }
        close()
    }

    RCToParamDialogController {
        id: _controller
        tuningFact: root.tuningFact
    }

    KVXPalette {
        id: _palette
    }

    background: Rectangle {
        color: _palette.window
        border.color: _palette.groupBorder
        radius: ScreenTools.defaultFontPixelWidth / 2
    }

    header: KVXLabel {
        text: root.title
        padding: ScreenTools.defaultFontPixelWidth
        font.pointSize: ScreenTools.mediumFontPointSize
        font.bold: true
    }

    ColumnLayout {
        width: parent.width
        spacing: ScreenTools.defaultDialogControlSpacing

        KVXLabel {
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            text: qsTr("Bind an RC Channel to a parameter value. Tuning IDs can be mapped to an RC Channel from Radio Setup page.")
        }

        KVXLabel {
            objectName: "waiting"
            Layout.fillWidth: true
            visible: !_controller.ready
            color: _palette.warningText
            text: qsTr("Waiting on parameter update from Vehicle.")
        }

        GridLayout {
            columns: 2
            columnSpacing: ScreenTools.defaultFontPixelWidth
            enabled: _controller.ready

            KVXLabel { text: qsTr("Parameter") }
            KVXLabel { text: root.tuningFact ? root.tuningFact.name : "" }

            KVXLabel { text: qsTr("Tuning ID") }
            KVXComboBox {
                id: _tuningId
                objectName: "tuningId"
                Layout.fillWidth: true
                model: [1, 2, 3]
            }

            KVXLabel { text: qsTr("Scale") }
            FactTextField {
                id: _scaleField
                objectName: "scale"
                Layout.fillWidth: true
                fact: _controller.scale
            }

            KVXLabel { text: qsTr("Center Value") }
            FactTextField {
                id: _centerField
                objectName: "center"
                Layout.fillWidth: true
                fact: _controller.center
            }

            KVXLabel { text: qsTr("Min Value") }
            FactTextField {
                id: _minField
                objectName: "min"
                Layout.fillWidth: true
                fact: _controller.min
            }

            KVXLabel { text: qsTr("Max Value") }
            FactTextField {
                id: _maxField
                objectName: "max"
                Layout.fillWidth: true
                fact: _controller.max
            }
        }
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        // The dialog's frame shows through below the buttons.
        background: Item { }

        KVXButton {
            objectName: "okButton"
            text: qsTr("OK")
            primary: true
            enabled: _controller.ready && root._fieldsValid
            onClicked: root.sendMapping()
        }
        KVXButton {
            text: qsTr("Cancel")
            onClicked: root.close()
        }
    }
}
