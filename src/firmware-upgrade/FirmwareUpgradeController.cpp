#include "FirmwareUpgradeController.h"

#include <QtCore/QHash>

namespace {

// Bootloader board id to PX4 build target; built at static initialisation. Two ids share a target.
const QHash<int, QString> px4BoardNames = {
    { 9, QStringLiteral("px4_fmu-v2_default") },
    { 255, QStringLiteral("px4_fmu-v3_default") },
    { 11, QStringLiteral("px4_fmu-v4_default") },
    { 13, QStringLiteral("px4_fmu-v4pro_default") },
    { 20, QStringLiteral("uvify_core_default") },
    { 50, QStringLiteral("px4_fmu-v5_default") },
    { 51, QStringLiteral("px4_fmu-v5x_default") },
    { 52, QStringLiteral("px4_fmu-v6_default") },
    { 53, QStringLiteral("px4_fmu-v6x_default") },
    { 54, QStringLiteral("px4_fmu-v6u_default") },
    { 56, QStringLiteral("px4_fmu-v6c_default") },
    { 57, QStringLiteral("ark_fmu-v6x_default") },
    { 59, QStringLiteral("ark_fpv_default") },
    { 35, QStringLiteral("px4_fmu-v6xrt_default") },
    { 55, QStringLiteral("sky-drones_smartap-airlink_default") },
    { 88, QStringLiteral("airmind_mindpx-v2_default") },
    { 12, QStringLiteral("bitcraze_crazyflie_default") },
    { 14, QStringLiteral("bitcraze_crazyflie21_default") },
    { 42, QStringLiteral("omnibus_f4sd_default") },
    { 33, QStringLiteral("mro_x21_default") },
    { 65, QStringLiteral("intel_aerofc-v1_default") },
    { 123, QStringLiteral("holybro_kakutef7_default") },
    { 41775, QStringLiteral("modalai_fc-v1_default") },
    { 41776, QStringLiteral("modalai_fc-v2_default") },
    { 78, QStringLiteral("holybro_pix32v5_default") },
    { 79, QStringLiteral("holybro_can-gps-v1_default") },
    { 28, QStringLiteral("nxp_fmuk66-v3_default") },
    { 30, QStringLiteral("nxp_fmuk66-e_default") },
    { 31, QStringLiteral("nxp_fmurt1062-v1_default") },
    { 85, QStringLiteral("freefly_can-rtk-gps_default") },
    { 120, QStringLiteral("cubepilot_cubeyellow_default") },
    { 136, QStringLiteral("mro_x21-777_default") },
    { 139, QStringLiteral("holybro_durandal-v1_default") },
    { 140, QStringLiteral("cubepilot_cubeorange_default") },
    { 1063, QStringLiteral("cubepilot_cubeorangeplus_default") },
    { 141, QStringLiteral("mro_ctrl-zero-f7_default") },
    { 142, QStringLiteral("mro_ctrl-zero-f7-oem_default") },
    { 212, QStringLiteral("thepeach_k1_default") },
    { 213, QStringLiteral("thepeach_r1_default") },
    { 1009, QStringLiteral("cuav_nora_default") },
    { 1010, QStringLiteral("cuav_x7pro_default") },
    { 1017, QStringLiteral("mro_pixracerpro_default") },
    { 1022, QStringLiteral("mro_ctrl-zero-classic_default") },
    { 1023, QStringLiteral("mro_ctrl-zero-h7_default") },
    { 1024, QStringLiteral("mro_ctrl-zero-h7-oem_default") },
    { 1048, QStringLiteral("holybro_kakuteh7_default") },
    { 1053, QStringLiteral("holybro_kakuteh7v2_default") },
    { 1054, QStringLiteral("holybro_kakuteh7mini_default") },
    { 1058, QStringLiteral("holybro_kakuteh7mini_default") },
    { 1110, QStringLiteral("jfb_jfb110_default") },
    { 1123, QStringLiteral("siyi_n7_default") },
    { 1124, QStringLiteral("3dr_ctrl-zero-h7-oem-revg_default") },
    { 5600, QStringLiteral("zeroone_x6_default") },
    { 7000, QStringLiteral("cuav_7-nano_default") },
};

} // namespace

FirmwareUpgradeController::FirmwareUpgradeController(QObject* parent)
    : QObject(parent)
{
}

QString FirmwareUpgradeController::px4BoardName(int boardId)
{
    return px4BoardNames.value(boardId);
}

int FirmwareUpgradeController::px4BoardNameCount()
{
    return int(px4BoardNames.size());
}
