#pragma once

// The custom-action files the Fly view and the joysticks use. The construction removes the two
// Fly view keys of an earlier release and tells the operator about formats that changed.
//
// Threading: GUI thread only.

#include "SettingsGroup.h"

class MavlinkActionsSettings : public SettingsGroup
{
    Q_OBJECT

    Q_PROPERTY(Fact* flyViewActionsFile READ flyViewActionsFile CONSTANT)
    Q_PROPERTY(Fact* joystickActionsFile READ joystickActionsFile CONSTANT)

public:
    explicit MavlinkActionsSettings(QObject* parent = nullptr);

    static constexpr const char* groupName = "MavlinkActions";
    static constexpr const char* groupSection = "MavlinkActions";

    Fact* flyViewActionsFile();
    Fact* joystickActionsFile();

private:
    static void _noticeOldActions();

    SettingsFact* _flyViewActionsFile = nullptr;
    SettingsFact* _joystickActionsFile = nullptr;
};
