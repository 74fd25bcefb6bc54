/*
 * Downloads a file through a disk cache whose entries carry the time they were stamped, and uses
 * that time to choose between cache and network. download() picks the load mode, and the
 * completion slot stamps new entries, retries a failed refresh once and then reports the result.
 * One flag carries the state between the two, so it describes a single download at a time.
 */
#include "KVXCachedFileDownload.h"

#include "KVXFileDownload.h"
#include "KVXLoggingCategory.h"

#include <QtCore/QDateTime>
#include <QtNetwork/QNetworkDiskCache>

KVX_DECLARE_LOGGING_CATEGORY(KVXFileDownloadLog)

KVXCachedFileDownload::KVXCachedFileDownload(const QString& cacheDirectory, QObject* parent)
    : QObject(parent)
    , _fileDownload(new KVXFileDownload(this))
    , _diskCache(new QNetworkDiskCache(this))
{
    _diskCache->setCacheDirectory(cacheDirectory);
    // The network access manager adopts only a cache without parent; this one stays ours.
    _fileDownload->setCache(_diskCache);
    connect(_fileDownload, &KVXFileDownload::downloadProgress, this, &KVXCachedFileDownload::downloadProgress);
    // Completion passes through the slot, not straight to the signal, so that the entry is stamped
    // before listeners hear of it.
    connect(_fileDownload, &KVXFileDownload::downloadComplete, this, &KVXCachedFileDownload::_onDownloadCompleted);
}

bool KVXCachedFileDownload::download(const QString& url, int maxCacheAgeSec)
{
    _downloadFromNetwork = false;
    if (!KVXFileDownload::isHttpUrl(url)) {
        qCWarning(KVXFileDownloadLog) << "Cached download refused: not an http(s) address";
        return false;
    }

    const QNetworkCacheMetaData metaData = _diskCache->metaData(QUrl(url, QUrl::TolerantMode));
    const QVariant downloadTime = metaData.attributes().value(downloadTimeAttribute);
    if (metaData.isValid() && downloadTime.isValid()) {
        // With a limit of 3600 seconds, an entry stamped at 12:00:00 is still used at 13:00:00 and
        // refreshed after that.
        const bool tooOld = downloadTime.toDateTime().addSecs(maxCacheAgeSec) < QDateTime::currentDateTime();
        if (tooOld) {
            _downloadFromNetwork = true;
            return _fileDownload->download(
                url, { { QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork } });
        }
        return _fileDownload->download(
            url, { { QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache } });
    }
    // Without an entry or a stamp the age is unknown, so the network layer's default cache rules
    // decide.
    return _fileDownload->download(url);
}

void KVXCachedFileDownload::_onDownloadCompleted(
    const QString& remoteFile, const QString& localFile, const QString& errorMsg)
{
    QNetworkCacheMetaData metaData = _diskCache->metaData(QUrl(remoteFile, QUrl::TolerantMode));
    // An existing stamp is left alone; renewing it whenever the cached copy is served would keep
    // the entry from ever growing too old.
    if (metaData.isValid() && !metaData.attributes().contains(downloadTimeAttribute)) {
        QNetworkCacheMetaData::AttributesMap attributes = metaData.attributes();
        attributes.insert(downloadTimeAttribute, QDateTime::currentDateTime());
        metaData.setAttributes(attributes);
        _diskCache->updateMetaData(metaData);
    }

    if (_downloadFromNetwork && !errorMsg.isEmpty()) {
        // The network refresh failed: one more try under the network layer's own cache rules.
        _downloadFromNetwork = false;
        // If the retry starts, nothing is emitted yet, as its own completion returns to this slot.
        // The flag is already cleared, so a second failure is reported instead of retried.
        if (_fileDownload->download(remoteFile)) {
            return;
        }
    }
    emit downloadComplete(remoteFile, localFile, errorMsg);
}
