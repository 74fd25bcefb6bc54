/*
 * Holds a position in three separate facts, so that each number can be edited alone while other
 * code reads and writes one coordinate. Both constructors fill the facts first and then call
 * _setupFacts, which attaches the metadata and connects the change signals. From then on an edit
 * of a fact is announced as coordinateChanged, but it does not raise the dirty flag; setCoordinate
 * does.
 */
#include "RallyPoint.h"

#include "FactMetaData.h"

namespace {

const char* const longitudeFactName = "Longitude";
const char* const latitudeFactName = "Latitude";
const char* const altitudeFactName = "RelativeAltitude";

// Loaded on first use and shared by every rally point of the process.
const FactMetaDataMap& rallyPointMetaData()
{
    static const FactMetaDataMap metaData
        = FactMetaData::createMapFromJsonFile(QStringLiteral(":/json/RallyPoint.FactMetaData.json"), nullptr);
    return metaData;
}

} // namespace

RallyPoint::RallyPoint(const QGeoCoordinate& coordinate, QObject* parent)
    : QObject(parent)
    , _longitudeFact(0, QLatin1String(longitudeFactName), FactMetaData::valueTypeDouble)
    , _latitudeFact(0, QLatin1String(latitudeFactName), FactMetaData::valueTypeDouble)
    , _altitudeFact(0, QLatin1String(altitudeFactName), FactMetaData::valueTypeDouble)
{
    _longitudeFact.setRawValue(0.0);
    _latitudeFact.setRawValue(0.0);
    _altitudeFact.setRawValue(0.0);
    // A new point starts dirty unless the coordinate equals the 0, 0, 0 just stored, in which case
    // setCoordinate returns early. The facts are not connected yet, so their own signals are not
    // relayed during construction.
    setCoordinate(coordinate);
    _setupFacts();
}

RallyPoint::RallyPoint(const RallyPoint& other, QObject* parent)
    : QObject(parent)
    , _longitudeFact(0, QLatin1String(longitudeFactName), FactMetaData::valueTypeDouble)
    , _latitudeFact(0, QLatin1String(latitudeFactName), FactMetaData::valueTypeDouble)
    , _altitudeFact(0, QLatin1String(altitudeFactName), FactMetaData::valueTypeDouble)
{
    _longitudeFact.setRawValue(other._longitudeFact.rawValue());
    _latitudeFact.setRawValue(other._latitudeFact.rawValue());
    _altitudeFact.setRawValue(other._altitudeFact.rawValue());
    // The copy starts clean whatever the state of the other point, because _dirty is not taken
    // over.
    _setupFacts();
}

RallyPoint::~RallyPoint() = default;

void RallyPoint::_setupFacts()
{
    const FactMetaDataMap& metaData = rallyPointMetaData();
    // The editor's order: latitude, longitude, altitude, as positions are read everywhere else.
    for (Fact* const fact : { &_latitudeFact, &_longitudeFact, &_altitudeFact }) {
        // A name missing from the map gives null; the fact then keeps the metadata it was
        // constructed with, but is still listed and connected.
        if (FactMetaData* const factMetaData = metaData.value(fact->name())) {
            fact->setMetaData(factMetaData, false);
        }
        _textFieldFacts.append(QVariant::fromValue(fact));
        connect(fact, &Fact::valueChanged, this, &RallyPoint::_sendCoordinateChanged);
    }
}

QGeoCoordinate RallyPoint::coordinate() const
{
    return QGeoCoordinate(
        _latitudeFact.rawValue().toDouble(), _longitudeFact.rawValue().toDouble(), _altitudeFact.rawValue().toDouble());
}

void RallyPoint::setCoordinate(const QGeoCoordinate& coordinate)
{
    if (coordinate == this->coordinate()) {
        return;
    }
    // Once the facts are connected, one that emits valueChanged here announces a coordinate that
    // is still partly old; the emit after the three writes carries the complete one.
    _longitudeFact.setRawValue(coordinate.longitude());
    _latitudeFact.setRawValue(coordinate.latitude());
    _altitudeFact.setRawValue(coordinate.altitude());
    emit coordinateChanged(coordinate);
    setDirty(true);
}

void RallyPoint::setDirty(bool dirty)
{
    if (dirty == _dirty) {
        return;
    }
    _dirty = dirty;
    emit dirtyChanged(dirty);
}

void RallyPoint::_sendCoordinateChanged()
{
    emit coordinateChanged(coordinate());
}

double RallyPoint::defaultAltitude()
{
    const FactMetaData* const metaData = rallyPointMetaData().value(QLatin1String(altitudeFactName));
    if (!metaData || !metaData->defaultValueAvailable()) {
        return 0;
    }
    return metaData->rawDefaultValue().toDouble();
}
