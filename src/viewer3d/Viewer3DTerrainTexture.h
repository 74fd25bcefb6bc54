/*
 * Declares a texture that QML feeds with a parser and then watches through properties. Loaded
 * state, progress, tile counts and error are read-only results, while the two corners can be set
 * from outside but are overwritten when the tile query reports the area it covers. Provider and
 * map type come from the application settings rather than from a property.
 */
#pragma once

// The 3D ground's texture: the map tiles of the chosen provider over the OpenStreetMap file's area,
// stitched into one image.
//
// Threading: GUI thread.

#include "MapTileQuery.h"

#include <QtCore/QPointer>
#include <QtCore/QSize>
#include <QtPositioning/QGeoCoordinate>
#include <QtQuick3D/QQuick3DTextureData>

class OsmParser;

// The class has a property of type OsmParser*, for which the code generated by moc needs the full
// type; this header only declares it.
Q_MOC_INCLUDE("OsmParser.h")

class Viewer3DTerrainTexture : public QQuick3DTextureData
{
    Q_OBJECT

    Q_PROPERTY(OsmParser* osmParser READ osmParser WRITE setOsmParser NOTIFY osmParserChanged)
    Q_PROPERTY(QGeoCoordinate roiMinCoordinate READ roiMinCoordinate WRITE setRoiMinCoordinate NOTIFY roiMinCoordinateChanged)
    Q_PROPERTY(QGeoCoordinate roiMaxCoordinate READ roiMaxCoordinate WRITE setRoiMaxCoordinate NOTIFY roiMaxCoordinateChanged)
    Q_PROPERTY(QSize tileCount READ tileCount NOTIFY tileCountChanged)
    Q_PROPERTY(bool textureLoaded READ textureLoaded NOTIFY textureLoadedChanged)
    Q_PROPERTY(bool textureGeometryDone READ textureGeometryDone NOTIFY textureGeometryDoneChanged)
    Q_PROPERTY(float textureDownloadProgress READ textureDownloadProgress NOTIFY textureDownloadProgressChanged)
    // Empty, or what went wrong with the last texture (tiles that never came are left grey).
    Q_PROPERTY(QString textureError READ textureError NOTIFY textureErrorChanged)

public:
    explicit Viewer3DTerrainTexture(QQuick3DObject* parent = nullptr);

    OsmParser* osmParser() const { return _osmParser; }
    void setOsmParser(OsmParser* osmParser);
    QGeoCoordinate roiMinCoordinate() const { return _roiMinCoordinate; }
    QGeoCoordinate roiMaxCoordinate() const { return _roiMaxCoordinate; }
    void setRoiMinCoordinate(const QGeoCoordinate& coordinate);
    void setRoiMaxCoordinate(const QGeoCoordinate& coordinate);
    QSize tileCount() const { return _tileCount; }
    bool textureLoaded() const { return _textureLoaded; }
    bool textureGeometryDone() const { return _textureGeometryDone; }
    float textureDownloadProgress() const { return _textureDownloadProgress; }
    QString textureError() const { return _textureError; }
    int mapId() const { return _mapId; }
    // Tests shorten the tiles' retry clock.
    void setTileRetryInterval(int milliseconds) { _tileRetryInterval = milliseconds; }

    // Drops the loaded state and the last error, then fetches again. With no parser, no loaded map
    // or no valid provider id it ends at once with progress 100.
    Q_INVOKABLE void loadTexture();

public slots:
    void updateMapProviderId();

signals:
    void osmParserChanged();
    void roiMinCoordinateChanged();
    void roiMaxCoordinateChanged();
    void tileCountChanged();
    void textureLoadedChanged();
    void textureGeometryDoneChanged();
    void textureDownloadProgressChanged();
    void textureErrorChanged();
    // Belongs to no property: the class connects it to its own loadTexture, so a new provider id
    // fetches the tiles again.
    void mapProviderIdChanged();

private slots:
    void _onTextureGeometryReady(const MapTileQuery::TileStatistics_t& tileInfo);
    void _onMapLoadingCompleted();
    void _setProgress(float progress);

private:
    void _setTextureGeometryDone(bool done);
    void _setTextureError(const QString& error);

    // Not owned. It turns null when the parser is destroyed, which loadTexture treats as nothing
    // to fetch.
    QPointer<OsmParser> _osmParser;
    QGeoCoordinate _roiMinCoordinate;
    QGeoCoordinate _roiMaxCoordinate;
    QSize _tileCount;
    bool _textureLoaded = false;
    bool _textureGeometryDone = false;
    // In percent; 100 also stands for idle, with no fetch under way.
    float _textureDownloadProgress = 100;
    QString _textureError;
    QString _providerName;
    // Negative means no usable provider, and loadTexture then fetches nothing. Set together with
    // _providerName, as the query takes both.
    int _mapId = -1;
    // A child of this object. Null before the first fetch and after a complete one; kept while
    // tiles are missing, so that they can still be fetched.
    MapTileQuery* _tileQuery = nullptr;
    int _tileRetryInterval = Viewer3DTileReply::retryIntervalMs;
};
