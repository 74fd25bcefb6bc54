#!/usr/bin/env python3
"""Writes the parameter sets an offline-editing ArduPilot vehicle starts from.

One parameter text file per vehicle class (Copter, Plane, Rover), in the form the ground station
writes and reads: "#" header lines, then one line per parameter with vehicle id, component id,
name, value and MAV_PARAM_TYPE separated by tabs. The names are those of the newest built-in
parameter metadata file of the class (resources/FirmwarePlugin/APM/APMParameterFactMetaData.
<Class>.<major>.<minor>.xml). The metadata files carry neither defaults nor storage types, so those
come from the firmware's own parameter declarations (the table below: AP_Int8 travels as
MAV_PARAM_TYPE_INT8, AP_Int16 as INT16, AP_Int32 as INT32, AP_Float as REAL32); a name the table
does not know is given a type and default from its metadata (value list, range, increment).

Run from the repository root:  python3 scripts/metadata/generate_apm_offline_params.py
The output is committed under resources/FirmwarePlugin/APM/; rerun after the metadata changes.
"""

import glob
import os
import re
import sys
import xml.etree.ElementTree as ET

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
APM_DIR = os.path.join(ROOT, "resources", "FirmwarePlugin", "APM")

INT8, INT16, INT32, REAL32 = 2, 4, 6, 9  # MAV_PARAM_TYPE

CLASSES = {"Copter": "ArduCopter", "Plane": "ArduPlane", "Rover": "Rover"}

# (type, default) by name, for every class unless the class has its own entry.
COMMON = {
    "SYSID_THISMAV": (INT16, 1),
    "SYSID_MYGCS": (INT16, 255),
    "DISARM_DELAY": (INT8, 10),
    "BATT_MONITOR": (INT8, 0),
    "BATT_CAPACITY": (INT32, 3300),
    "BATT_ARM_VOLT": (REAL32, 0.0),
    "BATT_LOW_VOLT": (REAL32, 10.5),
    "BATT_LOW_MAH": (REAL32, 0.0),
    "BATT_FS_LOW_ACT": (INT8, 0),
    "BATT_AMP_PERVLT": (REAL32, 17.0),
    "BATT_CRT_VOLT": (REAL32, 0.0),
    "BATT_CRT_MAH": (REAL32, 0.0),
    "BATT_FS_CRT_ACT": (INT8, 0),
    "BATT2_MONITOR": (INT8, 0),
    "BATT2_ARM_VOLT": (REAL32, 0.0),
    "BATT2_AMP_PERVLT": (REAL32, 17.0),
    "STAT_FLTTIME": (INT32, 0),
    "STAT_RUNTIME": (INT32, 0),
    "COMPASS_USE": (INT8, 1),
    "COMPASS_ORIENT": (INT8, 0),
    "MNT1_TYPE": (INT8, 0),
    "MNT1_DEFLT_MODE": (INT8, 3),
    "MNT1_RC_RATE": (INT16, 0),
    "MNT1_PITCH_MIN": (INT16, -90),
    "MNT1_PITCH_MAX": (INT16, 20),
    "MNT1_ROLL_MIN": (INT16, -30),
    "MNT1_ROLL_MAX": (INT16, 30),
    "MNT1_YAW_MIN": (INT16, -180),
    "MNT1_YAW_MAX": (INT16, 180),
    "CAM1_TYPE": (INT8, 0),
    "CAM1_DURATION": (REAL32, 0.1),
    "CAM1_SERVO_ON": (INT16, 1300),
    "CAM1_SERVO_OFF": (INT16, 1100),
    "FENCE_ENABLE": (INT8, 0),
    "FENCE_ALT_MAX": (REAL32, 100.0),
}
for _n in (5, 9, 14):
    COMMON["SERVO%d_FUNCTION" % _n] = (INT16, 0)
for _n in (5, 14):
    COMMON["SERVO%d_MIN" % _n] = (INT16, 1100)
for _n in range(7, 13):
    COMMON["RC%d_OPTION" % _n] = (INT16, 0)

