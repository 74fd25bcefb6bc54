import QtQuick

// The fixed-wing landing editor.
LandingPatternEditor {
    fixedWing: true
}
