#pragma once

// The QML front of offline maps: the tile sets stored in the tile cache, the estimate of the tiles
// an area needs over a zoom range, the creation of a map set (and its elevation set) with its
// download, and deleting, renaming, selecting, exporting and importing sets. Every database step is
// a task of the cache worker; the manager turns the answers into properties and signals.
//
// Threading: GUI thread only; instance() may be called from any thread.

#include "KVXMapTask.h"
#include "KVXTileSet.h"

#include <QtCore/QObject>
#include <QtCore/QStringList>

class KVXCachedTileSet;
class QmlObjectListModel;

Q_MOC_INCLUDE("QmlObjectListModel.h")
Q_MOC_INCLUDE("KVXCachedTileSet.h")

class KVXMapEngineManager : public QObject
{
    Q_OBJECT

    Q_PROPERTY(bool fetchElevation READ fetchElevation WRITE setFetchElevation NOTIFY fetchElevationChanged)
    Q_PROPERTY(bool importReplace READ importReplace WRITE setImportReplace NOTIFY importReplaceChanged)
    Q_PROPERTY(ImportAction importAction READ importAction WRITE setImportAction NOTIFY importActionChanged)
    Q_PROPERTY(int actionProgress READ actionProgress NOTIFY actionProgressChanged)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectedCountChanged)
    Q_PROPERTY(QmlObjectListModel* tileSets READ tileSets NOTIFY tileSetsChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged)
    // The last list could not be read (the tile cache did not open, or its sets do not read): the
    // list stays empty until the next load.
    Q_PROPERTY(bool tileSetsUnavailable READ tileSetsUnavailable NOTIFY tileSetsUnavailableChanged)
    Q_PROPERTY(QString tileCountStr READ tileCountStr NOTIFY tileCountChanged)
    Q_PROPERTY(QString tileSizeStr READ tileSizeStr NOTIFY tileSizeChanged)
    Q_PROPERTY(QStringList mapList READ mapList CONSTANT)
    Q_PROPERTY(QStringList mapProviderList READ mapProviderList CONSTANT)
    Q_PROPERTY(QStringList elevationProviderList READ elevationProviderList CONSTANT)
    Q_PROPERTY(quint64 tileCount READ tileCount NOTIFY tileCountChanged)
    Q_PROPERTY(quint64 tileSize READ tileSize NOTIFY tileSizeChanged)

