/*
 * Ties landing distance and glide slope together and turns the pattern into mission items, map
 * legs and JSON. Both values describe one right triangle whose height is the final approach
 * altitude minus the landing altitude: _calcGlideSlope derives the angle from the distance,
 * _glideSlopeChanged the distance from the angle. While _ignoreRecalcSignals is set, the second
 * does nothing. The base class gets the fixed-wing parts through overrides and callbacks.
 */
#include "FixedWingLandingComplexItem.h"

#include "JsonHelper.h"
#include "MissionItem.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QJsonArray>

#include "KVXLoggingCategory.h"
#include <cmath>

KVX_LOGGING_CATEGORY(FixedWingLandingComplexItemLog, "FixedWingLandingComplexItemLog")

namespace {

constexpr int mavCmdNavLand = 21;
constexpr int mavFrameGlobal = 0;
constexpr int mavFrameGlobalRelativeAlt = 3;
constexpr double radiansToDegrees = 57.29577951308232;
constexpr double degreesToRadians = 0.017453292519943295;
const char* const settingsGroup = "FixedWingLanding";
const char* const jsonValueSetIsDistanceKey = "valueSetIsDistance";

} // namespace

// Built at static initialisation, before any translator exists: it always reads in English.
const QString FixedWingLandingComplexItem::name
    = QCoreApplication::translate("FixedWingLandingComplexItem", "Fixed Wing Landing");

FixedWingLandingComplexItem::FixedWingLandingComplexItem(PlanItemContext* masterController, bool flyView)
    : LandingComplexItem(
        masterController, flyView, QStringLiteral(":/json/FWLandingPattern.FactMetaData.json"), settingsGroup)
    , _glideSlopeFact(settingsGroup, _metaDataMap.value(QStringLiteral("GlideSlope")))
    , _valueSetIsDistanceFact(settingsGroup, _metaDataMap.value(QStringLiteral("ValueSetIsDistance")))
{
    _editorQml = QStringLiteral("qrc:/qml/FWLandingPatternEditor.qml");
    _init();

    connect(&_glideSlopeFact, &Fact::valueChanged, this, &FixedWingLandingComplexItem::_glideSlopeChanged);
    connect(&_valueSetIsDistanceFact, &Fact::valueChanged, this, &FixedWingLandingComplexItem::_setDirty);

    // The flag decides which value leads from the start: heading and distance fix the pattern, or
    // the distance is first derived from the glide slope.
    if (_valueSetIsDistanceFact.rawValue().toBool()) {
        _recalcFromHeadingAndDistanceChange();
    } else {
        _glideSlopeChanged();
    }
    // Comes last because the derivations above write facts, which may mark the new item as
    // changed.
    setDirty(false);
}

FixedWingLandingComplexItem::~FixedWingLandingComplexItem() = default;

bool FixedWingLandingComplexItem::scanForItems(
    QmlObjectListModel* visualItems, bool flyView, PlanItemContext* masterController)
{
    return _scanForItems(visualItems, flyView, masterController, &FixedWingLandingComplexItem::isLandItem,
        [](PlanItemContext* context, bool itemFlyView) -> LandingComplexItem* {
            return new FixedWingLandingComplexItem(context, itemFlyView);
        });
}

bool FixedWingLandingComplexItem::isLandItem(const MissionItem& missionItem)
{
    // Only exactly 0 or 1 passes in the fourth parameter; NaN fails both comparisons.
    // _createLandItem writes 0 there, so its items pass this part.
    return _isPatternLandItem(missionItem, mavCmdNavLand) && (missionItem.param4() == 0 || missionItem.param4() == 1);
}

void FixedWingLandingComplexItem::moveLandingPosition(const QGeoCoordinate& coordinate)
{
    // Both must be copied before the coordinate is set; read afterwards, they would already be the
    // recalculated values.
    const QVariant heading = _landingHeadingFact.rawValue();
    const QVariant distance = _landingDistanceFact.rawValue();
    setLandingCoordinate(coordinate);
    // The coordinate recalculation took a new heading and distance; writing the old ones back moves
    // the approach along with the landing point.
    _landingHeadingFact.setRawValue(heading);
    _landingDistanceFact.setRawValue(distance);
}

