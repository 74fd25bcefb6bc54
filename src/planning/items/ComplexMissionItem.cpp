/*
 * Keeps what the pattern items have in common: named presets in the settings file and the terrain
 * state of the flight path. Presets pass as JSON objects between a pattern and the helpers here,
 * which store them below the pattern's own settings group. Flight-path segments are added one at a
 * time, and their collision signals move a shared count that decides whether the whole item
 * reports a collision.
 */
#include "ComplexMissionItem.h"

#include "KVXAppServices.h"
#include "KVXCorePlugin.h"
#include "KVXOptions.h"
#include "PlanItemContext.h"

#include <QtCore/QCborMap>
#include <QtCore/QCborValue>
#include <QtCore/QCoreApplication>
#include <QtCore/QSettings>

namespace {

const char* const presetsGroup = "_presets";

} // namespace

ComplexMissionItem::ComplexMissionItem(PlanItemContext* masterController, bool flyView)
    : VisualMissionItem(masterController, flyView)
    , _flightPathSegments(this)
{
    // A null controller is allowed: the item then follows no home position, and
    // _appendFlightPathSegment leaves out the terrain profile.
    if (masterController) {
        // Altitudes relative to the planned home position move with it.
        connect(masterController, &PlanItemContext::plannedHomePositionChanged, this,
            &ComplexMissionItem::_amslEntryAltChanged);
        connect(masterController, &PlanItemContext::plannedHomePositionChanged, this,
            &ComplexMissionItem::_amslExitAltChanged);
        connect(masterController, &PlanItemContext::plannedHomePositionChanged, this,
            &ComplexMissionItem::minAMSLAltitudeChanged);
        connect(masterController, &PlanItemContext::plannedHomePositionChanged, this,
            &ComplexMissionItem::maxAMSLAltitudeChanged);
    }
}

ComplexMissionItem::~ComplexMissionItem() = default;

void ComplexMissionItem::loadPreset(const QString& name)
{
    Q_UNUSED(name)
    KVXAppServices::showAppMessage(tr("This Pattern does not support Presets."));
}

void ComplexMissionItem::savePreset(const QString& name)
{
    Q_UNUSED(name)
    KVXAppServices::showAppMessage(tr("This Pattern does not support Presets."));
}

void ComplexMissionItem::addKMLVisuals(KMLPlanDocument& domDocument)
{
    Q_UNUSED(domDocument)
}

// A settings group of CorridorScan gives CorridorScan/_presets, which keeps preset names apart
// from other keys in the pattern's group.
QString ComplexMissionItem::_presetsGroupPath() const
{
    return presetsSettingsGroup() + QLatin1Char('/') + QLatin1String(presetsGroup);
}

QStringList ComplexMissionItem::presetNames()
{
    // The path built from an empty settings group would belong to no pattern, so it is not read.
    if (!presetsSupported()) {
        return {};
    }
    QSettings settings;
    settings.beginGroup(_presetsGroupPath());
    return settings.childKeys();
}

QString ComplexMissionItem::presetNameError(const QString& name)
{
    if (name.trimmed().isEmpty()) {
        return tr("Preset name cannot be blank.");
    }
    if (name.contains(QLatin1Char('/'))) {
        return tr("Preset name cannot include the \"/\" character.");
    }
    return QString();
}

// An unusable name is reported to the operator and nothing is written. Names that differ only in
// outer spaces are one preset, and the later save replaces the earlier.
void ComplexMissionItem::_savePresetJson(const QString& name, const QJsonObject& presetObject)
{
    const QString error = presetNameError(name);
    if (!error.isEmpty()) {
        KVXAppServices::showAppMessage(error);
        return;
    }
    QSettings settings;
    settings.beginGroup(_presetsGroupPath());
    // QSettings stores variants, so the object goes through CBOR into a variant map;
    // _loadPresetJson takes the same way back.
    settings.setValue(name.trimmed(), QCborMap::fromJsonObject(presetObject).toVariantMap());
    emit presetNamesChanged();
}

