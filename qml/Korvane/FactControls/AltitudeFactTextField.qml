import QtQuick

import Korvane

// A fact text field that also names the altitude mode after the units.
FactTextField {
    property int altitudeMode: Korvane.AltitudeModeNone

    showHelp: true
    extraUnitsLabel: Korvane.altitudeModeExtraUnits(altitudeMode)
}
