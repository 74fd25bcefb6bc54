#pragma once

// Shared by the joystick tests: a joystick set up as an operator's calibration leaves it.

#include "AxisCalibration.h"
#include "Joystick.h"

namespace JoystickTest {

// Calibrated in mode 2 on the default ranges: roll axis 0, pitch 1, yaw 2, throttle 3. False when
// an axis calibration was refused.
inline bool calibrate(Joystick& joystick)
{
    for (int axis = 0; axis < joystick.axisCount(); axis++) {
        if (!joystick.storeAxisCalibration(axis, AxisCalibration())) {
            return false;
        }
    }
    for (int function = Joystick::Roll; function <= Joystick::Throttle; function++) {
        joystick.assignFunctionAxis(function, function);
    }
    joystick.setCalibrated(true);
    return true;
}

} // namespace JoystickTest
