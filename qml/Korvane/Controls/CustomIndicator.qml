import QtQuick

// The place a custom build puts an indicator of its own; the standard product shows nothing here.
Item {
    objectName: "customIndicator"
    // Read by the tool bar, which leaves the indicator out while it is false.
    readonly property bool showIndicator: false
    visible: showIndicator
    implicitWidth: 0
    implicitHeight: 0
}
