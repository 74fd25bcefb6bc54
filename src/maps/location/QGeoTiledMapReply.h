#pragma once

// The answer to one tile request: finished state, error code and text, the image bytes and their
// format, and whether they came from a cache. Setting an error emits errorOccurred, then finished.
//
// Threading: GUI thread.

#include "QGeoTileAddress.h"

#include <QtCore/QByteArray>
#include <QtCore/QObject>

namespace KVXLocation {

class QGeoTiledMapReply : public QObject
{
    Q_OBJECT

public:
    enum Error {
        NoError,
        CommunicationError,
        ParseError,
        UnknownError,
    };
    Q_ENUM(Error)

    explicit QGeoTiledMapReply(const QGeoTileAddress& spec, QObject* parent = nullptr);
    ~QGeoTiledMapReply() override;

    bool isFinished() const { return _finished; }
    Error error() const { return _error; }
    const QString& errorString() const { return _errorString; }
    bool isCached() const { return _cached; }
    const QByteArray& mapImageData() const { return _mapImageData; }
    const QString& mapImageFormat() const { return _mapImageFormat; }
    const QGeoTileAddress& tileSpec() const { return _spec; }
    bool isAborted() const { return _aborted; }

    // Marks the reply finished without error and emits aborted.
    virtual void abort();

signals:
    void finished();
    void errorOccurred(KVXLocation::QGeoTiledMapReply::Error error, const QString& errorString);
    void aborted();

protected:
    void setError(Error error, const QString& errorString);
    void setFinished(bool finished);
    void setCached(bool cached) { _cached = cached; }
    void setMapImageData(const QByteArray& data) { _mapImageData = data; }
    void setMapImageFormat(const QString& format) { _mapImageFormat = format; }

private:
    const QGeoTileAddress _spec;
    Error _error = NoError;
    QString _errorString;
    QByteArray _mapImageData;
    QString _mapImageFormat;
    bool _finished = false;
    bool _cached = false;
    bool _aborted = false;
};

} // namespace KVXLocation
