/*
 * Answers questions about mission commands from one constant table, compiled in and shared by both
 * public functions. A command id goes through a binary search, which yields the matching row or
 * nothing. The text function turns the row's name into the user's language or builds a substitute
 * from the number, while the flag function copies the row's three booleans into a fresh result.
 * Nothing is loaded, cached or changed at run time, so calls need no set-up and may come in any
 * order.
 */
#include "BaseMissionCommands.h"

#include <QtCore/QCoreApplication>

#include <algorithm>
#include <iterator>

namespace {

// One row of the table. It is a plain aggregate filled by position, and the last three members are
// all bool, so swapping two of them or adding one in between still compiles while giving every row
// a different meaning.
struct BaseCommand {
    // The search key. Ids must rise from row to row, because the lookup halves the table instead
    // of scanning it: a row placed out of order could be missed, or hide others. A new command 26,
    // for example, belongs between 25 and 30.
    int command;
    // Untranslated source text. QT_TRANSLATE_NOOP only marks the literal for the translation tools
    // and leaves it unchanged, so the table can be constant data and the translation is looked up
    // at each call. Editing a text here also detaches it from its existing translations.
    const char* friendlyName;
    // The three flags are independent and none is derived from another: row 16 sets only this one,
    // row 22 sets it together with takeoffCommand, and row 179 together with standaloneCoordinate.
    bool specifiesCoordinate;
    // Set on few rows, among them 179, 195 and 201. Row 196 has it without specifiesCoordinate, so
    // code using the flags should test each one it depends on.
    bool standaloneCoordinate;
    // Set for 22 and 84 only. Row 24 is named a takeoff as well but has no flag set, so the name
    // can't stand in for this test.
    bool takeoffCommand;
};

// Sorted by command id.
const BaseCommand baseCommands[] = {
    { 16, QT_TRANSLATE_NOOP("MissionCommandTree", "Waypoint"), true, false, false },
    { 17, QT_TRANSLATE_NOOP("MissionCommandTree", "Loiter"), true, false, false },
    { 18, QT_TRANSLATE_NOOP("MissionCommandTree", "Loiter (turns)"), true, false, false },
    { 19, QT_TRANSLATE_NOOP("MissionCommandTree", "Loiter (time)"), true, false, false },
    { 20, QT_TRANSLATE_NOOP("MissionCommandTree", "Return To Launch"), false, false, false },
    { 21, QT_TRANSLATE_NOOP("MissionCommandTree", "Land"), true, false, false },
    { 22, QT_TRANSLATE_NOOP("MissionCommandTree", "Takeoff"), true, false, true },
    { 23, QT_TRANSLATE_NOOP("MissionCommandTree", "Land local"), false, false, false },
    { 24, QT_TRANSLATE_NOOP("MissionCommandTree", "Takeoff local"), false, false, false },
    { 25, QT_TRANSLATE_NOOP("MissionCommandTree", "Nav follow"), false, false, false },
    { 30, QT_TRANSLATE_NOOP("MissionCommandTree", "Change Altitude"), false, false, false },
    { 31, QT_TRANSLATE_NOOP("MissionCommandTree", "Loiter (altitude)"), true, false, false },
    { 32, QT_TRANSLATE_NOOP("MissionCommandTree", "Follow Me"), false, false, false },
    { 33, QT_TRANSLATE_NOOP("MissionCommandTree", "Vehicle reposition"), false, false, false },
    { 81, QT_TRANSLATE_NOOP("MissionCommandTree", "Path planning"), true, false, false },
    { 82, QT_TRANSLATE_NOOP("MissionCommandTree", "Spline waypoint"), true, false, false },
    { 83, QT_TRANSLATE_NOOP("MissionCommandTree", "Altitude wait"), false, false, false },
    { 84, QT_TRANSLATE_NOOP("MissionCommandTree", "VTOL takeoff"), true, false, true },
    { 85, QT_TRANSLATE_NOOP("MissionCommandTree", "VTOL land"), true, false, false },
    { 92, QT_TRANSLATE_NOOP("MissionCommandTree", "Guided enable"), false, false, false },
    { 93, QT_TRANSLATE_NOOP("MissionCommandTree", "Delay until"), false, false, false },
    { 95, QT_TRANSLATE_NOOP("MissionCommandTree", "Home Position"), true, false, false },
    { 112, QT_TRANSLATE_NOOP("MissionCommandTree", "Delay"), false, false, false },
    { 113, QT_TRANSLATE_NOOP("MissionCommandTree", "Wait for altitude"), false, false, false },
    { 114, QT_TRANSLATE_NOOP("MissionCommandTree", "Wait for distance"), false, false, false },
    { 115, QT_TRANSLATE_NOOP("MissionCommandTree", "Wait for Yaw"), false, false, false },
    { 176, QT_TRANSLATE_NOOP("MissionCommandTree", "Set flight mode"), false, false, false },
    { 177, QT_TRANSLATE_NOOP("MissionCommandTree", "Jump to item"), false, false, false },
    { 178, QT_TRANSLATE_NOOP("MissionCommandTree", "Change speed"), false, false, false },
    { 179, QT_TRANSLATE_NOOP("MissionCommandTree", "Set launch location"), true, true, false },
    { 180, QT_TRANSLATE_NOOP("MissionCommandTree", "Set Parameter"), false, false, false },
    { 181, QT_TRANSLATE_NOOP("MissionCommandTree", "Set relay"), false, false, false },
    { 182, QT_TRANSLATE_NOOP("MissionCommandTree", "Cycle relay"), false, false, false },
    { 183, QT_TRANSLATE_NOOP("MissionCommandTree", "Set servo"), false, false, false },
    { 184, QT_TRANSLATE_NOOP("MissionCommandTree", "Cycle servo"), false, false, false },
    { 185, QT_TRANSLATE_NOOP("MissionCommandTree", "Flight termination"), false, false, false },
    { 187, QT_TRANSLATE_NOOP("MissionCommandTree", "Set actuator"), false, false, false },
    { 189, QT_TRANSLATE_NOOP("MissionCommandTree", "Land start"), false, false, false },
    { 190, QT_TRANSLATE_NOOP("MissionCommandTree", "Rally land"), false, false, false },
    { 191, QT_TRANSLATE_NOOP("MissionCommandTree", "Go around"), false, false, false },
    { 192, QT_TRANSLATE_NOOP("MissionCommandTree", "Reposition"), false, false, false },
    { 193, QT_TRANSLATE_NOOP("MissionCommandTree", "Pause/Continue"), false, false, false },
    { 194, QT_TRANSLATE_NOOP("MissionCommandTree", "Set moving direction"), false, false, false },
    { 195, QT_TRANSLATE_NOOP("MissionCommandTree", "Region of interest (ROI)"), true, true, false },
    { 196, QT_TRANSLATE_NOOP("MissionCommandTree", "ROI to next waypoint"), false, true, false },
    { 197, QT_TRANSLATE_NOOP("MissionCommandTree", "Cancel ROI"), false, false, false },
    { 200, QT_TRANSLATE_NOOP("MissionCommandTree", "Control video"), false, false, false },
    { 201, QT_TRANSLATE_NOOP("MissionCommandTree", "Region of interest"), true, true, false },
    { 202, QT_TRANSLATE_NOOP("MissionCommandTree", "Camera config"), false, false, false },
    { 203, QT_TRANSLATE_NOOP("MissionCommandTree", "Camera control"), false, false, false },
    { 204, QT_TRANSLATE_NOOP("MissionCommandTree", "Configure Mount"), false, false, false },
    { 205, QT_TRANSLATE_NOOP("MissionCommandTree", "Control Mount"), false, false, false },
    { 206, QT_TRANSLATE_NOOP("MissionCommandTree", "Camera trigger distance"), false, false, false },
    { 207, QT_TRANSLATE_NOOP("MissionCommandTree", "Enable geofence"), false, false, false },
    { 208, QT_TRANSLATE_NOOP("MissionCommandTree", "Trigger parachute"), false, false, false },
    { 209, QT_TRANSLATE_NOOP("MissionCommandTree", "Motor test"), false, false, false },
    { 210, QT_TRANSLATE_NOOP("MissionCommandTree", "Inverted flight"), false, false, false },
    { 211, QT_TRANSLATE_NOOP("MissionCommandTree", "Gripper Mechanism"), false, false, false },
    { 212, QT_TRANSLATE_NOOP("MissionCommandTree", "AutoTune Enable"), false, false, false },
    { 220, QT_TRANSLATE_NOOP("MissionCommandTree", "MAV_CMD_DO_MOUNT_CONTROL_QUAT"), false, false, false },
    { 221, QT_TRANSLATE_NOOP("MissionCommandTree", "MAV_CMD_DO_GUIDED_MASTER"), false, false, false },
    { 222, QT_TRANSLATE_NOOP("MissionCommandTree", "Guided limits"), false, false, false },
    { 241, QT_TRANSLATE_NOOP("MissionCommandTree", "Calibration"), false, false, false },
    { 242, QT_TRANSLATE_NOOP("MissionCommandTree", "Set sensor offsets"), false, false, false },
    { 243, QT_TRANSLATE_NOOP("MissionCommandTree", "UAVCAN configure"), false, false, false },
    { 245, QT_TRANSLATE_NOOP("MissionCommandTree", "Store parameters"), false, false, false },
    { 246, QT_TRANSLATE_NOOP("MissionCommandTree", "Reboot/Shutdown vehicle"), false, false, false },
    { 252, QT_TRANSLATE_NOOP("MissionCommandTree", "Override goto"), false, false, false },
    { 300, QT_TRANSLATE_NOOP("MissionCommandTree", "Mission start"), false, false, false },
    { 400, QT_TRANSLATE_NOOP("MissionCommandTree", "Arm/Disarm"), false, false, false },
    { 410, QT_TRANSLATE_NOOP("MissionCommandTree", "Get launch position"), false, false, false },
    { 500, QT_TRANSLATE_NOOP("MissionCommandTree", "Bind Spektrum receiver"), false, false, false },
    { 510, QT_TRANSLATE_NOOP("MissionCommandTree", "Get message interval"), false, false, false },
    { 511, QT_TRANSLATE_NOOP("MissionCommandTree", "Set message interval"), false, false, false },
    { 512, QT_TRANSLATE_NOOP("MissionCommandTree", "MAV_CMD_REQUEST_MESSAGE"), false, false, false },
    { 519, QT_TRANSLATE_NOOP("MissionCommandTree", "MAV_CMD_REQUEST_PROTOCOL_VERSION"), false, false, false },
    { 520, QT_TRANSLATE_NOOP("MissionCommandTree", "Get capabilities"), false, false, false },
    { 530, QT_TRANSLATE_NOOP("MissionCommandTree", "Set camera modes"), false, false, false },
    { 1000, QT_TRANSLATE_NOOP("MissionCommandTree", "Gimbal Manager PitchYaw"), false, false, false },
    { 2000, QT_TRANSLATE_NOOP("MissionCommandTree", "Start image capture"), false, false, false },
    { 2001, QT_TRANSLATE_NOOP("MissionCommandTree", "Stop image capture"), false, false, false },
    { 2003, QT_TRANSLATE_NOOP("MissionCommandTree", "Trigger control"), false, false, false },
    { 2500, QT_TRANSLATE_NOOP("MissionCommandTree", "Start video capture"), false, false, false },
    { 2501, QT_TRANSLATE_NOOP("MissionCommandTree", "Stop video capture"), false, false, false },
    { 2600, QT_TRANSLATE_NOOP("MissionCommandTree", "Control high latency link"), false, false, false },
    { 2800, QT_TRANSLATE_NOOP("MissionCommandTree", "Create panorama"), false, false, false },
    { 3000, QT_TRANSLATE_NOOP("MissionCommandTree", "VTOL Transition"), false, false, false },
    { 4501, QT_TRANSLATE_NOOP("MissionCommandTree", "Condition Gate"), true, false, false },
    { 30001, QT_TRANSLATE_NOOP("MissionCommandTree", "Payload prepare deploy"), false, false, false },
    { 30002, QT_TRANSLATE_NOOP("MissionCommandTree", "Payload control deploy"), false, false, false },
};

// Returns the row of the id, or nullptr when the table has none. The pointer leads into the
// constant table, so it stays valid for the whole run and must not be deleted.
const BaseCommand* find(int command)
{
    // lower_bound gives the first row whose id is not less than the one asked for, which is not
    // yet a match. The comparison takes a row on the left and a bare id on the right, so no dummy
    // row has to be built for the search.
    const auto it = std::lower_bound(std::begin(baseCommands), std::end(baseCommands), command,
        [](const BaseCommand& entry, int id) { return entry.command < id; });
    // Both tests are needed, in this order. Asking for 26 stops at row 30, which the id comparison
    // rejects; asking for 30003 runs past the last row, 30002, and the end must be ruled out
    // before it is read. The iterator of a built-in array is a plain pointer, so it can be
    // returned as it is.
    return it != std::end(baseCommands) && it->command == command ? it : nullptr;
}

} // namespace

