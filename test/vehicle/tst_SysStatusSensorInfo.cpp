// Sensor status lists from SYS_STATUS bits: names and states, their order, and when the lists
// announce a change.

#include "SysStatusSensorInfo.h"
#include "msgs/sys_status.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

namespace {

// Bit n stands for the same sensor in all three masks. The tests use bit 0 for the gyro, 1 for the
// accelerometer, 2 for the magnetometer and 5 for GPS, so 0x23 is gyro, accelerometer and GPS.
mavlink_sys_status_t sysStatus(uint32_t present, uint32_t enabled, uint32_t health)
{
    mavlink_sys_status_t status {};
    status.onboard_control_sensors_present = present;
    status.onboard_control_sensors_enabled = enabled;
    status.onboard_control_sensors_health = health;
    return status;
}

} // namespace

class tst_SysStatusSensorInfo : public QObject
{
    Q_OBJECT

private slots:
    void lists_data();
    void lists();
    void changeSignal();
};

// The two expected lists run in parallel: entry i of status belongs to entry i of names. Together
// the rows fix the order of unhealthy before normal and normal before disabled.
void tst_SysStatusSensorInfo::lists_data()
{
    QTest::addColumn<uint>("present");
    QTest::addColumn<uint>("enabled");
    QTest::addColumn<uint>("health");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("status");
    // The health mask 0x03 lacks 0x20, so GPS is in error and moves ahead of the lower bits.
    QTest::newRow("unhealthy GPS first") << 0x23u << 0x23u << 0x03u << QStringList { "GPS", "Gyro", "Accelerometer" }
                                         << QStringList { "Error", "Normal", "Normal" };
    // Bit 2 is missing from both enabled and health; being disabled wins, so the state is not
    // "Error".
    QTest::newRow("disabled whatever its health")
        << 0x5u << 0x1u << 0x1u << QStringList { "Gyro", "Magnetometer" } << QStringList { "Normal", "Disabled" };
    QTest::newRow("bit 31 first in its pass")
        << 0x80000001u << 0x80000001u << 0x80000001u << QStringList { "Unknown sensor", "Gyro" }
        << QStringList { "Normal", "Normal" };
    // The present mask decides alone what is listed; enabled and health bits add nothing without
    // it.
    QTest::newRow("nothing present") << 0u << 0xffu << 0xffu << QStringList {} << QStringList {};
}

void tst_SysStatusSensorInfo::lists()
{
    QFETCH(uint, present);
    QFETCH(uint, enabled);
    QFETCH(uint, health);
    QFETCH(QStringList, names);
    QFETCH(QStringList, status);
    if (present & 0x80000000u) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Unknown sensor")));
    }
    SysStatusSensorInfo info;
    info.updateFromSysStatus(sysStatus(present, enabled, health));
    QCOMPARE(info.sensorNames(), names);
    QCOMPARE(info.sensorStatus(), status);
}

void tst_SysStatusSensorInfo::changeSignal()
{
    SysStatusSensorInfo info;
    QSignalSpy changed(&info, &SysStatusSensorInfo::sensorInfoChanged);
    info.updateFromSysStatus(sysStatus(0x23, 0x23, 0x03));
    // The same masks again must stay silent, so the count is still 1.
    info.updateFromSysStatus(sysStatus(0x23, 0x23, 0x03));
    QCOMPARE(changed.count(), 1);
    // GPS turns healthy: the same sensors are present, and the changed state alone is enough for a
    // signal.
    info.updateFromSysStatus(sysStatus(0x23, 0x23, 0x23));
    QCOMPARE(changed.count(), 2);
    // The extra parentheses keep the commas of the list from splitting the macro's arguments.
    QCOMPARE(info.sensorStatus(), (QStringList { "Normal", "Normal", "Normal" }));
    // GPS no longer present: gone from both lists.
    info.updateFromSysStatus(sysStatus(0x03, 0x03, 0x03));
    QCOMPARE(changed.count(), 3);
    QCOMPARE(info.sensorNames(), (QStringList { "Gyro", "Accelerometer" }));
    QCOMPARE(info.sensorStatus().count(), 2);
}

QTEST_GUILESS_MAIN(tst_SysStatusSensorInfo)
#include "tst_SysStatusSensorInfo.moc"