void ComplexMissionItem::_reportPresetLoadFailure(const QString& name, const QString& errorString)
{
    KVXAppServices::showAppMessage(
        QStringLiteral("Internal Error: Preset load failed. Name: %1 Error: %2").arg(name, errorString));
}

bool ComplexMissionItem::_checkComplexItemType(
    const QJsonObject& complexObject, const QString& complexItemType, QString& errorString)
{
    // A missing key or one that is not a string reads as an empty string, and so fails the
    // comparison like a wrong type.
    const QString itemType = complexObject.value(QLatin1String("type")).toString();
    const QString complexType = complexObject.value(QLatin1String("complexItemType")).toString();
    if (itemType != QLatin1String("ComplexItem") || complexType != complexItemType) {
        errorString = tr("%1 does not support loading this complex mission item type: %2:%3")
                          .arg(QCoreApplication::applicationName(), itemType, complexType);
        return false;
    }
    return true;
}

QJsonObject ComplexMissionItem::_loadPresetJson(const QString& name)
{
    QSettings settings;
    settings.beginGroup(_presetsGroupPath());
    // An unknown name gives an invalid variant and so an empty object, with no error; the caller
    // has to notice that the keys are missing.
    return QCborValue::fromVariant(settings.value(name)).toMap().toJsonObject();
}

void ComplexMissionItem::deletePreset(const QString& name)
{
    // Built-in names are refused before the settings are opened, whichever pattern asks.
    if (KVXCorePlugin::instance()->options()->surveyBuiltInPresetNames().contains(name)) {
        KVXAppServices::showAppMessage(tr("'%1' is a built-in preset which cannot be deleted.").arg(name));
        return;
    }
    QSettings settings;
    settings.beginGroup(_presetsGroupPath());
    settings.remove(name);
    emit presetNamesChanged();
}

void ComplexMissionItem::_appendFlightPathSegment(FlightPathSegment::SegmentType segmentType,
    const QGeoCoordinate& coord1, double coord1AMSLAlt, const QGeoCoordinate& coord2, double coord2AMSLAlt)
{
    auto* const segment = new FlightPathSegment(segmentType, coord1, coord1AMSLAlt, coord2, coord2AMSLAlt, true, this);
    connect(segment, &FlightPathSegment::terrainCollisionChanged, this,
        &ComplexMissionItem::_segmentTerrainCollisionChanged);
    if (_masterController) {
        // Queued: the profile is drawn again once the rebuild is over.
        connect(segment, &FlightPathSegment::terrainCollisionChanged, _masterController,
            &PlanItemContext::recalcTerrainProfile, Qt::QueuedConnection);
        connect(segment, &FlightPathSegment::amslTerrainHeightsChanged, _masterController,
            &PlanItemContext::recalcTerrainProfile, Qt::QueuedConnection);
    }
    _flightPathSegments.append(segment);
    // A collision already present when the signal was connected reached no slot here, so it is
    // counted by hand. Otherwise its later clearing would take the count one too low.
    if (segment->terrainCollision()) {
        _segmentTerrainCollisionChanged(true);
    }
    // Heights already present are handled the same way: the profile is asked for directly instead
    // of waiting for a signal.
    if (!segment->amslTerrainHeights().isEmpty() && _masterController) {
        emit _masterController->recalcTerrainProfile();
    }
}

// Counts changes, not states, so a segment must report true once when it starts to collide and
// false once when it stops. With two colliding segments, one clearing brings the count from 2 to 1
// and the signal still carries true.
void ComplexMissionItem::_segmentTerrainCollisionChanged(bool terrainCollision)
{
    _collidingSegmentCount += terrainCollision ? 1 : -1;
    emit terrainCollisionChanged(_collidingSegmentCount != 0);
}
