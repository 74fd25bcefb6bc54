import QtQuick
import QtQuick.Layouts

import Korvane
import Korvane.AutoPilotPlugin
import Korvane.Controls
import Korvane.Palette
import Korvane.ScreenTools

// One value per battery group of the vehicle ("battery0", "battery1", ...), as percentage, voltage or
// both (BatteryIndicator "valueDisplay"); a battery reported OK is green above "threshold1",
// yellow-green above "threshold2" and yellow below. Without a battery the bar shows "--".
IndicatorButton {
    id: root

    // A firmware's own settings shown at the end of the drop-down (its indicator page extends this one).
    property Component expandedPage: null

    readonly property var _vehicle: Korvane.multiVehicleManager.activeVehicle
    // The vehicle's setup page for these settings, once its components are known.
    readonly property bool configureAvailable: _vehicle !== null && _vehicle.autopilotPlugin !== null
                                               && Korvane.multiVehicleManager.parameterReadyVehicleAvailable
                                               && _vehicle.autopilotPlugin.knownVehicleComponentAvailable(AutoPilotPlugin.KnownPowerVehicleComponent)
    readonly property var _settings: Korvane.settingsManager.batteryIndicatorSettings
    // In battery id order, as the vehicle keeps them: the group names come sorted as text, which
    // would put "battery10" before "battery2" and colour the indicator from the wrong battery.
    readonly property var batteries: {
        var ids = []
        var names = _vehicle ? _vehicle.factGroupNames : []
        for (var i = 0; i < names.length; i++) {
            var match = /^battery([0-9]+)$/.exec(names[i])
            if (match) {
                ids.push(Number(match[1]))
            }
        }
        ids.sort(function(a, b) { return a - b })
        return ids.map(function(id) { return _vehicle.getFactGroup("battery" + id) })
    }

    function batteryText(battery) {
        var percent = FactValueText.number(battery, "percentRemaining")
        var voltage = FactValueText.number(battery, "voltage")
        var percentText = isNaN(percent) ? FactValueText.missing : Math.round(percent) + "%"
        var voltageText = isNaN(voltage) ? FactValueText.missing : voltage.toFixed(1) + " V"
        switch (root._settings.valueDisplay.rawValue) {
        case 1: return voltageText
        case 2: return percentText + " " + voltageText
        default: return percentText
        }
    }

    // The typed whole number, capped before it becomes an int (a long row of digits would wrap), or
    // NaN: parseInt alone reads "" and "abc" as NaN, which reaches the setting as 0.
    function typedThreshold(text) {
        return /^\s*[0-9]+\s*$/.test(text) ? Math.min(parseInt(text), 1000) : NaN
    }

    // How urgent a battery's state is, from 0 (nothing known) to 5 (critical or worse); the colours of
    // _urgencyColors in that order.
    function batteryUrgency(battery) {
        var state = FactValueText.number(battery, "chargeState")
        var percent = FactValueText.number(battery, "percentRemaining")
        switch (state) {
        case 2: return 4                          // low
        case 3: case 4: case 5: case 6: return 5  // critical, emergency, failed, unhealthy
        }
        if ((state === 1 || !(state > 0)) && !isNaN(percent)) {
            if (percent > root._settings.threshold1.rawValue) {
                return 1
            }
            return percent > root._settings.threshold2.rawValue ? 2 : 3
        }
        return 0
    }
    readonly property var _urgencyColors: [_palette.text, _palette.colorGreen, _palette.colorYellowGreen,
        _palette.colorYellow, _palette.colorOrange, _palette.colorRed]

    function batteryColor(battery) {
        return _urgencyColors[batteryUrgency(battery)]
    }

    // The battery that needs the operator most: the icon takes its colour, so a low second battery
    // is not hidden behind a full first one.
    readonly property int _worstUrgency: {
        var worst = 0
        for (var i = 0; i < batteries.length; i++) {
            worst = Math.max(worst, batteryUrgency(batteries[i]))
        }
        return worst
    }

    objectName: "batteryIndicator"
    iconSource: "qrc:/InstrumentValueIcons/battery.svg"
    text: {
        if (batteries.length === 0) {
            return FactValueText.missing
        }
        var texts = []
        for (var i = 0; i < batteries.length; i++) {
            texts.push(batteryText(batteries[i]))
        }
        return texts.join("  ")
    }
    // Each battery's value in its own colour.
    styledText: {
        if (batteries.length < 2) {
            return ""
        }
        var parts = []
        for (var i = 0; i < batteries.length; i++) {
            parts.push("<font color=\"" + batteryColor(batteries[i]) + "\">" + batteryText(batteries[i]) + "</font>")
        }
        return parts.join("&nbsp;&nbsp;")
    }
    textColor: batteries.length > 0 ? batteryColor(batteries[0]) : _palette.text
    iconColor: _urgencyColors[_worstUrgency]
    onClicked: _popup.show()

    KVXPalette {
        id: _palette
    }

    ToolIndicatorPopup {
        id: _popup
        objectName: "batteryPopup"
        indicator: root
        title: qsTr("Battery Status")

        // Batteries come only from BATTERY_STATUS (a charge in SYS_STATUS alone makes none): said as such,
        // so a vehicle that reports its charge elsewhere is not read as having no battery.
        KVXLabel {
            objectName: "noBatteryText"
            Layout.maximumWidth: ScreenTools.defaultFontPixelWidth * 40
            visible: root.batteries.length === 0
            wrapMode: Text.WordWrap
            text: root._vehicle ? qsTr("The vehicle sends no BATTERY_STATUS, so no battery is shown here.")
                                : qsTr("No battery reported")
        }

        Repeater {
            model: root.batteries

            IndicatorValueGrid {
                rows: [
                    { label: root.batteries.length > 1 ? qsTr("Battery %1").arg(FactValueText.text(modelData, "id", false)) : qsTr("Battery"),
                      value: FactValueText.text(modelData, "chargeState", false) },
                    { label: qsTr("Remaining"), value: FactValueText.text(modelData, "percentRemaining", true) },
                    { label: qsTr("Voltage"), value: FactValueText.text(modelData, "voltage", true) },
                    { label: qsTr("Consumed"), value: FactValueText.text(modelData, "mahConsumed", true) },
                ]
            }
        }

        GridLayout {
            columns: 2
            columnSpacing: ScreenTools.defaultFontPixelWidth
            KVXLabel { text: qsTr("Value") }
            KVXComboBox {
                objectName: "batteryValueDisplay"
                model: root._settings.valueDisplay.enumStrings
                currentIndex: root._settings.valueDisplay.enumIndex
                onActivated: (index) => root._settings.valueDisplay.enumIndex = index
            }
            KVXLabel { text: qsTr("Threshold 1 (%)") }
            KVXTextField {
                objectName: "batteryThreshold1"
                text: root._settings.threshold1.valueString
                // The setting keeps its thresholds apart and in range: the field shows the value
                // kept, also when that did not change and so would not update the binding. A field
                // left empty, or holding no number, keeps the threshold.
                onEditingFinished: {
                    var value = root.typedThreshold(text)
                    if (!isNaN(value)) {
                        root._settings.setThreshold1(value)
                    }
                    text = Qt.binding(function() { return root._settings.threshold1.valueString })
                }
            }
            KVXLabel { text: qsTr("Threshold 2 (%)") }
            KVXTextField {
                objectName: "batteryThreshold2"
                text: root._settings.threshold2.valueString
                // The setting keeps its thresholds apart and in range: the field shows the value
                // kept, also when that did not change and so would not update the binding. A field
                // left empty, or holding no number, keeps the threshold.
                onEditingFinished: {
                    var value = root.typedThreshold(text)
                    if (!isNaN(value)) {
                        root._settings.setThreshold2(value)
                    }
                    text = Qt.binding(function() { return root._settings.threshold2.valueString })
                }
            }
        }

        KVXButton {
            objectName: "batteryConfigure"
            Layout.alignment: Qt.AlignRight
            visible: root.configureAvailable
            text: qsTr("Configure")
            onClicked: {
                _popup.close()
                mainWindow.showKnownVehicleComponentConfig(AutoPilotPlugin.KnownPowerVehicleComponent)
            }
        }

        Loader {
            objectName: "batteryExpandedPage"
            Layout.fillWidth: true
            active: root.expandedPage !== null && _popup.opened
            visible: active
            sourceComponent: root.expandedPage
        }
    }
}
