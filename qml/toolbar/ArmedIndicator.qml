import QtQuick

import Korvane
import Korvane.Controls
import Korvane.Palette

// Whether the submarine is armed: "Armed" in the warning colour, else "Disarmed".
IndicatorButton {
    id: root

    readonly property var _vehicle: Korvane.multiVehicleManager.activeVehicle

    objectName: "armedIndicator"
    visible: _vehicle !== null
    text: _vehicle && _vehicle.armed ? qsTr("Armed") : qsTr("Disarmed")
    textColor: _vehicle && _vehicle.armed ? _palette.warningText : _palette.text

    KVXPalette {
        id: _palette
    }
}
