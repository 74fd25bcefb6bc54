import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Korvane
import Korvane.Controllers
import Korvane.Controls
import Korvane.Palette
import Korvane.ScreenTools

// The MAVLink console page: the vehicle's shell output with the command being typed after it, in
// one text area. Only the part after the output can be edited; Enter sends it, Up and Down browse
// the history. The output is rebuilt at most every 30 ms, and not while the operator has scrolled
// up to read older lines.
AnalyzePage {
    id: root

    pageName: qsTr("MAVLink Console")
    pageDescription: qsTr("Provides a connection to the vehicle's system shell.")
    allowPopout: true

    property var consoleController: MAVLinkConsoleController { }

    pageComponent: Component {
        ColumnLayout {
            id: _page

            KVXPalette {
                id: _palette
            }

            // Characters of the output part at the start of the area.
            property int _outputLength: 0

            function _atBottom() {
                return _flickable.contentHeight <= _flickable.height
                        || _flickable.contentY >= _flickable.contentHeight - _flickable.height - 2
            }

            function _scrollToBottom() {
                _flickable.contentY = Math.max(0, _flickable.contentHeight - _flickable.height)
            }

            function _typedCommand() {
                return _text.getText(_outputLength, _text.length)
            }

            function _refreshOutput() {
                if (!_atBottom()) {
                    _refreshTimer.restart()
                    return
                }
                var command = _typedCommand()
                var offset = _text.cursorPosition - _outputLength
                _text.text = root.consoleController.text
                _outputLength = _text.length
                _text.insert(_text.length, command)
                _scrollToBottom()
                _text.cursorPosition = offset >= 0 && offset <= command.length ? _outputLength + offset : _text.length
            }

            function _replaceCommand(command) {
                _text.remove(_outputLength, _text.length)
                _text.insert(_outputLength, command)
                _text.cursorPosition = _text.length
            }

            function _sendTyped() {
                var command = _typedCommand()
                _text.remove(_outputLength, _text.length)
                root.consoleController.sendCommand(command)
            }

            function _paste() {
                var k = Math.max(0, _text.cursorPosition - _outputLength)
                var command = _typedCommand()
                var before = command.substring(0, k)
                var after = command.substring(k)
                var rest = root.consoleController.handleClipboard(before)
                _text.remove(_outputLength, _text.length)
                _text.insert(_outputLength, rest + after)
                _text.cursorPosition = _outputLength + rest.length
            }

            // Keys that neither type nor move the cursor into the editable part.
            function _isNavigationKey(event) {
                var keys = [Qt.Key_Escape, Qt.Key_Insert, Qt.Key_Pause, Qt.Key_Print, Qt.Key_SysReq, Qt.Key_Clear,
                            Qt.Key_Home, Qt.Key_End, Qt.Key_Left, Qt.Key_Up, Qt.Key_Right, Qt.Key_Down,
                            Qt.Key_PageUp, Qt.Key_PageDown, Qt.Key_Shift, Qt.Key_Control, Qt.Key_Meta, Qt.Key_Alt,
                            Qt.Key_AltGr, Qt.Key_CapsLock, Qt.Key_NumLock, Qt.Key_ScrollLock, Qt.Key_Super_L,
                            Qt.Key_Super_R, Qt.Key_Menu, Qt.Key_Hyper_L, Qt.Key_Hyper_R, Qt.Key_Direction_L,
                            Qt.Key_Direction_R]
                return keys.indexOf(event.key) >= 0 || event.matches(StandardKey.Copy)
            }

            function handleKey(event) {
                if (event.key === Qt.Key_Tab || event.matches(StandardKey.Cut)) {
                    event.accepted = true
                    return
                }
                if (!_isNavigationKey(event)) {
                    _scrollToBottom()
                    if (_text.selectionStart < _outputLength && _text.selectionStart !== _text.selectionEnd) {
                        _text.select(_outputLength, Math.max(_outputLength, _text.selectionEnd))
                    } else if (_text.cursorPosition < _outputLength) {
                        _text.cursorPosition = _text.length
                    }
                }
                if (event.matches(StandardKey.Paste)) {
                    _paste()
                    event.accepted = true
                } else if (event.key === Qt.Key_Left && _text.cursorPosition <= _outputLength) {
                    event.accepted = true
                } else if (event.key === Qt.Key_Backspace && _text.cursorPosition <= _outputLength
                           && _text.selectionStart === _text.selectionEnd) {
                    event.accepted = true
                } else if (event.key === Qt.Key_Enter || event.key === Qt.Key_Return) {
                    _sendTyped()
                    event.accepted = true
                } else if (event.key === Qt.Key_Up) {
                    _replaceCommand(root.consoleController.historyUp(_typedCommand()))
                    event.accepted = true
                } else if (event.key === Qt.Key_Down) {
                    _replaceCommand(root.consoleController.historyDown(_typedCommand()))
                    event.accepted = true
                }
            }

            Timer {
                id: _refreshTimer
                objectName: "consoleRefreshTimer"
                interval: 30
                repeat: false
                onTriggered: _page._refreshOutput()
            }

            Connections {
                target: root.consoleController
                function onDataChanged() {
                    if (!_refreshTimer.running) {
                        _refreshTimer.start()
                    }
                }
            }

            Rectangle {
                Layout.fillWidth: true
                Layout.fillHeight: true
                color: _palette.windowShade

                // A click in the margin still gives the console the keyboard, with the cursor after the prompt.
                MouseArea {
                    objectName: "consoleArea"
                    anchors.fill: parent
                    enabled: !_text.readOnly
                    onPressed: {
                        _text.forceActiveFocus()
                        _text.cursorPosition = _text.length
                    }
                }

                Flickable {
                    id: _flickable
                    anchors.fill: parent
                    anchors.margins: ScreenTools.defaultFontPixelWidth / 2
                    contentWidth: width
                    contentHeight: _text.height
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar { }

                    TextEdit {
                        id: _text
                        objectName: "consoleText"
                        width: _flickable.width
                        // Down to the bottom of the area, so a click below the last row lands in the text.
                        height: Math.max(implicitHeight, _flickable.height)
                        textFormat: TextEdit.RichText
                        wrapMode: TextEdit.WrapAtWordBoundaryOrAnywhere
                        readOnly: ScreenTools.isMobile
                        selectByMouse: true
                        persistentSelection: true
                        font.family: ScreenTools.fixedFontFamily
                        font.pointSize: ScreenTools.defaultFontPointSize
                        color: _palette.text
                        selectionColor: _palette.text
                        selectedTextColor: _palette.windowShade
                        text: "> "
                        focus: !ScreenTools.isMobile

                        Keys.onPressed: function(event) { _page.handleKey(event) }

                        Component.onCompleted: {
                            _page._outputLength = length
                            cursorPosition = length
                            // Shown, the console has the keyboard: the page button that opened it
                            // took the focus on its press.
                            if (!ScreenTools.isMobile) {
                                forceActiveFocus()
                            }
                        }
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                visible: ScreenTools.isMobile

                KVXTextField {
                    id: _mobileInput
                    objectName: "mobileInput"
                    Layout.fillWidth: true
                    placeholderText: qsTr("Enter Commands here...")
                    onAccepted: _mobileSend.clicked()
                }

                KVXButton {
                    id: _mobileSend
                    text: qsTr("Send")
                    onClicked: {
                        root.consoleController.sendCommand(_mobileInput.text)
                        _mobileInput.text = ""
                        _page._scrollToBottom()
                    }
                }
            }
        }
    }
}
