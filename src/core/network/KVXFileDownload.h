#pragma once

// Downloads one remote file (or copies one local file the same way) into the private temporary
// directory and reports the local path or an error text through downloadComplete. One download
// at a time per object; a started download ends in exactly one downloadComplete.
//
// Safety: redirections are followed by this class, at most maxRedirects times, only to http(s)
// addresses and never from https to http; the body is bounded by maxDownloadSize; each download
// gets a file name of its own (the remote name with six digits inserted before its extensions).
//
// Threading: GUI thread only; the network access manager delivers its signals there.

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPair>
#include <QtCore/QVariant>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

class QAbstractNetworkCache;
class QNetworkAccessManager;

class KVXFileDownload : public QObject
{
    Q_OBJECT

public:
    using RequestAttribute = QPair<QNetworkRequest::Attribute, QVariant>;

    static constexpr int maxRedirects = 10;
    static constexpr qint64 defaultMaxDownloadSize = qint64(256) * 1024 * 1024;

    explicit KVXFileDownload(QObject* parent = nullptr);

    // True when the request was sent; false (and no signal) when it was refused. Callers pass
    // redirect false; true marks a redirection this class follows.
    bool download(
        const QString& remoteFile, const QList<RequestAttribute>& requestAttributes = {}, bool redirect = false);

    void setCache(QAbstractNetworkCache* cache);

    // A body larger than this ends the download with an error.
    void setMaxDownloadSize(qint64 bytes) { _maxDownloadSize = bytes; }
    qint64 maxDownloadSize() const { return _maxDownloadSize; }

    // "http:" or "https:" (case-sensitive), the only schemes an address from outside may have.
    static bool isHttpUrl(const QString& remoteFile);

signals:
    void downloadProgress(qint64 curr, qint64 total);
    void downloadComplete(const QString& remoteFile, const QString& localFile, const QString& errorMsg);

private slots:
    void _downloadFinished();
    void _downloadError(QNetworkReply::NetworkError code);
    void _downloadProgress(qint64 curr, qint64 total);

private:
    bool _followRedirect(QNetworkReply* reply, const QUrl& target);
    void _reportError(QNetworkReply::NetworkError code);
    void _complete(const QString& localFile, const QString& errorMsg);
    static QString _localFileTemplate(const QString& name);

    QNetworkAccessManager* _networkManager = nullptr; // child
    // The reply of the current request; signals of a reply it replaced are ignored.
    QNetworkReply* _currentReply = nullptr;
    QString _remoteFile;
    QList<RequestAttribute> _requestAttributes;
    int _redirectCount = 0;
    qint64 _maxDownloadSize = defaultMaxDownloadSize;
    bool _sizeExceeded = false;
    bool _completed = false;
};
