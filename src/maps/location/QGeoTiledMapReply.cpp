/*
 * Carries a reply to its finished state, by abort, error or a subclass calling setFinished.
 * Repeating the current state emits nothing, so finished is not announced twice in a row.
 */
#include "QGeoTiledMapReply.h"

namespace KVXLocation {

QGeoTiledMapReply::QGeoTiledMapReply(const QGeoTileAddress& spec, QObject* parent)
    : QObject(parent)
    , _spec(spec)
{
}

QGeoTiledMapReply::~QGeoTiledMapReply() = default;

void QGeoTiledMapReply::abort()
{
    if (_finished) {
        return;
    }
    // Set before finished is emitted, so that listeners can tell a cancelled reply from a
    // completed one.
    _aborted = true;
    setFinished(true);
    emit aborted();
}

void QGeoTiledMapReply::setError(Error error, const QString& errorString)
{
    _error = error;
    _errorString = errorString;
    emit errorOccurred(error, errorString);
    setFinished(true);
}

void QGeoTiledMapReply::setFinished(bool isFinished)
{
    if (_finished == isFinished) {
        return;
    }
    _finished = isFinished;
    if (isFinished) {
        emit finished();
    }
}

} // namespace KVXLocation
