/*
 * Keeps one base address per server family in a table of defaults indexed by the Server enum, with
 * a second table of the same size for overrides. A lookup takes the override if it has text, else
 * the default, then fills in the server number. Callers append paths that begin with a slash,
 * which is why setBaseUrl strips trailing ones.
 */
#include "MapProviderServers.h"

#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>

#include <array>

namespace {

// Families whose requests carry a credential (Esri's header, VWorld's path token, Mapbox's and
// LINZ's query) go over https.
constexpr std::array<const char*, MapProviderServers::ServerCount> defaults = {
    "http://mt{server}.google.com",
    "http://ecn.t{server}.tiles.virtualearth.net",
    "https://cache.kartverket.no",
    "https://geodata.npolar.no",
    "http://map.eniro.com",
    "https://services.arcgisonline.com",
    "https://api.mapbox.com",
    "http://otile{server}.mqcdn.com",
    "https://api.vworld.kr",
    "https://cyberjapandata.gsi.go.jp",
    "https://basemaps.linz.govt.nz",
    "https://terrain-ce.suite.auterion.com",
};

struct Overrides {
    QMutex mutex;
    std::array<QString, MapProviderServers::ServerCount> urls;
};

Overrides& overrides()
{
    static Overrides theOverrides;
    return theOverrides;
}

} // namespace

QString MapProviderServers::defaultBaseUrl(Server server)
{
    // at() throws for an index outside the table, so ServerCount is not a valid argument.
    return QLatin1String(defaults.at(server));
}

QString MapProviderServers::baseUrl(Server server, int serverNumber)
{
    QString url;
    {
        // The lock covers only the copy; the text is edited after it is released.
        Overrides& o = overrides();
        QMutexLocker locker(&o.mutex);
        url = o.urls.at(server);
    }
    if (url.isEmpty()) {
        url = defaultBaseUrl(server);
    }
    url.replace(QLatin1String("{server}"), QString::number(serverNumber));
    return url;
}

void MapProviderServers::setBaseUrl(Server server, const QString& url)
{
    Overrides& o = overrides();
    QMutexLocker locker(&o.mutex);
    QString trimmed = url;
    while (trimmed.endsWith(QLatin1Char('/'))) {
        trimmed.chop(1);
    }
    // A text of slashes alone ends up empty here and so restores the default too.
    o.urls.at(server) = trimmed;
}
