/*
 * Sorts MAVLink messages into one record per system, message id and component, and keeps the lists
 * that the inspector page shows. The protocol's signal leads to _receiveMessage, which updates a
 * known record or makes a new one, while a timer has the records recompute their rates. _systems
 * serves the view, _systemsById the lookup and _systemNames the labels; _addSystem and
 * _vehicleRemoved change them together, so they describe the same systems. Vehicle signals add,
 * empty or remove systems and move the selection in _activeSystem.
 */
#include "MAVLinkMessageMonitor.h"

#include "KVXLoggingCategory.h"
#include "KVXMAVLinkMessage.h"
#include "KVXMAVLinkSystem.h"
#include "LinkInterface.h"
#include "MAVLinkChartController.h"
#include "MAVLinkProtocol.h"
#include "MultiVehicleManager.h"
#include "Vehicle.h"

#include <QtQml/QQmlEngine>

KVX_LOGGING_CATEGORY(MAVLinkInspectorControllerLog, "kvx.analyzeview.mavlinkinspectorcontroller")

namespace {

// Compares addresses, not contents. A result of -1 means not listed: deleteChart tests for it,
// while _vehicleRemoved relies on a system in the hash also being in the list.
int indexIn(QmlObjectListModel& model, const QObject* object)
{
    for (int i = 0; i < model.count(); i++) {
        if (model.get(i) == object) {
            return i;
        }
    }
    return -1;
}

} // namespace

MAVLinkInspectorController::MAVLinkInspectorController(QObject* parent)
    : QObject(parent)
    , _systems(new QmlObjectListModel(this))
    , _charts(new QmlObjectListModel(this))
{
    // A missing singleton only leaves its signals unconnected; the lists and charts work without
    // it.
    if (MultiVehicleManager* const manager = MultiVehicleManager::instance()) {
        connect(manager, &MultiVehicleManager::vehicleAdded, this, &MAVLinkInspectorController::_vehicleAdded);
        connect(manager, &MultiVehicleManager::vehicleRemoved, this, &MAVLinkInspectorController::_vehicleRemoved);
        connect(
            manager, &MultiVehicleManager::activeVehicleChanged, this, &MAVLinkInspectorController::_setActiveVehicle);
    }
    if (MAVLinkProtocol* const protocol = MAVLinkProtocol::instance()) {
        connect(protocol, &MAVLinkProtocol::messageReceived, this, &MAVLinkInspectorController::_receiveMessage);
    }
    connect(&_refreshTimer, &QTimer::timeout, this, &MAVLinkInspectorController::_refreshFrequency);
    _refreshTimer.start(refreshIntervalMsecs);

    // Label and value share an entry, and timeScales() and rangeList() return the labels in table
    // order, so an index into the labels also fits timeScaleTable() or rangeTable().
    _timeScales = { { tr("5 Sec"), 5000 }, { tr("10 Sec"), 10000 }, { tr("30 Sec"), 30000 }, { tr("60 Sec"), 60000 } };
    _ranges = { { tr("Auto"), 0 }, { tr("10,000"), 10000 }, { tr("1,000"), 1000 }, { tr("100"), 100 }, { tr("10"), 10 },
        { tr("1"), 1 }, { tr("0.1"), 0.1 }, { tr("0.01"), 0.01 }, { tr("0.001"), 0.001 }, { tr("0.0001"), 0.0001 } };
    emit timeScalesChanged();
    emit rangeListChanged();
}

MAVLinkInspectorController::~MAVLinkInspectorController()
{
    _refreshTimer.stop();
    // Charts first: the fields they plot go with the systems.
    for (int i = 0; i < _charts->count(); i++) {
        _charts->get(i)->deleteLater();
    }
    _charts->clear();
    _activeSystem = nullptr;
    for (int i = 0; i < _systems->count(); i++) {
        _systems->get(i)->deleteLater();
    }
    _systems->clear();
    _systemsById.clear();
}

KVXMAVLinkSystem* MAVLinkInspectorController::activeSystem() const
{
    // The QPointer reads null once the system object is destroyed, so no caller gets a dangling
    // pointer from here.
    return _activeSystem.data();
}

QStringList MAVLinkInspectorController::timeScales() const
{
    QStringList labels;
    for (const TimeScale& scale : _timeScales) {
        labels.append(scale.label);
    }
    return labels;
}

QStringList MAVLinkInspectorController::rangeList() const
{
    QStringList labels;
    for (const Range& range : _ranges) {
        labels.append(range.label);
    }
    return labels;
}

KVXMAVLinkSystem* MAVLinkInspectorController::findSystem(int id) const
{
    return _systemsById.value(id, nullptr);
}

void MAVLinkInspectorController::setRefreshInterval(int msecs)
{
    if (msecs > 0) {
        // Starting a running timer restarts it with the new interval.
        _refreshTimer.start(msecs);
    } else {
        _refreshTimer.stop();
    }
}

// The caller must have found the id unknown: a second system with the same id would take over the
// hash entry and leave the first one listed but out of reach. The caller also emits
// systemsChanged.
KVXMAVLinkSystem* MAVLinkInspectorController::_addSystem(uint8_t id)
{
    auto* const system = new KVXMAVLinkSystem(id, this);
    _systems->append(system);
    _systemsById.insert(id, system);
    _systemNames.append(tr("System %1").arg(id));
    return system;
}

