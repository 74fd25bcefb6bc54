#pragma once

// Tile byte buffers the cache worker reads fetched tiles into, handed back by the thread that
// took the answers once it holds no other reference to them. Freed there in bursts instead, the
// buffers would let the worker's heap shrink after every group of answers and fault in fresh
// pages for the next; kept here, the next fetches reuse them.
//
// Threading: take and giveBack may run on any thread; the buffers are guarded by the mutex.

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMutex>

class KVXTileBufferPool
{
public:
    // Bytes of capacity the pool keeps at most; a buffer given back beyond it is freed.
    static constexpr qsizetype defaultMaxBytes = 2 * 1024 * 1024;

    explicit KVXTileBufferPool(qsizetype maxBytes = defaultMaxBytes)
        : _maxBytes(maxBytes)
    {
    }

    // An empty, detached buffer given back earlier that holds size bytes and not more than twice
    // as many (the tile keeps its buffer wherever its bytes go), or a null one when there is none.
    QByteArray take(qsizetype size);
    // Keeps the buffer when no one else shares it and the pool has room; frees it otherwise.
    void giveBack(QByteArray&& buffer);
    // Frees every buffer kept.
    void clear();

    qsizetype count() const;
    qsizetype keptBytes() const;

private:
    mutable QMutex _mutex;
    QList<QByteArray> _buffers; // guarded by _mutex
    qsizetype _keptBytes = 0; // guarded by _mutex: the kept buffers' capacity
    const qsizetype _maxBytes;
};
