import QtQuick

// A VTOL landing on the plan map.
LandingPatternMapVisual {
    fixedWing: false
}
