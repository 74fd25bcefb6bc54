import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects

import Korvane.Controls
import Korvane.Palette
import Korvane.ScreenTools

// A vertical strip of buttons, one per visible action of the model: icon over a short text. A button
// whose action has a drop panel opens it beside the strip instead of triggering the action.
Rectangle {
    id: _root

    property ToolStripActionList model
    property real maxHeight: parent ? parent.height : 0
    readonly property real _buttonSize: ScreenTools.defaultFontPixelWidth * 9

    width: _buttonSize + ScreenTools.defaultFontPixelWidth
    height: Math.min(maxHeight, _column.implicitHeight + ScreenTools.defaultFontPixelWidth)
    radius: ScreenTools.defaultFontPixelWidth / 2
    color: _palette.toolbarBackground
    border.color: _palette.groupBorder

    KVXPalette {
        id: _palette
    }

    function closeDropPanel() {
        _dropPanel.close()
    }

    // Opens the drop panel of the action beside its button, as a click on it would.
    function openDropPanel(action) {
        for (var i = 0; i < _buttons.count; i++) {
            var button = _buttons.itemAt(i)
            if (button && button._action === action && action.dropPanelComponent) {
                _dropPanel.show(button, action)
                return true
            }
        }
        return false
    }

    Flickable {
        anchors.fill: parent
        anchors.margins: ScreenTools.defaultFontPixelWidth / 2
        contentHeight: _column.implicitHeight
        clip: true

        Column {
            id: _column
            spacing: ScreenTools.defaultFontPixelWidth / 2

            Repeater {
                id: _buttons
                model: _root.model ? _root.model.model : []

                Rectangle {
                    id: _button
                    readonly property var _action: modelData
                    readonly property bool _highlighted: _mouse.pressed || _action.checked
                    // The theme's text colour on the strip (dark on the light theme's white), white on
                    // the orange highlight.
                    readonly property color _foreground: _highlighted ? "#ffffff" : _buttonPalette.text
                    readonly property color _secondColor: _palette.colorGreen
                    readonly property bool _fullColor: _action.fullColorIcon
                    readonly property bool _biColor: _action.biColorIcon
                    visible: _action.visible
                    width: _root._buttonSize
                    height: visible ? _content.implicitHeight + ScreenTools.defaultFontPixelHeight * 0.6 : 0
                    radius: ScreenTools.defaultFontPixelWidth / 2
                    color: _highlighted ? _palette.mapButtonHighlight
                                        : (_mouse.containsMouse ? _palette.toolStripHoverColor : "transparent")

                    KVXPalette {
                        id: _buttonPalette
                        colorGroupEnabled: _button._action.enabled
                    }

                    ColumnLayout {
                        id: _content
                        anchors.centerIn: parent
                        width: parent.width - ScreenTools.defaultFontPixelWidth
                        spacing: 0

                        Item {
                            Layout.alignment: Qt.AlignHCenter
                            implicitWidth: ScreenTools.defaultFontPixelHeight * 2
                            implicitHeight: implicitWidth
                            // Where nothing can tint them (the software renderer) the white icons sit
                            // on a dark disc wherever the strip itself is light.
                            Rectangle {
                                objectName: "toolStripIconBacking"
                                anchors.centerIn: parent
                                width: parent.width * 1.1
                                height: width
                                radius: width / 2
                                visible: !_tint.visible && !_button._fullColor
                                         && _root.color.hslLightness > 0.5
                                color: "#585858"
                                opacity: _icon.opacity
                            }
                            Image {
                                id: _icon
                                objectName: "toolStripIcon"
                                anchors.fill: parent
                                // Shown as drawn (white) where the scene graph has no shader effects,
                                // and a full-colour icon always in its own colours.
                                visible: !_tint.visible
                                opacity: _button._action.enabled ? 1 : 0.4
                                source: _button._action.showAlternateIcon ? _button._action.alternateIconSource
                                                                          : _button._action.iconSource
                                sourceSize.height: height
                                fillMode: Image.PreserveAspectFit
                            }
                            // The icons are drawn white; tinted with the text so they read on either theme.
                            ColorOverlay {
                                id: _tint
                                objectName: "toolStripIconTint"
                                anchors.fill: parent
                                visible: GraphicsInfo.api !== GraphicsInfo.Software && !_button._fullColor
                                opacity: _icon.opacity
                                source: _icon
                                color: _button._foreground
                            }
                            // A bi-colour action's second part: its alternate icon over the first, in
                            // the second colour.
                            Image {
                                id: _secondIcon
                                objectName: "toolStripIconOverlay"
                                anchors.fill: parent
                                visible: _button._biColor && !_secondTint.visible
                                opacity: _icon.opacity
                                source: _button._biColor ? _button._action.alternateIconSource : ""
                                sourceSize.height: height
                                fillMode: Image.PreserveAspectFit
                            }
                            ColorOverlay {
                                id: _secondTint
                                objectName: "toolStripIconOverlayTint"
                                anchors.fill: parent
                                visible: _button._biColor && GraphicsInfo.api !== GraphicsInfo.Software
                                opacity: _icon.opacity
                                source: _secondIcon
                                color: _button._secondColor
                            }
                        }
                        Text {
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignHCenter
                            text: _button._action.text
                            wrapMode: Text.WordWrap
                            font.family: ScreenTools.normalFontFamily
                            font.pointSize: ScreenTools.smallFontPointSize
                            color: _button._foreground
                        }
                    }

                    MouseArea {
                        id: _mouse
                        anchors.fill: parent
                        hoverEnabled: !ScreenTools.isMobile
                        enabled: _button._action.enabled
                        onClicked: {
                            var action = _button._action
                            if (action.dropPanelComponent) {
                                _dropPanel.show(_button, action)
                            } else {
                                if (action.checkable) {
                                    action.checked = !action.checked
                                }
                                action.triggered(_button)
                            }
                        }
                    }
                }
            }
        }
    }

    Popup {
        id: _dropPanel
        property var _action: null
        padding: ScreenTools.defaultFontPixelWidth
        background: Rectangle {
            color: _palette.window
            border.color: _palette.groupBorder
            radius: ScreenTools.defaultFontPixelWidth / 2
        }
        onClosed: {
            if (_action) {
                _action.checked = false
                _action = null
            }
            _loader.sourceComponent = undefined
        }
        function show(button, action) {
            _action = action
            action.checked = true
            var point = button.mapToItem(_root, 0, 0)
            x = _root.width + ScreenTools.defaultFontPixelWidth / 2
            y = point.y
            _loader.sourceComponent = action.dropPanelComponent
            open()
        }
        contentItem: Loader {
            id: _loader
        }
    }
}
