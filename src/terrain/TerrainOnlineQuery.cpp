/*
 * Supplies the reply handling that web-service back ends share: signal wiring, a size limit,
 * logging and the failure answer. A subclass sends a request and passes the reply to
 * _connectReply; a failed reply then reaches _requestError, which only logs, and _requestFinished,
 * which frees the reply and reports the failure. A reply cut off for its size carries a property
 * that keeps both slots from logging it again.
 */
#include "TerrainOnlineQuery.h"

#include "KVXLoggingCategory.h"

#include <QtCore/QMetaEnum>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QSslCertificate>

KVX_DECLARE_LOGGING_CATEGORY(TerrainQueryInterfaceLog)

namespace {

QByteArray errorName(QNetworkReply::NetworkError code)
{
    // valueToKey gives null for a code without a name, which becomes an empty QByteArray.
    return QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(code);
}

} // namespace

namespace {
// Marks a reply the size check aborted.
constexpr char cutOffProperty[] = "kvxCutOff";
} // namespace

TerrainOnlineQuery::TerrainOnlineQuery(QObject* parent)
    : TerrainQueryInterface(parent)
    , _networkManager(new QNetworkAccessManager(this))
{
}

TerrainOnlineQuery::~TerrainOnlineQuery() = default;

bool TerrainOnlineQuery::_cutOff(const QNetworkReply& reply)
{
    return reply.property(cutOffProperty).toBool();
}

bool TerrainOnlineQuery::_tooLarge(const QByteArray& body)
{
    if (body.size() <= maxReplyBytes) {
        return false;
    }
    qCWarning(TerrainQueryInterfaceLog) << "Terrain reply too large:" << body.size() << "bytes";
    return true;
}

QByteArray TerrainOnlineQuery::_body(QNetworkReply& reply)
{
    // A reply cut off (too large, aborted) is closed and has nothing to read.
    return reply.isOpen() ? reply.readAll() : QByteArray();
}

void TerrainOnlineQuery::_connectReply(QNetworkReply* reply)
{
    // The slots are virtual, so a subclass's override runs even though the base class is named
    // here.
    connect(reply, &QNetworkReply::finished, this, &TerrainOnlineQuery::_requestFinished);
    connect(reply, &QNetworkReply::errorOccurred, this, &TerrainOnlineQuery::_requestError);
    connect(reply, &QNetworkReply::sslErrors, this, &TerrainOnlineQuery::_sslErrors);
    connect(reply, &QNetworkReply::downloadProgress, this, [reply](qint64 received, qint64 total) {
        // total is -1 when the length is unknown, so the received bytes are checked as well. An
        // announced 20 MiB is cut off without waiting for the body.
        if ((received > maxReplyBytes || total > maxReplyBytes) && reply->isRunning()) {
            qCWarning(TerrainQueryInterfaceLog) << "Terrain reply too large:" << qMax(received, total) << "bytes";
            // Marked first, because abort() can emit the error and finished signals within the
            // call, and their slots read the mark.
            reply->setProperty(cutOffProperty, true);
            reply->abort();
        }
    });
}

// A successful body is read and dropped here; emitting heights is left to an override. sender()
// gives the reply only while the slot runs from the reply's signal, so a direct call does nothing
// but log.
void TerrainOnlineQuery::_requestFinished()
{
    auto* const reply = qobject_cast<QNetworkReply*>(sender());
    if (!reply) {
        qCWarning(TerrainQueryInterfaceLog) << Q_FUNC_INFO << "null reply";
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        // The URL is logged without its query, which may carry what the caller asked about.
        if (!_cutOff(*reply)) {
            qCWarning(TerrainQueryInterfaceLog) << Q_FUNC_INFO << "error:url:data" << errorName(reply->error())
                                                << reply->url().toString(QUrl::RemoveQuery) << _body(*reply);
        }
        reply->deleteLater();
        _requestFailed();
        return;
    }
    (void)reply->readAll();
    reply->deleteLater();
}

void TerrainOnlineQuery::_requestError(QNetworkReply::NetworkError code)
{
    if (code == QNetworkReply::NoError) {
        return;
    }
    auto* const reply = qobject_cast<QNetworkReply*>(sender());
    if (reply && _cutOff(*reply)) {
        return;
    }
    // peek leaves the bytes in the reply for _requestFinished, which reads them later.
    qCWarning(TerrainQueryInterfaceLog) << Q_FUNC_INFO << "error:url:data" << errorName(code)
                                        << (reply ? reply->url().toString(QUrl::RemoveQuery) : QString())
                                        << (reply && reply->isOpen() ? reply->peek(reply->bytesAvailable())
                                                                     : QByteArray());
}

void TerrainOnlineQuery::_sslErrors(const QList<QSslError>& errors)
{
    // The errors are only logged: without a call to ignoreSslErrors() Qt does not go on with the
    // connection.
    for (const QSslError& error : errors) {
        qCWarning(TerrainQueryInterfaceLog) << "SSL error:" << error.errorString();
        const QSslCertificate certificate = error.certificate();
        if (!certificate.isNull()) {
            qCWarning(TerrainQueryInterfaceLog) << "SSL Certificate problem:" << certificate.toText();
        }
    }
}
