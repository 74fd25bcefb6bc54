import QtQuick

import Korvane.Controls
import Korvane.ScreenTools

// Shows a fact's value with its units and writes what the operator types through the fact's
// validation: an invalid text shows the validation error and the fact keeps its value.
KVXTextField {
    id: control

    property var fact: null

    signal updated

    text: fact ? fact.valueString : ""
    unitsLabel: fact ? fact.units : ""
    showUnits: true
    showHelp: false
    numericValuesOnly: fact ? !fact.typeIsString : false
    // Credentials (tokens, passwords, the signing key) are never shown.
    echoMode: fact && fact.credential ? TextInput.Password : TextInput.Normal

    onEditingFinished: {
        if (!fact) {
            return
        }
        var errorString = fact.validate(text, false /* convertOnly */)
        if (errorString === "") {
            clearValidationError()
            fact.value = text
            control.updated()
        } else {
            showValidationError(errorString, fact.valueString)
        }
    }

    onHelpClicked: {
        var component = Qt.createComponent("qrc:/qml/Korvane/Controls/ParameterEditorDialog.qml")
        if (component.status === Component.Ready) {
            component.createObject(control.Window.window ? control.Window.window.contentItem : control,
                                   { fact: control.fact, title: qsTr("Value Details") }).open()
        }
    }
}
