/*
 * Turns the three sensor bit masks of SYS_STATUS into a map of present sensors and reads two lists
 * from it. updateFromSysStatus brings the map up to date and signals a change; sensorNames and
 * sensorStatus then walk it in the same three passes, so entry n of one list belongs to entry n of
 * the other.
 */
#include "SysStatusSensorInfo.h"

#include "KVXMAVLink.h"
#include "msgs/sys_status.h"

SysStatusSensorInfo::SysStatusSensorInfo(QObject* parent)
    : QObject(parent)
{
}

void SysStatusSensorInfo::updateFromSysStatus(const mavlink_sys_status_t& sysStatus)
{
    bool changed = false;
    for (int bitIndex = 0; bitIndex < 32; bitIndex++) {
        const uint32_t bit = uint32_t(1) << bitIndex;
        // Bit 31 becomes the lowest int32_t value and so comes first in the map; the other bits
        // follow in ascending order.
        const auto key = int32_t(bit);
        const auto found = _sensors.find(key);
        if (sysStatus.onboard_control_sensors_present & bit) {
            const SensorState state { (sysStatus.onboard_control_sensors_enabled & bit) != 0,
                (sysStatus.onboard_control_sensors_health & bit) != 0 };
            if (found == _sensors.end()) {
                _sensors.emplace(key, state);
                changed = true;
            } else if (found->second.enabled != state.enabled || found->second.healthy != state.healthy) {
                found->second = state;
                changed = true;
            }
        } else if (found != _sensors.end()) {
            _sensors.erase(found);
            changed = true;
        }
    }
    if (changed) {
        emit sensorInfoChanged();
    }
}

bool SysStatusSensorInfo::_inPass(const SensorState& state, Pass pass)
{
    switch (pass) {
    case PassUnhealthy:
        return state.enabled && !state.healthy;
    case PassHealthy:
        return state.enabled && state.healthy;
    case PassDisabled:
        // Health is ignored for a disabled sensor, so each sensor falls into exactly one pass.
        return !state.enabled;
    }
    return false;
}

QStringList SysStatusSensorInfo::sensorNames() const
{
    QStringList names;
    for (const Pass pass : { PassUnhealthy, PassHealthy, PassDisabled }) {
        for (const auto& [bit, state] : _sensors) {
            if (_inPass(state, pass)) {
                names.append(KVXMAVLink::mavSysStatusSensorToString(uint32_t(bit)));
            }
        }
    }
    return names;
}

QStringList SysStatusSensorInfo::sensorStatus() const
{
    // Indexed by Pass, so the order must match that enum.
    const QString texts[] = { tr("Error"), tr("Normal"), tr("Disabled") };
    QStringList status;
    for (const Pass pass : { PassUnhealthy, PassHealthy, PassDisabled }) {
        for (const auto& entry : _sensors) {
            if (_inPass(entry.second, pass)) {
                status.append(texts[pass]);
            }
        }
    }
    return status;
}
