import QtQuick
import QtQuick.Layouts

import Korvane.Controllers
import Korvane.Palette
import Korvane.ScreenTools

// The radio setup page's channel monitor: one row per reported channel, a bar over 800 to 2200 us
// with a centre mark and an indicator at the channel's last value.
Item {
    id: _root

    property real barWidth: ScreenTools.defaultFontPixelWidth * 30

    implicitWidth: _layout.implicitWidth
    implicitHeight: _layout.implicitHeight

    readonly property int _minValue: 800
    readonly property int _maxValue: 2200

    KVXPalette {
        id: _palette
    }

    RCChannelMonitorController {
        id: _controller
        onChannelRCValueChanged: (channel, rcValue) => {
            if (channel < _channels.count) {
                _channels.itemAt(channel).rcValue = rcValue
            }
        }
    }

    ColumnLayout {
        id: _layout
        spacing: ScreenTools.defaultFontPixelHeight / 2

        KVXLabel {
            text: qsTr("Channel Monitor")
            font.pointSize: ScreenTools.mediumFontPointSize
        }

        KVXLabel {
            visible: _controller.channelCount === 0
            text: qsTr("No channels reported yet")
            color: _palette.warningText
        }

        Repeater {
            id: _channels
            model: _controller.channelCount

            RowLayout {
                property int rcValue: 1500
                spacing: ScreenTools.defaultFontPixelWidth

                KVXLabel {
                    Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 3
                    horizontalAlignment: Text.AlignRight
                    text: index + 1
                }

                Item {
                    Layout.preferredWidth: _root.barWidth
                    Layout.preferredHeight: ScreenTools.defaultFontPixelHeight

                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width
                        height: parent.height / 2
                        radius: height / 2
                        color: _palette.windowShade
                        border.color: _palette.groupBorder
                    }
                    Rectangle {
                        x: (1500 - _root._minValue) / (_root._maxValue - _root._minValue) * parent.width - width / 2
                        width: 2
                        height: parent.height
                        color: _palette.text
                    }
                    Rectangle {
                        readonly property real _fraction: Math.max(0, Math.min(1,
                            (rcValue - _root._minValue) / (_root._maxValue - _root._minValue)))
                        x: _fraction * parent.width - width / 2
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.height
                        height: width
                        radius: width / 2
                        color: _palette.buttonHighlight
                        border.color: _palette.text
                    }
                }

                KVXLabel {
                    Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 6
                    text: rcValue
                }
            }
        }
    }
}
