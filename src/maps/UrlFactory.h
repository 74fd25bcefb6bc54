#pragma once

// The tile URL factory's provider list: 36 providers built at static initialisation, searched in this
// order (index 35 is the elevation provider). Placeholder as far as URLs go.
//
// Threading: built before main, read-only afterwards.

#include <QtCore/QList>
#include <QtCore/QStringList>

#include <memory>

class MapProvider;

class UrlFactory
{
public:
    static const QList<std::shared_ptr<const MapProvider>>& providers();
    // Null for an index outside the list.
    static std::shared_ptr<const MapProvider> providerAt(int index);
    // The names of the map (not elevation) providers, in list order.
    static QStringList providerTypes();
    static QStringList elevationProviderTypes();
};
