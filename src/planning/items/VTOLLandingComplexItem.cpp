/*
 * Supplies the VTOL-specific parts of a landing pattern whose shared behaviour lives in
 * LandingComplexItem. A new item takes its landing distance from the plan view's transition
 * distance before its geometry is calculated. The land command it creates and the test that
 * recognises one in a loaded list agree on the command and on an unset yaw, so a pattern written
 * out can be folded back into one item. Loading and saving share one type name and version.
 */
#include "VTOLLandingComplexItem.h"

#include "JsonHelper.h"
#include "KVXNumericHelpers.h"
#include "MissionItem.h"
#include "PlanViewSettings.h"
#include "SettingsManager.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QJsonArray>

#include "KVXLoggingCategory.h"
#include <cmath>

KVX_LOGGING_CATEGORY(VTOLLandingComplexItemLog, "VTOLLandingComplexItemLog")

namespace {

constexpr int mavCmdNavVtolLand = 85;
constexpr int mavFrameGlobal = 0;
constexpr int mavFrameGlobalRelativeAlt = 3;
const char* const settingsGroup = "VTOLLanding";

} // namespace

// Built at static initialisation, before any translator exists: it always reads in English.
const QString VTOLLandingComplexItem::name = QCoreApplication::translate("VTOLLandingComplexItem", "VTOL Landing");

// The distance is settled before the recalculation, so the pattern is laid out with it. Clearing
// the dirty flag comes last; otherwise these setup steps could leave a new item marked as edited.
VTOLLandingComplexItem::VTOLLandingComplexItem(PlanItemContext* masterController, bool flyView)
    : LandingComplexItem(
        masterController, flyView, QStringLiteral(":/json/VTOLLandingPattern.FactMetaData.json"), settingsGroup)
{
    _editorQml = QStringLiteral("qrc:/qml/VTOLLandingPatternEditor.qml");
    _init();
    _startAtTransitionDistance();
    _recalcFromHeadingAndDistanceChange();
    setDirty(false);
}

VTOLLandingComplexItem::~VTOLLandingComplexItem() = default;

void VTOLLandingComplexItem::_startAtTransitionDistance()
{
    // A distance that differs from the default was chosen by someone and is left alone.
    if (!nanAwareFuzzyEqual(_landingDistanceFact.rawValue().toDouble(), _landingDistanceFact.rawDefaultValue().toDouble())) {
        return;
    }
    // The straight leg must be long enough to complete the transition to hover; the metadata is
    // this item's own copy, so the changed default and minimum stay with it.
    Fact* const transitionDistance = SettingsManager::instance()->planViewSettings()->vtolTransitionDistance();
    const QVariant distance = transitionDistance->rawValue();
    FactMetaData* const metaData = _landingDistanceFact.metaData();
    metaData->setRawDefaultValue(distance);
    _landingDistanceFact.setRawValue(distance);
    metaData->setRawMin(transitionDistance->rawMin());
}

bool VTOLLandingComplexItem::scanForItems(QmlObjectListModel* visualItems, bool flyView, PlanItemContext* masterController)
{
    return _scanForItems(visualItems, flyView, masterController, &VTOLLandingComplexItem::isLandItem,
        [](PlanItemContext* context, bool itemFlyView) -> LandingComplexItem* {
            return new VTOLLandingComplexItem(context, itemFlyView);
        });
}

// The NaN yaw is what _createLandItem() writes. A landing with an explicit yaw is not folded into
// a pattern, which has no place for that value.
bool VTOLLandingComplexItem::isLandItem(const MissionItem& missionItem)
{
    return _isPatternLandItem(missionItem, mavCmdNavVtolLand) && std::isnan(missionItem.param4());
}

MissionItem* VTOLLandingComplexItem::_createLandItem(
    int seqNum, bool altRel, double lat, double lon, double alt, QObject* parent)
{
    return new MissionItem(seqNum, mavCmdNavVtolLand, altRel ? mavFrameGlobalRelativeAlt : mavFrameGlobal, 0, 0, 0,
        qQNaN(), // keep the system's yaw behaviour
        lat, lon, alt, true, false, parent);
}

void VTOLLandingComplexItem::_updateFlightPathSegmentsDontCallDirectly()
{
    // With a loiter the level leg is split at the tangent point, where the aircraft leaves the
    // circle; without one it is a single segment.
    _rebuildFlightPathSegments([this] {
        // Forward flight stays at the approach altitude up to the landing point, then the descent is vertical.
        if (_useLoiterToAltFact.rawValue().toBool()) {
            _appendFlightPathSegment(FlightPathSegment::SegmentTypeGeneric, _finalApproachCoordinate, amslEntryAlt(),
                _loiterTangentCoordinate, amslEntryAlt());
            _appendFlightPathSegment(FlightPathSegment::SegmentTypeGeneric, _loiterTangentCoordinate, amslEntryAlt(),
                _landingCoordinate, amslEntryAlt());
        } else {
            _appendFlightPathSegment(FlightPathSegment::SegmentTypeGeneric, _finalApproachCoordinate, amslEntryAlt(),
                _landingCoordinate, amslEntryAlt());
        }
        // Both ends share one coordinate and differ only in altitude, which draws the descent as a
        // vertical line.
        _appendFlightPathSegment(
            FlightPathSegment::SegmentTypeLand, _landingCoordinate, amslEntryAlt(), _landingCoordinate, amslExitAlt());
    });
}

bool VTOLLandingComplexItem::load(const QJsonObject& complexObject, int sequenceNumber, QString& errorString)
{
    if (!JsonHelper::checkKeys(complexObject, { { JsonHelper::jsonVersionKey, QJsonValue::Double, true } }, errorString)) {
        return false;
    }
    const double version = complexObject[JsonHelper::jsonVersionKey].toDouble();
    if (version == jsonVersion) {
        return _load(complexObject, sequenceNumber, QLatin1String(jsonComplexItemTypeValue), false, errorString);
    }
    errorString = _versionNotSupportedText(QLatin1String(jsonComplexItemTypeValue), version);
    return false;
}

void VTOLLandingComplexItem::save(QJsonArray& missionItems)
{
    missionItems.append(_saveWithHeader(QLatin1String(jsonComplexItemTypeValue), jsonVersion));
}
