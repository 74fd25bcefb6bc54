import QtQuick
import QtQuick.Layouts

import Korvane.Controls
import Korvane.ScreenTools

RowLayout {
    property alias label: _label.text
    property alias fact: _comboBox.fact
    property alias indexModel: _comboBox.indexModel
    property alias comboBox: _comboBox
    property real comboBoxPreferredWidth: -1

    signal activated(int index)

    spacing: ScreenTools.defaultFontPixelWidth * 2

    KVXLabel {
        id: _label
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignVCenter
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.WordWrap
    }

    FactComboBox {
        id: _comboBox
        Layout.preferredWidth: comboBoxPreferredWidth
        sizeToContents: true
        onActivated: function(index) { parent.activated(index) }
    }
}
