import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts

import Korvane
import Korvane.AppSettings
import Korvane.Controllers
import Korvane.Controls
import Korvane.FactControls
import Korvane.KVXMapEngineManager
import Korvane.ScreenTools

SettingsPage {
    id: root

    readonly property var _mapEngine: Korvane.mapEngineManager
    readonly property var _flightMapSettings: Korvane.settingsManager.flightMapSettings
    readonly property var _mapsSettings: Korvane.settingsManager.mapsSettings
    readonly property var _appSettings: Korvane.settingsManager.appSettings
    readonly property var _providers: _mapEngine.mapProviderList
    readonly property var _mapTypes: _mapEngine.mapTypeList(_flightMapSettings.mapProvider.rawValue)

    readonly property bool _actionRunning: _mapEngine.importAction === KVXMapEngineManager.ActionImporting
                                           || _mapEngine.importAction === KVXMapEngineManager.ActionExporting

    // Loaded once: a reload would restart the downloads that are running.
    Component.onCompleted: {
        if (_mapEngine.tileSets.count === 0) {
            _mapEngine.loadTileSets()
        }
    }

    // Tile set files have no folder of their own: the dialog starts in the application's save folder,
    // set at each opening since the dialog's own navigation replaces what a binding gave it.
    function _browse(exporting) {
        _fileDialog.exporting = exporting
        var folder = _appSettings.savePath.rawValue
        if (folder !== "" && _fileController.fileExists(folder)) {
            // The platform's way: a "#" in a folder's name would cut it short in a URL made by hand.
            _fileDialog.currentFolder = _fileController.folderUrl(folder)
        }
        _fileDialog.open()
    }

    // A typed name gets the tile set ending, as a name chosen in the dialog does; a bare name goes
    // into the save folder, where the dialog starts.
    function _exportFile(typed) {
        var slash = typed.lastIndexOf("/")
        var folder = slash >= 0 ? typed.substring(0, slash) : _appSettings.savePath.rawValue
        var name = slash >= 0 ? typed.substring(slash + 1) : typed
        return _fileController.fullyQualifiedFilename(folder, name, ["*." + _appSettings.tilesetFileExtension])
    }

    // The other sets the replacing import drops, by name.
    function _setsReplaced() {
        var names = []
        for (var i = 0; i < _mapEngine.tileSets.count; i++) {
            var set = _mapEngine.tileSets.get(i)
            if (!set.defaultSet) {
                names.push(set.name)
            }
        }
        return names
    }

    function _import() {
        if (!_mapEngine.importReplace) {
            _mapEngine.importSets(_importPath.text)
            return
        }
        var names = _setsReplaced()
        _replaceQuestion.text = names.length > 0
                ? qsTr("Replacing the cache deletes the tiles the map view cached and these offline sets: %1. Import and replace them?").arg(names.join(", "))
                : qsTr("Replacing the cache deletes the tiles the map view cached. Import and replace them?")
        _replaceQuestion.open()
    }

    function _actionText() {
        switch (_mapEngine.importAction) {
        case KVXMapEngineManager.ActionImporting:
            return qsTr("Importing: %1%").arg(_mapEngine.actionProgress)
        case KVXMapEngineManager.ActionExporting:
            return qsTr("Exporting: %1%").arg(_mapEngine.actionProgress)
        case KVXMapEngineManager.ActionDone:
            return qsTr("Done")
        }
        return ""
    }

    Connections {
        target: _mapEngine
        function onErrorMessageChanged() {
            // Cleared when an import or export starts, so that the same refusal shows again.
            if (_mapEngine.errorMessage === "") {
                return
            }
            _error.text = _mapEngine.errorMessage
            _error.open()
        }
    }

    KVXMessageDialog {
        id: _error
        title: qsTr("Offline Maps")
        destroyOnClose: false
        parent: Overlay.overlay
    }

    KVXFileDialogController {
        id: _fileController
    }

    KVXMessageDialog {
        id: _replaceQuestion
        objectName: "replaceCacheQuestion"
        title: qsTr("Replace the Cache")
        destroyOnClose: false
        parent: Overlay.overlay
        buttons: Dialog.Yes | Dialog.Cancel
        acceptFunction: function() { _mapEngine.importSets(_importPath.text) }
    }

    // The operator may still type the path; the dialog only fills the row's field.
    KVXFileDialog {
        id: _fileDialog

        property bool exporting: true

        objectName: "tileSetFileDialog"
        title: exporting ? qsTr("Export Tile Sets") : qsTr("Import Tile Sets")
        fileMode: exporting ? FileDialog.SaveFile : FileDialog.OpenFile
        defaultSuffix: _appSettings.tilesetFileExtension
        nameFilters: [qsTr("Tile Set Files (*.%1)").arg(_appSettings.tilesetFileExtension), qsTr("All Files (*)")]
        onAccepted: {
            var path = _fileController.urlToLocalFile(selectedFile)
            if (exporting) {
                _exportPath.text = path
            } else {
                _importPath.text = path
            }
        }
    }

    OfflineMapEditor {
        id: _editor
        objectName: "offlineMapEditor"
    }

    SettingsGroupLayout {
        Layout.fillWidth: true
        heading: qsTr("Map")

        RowLayout {
            Layout.fillWidth: true

            KVXLabel {
                Layout.fillWidth: true
                text: qsTr("Provider")
            }

            KVXComboBox {
                sizeToContents: true
                model: root._providers
                currentIndex: Math.max(0, root._providers.indexOf(_flightMapSettings.mapProvider.rawValue))
                onActivated: function(index) {
                    var provider = root._providers[index]
                    _flightMapSettings.mapProvider.rawValue = provider
                    var types = _mapEngine.mapTypeList(provider)
                    if (types.length > 0) {
                        _flightMapSettings.mapType.rawValue = types[0]
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true

            KVXLabel {
                Layout.fillWidth: true
                text: qsTr("Type")
            }

            KVXComboBox {
                sizeToContents: true
                model: root._mapTypes
                currentIndex: Math.max(0, root._mapTypes.indexOf(_flightMapSettings.mapType.rawValue))
                onActivated: function(index) { _flightMapSettings.mapType.rawValue = root._mapTypes[index] }
            }
        }

        RowLayout {
            Layout.fillWidth: true

            KVXLabel {
                Layout.fillWidth: true
                text: qsTr("Elevation Provider")
            }

            KVXComboBox {
                sizeToContents: true
                model: _mapEngine.elevationProviderList
                currentIndex: Math.max(0, _mapEngine.elevationProviderList.indexOf(
                                           _flightMapSettings.elevationMapProvider.rawValue))
                onActivated: function(index) {
                    _flightMapSettings.elevationMapProvider.rawValue = _mapEngine.elevationProviderList[index]
                }
            }
        }
    }

    SettingsGroupLayout {
        Layout.fillWidth: true
        heading: qsTr("Offline Maps")
        headingDescription: qsTr("Download map tiles for use when offline")

        Repeater {
            model: _mapEngine.tileSets

            OfflineTileSetRow {
                Layout.fillWidth: true
                tileSet: object
            }
        }

        KVXLabel {
            objectName: "tileSetsListNote"
            Layout.fillWidth: true
            visible: _mapEngine.tileSets.count === 0
            wrapMode: Text.WordWrap
            text: _mapEngine.tileSetsUnavailable
                  ? qsTr("The offline tile sets cannot be shown: the tile cache cannot be read.")
                  : qsTr("Loading the offline tile sets")
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: ScreenTools.defaultFontPixelWidth

            KVXButton {
                objectName: "addNewSetButton"
                text: qsTr("Add New Set")
                onClicked: _editor.open()
            }
            Item { Layout.fillWidth: true }
            KVXButton {
                text: qsTr("Select All")
                onClicked: _mapEngine.selectAll()
            }
            KVXButton {
                text: qsTr("Select None")
                enabled: _mapEngine.selectedCount > 0
                onClicked: _mapEngine.selectNone()
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: ScreenTools.defaultFontPixelWidth
            visible: Korvane.corePlugin.options.showOfflineMapExport

            // Both rows' fields start at one edge.
            KVXLabel {
                id: _exportLabel
                Layout.preferredWidth: Math.max(implicitWidth, _importLabel.implicitWidth)
                text: qsTr("Export to")
            }
            KVXTextField {
                id: _exportPath
                objectName: "exportPathField"
                Layout.fillWidth: true
                placeholderText: qsTr("File for the selected sets")
            }
            KVXButton {
                objectName: "exportBrowseButton"
                text: qsTr("Browse")
                onClicked: root._browse(true)
            }
            KVXButton {
                objectName: "exportButton"
                text: qsTr("Export")
                enabled: _mapEngine.selectedCount > 0 && _exportPath.text !== "" && !root._actionRunning
                onClicked: {
                    _exportPath.text = root._exportFile(_exportPath.text)
                    _mapEngine.exportSets(_exportPath.text)
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: ScreenTools.defaultFontPixelWidth
            visible: Korvane.corePlugin.options.showOfflineMapImport

            KVXLabel {
                id: _importLabel
                Layout.preferredWidth: Math.max(implicitWidth, _exportLabel.implicitWidth)
                text: qsTr("Import from")
            }
            KVXTextField {
                id: _importPath
                objectName: "importPathField"
                Layout.fillWidth: true
                placeholderText: qsTr("Exported tile set file")
            }
            KVXButton {
                objectName: "importBrowseButton"
                text: qsTr("Browse")
                onClicked: root._browse(false)
            }
            KVXCheckBox {
                objectName: "replaceCacheBox"
                text: qsTr("Replace the cache")
                checked: _mapEngine.importReplace
                onClicked: _mapEngine.importReplace = checked
            }
            KVXButton {
                objectName: "importButton"
                text: qsTr("Import")
                enabled: _importPath.text !== "" && !root._actionRunning
                onClicked: root._import()
            }
        }

        KVXLabel {
            Layout.fillWidth: true
            visible: _mapEngine.importAction !== KVXMapEngineManager.ActionNone
            text: root._actionText()
        }
    }

    SettingsGroupLayout {
        Layout.fillWidth: true
        heading: qsTr("Tokens")
        headingDescription: qsTr("Allows access to additional providers")

        LabelledFactTextField {
            Layout.fillWidth: true
            label: qsTr("Mapbox")
            fact: _appSettings.mapboxToken
            visible: fact.visible
        }

        LabelledFactTextField {
            Layout.fillWidth: true
            label: qsTr("Esri")
            fact: _appSettings.esriToken
            visible: fact.visible
        }

        LabelledFactTextField {
            Layout.fillWidth: true
            label: qsTr("VWorld")
            fact: _appSettings.vworldToken
            visible: fact.visible
        }

        LabelledFactTextField {
            Layout.fillWidth: true
            label: qsTr("LINZ")
            fact: _appSettings.linzToken
            visible: fact.visible
        }
    }

    SettingsGroupLayout {
        Layout.fillWidth: true
        heading: qsTr("Mapbox Login")

        LabelledFactTextField {
            Layout.fillWidth: true
            label: qsTr("Account")
            fact: _appSettings.mapboxAccount
            visible: fact.visible
        }

        LabelledFactTextField {
            Layout.fillWidth: true
            label: qsTr("Map Style")
            fact: _appSettings.mapboxStyle
            visible: fact.visible
        }
    }

    SettingsGroupLayout {
        Layout.fillWidth: true
        heading: qsTr("Custom Map URL")
        headingDescription: qsTr("URL with {x} {y} {z} or {zoom} substitutions")

        LabelledFactTextField {
            Layout.fillWidth: true
            label: qsTr("Server URL")
            fact: _appSettings.customURL
            visible: fact.visible
            textFieldPreferredWidth: ScreenTools.defaultFontPixelWidth * 40
        }
    }

    SettingsGroupLayout {
        Layout.fillWidth: true
        heading: qsTr("Tile Cache")

        LabelledFactTextField {
            Layout.fillWidth: true
            fact: _mapsSettings.maxCacheDiskSize
            visible: fact.visible
        }

        LabelledFactTextField {
            Layout.fillWidth: true
            fact: _mapsSettings.maxCacheMemorySize
            visible: fact.visible
        }
    }
}
