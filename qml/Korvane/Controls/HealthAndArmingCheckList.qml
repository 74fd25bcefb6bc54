import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Korvane.FactSystem
import Korvane.Palette
import Korvane.ScreenTools

// The autopilot's health and arming check problems for the current flight mode, under the heading
// "Overall Status": each message in red (error), orange (warning) or the normal colour, a click
// showing its description. A "param://" link in a description opens the parameter's editor on the
// active vehicle (a name the vehicle lacks is reported to the operator instead) and tells the host;
// an https link opens in the browser only after the operator agrees; no other link is followed.
ColumnLayout {
    id: root

    // A HealthAndArmingCheckReport.
    property var report

    signal parameterLinkActivated(string parameterName)

    onParameterLinkActivated: (parameterName) => _openParameter(parameterName)

    visible: report !== undefined && report !== null && report.supported && _problems.count > 0
    spacing: ScreenTools.defaultFontPixelHeight / 4

    readonly property var _problems: report ? report.problemsForCurrentMode : null

    function openLink(link) {
        if (_parameterLinks.isParameterLink(link)) {
            parameterLinkActivated(link.substring(_parameterLinks.scheme.length))
        } else if (link.startsWith("https://")) {
            _confirmLink.link = link
            _confirmLink.open()
        }
    }

    function _openParameter(parameterName) {
        _parameterLinks.open(parameterName)
    }

    property ParameterLinkOpener _parameterLinks: ParameterLinkOpener {
        host: root
    }

    function severityColor(severity) {
        if (severity === "error") {
            return _palette.colorRed
        }
        if (severity === "warning") {
            return _palette.colorOrange
        }
        return _palette.text
    }

    KVXPalette {
        id: _palette
    }

    KVXLabel {
        text: qsTr("Overall Status")
        font.bold: true
    }

    Repeater {
        objectName: "problems"
        model: root._problems

        delegate: ColumnLayout {
            id: _row

            required property var object
            readonly property bool hasDescription: object.description !== ""

            objectName: "problem"
            Layout.fillWidth: true
            spacing: 0

            // Wrapped at a set width: a width taken from the rich text's own would change with each
            // refresh and the width it is given (a polish loop that squeezes the list into a column).
            KVXLabel {
                objectName: "message"
                Layout.fillWidth: true
                Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 50
                text: _row.object.message
                textFormat: Text.RichText
                wrapMode: Text.WordWrap
                color: root.severityColor(_row.object.severity)
                onLinkActivated: (link) => root.openLink(link)

                MouseArea {
                    anchors.fill: parent
                    enabled: _row.hasDescription
                    acceptedButtons: Qt.LeftButton
                    cursorShape: parent.hoveredLink ? Qt.PointingHandCursor : Qt.ArrowCursor
                    onClicked: (mouse) => {
                        const link = parent.linkAt(mouse.x, mouse.y)
                        if (link !== "") {
                            root.openLink(link)
                        } else {
                            _row.object.expanded = !_row.object.expanded
                        }
                    }
                }
            }

            KVXLabel {
                objectName: "description"
                Layout.fillWidth: true
                Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 48
                Layout.leftMargin: ScreenTools.defaultFontPixelWidth * 2
                visible: _row.object.expanded && _row.hasDescription
                text: _row.object.description
                textFormat: Text.RichText
                wrapMode: Text.WordWrap
                onLinkActivated: (link) => root.openLink(link)
            }
        }
    }

    Dialog {
        id: _confirmLink

        property string link

        objectName: "confirmLink"
        modal: true
        anchors.centerIn: Overlay.overlay
        width: ScreenTools.defaultFontPixelWidth * 50
        title: qsTr("Open Link")
        standardButtons: Dialog.Open | Dialog.Cancel
        onAccepted: Qt.openUrlExternally(link)

        KVXLabel {
            text: qsTr("Open %1 in your web browser?").arg(_confirmLink.link)
            textFormat: Text.PlainText
            wrapMode: Text.WrapAnywhere
            width: _confirmLink.availableWidth
        }
    }
}
