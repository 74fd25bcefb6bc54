/*
 * Lets a mission item carry a flight speed and turns it into a speed change command, or takes such
 * a command back in from a list of items. The speed starts from the vehicle's own default and
 * counts only once it is specified; until then edits neither mark the section dirty nor add a
 * command. Writing and scanning mirror each other: the scan accepts just the parameter pattern
 * that the writing side produces, and needs the section to have been made available first.
 */
#include "SpeedSection.h"

#include "FactMetaData.h"
#include "MissionItem.h"
#include "QmlObjectListModel.h"
#include "SimpleMissionItem.h"
#include "Vehicle.h"

namespace {

constexpr int mavCmdDoChangeSpeed = 178;
constexpr int mavFrameMission = 2;
const char* const flightSpeedName = "FlightSpeed";

// Loaded on first use and kept for the process; each section wears a copy of its own.
const FactMetaDataMap& speedSectionMetaData()
{
    static const FactMetaDataMap metaData
        = FactMetaData::createMapFromJsonFile(QStringLiteral(":/json/SpeedSection.FactMetaData.json"), nullptr);
    return metaData;
}

} // namespace

SpeedSection::SpeedSection(PlanItemContext* masterController, QObject* parent)
    : Section(masterController, parent)
    , _flightSpeedFact(0, QLatin1String(flightSpeedName), FactMetaData::valueTypeDouble)
{
    const Vehicle* const vehicle = _controllerVehicle();
    double flightSpeed = 0;
    if (vehicle) {
        flightSpeed = vehicle->multiRotor() ? vehicle->defaultHoverSpeed() : vehicle->defaultCruiseSpeed();
    }
    // The vehicle's speed is this section's default only: a shared default would follow the last
    // section built, whatever plan or vehicle it belongs to.
    if (FactMetaData* const shared = speedSectionMetaData().value(QLatin1String(flightSpeedName))) {
        _flightSpeedMetaData = new FactMetaData(*shared, this);
    } else {
        _flightSpeedMetaData = new FactMetaData(FactMetaData::valueTypeDouble, QLatin1String(flightSpeedName), this);
    }
    // The default and the value are both set before the connections below, so building a section
    // does not run its change slots.
    _flightSpeedMetaData->setRawDefaultValue(flightSpeed);
    _flightSpeedFact.setMetaData(_flightSpeedMetaData);
    _flightSpeedFact.setRawValue(flightSpeed);

    connect(this, &SpeedSection::specifyFlightSpeedChanged, this, &SpeedSection::settingsSpecifiedChanged);
    connect(&_flightSpeedFact, &Fact::valueChanged, this, &SpeedSection::_flightSpeedChanged);
    connect(this, &SpeedSection::specifyFlightSpeedChanged, this, &SpeedSection::_updateSpecifiedFlightSpeed);
    connect(&_flightSpeedFact, &Fact::valueChanged, this, &SpeedSection::_updateSpecifiedFlightSpeed);
}

SpeedSection::~SpeedSection() = default;

bool SpeedSection::_vehicleTakesSpeed() const
{
    const Vehicle* const vehicle = _controllerVehicle();
    return vehicle && (vehicle->multiRotor() || vehicle->fixedWing());
}

void SpeedSection::setAvailable(bool available)
{
    // Switched on at most once, and only for vehicles that fly a set speed.
    if (available && !_available && _vehicleTakesSpeed()) {
        _available = true;
        emit availableChanged(true);
    }
}

void SpeedSection::setDirty(bool dirty)
{
    if (_dirty != dirty) {
        _dirty = dirty;
        emit dirtyChanged(dirty);
    }
}

// The dirty flag and the item count follow the switch, since turning it on or off adds or removes
// one command.
void SpeedSection::setSpecifyFlightSpeed(bool specifyFlightSpeed)
{
    if (_specifyFlightSpeed != specifyFlightSpeed) {
        _specifyFlightSpeed = specifyFlightSpeed;
        emit specifyFlightSpeedChanged(specifyFlightSpeed);
        setDirty(true);
        emit itemCountChanged(itemCount());
    }
}

void SpeedSection::appendSectionItems(QList<MissionItem*>& items, QObject* missionItemParent, int& seqNum)
{
    if (!_specifyFlightSpeed) {
        return;
    }
    const Vehicle* const vehicle = _controllerVehicle();
    const double speedType = vehicle && vehicle->multiRotor() ? 1 : 0; // ground speed : airspeed
    // The -1 leaves the throttle unchanged. Raising seqNum hands the caller the next free number.
    items.append(new MissionItem(seqNum++, mavCmdDoChangeSpeed, mavFrameMission, speedType,
        _flightSpeedFact.rawValue().toDouble(), -1, 0, 0, 0, 0, true, false, missionItemParent));
}

bool SpeedSection::scanSection(QmlObjectListModel* visualItems, int scanIndex)
{
    if (!_available || scanIndex >= visualItems->count()) {
        return false;
    }
    auto* const item = visualItems->objectAt<SimpleMissionItem*>(scanIndex);
    if (!item) {
        return false;
    }
    const MissionItem& missionItem = item->missionItem();
    // Compares with what appendSectionItems writes, so a command with a throttle of 50, say, stays
    // in the list as an item of its own.
    if (missionItem.command() != mavCmdDoChangeSpeed || missionItem.param3() != -1 || missionItem.param4() != 0
        || missionItem.param5() != 0 || missionItem.param6() != 0 || missionItem.param7() != 0) {
        return false;
    }
    const Vehicle* const vehicle = _controllerVehicle();
    // The speed type must fit the vehicle too: a multirotor does not take in an airspeed command.
    if ((vehicle->multiRotor() && missionItem.param1() != 1) || (vehicle->fixedWing() && missionItem.param1() != 0)) {
        return false;
    }
    // Read before the item is given up, because missionItem refers into it.
    const double flightSpeed = missionItem.param2();
    visualItems->removeAt(scanIndex)->deleteLater();
    // The speed is set before the switch, so that turning the switch on announces the scanned
    // speed and not the default.
    _flightSpeedFact.setRawValue(flightSpeed);
    setSpecifyFlightSpeed(true);
    return true;
}

void SpeedSection::_updateSpecifiedFlightSpeed()
{
    if (_specifyFlightSpeed) {
        emit specifiedFlightSpeedChanged(_flightSpeedFact.rawValue().toDouble());
    }
}

void SpeedSection::_flightSpeedChanged()
{
    // While no speed is specified the value is not part of the mission, so changing it leaves the
    // section clean.
    if (_specifyFlightSpeed) {
        setDirty(true);
    }
}
