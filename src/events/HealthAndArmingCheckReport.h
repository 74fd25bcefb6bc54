#pragma once

// What the autopilot's health and arming checks mean for the current flight mode: whether the
// vehicle may arm, take off and start a mission, the problems that apply, and the GPS state
// ("red", "yellow", "green"). The vehicle feeds it the autopilot's completed results.
//
// Threading: GUI thread only.

#include <QtCore/QObject>
#include <QtCore/QString>

#include <cstdint>

class QmlObjectListModel;

namespace events {
class HealthResults;
}

Q_MOC_INCLUDE("QmlObjectListModel.h")

class HealthAndArmingCheckReport : public QObject
{
    Q_OBJECT

    Q_PROPERTY(bool supported READ supported NOTIFY updated)
    Q_PROPERTY(bool canArm READ canArm NOTIFY updated)
    Q_PROPERTY(bool canTakeoff READ canTakeoff NOTIFY updated)
    Q_PROPERTY(bool canStartMission READ canStartMission NOTIFY updated)
    Q_PROPERTY(bool hasWarningsOrErrors READ hasWarningsOrErrors NOTIFY updated)
    Q_PROPERTY(QString gpsState READ gpsState NOTIFY updated)
    Q_PROPERTY(QmlObjectListModel* problemsForCurrentMode READ problemsForCurrentMode NOTIFY updated)

public:
    explicit HealthAndArmingCheckReport(QObject* parent = nullptr);
    ~HealthAndArmingCheckReport() override;

    bool supported() const { return _supported; }
    bool canArm() const { return _canArm; }
    bool canTakeoff() const { return _canTakeoff; }
    bool canStartMission() const { return _canStartMission; }
    bool hasWarningsOrErrors() const { return _hasWarningsOrErrors; }
    QString gpsState() const { return _gpsState; }
    QmlObjectListModel* problemsForCurrentMode() const { return _problemsForCurrentMode; }

    // The mode groups of the take-off and mission flight modes; -1 when unknown.
    void setModeGroups(int takeoffModeGroup, int missionModeGroup);
    // Only the autopilot (component 1) is reported; an unknown current group changes nothing.
    void update(uint8_t componentId, const events::HealthResults& results, int currentModeGroup);

signals:
    void updated();

private:
    bool _supported = false;
    bool _canArm = true;
    bool _canTakeoff = true;
    bool _canStartMission = true;
    bool _hasWarningsOrErrors = false;
    QString _gpsState;
    QmlObjectListModel* _problemsForCurrentMode = nullptr; // child; owns its problems
    int _takeoffModeGroup = -1;
    int _missionModeGroup = -1;
};
