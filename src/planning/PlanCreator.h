#pragma once

// A one-click plan template of the plan view: it empties the plan and lays out its own items around
// the centre of the visible map.
//
// Threading: GUI thread only.

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtPositioning/QGeoCoordinate>

class MissionController;
class PlanMasterController;
class VisualMissionItem;

class PlanCreator : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString imageResource READ imageResource CONSTANT)

public:
    PlanCreator(PlanMasterController* planMasterController, const QString& name, const QString& imageResource,
        QObject* parent = nullptr);
    ~PlanCreator() override;

    QString name() const { return _name; }
    QString imageResource() const { return _imageResource; }

    Q_INVOKABLE virtual void createPlan(const QGeoCoordinate& mapCenterCoord) = 0;

protected:
    // Takeoff, the pattern of this creator's name and a landing at the centre, the takeoff selected;
    // the pattern starts in its wizard (the operator draws it there) or not, as the creator says.
    // Returns the pattern item (null when the mission controller offers no such pattern).
    VisualMissionItem* _createPatternPlan(const QGeoCoordinate& mapCenterCoord, bool wizardMode);

    PlanMasterController* const _planMasterController;
    MissionController* const _missionController;
    const QString _name;
    const QString _imageResource;
};
