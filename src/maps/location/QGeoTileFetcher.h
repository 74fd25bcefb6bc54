#pragma once

// Fetches the tiles a map asks for: a de-duplicated queue fed with the visible and prefetched tiles,
// drained by a timer with a bound on the replies in flight; tiles no longer wanted are dropped from
// the queue and their replies aborted. Each finished reply goes to handleReply, which reports
// tileFinished or tileError.
//
// Threading: GUI thread.

#include "QGeoTileAddress.h"

#include <QtCore/QBasicTimer>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QSet>

namespace KVXLocation {

class QGeoTiledMapReply;

class QGeoTileFetcher : public QObject
{
    Q_OBJECT

public:
    static constexpr int defaultMaxInFlight = 6;

    explicit QGeoTileFetcher(QObject* parent = nullptr);
    ~QGeoTileFetcher() override;

    // Queues the added tiles (once each) and cancels the removed ones.
    void updateTileRequests(const QSet<QGeoTileAddress>& added, const QSet<QGeoTileAddress>& removed);

    int maxInFlight() const { return _maxInFlight; }
    void setMaxInFlight(int count) { _maxInFlight = qMax(1, count); }
    qsizetype queuedCount() const { return _queue.size(); }
    qsizetype inFlightCount() const { return _inFlight.size(); }

signals:
    void tileFinished(const KVXLocation::QGeoTileAddress& spec, const QByteArray& bytes, const QString& format);
    void tileError(const KVXLocation::QGeoTileAddress& spec, const QString& errorString);

protected:
    virtual bool initialized() const { return true; }
    virtual bool fetchingEnabled() const { return true; }
    // A new reply for the tile, or null when there is nothing to fetch.
    virtual QGeoTiledMapReply* getTileImage(const QGeoTileAddress& spec) = 0;
    // Called once per finished reply; the default deletes it later and reports the outcome.
    virtual void handleReply(QGeoTiledMapReply* reply, const QGeoTileAddress& spec);
    void timerEvent(QTimerEvent* event) override;

private:
    void _replyFinished(QGeoTiledMapReply* reply);
    void _dispatch();

    QList<QGeoTileAddress> _queue;
    QSet<QGeoTileAddress> _queued;
    QHash<QGeoTiledMapReply*, QGeoTileAddress> _inFlight;
    QBasicTimer _timer;
    int _maxInFlight = defaultMaxInFlight;
};

} // namespace KVXLocation
