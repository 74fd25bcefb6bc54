#pragma once

// The process-wide registry of joysticks: discovers the attached devices through SDL at start and on
// every device event (looked for every 1000 ms), deletes the objects of vanished devices, keeps the
// active joystick (the last choice is stored as "JoystickManager"/"ActiveJoystick") and announces
// every change. The vehicles bind the active joystick (VehicleJoystickAdapter); the pages reach the
// manager as the context property "joystickManager".
//
// Threading: GUI thread only; instance() may be called from any thread.

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <QtCore/QVariantList>

class Joystick;

Q_MOC_INCLUDE("Joystick.h")

class JoystickManager : public QObject
{
    Q_OBJECT

    Q_PROPERTY(QVariantList joysticks READ joysticks NOTIFY availableJoysticksChanged)
    Q_PROPERTY(QStringList joystickNames READ joystickNames NOTIFY availableJoysticksChanged)
    Q_PROPERTY(Joystick* activeJoystick READ activeJoystick WRITE setActiveJoystick NOTIFY activeJoystickChanged)
    Q_PROPERTY(QString activeJoystickName READ activeJoystickName WRITE setActiveJoystickNameProperty NOTIFY
            activeJoystickNameChanged)

public:
    static constexpr int pollIntervalMsecs = 1000;
    static constexpr int vanishedWaitMsecs = 1000;

    // Through instance(); a test may make its own.
    JoystickManager();
    ~JoystickManager() override;

    static JoystickManager* instance();
    // "Korvane.JoystickManager" 1.0: JoystickManager and Joystick, uncreatable ("Reference only").
    static void registerQmlTypes();

    bool initialized() const { return _initialized; }
    QVariantList joysticks() const;
    QStringList joystickNames() const { return _joysticks.keys(); }
    Joystick* activeJoystick() const { return _activeJoystick; }
    void setActiveJoystick(Joystick* joystick);
    QString activeJoystickName() const;
    // False, with a warning, when no joystick has the name.
    bool setActiveJoystickName(const QString& name);
    void setActiveJoystickNameProperty(const QString& name) { (void)setActiveJoystickName(name); }

    // Discovers the devices again now (what a device event does).
    void refreshJoysticks();

public slots:
    void init();
    void _updateAvailableJoysticks();

signals:
    void activeJoystickChanged(Joystick* joystick);
    void activeJoystickNameChanged(const QString& name);
    void availableJoysticksChanged();

private:
    void _deleteVanished(Joystick* joystick);

    Joystick* _activeJoystick = nullptr; // one of _joysticks
    QMap<QString, Joystick*> _joysticks; // owned (children)
    QTimer _pollTimer;
    bool _initialized = false;
};
