/*
 * Declares the planning options as facts for both C++ and QML. Each option consists of a property,
 * an accessor and a pointer member, which have to be added, renamed or removed together.
 */
#pragma once

// Options of mission planning.
//
// Threading: GUI thread only.

#include "SettingsGroup.h"

class PlanViewSettings : public SettingsGroup
{
    Q_OBJECT

    Q_PROPERTY(Fact* displayPresetsTabFirst READ displayPresetsTabFirst CONSTANT)
    Q_PROPERTY(Fact* showMissionItemStatus READ showMissionItemStatus CONSTANT)
    Q_PROPERTY(Fact* takeoffItemNotRequired READ takeoffItemNotRequired CONSTANT)
    Q_PROPERTY(Fact* useConditionGate READ useConditionGate CONSTANT)
    Q_PROPERTY(Fact* showGimbalOnlyWhenSet READ showGimbalOnlyWhenSet CONSTANT)
    Q_PROPERTY(Fact* vtolTransitionDistance READ vtolTransitionDistance CONSTANT)

public:
    explicit PlanViewSettings(QObject* parent = nullptr);

    static constexpr const char* groupName = "PlanView";
    static constexpr const char* groupSection = "PlanView";

    // The properties are CONSTANT, so QML expects the same pointer from an accessor for the life
    // of the object. Changes of a value are announced by the fact, not by this class.
    Fact* displayPresetsTabFirst();
    Fact* showMissionItemStatus();
    Fact* takeoffItemNotRequired();
    Fact* useConditionGate();
    Fact* showGimbalOnlyWhenSet();
    Fact* vtolTransitionDistance();

private:
    SettingsFact* _displayPresetsTabFirst = nullptr;
    SettingsFact* _showMissionItemStatus = nullptr;
    SettingsFact* _takeoffItemNotRequired = nullptr;
    SettingsFact* _useConditionGate = nullptr;
    SettingsFact* _showGimbalOnlyWhenSet = nullptr;
    SettingsFact* _vtolTransitionDistance = nullptr;
};
