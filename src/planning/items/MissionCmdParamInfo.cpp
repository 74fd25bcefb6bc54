/*
 * Sets up the values of one parameter, either with the widest range a double allows or as a copy.
 */
#include "MissionCmdParamInfo.h"

#include <limits>

MissionCmdParamInfo::MissionCmdParamInfo(QObject* parent)
    : QObject(parent)
    , _min(std::numeric_limits<double>::lowest())
    , _max(std::numeric_limits<double>::max())
{
}

// QObject cannot be copied, so each field is copied by hand and the parent is given anew.
MissionCmdParamInfo::MissionCmdParamInfo(const MissionCmdParamInfo& other, QObject* parent)
    : QObject(parent)
    , _decimalPlaces(other._decimalPlaces)
    , _defaultValue(other._defaultValue)
    , _enumStrings(other._enumStrings)
    , _enumValues(other._enumValues)
    , _label(other._label)
    , _param(other._param)
    , _units(other._units)
    , _nanUnchanged(other._nanUnchanged)
    , _min(other._min)
    , _max(other._max)
{
}
