#pragma once

// One offline tile set as the operator sees it: a named area, zoom range and map type whose tiles
// live in the tile cache, with its counts and sizes for QML, and its own download: lists of missing
// tiles from the cache worker (256 at a time), at most 6 requests in flight, each tile checked as
// the map view checks its tiles, saved for this set and its download state recorded.
//
// Threading: GUI thread only. Sets are made on the GUI thread (by the manager, or by the fetch
// task's queued slot from the worker's plain values); the tasks' answers arrive queued.

#include "KVXTile.h"
#include "KVXTileSetRecord.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QQueue>
#include <QtNetwork/QNetworkReply>

class KVXMapEngineManager;
class QNetworkAccessManager;

class KVXCachedTileSet : public QObject
{
    Q_OBJECT

    Q_PROPERTY(QString name READ name NOTIFY nameChanged)
    Q_PROPERTY(QString mapTypeStr READ mapTypeStr CONSTANT)
    Q_PROPERTY(double topleftLon READ topleftLon CONSTANT)
    Q_PROPERTY(double topleftLat READ topleftLat CONSTANT)
    Q_PROPERTY(double bottomRightLon READ bottomRightLon CONSTANT)
    Q_PROPERTY(double bottomRightLat READ bottomRightLat CONSTANT)
    Q_PROPERTY(int minZoom READ minZoom CONSTANT)
    Q_PROPERTY(int maxZoom READ maxZoom CONSTANT)
    Q_PROPERTY(uint totalTileCount READ totalTileCount NOTIFY totalTileCountChanged)
    Q_PROPERTY(QString totalTileCountStr READ totalTileCountStr NOTIFY totalTileCountChanged)
    Q_PROPERTY(quint64 totalTilesSize READ totalTilesSize NOTIFY totalTilesSizeChanged)
    Q_PROPERTY(QString totalTilesSizeStr READ totalTilesSizeStr NOTIFY totalTilesSizeChanged)
    Q_PROPERTY(uint uniqueTileCount READ uniqueTileCount NOTIFY uniqueTileCountChanged)
    Q_PROPERTY(QString uniqueTileCountStr READ uniqueTileCountStr NOTIFY uniqueTileCountChanged)
    Q_PROPERTY(quint64 uniqueTileSize READ uniqueTileSize NOTIFY uniqueTileSizeChanged)
    Q_PROPERTY(QString uniqueTileSizeStr READ uniqueTileSizeStr NOTIFY uniqueTileSizeChanged)
    Q_PROPERTY(uint savedTileCount READ savedTileCount NOTIFY savedTileCountChanged)
    Q_PROPERTY(QString savedTileCountStr READ savedTileCountStr NOTIFY savedTileCountChanged)
    Q_PROPERTY(quint64 savedTileSize READ savedTileSize NOTIFY savedTileSizeChanged)
    Q_PROPERTY(QString savedTileSizeStr READ savedTileSizeStr NOTIFY savedTileSizeChanged)
    Q_PROPERTY(QString downloadStatus READ downloadStatus NOTIFY savedTileSizeChanged)
    Q_PROPERTY(QDateTime creationDate READ creationDate CONSTANT)
    Q_PROPERTY(bool complete READ complete NOTIFY completeChanged)
    Q_PROPERTY(bool defaultSet READ defaultSet CONSTANT)
    Q_PROPERTY(quint64 id READ id CONSTANT)
    Q_PROPERTY(bool deleting READ deleting NOTIFY deletingChanged)
    Q_PROPERTY(bool downloading READ downloading NOTIFY downloadingChanged)
    Q_PROPERTY(uint errorCount READ errorCount NOTIFY errorCountChanged)
    Q_PROPERTY(QString errorCountStr READ errorCountStr NOTIFY errorCountChanged)
    // Why the last tile of this run failed: no network, or what the server answered.
    Q_PROPERTY(QString errorReason READ errorReason NOTIFY errorCountChanged)
    Q_PROPERTY(bool selected READ selected WRITE setSelected NOTIFY selectedChanged)

public:
    static constexpr int listSize = 256;
    static constexpr int maxInFlight = 6;
    static constexpr int refillBelow = 60;
    static constexpr int estimateEvery = 10;

    explicit KVXCachedTileSet(const QString& name, QObject* parent = nullptr);
    ~KVXCachedTileSet() override;

