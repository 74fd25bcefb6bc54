#pragma once

// The calibration of one joystick axis, in raw counts (-32768 to 32767).

struct AxisCalibration {
    int min = -32767; // one end of travel
    int max = 32767; // the other end
    int center = 0; // resting value, the trim
    int deadband = 0; // counts on either side of the centre that read as zero when deadbands are on
    bool reversed = false;

    // A throttle lever or a trigger rests at one end of its travel, so one half may be empty:
    // normaliseAxis() reads an empty half as zero instead of dividing by it. Any other half must be
    // longer than the deadband (or it would divide by zero or less), and one half must have travel:
    // a calibration that fails this gives no value and is never stored.
    bool usable() const
    {
        const int up = max - center;
        const int down = center - min;
        const auto halfUsable = [this](int half) { return half == 0 || half - deadband > 0; };
        return up >= 0 && down >= 0 && (up > 0 || down > 0) && halfUsable(up) && halfUsable(down);
    }
};