public:
    enum ImportAction {
        ActionNone,
        ActionImporting,
        ActionExporting,
        ActionDone,
    };
    Q_ENUM(ImportAction)

    static constexpr const char* settingsGroup = "KVXOfflineMap";

    // Through instance(); public for the process-wide accessor.
    KVXMapEngineManager();
    ~KVXMapEngineManager() override;

    static KVXMapEngineManager* instance();

    bool fetchElevation() const { return _fetchElevation; }
    void setFetchElevation(bool fetchElevation);
    bool importReplace() const { return _importReplace; }
    void setImportReplace(bool importReplace);
    ImportAction importAction() const { return _importAction; }
    void setImportAction(ImportAction action);
    int actionProgress() const { return _actionProgress; }
    int selectedCount() const;
    QmlObjectListModel* tileSets() const { return _tileSets; }
    const QString& errorMessage() const { return _errorMessage; }
    bool tileSetsUnavailable() const { return _tileSetsUnavailable; }
    QString tileCountStr() const;
    QString tileSizeStr() const;
    QStringList mapList() const;
    // Each provider name reduced to its first word, duplicates dropped.
    QStringList mapProviderList() const;
    QStringList elevationProviderList() const;
    quint64 tileCount() const;
    quint64 tileSize() const;

    Q_INVOKABLE bool exportSets(const QString& path = QString());
    Q_INVOKABLE bool importSets(const QString& path = QString());
    Q_INVOKABLE bool findName(const QString& name) const;
    // The first "Tile Set NNN" that neither a set nor an elevation set ("... Elevation") has taken.
    Q_INVOKABLE QString getUniqueName() const;
    // The set that a download of that name and map type would meet: the name itself, or the name of
    // the elevation set that comes along; empty when both are free.
    Q_INVOKABLE QString takenName(const QString& name, const QString& mapType) const;
    Q_INVOKABLE void deleteTileSet(KVXCachedTileSet* tileSet);
    Q_INVOKABLE void renameTileSet(KVXCachedTileSet* tileSet, const QString& newName);
    Q_INVOKABLE void loadTileSets();
    Q_INVOKABLE void resetAction();
    Q_INVOKABLE void selectAll();
    Q_INVOKABLE void selectNone();
    Q_INVOKABLE void startDownload(const QString& name, const QString& mapType);
    Q_INVOKABLE void updateForCurrentView(
        double lon0, double lat0, double lon1, double lat1, int minZoom, int maxZoom, const QString& mapName);
    Q_INVOKABLE QString loadSetting(const QString& key, const QString& defaultValue);
    Q_INVOKABLE void saveSetting(const QString& key, const QString& value);
    // The map types of a provider family, its default type first.
    Q_INVOKABLE QStringList mapTypeList(const QString& provider) const;

    // The provider families of provider types (each type's first word, once), and the map types of
    // one family (each type's rest), as the lists above give them.
    static QStringList providerFamilies(const QStringList& types);
    static QStringList typesOfFamily(const QStringList& types, const QString& provider);

    // The setting "maxTilesForDownload" (100000 without the settings manager).
    static quint64 maxTilesForDownload();

signals:
    void actionProgressChanged();
    void errorMessageChanged();
    void tileSetsUnavailableChanged();
    void fetchElevationChanged();
    void importActionChanged();
    void importReplaceChanged();
    void selectedCountChanged();
    void tileCountChanged();
    void tileSetsChanged();
    void tileSizeChanged();

public slots:
    void taskError(KVXMapTask::TaskType type, const QString& error);
    // The worker's reason for a refused import or export, as part of a sentence for the operator.
    static QString plainExchangeReason(const QString& error);

private slots:
    void _actionCompleted();
    void _actionError(KVXMapTask::TaskType type, const QString& error);
    void _actionProgressHandler(int percentage);
    void _resetCompleted();
    void _tileSetDeleted(qulonglong setID);
    void _tileSetFetched(KVXCachedTileSet* tileSets);
    void _tileSetSaved(KVXCachedTileSet* set);
    void _updateTotals(uint totaltiles, qulonglong totalsize, uint defaulttiles, qulonglong defaultsize);

private:
    KVXCachedTileSet* _newSet(
        const QString& name, const QString& type, int minZoom, int maxZoom, const KVXTileSet& tiles);
    bool _sendCreate(KVXCachedTileSet* set);
    // Every set's download ends before the tables it writes into are replaced.
    void _stopAllDownloads();
    void _setErrorMessage(const QString& text);
    void _startAction(ImportAction action);
    static QString _elevationProviderType();
    // An elevation set comes along with a download of this map type.
    bool _withElevation(const QString& mapType) const;
    static QString _elevationSetName(const QString& name);

    QmlObjectListModel* _tileSets = nullptr; // child
    KVXTileSet _imageSet;
    KVXTileSet _elevationSet;
    double _topleftLat = 0;
    double _topleftLon = 0;
    double _bottomRightLat = 0;
    double _bottomRightLon = 0;
    int _minZoom = 0;
    int _maxZoom = 0;
    ImportAction _importAction = ActionNone;
    ImportAction _runningAction = ActionNone;
    bool _actionFailed = false; // the running export or import reported an error
    int _actionProgress = 0;
    QString _errorMessage;
    bool _tileSetsUnavailable = false;
    bool _fetchElevation = true;
    bool _importReplace = false;
};
