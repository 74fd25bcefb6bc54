/*
 * Declares a settings group whose facts are fetched through accessors; each accessor has its own
 * pointer, null until that fact is first asked for, and the properties are constant because the
 * fact object stays the same while its value changes.
 */
#pragma once

// Options of the 3D viewer.
//
// Threading: GUI thread only.

#include "SettingsGroup.h"

class Viewer3DSettings : public SettingsGroup
{
    Q_OBJECT

    Q_PROPERTY(Fact* enabled READ enabled CONSTANT)
    Q_PROPERTY(Fact* osmFilePath READ osmFilePath CONSTANT)
    Q_PROPERTY(Fact* buildingLevelHeight READ buildingLevelHeight CONSTANT)
    Q_PROPERTY(Fact* altitudeBias READ altitudeBias CONSTANT)

public:
    explicit Viewer3DSettings(QObject* parent = nullptr);

    static constexpr const char* groupName = "Viewer3D";
    static constexpr const char* groupSection = "Viewer3D";

    Fact* enabled();
    Fact* osmFilePath();
    Fact* buildingLevelHeight();
    Fact* altitudeBias();

private:
    SettingsFact* _enabled = nullptr;
    SettingsFact* _osmFilePath = nullptr;
    SettingsFact* _buildingLevelHeight = nullptr;
    SettingsFact* _altitudeBias = nullptr;
};
