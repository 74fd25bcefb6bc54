/*
 * Decides whether a component's cache file can replace a download, and writes that file anew from
 * the current facts. match reads the file, recomputes its CRC and compares it with the vehicle's
 * hash, handing the map back on equality. On a mismatch it may arm a diagnosis for the component,
 * which noteReceived then updates as values arrive.
 */
#include "ParameterCacheSync.h"

#include "Fact.h"
#include "KVXAppServices.h"
#include "KVXLoggingCategory.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

KVX_DECLARE_LOGGING_CATEGORY(ParameterManagerLog)
KVX_DECLARE_LOGGING_CATEGORY(ParameterManagerDebugCacheFailureLog)

std::optional<ParameterCacheSync::Match> ParameterCacheSync::match(int vehicleId, int componentId, uint32_t hash,
    const std::function<bool(const QString&, int)>& isVolatile)
{
    qCInfo(ParameterManagerLog) << "Attemping load from cache";
    const QString fileName = ParameterCache::fileName(vehicleId, componentId);
    if (!QFile::exists(fileName)) {
        return std::nullopt;
    }
    Match found;
    if (!ParameterCache::readFile(fileName, found.map) || found.map.isEmpty()) {
        // A damaged copy is no copy: never a match, whatever the vehicle's hash.
        qCInfo(ParameterManagerLog) << "Parameters cache unreadable" << QFileInfo(fileName).absoluteFilePath();
        return std::nullopt;
    }
    found.crc = ParameterCache::crc(found.map, isVolatile);
    if (found.crc != hash) {
        qCInfo(ParameterManagerLog) << "Parameters cache match failed" << QFileInfo(fileName).absoluteFilePath();
        if (ParameterManagerDebugCacheFailureLog().isDebugEnabled()) {
            // Replaces an earlier diagnosis of the same component; each cached name starts as not
            // yet seen.
            Diagnosis& diagnosis = _diagnosis[componentId];
            diagnosis.map = found.map;
            diagnosis.seen.clear();
            for (auto it = found.map.cbegin(); it != found.map.cend(); ++it) {
                diagnosis.seen[it.key()] = false;
            }
            KVXAppServices::showAppMessage(QCoreApplication::translate("ParameterManager", "Parameter cache CRC match failed"));
        }
        return std::nullopt;
    }
    qCInfo(ParameterManagerLog) << "Parameters loaded from cache" << QFileInfo(fileName).absoluteFilePath();
    return found;
}

// The facts must not be null. If the write fails the former file stays, and the next match checks
// it against the hash as usual.
void ParameterCacheSync::store(int vehicleId, int componentId, const QMap<QString, Fact*>& facts) const
{
    ParameterCache::Map map;
    for (auto it = facts.cbegin(); it != facts.cend(); ++it) {
        map.insert(it.key(), qMakePair(int(it.value()->type()), it.value()->rawValue()));
    }
    ParameterCache::writeFile(ParameterCache::fileName(vehicleId, componentId), map);
}

void ParameterCacheSync::noteReceived(int componentId, const QString& name)
{
    const auto it = _diagnosis.find(componentId);
    // Looked up with find, because operator[] would arm a diagnosis for a component that has none.
    if (it != _diagnosis.end()) {
        it->seen[name] = true;
    }
}
