import QtQuick

// A VTOL landing on the plan map.
LandingPatternMapVisual {
    landingLabel: qsTr("V")
}