    const QString& name() const { return _record.name; }
    const QString& mapTypeStr() const { return _record.mapTypeStr; }
    const QString& type() const { return _record.type; }
    double topleftLon() const { return _record.topleftLon; }
    double topleftLat() const { return _record.topleftLat; }
    double bottomRightLon() const { return _record.bottomRightLon; }
    double bottomRightLat() const { return _record.bottomRightLat; }
    int minZoom() const { return _record.minZoom; }
    int maxZoom() const { return _record.maxZoom; }
    quint32 totalTileCount() const { return _record.totalTileCount; }
    quint64 totalTilesSize() const { return _record.totalTilesSize; }
    quint32 uniqueTileCount() const { return _record.uniqueTileCount; }
    quint64 uniqueTileSize() const { return _record.uniqueTileSize; }
    quint32 savedTileCount() const { return _record.savedTileCount; }
    quint64 savedTileSize() const { return _record.savedTileSize; }
    QString totalTileCountStr() const;
    QString totalTilesSizeStr() const;
    QString uniqueTileCountStr() const;
    QString uniqueTileSizeStr() const;
    QString savedTileCountStr() const;
    QString savedTileSizeStr() const;
    QString downloadStatus() const;
    const QDateTime& creationDate() const { return _record.creationDate; }
    bool complete() const { return _record.defaultSet || _record.savedTileCount >= _record.totalTileCount; }
    bool defaultSet() const { return _record.defaultSet; }
    quint64 id() const { return _record.id; }
    bool deleting() const { return _deleting; }
    bool downloading() const { return _downloading; }
    quint32 errorCount() const { return _errorCount; }
    QString errorCountStr() const;
    const QString& errorReason() const { return _errorReason; }
    bool selected() const { return _selected; }

    // The plain values, for tasks that carry the set to the worker.
    const KVXTileSetRecord& record() const { return _record; }
    // Takes every field; signals what changed.
    void applyRecord(const KVXTileSetRecord& record);

    void setName(const QString& name);
    void setMapTypeStr(const QString& mapTypeStr) { _record.mapTypeStr = mapTypeStr; }
    void setType(const QString& type) { _record.type = type; }
    void setId(quint64 id) { _record.id = id; }
    void setArea(double topleftLat, double topleftLon, double bottomRightLat, double bottomRightLon);
    void setZoomRange(int minZoom, int maxZoom);
    void setTotalTileCount(quint32 count);
    void setTotalTilesSize(quint64 size);
    void setUniqueTileCount(quint32 count);
    void setUniqueTileSize(quint64 size);
    void setSavedTileCount(quint32 count);
    void setSavedTileSize(quint64 size);
    void setDefaultSet(bool defaultSet) { _record.defaultSet = defaultSet; }
    void setDeleting(bool deleting);
    void setCreationDate(const QDateTime& date) { _record.creationDate = date; }
    void setSelected(bool selected);
    void setManager(KVXMapEngineManager* manager) { _manager = manager; }

    Q_INVOKABLE void createDownloadTask();
    Q_INVOKABLE void resumeDownloadTask();
    Q_INVOKABLE void cancelDownloadTask();

    // Ends the download at once: no further request, answer or save. Tiles handed out and not
    // fetched go back to pending. Used before the cache's tables are replaced, and for sets the
    // manager drops from its list.
    void stopDownload();

    // Tests: the network manager the downloads use instead of one of the set's own.
    void setNetworkManager(QNetworkAccessManager* networkManager) { _networkManager = networkManager; }
    int repliesInFlight() const { return int(_replies.size()); }
    int tilesWaiting() const { return int(_tilesToDownload.size()); }

signals:
    void deletingChanged();
    void downloadingChanged();
    void totalTileCountChanged();
    void uniqueTileCountChanged();
    void uniqueTileSizeChanged();
    void totalTilesSizeChanged();
    void savedTileCountChanged();
    void savedTileSizeChanged();
    void completeChanged();
    void errorCountChanged();
    void selectedChanged();
    void nameChanged();

private slots:
    void _tileListFetched(const QQueue<KVXTile>& tiles);
    void _networkReplyFinished();
    void _networkReplyError(QNetworkReply::NetworkError error);

private:
    void _prepareDownload();
    void _sendRequest(const KVXTile& tile);
    void _doneWithDownload();
    void _tileFailed(const QString& hash, const QString& reason);
    void _tileSaved(const QString& hash, const QByteArray& body, const QString& format, const QString& type);
    void _setDownloading(bool downloading);
    void _updateState(const QString& hash, KVXTile::DownloadState state);
    QString _takeReply(QNetworkReply* reply);
    static QString _tooLargeReason();

    KVXTileSetRecord _record;
    quint32 _errorCount = 0;
    QString _errorReason;
    bool _deleting = false;
    bool _downloading = false;
    bool _noMoreTiles = false;
    bool _batchRequested = false;
    bool _selected = false;
    bool _cancelPending = false;
    bool _stopped = false;
    QHash<QString, QNetworkReply*> _replies; // children
    QQueue<KVXTile> _tilesToDownload;
    KVXMapEngineManager* _manager = nullptr;
    QPointer<QNetworkAccessManager> _networkManager; // a child of the set unless a test gave one
};
