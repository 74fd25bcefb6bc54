import QtQuick
import QtQuick.Layouts

import Korvane.Controls
import Korvane.FactControls
import Korvane.ScreenTools

// One enumerated parameter of a PX4 indicator page, labelled.
RowLayout {
    id: root

    property alias label: _label.text
    property alias fact: _combo.fact

    spacing: ScreenTools.defaultFontPixelWidth

    KVXLabel {
        id: _label
        Layout.minimumWidth: ScreenTools.defaultFontPixelWidth * 16
    }

    FactComboBox {
        id: _combo
        objectName: root.objectName + "Combo"
        Layout.fillWidth: true
        indexModel: false
    }
}
