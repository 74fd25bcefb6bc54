/*
 * Declares the gimbal settings as constant Fact properties. The facts behind them are filled in on
 * request by the accessors, and their values may change while the property pointers stay the same.
 */
#pragma once

// On-screen and joystick control of a camera gimbal.
//
// Threading: GUI thread only.

#include "SettingsGroup.h"

class GimbalControllerSettings : public SettingsGroup
{
    Q_OBJECT

    Q_PROPERTY(Fact* EnableOnScreenControl READ EnableOnScreenControl CONSTANT)
    Q_PROPERTY(Fact* ControlType READ ControlType CONSTANT)
    Q_PROPERTY(Fact* CameraVFov READ CameraVFov CONSTANT)
    Q_PROPERTY(Fact* CameraHFov READ CameraHFov CONSTANT)
    Q_PROPERTY(Fact* CameraSlideSpeed READ CameraSlideSpeed CONSTANT)
    Q_PROPERTY(Fact* showAzimuthIndicatorOnMap READ showAzimuthIndicatorOnMap CONSTANT)
    Q_PROPERTY(Fact* toolbarIndicatorShowAzimuth READ toolbarIndicatorShowAzimuth CONSTANT)
    Q_PROPERTY(Fact* toolbarIndicatorShowAcquireReleaseControl READ toolbarIndicatorShowAcquireReleaseControl CONSTANT)
    Q_PROPERTY(Fact* joystickButtonsSpeed READ joystickButtonsSpeed CONSTANT)

public:
    explicit GimbalControllerSettings(QObject* parent = nullptr);

    static constexpr const char* groupName = "GimbalController";
    static constexpr const char* groupSection = "GimbalController";

    // Some names here start with a capital and some do not. QML property names are case-sensitive,
    // so bindings must use each spelling exactly as declared.
    Fact* EnableOnScreenControl();
    Fact* ControlType();
    Fact* CameraVFov();
    Fact* CameraHFov();
    Fact* CameraSlideSpeed();
    Fact* showAzimuthIndicatorOnMap();
    Fact* toolbarIndicatorShowAzimuth();
    Fact* toolbarIndicatorShowAcquireReleaseControl();
    Fact* joystickButtonsSpeed();

private:
    // Null until the accessor runs. The member name is the accessor name with a leading
    // underscore, a pattern that helps to keep each definition paired with its own pointer.
    SettingsFact* _EnableOnScreenControl = nullptr;
    SettingsFact* _ControlType = nullptr;
    SettingsFact* _CameraVFov = nullptr;
    SettingsFact* _CameraHFov = nullptr;
    SettingsFact* _CameraSlideSpeed = nullptr;
    SettingsFact* _showAzimuthIndicatorOnMap = nullptr;
    SettingsFact* _toolbarIndicatorShowAzimuth = nullptr;
    SettingsFact* _toolbarIndicatorShowAcquireReleaseControl = nullptr;
    SettingsFact* _joystickButtonsSpeed = nullptr;
};
