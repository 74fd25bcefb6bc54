#pragma once

// Fixtures of the plan item tests: the plan an item belongs to (TestPlanContext, over an offline
// vehicle of the test's chosen firmware and type) and the terrain behind every coordinate query of
// the process (TerrainRecorder, put in as the batch manager's back end: it records each batch and
// answers it from the test's height function, at once or when the test releases it).

#include "KVXProcessWide.h"
#include "MultiVehicleManager.h"
#include "PlanAltitudeMode.h"
#include "PlanItemContext.h"
#include "SimpleMissionItem.h"
#include "TerrainAtCoordinateBatchManager.h"
#include "TerrainQueryInterface.h"
#include "Vehicle.h"
#include "VehicleTestFixture.h"

#include <QtCore/QJsonArray>
#include <QtCore/QStringList>
#include <QtCore/QTimer>

#include <functional>
#include <memory>

namespace PlanItemTest {

constexpr int autopilotGeneric = 0;
constexpr int autopilotArduPilot = 3;
constexpr int autopilotPX4 = 12;
constexpr int mavTypeFixedWing = 1;
constexpr int mavTypeQuadrotor = 2;
constexpr int mavTypeGroundRover = 10;
constexpr int mavTypeSurfaceBoat = 11;
constexpr int mavTypeSubmarine = 12;
constexpr int mavTypeVtolQuadrotor = 20;

class TestPlanContext : public PlanItemContext
{
public:
    TestPlanContext(int autopilot, int mavType)
        : _vehicle(std::make_unique<Vehicle>(GroundStationServices::processServices(), autopilot, mavType))
    {
    }

    Vehicle* controllerVehicle() const override { return _vehicle.get(); }
    Vehicle* managerVehicle() const override { return _vehicle.get(); }
    QGeoCoordinate plannedHomePosition() const override { return _plannedHome; }
    int globalAltitudeModeDefault() const override { return globalAltitudeMode; }
    TakeoffMissionItem* takeoffMissionItem() const override { return takeoff; }

    void setPlannedHomePosition(const QGeoCoordinate& home)
    {
        _plannedHome = home;
        emit plannedHomePositionChanged(home);
    }

    int globalAltitudeMode = PlanAltitudeMode::Relative;
    TakeoffMissionItem* takeoff = nullptr;

private:
    std::unique_ptr<Vehicle> _vehicle;
    QGeoCoordinate _plannedHome;
};

class TerrainRecorder : public TerrainQueryInterface
{
public:
    using Heights = std::function<double(const QGeoCoordinate& coordinate)>;

    void requestCoordinateHeights(const QList<QGeoCoordinate>& coordinates) override
    {
        _queryMode = QueryModeCoordinates;
        batches.append(coordinates);
        if (!holding) {
            QTimer::singleShot(0, this, [this] { answerLast(); });
        }
    }

    void answerLast()
    {
        QList<double> result;
        for (const QGeoCoordinate& coordinate : batches.last()) {
            result.append(heights ? heights(coordinate) : 0.0);
        }
        answered++;
        emit coordinateHeightsReceived(succeed, result);
    }

    int coordinateCount() const
    {
        int count = 0;
        for (const QList<QGeoCoordinate>& batch : batches) {
            count += int(batch.count());
        }
        return count;
    }

    QList<QList<QGeoCoordinate>> batches;
    Heights heights;
    bool holding = false;
    bool succeed = true;
    int answered = 0;
};

// Once per test process.
inline void initProcess(const QString& name)
{
    VehicleTest::initProcess(name);
    MultiVehicleManager::instance()->setGcsHeartBeatEnabled(false);
}

// An item of a position and nothing else, over either plan item base (VisualMissionItem or a
// pattern base); tests override what they look at.
template <class Base> class StubItem : public Base
{
public:
    using Base::Base;

    bool dirty() const override { return false; }
    bool isSimpleItem() const override { return false; }
    bool isStandaloneCoordinate() const override { return false; }
    bool specifiesCoordinate() const override { return true; }
    bool specifiesAltitudeOnly() const override { return false; }
    QString commandDescription() const override { return {}; }
    QString commandName() const override { return {}; }
    QString abbreviation() const override { return {}; }
    QGeoCoordinate coordinate() const override { return _coordinate; }
    QGeoCoordinate exitCoordinate() const override { return _coordinate; }
    double amslEntryAlt() const override { return 0; }
    double amslExitAlt() const override { return 0; }
    int sequenceNumber() const override { return 0; }
    double specifiedFlightSpeed() const override { return qQNaN(); }
    double specifiedGimbalYaw() const override { return qQNaN(); }
    double specifiedGimbalPitch() const override { return qQNaN(); }
    bool exitCoordinateSameAsEntry() const override { return true; }
    void setDirty(bool) override { }
    void setCoordinate(const QGeoCoordinate& coordinate) override
    {
        if (_coordinate != coordinate) {
            _coordinate = coordinate;
            emit Base::coordinateChanged(coordinate);
        }
    }
    void setSequenceNumber(int) override { }
    int lastSequenceNumber() const override { return 0; }
    void save(QJsonArray&) override { }
    QString mapVisualQML() const override { return {}; }
    void appendMissionItems(QList<MissionItem*>&, QObject*) override { }
    void applyNewAltitude(double) override { }
    double additionalTimeDelay() const override { return 0; }

private:
    QGeoCoordinate _coordinate;
};

// A plain simple item as a loaded or downloaded mission holds it (frame 2 unless given).
inline SimpleMissionItem* simpleItem(PlanItemContext* context, int command, const QList<double>& params, int frame = 2)
{
    const MissionItem missionItem(0, command, frame, params.value(0), params.value(1), params.value(2), params.value(3),
        params.value(4), params.value(5), params.value(6), true, false);
    return new SimpleMissionItem(context, false, missionItem);
}

// The commands and parameters of mission items, NaN written as such, for comparing lists.
inline QString describe(const MissionItem& item)
{
    QStringList params;
    for (int i = 1; i <= 7; i++) {
        params << QString::number(item.param(i));
    }
    return QStringLiteral("%1:%2(%3)")
        .arg(item.sequenceNumber())
        .arg(item.command())
        .arg(params.join(QLatin1Char(',')));
}

inline QStringList describe(const QList<MissionItem*>& items)
{
    QStringList described;
    for (const MissionItem* item : items) {
        described << describe(*item);
    }
    return described;
}

// A fresh batch manager over a recorder of its own, for each test function; the manager owns it.
inline TerrainRecorder* installTerrainRecorder()
{
    auto* const recorder = new TerrainRecorder();
    auto* const manager = new TerrainAtCoordinateBatchManager(recorder);
    manager->setBatchInterval(1);
    KVXProcessWide<TerrainAtCoordinateBatchManager>::replace(manager);
    return recorder;
}

} // namespace PlanItemTest
