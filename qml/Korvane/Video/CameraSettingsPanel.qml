import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Korvane
import Korvane.Controls
import Korvane.FactControls
import Korvane.Palette
import Korvane.ScreenTools
import Korvane.Vehicle

// The current camera's settings, beside the photo and video control: the stream to show (with
// several), the thermal view (with a thermal stream), one row per setting the camera's definition
// offers now, the photo mode and time-lapse interval, and the two actions that cannot be undone,
// each behind a confirmation: resetting the camera's settings and formatting its storage.
Popup {
    id: root

    property var camera: null
    // A camera of its own can reset its settings; the simulated camera, which only fires the
    // vehicle's trigger, has none to reset.
    property bool canReset: true

    readonly property real _margin: ScreenTools.defaultFontPixelWidth
    readonly property real _labelWidth: ScreenTools.defaultFontPixelWidth * 26
    readonly property real _editorWidth: ScreenTools.defaultFontPixelWidth * 20
    readonly property bool _thermal: camera !== null && camera.thermalStreamInstance !== null
    readonly property bool _timeLapse: camera !== null
                                       && camera.photoCaptureMode === MavlinkCameraControl.PHOTO_CAPTURE_TIMELAPSE
    // Which of the two actions waits for its confirmation ("" none, "reset", "format").
    property string _confirming: ""

    objectName: "cameraSettingsPanel"
    padding: _margin
    // Kept inside the window, however tall the list of settings grows.
    margins: _margin
    modal: false
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onClosed: _confirming = ""
    width: _content.implicitWidth + padding * 2 + ScreenTools.defaultFontPixelWidth
    height: Math.min(_content.implicitHeight + padding * 2, Overlay.overlay ? Overlay.overlay.height * 0.85 : 600)

    KVXPalette {
        id: _palette
    }

    background: Rectangle {
        color: _palette.window
        border.color: _palette.groupBorder
        radius: root._margin / 2
    }

    ScrollView {
        id: _scroll
        anchors.fill: parent
        implicitWidth: _content.implicitWidth
        contentWidth: _content.implicitWidth
        clip: true

        ColumnLayout {
            id: _content
            spacing: root._margin / 2

            KVXLabel {
                text: root.camera ? root.camera.modelName : ""
                font.bold: true
            }

            GridLayout {
                columns: 2
                columnSpacing: root._margin
                rowSpacing: root._margin / 2

                KVXLabel {
                    visible: _streamChoice.visible
                    Layout.preferredWidth: root._labelWidth
                    text: qsTr("Video Stream")
                }
                KVXComboBox {
                    id: _streamChoice
                    objectName: "videoStreamChoice"
                    visible: root.camera !== null && root.camera.streamLabels.length > 1
                    Layout.preferredWidth: root._editorWidth
                    model: root.camera ? root.camera.streamLabels : []
                    currentIndex: root.camera ? root.camera.currentStream : -1
                    onActivated: function(index) { root.camera.currentStream = index }
                }

                KVXLabel {
                    visible: root._thermal
                    Layout.preferredWidth: root._labelWidth
                    text: qsTr("Thermal View Mode")
                }
                KVXComboBox {
                    objectName: "thermalViewMode"
                    visible: root._thermal
                    Layout.preferredWidth: root._editorWidth
                    model: [qsTr("Off"), qsTr("Blend"), qsTr("Full"), qsTr("Picture In Picture")]
                    currentIndex: root.camera ? root.camera.thermalMode : 0
                    onActivated: function(index) { root.camera.thermalMode = index }
                }

                KVXLabel {
                    visible: _opacity.visible
                    Layout.preferredWidth: root._labelWidth
                    text: qsTr("Blend Opacity")
                }
                KVXSlider {
                    id: _opacity
                    objectName: "blendOpacity"
                    visible: root._thermal && root.camera.thermalMode === MavlinkCameraControl.THERMAL_BLEND
                    Layout.preferredWidth: root._editorWidth
                    from: 0
                    to: 100
                    stepSize: 1
                    value: root.camera ? root.camera.thermalOpacity : 0
                    onMoved: root.camera.thermalOpacity = value
                }
            }

            // One row per setting the camera offers now; the rules behind the list live in the camera.
            Repeater {
                model: root.camera && root.camera.paramComplete ? root.camera.activeSettings : []

                delegate: RowLayout {
                    id: _row

                    readonly property var fact: root.camera ? root.camera.getFact(modelData) : null
                    readonly property bool _choices: fact !== null && fact.enumStrings.length > 0

                    objectName: "cameraSetting_" + modelData
                    spacing: root._margin
                    visible: fact !== null

                    KVXLabel {
                        Layout.preferredWidth: root._labelWidth
                        elide: Text.ElideRight
                        text: _row.fact ? _row.fact.shortDescription : modelData
                    }
                    FactComboBox {
                        objectName: "cameraSettingChoice_" + modelData
                        visible: _row._choices && !_row.fact.readOnly
                        Layout.preferredWidth: root._editorWidth
                        fact: visible ? _row.fact : null
                        indexModel: false
                    }
                    FactCheckBox {
                        objectName: "cameraSettingCheck_" + modelData
                        visible: !_row._choices && _row.fact !== null && _row.fact.typeIsBool && !_row.fact.readOnly
                        Layout.preferredWidth: root._editorWidth
                        fact: visible ? _row.fact : null
                    }
                    FactTextField {
                        objectName: "cameraSettingField_" + modelData
                        visible: !_row._choices && _row.fact !== null && !_row.fact.typeIsBool && !_row.fact.readOnly
                        Layout.preferredWidth: root._editorWidth
                        fact: visible ? _row.fact : null
                    }
                    KVXLabel {
                        visible: _row.fact !== null && _row.fact.readOnly
                        Layout.preferredWidth: root._editorWidth
                        elide: Text.ElideRight
                        text: _row.fact ? _row.fact.valueString + " " + _row.fact.units : ""
                    }
                }
            }

            GridLayout {
                columns: 2
                columnSpacing: root._margin
                rowSpacing: root._margin / 2
                visible: root.camera !== null && root.camera.capturesPhotos

                KVXLabel {
                    Layout.preferredWidth: root._labelWidth
                    text: qsTr("Photo Mode")
                }
                KVXComboBox {
                    objectName: "photoModeChoice"
                    Layout.preferredWidth: root._editorWidth
                    model: [qsTr("Single"), qsTr("Time Lapse")]
                    currentIndex: root.camera ? root.camera.photoCaptureMode : 0
                    onActivated: function(index) {
                        root.camera.photoCaptureMode = index
                        currentIndex = Qt.binding(function() { return root.camera ? root.camera.photoCaptureMode : 0 })
                    }
                }

                KVXLabel {
                    visible: root._timeLapse
                    Layout.preferredWidth: root._labelWidth
                    text: qsTr("Photo Interval (seconds)")
                    wrapMode: Text.WordWrap
                }
                RowLayout {
                    visible: root._timeLapse
                    Layout.preferredWidth: root._editorWidth

                    KVXSlider {
                        id: _interval
                        objectName: "photoIntervalSlider"
                        Layout.fillWidth: true
                        from: 1
                        to: 60
                        stepSize: 1
                        snapMode: Slider.SnapAlways
                        value: root.camera ? root.camera.photoLapse : 1
                        onMoved: root.camera.photoLapse = value
                    }
                    // The interval as stored: one left by another station or an earlier version
                    // may lie between whole seconds, and must not read as the next one.
                    KVXLabel {
                        objectName: "photoIntervalValue"
                        text: root.camera ? Number(Number(root.camera.photoLapse).toFixed(1)).toString() : ""
                        Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 4
                    }
                }
            }

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                color: _palette.groupBorder
                visible: root.canReset || _format.visible
            }

            GridLayout {
                columns: 2
                columnSpacing: root._margin
                rowSpacing: root._margin / 2

                KVXLabel {
                    visible: root.canReset
                    Layout.preferredWidth: root._labelWidth
                    text: qsTr("Reset Camera Defaults")
                }
                KVXButton {
                    objectName: "resetCameraButton"
                    visible: root.canReset
                    Layout.preferredWidth: root._editorWidth
                    // Only asks: the confirmation below does the reset.
                    enabled: root._confirming === "" && (!root.camera
                                                         || root.camera.resetState !== MavlinkCameraControl.RESET_SENT)
                    text: qsTr("Reset...")
                    onClicked: root._confirming = "reset"
                }
                KVXLabel {
                    objectName: "cameraResetStatus"
                    Layout.columnSpan: 2
                    Layout.fillWidth: true
                    wrapMode: Text.WordWrap
                    visible: root.canReset && root.camera !== null
                             && root.camera.resetState !== MavlinkCameraControl.RESET_NONE
                    color: root.camera && root.camera.resetState === MavlinkCameraControl.RESET_REFUSED
                           ? _palette.colorRed : _palette.text
                    text: {
                        if (!root.camera) {
                            return ""
                        }
                        switch (root.camera.resetState) {
                        case MavlinkCameraControl.RESET_SENT: return qsTr("Reset sent to the camera, waiting for its answer")
                        case MavlinkCameraControl.RESET_DONE: return qsTr("The camera reset all its settings")
                        case MavlinkCameraControl.RESET_REFUSED: return qsTr("The camera refused the reset")
                        }
                        return ""
                    }
                }

                KVXLabel {
                    visible: _format.visible
                    Layout.preferredWidth: root._labelWidth
                    text: qsTr("Storage")
                }
                KVXButton {
                    id: _format
                    objectName: "formatStorageButton"
                    visible: root.camera !== null && root.camera.storageStatus !== MavlinkCameraControl.STORAGE_NOT_SUPPORTED
                    Layout.preferredWidth: root._editorWidth
                    text: qsTr("Format")
                    onClicked: root._confirming = "format"
                }
            }

            // The confirmation of the action asked for, in place, so that nothing else covers the panel.
            ColumnLayout {
                objectName: "cameraConfirmation"
                visible: root._confirming !== ""
                Layout.fillWidth: true
                spacing: root._margin / 2

                KVXLabel {
                    objectName: "cameraConfirmationText"
                    Layout.fillWidth: true
                    wrapMode: Text.WordWrap
                    color: _palette.warningText
                    text: root._confirming === "reset" ? qsTr("Confirm resetting all settings?")
                                                       : qsTr("Confirm erasing all files?")
                }
                RowLayout {
                    spacing: root._margin

                    KVXButton {
                        objectName: "cameraConfirmButton"
                        primary: true
                        text: root._confirming === "reset" ? qsTr("Reset All Settings") : qsTr("Format")
                        onClicked: {
                            if (root._confirming === "reset") {
                                root.camera.resetSettings()
                            } else {
                                root.camera.formatCard()
                            }
                            root._confirming = ""
                        }
                    }
                    KVXButton {
                        objectName: "cameraCancelButton"
                        text: qsTr("Cancel")
                        onClicked: root._confirming = ""
                    }
                }
            }
        }
    }
}
