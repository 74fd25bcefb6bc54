#pragma once

// One map tile for the 3D ground: sent, re-sent on a timer while no answer comes, recognised when
// a Bing server answers with its "no imagery" picture, given up after a fixed number of tries, or
// at once while the system reports no network.
//
// Threading: GUI thread.

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QTimer>

class QNetworkAccessManager;
class QNetworkReply;

class Viewer3DTileReply : public QObject
{
    Q_OBJECT

public:
    struct tileInfo_t {
        int x = 0;
        int y = 0;
        int zoomLevel = 0;
        QByteArray data;
        int mapId = -1;
    };

    // The retry timer's period; a tile is re-sent on each tick until maxRetries is passed.
    static constexpr int retryIntervalMs = 10000;
    static constexpr int maxRetries = 5;

    Viewer3DTileReply(
        int zoomLevel, int tileX, int tileY, int mapId, QObject* parent = nullptr, int retryInterval = retryIntervalMs);
    ~Viewer3DTileReply() override;

    const tileInfo_t& tileInfo() const { return _tileInfo; }
    int sendCount() const { return _sendCount; }

signals:
    void tileDone(const Viewer3DTileReply::tileInfo_t& info);
    void tileEmpty(const Viewer3DTileReply::tileInfo_t& info);
    void tileError(const Viewer3DTileReply::tileInfo_t& info);
    void tileGiveUp(const Viewer3DTileReply::tileInfo_t& info);

private slots:
    void _onReplyFinished();
    void _onReplyError();
    void _onTimeout();
    void _giveUp();

private:
    // True (and the outage reported to the map views' notice) when the system says the network is down.
    static bool _networkDown();
    void _requestTile();
    void _dropReply();

    QNetworkAccessManager* _networkManager = nullptr;
    QPointer<QNetworkReply> _reply;
    tileInfo_t _tileInfo;
    QTimer _timer;
    int _retryCount = 0;
    int _sendCount = 0;
};
