#include "TerrainOnlineQuery.h"

#include "KVXLoggingCategory.h"

#include <QtCore/QMetaEnum>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QSslCertificate>

KVX_DECLARE_LOGGING_CATEGORY(TerrainQueryInterfaceLog)

namespace {

QByteArray errorName(QNetworkReply::NetworkError code)
{
    return QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(code);
}

} // namespace

TerrainOnlineQuery::TerrainOnlineQuery(QObject* parent)
    : TerrainQueryInterface(parent)
    , _networkManager(new QNetworkAccessManager(this))
{
}

TerrainOnlineQuery::~TerrainOnlineQuery() = default;

void TerrainOnlineQuery::_connectReply(QNetworkReply* reply)
{
    connect(reply, &QNetworkReply::finished, this, &TerrainOnlineQuery::_requestFinished);
    connect(reply, &QNetworkReply::errorOccurred, this, &TerrainOnlineQuery::_requestError);
    connect(reply, &QNetworkReply::sslErrors, this, &TerrainOnlineQuery::_sslErrors);
}

void TerrainOnlineQuery::_requestFinished()
{
    auto* const reply = qobject_cast<QNetworkReply*>(sender());
    if (!reply) {
        qCWarning(TerrainQueryInterfaceLog) << Q_FUNC_INFO << "null reply";
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        // The URL is logged without its query, which may carry what the caller asked about.
        qCWarning(TerrainQueryInterfaceLog) << Q_FUNC_INFO << "error:url:data" << errorName(reply->error())
                                            << reply->url().toString(QUrl::RemoveQuery) << reply->readAll();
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
    qCWarning(TerrainQueryInterfaceLog) << Q_FUNC_INFO << "error:url:data" << errorName(code)
                                        << (reply ? reply->url().toString(QUrl::RemoveQuery) : QString())
                                        << (reply ? reply->peek(reply->bytesAvailable()) : QByteArray());
}

void TerrainOnlineQuery::_sslErrors(const QList<QSslError>& errors)
{
    for (const QSslError& error : errors) {
        qCWarning(TerrainQueryInterfaceLog) << "SSL error:" << error.errorString();
        const QSslCertificate certificate = error.certificate();
        if (!certificate.isNull()) {
            qCWarning(TerrainQueryInterfaceLog) << "SSL Certificate problem:" << certificate.toText();
        }
    }
}
