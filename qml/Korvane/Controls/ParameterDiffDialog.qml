import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Korvane.Palette
import Korvane.ScreenTools

// "Load Parameters": the differences of a loaded parameter file from the vehicle, each with a check
// box; OK sends the checked ones. However the dialog closes, the list is cleared.
Dialog {
    id: root

    // A ParameterEditorController with a built list.
    property var controller

    readonly property bool _empty: !controller || controller.diffList.count === 0
    readonly property bool _multipleComponents: controller ? controller.diffMultipleComponents : false
    readonly property real _checkWidth: ScreenTools.defaultFontPixelWidth * 4
    readonly property real _compWidth: ScreenTools.defaultFontPixelWidth * 9
    readonly property real _nameWidth: ScreenTools.defaultFontPixelWidth * 22
    readonly property real _valueWidth: ScreenTools.defaultFontPixelWidth * 18

    title: qsTr("Load Parameters")
    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(ScreenTools.defaultFontPixelWidth * 80, parent ? parent.width * 0.95 : 800)
    height: Math.min(implicitHeight, parent ? parent.height * 0.9 : 600)
    closePolicy: Popup.CloseOnEscape
    onClosed: {
        if (controller) {
            controller.clearDiff()
        }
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

    contentItem: ColumnLayout {
        spacing: ScreenTools.defaultFontPixelHeight / 2

        KVXLabel {
            objectName: "diffText"
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            text: root._empty
                  ? qsTr("There are no differences between the file loaded and the current settings on the Vehicle.")
                  : qsTr("The following parameters from the loaded file differ from what is currently set on the Vehicle. Click 'Ok' to update them on the Vehicle.")
        }

        RowLayout {
            visible: !root._empty
            spacing: ScreenTools.defaultFontPixelWidth

            KVXCheckBox {
                objectName: "loadAll"
                Layout.preferredWidth: root._checkWidth
                checked: true
                onClicked: {
                    for (let i = 0; i < root.controller.diffList.count; i++) {
                        root.controller.diffList.get(i).load = checked
                    }
                }
            }
            KVXLabel {
                Layout.preferredWidth: root._compWidth
                visible: root._multipleComponents
                text: qsTr("Comp ID")
                font.bold: true
            }
            KVXLabel {
                Layout.preferredWidth: root._nameWidth
                text: qsTr("Name")
                font.bold: true
            }
            KVXLabel {
                Layout.preferredWidth: root._valueWidth
                text: qsTr("File")
                font.bold: true
            }
            KVXLabel {
                Layout.fillWidth: true
                text: qsTr("Vehicle")
                font.bold: true
            }
        }

        ListView {
            objectName: "diffList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: contentHeight
            Layout.minimumHeight: root._empty ? 0 : ScreenTools.defaultFontPixelHeight * 2
            visible: !root._empty
            clip: true
            model: root.controller ? root.controller.diffList : null

            delegate: RowLayout {
                id: _row

                required property var object

                objectName: "diffRow"
                spacing: ScreenTools.defaultFontPixelWidth

                KVXCheckBox {
                    objectName: "load"
                    Layout.preferredWidth: root._checkWidth
                    checked: _row.object.load
                    onClicked: _row.object.load = checked
                }
                KVXLabel {
                    Layout.preferredWidth: root._compWidth
                    visible: root._multipleComponents
                    text: _row.object.componentId
                }
                KVXLabel {
                    Layout.preferredWidth: root._nameWidth
                    text: _row.object.name
                    elide: Text.ElideRight
                }
                KVXLabel {
                    Layout.preferredWidth: root._valueWidth
                    text: _row.object.fileValue + " " + _row.object.units
                    elide: Text.ElideRight
                }
                KVXLabel {
                    Layout.fillWidth: true
                    text: _row.object.noVehicleValue ? qsTr("N/A") : _row.object.vehicleValue + " " + _row.object.units
                    elide: Text.ElideRight
                }
            }
        }
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        background: Item { }

        KVXButton {
            objectName: "okButton"
            text: qsTr("OK")
            primary: true
            visible: !root._empty
            onClicked: {
                root.controller.sendDiff()
                root.close()
            }
        }
        KVXButton {
            objectName: "cancelButton"
            text: root._empty ? qsTr("Close") : qsTr("Cancel")
            onClicked: root.close()
        }
    }
}
