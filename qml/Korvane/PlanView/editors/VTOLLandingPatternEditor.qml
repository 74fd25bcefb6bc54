import QtQuick

// The VTOL landing editor.
LandingPatternEditor {
    glideSlopeFields: false
}
