#include "Viewer3DTileReply.h"

#include "KVXDeviceInfo.h"
#include "KVXTileNetworkStatus.h"
#include "MapProvider.h"
#include "QGeoTileFetcherKVX.h"
#include "UrlFactory.h"

#include <QtCore/QFile>
#include <QtCore/QLoggingCategory>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

Q_LOGGING_CATEGORY(Viewer3DTileReplyLog, "kvx.viewer3d.tilereply")

namespace {

const QByteArray& bingNoTileBytes()
{
    static const QByteArray bytes = [] {
        QFile file(QStringLiteral(":/res/BingNoTileBytes.dat"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    return bytes;
}

} // namespace

Viewer3DTileReply::Viewer3DTileReply(int zoomLevel, int tileX, int tileY, int mapId, QObject* parent, int retryInterval)
    : QObject(parent)
    , _networkManager(new QNetworkAccessManager(this))
{
    bingNoTileBytes();
    _networkManager->setTransferTimeout(9000);
    _tileInfo.x = tileX;
    _tileInfo.y = tileY;
    _tileInfo.zoomLevel = zoomLevel;
    _tileInfo.mapId = mapId;
    _timer.setInterval(retryInterval);
    connect(&_timer, &QTimer::timeout, this, &Viewer3DTileReply::_onTimeout);
    // Without a network every try can only fail, and the tile would be given up 70 s later with the
    // ground white all along: it is given up at once (after the query has connected to it), so the
    // ground shows grey and the operator is told, as for a server that never answers.
    if (_networkDown()) {
        QTimer::singleShot(0, this, &Viewer3DTileReply::_giveUp);
        return;
    }
    _requestTile();
    _timer.start();
}

Viewer3DTileReply::~Viewer3DTileReply()
{
    _dropReply();
}

void Viewer3DTileReply::_requestTile()
{
    _dropReply();
    const QNetworkRequest request
        = QGeoTileFetcherKVX::tileNetworkRequest(_tileInfo.mapId, _tileInfo.x, _tileInfo.y, _tileInfo.zoomLevel);
    _reply = _networkManager->get(request);
    _sendCount++;
    connect(_reply, &QNetworkReply::finished, this, &Viewer3DTileReply::_onReplyFinished);
    connect(_reply, &QNetworkReply::errorOccurred, this, &Viewer3DTileReply::_onReplyError);
}

// A reply that is retried or no longer wanted is cut off at once, not left to run to its timeout.
void Viewer3DTileReply::_dropReply()
{
    if (!_reply) {
        return;
    }
    QNetworkReply* reply = _reply;
    _reply = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

void Viewer3DTileReply::_onReplyError()
{
    qCDebug(Viewer3DTileReplyLog) << "tile" << _tileInfo.x << _tileInfo.y << _tileInfo.zoomLevel
                                  << (_reply ? _reply->errorString() : QString());
    emit tileError(_tileInfo);
    _dropReply();
}

void Viewer3DTileReply::_onReplyFinished()
{
    if (!_reply) {
        return;
    }
    if (_reply->error() != QNetworkReply::NoError) {
        _onReplyError();
        return;
    }
    _tileInfo.data = _reply->readAll();
    _timer.stop();
    _timer.disconnect(this);
    _dropReply();
    const UrlFactory::SharedMapProvider provider = UrlFactory::getMapProviderFromQtMapId(_tileInfo.mapId);
    if (provider && provider->isBingProvider() && !_tileInfo.data.isEmpty() && _tileInfo.data == bingNoTileBytes()) {
        _tileInfo.data.clear();
        emit tileEmpty(_tileInfo);
        return;
    }
    emit tileDone(_tileInfo);
}

bool Viewer3DTileReply::_networkDown()
{
    if (!KVXDeviceInfo::isNetworkDisconnected()) {
        return false;
    }
    KVXTileNetworkStatus::instance()->reportUnavailable();
    return true;
}

void Viewer3DTileReply::_giveUp()
{
    _timer.stop();
    _timer.disconnect(this);
    _dropReply();
    emit tileGiveUp(_tileInfo);
}

void Viewer3DTileReply::_onTimeout()
{
    if (_retryCount > maxRetries || _networkDown()) {
        _giveUp();
        return;
    }
    if (_tileInfo.data.isEmpty()) {
        emit tileError(_tileInfo);
        _requestTile();
        _retryCount++;
    }
}
