#pragma once

// The joystick manager, as the boot and the QML engine's context see it. Placeholder until joysticks
// exist: init() starts no joystick library and no poll; there are never any joysticks.
//
// Threading: GUI thread only; instance() may be called from any thread.

#include <QtCore/QObject>
#include <QtCore/QStringList>

class JoystickManager : public QObject
{
    Q_OBJECT

    Q_PROPERTY(QStringList joystickNames READ joystickNames NOTIFY availableJoysticksChanged)

public:
    // Through instance(); public for the process-wide accessor.
    JoystickManager();

    static JoystickManager* instance();
    // "Korvane.JoystickManager" 1.0 JoystickManager, uncreatable. Creates no object.
    static void registerQmlTypes();

    void init();
    bool initialized() const { return _initialized; }
    QStringList joystickNames() const { return {}; }

signals:
    void availableJoysticksChanged();

private:
    bool _initialized = false;
};
