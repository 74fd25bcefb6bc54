import QtQuick
import QtQuick.Window

import Korvane.FactSystem

// Opens the editor of a parameter a "param://" link names, on the active vehicle. Made anew for each
// link, so that it takes the vehicle active now; a name the vehicle lacks is reported to the
// operator by the controller instead.
QtObject {
    id: root

    // An item of the window the editor dialog opens in.
    property Item host: null

    readonly property string scheme: "param://"

    property Component _factPanelComponent: Component {
        FactPanelController { }
    }

    function isParameterLink(link) {
        return link.startsWith(scheme)
    }

    function openLink(link) {
        if (isParameterLink(link)) {
            open(link.substring(scheme.length))
        }
    }

    function open(parameterName) {
        const panel = _factPanelComponent.createObject(root)
        const fact = panel.getParameterFact(-1, parameterName, true)
        panel.destroy()
        if (!fact) {
            return null
        }
        // In the window's content, which the dialog sizes itself by (a tool bar button is too narrow).
        const window = host ? host.Window.window : null
        const component = Qt.createComponent("qrc:/qml/Korvane/Controls/ParameterEditorDialog.qml")
        const dialog = component.createObject(window ? window.contentItem : host,
                                              { objectName: "parameterEditorDialog", fact: fact, title: parameterName })
        dialog.open()
        return dialog
    }
}
