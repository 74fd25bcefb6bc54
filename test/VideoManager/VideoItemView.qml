import QtQuick
import org.freedesktop.gstreamer.Qt6GLVideoItem

Rectangle {
    color: "black"

    GstGLQt6VideoItem {
        objectName: "video"
        anchors.fill: parent
    }
}
