import QtQuick
import QtQuick.Layouts

import Korvane
import Korvane.Controls
import Korvane.FactControls
import Korvane.ScreenTools

// The corridor scan editor: the transect pages with the corridor's own fields.
TransectStyleComplexItemEditor {
    id: root

    property var masterController: null
    property var editorRoot: null

    transectAreaDefinitionComplete: missionItem ? missionItem.corridorPolyline.isValid : false
    transectAreaDefinitionHelp: qsTr("Drag the ends of the corridor's centre line on the map; \"+\" handles add corners.")
    transectValuesHeaderName: qsTr("Corridor")
    transectValuesComponent: _values
    presetsTransectValuesComponent: _values

    Component {
        id: _values
        GridLayout {
            columns: 2
            columnSpacing: ScreenTools.defaultFontPixelWidth
            rowSpacing: ScreenTools.defaultFontPixelHeight / 4
            KVXLabel { Layout.fillWidth: true; Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 10; wrapMode: Text.WordWrap; text: qsTr("Width") }
            FactTextField { Layout.fillWidth: true; Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 10; Layout.minimumWidth: Layout.preferredWidth; fact: root.missionItem.corridorWidth }
            KVXLabel { Layout.fillWidth: true; Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 10; wrapMode: Text.WordWrap; text: qsTr("Turnaround dist") }
            FactTextField { Layout.fillWidth: true; Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 10; Layout.minimumWidth: Layout.preferredWidth; fact: root.missionItem.turnAroundDistance }
            FactCheckBox { Layout.columnSpan: 2; Layout.fillWidth: true; text: qsTr("Images in turnarounds"); fact: root.missionItem.cameraTriggerInTurnAround }
        }
    }
}
