#pragma once

// The base of the back ends that ask a terrain web service over HTTP(S). It owns the network
// manager and handles the replies' errors and TLS errors: certificates are verified as usual, so a
// certificate problem ends the reply with an error and the failure answer.
//
// Threading: GUI thread; the replies deliver their signals on the back end's thread.

#include "TerrainQueryInterface.h"

#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QSslError>

class QNetworkAccessManager;

class TerrainOnlineQuery : public TerrainQueryInterface
{
    Q_OBJECT

public:
    explicit TerrainOnlineQuery(QObject* parent = nullptr);
    ~TerrainOnlineQuery() override;

protected slots:
    virtual void _requestFinished();
    virtual void _requestError(QNetworkReply::NetworkError code);
    virtual void _sslErrors(const QList<QSslError>& errors);

public:
    // The most a reply's body may hold; a larger one is cut off and the request fails. A carpet of a
    // whole survey area is well below this.
    static constexpr qint64 maxReplyBytes = qint64(16) * 1024 * 1024;

protected:
    // Connects the reply's finished, error and TLS-error signals to the three slots, and cuts off a
    // body over maxReplyBytes (the reply then ends with an error and the failure answer).
    void _connectReply(QNetworkReply* reply);
    // What the reply still holds; empty for a closed one.
    static QByteArray _body(QNetworkReply& reply);
    // True for a reply cut off at maxReplyBytes: its abort is already told, once.
    static bool _cutOff(const QNetworkReply& reply);
    // True, with the warning a cut-off reply gets, for a body over maxReplyBytes that arrived whole
    // before the cut-off could act.
    static bool _tooLarge(const QByteArray& body);

    QNetworkAccessManager* const _networkManager; // child of the back end
};
