import QtQuick

// A fixed-wing glide-slope landing on the plan map.
LandingPatternMapVisual {
    fixedWing: true
}
