/*
 * Turns SDL's device list into joystick objects and gives them the open, poll, read and close
 * steps of the polling loop. initialiseSdl must come first: it loads the mappings that help SDL
 * decide whether a device is a game controller. That answer is stored in the object and steers the
 * later calls: controllers are read through SDL's controller layout, other devices by raw index,
 * and hats through the joystick handle in both cases. The handles are set by openDevice and
 * cleared by closeDevice; while they are null, reads return zero or false.
 */
#include "JoystickSDL.h"

#include "KVXLoggingCategory.h"

#include <QtCore/QFile>
#include <QtCore/QIODevice>
#include <QtCore/QSet>

#define SDL_MAIN_HANDLED
#include <SDL.h>

KVX_LOGGING_CATEGORY(JoystickSDLLog, "kvx.joystick.joysticksdl")

namespace {

constexpr const char* mappingDatabase = ":/db/mapping/joystick/gamecontrollerdb.txt";

struct DeviceFeatures {
    QString name;
    int axes = 0;
    int buttons = 0;
    int hats = 0;
    bool isGameController = false;
};

// Opens the device at index for its counts; false when SDL cannot open it.
bool readFeatures(int index, DeviceFeatures& features)
{
    SDL_Joystick* const joystick = SDL_JoystickOpen(index);
    if (!joystick) {
        qCWarning(JoystickSDLLog) << "SDL failed opening joystick" << features.name << "error:" << SDL_GetError();
        return false;
    }
    // Clears older errors, so the text logged below comes from the count calls.
    SDL_ClearError();
    features.axes = SDL_JoystickNumAxes(joystick);
    features.buttons = SDL_JoystickNumButtons(joystick);
    features.hats = SDL_JoystickNumHats(joystick);
    if (features.axes < 0 || features.buttons < 0 || features.hats < 0) {
        qCWarning(JoystickSDLLog) << "SDL error parsing joystick features:" << SDL_GetError();
    }
    SDL_JoystickClose(joystick);
    features.isGameController = SDL_IsGameController(index) == SDL_TRUE;
    return true;
}

// Appends a number until the name is free: a second "Pad" becomes "Pad 1" and a third "Pad 2". The
// names are map keys, so a duplicate would replace another device's entry.
QString uniqueName(const QString& baseName, const QMap<QString, Joystick*>& taken)
{
    QString name = baseName;
    uint8_t n = 1;
    while (taken.contains(name)) {
        name = QStringLiteral("%1 %2").arg(baseName).arg(n);
        n++;
    }
    return name;
}

} // namespace

JoystickSDL::JoystickSDL(const QString& name, int axisCount, int buttonCount, int hatCount, int index,
    bool isGameController, int instanceId, QObject* parent)
    : Joystick(name, axisCount, buttonCount, hatCount, parent)
    , _isGameController(isGameController)
    , _instanceId(instanceId)
    , _index(index)
{
}

JoystickSDL::~JoystickSDL()
{
    // The loop closes the device as it ends; it must end before this object's parts go.
    stopAndWait();
}

bool JoystickSDL::initialiseSdl()
{
    // Needed before SDL_Init because SDL_MAIN_HANDLED keeps SDL from wrapping main().
    SDL_SetMainReady();
    // The program ends on SIGTERM/SIGINT through its own close path; SDL's handlers would turn
    // them into an event nobody reads, and the program would not end.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) < 0) {
        SDL_JoystickEventState(SDL_IGNORE);
        qCWarning(JoystickSDLLog) << "Failed to initialize SDL:" << SDL_GetError();
        return false;
    }
    QFile database(QString::fromLatin1(mappingDatabase));
    if (!database.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qCWarning(JoystickSDLLog) << "Couldn't load GameController mapping database.";
        // A missing database is no failure: SDL still has its built-in mappings, and devices
        // without one work as plain joysticks.
        return true;
    }
    loadMappings(database);
    return true;
}

int JoystickSDL::loadMappings(QIODevice& database)
{
    int added = 0;
    while (!database.atEnd()) {
        const QByteArray line = database.readLine().trimmed();
        if (line.isEmpty() || line.startsWith('#')) {
            continue;
        }
        // SDL returns 1 for a new mapping and 0 for an updated one, so both are counted as added.
        if (SDL_GameControllerAddMapping(line.constData()) == -1) {
            qCWarning(JoystickSDLLog) << "Couldn't add GameController mapping:" << SDL_GetError();
            continue;
        }
        added++;
    }
    return added;
}

