/*
 * Gives map providers their shared groundwork: turning coordinates into tile numbers and download
 * estimates, building tile URLs, naming image formats and reading settings. An area goes through
 * lonToTileX and latToTileY for its two corners, and tileSetOf then counts the tiles between them.
 * Format detection trusts the leading bytes first and falls back on the format given to the
 * constructor.
 */
#include "MapProvider.h"

#include "AppSettings.h"
#include "Fact.h"
#include "KVXAppServices.h"
#include "KVXLoggingCategory.h"
#include "SettingsManager.h"

#include <QtCore/QLocale>

#include <atomic>
#include <cmath>

KVX_LOGGING_CATEGORY(MapProviderLog, "kvx.qtlocationplugin.mapprovider")

namespace {

// The providers are made in list order during static initialisation, so the ids run 1 to 36.
std::atomic<int> nextMapId { 1 };

// The language chosen in the General settings ("System" gives the system's own): tile servers draw
// their labels in the language the URL names, so the maps read in the language the operator chose.
QString chosenLanguage()
{
    const QLocale locale = KVXAppServices::locale();
    // Choosing the system's own locale explicitly also takes the path below, through the system's
    // list of interface languages.
    if (locale.name() != QLocale::system().name()) {
        // Its language and country as the servers take them ("de-DE"): a locale made from a
        // language lists its script too ("de-Latn-DE").
        return locale.name().replace(QLatin1Char('_'), QLatin1Char('-'));
    }
    const QStringList languages = QLocale::system().uiLanguages();
    if (languages.isEmpty()) {
        return QStringLiteral("en");
    }
    QString language = languages.first();
    language.replace(QLatin1Char('_'), QLatin1Char('-'));
    return language;
}

} // namespace

MapProvider::MapProvider(const QString& providerType, const QString& referrer, const QString& imageFormat,
    int averageTileSize, KVXLocation::QGeoMapType::MapStyle mapStyle)
    : _providerType(providerType)
    , _referrer(referrer)
    , _imageFormat(imageFormat)
    , _averageTileSize(averageTileSize)
    , _mapStyle(mapStyle)
    , _mapId(nextMapId++)
{
}

MapProvider::~MapProvider() = default;

QString MapProvider::language() const
{
    return chosenLanguage();
}

QByteArray MapProvider::userToken() const
{
    return QByteArray();
}

double MapProvider::tilesAtZoom(int zoom)
{
    // The grid has this many tiles along each axis, for example 8 at zoom 3.
    return std::pow(2.0, zoom);
}

int MapProvider::lonToTileX(double lon, int zoom) const
{
    // Longitude -180 is the left edge of column 0; at zoom 3, longitude 13.4 gives 193.4 / 360 * 8
    // = 4.3, so column 4.
    return int(std::floor((lon + 180.0) / 360.0 * tilesAtZoom(zoom)));
}

int MapProvider::latToTileY(double lat, int zoom) const
{
    constexpr double pi = 3.141592653589793;
    const double phi = lat * pi / 180.0;
    // Web Mercator projection, with rows counted from the north: at zoom 3 the equator gives row 4
    // and latitude 60 gives 2.32, so row 2. The formula has no finite result at the poles.
    return int(std::floor((1.0 - std::log(std::tan(phi) + 1.0 / std::cos(phi)) / pi) * 0.5 * tilesAtZoom(zoom)));
}

KVXTileSet MapProvider::tileSetForArea(
    int zoom, double topleftLon, double topleftLat, double bottomRightLon, double bottomRightLat) const
{
    // Rows grow southward, so the top left corner supplies the low end of both ranges.
    return tileSetOf(lonToTileX(topleftLon, zoom), lonToTileX(bottomRightLon, zoom), latToTileY(topleftLat, zoom),
        latToTileY(bottomRightLat, zoom));
}

KVXTileSet MapProvider::tileSetOf(int tileX0, int tileX1, int tileY0, int tileY1) const
{
    KVXTileSet set;
    set.tileX0 = tileX0;
    set.tileX1 = tileX1;
    set.tileY0 = tileY0;
    set.tileY1 = tileY1;
    // Both ends are included, hence the + 1: columns 4 to 6 and rows 2 to 3 make 3 * 2 = 6 tiles.
    // Widening to qint64 before subtracting keeps large areas at high zoom from overflowing int.
    set.tileCount = (qint64(set.tileY1) - set.tileY0 + 1) * (qint64(set.tileX1) - set.tileX0 + 1);
    set.tileSize = qint64(_averageTileSize) * set.tileCount;
    return set;
}

QUrl MapProvider::tileUrl(int x, int y, int zoom) const
{
    return QUrl(tileUrlString(x, y, zoom), QUrl::TolerantMode);
}

QString MapProvider::imageFormatFromSignature(QByteArrayView image)
{
    if (image.size() < 3) {
        return QString();
    }
    static constexpr char png[] = "\x89\x50\x4E\x47\x0D\x0A\x1A\x0A";
    static constexpr char jpeg[] = "\xFF\xD8\xFF";
    // The explicit length leaves out the array's terminating zero, which is not part of the
    // signature.
    if (image.startsWith(QByteArrayView(png, 8))) {
        return QStringLiteral("png");
    }
    if (image.startsWith(QByteArrayView(jpeg, 3))) {
        return QStringLiteral("jpg");
    }
    // The shared prefix of GIF87a and GIF89a.
    if (image.startsWith("GIF8")) {
        return QStringLiteral("gif");
    }
    return QString();
}

QString MapProvider::detectImageFormat(QByteArrayView image) const
{
    // Data too short for any signature gets an empty result, not the fallback format.
    if (image.size() < 3) {
        return QString();
    }
    const QString format = imageFormatFromSignature(image);
    return format.isEmpty() ? _imageFormat : format;
}

QString MapProvider::appSettingText(Fact* (AppSettings::*setting)())
{
    SettingsManager* const manager = SettingsManager::instance();
    AppSettings* const app = manager ? manager->appSettings() : nullptr;
    // The member pointer picks which setting to read; without a settings manager or app settings
    // the text is empty.
    return app ? (app->*setting)()->rawValue().toString() : QString();
}
