#include "FollowMe.h"

#include "KVXLoggingCategory.h"
#include "KVXProcessWide.h"

KVX_LOGGING_CATEGORY(FollowMeLog, "kvx.followme")

FollowMe::FollowMe() = default;

FollowMe* FollowMe::instance()
{
    return KVXProcessWide<FollowMe>::instance();
}

void FollowMe::startUp()
{
    if (_started) {
        return;
    }
    _started = true;
    qCDebug(FollowMeLog) << "started without position reports";
}

void registerGPSMetaTypes()
{
    // satellite_info_s, sensor_gnss_relative_s and sensor_gps_s join here with the GNSS drivers.
}
