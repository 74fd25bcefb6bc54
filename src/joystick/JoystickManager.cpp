/*
 * Keeps a name-keyed map of joystick objects in step with the devices SDL reports, and holds one
 * of them as the active joystick. init() starts SDL, refreshes once and starts a timer whose ticks
 * drain SDL's event queue; a device event leads to refreshJoysticks(). A refresh takes the new map
 * from JoystickSDL::enumerateDevices, lets go of what vanished, swaps the map in and then chooses
 * the active joystick by its stored name. The active pointer changes in setActiveJoystick, which
 * also unbinds the old joystick and sends the signals.
 */
#include "JoystickManager.h"

#include "Joystick.h"
#include "JoystickSDL.h"
#include "KVXLoggingCategory.h"
#include "KVXProcessWide.h"

#include <QtCore/QSettings>
#include <QtQml/QQmlEngine>

#include <SDL.h>

KVX_LOGGING_CATEGORY(JoystickManagerLog, "kvx.joystick.joystickmanager")

namespace {

const QString managerGroup = QStringLiteral("JoystickManager");
const QString activeJoystickKey = QStringLiteral("ActiveJoystick");

void storeActiveName(const QString& name)
{
    QSettings settings;
    settings.beginGroup(managerGroup);
    settings.setValue(activeJoystickKey, name);
}

} // namespace

JoystickManager::JoystickManager()
{
    // Without this the QML engine may claim a parentless object that an invokable hands to it, and
    // its garbage collector could then delete the manager.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    _pollTimer.setInterval(pollIntervalMsecs);
    connect(&_pollTimer, &QTimer::timeout, this, &JoystickManager::_updateAvailableJoysticks);
}

JoystickManager::~JoystickManager()
{
    // The joysticks are also QObject children; deleting one here takes it off the parent's list,
    // so the base destructor does not delete it again.
    for (Joystick* joystick : std::as_const(_joysticks)) {
        joystick->stopAndWait();
        delete joystick;
    }
}

JoystickManager* JoystickManager::instance()
{
    return KVXProcessWide<JoystickManager>::instance();
}

void JoystickManager::registerQmlTypes()
{
    qmlRegisterUncreatableType<JoystickManager>(
        "Korvane.JoystickManager", 1, 0, "JoystickManager", QStringLiteral("Reference only"));
    qmlRegisterUncreatableType<Joystick>("Korvane.JoystickManager", 1, 0, "Joystick", QStringLiteral("Reference only"));
}

void JoystickManager::init()
{
    if (_initialized) {
        return;
    }
    // After a failure _initialized stays false, so a later init() tries again.
    if (!JoystickSDL::initialiseSdl()) {
        return;
    }
    _initialized = true;
    refreshJoysticks();
    _pollTimer.start();
}

QVariantList JoystickManager::joysticks() const
{
    QVariantList list;
    for (Joystick* joystick : _joysticks) {
        list.append(QVariant::fromValue(joystick));
    }
    return list;
}

QString JoystickManager::activeJoystickName() const
{
    return _activeJoystick ? _activeJoystick->name() : QString();
}

void JoystickManager::_updateAvailableJoysticks()
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_QUIT:
            qCDebug(JoystickManagerLog) << "SDL ERROR:" << SDL_GetError();
            break;
        case SDL_JOYDEVICEADDED:
        case SDL_JOYDEVICEREMOVED:
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
            refreshJoysticks();
            break;
        default:
            break;
        }
    }
}

void JoystickManager::_deleteVanished(Joystick* joystick)
{
    joystick->unbindVehicle();
    // A running QThread must not be deleted: past the wait it goes once its loop has ended.
    if (joystick->wait(vanishedWaitMsecs)) {
        joystick->deleteLater();
    } else {
        qCWarning(JoystickManagerLog) << "joystick thread still running, deleted when it ends:" << joystick->name();
        connect(joystick, &QThread::finished, joystick, &QObject::deleteLater);
    }
}

void JoystickManager::refreshJoysticks()
{
    const QMap<QString, Joystick*> found = JoystickSDL::enumerateDevices(_joysticks, this);
    const QList<Joystick*> kept = found.values();
    // Done before the vanished objects are let go, because setActiveJoystick still calls
    // unbindVehicle() on the old one.
    if (_activeJoystick && !kept.contains(_activeJoystick)) {
        setActiveJoystick(nullptr);
    }
    for (Joystick* joystick : std::as_const(_joysticks)) {
        if (!kept.contains(joystick)) {
            _deleteVanished(joystick);
        }
    }
    // The new map must be in place before a joystick is chosen below: setActiveJoystick refuses
    // one that the map does not hold.
    _joysticks = found;
    emit availableJoysticksChanged();

    // Returning here leaves the stored name untouched, so it is there to be looked up when a
    // device comes back. It also keeps first() below from running on an empty map.
    if (_joysticks.isEmpty()) {
        setActiveJoystick(nullptr);
        return;
    }
    QSettings settings;
    settings.beginGroup(managerGroup);
    QString name = settings.value(activeJoystickKey).toString();
    // QMap sorts its keys, so with nothing stored the alphabetically first name is taken; a stored
    // name that is not attached falls back to the same entry.
    if (name.isEmpty()) {
        name = _joysticks.firstKey();
    }
    setActiveJoystick(_joysticks.value(name, _joysticks.first()));
    storeActiveName(_activeJoystick->name());
}

void JoystickManager::setActiveJoystick(Joystick* joystick)
{
    // Compares the pointer and not just the name, so a different object that shares a name with a
    // listed joystick is refused too.
    if (joystick && _joysticks.value(joystick->name()) != joystick) {
        qCWarning(JoystickManagerLog) << "Set active not in map" << joystick->name();
        return;
    }
    if (joystick == _activeJoystick) {
        return;
    }
    if (_activeJoystick) {
        _activeJoystick->unbindVehicle();
    }
    _activeJoystick = joystick;
    if (joystick) {
        storeActiveName(joystick->name());
    }
    emit activeJoystickChanged(_activeJoystick);
    emit activeJoystickNameChanged(activeJoystickName());
}

bool JoystickManager::setActiveJoystickName(const QString& name)
{
    Joystick* const joystick = _joysticks.value(name);
    if (!joystick) {
        qCWarning(JoystickManagerLog) << "Set active not in map" << name;
        return false;
    }
    setActiveJoystick(joystick);
    return true;
}
