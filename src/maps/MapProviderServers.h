#pragma once

// Where each provider family's tile server and the terrain service are reached. The defaults are
// the public servers; setBaseUrl points a family elsewhere (a local tile server, a test's own
// responder on 127.0.0.1), and an empty text restores the default.
//
// A base URL is a scheme and host with an optional port and no trailing slash. Families that spread
// their requests over four servers carry "{server}" in the host, replaced by the server number.
//
// Threading: any thread; guarded by a mutex of its own.

#include <QtCore/QString>

class MapProviderServers
{
public:
    enum Server {
        Google,
        Bing,
        Statkart,
        Svalbard,
        Eniro,
        Esri,
        Mapbox,
        MapQuest,
        VWorld,
        CyberJapan,
        LINZ,
        Copernicus,
        ServerCount
    };

    static QString defaultBaseUrl(Server server);
    // The base URL with "{server}" replaced by serverNumber.
    static QString baseUrl(Server server, int serverNumber = 0);
    static void setBaseUrl(Server server, const QString& url);
};
