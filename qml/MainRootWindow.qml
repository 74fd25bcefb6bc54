import QtQuick
import QtQuick.Window

Window {
    id: mainWindow
    width: 1280
    height: 800
    visible: true
    title: "Talvenko"

    Text {
        anchors.centerIn: parent
        text: qsTr("Waiting for a vehicle connection")
    }
}
