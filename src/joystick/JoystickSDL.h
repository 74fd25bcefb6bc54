#pragma once

// A Joystick over SDL2's joystick and game-controller interface: SDL's start-up with the mapping
// database, the discovery of attached devices, and the device operations of the polling loop.
// Devices are told apart by SDL's instance id, which stays the same while a device stays attached
// and is never reused, so a known device keeps its object (its thread, calibration and bindings)
// whatever its index becomes.
//
// Threading: initialiseSdl and enumerateDevices on the GUI thread; the device operations on the
// joystick's own thread (SDL serialises its joystick calls). The index is written by discovery
// and read when the device opens, so it is atomic.

#include "Joystick.h"

#include <QtCore/QMap>

#include <atomic>

class QIODevice;
struct _SDL_GameController;
struct _SDL_Joystick;

class JoystickSDL : public Joystick
{
    Q_OBJECT

public:
    JoystickSDL(const QString& name, int axisCount, int buttonCount, int hatCount, int index, bool isGameController,
        int instanceId = -1, QObject* parent = nullptr);
    ~JoystickSDL() override;

    static bool initialiseSdl();
    // Adds every mapping line of the database to SDL; comment and empty lines are skipped, a line
    // SDL refuses is logged and skipped. Returns the number added.
    static int loadMappings(QIODevice& database);
    // The attached devices by unique name: the objects of previous for devices still attached (by
    // instance id), new objects (game controllers with the default calibration) for the others.
    // Objects of previous that are not in the result are the caller's to delete.
    static QMap<QString, Joystick*> enumerateDevices(const QMap<QString, Joystick*>& previous, QObject* parent);

    bool isGameController() const { return _isGameController; }
    int index() const { return _index.load(); }
    void setIndex(int index) { _index = index; }
    int instanceId() const { return _instanceId; }

protected:
    bool openDevice() override;
    void closeDevice() override;
    bool pollDevice() override;
    bool readButton(int index) override;
    int readAxis(int index) override;
    bool readHat(int hat, int direction) override;

private:
    // The device index of this instance now, -1 when it is gone.
    int _currentIndex() const;

    const bool _isGameController;
    const int _instanceId;
    std::atomic<int> _index;
    _SDL_Joystick* _joystick = nullptr; // polling thread only
    _SDL_GameController* _controller = nullptr; // polling thread only
};