BY_CLASS = {
    "Copter": {
        "FORMAT_VERSION": (INT16, 120),
        "RTL_ALT": (INT32, 1500),
        "WPNAV_SPEED": (REAL32, 1000.0),
        "PILOT_TKOFF_ALT": (REAL32, 0.0),
        "FRAME_CLASS": (INT8, 0),
        "ATC_RAT_RLL_P": (REAL32, 0.135),
        "ATC_RAT_RLL_I": (REAL32, 0.135),
        "ATC_RAT_RLL_D": (REAL32, 0.0036),
        "TUNE": (INT8, 0),
        "TUNE_MIN": (REAL32, 0.0),
        "TUNE_MAX": (REAL32, 0.0),
        "PSC_ACCZ_P": (REAL32, 0.5),
        "PSC_ACCZ_I": (REAL32, 1.0),
        "FRAME_TYPE": (INT8, 1),
        "FS_GCS_ENABLE": (INT8, 0),
        "FS_GCS_TIMEOUT": (REAL32, 5.0),
        "FS_OPTIONS": (INT32, 16),
        "FS_THR_ENABLE": (INT8, 1),
        "FS_THR_VALUE": (INT16, 975),
        "FS_EKF_ACTION": (INT8, 1),
        "RTL_ALT_FINAL": (INT16, 0),
        "RTL_LOIT_TIME": (INT32, 5000),
        "RTL_CLIMB_MIN": (INT16, 0),
        "ARMING_CHECK": (INT32, 1),
        "MOT_SPIN_ARM": (REAL32, 0.1),
        "MOT_SPIN_MIN": (REAL32, 0.15),
        "MOT_PWM_TYPE": (INT8, 0),
        "MOT_THST_HOVER": (REAL32, 0.35),
        "ATC_ANG_RLL_P": (REAL32, 4.5),
        "ATC_ANG_PIT_P": (REAL32, 4.5),
        "ATC_ANG_YAW_P": (REAL32, 4.5),
        "ATC_RAT_PIT_P": (REAL32, 0.135),
        "ATC_RAT_PIT_I": (REAL32, 0.135),
        "ATC_RAT_PIT_D": (REAL32, 0.0036),
        "ATC_RAT_YAW_P": (REAL32, 0.18),
        "ATC_RAT_YAW_I": (REAL32, 0.018),
        "ATC_INPUT_TC": (REAL32, 0.15),
        # Stabilize in every switch position.
        **{"FLTMODE%d" % n: (INT8, 0) for n in range(1, 7)},
    },
    "Plane": {
        "FORMAT_VERSION": (INT16, 13),
        "RTL_AUTOLAND": (INT8, 0),
        "ARSPD_FBW_MIN": (INT16, 9),
        "ARSPD_FBW_MAX": (INT16, 22),
        "TRIM_ARSPD_CM": (INT32, 1200),
        "Q_ENABLE": (INT8, 0),
        # RTL, RTL, Stabilize, Stabilize, Manual, Manual.
        "FLTMODE1": (INT8, 11),
        "FLTMODE2": (INT8, 11),
        "FLTMODE3": (INT8, 2),
        "FLTMODE4": (INT8, 2),
        "FLTMODE5": (INT8, 0),
        "FLTMODE6": (INT8, 0),
    },
    "Rover": {
        "FORMAT_VERSION": (INT16, 16),
        "CRUISE_SPEED": (REAL32, 2.0),
        "CRUISE_THROTTLE": (INT8, 50),
        "MODE_CH": (INT8, 8),
        "FRAME_CLASS": (INT8, 1),
        # Manual in every switch position.
        **{"MODE%d" % n: (INT8, 0) for n in range(1, 7)},
    },
}


def newest_metadata_file(family):
    best = None
    for path in glob.glob(os.path.join(APM_DIR, "APMParameterFactMetaData.%s.*.xml" % family)):
        match = re.search(r"\.(\d+)\.(\d+)\.xml$", path)
        if match:
            version = (int(match.group(1)), int(match.group(2)))
            if best is None or version > best[0]:
                best = (version, path)
    if best is None:
        raise SystemExit("no parameter metadata for %s in %s" % (family, APM_DIR))
    return best[1]


def is_integer_text(text):
    return re.fullmatch(r"-?\d+", text.strip()) is not None


def inferred(param):
    """A type and default from the metadata alone."""
    fields = {field.get("name"): (field.text or "") for field in param.findall("field")}
    codes = [int(value.get("code")) for value in param.iter("value")]
    if codes:
        low, high = min(codes), max(codes)
        return (INT8 if -128 <= low and high <= 127 else INT16), codes[0]
    numbers = fields.get("Range", "").split()
    increment = fields.get("Increment", "")
    if len(numbers) == 2 and all(is_integer_text(n) for n in numbers) and (not increment or is_integer_text(increment)):
        low, high = int(numbers[0]), int(numbers[1])
        kind = INT8 if -128 <= low and high <= 127 else INT16 if -32768 <= low and high <= 32767 else INT32
        return kind, max(low, min(0, high))
    if len(numbers) == 2:
        return REAL32, max(float(numbers[0]), min(0.0, float(numbers[1])))
    return REAL32, 0.0


def value_text(kind, value):
    if kind == REAL32:
        text = repr(float(value))
        return text
    return str(int(value))


def offline_params(family):
    path = newest_metadata_file(family)
    root = ET.parse(path).getroot()
    table = dict(COMMON)
    table.update(BY_CLASS[family])
    entries = {}
    for param in root.iter("param"):
        name = param.get("name").split(":")[-1]
        kind, default = table.get(name) or inferred(param)
        entries[name] = (kind, default)
    lines = ["# Onboard parameters for an offline-editing %s vehicle" % CLASSES[family],
             "# (names from %s)" % os.path.basename(path),
             "#",
             "# Vehicle-Id Component-Id Name Value Type"]
    for name in sorted(entries):
        kind, default = entries[name]
        lines.append("1\t1\t%s\t%s\t%d" % (name, value_text(kind, default), kind))
    return "\n".join(lines) + "\n"


def main():
    for family in CLASSES:
        out = os.path.join(APM_DIR, "%s.OfflineEditing.params" % family)
        with open(out, "w", encoding="utf-8", newline="\n") as handle:
            handle.write(offline_params(family))
    return 0


if __name__ == "__main__":
    sys.exit(main())
