#pragma once

// A PX4 vehicle's parameters against the cache files of its components: whether a file matches
// the hash the vehicle reports, and the file written again once a download completed.
//
// On a mismatch with "ParameterManagerDebugCacheFailureLog" enabled, the cached names are kept and
// marked as the vehicle sends them, until the load completes, to show which values differ.
//
// Private to kvx_parameters. Threading: GUI thread only.

#include "ParameterCache.h"

#include <QtCore/QMap>
#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <optional>

class Fact;

class ParameterCacheSync
{
public:
    struct Match {
        ParameterCache::Map map;
        uint32_t crc = 0;
    };
    // The component's cache when its CRC, leaving out the names isVolatile picks, is the
    // vehicle's hash; nothing when the file is missing, damaged or stale.
    std::optional<Match> match(int vehicleId, int componentId, uint32_t hash,
        const std::function<bool(const QString&, int)>& isVolatile);
    void store(int vehicleId, int componentId, const QMap<QString, Fact*>& facts) const;

    void noteReceived(int componentId, const QString& name);
    void endDiagnosis() { _diagnosis.clear(); }

private:
    struct Diagnosis {
        ParameterCache::Map map;
        QMap<QString, bool> seen;
    };
    QMap<int, Diagnosis> _diagnosis; // armed per component
};
