#pragma once

// The MAVLink inspector: every message the receive path parses, per system and component, with its
// count and rate; the selected message decoded field by field; requests for another rate of it; and
// the charts that plot chosen fields. The inspector page makes one.
//
// A system appears with its first message. A vehicle that connects again empties its system's
// messages (their counts would mix two sessions); a vehicle that leaves takes its system along.
//
// Threading: GUI thread only. Messages parsed on another thread arrive queued.

#include "QmlObjectListModel.h"
#include "mavlink_types.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QTimer>

#include <cstdint>

class KVXMAVLinkSystem;
class LinkInterface;
class MAVLinkChartController;
class Vehicle;

Q_MOC_INCLUDE("KVXMAVLinkSystem.h")
Q_MOC_INCLUDE("LinkInterface.h")
Q_MOC_INCLUDE("MAVLinkChartController.h")
Q_MOC_INCLUDE("Vehicle.h")

class MAVLinkInspectorController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QmlObjectListModel* systems READ systems NOTIFY systemsChanged)
    Q_PROPERTY(QmlObjectListModel* charts READ charts NOTIFY chartsChanged)
    Q_PROPERTY(KVXMAVLinkSystem* activeSystem READ activeSystem NOTIFY activeSystemChanged)
    Q_PROPERTY(QStringList timeScales READ timeScales NOTIFY timeScalesChanged)
    Q_PROPERTY(QStringList rangeList READ rangeList NOTIFY rangeListChanged)
    Q_PROPERTY(QStringList systemNames READ systemNames NOTIFY systemsChanged)

public:
    struct TimeScale {
        QString label;
        int timeScale = 0; // msecs
    };
    struct Range {
        QString label;
        double range = 0; // half-height of the vertical axis; 0 is automatic
    };
    static constexpr int refreshIntervalMsecs = 1000;

    explicit MAVLinkInspectorController(QObject* parent = nullptr);
    ~MAVLinkInspectorController() override;

    QmlObjectListModel* systems() const { return _systems; }
    QmlObjectListModel* charts() const { return _charts; }
    KVXMAVLinkSystem* activeSystem() const;
    QStringList timeScales() const;
    QStringList rangeList() const;
    const QStringList& systemNames() const { return _systemNames; }
    const QList<TimeScale>& timeScaleTable() const { return _timeScales; }
    const QList<Range>& rangeTable() const { return _ranges; }

    KVXMAVLinkSystem* findSystem(int id) const;
    // The rate tick (1000 ms); 0 stops it, for tests that tick by hand.
    void setRefreshInterval(int msecs);

    Q_INVOKABLE MAVLinkChartController* createChart();
    Q_INVOKABLE void deleteChart(MAVLinkChartController* chart);
    Q_INVOKABLE void setActiveSystem(int systemId);
    Q_INVOKABLE void setMessageInterval(int32_t rate);

signals:
    void systemsChanged();
    void chartsChanged();
    void activeSystemChanged();
    void timeScalesChanged();
    void rangeListChanged();

private slots:
    void _receiveMessage(LinkInterface* link, const mavlink_message_t& message);
    void _refreshFrequency();
    void _setActiveVehicle(Vehicle* vehicle);
    void _vehicleAdded(Vehicle* vehicle);
    void _vehicleRemoved(Vehicle* vehicle);

private:
    KVXMAVLinkSystem* _addSystem(uint8_t id);

    QmlObjectListModel* _systems = nullptr; // child; the systems are children of this controller
    QmlObjectListModel* _charts = nullptr; // child; the charts have no parent and are deleted here
    QPointer<KVXMAVLinkSystem> _activeSystem;
    QHash<int, KVXMAVLinkSystem*> _systemsById; // the systems listed, for the receive path
    QStringList _systemNames;
    QList<TimeScale> _timeScales;
    QList<Range> _ranges;
    QTimer _refreshTimer;
};
