/*
 * Stores the registered factories in one process-wide table keyed by provider name, with a lock
 * held for each access.
 */
#include "QGeoServiceProvider.h"

#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>

namespace KVXLocation {

namespace {

struct Registry {
    QMutex mutex;
    QHash<QString, QGeoServiceProviderRegistry::Entry> entries;
};

// A function-local static is built on first use, so a factory may register during static
// initialisation, before this file's own globals would be ready.
Registry& registry()
{
    static Registry theRegistry;
    return theRegistry;
}

} // namespace

void QGeoServiceProviderRegistry::registerFactory(QGeoServiceProviderFactory* factory, const QJsonObject& metadata)
{
    Registry& r = registry();
    QMutexLocker locker(&r.mutex);
    // Registering a provider name again replaces the earlier entry.
    r.entries.insert(metadata.value(QLatin1String("Provider")).toString(), { factory, metadata });
}

QGeoServiceProviderFactory* QGeoServiceProviderRegistry::factory(const QString& providerName)
{
    Registry& r = registry();
    QMutexLocker locker(&r.mutex);
    // A missing name yields a default Entry, whose factory is null and whose metadata is empty,
    // and adds nothing to the table.
    return r.entries.value(providerName).factory;
}

QJsonObject QGeoServiceProviderRegistry::metadata(const QString& providerName)
{
    Registry& r = registry();
    QMutexLocker locker(&r.mutex);
    return r.entries.value(providerName).metadata;
}

} // namespace KVXLocation
