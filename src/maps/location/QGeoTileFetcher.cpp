/*
 * Moves each tile from a waiting queue to the in-flight table and then to a signal.
 * updateTileRequests fills the queue and starts a zero-interval timer, whose ticks run _dispatch
 * from the event loop; finished replies come back through _replyFinished to handleReply. _queue
 * keeps the order and _queued mirrors it for quick lookup, so the two must change together.
 */
#include "QGeoTileFetcher.h"

#include "QGeoTiledMapReply.h"

#include <QtCore/QTimerEvent>

namespace KVXLocation {

QGeoTileFetcher::QGeoTileFetcher(QObject* parent)
    : QObject(parent)
{
}

QGeoTileFetcher::~QGeoTileFetcher() = default;

void QGeoTileFetcher::updateTileRequests(const QSet<QGeoTileAddress>& added, const QSet<QGeoTileAddress>& removed)
{
    // Removals come first, so a tile in both sets is cancelled and then queued afresh.
    for (const QGeoTileAddress& spec : removed) {
        if (_queued.remove(spec)) {
            _queue.removeOne(spec);
        }
        for (auto it = _inFlight.begin(); it != _inFlight.end(); ++it) {
            if (it.value() == spec) {
                QGeoTiledMapReply* const reply = it.key();
                // The entry goes before abort(), because abort() emits finished at once and
                // _replyFinished must then find nothing. The reply is deleted here since
                // handleReply will not see it.
                _inFlight.erase(it);
                reply->abort();
                reply->deleteLater();
                break;
            }
        }
    }
    for (const QGeoTileAddress& spec : added) {
        // QHash iterators dereference to the value, so std::find searches the in-flight table by
        // tile, not by reply.
        if (_queued.contains(spec) || std::find(_inFlight.cbegin(), _inFlight.cend(), spec) != _inFlight.cend()) {
            continue;
        }
        _queued.insert(spec);
        _queue.append(spec);
    }
    if (!_queue.isEmpty() && !_timer.isActive()) {
        _timer.start(0, this);
    }
}

void QGeoTileFetcher::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != _timer.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    _dispatch();
}

void QGeoTileFetcher::_dispatch()
{
    // The queue is kept when fetching is off; a later updateTileRequests or finished reply starts
    // the timer again.
    if (!initialized() || !fetchingEnabled()) {
        _timer.stop();
        return;
    }
    while (!_queue.isEmpty() && _inFlight.size() < _maxInFlight) {
        const QGeoTileAddress spec = _queue.takeFirst();
        _queued.remove(spec);
        QGeoTiledMapReply* const reply = getTileImage(spec);
        if (!reply) {
            continue;
        }
        // A reply that is finished already has emitted its signal, so connecting now would miss
        // it; it is handled directly and takes no in-flight slot.
        if (reply->isFinished()) {
            handleReply(reply, spec);
            continue;
        }
        _inFlight.insert(reply, spec);
        connect(reply, &QGeoTiledMapReply::finished, this, [this, reply] { _replyFinished(reply); });
    }
    if (_queue.isEmpty()) {
        _timer.stop();
    }
}

void QGeoTileFetcher::_replyFinished(QGeoTiledMapReply* reply)
{
    const auto it = _inFlight.find(reply);
    if (it == _inFlight.end()) {
        return; // cancelled
    }
    // Copied because erasing the entry destroys the address it refers to.
    const QGeoTileAddress spec = it.value();
    _inFlight.erase(it);
    handleReply(reply, spec);
    if (!_queue.isEmpty() && !_timer.isActive()) {
        _timer.start(0, this);
    }
}

void QGeoTileFetcher::handleReply(QGeoTiledMapReply* reply, const QGeoTileAddress& spec)
{
    if (!reply) {
        return;
    }
    // Deletion is deferred since this can run inside the reply's own finished signal, and the data
    // is still read below.
    reply->deleteLater();
    if (!initialized()) {
        return;
    }
    if (reply->isAborted()) {
        return;
    }
    if (reply->error() != QGeoTiledMapReply::NoError) {
        emit tileError(spec, reply->errorString());
    } else {
        emit tileFinished(spec, reply->mapImageData(), reply->mapImageFormat());
    }
}

} // namespace KVXLocation
