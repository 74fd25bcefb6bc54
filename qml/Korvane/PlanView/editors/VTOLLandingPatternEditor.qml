import QtQuick

// The VTOL landing editor.
LandingPatternEditor {
    fixedWing: false
}
