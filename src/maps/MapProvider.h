#pragma once

// One map tile provider of the tile URL factory. Placeholder until the map engine exists: only the
// display name and whether it serves elevation data; the URL templates, image formats and tile
// sizes come with the map engine, and with them one class per provider.

#include <QtCore/QString>

class MapProvider
{
public:
    MapProvider(const QString& name, bool elevationProvider)
        : _name(name)
        , _elevationProvider(elevationProvider)
    {
    }

    QString name() const { return _name; }
    bool isElevationProvider() const { return _elevationProvider; }

private:
    QString _name;
    bool _elevationProvider;
};
