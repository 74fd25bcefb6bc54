pragma Singleton

import QtQuick
import QtQuick.Window

import Korvane
import Korvane.ScreenToolsController

// The sizes every view takes its measures from: fonts, the unit of length and control sizes, so the
// interface scales with the font size setting and the screen's pixel density.
Item {
    id: _screenTools

    readonly property bool isAndroid: ScreenToolsController.isAndroid
    readonly property bool isiOS: ScreenToolsController.isiOS
    readonly property bool isMobile: ScreenToolsController.isMobile
    readonly property bool isFakeMobile: ScreenToolsController.fakeMobile
    readonly property bool isWindows: ScreenToolsController.isWindows
    readonly property bool isDebug: ScreenToolsController.isDebug
    readonly property bool isMac: ScreenToolsController.isMacOS
    readonly property bool isLinux: ScreenToolsController.isLinux
    readonly property bool isSerialAvailable: ScreenToolsController.isSerialAvailable

    readonly property string normalFontFamily: ScreenToolsController.normalFontFamily
    readonly property string fixedFontFamily: ScreenToolsController.fixedFontFamily

    property real defaultFontPointSize: 10
    property real platformFontPointSize: 10
    readonly property real smallFontPointRatio: 0.75
    readonly property real mediumFontPointRatio: 1.25
    readonly property real largeFontPointRatio: 1.5
    property real smallFontPointSize: defaultFontPointSize * smallFontPointRatio
    property real mediumFontPointSize: defaultFontPointSize * mediumFontPointRatio
    property real largeFontPointSize: defaultFontPointSize * largeFontPointRatio

    property real defaultFontPixelHeight: 10
    property real defaultFontPixelWidth: 10
    property real smallFontPixelHeight: defaultFontPixelHeight * smallFontPointRatio
    property real smallFontPixelWidth: defaultFontPixelWidth * smallFontPointRatio
    property real mediumFontPixelHeight: defaultFontPixelHeight * mediumFontPointRatio
    property real mediumFontPixelWidth: defaultFontPixelWidth * mediumFontPointRatio
    property real largeFontPixelHeight: defaultFontPixelHeight * largeFontPointRatio
    property real largeFontPixelWidth: defaultFontPixelWidth * largeFontPointRatio
    property real defaultFontDescent: ScreenToolsController.defaultFontDescent(defaultFontPointSize)

    readonly property real realPixelDensity: {
        var density = Korvane.corePlugin.options.devicePixelDensity
        return density !== 0 ? density : Screen.pixelDensity
    }
    readonly property real screenWidth: isFakeMobile ? 731 : Screen.width
    readonly property real screenHeight: isFakeMobile ? 411 : Screen.height
    readonly property bool isTinyScreen: (screenWidth / realPixelDensity) < 120
    readonly property bool isShortScreen: (screenHeight / realPixelDensity) < 120
                                          || (isMobile && (screenHeight / screenWidth) < 0.6)
    readonly property bool isHugeScreen: (screenWidth / realPixelDensity) >= (23.5 * 25.4)

    readonly property real minTouchMillimeters: 5
    property real minTouchPixels: 0
    property real toolbarHeight: 0

    readonly property real implicitButtonWidth: Math.round(defaultFontPixelWidth * (isMobile ? 7.0 : 5.0))
    readonly property real implicitButtonHeight: Math.round(defaultFontPixelHeight * (isMobile ? 2.0 : 1.6))
    readonly property real implicitCheckBoxHeight: Math.round(defaultFontPixelHeight * (isMobile ? 1.2 : 1.0))
    readonly property real implicitRadioButtonHeight: implicitCheckBoxHeight
    readonly property real implicitTextFieldWidth: defaultFontPixelWidth * 13
    readonly property real implicitTextFieldHeight: Math.round(defaultFontPixelHeight * (isMobile ? 2.0 : 1.6))
    readonly property real implicitComboBoxHeight: Math.round(defaultFontPixelHeight * (isMobile ? 2.0 : 1.6))
    readonly property real implicitComboBoxWidth: Math.round(defaultFontPixelWidth * (isMobile ? 7.0 : 5.0))
    readonly property real comboBoxPadding: defaultFontPixelWidth
    readonly property real implicitSliderHeight: isMobile ? Math.max(defaultFontPixelHeight, minTouchPixels)
                                                          : defaultFontPixelHeight
    readonly property real buttonBorderRadius: defaultFontPixelWidth / 2
    readonly property real checkBoxIndicatorSize: 2 * Math.floor(defaultFontPixelHeight * (isMobile ? 1.5 : 1.0) / 2) + 1
    readonly property real radioButtonIndicatorSize: checkBoxIndicatorSize
    readonly property real defaultDialogControlSpacing: defaultFontPixelHeight / 2

    function mouseX() { return ScreenToolsController.mouseX() }
    function mouseY() { return ScreenToolsController.mouseY() }

    function _evenRound(value) { return Math.round(value / 2) * 2 }

    function _setBasePointSize(pointSize) {
        _textMeasure.font.pointSize = pointSize
        defaultFontPointSize = pointSize
        defaultFontPixelHeight = _evenRound(_textMeasure.contentHeight)
        defaultFontPixelWidth = _evenRound(_textMeasure.contentWidth)
        var touch = Math.round(minTouchMillimeters * realPixelDensity)
        minTouchPixels = touch > screenHeight * 0.15 ? defaultFontPixelHeight * 3 : touch
        toolbarHeight = defaultFontPixelHeight * 3 * Korvane.corePlugin.options.toolbarHeightMultiplier
    }

    property var _appFontPointSize: Korvane.settingsManager.appSettings.appFontPointSize

    Text {
        id: _defaultFontText
        visible: false
    }

    Text {
        id: _textMeasure
        text: "X"
        visible: false
        font.family: normalFontFamily
    }

    Connections {
        target: _appFontPointSize
        function onValueChanged() { _screenTools._setBasePointSize(_appFontPointSize.value) }
    }

    onRealPixelDensityChanged: _setBasePointSize(defaultFontPointSize)

    Component.onCompleted: {
        if (isMobile) {
            platformFontPointSize = isiOS ? (screenWidth < 570 ? 12 : 14)
                                          : ((screenWidth / realPixelDensity) < 120 ? 11 : 14)
        } else {
            platformFontPointSize = _defaultFontText.font.pointSize
        }
        var base = _appFontPointSize.value
        if (base < _appFontPointSize.min || base > _appFontPointSize.max) {
            base = platformFontPointSize
            _appFontPointSize.value = base
        }
        _setBasePointSize(base)
    }
}