void FixedWingLandingComplexItem::_calcGlideSlope()
{
    // 40 m of height over 400 m of distance gives atan(0.1), about 5.7 degrees. A changed result
    // raises valueChanged and so calls _glideSlopeChanged.
    const double height = _finalApproachAltitudeFact.rawValue().toDouble() - _landingAltitudeFact.rawValue().toDouble();
    const double distance = _landingDistanceFact.rawValue().toDouble();
    _glideSlopeFact.setRawValue(std::atan(height / distance) * radiansToDegrees);
}

void FixedWingLandingComplexItem::_glideSlopeChanged()
{
    // Without this stop, a slope derived from the distance would in turn rewrite the distance it
    // came from.
    if (_ignoreRecalcSignals) {
        return;
    }
    // The inverse of _calcGlideSlope: 40 m of height at 6 degrees needs 40 / tan(6 degrees), about
    // 381 m.
    const double height = _finalApproachAltitudeFact.rawValue().toDouble() - _landingAltitudeFact.rawValue().toDouble();
    const double glideSlope = _glideSlopeFact.rawValue().toDouble();
    _landingDistanceFact.setRawValue(height / std::tan(glideSlope * degreesToRadians));
}

MissionItem* FixedWingLandingComplexItem::_createLandItem(
    int seqNum, bool altRel, double lat, double lon, double alt, QObject* parent)
{
    // The frame decides how alt is read: above home when altRel is true, above mean sea level
    // otherwise. The four zeros are the command's first four parameters.
    return new MissionItem(seqNum, mavCmdNavLand, altRel ? mavFrameGlobalRelativeAlt : mavFrameGlobal, 0, 0, 0, 0,
        lat, lon, alt, true, false, parent);
}

void FixedWingLandingComplexItem::_updateFlightPathSegmentsDontCallDirectly()
{
    _rebuildFlightPathSegments([this] {
        if (_useLoiterToAltFact.rawValue().toBool()) {
            _appendFlightPathSegment(FlightPathSegment::SegmentTypeGeneric, _finalApproachCoordinate, amslEntryAlt(),
                _loiterTangentCoordinate, amslEntryAlt());
            // The descent starts only at the tangent point. Its land type makes FlightPathSegment
            // skip terrain samples in the last 10 m, while the level leg before it is checked over
            // its full length.
            _appendFlightPathSegment(FlightPathSegment::SegmentTypeLand, _loiterTangentCoordinate, amslEntryAlt(),
                _landingCoordinate, amslExitAlt());
        } else {
            _appendFlightPathSegment(FlightPathSegment::SegmentTypeLand, _finalApproachCoordinate, amslEntryAlt(),
                _landingCoordinate, amslExitAlt());
        }
    });
}

bool FixedWingLandingComplexItem::load(const QJsonObject& complexObject, int sequenceNumber, QString& errorString)
{
    if (!JsonHelper::checkKeys(complexObject, { { JsonHelper::jsonVersionKey, QJsonValue::Double, true } }, errorString)) {
        return false;
    }
    const double version = complexObject[JsonHelper::jsonVersionKey].toDouble();
    // Version 1 is not asked for the flag, so distance is taken as the leading value; the true
    // passed to _load marks the old format.
    if (version == 1) {
        _valueSetIsDistanceFact.setRawValue(true);
        return _load(complexObject, sequenceNumber, QLatin1String(jsonComplexItemTypeValue), true, errorString);
    }
    if (version == 2) {
        // Required only once the version is known to be 2; checked earlier, it would reject
        // version 1 files.
        if (!JsonHelper::checkKeys(
                complexObject, { { jsonValueSetIsDistanceKey, QJsonValue::Bool, true } }, errorString)) {
            return false;
        }
        _valueSetIsDistanceFact.setRawValue(complexObject[jsonValueSetIsDistanceKey].toBool());
        return _load(complexObject, sequenceNumber, QLatin1String(jsonComplexItemTypeValue), false, errorString);
    }
    errorString = _versionNotSupportedText(
        QLatin1String(jsonComplexItemTypeValue), complexObject[JsonHelper::jsonVersionKey].toDouble());
    return false;
}

void FixedWingLandingComplexItem::save(QJsonArray& missionItems)
{
    QJsonObject saveObject = _saveWithHeader(QLatin1String(jsonComplexItemTypeValue), jsonVersion);
    // load() requires this key in version 2. It must be set before append, which stores the object
    // as it is then.
    saveObject[jsonValueSetIsDistanceKey] = _valueSetIsDistanceFact.rawValue().toBool();
    missionItems.append(saveObject);
}
