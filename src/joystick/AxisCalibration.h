#pragma once

// The calibration of one joystick axis, in raw counts (-32768 to 32767).

struct AxisCalibration {
    int min = -32767; // one end of travel
    int max = 32767; // the other end
    int center = 0; // resting value, the trim
    int deadband = 0; // counts on either side of the centre that read as zero when deadbands are on
    bool reversed = false;

    // A half-range no longer than its deadband would divide by zero or less: such a calibration
    // gives no value and is never stored.
    bool usable() const { return max - center - deadband > 0 && center - min - deadband > 0; }
};