QMap<QString, Joystick*> JoystickSDL::enumerateDevices(const QMap<QString, Joystick*>& previous, QObject* parent)
{
    // Matching goes by instance id because the index shifts: with ids 4 and 7 at indexes 0 and 1,
    // unplugging 4 moves 7 to index 0, and it must still find its own object.
    QMap<int, JoystickSDL*> known;
    for (Joystick* joystick : previous) {
        if (auto* const sdl = qobject_cast<JoystickSDL*>(joystick)) {
            known.insert(sdl->instanceId(), sdl);
        }
    }
    // Known devices first, so their names stay theirs whatever order SDL lists the devices in.
    QMap<QString, Joystick*> result;
    QList<int> newIndices;
    for (int i = 0; i < SDL_NumJoysticks(); i++) {
        JoystickSDL* const joystick = known.value(int(SDL_JoystickGetDeviceInstanceID(i)));
        if (joystick) {
            joystick->setIndex(i);
            result.insert(joystick->name(), joystick);
        } else {
            newIndices.append(i);
        }
    }
    for (const int i : std::as_const(newIndices)) {
        DeviceFeatures features;
        features.name = QString::fromUtf8(SDL_JoystickNameForIndex(i));
        // A device that cannot be opened is left out of the result and is tried again at the next
        // discovery.
        if (!readFeatures(i, features)) {
            continue;
        }
        // Checked against the devices in this result, so the name of a vanished device is free for
        // the one that replaces it.
        const QString name = uniqueName(features.name, result);
        auto* const joystick = new JoystickSDL(name, features.axes, features.buttons, features.hats, i,
            features.isGameController, int(SDL_JoystickGetDeviceInstanceID(i)), parent);
        if (features.isGameController) {
            joystick->applyDefaultCalibration();
        }
        result.insert(name, joystick);
    }
    return result;
}

int JoystickSDL::_currentIndex() const
{
    const int index = _index.load();
    // Discovery may have stored the index before the device list last changed, so it is used only
    // if it still leads to this instance id; otherwise the list is searched. With a negative id
    // there is nothing to compare, and the index is used as it is.
    if (_instanceId < 0 || (index < SDL_NumJoysticks() && SDL_JoystickGetDeviceInstanceID(index) == _instanceId)) {
        return index;
    }
    for (int i = 0; i < SDL_NumJoysticks(); i++) {
        if (SDL_JoystickGetDeviceInstanceID(i) == _instanceId) {
            return i;
        }
    }
    return -1;
}

bool JoystickSDL::openDevice()
{
    const int index = _currentIndex();
    if (index >= 0) {
        if (_isGameController) {
            _controller = SDL_GameControllerOpen(index);
            // This handle belongs to the controller. Keeping it in _joystick lets the attached
            // check and the hat reads work the same way for both kinds of device.
            _joystick = _controller ? SDL_GameControllerGetJoystick(_controller) : nullptr;
        } else {
            _joystick = SDL_JoystickOpen(index);
        }
    }
    if (!_joystick) {
        qCWarning(JoystickSDLLog) << "SDL_JoystickOpen failed:" << SDL_GetError();
        return false;
    }
    return true;
}

void JoystickSDL::closeDevice()
{
    // run() closes the device even when opening it failed, and that case ends here.
    if (!_joystick) {
        qCWarning(JoystickSDLLog) << "Attempt to close null joystick!";
        return;
    }
    // Closing a controller also closes its joystick, so exactly one of the two is called.
    if (_controller) {
        SDL_GameControllerClose(_controller);
    } else {
        SDL_JoystickClose(_joystick);
    }
    _joystick = nullptr;
    _controller = nullptr;
}

bool JoystickSDL::pollDevice()
{
    if (!_joystick) {
        return false;
    }
    // The button, axis and hat reads return the state SDL stored at its last update, so this has
    // to come before them in each pass.
    if (_controller) {
        SDL_GameControllerUpdate();
    } else {
        SDL_JoystickUpdate();
    }
    return SDL_JoystickGetAttached(_joystick) == SDL_TRUE;
}

bool JoystickSDL::readButton(int index)
{
    // With a controller the index counts SDL's mapped buttons, not the device's own numbering.
    if (_controller) {
        return SDL_GameControllerGetButton(_controller, SDL_GameControllerButton(index)) == 1;
    }
    return _joystick && SDL_JoystickGetButton(_joystick, index) == 1;
}

int JoystickSDL::readAxis(int index)
{
    if (_controller) {
        return int16_t(SDL_GameControllerGetAxis(_controller, SDL_GameControllerAxis(index)));
    }
    return _joystick ? int16_t(SDL_JoystickGetAxis(_joystick, index)) : 0;
}

bool JoystickSDL::readHat(int hat, int direction)
{
    // The order must match the direction numbers that _buttonPass sends. A hat held diagonally has
    // two bits set, so two directions read as pressed at once.
    static constexpr uint8_t bits[] = { SDL_HAT_UP, SDL_HAT_DOWN, SDL_HAT_LEFT, SDL_HAT_RIGHT };
    if (direction < 0 || direction > 3 || !_joystick) {
        return false;
    }
    return (SDL_JoystickGetHat(_joystick, hat) & bits[direction]) != 0;
}
