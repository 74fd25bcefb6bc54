#pragma once

// The fields of one offline tile set as plain values: what crosses between the GUI thread, where
// the KVXCachedTileSet objects live, and the cache worker, which reads and writes the tables.

#include <QtCore/QDateTime>
#include <QtCore/QMetaType>
#include <QtCore/QString>

struct KVXTileSetRecord {
    quint64 id = 0;
    QString name;
    QString mapTypeStr;
    QString type = QStringLiteral("Invalid"); // provider type (display name)
    double topleftLat = 0;
    double topleftLon = 0;
    double bottomRightLat = 0;
    double bottomRightLon = 0;
    int minZoom = 3;
    int maxZoom = 3;
    quint32 totalTileCount = 0;
    quint64 totalTilesSize = 0;
    quint32 uniqueTileCount = 0;
    quint64 uniqueTileSize = 0;
    quint32 savedTileCount = 0;
    quint64 savedTileSize = 0;
    bool defaultSet = false;
    QDateTime creationDate;
};

Q_DECLARE_METATYPE(KVXTileSetRecord)
