#pragma once

// The settings group an item carries that becomes extra mission items behind the item's own (the
// camera and speed sections). A section appends its items when the plan is saved or sent, and folds
// them back out of a list of plain simple items after a load or download (scanSection).
//
// Threading: GUI thread only.

#include <QtCore/QList>
#include <QtCore/QObject>

class MissionItem;
class PlanItemContext;
class QmlObjectListModel;
class Vehicle;

class Section : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool available READ available WRITE setAvailable NOTIFY availableChanged)
    Q_PROPERTY(bool settingsSpecified READ settingsSpecified NOTIFY settingsSpecifiedChanged)
    Q_PROPERTY(bool dirty READ dirty WRITE setDirty NOTIFY dirtyChanged)

public:
    Section(PlanItemContext* masterController, QObject* parent);
    ~Section() override;

    virtual bool available() const = 0;
    virtual bool settingsSpecified() const = 0;
    virtual bool dirty() const = 0;
    virtual void setAvailable(bool available) = 0;
    virtual void setDirty(bool dirty) = 0;
    // Takes the section's items from scanIndex on, removes them from the list and deletes them
    // later; true when anything was taken.
    virtual bool scanSection(QmlObjectListModel* visualItems, int scanIndex) = 0;
    // Appends the section's items, each made with the given parent and numbered from seqNum, which
    // is advanced past them.
    virtual void appendSectionItems(QList<MissionItem*>& items, QObject* missionItemParent, int& seqNum) = 0;
    virtual int itemCount() const = 0;

signals:
    void availableChanged(bool available);
    void settingsSpecifiedChanged(bool settingsSpecified);
    void dirtyChanged(bool dirty);
    void itemCountChanged(int itemCount);

protected:
    // Asked each time: the plan may be edited for another vehicle later.
    Vehicle* _controllerVehicle() const;

    PlanItemContext* const _masterController;
};
