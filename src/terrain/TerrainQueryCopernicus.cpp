/*
 * Asks a terrain web service for heights with HTTP GET requests and checks the JSON it returns
 * before emitting heights. Each request method notes what it asked for in _queryMode and related
 * fields, then _sendQuery builds the URL and sends it; _requestFinished picks the parser by that
 * mode. A parser either emits the heights and returns true, or returns false and _requestFinished
 * reports the failure. The noted state describes just the latest request, so only one may be
 * outstanding at a time.
 */
#include "TerrainQueryCopernicus.h"

#include "JsonHelper.h"
#include "KVXLoggingCategory.h"
#include "MapProviderServers.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QMetaEnum>
#include <QtNetwork/QNetworkAccessManager>

#include <optional>

KVX_LOGGING_CATEGORY(TerrainQueryCopernicusLog, "kvx.terrain.terrainquerycopernicus")

namespace {

const QString apiPath = QStringLiteral("/api/v1");

// Every element a number, else nothing: a missing height is never read as 0 m.
std::optional<QList<double>> numbers(const QJsonValue& value)
{
    if (!value.isArray()) {
        return std::nullopt;
    }
    // An empty array gives an empty list, not nothing; the coordinate and path parsers check the
    // count themselves.
    QList<double> result;
    const QJsonArray array = value.toArray();
    result.reserve(array.count());
    for (const QJsonValue& element : array) {
        if (!element.isDouble()) {
            return std::nullopt;
        }
        result.append(element.toDouble());
    }
    return result;
}

// The object the path and carpet parsers read: "data" itself, or element 0 of a "data" array.
std::optional<QJsonObject> firstObject(const QJsonValue& data)
{
    if (data.isObject()) {
        return data.toObject();
    }
    // toArray() gives an empty array for any other type, so a string, a number or null ends in
    // nullopt below. Elements after the first are ignored.
    const QJsonArray array = data.toArray();
    if (array.isEmpty() || !array.first().isObject()) {
        return std::nullopt;
    }
    return array.first().toObject();
}

// Steps 1 to 4 of the tile reply check, with "data" of any type; an undefined value on failure.
QJsonValue replyData(const QByteArray& body)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        qCWarning(TerrainQueryCopernicusLog) << "_requestFinished"
                                             << "Terrain tile json doc parse error" << parseError.errorString();
        return QJsonValue(QJsonValue::Undefined);
    }
    // An array at the top level is valid JSON, so it passes the parse and has to be caught here.
    if (!document.isObject()) {
        qCWarning(TerrainQueryCopernicusLog) << "_requestFinished"
                                             << "Terrain tile json doc is no object";
        return QJsonValue(QJsonValue::Undefined);
    }
    const QJsonObject root = document.object();
    static const QList<JsonHelper::KeyValidateInfo> rootKeys = {
        { "status", QJsonValue::String, true },
    };
    QString errorString;
    // "data" may be an array or an object, so only its presence is checked here and its type is
    // left to the parsers. A null "data" counts as present and is turned down there.
    if (!JsonHelper::checkKeys(root, rootKeys, errorString) || !root.contains(QLatin1String("data"))) {
        // Empty here means that checkKeys reported nothing and "data" is the missing key.
        if (errorString.isEmpty()) {
            errorString = QStringLiteral("The following required keys are missing: data");
        }
        qCWarning(TerrainQueryCopernicusLog) << "_requestFinished"
                                             << "Error in reading json: " << errorString;
        return QJsonValue(QJsonValue::Undefined);
    }
    // The comparison is exact, case included; with any other status the reply fails even if it
    // holds data.
    if (root.value(QLatin1String("status")).toString() != QLatin1String("success")) {
        qCWarning(TerrainQueryCopernicusLog) << "_requestFinished"
                                             << "Invalid terrain tile.";
        return QJsonValue(QJsonValue::Undefined);
    }
    return root.value(QLatin1String("data"));
}

} // namespace