void MAVLinkInspectorController::_receiveMessage(LinkInterface*, const mavlink_message_t& message)
{
    KVXMAVLinkSystem* system = findSystem(message.sysid);
    if (system) {
        // The usual case ends here: message and component are known, so one record is updated and
        // no list changes. The first message of a kind falls through to the append below.
        if (KVXMAVLinkMessage* const record = system->findMessage(message.msgid, message.compid)) {
            record->update(message);
            return;
        }
    } else {
        system = _addSystem(message.sysid);
        emit systemsChanged();
        // The first system heard becomes the selection; later ones leave an existing selection
        // alone.
        if (!_activeSystem) {
            _activeSystem = system;
            emit activeSystemChanged();
        }
    }
    system->append(new KVXMAVLinkMessage(message, system));
}

void MAVLinkInspectorController::_refreshFrequency()
{
    for (int i = 0; i < _systems->count(); i++) {
        const QmlObjectListModel* const messages = _systems->objectAt<KVXMAVLinkSystem*>(i)->messages();
        for (int j = 0; j < messages->count(); j++) {
            // Records that got no message since the last tick are visited too, as _receiveMessage
            // does not reach those.
            messages->objectAt<KVXMAVLinkMessage*>(j)->updateFreq();
        }
    }
}

void MAVLinkInspectorController::_setActiveVehicle(Vehicle* vehicle)
{
    // No vehicle, or a vehicle without a system yet, clears the selection. A choice made earlier
    // through setActiveSystem is replaced.
    _activeSystem = vehicle ? findSystem(vehicle->id()) : nullptr;
    emit activeSystemChanged();
}

void MAVLinkInspectorController::_vehicleAdded(Vehicle* vehicle)
{
    if (KVXMAVLinkSystem* const system = findSystem(vehicle->id())) {
        system->deleteMessages();
    } else {
        KVXMAVLinkSystem* const added = _addSystem(uint8_t(vehicle->id()));
        // The rate the vehicle reports goes to that message's record once it exists.
        connect(vehicle, &Vehicle::mavlinkMsgIntervalsChanged, added,
            [added](uint8_t compId, uint16_t msgId, int32_t rateHz) {
                if (KVXMAVLinkMessage* const record = added->findMessage(msgId, compId)) {
                    record->setTargetRateHz(rateHz);
                }
            });
    }
    emit systemsChanged();
}

void MAVLinkInspectorController::_vehicleRemoved(Vehicle* vehicle)
{
    KVXMAVLinkSystem* const system = findSystem(vehicle->id());
    if (!system) {
        return;
    }
    // The selection is cleared before the list changes, so a view that reacts to the removal no
    // longer finds this system active. Both signals go out at the end, when list, hash, names and
    // selection agree.
    const bool wasActive = _activeSystem == system;
    if (wasActive) {
        _activeSystem = nullptr;
    }
    _systems->removeAt(indexIn(*_systems, system));
    _systemsById.remove(system->id());
    // The label is removed by its text, so it must be built exactly as in _addSystem.
    _systemNames.removeOne(tr("System %1").arg(system->id()));
    // Its messages, and the fields charts may plot, go now; the system object after the page let go.
    system->deleteMessages();
    system->deleteLater();
    emit systemsChanged();
    if (wasActive) {
        emit activeSystemChanged();
    }
}

void MAVLinkInspectorController::setActiveSystem(int systemId)
{
    // An unknown id gives null and so clears the selection.
    KVXMAVLinkSystem* const system = findSystem(systemId);
    if (system != _activeSystem) {
        _activeSystem = system;
        emit activeSystemChanged();
    }
}

void MAVLinkInspectorController::setMessageInterval(int32_t rate)
{
    // Id 0 means broadcast in MAVLink, for systems and for components. A rate request goes to one
    // component of one vehicle, so both are refused.
    if (!_activeSystem || _activeSystem->id() == 0) {
        return;
    }
    MultiVehicleManager* const manager = MultiVehicleManager::instance();
    Vehicle* const vehicle = manager ? manager->getVehicleById(_activeSystem->id()) : nullptr;
    KVXMAVLinkMessage* const message = _activeSystem->selectedMessage();
    if (!vehicle || !message || message->compId() == 0) {
        return;
    }
    vehicle->setMessageRateHz(uint8_t(message->compId()), uint16_t(message->id() & 0xFFFF), rate);
}

MAVLinkChartController* MAVLinkInspectorController::createChart()
{
    auto* const chart = new MAVLinkChartController(*this, _charts->count(), nullptr);
    // QML takes ownership of a parentless object returned by an invokable method, and its garbage
    // collector could then delete a chart that is still in _charts.
    QQmlEngine::setObjectOwnership(chart, QQmlEngine::CppOwnership);
    _charts->append(chart);
    emit chartsChanged();
    return chart;
}

void MAVLinkInspectorController::deleteChart(MAVLinkChartController* chart)
{
    const int index = chart ? indexIn(*_charts, chart) : -1;
    if (index < 0) {
        return;
    }
    // The chart leaves the model before it is deleted, so the view lets go of it while it still
    // exists.
    _charts->removeAt(index);
    delete chart;
    emit chartsChanged();
}
