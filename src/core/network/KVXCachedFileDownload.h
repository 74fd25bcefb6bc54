#pragma once

// A file download with an HTTP disk cache in front of it. Each request says how old a cached copy
// may be; the time at which this class first completed a cache entry is kept in the entry's
// metadata (attribute QNetworkRequest::User) and decides whether the copy is still young enough.
// Only http(s) addresses are accepted: the addresses come from vehicles and metadata files.
//
// Threading: GUI thread only.

#include <QtCore/QObject>
#include <QtNetwork/QNetworkRequest>

class KVXFileDownload;
class QNetworkDiskCache;

class KVXCachedFileDownload : public QObject
{
    Q_OBJECT

public:
    KVXCachedFileDownload(const QString& cacheDirectory, QObject* parent = nullptr);

    // True when the request was sent; false (and no signal) when it was refused.
    bool download(const QString& url, int maxCacheAgeSec);

    KVXFileDownload* fileDownload() const { return _fileDownload; }

    static constexpr auto downloadTimeAttribute = QNetworkRequest::User;

signals:
    void downloadProgress(qint64 curr, qint64 total);
    void downloadComplete(const QString& remoteFile, const QString& localFile, const QString& errorMsg);

private slots:
    void _onDownloadCompleted(const QString& remoteFile, const QString& localFile, const QString& errorMsg);

private:
    KVXFileDownload* _fileDownload = nullptr; // child
    QNetworkDiskCache* _diskCache = nullptr; // child
    bool _downloadFromNetwork = false;
};