namespace BaseMissionCommands {

// Works for any number, negative ones included, and gives a text in every case, so callers need
// not check first whether the command is known.
QString friendlyName(int command)
{
    const BaseCommand* const entry = find(command);
    if (!entry) {
        // The number stays visible to the operator and is not translated: command 26 has no row
        // and becomes "MAV_CMD(26)".
        return QStringLiteral("MAV_CMD(%1)").arg(command);
    }
    // The context must be the same string as in the table's QT_TRANSLATE_NOOP entries. With
    // another one the lookup finds no translation and the English source text is returned.
    return QCoreApplication::translate("MissionCommandTree", entry->friendlyName);
}

// Returns the flags by value, so the caller may keep or change them without touching the table.
PlanManagerVehicle::CommandInfo info(int command)
{
    PlanManagerVehicle::CommandInfo result;
    // For an id without a row this block is skipped and the result goes back as it was
    // constructed. The known member is set only here, which lets a caller tell a missing command
    // from one whose flags are all false, such as 20.
    if (const BaseCommand* const entry = find(command)) {
        result.known = true;
        result.specifiesCoordinate = entry->specifiesCoordinate;
        result.standaloneCoordinate = entry->standaloneCoordinate;
        result.takeoffCommand = entry->takeoffCommand;
    }
    return result;
}

} // namespace BaseMissionCommands
