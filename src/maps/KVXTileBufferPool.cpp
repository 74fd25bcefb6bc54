#include "KVXTileBufferPool.h"

#include <QtCore/QMutexLocker>

QByteArray KVXTileBufferPool::take(qsizetype size)
{
    QMutexLocker locker(&_mutex);
    // From the last given back: the ones most likely still in the processor's caches.
    for (qsizetype i = _buffers.size() - 1; i >= 0; i--) {
        const qsizetype capacity = _buffers.at(i).capacity();
        if (capacity >= size && capacity / 2 <= size) {
            _keptBytes -= capacity;
            return _buffers.takeAt(i);
        }
    }
    return QByteArray();
}

void KVXTileBufferPool::giveBack(QByteArray&& buffer)
{
    // Shared, the bytes still belong to someone; raw data (no capacity) was never ours to keep.
    if (buffer.capacity() == 0 || !buffer.isDetached()) {
        return;
    }
    QByteArray kept = std::move(buffer);
    const qsizetype capacity = kept.capacity();
    {
        QMutexLocker locker(&_mutex);
        if (_keptBytes + capacity <= _maxBytes) {
            kept.resize(0);
            _keptBytes += capacity;
            _buffers.append(std::move(kept));
            return;
        }
    }
    // Freed outside the lock.
}

void KVXTileBufferPool::clear()
{
    QList<QByteArray> buffers;
    {
        QMutexLocker locker(&_mutex);
        buffers.swap(_buffers);
        _keptBytes = 0;
    }
}

qsizetype KVXTileBufferPool::count() const
{
    QMutexLocker locker(&_mutex);
    return _buffers.size();
}

qsizetype KVXTileBufferPool::keptBytes() const
{
    QMutexLocker locker(&_mutex);
    return _keptBytes;
}
