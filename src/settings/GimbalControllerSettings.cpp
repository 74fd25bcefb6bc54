/*
 * Serves the gimbal control, camera view and indicator settings as facts, through one
 * _settingsFact call per accessor. The class only stores the choices; it sends nothing to a
 * gimbal. Code that uses a setting reads the fact or listens to its signal.
 */
#include "GimbalControllerSettings.h"

GimbalControllerSettings::GimbalControllerSettings(QObject* parent)
    : SettingsGroup(QLatin1String(groupName), QLatin1String(groupSection), parent)
{
    _registerQmlType<GimbalControllerSettings>("GimbalControllerSettings");
}

Fact* GimbalControllerSettings::EnableOnScreenControl()
{
    // The capital first letter is part of the key. Accessor, property and key share this spelling,
    // so a change of case in one has to be weighed against the others.
    return _settingsFact(_EnableOnScreenControl, QStringLiteral("EnableOnScreenControl"));
}

Fact* GimbalControllerSettings::ControlType()
{
    return _settingsFact(_ControlType, QStringLiteral("ControlType"));
}

Fact* GimbalControllerSettings::CameraVFov()
{
    // The vertical and horizontal values are independent facts; neither is computed from the
    // other.
    return _settingsFact(_CameraVFov, QStringLiteral("CameraVFov"));
}

Fact* GimbalControllerSettings::CameraHFov()
{
    return _settingsFact(_CameraHFov, QStringLiteral("CameraHFov"));
}

Fact* GimbalControllerSettings::CameraSlideSpeed()
{
    return _settingsFact(_CameraSlideSpeed, QStringLiteral("CameraSlideSpeed"));
}

Fact* GimbalControllerSettings::showAzimuthIndicatorOnMap()
{
    return _settingsFact(_showAzimuthIndicatorOnMap, QStringLiteral("showAzimuthIndicatorOnMap"));
}

Fact* GimbalControllerSettings::toolbarIndicatorShowAzimuth()
{
    return _settingsFact(_toolbarIndicatorShowAzimuth, QStringLiteral("toolbarIndicatorShowAzimuth"));
}

Fact* GimbalControllerSettings::toolbarIndicatorShowAcquireReleaseControl()
{
    return _settingsFact(
        _toolbarIndicatorShowAcquireReleaseControl, QStringLiteral("toolbarIndicatorShowAcquireReleaseControl"));
}

Fact* GimbalControllerSettings::joystickButtonsSpeed()
{
    return _settingsFact(_joystickButtonsSpeed, QStringLiteral("joystickButtonsSpeed"));
}