TerrainQueryCopernicus::TerrainQueryCopernicus(QObject* parent)
    : TerrainOnlineQuery(parent)
{
}

TerrainQueryCopernicus::~TerrainQueryCopernicus() = default;

QString TerrainQueryCopernicus::coordinatesText(const QList<QGeoCoordinate>& coordinates)
{
    // Latitude comes before longitude, and the 'f' format keeps small values out of exponent form:
    // 47.5 and 8.25 become 47.5000000000,8.2500000000.
    QStringList parts;
    parts.reserve(coordinates.count() * 2);
    for (const QGeoCoordinate& coordinate : coordinates) {
        // QString::number ignores the locale.
        parts << QString::number(coordinate.latitude(), 'f', 10) << QString::number(coordinate.longitude(), 'f', 10);
    }
    return parts.join(QLatin1Char(','));
}

void TerrainQueryCopernicus::requestCoordinateHeights(const QList<QGeoCoordinate>& coordinates)
{
    if (coordinates.isEmpty()) {
        return;
    }
    _queryMode = QueryModeCoordinates;
    // Kept for _parseCoordinateData, since the reply alone does not tell how many heights were
    // asked for.
    _coordinateCount = coordinates.count();
    _sendQuery(QString(), coordinates);
}

void TerrainQueryCopernicus::requestPathHeights(const QGeoCoordinate& fromCoord, const QGeoCoordinate& toCoord)
{
    _queryMode = QueryModePath;
    _sendQuery(QStringLiteral("/path"), { fromCoord, toCoord });
}

// The south-west corner is sent first, then the north-east one. statsOnly is not sent to the
// service; it only decides whether _parseCarpetData reads the rows.
void TerrainQueryCopernicus::requestCarpetHeights(
    const QGeoCoordinate& swCoord, const QGeoCoordinate& neCoord, bool statsOnly)
{
    _queryMode = QueryModeCarpet;
    _carpetStatsOnly = statsOnly;
    _sendQuery(QStringLiteral("/carpet"), { swCoord, neCoord });
}

void TerrainQueryCopernicus::_sendQuery(const QString& path, const QList<QGeoCoordinate>& coordinates)
{
    // Coordinate requests pass an empty path and so address /api/v1 itself.
    QUrl url(MapProviderServers::baseUrl(MapProviderServers::Copernicus) + apiPath + path);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("points"), coordinatesText(coordinates));
    url.setQuery(query);
    QNetworkRequest request(url);
    // If no bytes move for this long, Qt aborts the reply, and it ends in the error branch of
    // _requestFinished rather than staying open.
    request.setTransferTimeout(_transferTimeoutMs);
    QNetworkReply* const reply = _networkManager->get(request);
    if (!reply) {
        qCWarning(TerrainQueryCopernicusLog) << "_sendQuery"
                                             << "QNetworkManager::Get did not return QNetworkReply";
        _requestFailed();
        return;
    }
    _connectReply(reply);
}

// Runs in place of the base class's slot, through the connection made in _connectReply. The reply
// is freed with deleteLater because its own signal is still being delivered. Once there is a
// reply, each way out gives one answer, either a parser's signal or _requestFailed.
void TerrainQueryCopernicus::_requestFinished()
{
    auto* const reply = qobject_cast<QNetworkReply*>(sender());
    if (!reply) {
        qCWarning(TerrainQueryCopernicusLog) << "_requestFinished"
                                             << "null reply";
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        if (!_cutOff(*reply)) {
            qCWarning(TerrainQueryCopernicusLog)
                << "_requestFinished"
                << "error:url:data" << QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(reply->error())
                << reply->url().toString(QUrl::RemoveQuery) << _body(*reply);
        }
        reply->deleteLater();
        _requestFailed();
        return;
    }
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    if (_tooLarge(body)) {
        _requestFailed();
        return;
    }
    const QJsonValue data = replyData(body);
    // Stays false for a reply that replyData rejects, for a parser that refuses the data and for
    // QueryModeNone, so all three end in the one _requestFailed below.
    bool answered = false;
    if (!data.isUndefined()) {
        switch (_queryMode) {
        case QueryModeCoordinates:
            answered = _parseCoordinateData(data);
            break;
        case QueryModePath:
            answered = _parsePathData(data);
            break;
        case QueryModeCarpet:
            answered = _parseCarpetData(data);
            break;
        case QueryModeNone:
            break;
        }
    }
    if (!answered) {
        _requestFailed();
    }
}

