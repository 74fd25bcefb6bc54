#pragma once

// The PX4 parameter cache of one component as a file: "ParamCache/<vehicle>_<component>.v2" beside
// the settings file, a QDataStream (pinned to Qt 6.0) of a map from parameter name to (fact value
// type, value), and the CRC the vehicle's "_HASH_CHECK" is compared with.
//
// A file is read as the flat numbers it stores: a value of any other kind (text, lists, maps,
// nesting of any depth), an unknown type, a value an integer type cannot hold (NaN, infinity), a
// short file or trailing bytes make the whole file unreadable, which the manager treats as no
// cache.
//
// Threading: any thread; it keeps no state.

#include <QtCore/QDir>
#include <QtCore/QMap>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <cstdint>
#include <functional>

class ParameterCache
{
public:
    using Map = QMap<QString, QPair<int, QVariant>>; // name -> (FactMetaData::ValueType, value)

    // The directory "ParamCache" beside the settings file.
    static QDir directory();
    // "<vehicleId>_<componentId>.v2" in that directory.
    static QString fileName(int vehicleId, int componentId);

    // The names (local 8-bit) and the value bytes (little-endian, the type's size) in name order,
    // leaving out the names isVolatile picks.
    static uint32_t crc(const Map& map, const std::function<bool(const QString&, int)>& isVolatile = {});
    // False (and an empty map) when the file is missing, unreadable or not a whole cache map.
    static bool readFile(const QString& fileName, Map& map);
    // Written atomically: a reader sees the old file or the new one.
    static bool writeFile(const QString& fileName, const Map& map);
};
