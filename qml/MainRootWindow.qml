import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window

import Korvane
import Korvane.AnalyzeView
import Korvane.AppSettings
import Korvane.Controllers
import Korvane.Controls
import Korvane.FlightDisplay
import Korvane.Palette
import Korvane.PlanView
import Korvane.ScreenTools
import Korvane.Toolbar
import Korvane.Video
import Korvane.VehicleSetup

// The main window: the tool bar, the view area and the message dialogs. The application object calls
// _showMessageDialog, showCriticalVehicleMessage, showVehicleConfig and attemptWindowClose and reads
// _forceClose. It opens on the Fly view; the Plan view brings a tool bar of its own, which stands
// in for the main tool bar while it shows.
ApplicationWindow {
    id: mainWindow

    minimumWidth: Math.min(ScreenTools.defaultFontPixelWidth * 100, Screen.width)
    minimumHeight: Math.min(ScreenTools.defaultFontPixelHeight * 40, Screen.height)
    width: Math.min(1280, Screen.width)
    height: Math.min(800, Screen.height)
    visible: true
    title: Korvane.appName
    color: _palette.window

    // True once the close checks have passed; the application then lets the quit through.
    property bool _forceClose: false

    readonly property string _flyView: "fly"
    readonly property string _planView: "plan"
    readonly property string _settingsView: "settings"
    readonly property string _setupView: "setup"
    readonly property string _analyzeView: "analyze"
    // Outlives the Analyze view, which is made only while it shows: a geotagging run goes on to its
    // end when the operator switches views, and the page shows it on return.
    property var geoTagController: GeoTagController { }
    property string _currentView: _flyView

    KVXPalette {
        id: _palette
    }

    // ---- The application object's entry points ----

    function _showMessageDialog(dialogTitle, dialogText) {
        // Nothing covers the first-run prompts: what arrives while they run (the credential store's
        // notice, for one) waits until the last of them has closed.
        if (_currentPrompt || _pendingPrompts.length > 0) {
            _heldMessages = _heldMessages.concat([{ title: dialogTitle, text: dialogText }])
            return
        }
        // One event that reaches here twice (two pages of one vehicle, say) shows once: the same
        // message is not stacked over itself while it is still open.
        var key = dialogTitle + "\n" + dialogText
        if (_openMessageKeys.indexOf(key) >= 0) {
            return
        }
        // One at a time: a second message (the end of an autotune sends two) waits until the first
        // is closed instead of lying over it.
        if (_openMessageDialogs.length > 0) {
            _openMessageKeys = _openMessageKeys.concat([key])
            _queuedMessages = _queuedMessages.concat([{ title: dialogTitle, text: dialogText, key: key }])
            return
        }
        _openMessage(dialogTitle, dialogText, key)
    }

    function _openMessage(dialogTitle, dialogText, key) {
        var dialog = _messageDialogComponent.createObject(mainWindow.contentItem,
                                                          { title: dialogTitle, text: dialogText })
        _openMessageKeys = _openMessageKeys.concat([key])
        _openMessageDialogs = _openMessageDialogs.concat([dialog])
        dialog.closed.connect(function() {
            var keys = _openMessageKeys.slice()
            keys.splice(keys.indexOf(key), 1)
            _openMessageKeys = keys
            var dialogs = _openMessageDialogs.slice()
            dialogs.splice(dialogs.indexOf(dialog), 1)
            _openMessageDialogs = dialogs
            if (_openMessageDialogs.length === 0 && _queuedMessages.length > 0) {
                var next = _queuedMessages[0]
                _queuedMessages = _queuedMessages.slice(1)
                var queuedKeys = _openMessageKeys.slice()
                queuedKeys.splice(queuedKeys.indexOf(next.key), 1)
                _openMessageKeys = queuedKeys
                _openMessage(next.title, next.text, next.key)
            }
        })
        dialog.open()
    }

    property var _openMessageKeys: []
    property var _openMessageDialogs: []
    property var _queuedMessages: []

    // A message still open when the vehicle is armed asks nothing (OK is its only answer) but would
    // stay over the view it is flown from: it goes on as a notice.
    function _openMessagesToNotices() {
        // Those still waiting go the same way, before the closing below would open them.
        var queued = _queuedMessages
        _queuedMessages = []
        for (var q = 0; q < queued.length; q++) {
            var keys = _openMessageKeys.slice()
            keys.splice(keys.indexOf(queued[q].key), 1)
            _openMessageKeys = keys
            showAppNotice(queued[q].text)
        }
        var dialogs = _openMessageDialogs.slice()
        for (var i = 0; i < dialogs.length; i++) {
            var text = dialogs[i].text
            dialogs[i].close()
            showAppNotice(text)
        }
    }

    Connections {
        target: Korvane.multiVehicleManager.activeVehicle
        ignoreUnknownSignals: true
        function onArmedChanged(armed) {
            if (armed) {
                mainWindow._openMessagesToNotices()
            }
        }
    }

    // A notice that asks nothing of the operator: shown near the top of the window, over whatever view,
    // without dimming or blocking it; it goes by itself or when clicked.
    function showAppNotice(noticeText) {
        if (_currentPrompt || _pendingPrompts.length > 0) {
            _heldMessages = _heldMessages.concat([{ notice: true, text: noticeText }])
            return
        }
        if (!_appNotice) {
            _appNotice = _appNoticeComponent.createObject(mainWindow.contentItem)
        }
        _appNotice.show(noticeText)
    }

    property var _appNotice: null

    // A message with the buttons given (Ok by default); acceptFunction runs when it is accepted.
    function showMessageDialog(dialogTitle, dialogText, buttons, acceptFunction) {
        var dialog = _messageDialogComponent.createObject(mainWindow.contentItem, {
            objectName: "messageDialog", title: dialogTitle, text: dialogText,
            buttons: buttons === undefined ? Dialog.Ok : buttons,
            acceptFunction: acceptFunction === undefined ? null : acceptFunction })
        dialog.open()
        return dialog
    }

    // An analysis page in a window of its own; closing the window unloads the page.
    function createrWindowedAnalyzePage(title, source) {
        var window = _analyzePageWindowComponent.createObject(mainWindow, { title: title, pageSource: source })
        window.show()
        return window
    }

    // Nothing is stacked over what the operator looks at: while the popup shows, or the video fills
    // the window, a new critical text opens no popup; the tool bar's message indicator (which lists
    // every text) drops down its list once the popup closes or the video leaves full screen.
    function showCriticalVehicleMessage(message) {
        if (_criticalVehicleMessagePopup.opened) {
            // The open popup collects the texts that arrive while it shows.
            _criticalVehicleMessagePopup.dropMessageIndicator = true
            _criticalVehicleMessagePopup.text += "\n" + message
            return
        }
        if (Korvane.videoManager.fullScreen) {
            // Nothing opens over the full-screen video; the message list drops down when it ends.
            _criticalVehicleMessagePopup.dropMessageIndicator = true
            return
        }
        _criticalVehicleMessagePopup.text = message
        _criticalVehicleMessagePopup.open()
    }

    function _dropMessageIndicator() {
        _criticalVehicleMessagePopup.dropMessageIndicator = false
        var pending = [mainWindow.header]
        while (pending.length > 0) {
            var at = pending.shift()
            if (!at) {
                continue
            }
            if (at.objectName === "messageIndicator") {
                if (at.visible) {
                    at.clicked()
                }
                return
            }
            for (var i = 0; i < at.children.length; i++) {
                pending.push(at.children[i])
            }
        }
    }

    Connections {
        target: Korvane.videoManager
        function onFullScreenChanged() {
            if (!Korvane.videoManager.fullScreen && _criticalVehicleMessagePopup.dropMessageIndicator
                    && !_criticalVehicleMessagePopup.opened) {
                mainWindow._dropMessageIndicator()
            }
        }
    }

    // The setup plug-in asks for it when a vehicle needs setup. It never takes the operator out of the
    // Fly view while a vehicle is armed or more than one is connected: the request may come from a
    // vehicle that is not the one being flown.
    function showVehicleConfig(unused) {
        if (_currentView === _flyView && _flyingOrSeveralVehicles()) {
            return
        }
        showSetupView()
    }

    // An instrument widget's "Configure": the setup page of the active vehicle's component of that
    // kind (AutoPilotPlugin.KnownVehicleComponent).
    function showKnownVehicleComponentConfig(knownVehicleComponent) {
        var vehicle = Korvane.multiVehicleManager.activeVehicle
        var plugin = vehicle ? vehicle.autopilotPlugin : null
        var component = plugin ? plugin.findKnownVehicleComponent(knownVehicleComponent) : null
        if (!component || !allowViewSwitch()) {
            return
        }
        _currentView = _setupView
        _setupViewItem.showVehicleComponentPanel(component)
    }

    // The tool bar's button: the operator's own choice.
    function showSetupView() {
        if (!allowViewSwitch()) {
            return
        }
        _currentView = _setupView
    }

    // The station's own finding, which the vehicle's "Ready To Fly" does not include: the tool bar's
    // setup button carries the summary's red mark while it holds.
    readonly property bool _setupIncomplete: {
        var manager = Korvane.multiVehicleManager
        var vehicle = manager.activeVehicle
        return vehicle !== null && manager.parameterReadyVehicleAvailable && vehicle.autopilotPlugin !== null
            && !vehicle.autopilotPlugin.setupComplete
    }

    function _flyingOrSeveralVehicles() {
        var vehicles = Korvane.multiVehicleManager.vehicles
        if (vehicles.count > 1) {
            return true
        }
        for (var i = 0; i < vehicles.count; i++) {
            if (vehicles.get(i).armed) {
                return true
            }
        }
        return false
    }

    function attemptWindowClose() {
        mainWindow.close()
    }

    // ---- Views ----

    // False while a field with a validation error is being edited, so its text is not lost. The field
    // is remembered apart from the focus: the click on a view or page button has already taken the
    // focus when it asks. A refused switch hands the focus back to the field.
    property Item _lastEditedField: null
    onActiveFocusItemChanged: {
        if (activeFocusItem && activeFocusItem.validationError !== undefined) {
            _lastEditedField = activeFocusItem
        }
    }
    function allowViewSwitch() {
        var field = _lastEditedField
        if (field && field.visible && field.validationError) {
            field.forceActiveFocus()
            return false
        }
        return true
    }

    function showFlyView() {
        if (!allowViewSwitch()) {
            return
        }
        _currentView = _flyView
    }

    function showPlanView() {
        if (!allowViewSwitch()) {
            return
        }
        // The 3D view never stays open behind the plan view.
        _flyViewItem.viewer3D.close()
        _currentView = _planView
    }

    function showAnalyzeTool() {
        if (!allowViewSwitch()) {
            return
        }
        _currentView = _analyzeView
    }

    function showSettingsTool(settingsPage) {
        if (!allowViewSwitch()) {
            return
        }
        _currentView = _settingsView
        if (settingsPage) {
            _appSettingsView.showPage(settingsPage)
        }
    }

    // ---- Closing ----

    // What a close now would lose, in the order asked: the plan being edited, parameter writes the
    // vehicle has not confirmed, the vehicles whose links the close cuts.
    function _closeChecks() {
        var checks = []
        if (_planViewItem.planMasterController.dirty) {
            checks.push({ title: qsTr("Unsaved Plan"),
                          text: qsTr("The plan has changes that are neither saved to a file nor uploaded to the vehicle. Closing loses them.") })
        }
        var vehicles = Korvane.multiVehicleManager.vehicles
        var pendingWrites = false
        var armed = false
        for (var i = 0; i < vehicles.count; i++) {
            var vehicle = vehicles.get(i)
            pendingWrites = pendingWrites || (vehicle.parameterManager !== null && vehicle.parameterManager.pendingWrites)
            armed = armed || vehicle.armed
        }
        if (pendingWrites) {
            checks.push({ title: qsTr("Pending Parameter Writes"),
                          text: qsTr("Parameter changes have not all been confirmed by the vehicle. Closing now may leave them unwritten.") })
        }
        if (armed) {
            checks.push({ title: qsTr("Armed Vehicle"),
                          text: qsTr("A vehicle is armed. Closing cuts its links while it may be flying.") })
        } else if (vehicles.count > 0) {
            checks.push({ title: qsTr("Connected Vehicle"),
                          text: qsTr("A vehicle is connected. Closing disconnects it.") })
        }
        return checks
    }

    // The check being asked, or null. A close by button, quit or signal while one is asked changes
    // nothing: the operator is already being asked.
    property var _closeCheckDialog: null

    // Each check answered OK asks the next; Cancel keeps everything as it was (window, plan, writes,
    // links). Only when none is left do the links go down, the video stop and the quit pass.
    function _askCloseChecks(checks) {
        if (checks.length === 0) {
            _closeChecksPassed()
            return
        }
        var rest = checks.slice(1)
        var dialog = showMessageDialog(checks[0].title, checks[0].text + "\n\n" + qsTr("Close anyway?"),
                                       Dialog.Ok | Dialog.Cancel,
                                       function() { Qt.callLater(mainWindow._askCloseChecks, rest) })
        dialog.objectName = "closeCheckDialog"
        _closeCheckDialog = dialog
        dialog.closed.connect(function() {
            if (mainWindow._closeCheckDialog === dialog) {
                mainWindow._closeCheckDialog = null
            }
        })
    }

    function _closeChecksPassed() {
        Korvane.linkManager.shutdown()
        Korvane.videoManager.stopVideo()
        _forceClose = true
        // Not from inside the close handling that called this.
        Qt.callLater(mainWindow.close)
    }

    onClosing: function(close) {
        if (!_forceClose) {
            close.accepted = false
            if (!_closeCheckDialog) {
                _askCloseChecks(_closeChecks())
            }
        }
    }

    // ---- First-run prompts ----

    property var _pendingPrompts: []
    property var _currentPrompt: null
    property var _heldMessages: []
    readonly property int _heldMessageCount: _heldMessages.length

    function _firstRunPromptClosed() {
        var prompt = _currentPrompt
        _currentPrompt = null
        if (prompt) {
            prompt.destroy()
        }
        Qt.callLater(_showNextFirstRunPrompt)
    }

    function _showNextFirstRunPrompt() {
        while (_pendingPrompts.length > 0 && !_forceClose) {
            var promptId = _pendingPrompts.shift()
            var resource = Korvane.corePlugin.firstRunPromptResource(promptId)
            if (resource === "") {
                continue
            }
            var component = Qt.createComponent("qrc:" + resource)
            if (component.status !== Component.Ready) {
                console.warn("First-run prompt", promptId, component.errorString())
                continue
            }
            _currentPrompt = component.createObject(mainWindow.contentItem, { promptId: promptId })
            _currentPrompt.open()
            return
        }
        var held = _heldMessages
        _heldMessages = []
        for (var i = 0; i < held.length; i++) {
            if (held[i].notice) {
                showAppNotice(held[i].text)
            } else {
                _showMessageDialog(held[i].title, held[i].text)
            }
        }
    }

    // Goes with the window, so a prompt closed while the window is destroyed calls nothing.
    Connections {
        target: mainWindow._currentPrompt
        function onClosed() { mainWindow._firstRunPromptClosed() }
    }

    Component.onCompleted: {
        _pendingPrompts = Korvane.corePlugin.firstRunPromptsToShow()
        Qt.callLater(_showNextFirstRunPrompt)
    }

    // ---- Layout ----

    header: MainToolBar {
        visible: mainWindow._currentView !== mainWindow._planView
        statusText: Korvane.multiVehicleManager.activeVehicleAvailable ? "" : qsTr("Disconnected")
        offlineLinkManager: Korvane.multiVehicleManager.activeVehicleAvailable ? null : Korvane.linkManager
        activeVehicle: Korvane.multiVehicleManager.activeVehicle
        toolButtons: [
            { text: qsTr("Fly"), checked: mainWindow._currentView === mainWindow._flyView,
              action: function() { mainWindow.showFlyView() } },
            { text: qsTr("Plan"), checked: mainWindow._currentView === mainWindow._planView,
              action: function() { mainWindow.showPlanView() } },
            { text: qsTr("Analyze"), checked: mainWindow._currentView === mainWindow._analyzeView,
              visible: Korvane.corePlugin.showAdvancedUI, action: function() { mainWindow.showAnalyzeTool() } },
            { text: qsTr("Vehicle Setup"), checked: mainWindow._currentView === mainWindow._setupView,
              warning: mainWindow._setupIncomplete, action: function() { mainWindow.showSetupView() } },
            { text: qsTr("Application Settings"), checked: mainWindow._currentView === mainWindow._settingsView,
              action: function() { mainWindow.showSettingsTool() } },
        ]
    }

    footer: LogReplayStatusBar {
        linkManager: Korvane.linkManager
        activeVehicle: Korvane.multiVehicleManager.activeVehicle
        showSetting: Korvane.settingsManager.flyViewSettings.showLogReplayStatusBar
        telemetrySavePath: Korvane.settingsManager.appSettings.telemetrySavePath
        telemetryFileExtension: Korvane.settingsManager.appSettings.telemetryFileExtension
    }

    Item {
        id: _viewArea
        anchors.fill: parent

        FlyView {
            id: _flyViewItem
            anchors.fill: parent
            visible: mainWindow._currentView === mainWindow._flyView
        }

        // Both video streams over the Fly view, until the Fly view shows them itself; in full
        // screen over the whole view area.
        VideoArea {
            id: _videoArea
            objectName: "videoArea"

            readonly property bool _full: Korvane.videoManager.fullScreen

            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: _full ? 0 : ScreenTools.defaultFontPixelWidth
            width: _full ? parent.width : Math.min(parent.width / 4, ScreenTools.defaultFontPixelWidth * 50)
            height: _full ? parent.height : width * 9 / 16
            z: _full ? 1 : 0
            visible: _flyViewItem.visible
        }

        // The camera's photo and video control, above the video. Where it would reach up into the Fly
        // view's right column (instruments, terrain data, collision switch), it sits beside the column.
        PhotoVideoControl {
            objectName: "photoVideoControl"
            readonly property real _clearance: ScreenTools.defaultFontPixelWidth
            readonly property bool _besideColumn: !Korvane.videoManager.fullScreen
                && _videoArea.y - height - _clearance < _flyViewItem.rightColumnBottom + _clearance
            anchors.right: parent.right
            anchors.bottom: Korvane.videoManager.fullScreen ? parent.bottom : _videoArea.top
            anchors.margins: ScreenTools.defaultFontPixelWidth
            anchors.rightMargin: _besideColumn ? parent.width - _flyViewItem.rightColumnLeft + _clearance : _clearance
            z: 2
            visible: _flyViewItem.visible && activeVehicle !== null && (_hasCamera || videoManager.hasVideo)
        }

        PlanView {
            id: _planViewItem
            objectName: "planView"
            anchors.fill: parent
            visible: mainWindow._currentView === mainWindow._planView
            exitPlanView: function() { mainWindow.showFlyView() }
            showMessageDialog: mainWindow.showMessageDialog
            allowViewSwitch: mainWindow.allowViewSwitch
        }

        SetupView {
            id: _setupViewItem
            objectName: "setupView"
            anchors.fill: parent
            visible: mainWindow._currentView === mainWindow._setupView
            allowViewSwitch: mainWindow.allowViewSwitch
        }

        // Made while it shows, as a drawer would be: its pages live as long as they are selected.
        Loader {
            id: _analyzeViewLoader
            objectName: "analyzeViewLoader"
            anchors.fill: parent
            active: mainWindow._currentView === mainWindow._analyzeView
            visible: active
            sourceComponent: AnalyzeView {
                createWindowedPage: mainWindow.createrWindowedAnalyzePage
                geoController: mainWindow.geoTagController
            }
        }

        AppSettings {
            id: _appSettingsView
            anchors.fill: parent
            visible: mainWindow._currentView === mainWindow._settingsView
            allowViewSwitch: mainWindow.allowViewSwitch
        }
    }

    Component {
        id: _messageDialogComponent

        KVXMessageDialog { }
    }

    Component {
        id: _analyzePageWindowComponent

        Window {
            id: _pageWindow

            property string pageSource

            width: ScreenTools.defaultFontPixelWidth * 100
            height: ScreenTools.defaultFontPixelHeight * 40
            color: _palette.window
            visible: false
            onClosing: {
                _pageWindow.visible = false
                _pageWindowLoader.source = ""
                _pageWindow.destroy()
            }

            Loader {
                id: _pageWindowLoader
                objectName: "poppedPageLoader"
                anchors.fill: parent
                source: _pageWindow.pageSource
                onLoaded: item.popped = true
            }
        }
    }

    Component {
        id: _appNoticeComponent

        Popup {
            id: _appNoticePopup
            objectName: "appNotice"

            property alias text: _appNoticeText.text

            // A notice that comes while another shows joins it.
            function show(noticeText) {
                text = opened && text !== noticeText ? text + "\n\n" + noticeText : noticeText
                open()
                _appNoticeTimer.restart()
            }

            // At the top of the view area, clear of the telemetry bar and the dialogs' centre; on the
            // Fly view below its banners (the pre-arm error, a confirmation asked), which it would hide.
            x: parent ? (parent.width - width) / 2 : 0
            y: ScreenTools.defaultFontPixelHeight / 2
               + (_flyViewItem.visible ? _viewArea.y + _flyViewItem.y + _flyViewItem.topBannersBottom : 0)
            width: Math.min(mainWindow.width * 0.8, ScreenTools.defaultFontPixelWidth * 90)
            // Sized by the text: with the click area beside it the content has no size of its own.
            contentHeight: _appNoticeText.implicitHeight
            modal: false
            dim: false
            focus: false
            closePolicy: Popup.NoAutoClose
            padding: ScreenTools.defaultFontPixelWidth

            background: Rectangle {
                color: _palette.windowShade
                border.color: _palette.groupBorder
                radius: ScreenTools.defaultFontPixelWidth / 2
            }

            KVXLabel {
                id: _appNoticeText
                width: parent.width
                wrapMode: Text.WordWrap
                color: _palette.text

                MouseArea {
                    anchors.fill: parent
                    onClicked: _appNoticePopup.close()
                }
            }

            Timer {
                id: _appNoticeTimer
                interval: 15000
                onTriggered: _appNoticePopup.close()
            }
        }
    }

    Popup {
        id: _criticalVehicleMessagePopup
        objectName: "criticalVehicleMessagePopup"

        property alias text: _criticalVehicleMessageText.text
        property bool dropMessageIndicator: false

        x: (mainWindow.width - width) / 2
        y: ScreenTools.defaultFontPixelHeight
        width: Math.min(mainWindow.width * 0.6, ScreenTools.defaultFontPixelWidth * 80)
        modal: false
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onClosed: {
            if (dropMessageIndicator) {
                mainWindow._dropMessageIndicator()
            }
        }

        background: Rectangle {
            color: _palette.alertBackground
            border.color: _palette.alertBorder
            radius: ScreenTools.defaultFontPixelWidth / 2
        }

        KVXLabel {
            id: _criticalVehicleMessageText
            width: parent.width
            wrapMode: Text.WordWrap
            color: _palette.alertText
        }
    }
}
