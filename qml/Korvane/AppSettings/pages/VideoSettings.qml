import QtQuick
import QtQuick.Layouts

import Korvane
import Korvane.AppSettings
import Korvane.Controls
import Korvane.FactControls
import Korvane.ScreenTools

SettingsPage {
    readonly property var _videoSettings: Korvane.settingsManager.videoSettings
    readonly property var _videoManager: Korvane.videoManager
    readonly property string _source: _videoSettings.videoSource.rawValue
    readonly property bool _disabled: _source === _videoSettings.disabledVideoSource
    readonly property bool _autoConfigured: _videoManager.autoStreamConfigured
    readonly property bool _streamSource: _videoManager.isStreamSource && !_autoConfigured
    readonly property bool _isRtsp: _source === _videoSettings.rtspVideoSource
    readonly property bool _isTcp: _source === _videoSettings.tcpVideoSource
    readonly property bool _isUdp: _source === _videoSettings.udp264VideoSource
                                   || _source === _videoSettings.udp265VideoSource
                                   || _source === _videoSettings.mpegtsVideoSource

    SettingsGroupLayout {
        Layout.fillWidth: true
        heading: qsTr("Video Source")
        headingDescription: _autoConfigured ? qsTr("Mavlink camera stream is automatically configured") : ""
        enabled: !_autoConfigured

        LabelledFactComboBox {
            Layout.fillWidth: true
            label: qsTr("Source")
            fact: _videoSettings.videoSource
            indexModel: false
            visible: fact.visible
        }
    }

    SettingsGroupLayout {
        Layout.fillWidth: true
        heading: qsTr("Connection")
        visible: !_disabled && _streamSource

        LabelledFactTextField {
            Layout.fillWidth: true
            label: qsTr("RTSP URL")
            fact: _videoSettings.rtspUrl
            visible: _isRtsp && fact.visible
        }

        LabelledFactTextField {
            Layout.fillWidth: true
            label: qsTr("TCP URL")
            fact: _videoSettings.tcpUrl
            visible: _isTcp && fact.visible
        }

        LabelledFactTextField {
            Layout.fillWidth: true
            label: qsTr("UDP Port")
            fact: _videoSettings.udpPort
            visible: _isUdp && fact.visible
        }
    }

    SettingsGroupLayout {
        Layout.fillWidth: true
        heading: qsTr("Settings")
        visible: !_disabled

        LabelledFactTextField {
            Layout.fillWidth: true
            label: qsTr("Aspect Ratio")
            fact: _videoSettings.aspectRatio
            visible: _streamSource && fact.visible
        }

        FactCheckBoxSlider {
            Layout.fillWidth: true
            text: qsTr("Stop recording when disarmed")
            fact: _videoSettings.disableWhenDisarmed
            visible: _streamSource && fact.visible
        }

        FactCheckBoxSlider {
            Layout.fillWidth: true
            text: qsTr("Low Latency Mode")
            fact: _videoSettings.lowLatencyMode
            visible: _streamSource && _videoManager.gstreamerEnabled && fact.visible
        }

        LabelledFactComboBox {
            Layout.fillWidth: true
            label: qsTr("Video decode priority")
            fact: _videoSettings.forceVideoDecoder
            indexModel: false
            visible: fact.visible
        }
    }

    SettingsGroupLayout {
        Layout.fillWidth: true
        heading: qsTr("Local Video Storage")

        LabelledFactComboBox {
            Layout.fillWidth: true
            label: qsTr("Record File Format")
            fact: _videoSettings.recordingFormat
            visible: fact.visible
        }

        FactCheckBoxSlider {
            id: _storageLimit
            Layout.fillWidth: true
            text: qsTr("Auto-Delete Saved Recordings")
            fact: _videoSettings.enableStorageLimit
            visible: fact.visible
        }

        LabelledFactTextField {
            Layout.fillWidth: true
            label: qsTr("Max Storage Usage")
            fact: _videoSettings.maxVideoSize
            visible: fact.visible
            enabled: _storageLimit.checked
        }
    }
}
