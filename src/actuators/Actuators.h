#pragma once

// The root of a vehicle's actuator configuration: it keeps the actuator metadata document the
// vehicle published, parses it once the parameters are known, owns what the actuator page shows
// (output groups, actions, the mixer, the actuator test, motor identification) and keeps all of it
// consistent with every parameter change. The vehicle makes one when the first metadata file
// arrives (registerVehicleHook); QML reaches it as the vehicle's property "actuators".
//
// Threading: GUI thread only.

#include "ActuatorGeometry.h"
#include "Condition.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QSet>

#include <memory>

class ActuatorMetadata;
class Fact;
class MotorAssignment;
class MultiVehicleManager;
class QmlObjectListModel;
class Vehicle;

namespace ActuatorOutputs {
class ActuatorOutput;
}
namespace ActuatorTesting {
class ActuatorTest;
}
namespace Mixer {
class Mixers;
}

class Actuators : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("QmlObjectListModel.h")
    Q_MOC_INCLUDE("ActuatorOutput.h")
    Q_MOC_INCLUDE("ActuatorTest.h")
    Q_MOC_INCLUDE("Mixers.h")

    Q_PROPERTY(QmlObjectListModel* actuatorOutputs READ actuatorOutputs NOTIFY actuatorOutputsChanged)
    Q_PROPERTY(QmlObjectListModel* actuatorActions READ actuatorActions NOTIFY actuatorActionsChanged)
    Q_PROPERTY(bool isMultirotor READ isMultirotor NOTIFY isMultirotorChanged)
    Q_PROPERTY(bool imageRefreshFlag READ imageRefreshFlag NOTIFY imageRefreshFlagChanged)
    Q_PROPERTY(bool hasUnsetRequiredFunctions READ hasUnsetRequiredFunctions NOTIFY hasUnsetRequiredFunctionsChanged)
    Q_PROPERTY(bool motorAssignmentActive READ motorAssignmentActive NOTIFY motorAssignmentActiveChanged)
    Q_PROPERTY(bool motorAssignmentEnabled READ motorAssignmentEnabled NOTIFY motorAssignmentEnabledChanged)
    Q_PROPERTY(QString motorAssignmentMessage READ motorAssignmentMessage NOTIFY motorAssignmentMessageChanged)
    Q_PROPERTY(ActuatorTesting::ActuatorTest* actuatorTest READ actuatorTest CONSTANT)
    Q_PROPERTY(Mixer::Mixers* mixer READ mixer CONSTANT)
    Q_PROPERTY(ActuatorOutputs::ActuatorOutput* selectedActuatorOutput READ selectedActuatorOutput NOTIFY
            selectedActuatorOutputChanged)

public:
    // vehicle: the vehicle this configuration belongs to (usually also the parent).
    Actuators(QObject* parent, Vehicle* vehicle);
    ~Actuators() override;

    // Makes every vehicle of the manager create its Actuators when the first actuator metadata file
    // arrives and load that and every later file into it. Called once by the boot (and by tests).
    static void registerVehicleHook(MultiVehicleManager& manager);

    // Reads the metadata file, replacing the document kept (unreadable or invalid: an empty one).
    void load(const QString& fileName);
    // Parses the kept document once the parameters are ready; does nothing once initialised.
    void init();
    bool initialized() const { return _initialized; }
    bool shouldShowUi() const;

    QmlObjectListModel* actuatorOutputs() const { return _actuatorOutputs; }
    QmlObjectListModel* actuatorActions() const { return _actuatorActions; }
    bool isMultirotor() const;
    bool imageRefreshFlag() const { return _imageRefreshFlag; }
    bool hasUnsetRequiredFunctions() const { return _hasUnsetRequiredFunctions; }
    bool motorAssignmentActive() const;
    bool motorAssignmentEnabled() const { return _motorAssignmentEnabled; }
    QString motorAssignmentMessage() const;
    ActuatorTesting::ActuatorTest* actuatorTest() const { return _actuatorTest.get(); }
    Mixer::Mixers* mixer() const { return _mixer.get(); }
    MotorAssignment* motorAssignment() const { return _motorAssignment.get(); }
    ActuatorOutputs::ActuatorOutput* selectedActuatorOutput() const;
    int selectedActuatorOutputIndex() const { return _selectedActuatorOutput; }

    // A click on the geometry picture, in picture coordinates.
    Q_INVOKABLE void imageClicked(float x, float y);
    // The page shows this vehicle's geometry picture: the process's picture draws it from now on.
    Q_INVOKABLE void showGeometryImage();
    // This vehicle's actuators as the picture draws them.
    const QList<ActuatorGeometry>& geometry() const { return _geometry; }
    int numMotors() const;
    // An index outside the list selects the first group.
    Q_INVOKABLE void selectActuatorOutput(int index);
    Q_INVOKABLE bool initMotorAssignment();
    Q_INVOKABLE void startMotorAssignment();
    Q_INVOKABLE void spinCurrentMotor();
    Q_INVOKABLE void abortMotorAssignment();

signals:
    void actuatorOutputsChanged();
    void selectedActuatorOutputChanged();
    void imageRefreshFlagChanged();
    void hasUnsetRequiredFunctionsChanged();
    void motorAssignmentActiveChanged();
    void motorAssignmentEnabledChanged();
    void motorAssignmentMessageChanged();
    void actuatorActionsChanged();
    void isMultirotorChanged();

public slots:
    void parametersChanged();
    void updateGeometryImage();

private:
    bool _parseJson(const QJsonDocument& document);
    void _updateFunctionMetadata();
    void _updateActuatorActions();
    void _subscribeFact(Fact* fact);
    void _highlightActuators(bool on);
    // Hands the geometry to the picture when this vehicle's is the one shown (or none is).
    void _publishGeometry();
    void _updateTestActuators(const QList<int>& assignedFunctions, QSet<int>& seenFunctions);

    QSet<Fact*> _subscribedFacts;
    QJsonDocument _jsonMetadata;
    bool _initialized = false;
    QmlObjectListModel* _actuatorOutputs = nullptr; // child; the groups are children of this object
    QmlObjectListModel* _actuatorActions = nullptr; // child; the action groups are children of this object
    Vehicle* _vehicle = nullptr; // the owner
    std::unique_ptr<ActuatorMetadata> _metadata; // the parse, with the records it read
    std::unique_ptr<ActuatorTesting::ActuatorTest> _actuatorTest;
    std::unique_ptr<Mixer::Mixers> _mixer;
    std::unique_ptr<MotorAssignment> _motorAssignment;
    bool _motorAssignmentEnabled = false;
    bool _hasUnsetRequiredFunctions = false;
    bool _imageRefreshFlag = false;
    // Kept per vehicle: two vehicles' pages never share motors, highlights or counts.
    QList<ActuatorGeometry> _geometry;
    int _selectedActuatorOutput = 0;
    QMap<int, QString> _usedMixerLabels; // the labels last put into the output-function enumerations
};