bool TerrainQueryCopernicus::_parseCoordinateData(const QJsonValue& data)
{
    const std::optional<QList<double>> heights = numbers(data);
    // Heights belong to coordinates by position alone, so a differing count leaves no way to match
    // them: 2 heights for 3 coordinates fail the request.
    if (!heights || heights->count() != _coordinateCount) {
        qCWarning(TerrainQueryCopernicusLog) << "_parseCoordinateData"
                                             << "expected" << _coordinateCount << "numeric heights";
        return false;
    }
    emit coordinateHeightsReceived(true, *heights);
    return true;
}

bool TerrainQueryCopernicus::_parsePathData(const QJsonValue& data)
{
    const std::optional<QJsonObject> object = firstObject(data);
    // Without an object both lists are nullopt, and the check below turns the reply down.
    const std::optional<QList<double>> steps = object ? numbers(object->value(QLatin1String("step"))) : std::nullopt;
    const std::optional<QList<double>> profile
        = object ? numbers(object->value(QLatin1String("profile"))) : std::nullopt;
    // Both ends of a path are always sampled.
    if (!steps || steps->count() < 2 || !profile || profile->count() < 2) {
        qCWarning(TerrainQueryCopernicusLog) << "_parsePathData"
                                             << "missing or non-numeric step or profile";
        return false;
    }
    // A step of 30 and 12.5 goes out as distanceBetween 30 and finalDistanceBetween 12.5; further
    // step entries are ignored.
    emit pathHeightsReceived(true, steps->at(0), steps->at(1), *profile);
    return true;
}

bool TerrainQueryCopernicus::_parseCarpetData(const QJsonValue& data)
{
    const std::optional<QJsonObject> object = firstObject(data);
    // A missing object or missing stats becomes an empty JSON object, whose min and max are
    // undefined, so the one number test below covers these cases too.
    const QJsonObject stats = object ? object->value(QLatin1String("stats")).toObject() : QJsonObject();
    const QJsonValue min = stats.value(QLatin1String("min"));
    const QJsonValue max = stats.value(QLatin1String("max"));
    if (!min.isDouble() || !max.isDouble()) {
        qCWarning(TerrainQueryCopernicusLog) << "_parseCarpetData"
                                             << "missing or non-numeric stats";
        return false;
    }
    QList<QList<double>> carpet;
    // With _carpetStatsOnly the list stays empty, and rows the reply may hold are not looked at.
    if (!_carpetStatsOnly) {
        // object is set at this point: without it, min and max would have failed the test above.
        const QJsonValue rows = object->value(QLatin1String("carpet"));
        if (!rows.isArray()) {
            qCWarning(TerrainQueryCopernicusLog) << "_parseCarpetData"
                                                 << "missing carpet";
            return false;
        }
        for (const QJsonValue& row : rows.toArray()) {
            // One bad row fails the whole carpet. Row lengths are not compared, so receivers
            // cannot count on equal ones.
            const std::optional<QList<double>> heights = numbers(row);
            if (!heights) {
                qCWarning(TerrainQueryCopernicusLog) << "_parseCarpetData"
                                                     << "non-numeric carpet row";
                return false;
            }
            carpet.append(*heights);
        }
    }
    // min and max are the service's own figures, not worked out from the rows.
    emit carpetHeightsReceived(true, min.toDouble(), max.toDouble(), carpet);
    return true;
}
