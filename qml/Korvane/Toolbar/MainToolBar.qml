import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Korvane
import Korvane.Controls
import Korvane.Palette
import Korvane.ScreenTools

// The tool bar across the top of the main window: the product name, one button per view, the
// vehicle's state and the indicators its firmware names (modeIndicators, toolIndicators) with the
// core plugin's own, the brand image at the right end, and the load progress along the bottom edge.
// Without a vehicle the state reads statusText ("Disconnected"), and a click on it offers the saved
// links. Each toolButtons entry is { text, checked, action, visible, warning }; a button with
// warning set carries a red mark.
Rectangle {
    id: root

    property var toolButtons: []
    property string statusText: ""
    // While set, a click on the link state offers the saved links to connect.
    property var offlineLinkManager: null
    property var activeVehicle: null

    // The pages to load, with the firmware's own pages replaced by the common ones until they exist.
    readonly property var toolIndicatorPages: activeVehicle ? IndicatorPages.resolveAll(activeVehicle.toolIndicators) : []
    readonly property var modeIndicatorPages: activeVehicle ? IndicatorPages.resolveAll(activeVehicle.modeIndicators) : []
    readonly property var corePluginIndicatorPages: IndicatorPages.resolveAll(Korvane.corePlugin.toolBarIndicators)

    readonly property bool _indoor: _palette.globalTheme === KVXPalette.Dark
    readonly property string _coreBrandImage: _indoor ? Korvane.corePlugin.brandImageIndoor : Korvane.corePlugin.brandImageOutdoor
    readonly property string _brandImagePath: _coreBrandImage !== "" ? _coreBrandImage
        : (activeVehicle ? (_indoor ? activeVehicle.brandImageIndoor : activeVehicle.brandImageOutdoor) : "")

    implicitHeight: ScreenTools.toolbarHeight
    color: _palette.toolbarBackground

    KVXPalette {
        id: _palette
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: ScreenTools.defaultFontPixelWidth
        anchors.rightMargin: ScreenTools.defaultFontPixelWidth
        spacing: ScreenTools.defaultFontPixelWidth * 1.5

        KVXLabel {
            objectName: "productName"
            text: "Talvenko"
            font.pointSize: ScreenTools.largeFontPointSize
            font.bold: true
            // The product name in the bar's text colour: the branding colours are too dark on the
            // dark bar.
            color: _palette.text
        }

        Row {
            spacing: ScreenTools.defaultFontPixelWidth / 2

            Repeater {
                model: root.toolButtons

                KVXButton {
                    objectName: "viewButton_" + index
                    visible: modelData.visible === undefined || modelData.visible
                    text: modelData.text
                    showHighlight: modelData.checked
                    // Room for the mark after the text.
                    rightPadding: _mark.visible ? leftPadding + _mark.width + _mark.anchors.rightMargin : leftPadding
                    onClicked: modelData.action()

                    Rectangle {
                        id: _mark
                        objectName: "viewButtonMark_" + index
                        visible: modelData.warning === true
                        width: ScreenTools.defaultFontPixelHeight * 0.6
                        height: width
                        radius: width / 2
                        anchors.right: parent.right
                        anchors.rightMargin: ScreenTools.defaultFontPixelWidth
                        anchors.verticalCenter: parent.verticalCenter
                        color: _palette.colorRed
                    }
                }
            }
        }

        Rectangle {
            Layout.preferredWidth: 1
            Layout.fillHeight: true
            Layout.topMargin: ScreenTools.defaultFontPixelHeight * 0.6
            Layout.bottomMargin: Layout.topMargin
            color: _palette.groupBorder
        }

        KVXLabel {
            id: _status
            objectName: "linkStatus"
            visible: root.activeVehicle === null
            text: root.statusText
            font.pointSize: ScreenTools.mediumFontPointSize

            MouseArea {
                anchors.fill: parent
                enabled: root.offlineLinkManager !== null
                cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                onClicked: _offlinePopup.open()
            }
        }

        MainStatusIndicator {
            visible: root.activeVehicle !== null
            vehicle: root.activeVehicle
        }

        Repeater {
            objectName: "toolIndicators"
            model: root.toolIndicatorPages.concat(root.modeIndicatorPages).concat(root.corePluginIndicatorPages)

            Loader {
                objectName: "indicator_" + String(modelData).split("/").pop()
                Layout.fillHeight: true
                visible: item !== null && (item.showIndicator === undefined || item.showIndicator)
                source: modelData
            }
        }

        Item {
            Layout.fillWidth: true
        }

        // The brand at the right end: the core plugin's own when it names one, else the active
        // vehicle's firmware's; the indoor form under the dark palette.
        Image {
            id: _brandImage
            objectName: "toolbarBrandImage"
            visible: root._brandImagePath !== "" && status === Image.Ready
            Layout.fillHeight: true
            Layout.topMargin: ScreenTools.defaultFontPixelHeight * 0.4
            Layout.bottomMargin: Layout.topMargin
            Layout.preferredWidth: implicitHeight > 0 ? height * implicitWidth / implicitHeight : 0
            source: root._brandImagePath === "" ? ""
                : (root._brandImagePath.startsWith("/") ? "qrc:" + root._brandImagePath : root._brandImagePath)
            sourceSize.height: height
            fillMode: Image.PreserveAspectFit
            smooth: true
        }
    }

    Popup {
        id: _offlinePopup
        objectName: "offlinePopup"
        y: root.height
        x: _status.x
        padding: ScreenTools.defaultFontPixelWidth
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

        background: Rectangle {
            color: _palette.window
            border.color: _palette.groupBorder
            radius: ScreenTools.defaultFontPixelWidth / 2
        }

        MainStatusIndicatorOfflinePage {
            width: Math.max(implicitWidth, ScreenTools.defaultFontPixelWidth * 30)
            linkManager: root.offlineLinkManager
            onLinkChosen: _offlinePopup.close()
        }
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: _palette.groupBorder
    }

    // How far the vehicle's bring-up and parameter load have come: a bar along the bottom edge,
    // there only while a load runs.
    Rectangle {
        objectName: "loadProgressBar"
        readonly property real progress: root.activeVehicle ? root.activeVehicle.loadProgress : 0
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        height: Math.max(2, ScreenTools.defaultFontPixelHeight / 5)
        width: parent.width * Math.min(1, Math.max(0, progress))
        visible: progress > 0 && progress < 1
        color: _palette.colorGreen
    }
}
