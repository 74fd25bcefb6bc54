pragma Singleton

import QtQuick

// Telemetry values by group and fact name, for views that show whatever the vehicle reports: a
// group or fact the vehicle lacks, and a number that is not finite, read as "--" (or NaN for
// number()), never as a jump to zero.
QtObject {
    readonly property string missing: "--"

    function fact(group, name) {
        // factNames makes a binding follow a fact added later.
        if (!group || group.factNames === undefined || group.factNames.indexOf(name) < 0) {
            return null
        }
        return group.getFact(name)
    }

    function subGroup(vehicle, groupName) {
        if (!vehicle || vehicle.factGroupNames === undefined || vehicle.factGroupNames.indexOf(groupName) < 0) {
            return null
        }
        return vehicle.getFactGroup(groupName)
    }

    function number(group, name) {
        var f = fact(group, name)
        if (!f) {
            return NaN
        }
        var value = Number(f.rawValue)
        return isFinite(value) ? value : NaN
    }

    function text(group, name, withUnits) {
        var f = fact(group, name)
        if (!f) {
            return missing
        }
        var raw = f.rawValue
        if (typeof raw === "number" && !isFinite(raw)) {
            return missing
        }
        var value = f.enumStrings.length > 0 ? f.enumStringValue : f.valueString
        return withUnits && f.units !== "" ? value + " " + f.units : value
    }
}
