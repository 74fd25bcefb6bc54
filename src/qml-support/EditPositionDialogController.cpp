/*
 * Keeps one coordinate and seven facts that show it in three notations. initValues() fills the
 * facts from the coordinate, and the setFrom methods go the other way: each takes one source,
 * changes the coordinate and announces it. The facts of the other notations then keep their old
 * values until initValues() runs again. A UTM or MGRS entry that fails to convert leads to
 * initValues() at once.
 */
#include "EditPositionDialogController.h"

#include "Fact.h"
#include "FactMetaData.h"
#include "KVXGeo.h"
#include "KVXLoggingCategory.h"
#include "QmlVehicleSource.h"

KVX_LOGGING_CATEGORY(EditPositionDialogControllerLog, "kvx.qmlcontrols.editpositiondialogcontroller")

namespace {

// Read once per process; the metadata has no parent and lives as long as the process.
FactMetaDataMap& metaDataMap()
{
    static FactMetaDataMap map;
    return map;
}

} // namespace

EditPositionDialogController::EditPositionDialogController(QObject* parent)
    : QObject(parent)
    , _latitudeFact(new Fact(0, QStringLiteral("Latitude"), FactMetaData::valueTypeDouble, this))
    , _longitudeFact(new Fact(0, QStringLiteral("Longitude"), FactMetaData::valueTypeDouble, this))
    , _zoneFact(new Fact(0, QStringLiteral("Zone"), FactMetaData::valueTypeUint8, this))
    , _hemisphereFact(new Fact(0, QStringLiteral("Hemisphere"), FactMetaData::valueTypeUint8, this))
    , _eastingFact(new Fact(0, QStringLiteral("Easting"), FactMetaData::valueTypeDouble, this))
    , _northingFact(new Fact(0, QStringLiteral("Northing"), FactMetaData::valueTypeDouble, this))
    , _mgrsFact(new Fact(0, QStringLiteral("MGRS"), FactMetaData::valueTypeString, this))
{
    // The first controller fills the map and later ones find it filled; if loading gave nothing,
    // the next controller tries again.
    if (metaDataMap().isEmpty()) {
        metaDataMap() = FactMetaData::createMapFromJsonFile(
            QStringLiteral(":/json/EditPositionDialog.FactMetaData.json"), nullptr);
    }
    for (Fact* fact :
        { _latitudeFact, _longitudeFact, _zoneFact, _hemisphereFact, _eastingFact, _northingFact, _mgrsFact }) {
        // The fact's name is the lookup key, so the names given in the initialiser list must match
        // those in the JSON file.
        fact->setMetaData(metaDataMap().value(fact->name()), false);
    }
}

void EditPositionDialogController::setCoordinate(const QGeoCoordinate& coordinate)
{
    if (coordinate != _coordinate) {
        _coordinate = coordinate;
        emit coordinateChanged(_coordinate);
    }
}

void EditPositionDialogController::initValues()
{
    _latitudeFact->setRawValue(_coordinate.latitude());
    _longitudeFact->setRawValue(_coordinate.longitude());

    double easting = 0;
    double northing = 0;
    const int zone = geoToUtm(_coordinate, easting, northing);
    // A result outside 1 to 60 is not a UTM zone; the four UTM facts then keep what they held
    // before.
    if (zone >= 1 && zone <= 60) {
        _zoneFact->setRawValue(zone);
        // 1 stands for south and 0 for north, as setFromUTM() reads it back; latitude 0 counts as
        // north.
        _hemisphereFact->setRawValue(_coordinate.latitude() < 0 ? 1 : 0);
        _eastingFact->setRawValue(easting);
        _northingFact->setRawValue(northing);
    }

    const QString mgrs = geoToMgrs(_coordinate);
    if (!mgrs.isEmpty()) {
        _mgrsFact->setRawValue(mgrs);
    }
}

void EditPositionDialogController::setFromGeo()
{
    // Only latitude and longitude are replaced, so an altitude in the coordinate survives. The
    // signal goes out even when nothing changed.
    _coordinate.setLatitude(_latitudeFact->rawValue().toDouble());
    _coordinate.setLongitude(_longitudeFact->rawValue().toDouble());
    emit coordinateChanged(_coordinate);
}

void EditPositionDialogController::setFromUTM()
{
    const bool southern = _hemisphereFact->rawValue().toInt() == 1;
    if (utmToGeo(_eastingFact->rawValue().toDouble(), _northingFact->rawValue().toDouble(),
            _zoneFact->rawValue().toInt(), southern, _coordinate)) {
        emit coordinateChanged(_coordinate);
    } else {
        initValues();
    }
}

void EditPositionDialogController::setFromMGRS()
{
    if (mgrsToGeo(_mgrsFact->rawValue().toString(), _coordinate)) {
        emit coordinateChanged(_coordinate);
    } else {
        initValues();
    }
}

void EditPositionDialogController::setFromVehicle()
{
    QmlVehicleSource* source = QmlVehicleSource::installed();
    if (!source || !source->activeVehicle()) {
        return;
    }
    // A vehicle without a fix yet reports an invalid coordinate: the item stays where it is rather
    // than losing its position.
    const QGeoCoordinate vehicleCoordinate = source->activeVehicleCoordinate();
    if (!vehicleCoordinate.isValid()) {
        return;
    }
    // Going through setCoordinate() means no signal when the item is already at the vehicle's
    // position.
    setCoordinate(vehicleCoordinate);
}
