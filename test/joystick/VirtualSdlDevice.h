/*
 * Wraps one SDL virtual joystick: the constructor attaches and opens it, the setters feed values
 * to its controls, and unplug() closes and detaches it. The setters go through the open handle, so
 * valid() must hold before they are used. Copying is disabled because each object owns its handle.
 */
#pragma once

// One of SDL's virtual joysticks, attached for the life of the object (or until unplug), and opened
// so the test can move its controls. SDL's joystick subsystem must be initialised first.

#include <SDL.h>

class VirtualSdlDevice
{
public:
    VirtualSdlDevice(const char* name, int axes, int buttons, int hats, bool gameController = false)
    {
        SDL_VirtualJoystickDesc desc {};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = Uint16(gameController ? SDL_JOYSTICK_TYPE_GAMECONTROLLER : SDL_JOYSTICK_TYPE_UNKNOWN);
        desc.naxes = Uint16(axes);
        desc.nbuttons = Uint16(buttons);
        desc.nhats = Uint16(hats);
        desc.name = name;
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        // The index can shift as other joysticks come and go, so the instance id is kept for
        // finding this device again in unplug().
        _instanceId = SDL_JoystickGetDeviceInstanceID(index);
        _handle = SDL_JoystickOpen(index);
    }
    ~VirtualSdlDevice() { unplug(); }
    VirtualSdlDevice(const VirtualSdlDevice&) = delete;
    VirtualSdlDevice& operator=(const VirtualSdlDevice&) = delete;

    bool valid() const { return _handle != nullptr; }
    void setAxis(int axis, int value) { SDL_JoystickSetVirtualAxis(_handle, axis, Sint16(value)); }
    void setButton(int button, bool pressed) { SDL_JoystickSetVirtualButton(_handle, button, pressed ? 1 : 0); }
    void setHat(int hat, int bits) { SDL_JoystickSetVirtualHat(_handle, hat, Uint8(bits)); }
    void unplug()
    {
        // A second call stops here, so the destructor does nothing after an explicit unplug().
        if (!_handle) {
            return;
        }
        SDL_JoystickClose(_handle);
        _handle = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); i++) {
            if (SDL_JoystickGetDeviceInstanceID(i) == _instanceId) {
                SDL_JoystickDetachVirtual(i);
                return;
            }
        }
    }

private:
    SDL_JoystickID _instanceId = -1;
    SDL_Joystick* _handle = nullptr;
};
