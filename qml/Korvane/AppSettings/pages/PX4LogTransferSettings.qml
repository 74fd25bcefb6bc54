import QtQuick
import QtQuick.Layouts

import Korvane.AppSettings
import Korvane.Controls
import Korvane.ScreenTools

// The PX4 log transfer options come with vehicle log streaming.
SettingsPage {
    SettingsGroupLayout {
        Layout.fillWidth: true
        heading: qsTr("PX4 Log Transfer")

        KVXLabel {
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            text: qsTr("Log transfer options are available once a vehicle streams its logs.")
        }
    }
}
