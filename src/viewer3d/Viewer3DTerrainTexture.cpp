/*
 * Runs the fetch of the ground texture. A changed map in the parser or a new provider id calls
 * loadTexture, which resets the state and hands the parser's area to a tile query. The query
 * reports back through signals: first the covered area and tile counts, then progress, and on
 * completion the stitched image, which is copied into the texture data. The setters emit only on a
 * real change, so bindings are not woken for nothing.
 */
#include "Viewer3DTerrainTexture.h"

#include "Fact.h"
#include "FlightMapSettings.h"
#include "OsmParser.h"
#include "SettingsManager.h"
#include "UrlFactory.h"

#include <cmath>

Viewer3DTerrainTexture::Viewer3DTerrainTexture(QQuick3DObject* parent)
    : QQuick3DTextureData(parent)
{
    // Runs before mapProviderIdChanged is connected below, so finding the first id does not start
    // a load.
    updateMapProviderId();
    _textureGeometryDone = false;
    _textureLoaded = false;
    emit textureLoadedChanged();
    _setProgress(100);
    connect(SettingsManager::instance()->flightMapSettings()->mapType(), &Fact::rawValueChanged, this,
        &Viewer3DTerrainTexture::updateMapProviderId);
    connect(this, &Viewer3DTerrainTexture::mapProviderIdChanged, this, &Viewer3DTerrainTexture::loadTexture);
}

void Viewer3DTerrainTexture::setOsmParser(OsmParser* osmParser)
{
    if (osmParser == _osmParser) {
        return;
    }
    // Without this the former parser's map changes would go on starting loads here. Setting a
    // parser starts no load by itself; that waits for mapChanged, a new provider id or a direct
    // call.
    if (_osmParser) {
        _osmParser->disconnect(this);
    }
    _osmParser = osmParser;
    if (_osmParser) {
        connect(_osmParser, &OsmParser::mapChanged, this, &Viewer3DTerrainTexture::loadTexture);
    }
    emit osmParserChanged();
}

void Viewer3DTerrainTexture::setRoiMinCoordinate(const QGeoCoordinate& coordinate)
{
    if (coordinate != _roiMinCoordinate) {
        _roiMinCoordinate = coordinate;
        emit roiMinCoordinateChanged();
    }
}

void Viewer3DTerrainTexture::setRoiMaxCoordinate(const QGeoCoordinate& coordinate)
{
    if (coordinate != _roiMaxCoordinate) {
        _roiMaxCoordinate = coordinate;
        emit roiMaxCoordinateChanged();
    }
}

void Viewer3DTerrainTexture::updateMapProviderId()
{
    FlightMapSettings* settings = SettingsManager::instance()->flightMapSettings();
    // Provider and type joined by one space form the key for the id lookup, so the format must
    // match the names UrlFactory knows.
    _providerName = settings->mapProvider()->rawValue().toString() + QLatin1Char(' ')
        + settings->mapType()->rawValue().toString();
    const int mapId = UrlFactory::getQtMapIdFromProviderType(_providerName);
    if (mapId != _mapId) {
        _mapId = mapId;
        emit mapProviderIdChanged();
    }
}

void Viewer3DTerrainTexture::loadTexture()
{
    _textureLoaded = false;
    emit textureLoadedChanged();
    _setTextureGeometryDone(false);
    _setTextureError(QString());
    // Nothing to fetch is not a fetch stuck at 0 %.
    if (!_osmParser || !_osmParser->mapLoaded() || _mapId < 0) {
        _setProgress(100);
        return;
    }
    _setProgress(0);
    // The query is made on first need and used again while it exists. The retry interval is handed
    // over only here, so a later change does not reach a query already made.
    if (!_tileQuery) {
        _tileQuery = new MapTileQuery(this);
        _tileQuery->setRetryInterval(_tileRetryInterval);
        connect(_tileQuery, &MapTileQuery::loadingMapCompleted, this, &Viewer3DTerrainTexture::_onMapLoadingCompleted);
        connect(
            _tileQuery, &MapTileQuery::textureGeometryReady, this, &Viewer3DTerrainTexture::_onTextureGeometryReady);
        connect(_tileQuery, &MapTileQuery::mapTileDownloaded, this, &Viewer3DTerrainTexture::_setProgress);
    }
    _tileQuery->adaptiveMapTilesLoader(_providerName, _mapId, _osmParser->coordinateMin(), _osmParser->coordinateMax());
}

void Viewer3DTerrainTexture::_onTextureGeometryReady(const MapTileQuery::TileStatistics_t& tileInfo)
{
    setRoiMinCoordinate(tileInfo.coordinateMin);
    setRoiMaxCoordinate(tileInfo.coordinateMax);
    if (tileInfo.tileCounts != _tileCount) {
        _tileCount = tileInfo.tileCounts;
        emit tileCountChanged();
    }
}

void Viewer3DTerrainTexture::_onMapLoadingCompleted()
{
    const QImage& image = _tileQuery->image();
    setSize(image.size());
    setFormat(QQuick3DTextureData::RGBA32F);
    setHasTransparency(false);
    // Copies the pixels, so the texture outlives the query's image. The bytes go over unconverted:
    // the image must hold four 32-bit floats per pixel, and 256 by 256 pixels make 1048576 bytes.
    setTextureData(QByteArray(reinterpret_cast<const char*>(image.constBits()), qsizetype(image.sizeInBytes())));
    const bool tilesMissing = _tileQuery->givenUpTiles() > 0;
    _setTextureError(tilesMissing ? tr("%1 of %2 map tiles could not be downloaded; they are shown grey.")
                                        .arg(_tileQuery->givenUpTiles())
                                        .arg(_tileQuery->requestedTiles())
                                  : QString());
    // Announced only after size, format and data are in place, so that a listener finds the
    // finished texture.
    _textureLoaded = true;
    emit textureLoadedChanged();
    _setTextureGeometryDone(true);
    // With grey tiles the query stays, with its image, to fetch them again when the network is
    // reported back; the set then completes once more and the ground is uploaded again.
    if (!tilesMissing) {
        // This slot runs inside a signal of the query, so deleting it directly would destroy the
        // sender in mid-emission. Disconnecting first keeps out late signals, and the null pointer
        // makes the next load create a new query.
        _tileQuery->disconnect(this);
        _tileQuery->deleteLater();
        _tileQuery = nullptr;
    }
    _setProgress(100);
}

void Viewer3DTerrainTexture::_setProgress(float progress)
{
    const float old = _textureDownloadProgress;
    // A relative comparison: a step from 50 to 50.0001 is ignored (10 against 50), one to 50.01 is
    // reported (1000 against 50). When either value is 0 the right side is 0, so any real change
    // passes.
    if (std::abs(old - progress) * 100000.0f > std::min(std::abs(old), std::abs(progress))) {
        _textureDownloadProgress = progress;
        emit textureDownloadProgressChanged();
    }
}

void Viewer3DTerrainTexture::_setTextureGeometryDone(bool done)
{
    if (done != _textureGeometryDone) {
        _textureGeometryDone = done;
        emit textureGeometryDoneChanged();
    }
}

void Viewer3DTerrainTexture::_setTextureError(const QString& error)
{
    if (error != _textureError) {
        _textureError = error;
        emit textureErrorChanged();
    }
}
