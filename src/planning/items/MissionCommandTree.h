#pragma once

// The process-wide source of mission command metadata. Loads every MavCmdInfo file the firmware
// plugins name, one list per (firmware class, vehicle class), and merges the base list with the
// overrides that apply to a vehicle on the first lookup for that pair; merged sets are kept for the
// life of the tree. Only the lookups that take a vehicle see the overrides; the name and flag
// lookups by id read the base list alone.
//
// Threading: GUI thread only; instance() may be called from any thread.

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>

class MissionCommandList;
class MissionCommandUIInfo;
class Vehicle;

class MissionCommandTree : public QObject
{
    Q_OBJECT

public:
    // Through instance(); public for the process-wide accessor and for tests.
    MissionCommandTree();
    ~MissionCommandTree() override;

    static MissionCommandTree* instance();

    Q_INVOKABLE QStringList categoriesForVehicle(Vehicle* vehicle);
    Q_INVOKABLE QVariantList getCommandsForCategory(
        Vehicle* vehicle, const QString& category, bool showFlyThroughCommands);

    // vtolFlightClass: the class a VTOL vehicle flies as at this point (1 or 2), or 0; ignored for
    // other vehicles.
    const MissionCommandUIInfo* getUIInfo(const Vehicle* vehicle, int vtolFlightClass, int command);

    QList<int> allCommandIds() const;
    QString rawName(int command) const;
    QString friendlyName(int command) const;
    bool isLandCommand(int command) const;
    bool isTakeoffCommand(int command) const;

private:
    struct Classes {
        int firmwareClass;
        int vehicleClass;
    };
    using CommandMap = QMap<int, MissionCommandUIInfo*>;

    Classes _classesForVehicle(const Vehicle& vehicle, int vtolFlightClass) const;
    void _buildAvailableCommands(const Vehicle& vehicle, int vtolFlightClass);
    void _applyCommandList(CommandMap& commands, const MissionCommandList& list);
    void _buildCategories(const Vehicle& vehicle, Classes classes, const CommandMap& commands);
    const MissionCommandUIInfo* _baseInfo(int command) const;
    MissionCommandList* _fileList(int firmwareClass, int vehicleClass) const;

    QString _allCategoryName;
    QMap<int, QMap<int, MissionCommandList*>> _fileLists;
    QMap<int, QMap<int, CommandMap>> _collapsedCommands;
    QMap<int, QMap<int, QStringList>> _categoryLists;
};
