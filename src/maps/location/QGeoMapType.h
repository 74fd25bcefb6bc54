#pragma once

// One map type a mapping engine offers: its style (numbered as Qt Location numbers them, so the
// layer can give way to Qt Location where that exists), name, description, map id, plug-in and
// camera capabilities.

#include "QGeoCameraCapabilities.h"

#include <QtCore/QString>
#include <QtCore/QVariantMap>

namespace KVXLocation {

class QGeoMapType
{
public:
    enum MapStyle {
        NoMap = 0,
        StreetMap = 1,
        SatelliteMapDay = 2,
        SatelliteMapNight = 3,
        TerrainMap = 4,
        HybridMap = 5,
        TransitMap = 6,
        GrayStreetMap = 7,
        PedestrianMap = 8,
        CarNavigationMap = 9,
        CycleMap = 10,
        CustomMap = 100,
    };

    QGeoMapType() = default;
    QGeoMapType(MapStyle style, const QString& name, const QString& description, bool mobile, bool night, int mapId,
        const QString& pluginName, const QGeoCameraCapabilities& cameraCapabilities,
        const QVariantMap& metadata = QVariantMap())
        : _style(style)
        , _name(name)
        , _description(description)
        , _mobile(mobile)
        , _night(night)
        , _mapId(mapId)
        , _pluginName(pluginName)
        , _cameraCapabilities(cameraCapabilities)
        , _metadata(metadata)
    {
    }

    MapStyle style() const { return _style; }
    const QString& name() const { return _name; }
    const QString& description() const { return _description; }
    bool mobile() const { return _mobile; }
    bool night() const { return _night; }
    int mapId() const { return _mapId; }
    const QString& pluginName() const { return _pluginName; }
    const QGeoCameraCapabilities& cameraCapabilities() const { return _cameraCapabilities; }
    const QVariantMap& metadata() const { return _metadata; }

private:
    MapStyle _style = NoMap;
    QString _name;
    QString _description;
    bool _mobile = false;
    bool _night = false;
    int _mapId = 0;
    QString _pluginName;
    QGeoCameraCapabilities _cameraCapabilities;
    QVariantMap _metadata;
};

} // namespace KVXLocation
