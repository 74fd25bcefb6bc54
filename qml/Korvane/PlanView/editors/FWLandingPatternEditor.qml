import QtQuick

// The fixed-wing landing editor.
LandingPatternEditor {
    glideSlopeFields: true
}
