import QtQuick
import QtQuick.Layouts

import Korvane
import Korvane.Palette
import Korvane.ScreenTools

// One tile of the telemetry bar: the label (icon or text with units) over the value, filled with the
// colour the cell's ranges chose.
Rectangle {
    id: control

    property var instrumentValueData
    property real fontPointSize: ScreenTools.defaultFontPointSize
    property real minimumWidth: ScreenTools.defaultFontPixelWidth * 10

    signal clicked

    readonly property var _fact: instrumentValueData ? instrumentValueData.fact : null
    readonly property bool _iconRange: instrumentValueData
                                       && instrumentValueData.rangeType === InstrumentValueData.IconSelectRange
    readonly property string _iconName: !instrumentValueData ? ""
                                        : (_iconRange ? instrumentValueData.currentIcon : instrumentValueData.icon)
    readonly property string _label: {
        if (!instrumentValueData) {
            return ""
        }
        var units = instrumentValueData.showUnits && _fact && _fact.units !== "" ? " (" + _fact.units + ")" : ""
        return instrumentValueData.text + units
    }

    implicitWidth: Math.max(minimumWidth, _column.implicitWidth + ScreenTools.defaultFontPixelWidth * 2)
    implicitHeight: _column.implicitHeight + ScreenTools.defaultFontPixelHeight * 0.4
    radius: ScreenTools.defaultFontPixelWidth / 2
    color: instrumentValueData && instrumentValueData.isValidColor(instrumentValueData.currentColor)
           ? instrumentValueData.currentColor : _palette.window

    KVXPalette {
        id: _palette
    }

    ColumnLayout {
        id: _column
        anchors.centerIn: parent
        spacing: 0

        Image {
            Layout.alignment: Qt.AlignHCenter
            visible: control._iconName !== ""
            source: visible ? "qrc:/InstrumentValueIcons/" + control._iconName : ""
            sourceSize.height: ScreenTools.defaultFontPixelHeight * (control.fontPointSize / ScreenTools.defaultFontPointSize)
            fillMode: Image.PreserveAspectFit
            opacity: control.instrumentValueData ? control.instrumentValueData.currentOpacity : 1
        }

        Text {
            Layout.alignment: Qt.AlignHCenter
            visible: control._iconName === "" && control._label !== ""
            text: control._label
            color: "white"
            font.family: ScreenTools.normalFontFamily
            font.pointSize: control.fontPointSize * 0.75
            opacity: control.instrumentValueData ? control.instrumentValueData.currentOpacity : 1
        }

        Text {
            objectName: "instrumentValueText"
            Layout.alignment: Qt.AlignHCenter
            text: control._fact ? control._fact.enumOrValueString : "-----"
            color: "white"
            font.family: ScreenTools.normalFontFamily
            font.pointSize: control.fontPointSize
            font.bold: true
        }
    }

    MouseArea {
        anchors.fill: parent
        onClicked: control.clicked()
    }
}
