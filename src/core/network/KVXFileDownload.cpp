/*
 * Fetches one file over http(s), or from a local path, through a QNetworkAccessManager and stores
 * its body under a fresh name. download() sends the request and connects the reply's signals.
 * _downloadFinished() then either follows a redirection, which passes through download() again, or
 * checks the answer and writes the file. Success and failure both leave through _complete(), whose
 * flag lets only the first outcome of a download out. The slots compare the sender with
 * _currentReply, so late signals of an earlier reply cannot disturb the current download.
 */
#include "KVXFileDownload.h"

#include "KVXLoggingCategory.h"
#include "KVXTemporaryFile.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStandardPaths>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkProxy>

KVX_LOGGING_CATEGORY(KVXFileDownloadLog, "kvx.utilities.kvxfiledownload")

namespace {

// Bounds the search for a free file name, so that endless name clashes end in an error and not in
// an endless loop.
constexpr int maxNameAttempts = 1000;

QString sizeLimitText(qint64 limit)
{
    return KVXFileDownload::tr("Error during download. The file is larger than %1 bytes.").arg(limit);
}

} // namespace

KVXFileDownload::KVXFileDownload(QObject* parent)
    : QObject(parent)
    , _networkManager(new QNetworkAccessManager(this))
{
}

void KVXFileDownload::setCache(QAbstractNetworkCache* cache)
{
    _networkManager->setCache(cache);
}

bool KVXFileDownload::isHttpUrl(const QString& remoteFile)
{
    return remoteFile.startsWith(QLatin1String("http:")) || remoteFile.startsWith(QLatin1String("https:"));
}

bool KVXFileDownload::download(
    const QString& remoteFile, const QList<RequestAttribute>& requestAttributes, bool redirect)
{
    // A redirection is a further step of the same download, so the address reported at the end,
    // the attributes and the count have to survive it.
    if (!redirect) {
        _remoteFile = remoteFile;
        _requestAttributes = requestAttributes;
        _redirectCount = 0;
    }

    if (remoteFile.isEmpty()) {
        qCWarning(KVXFileDownloadLog) << "downloadFile empty";
        return false;
    }

    QUrl remoteUrl;
    if (isHttpUrl(remoteFile)) {
        remoteUrl.setUrl(remoteFile, QUrl::TolerantMode);
    } else {
        remoteUrl = QUrl::fromLocalFile(remoteFile);
    }
    if (!remoteUrl.isValid()) {
        qCWarning(KVXFileDownloadLog) << "Remote URL is invalid" << remoteUrl.toDisplayString(QUrl::RemoveQuery);
        return false;
    }

    QNetworkRequest request(remoteUrl);
    // The caller's attributes go in first, so the redirect policy set after them wins even if the
    // caller passed one.
    for (const RequestAttribute& attribute : requestAttributes) {
        request.setAttribute(attribute.first, attribute.second);
    }
    // Redirections are checked here (scheme, downgrade, count), not left to the network layer.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

    _networkManager->setProxy(QNetworkProxy(QNetworkProxy::DefaultProxy));

    QNetworkReply* const reply = _networkManager->get(request);
    if (!reply) {
        qCWarning(KVXFileDownloadLog) << "QNetworkAccessManager::get failed";
        return false;
    }
    _currentReply = reply;
    // On a redirection the flags stay as they are. They are cleared only after the request went
    // out, so a refused call does not reopen a completed download.
    if (!redirect) {
        _sizeExceeded = false;
        _completed = false;
    }

    connect(reply, &QNetworkReply::downloadProgress, this, &KVXFileDownload::_downloadProgress);
    connect(reply, &QNetworkReply::finished, this, &KVXFileDownload::_downloadFinished);
    connect(reply, &QNetworkReply::errorOccurred, this, &KVXFileDownload::_downloadError);
    return true;
}

void KVXFileDownload::_downloadProgress(qint64 curr, qint64 total)
{
    if (sender() != _currentReply) {
        return;
    }
    // total comes from the announced length, so an oversized file can be stopped before its body
    // arrives. It is -1 when the length is unknown; then only curr can trip the limit.
    if (curr > _maxDownloadSize || total > _maxDownloadSize) {
        if (!_sizeExceeded) {
            // Must be set before abort(), which signals the error and the finish of the reply;
            // _reportError() reads the flag to choose the text.
            _sizeExceeded = true;
            _currentReply->abort();
        }
        return;
    }
    emit downloadProgress(curr, total);
}

void KVXFileDownload::_complete(const QString& localFile, const QString& errorMsg)
{
    // A failing reply usually signals errorOccurred and then finished, and both paths lead here;
    // the second is dropped.
    if (_completed) {
        return;
    }
    // Set before the signal, because a receiver may start the next download from its slot; setting
    // it afterwards would mark that new download as completed.
    _completed = true;
    emit downloadComplete(_remoteFile, localFile, errorMsg);
}

void KVXFileDownload::_downloadError(QNetworkReply::NetworkError code)
{
    if (sender() == _currentReply) {
        _reportError(code);
    }
}

void KVXFileDownload::_reportError(QNetworkReply::NetworkError code)
{
    QString errorMsg;
    // Tested first, since the abort for size arrives as OperationCanceledError and would otherwise
    // read as a cancelled download.
    if (_sizeExceeded) {
        errorMsg = sizeLimitText(_maxDownloadSize);
    } else if (code == QNetworkReply::OperationCanceledError) {
        errorMsg = tr("Download cancelled");
    } else if (code == QNetworkReply::ContentNotFoundError) {
        errorMsg = tr("Error: File Not Found");
    } else {
        errorMsg = tr("Error during download. Error: %1").arg(int(code));
    }
    _complete(QString(), errorMsg);
}

