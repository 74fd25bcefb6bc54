#pragma once

// The sensors a vehicle's SYS_STATUS reports, as two parallel lists for the user interface: their
// names and their states ("Error", "Normal", "Disabled"), unhealthy enabled sensors first, then
// healthy enabled ones, then disabled ones; within each, in bit order with bit 31 first.
//
// Threading: GUI thread only.

#include "mavlink_types.h"

#include <QtCore/QObject>
#include <QtCore/QStringList>

#include <map>

struct __mavlink_sys_status_t;

class SysStatusSensorInfo : public QObject
{
    Q_OBJECT

    Q_PROPERTY(QStringList sensorNames READ sensorNames NOTIFY sensorInfoChanged)
    Q_PROPERTY(QStringList sensorStatus READ sensorStatus NOTIFY sensorInfoChanged)

public:
    explicit SysStatusSensorInfo(QObject* parent = nullptr);

    // Holds exactly the present sensors of this message afterwards; one sensorInfoChanged when
    // anything differs.
    void updateFromSysStatus(const __mavlink_sys_status_t& sysStatus);

    QStringList sensorNames() const;
    QStringList sensorStatus() const;

signals:
    void sensorInfoChanged();

private:
    struct SensorState {
        bool enabled = false;
        bool healthy = false;
    };
    enum Pass { PassUnhealthy, PassHealthy, PassDisabled };
    static bool _inPass(const SensorState& state, Pass pass);

    // Keyed by the sensor's bit as a signed number, so bit 31 sorts first.
    std::map<int32_t, SensorState> _sensors;
};
