import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Korvane
import Korvane.Controls
import Korvane.FactControls
import Korvane.Palette
import Korvane.ScreenTools

// The drop-down of the GPS indicators: the active vehicle's GPS, the ground station's RTK base
// while it is connected, and (expanded) the base station's settings.
ColumnLayout {
    id: root

    // The active vehicle, or null.
    property var vehicle: null
    property bool expanded: false

    readonly property var _gps: FactValueText.subGroup(vehicle, "gps")
    // The vehicle's second receiver, shown once it has reported (GPS2_RAW).
    readonly property var _gps2: FactValueText.subGroup(vehicle, "gps2")
    readonly property bool _gps2Reported: !!vehicle && !!_gps2 && _gps2.telemetryAvailable
    readonly property var _rtk: Korvane.gpsRtk
    readonly property bool _rtkConnected: FactValueText.number(_rtk, "connected") > 0
    readonly property var _rtkSettings: Korvane.settingsManager ? Korvane.settingsManager.rtkSettings : null
    readonly property var _autoConnect: Korvane.settingsManager ? Korvane.settingsManager.autoConnectSettings : null
    readonly property bool _useFixedPosition: _rtkSettings ? _rtkSettings.useFixedBasePosition.rawValue === true : false
    readonly property bool _baseValid: FactValueText.number(_rtk, "valid") > 0
    readonly property real _sliderWidth: ScreenTools.defaultFontPixelWidth * 40

    spacing: ScreenTools.defaultFontPixelHeight / 2

    function _gpsText(name, withUnits, none, group) {
        var text = FactValueText.text(group === undefined ? root._gps : group, name, withUnits)
        return text === FactValueText.missing ? none : text
    }

    KVXPalette {
        id: _palette
    }

    component SectionTitle: KVXLabel {
        font.bold: true
        Layout.topMargin: ScreenTools.defaultFontPixelHeight / 4
    }

    // A setting's slider with its label and its value.
    component SettingSlider: ColumnLayout {
        id: _setting
        property string label
        property var fact: null
        property real majorTick: 1
        objectName: fact ? "rtkSlider_" + fact.name : ""
        visible: fact ? fact.visible : false
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            KVXLabel { text: _setting.label; Layout.fillWidth: true }
            KVXLabel { text: _setting.fact ? _setting.fact.valueString + " " + _setting.fact.units : "" }
        }
        KVXSlider {
            Layout.preferredWidth: root._sliderWidth
            from: _setting.fact ? _setting.fact.min : 0
            to: _setting.fact ? _setting.fact.max : 1
            stepSize: _setting.fact ? _setting.fact.increment : 0
            value: _setting.fact ? _setting.fact.value : 0
            tickmarksEnabled: true
            // Tick marks on the major ticks; the value keeps the fact's own increment.
            tickInterval: _setting.majorTick
            onMoved: {
                if (_setting.fact) {
                    _setting.fact.value = value
                }
            }
        }
    }

    SectionTitle {
        visible: root.vehicle
        text: qsTr("Vehicle GPS Status")
    }
    IndicatorValueGrid {
        visible: root.vehicle
        rows: [
            { label: qsTr("Satellites"), value: root._gpsText("count", false, qsTr("N/A")) },
            { label: qsTr("GPS Lock"), value: root._gpsText("lock", false, qsTr("N/A")) },
            { label: qsTr("HDOP"), value: root._gpsText("hdop", false, "--.--") },
            { label: qsTr("VDOP"), value: root._gpsText("vdop", false, "--.--") },
            { label: qsTr("Course Over Ground"), value: root._gpsText("courseOverGround", true, "--.--") },
        ]
    }
    KVXLabel {
        objectName: "gps2Title"
        visible: root._gps2Reported
        text: qsTr("Second GPS")
        font.italic: true
    }
    IndicatorValueGrid {
        objectName: "gps2Values"
        visible: root._gps2Reported
        rows: [
            { label: qsTr("Satellites"), value: root._gpsText("count", false, qsTr("N/A"), root._gps2) },
            { label: qsTr("GPS Lock"), value: root._gpsText("lock", false, qsTr("N/A"), root._gps2) },
            { label: qsTr("HDOP"), value: root._gpsText("hdop", false, "--.--", root._gps2) },
        ]
    }

    SectionTitle {
        visible: root._rtkConnected
        text: qsTr("RTK GPS Status")
    }
    KVXLabel {
        objectName: "rtkState"
        visible: root._rtkConnected
        text: FactValueText.number(root._rtk, "active") > 0 ? qsTr("Survey-in Active") : qsTr("RTK Streaming")
    }
    IndicatorValueGrid {
        visible: root._rtkConnected
        rows: {
            var list = [
                { label: qsTr("Satellites"), value: FactValueText.text(root._rtk, "numSatellites", false) },
                { label: qsTr("Duration"), value: FactValueText.text(root._rtk, "currentDuration", false) + " " + qsTr("s") },
            ]
            var accuracy = FactValueText.fact(root._rtk, "currentAccuracy")
            if (FactValueText.number(root._rtk, "currentAccuracy") > 0) {
                list.push({ label: root._baseValid ? qsTr("Accuracy") : qsTr("Current Accuracy"),
                            value: accuracy.valueString + " " + Korvane.unitsConversion.appSettingsHorizontalDistanceUnitsString })
            }
            return list
        }
    }

    KVXButton {
        objectName: "rtkSettingsToggle"
        text: root.expanded ? qsTr("Hide RTK GPS Settings") : qsTr("RTK GPS Settings")
        visible: !!root._rtkSettings
        onClicked: root.expanded = !root.expanded
    }

    ColumnLayout {
        objectName: "rtkSettings"
        visible: root.expanded && !!root._rtkSettings
        spacing: ScreenTools.defaultFontPixelHeight / 4
        Layout.fillWidth: true

        SectionTitle {
            text: qsTr("RTK GPS Settings")
        }

        FactCheckBoxSlider {
            objectName: "rtkAutoConnect"
            Layout.fillWidth: true
            text: qsTr("AutoConnect")
            fact: root._autoConnect ? root._autoConnect.autoConnectRTKGPS : null
            visible: fact ? fact.visible : false
        }

        ButtonGroup {
            id: _baseMode
        }
        RowLayout {
            visible: root._rtkSettings ? root._rtkSettings.useFixedBasePosition.visible : false
            spacing: ScreenTools.defaultFontPixelWidth * 2
            KVXRadioButton {
                objectName: "rtkSurveyIn"
                text: qsTr("Survey-In")
                ButtonGroup.group: _baseMode
                checked: !root._useFixedPosition
                onClicked: root._rtkSettings.useFixedBasePosition.rawValue = false
            }
            KVXRadioButton {
                objectName: "rtkSpecifyPosition"
                text: qsTr("Specify position")
                ButtonGroup.group: _baseMode
                checked: root._useFixedPosition
                onClicked: root._rtkSettings.useFixedBasePosition.rawValue = true
            }
        }

        SettingSlider {
            visible: !root._useFixedPosition && fact && fact.visible
            label: qsTr("Accuracy (u-blox only)")
            fact: root._rtkSettings ? root._rtkSettings.surveyInAccuracyLimit : null
            majorTick: 0.1
        }
        SettingSlider {
            visible: !root._useFixedPosition && fact && fact.visible
            label: qsTr("Min Duration")
            fact: root._rtkSettings ? root._rtkSettings.surveyInMinObservationDuration : null
            majorTick: 10
        }

        Repeater {
            model: root._useFixedPosition && root._rtkSettings
                   ? [ root._rtkSettings.fixedBasePositionLatitude, root._rtkSettings.fixedBasePositionLongitude,
                       root._rtkSettings.fixedBasePositionAltitude, root._rtkSettings.fixedBasePositionAccuracy ]
                   : []
            LabelledFactTextField {
                Layout.fillWidth: true
                fact: modelData
                visible: modelData.visible
                textFieldPreferredWidth: ScreenTools.defaultFontPixelWidth * 18
            }
        }

        RowLayout {
            visible: root._useFixedPosition
            Layout.fillWidth: true
            spacing: ScreenTools.defaultFontPixelWidth * 2
            KVXLabel {
                text: qsTr("Current Base Position")
                Layout.fillWidth: true
            }
            KVXButton {
                objectName: "rtkSaveBasePosition"
                text: enabled ? qsTr("Save") : qsTr("Not Yet Valid")
                enabled: root._baseValid
                onClicked: {
                    root._rtkSettings.fixedBasePositionLatitude.rawValue = root._rtk.currentLatitude.rawValue
                    root._rtkSettings.fixedBasePositionLongitude.rawValue = root._rtk.currentLongitude.rawValue
                    root._rtkSettings.fixedBasePositionAltitude.rawValue = root._rtk.currentAltitude.rawValue
                    root._rtkSettings.fixedBasePositionAccuracy.rawValue = root._rtk.currentAccuracy.rawValue
                }
            }
        }
    }
}
