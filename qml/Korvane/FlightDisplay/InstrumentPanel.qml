import QtQuick

import Korvane

// The instrument panel of the Fly view: the face named by FlyView "instrumentQmlFile". A face that
// does not load is reported once and the default face shown instead.
Loader {
    id: root

    property var vehicle: null

    readonly property string defaultInstrument: "qrc:/qml/VerticalCompassAttitude.qml"
    readonly property string requestedInstrument: Korvane.settingsManager.flyViewSettings.instrumentQmlFile.rawValue
    // The face shown: the requested one or, when that failed, the default.
    property string shownInstrument: ""

    objectName: "instrumentPanel"

    function _load() {
        var component = Qt.createComponent(requestedInstrument)
        var shown = requestedInstrument
        if (component.status !== Component.Ready) {
            console.warn("Instrument panel", requestedInstrument, "could not be loaded, showing the default:",
                         component.errorString().trim())
            component = Qt.createComponent(defaultInstrument)
            shown = defaultInstrument
        }
        shownInstrument = shown
        sourceComponent = component
    }

    onRequestedInstrumentChanged: _load()
    Component.onCompleted: _load()
    onLoaded: item.vehicle = Qt.binding(function() { return root.vehicle })
}
