#pragma once

// A Joystick whose device is a script: the test sets raw axes, buttons and hats from the GUI thread
// and the polling loop reads them (atomics, so the two threads may meet). Counts the device calls.

#include "Joystick.h"

#include <atomic>
#include <memory>

class ScriptedJoystick : public Joystick
{
public:
    ScriptedJoystick(const QString& name, int axes, int buttons, int hats)
        : Joystick(name, axes, buttons, hats)
        , _axes(new std::atomic<int>[size_t(axes > 0 ? axes : 1)] {})
        , _buttons(new std::atomic<bool>[size_t(buttons > 0 ? buttons : 1)] {})
        , _hats(new std::atomic<int>[size_t(hats > 0 ? hats : 1)] {})
    {
    }
    ~ScriptedJoystick() override { stopAndWait(); }

    void setAxis(int index, int value) { _axes[size_t(index)] = value; }
    void setButton(int index, bool pressed) { _buttons[size_t(index)] = pressed; }
    // Bits: 1 up, 2 down, 4 left, 8 right (by HatDirection).
    void setHat(int index, int bits) { _hats[size_t(index)] = bits; }
    void setAttached(bool attached) { _attached = attached; }
    int opens() const { return _opens.load(); }
    int closes() const { return _closes.load(); }

protected:
    bool openDevice() override
    {
        _opens++;
        return true;
    }
    void closeDevice() override { _closes++; }
    bool pollDevice() override { return _attached.load(); }
    bool readButton(int index) override { return _buttons[size_t(index)].load(); }
    int readAxis(int index) override { return _axes[size_t(index)].load(); }
    bool readHat(int hat, int direction) override { return (_hats[size_t(hat)].load() >> direction) & 1; }

private:
    std::unique_ptr<std::atomic<int>[]> _axes;
    std::unique_ptr<std::atomic<bool>[]> _buttons;
    std::unique_ptr<std::atomic<int>[]> _hats;
    std::atomic<bool> _attached { true };
    std::atomic<int> _opens { 0 };
    std::atomic<int> _closes { 0 };
};
