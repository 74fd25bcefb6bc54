#pragma once

// One operator-defined MAVLink command (from an actions file): a label for its button, a description,
// and the COMMAND_LONG it sends. Its values are fixed at construction; one made from QML without
// values carries the blank action's command 43006 for component 251.
//
// Threading: GUI thread only.

#include <QtCore/QObject>
#include <QtCore/QString>

#include <array>

class Vehicle;

Q_MOC_INCLUDE("Vehicle.h")

class MavlinkAction : public QObject
{
    Q_OBJECT

    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(QString description READ description CONSTANT)

public:
    using Params = std::array<float, 7>;

    explicit MavlinkAction(QObject* parent = nullptr);
    MavlinkAction(const QString& label, const QString& description, int mavCmd, int compId, const Params& params,
        QObject* parent = nullptr);

    QString label() const { return _label; }
    QString description() const { return _description; }
    int mavCmd() const { return _mavCmd; }
    int compId() const { return _compId; }
    const Params& params() const { return _params; }

    // Through the vehicle's command queue, which reports a refusal or a failed acknowledgement to the
    // operator. Nothing without a vehicle.
    Q_INVOKABLE void sendTo(Vehicle* vehicle) const;

private:
    QString _label;
    QString _description;
    int _mavCmd = 43006;
    int _compId = 251;
    Params _params {};
};