bool KVXFileDownload::_followRedirect(QNetworkReply* reply, const QUrl& target)
{
    const QUrl resolved = reply->url().resolved(target);
    const QString address = resolved.toString();
    if (!isHttpUrl(address)) {
        qCWarning(KVXFileDownloadLog) << "Redirection to a scheme other than http(s) refused:" << resolved.scheme();
        _complete(QString(), tr("Error during download. Redirection to an unsupported address."));
        return false;
    }
    // Compared with the hop that just answered, not with the first address, so a chain http,
    // https, http is refused at its last step.
    if (reply->url().scheme() == QLatin1String("https") && resolved.scheme() != QLatin1String("https")) {
        qCWarning(KVXFileDownloadLog) << "Redirection from https to http refused";
        _complete(QString(), tr("Error during download. Redirection from a secure to an insecure address."));
        return false;
    }
    // With a limit of 10 the tenth redirection is followed and the eleventh ends the download.
    if (++_redirectCount > maxRedirects) {
        _complete(QString(), tr("Error during download. Too many redirections."));
        return false;
    }
    // download() emits nothing when it refuses, but the caller was already told that the download
    // started, so the failure has to be signalled here.
    if (!download(address, _requestAttributes, true)) {
        _complete(QString(), tr("Error during download. The redirection could not be followed."));
        return false;
    }
    return true;
}

QString KVXFileDownload::_localFileTemplate(const QString& name)
{
    // The digits go before the first dot so that every extension ("file.json.xz") stays as it was.
    const qsizetype dot = name.indexOf(QLatin1Char('.'), 1);
    // The search starts at index 1 so that a leading dot does not count: ".config" becomes
    // ".config-XXXXXX", while "file.json.xz" becomes "file-XXXXXX.json.xz".
    if (dot < 0) {
        return name + QStringLiteral("-XXXXXX");
    }
    return name.left(dot) + QStringLiteral("-XXXXXX") + name.mid(dot);
}

void KVXFileDownload::_downloadFinished()
{
    auto* const reply = qobject_cast<QNetworkReply*>(sender());
    if (!reply) {
        return;
    }
    // Comes before the check below so that a replaced reply is released too. Deletion waits for
    // the event loop, so the reply stays readable in this method.
    reply->deleteLater();
    if (reply != _currentReply) {
        return;
    }
    // Cleared before any outcome is reported; a receiver that starts a new download sets it again,
    // and that value must stay.
    _currentReply = nullptr;

    if (reply->error() != QNetworkReply::NoError || !reply->isOpen()) {
        // The error slot has reported it; this covers an error that was only set, not signalled.
        _reportError(reply->error() != QNetworkReply::NoError ? reply->error() : QNetworkReply::UnknownNetworkError);
        return;
    }

    // A local file carries no HTTP status; it would read as 0 and fail the range check.
    if (!reply->url().isLocalFile()) {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QVariant target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute);
        if (target.isValid() && !target.toUrl().isEmpty() && status >= 300 && status < 400) {
            _followRedirect(reply, target.toUrl());
            return;
        }
        if (status < 200 || status > 299) {
            _complete(QString(), tr("Error during download. HTTP status %1").arg(status));
            return;
        }
        // Asked of the network but answered from the cache: the network layer fell back on the
        // cached copy after the server's error answer, and what it hands over may begin with that
        // error's body. The caller asked for the server's file; this is not it.
        const bool networkOnly = _requestAttributes.contains(
            RequestAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork));
        if (networkOnly && reply->attribute(QNetworkRequest::SourceIsFromCacheAttribute).toBool()) {
            _complete(QString(), tr("Error during download. The server did not send the file."));
            return;
        }
    }

    // This is the address of the last hop, so after redirections the name can differ from the one
    // the caller asked for.
    QString name = reply->url().fileName();
    if (name.isEmpty()) {
        qCWarning(KVXFileDownloadLog) << "Unabled to parse filename from remote url"
                                      << reply->url().toDisplayString(QUrl::RemoveQuery);
        name = QStringLiteral("DownloadedFile");
    }
    name = name.section(QLatin1Char('?'), 0, 0);

    QString directory = KVXTemporaryFile::temporaryDirectory();
    if (directory.isEmpty()) {
        directory = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    }
    if (directory.isEmpty()) {
        _complete(QString(), tr("Unabled to find writable download location. Tried downloads and temp directory."));
        return;
    }

    const QByteArray body = reply->readAll();
    // Checks the bytes actually read, whatever the progress signals reported.
    if (body.size() > _maxDownloadSize) {
        _complete(QString(), sizeLimitText(_maxDownloadSize));
        return;
    }

    const QString nameTemplate = _localFileTemplate(name);
    QFile file;
    QString localFile;
    for (int attempt = 0; attempt < maxNameAttempts; attempt++) {
        localFile = directory + QLatin1Char('/') + KVXTemporaryFile::uniqueName(nameTemplate);
        file.setFileName(localFile);
        // NewOnly refuses an existing file, so no other file is overwritten. If opening fails and
        // no such file exists, the cause is not a name clash and another name would not help.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || !file.exists()) {
            break;
        }
    }
    if (!file.isOpen()) {
        // The path is passed along with the error, so receivers must judge success by the empty
        // error text and not by the path.
        _complete(localFile, tr("Could not save downloaded file to %1. Error: %2").arg(localFile, file.errorString()));
        return;
    }
    // flush() brings out write errors, such as a full disk, that buffering would hide until
    // close().
    if (file.write(body) != body.size() || !file.flush()) {
        // Read before close(), which resets the error string.
        const QString error = file.errorString();
        file.close();
        file.remove();
        _complete(localFile, tr("Could not save downloaded file to %1. Error: %2").arg(localFile, error));
        return;
    }
    file.close();
    _complete(localFile, QString());
}
