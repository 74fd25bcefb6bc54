#pragma once

// One part of a plan (mission, geofence or rally points) as its master controller drives it: bound
// to the master's manager vehicle, saved into and loaded from its object of the plan file, moved to
// and from the vehicle, and tracked for unsaved changes.
//
// showPlanFromManagerVehicle's result chains the parts: true tells the caller not to ask the next
// part (refused offline, or the vehicle's copy is still in transfer and arrives by the managers'
// signals); false says this part has just copied its manager's content.
//
// Threading: GUI thread only.

#include <QtCore/QObject>
#include <QtCore/QString>

class PlanMasterController;
class QJsonObject;
class QLoggingCategory;

class PlanElementController : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("PlanMasterController.h")
    Q_PROPERTY(PlanMasterController* masterController READ masterController CONSTANT)
    Q_PROPERTY(bool supported READ supported NOTIFY supportedChanged)
    Q_PROPERTY(bool containsItems READ containsItems NOTIFY containsItemsChanged)
    Q_PROPERTY(bool syncInProgress READ syncInProgress NOTIFY syncInProgressChanged)
    Q_PROPERTY(bool dirty READ dirty WRITE setDirty NOTIFY dirtyChanged)

public:
    explicit PlanElementController(PlanMasterController* masterController, QObject* parent = nullptr);
    ~PlanElementController() override;

    PlanMasterController* masterController() const { return _masterController; }
    bool flyView() const { return _flyView; }

    virtual void start(bool flyView);
    virtual void save(QJsonObject& json) = 0;
    virtual bool load(const QJsonObject& json, QString& errorString) = 0;
    virtual void loadFromVehicle() = 0;
    virtual void removeAll() = 0;
    virtual bool showPlanFromManagerVehicle() = 0;
    virtual bool supported() const = 0;
    virtual bool containsItems() const = 0;
    virtual bool syncInProgress() const = 0;
    virtual bool dirty() const = 0;
    virtual void setDirty(bool dirty) = 0;
    virtual void sendToVehicle() = 0;
    virtual void removeAllFromVehicle() = 0;

signals:
    void supportedChanged(bool supported);
    void containsItemsChanged(bool containsItems);
    void syncInProgressChanged(bool syncInProgress);
    void dirtyChanged(bool dirty);

protected slots:
    void _updateContainsItems();
    // The managers' answers that every part takes alike: after an upload the fly view shows what
    // the vehicle now holds; after the vehicle's copy was removed the plan shows it (empty).
    virtual void _managerSendComplete(bool error);
    void _managerRemoveAllComplete(bool error);

protected:
    // False, with the warning "<class>::<operation> called while offline" (or "while
    // syncInProgress"), when the master is offline or this part is in transfer.
    bool _vehicleRequestAllowed(const QLoggingCategory& log, const char* operation) const;

    PlanMasterController* const _masterController;
    bool _flyView = false;
};
