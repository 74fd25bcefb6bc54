/*
 * Plans a corridor flown as side-by-side lines along a polyline. Width and line spacing give the
 * number of transects, each an offset copy of the polyline, and the entry point decides their
 * order and direction. Changes to polyline or width rebuild the survey area polygon, while
 * _rebuildTransectsPhase1 fills the transects. Their number is bounded by what a mission can
 * carry: an excessive width is refused, whereas a spacing that became too small cuts the coverage.
 */
#include "CorridorScanComplexItem.h"

#include "AppSettings.h"
#include "JsonHelper.h"
#include "KVXAppServices.h"
#include "PlanItemFacts.h"
#include "SettingsFact.h"
#include "SettingsManager.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QJsonArray>

#include "KVXLoggingCategory.h"
#include <algorithm>
#include <cmath>
#include <memory>

KVX_LOGGING_CATEGORY(CorridorScanComplexItemLog, "CorridorScanComplexItemLog")

const QString CorridorScanComplexItem::name = QCoreApplication::translate("CorridorScanComplexItem", "Corridor Scan");
const QString CorridorScanComplexItem::settingsGroup = QStringLiteral("CorridorScan");
// Written to plan files and compared on load, so a changed value would make saved corridors
// unreadable. The settings group has the same text but is a separate matter.
const QString CorridorScanComplexItem::jsonComplexItemTypeValue = QStringLiteral("CorridorScan");

namespace {

// Sequence numbers are 16 bits on the wire.
constexpr int maxMissionItems = 65535;
constexpr const char* typeKey = "type";
constexpr const char* complexItemTypeKey = "complexItemType";
constexpr const char* corridorWidthKey = "CorridorWidth";
constexpr const char* entryPointKey = "EntryPoint";
constexpr const char* polylineKey = "polyline";

QLatin1String key(const char* name)
{
    return QLatin1String(name);
}

const FactMetaDataMap& corridorMetaData()
{
    static const FactMetaDataMap metaData
        = FactMetaData::createMapFromJsonFile(QStringLiteral(":/json/CorridorScan.SettingsGroup.json"), nullptr);
    return metaData;
}

} // namespace

CorridorScanComplexItem::CorridorScanComplexItem(
    PlanItemContext* masterController, bool flyView, const QString& kmlFile)
    : TransectStyleComplexItem(masterController, flyView, settingsGroup)
{
    _corridorWidthFact
        = PlanItemFacts::makeSettingsFact(settingsGroup, corridorMetaData(), key(corridorWidthKey), this);
    _editorQml = QStringLiteral("qrc:/qml/CorridorScanEditor.qml");
    // The stored distance to the surface is kept only for a camera that is not manual and whose
    // fixed value is the distance; in the other cases the default altitude replaces it.
    if (_cameraCalc.isManualCamera() || !_cameraCalc.valueSetIsDistance()->rawValue().toBool()) {
        _cameraCalc.distanceToSurface()->setRawValue(
            SettingsManager::instance()->appSettings()->defaultMissionItemAltitude()->rawValue());
    }

    // A width that needs more transects than the mission can carry is refused, the last good one kept.
    _lastGoodWidth = _corridorWidthFact->rawValue().toDouble();
    connect(_corridorWidthFact, &Fact::rawValueChanged, this, [this](const QVariant& value) {
        // Read before the Fact is set back: the value refers to what the Fact holds.
        const double width = value.toDouble();
        // The finite test is needed for NaN, which _transectsForWidth counts as one transect and
        // which would otherwise pass the limit.
        if (std::isfinite(width) && _transectsForWidth(width) <= _maxTransectCount()) {
            _lastGoodWidth = width;
            return;
        }
        // Setting the Fact back runs this handler again from inside itself, now with the kept
        // width.
        _corridorWidthFact->setRawValue(_lastGoodWidth);
        KVXAppServices::showAppMessage(
            tr("Corridor Scan: a width of %1 m would need more than %2 mission items. %3 m is kept.")
                .arg(width)
                .arg(maxMissionItems)
                .arg(_lastGoodWidth));
    });
    connect(_corridorWidthFact, &Fact::valueChanged, this, &CorridorScanComplexItem::_setDirty);
    connect(&_corridorPolyline, &KVXMapPolyline::pathChanged, this, &CorridorScanComplexItem::_setDirty);
    connect(&_corridorPolyline, &KVXMapPolyline::dirtyChanged, this, &CorridorScanComplexItem::_polylineDirtyChanged);
    connect(&_corridorPolyline, &KVXMapPolyline::pathChanged, this, &CorridorScanComplexItem::_rebuildCorridorPolygon);
    connect(_corridorWidthFact, &Fact::valueChanged, this, &CorridorScanComplexItem::_rebuildCorridorPolygon);
    connect(&_corridorPolyline, &KVXMapPolyline::isValidChanged, this, &CorridorScanComplexItem::_updateWizardMode);
    connect(&_corridorPolyline, &KVXMapPolyline::traceModeChanged, this, &CorridorScanComplexItem::_updateWizardMode);

    // The connections above are already in place, so loading a path also builds the polygon and
    // marks the item dirty. Both dirty flags are therefore cleared afterwards, and a new item
    // starts unmodified.
    if (!kmlFile.isEmpty()) {
        _corridorPolyline.loadKMLFile(kmlFile);
        _corridorPolyline.setDirty(false);
    }
    setDirty(false);
}

Fact* CorridorScanComplexItem::corridorWidth() const
{
    return _corridorWidthFact;
}

QString CorridorScanComplexItem::commandDescription() const
{
    return tr("Corridor Scan");
}

QString CorridorScanComplexItem::commandName() const
{
    return tr("Corridor Scan");
}

QString CorridorScanComplexItem::abbreviation() const
{
    return tr("C");
}

// Only the change to dirty is passed on: a polyline that becomes clean says nothing about unsaved
// changes elsewhere in the item.
void CorridorScanComplexItem::_polylineDirtyChanged(bool dirty)
{
    if (dirty) {
        setDirty(true);
    }
}

// Wizard mode ends once the polyline is valid and no longer being traced; nothing here turns it on
// again.
void CorridorScanComplexItem::_updateWizardMode()
{
    if (_corridorPolyline.isValid() && !_corridorPolyline.traceMode()) {
        setWizardMode(false);
    }
}

// Steps through 0, 1, 2, 3 and back to 0. Indexes 1 and 3 reverse the order of the transects, 2
// and 3 the direction along them.
void CorridorScanComplexItem::rotateEntryPoint()
{
    _entryPointIndex = _entryPointIndex >= 3 ? 0 : _entryPointIndex + 1;
    _rebuildTransects();
    // Another entry point is another mission: it must be saved.
    setDirty(true);
}

// At a speed of 0 there is no meaningful time, and 0 is returned instead of dividing. A trigger
// distance of 25 m at 5 m/s gives 5 s.
double CorridorScanComplexItem::timeBetweenShots() const
{
    return _vehicleSpeed == 0 ? 0 : triggerDistance() / _vehicleSpeed;
}

// A footprint below half a metre, 0 included, is replaced by a spacing so large that an ordinary
// width needs one transect. This also keeps _transectsForWidth from dividing by 0.
double CorridorScanComplexItem::_corridorTransectSpacing() const
{
    const double spacing = _cameraCalc.adjustedFootprintSide()->rawValue().toDouble();
    return spacing < 0.5 ? 100000 : spacing;
}

// Rounds up, so the whole width is covered: 50 m at a spacing of 20 m gives 2.5 and so 3
// transects. The result stays a double because a huge count has to be compared with the limit
// before it is narrowed to int.
double CorridorScanComplexItem::_transectsForWidth(double width) const
{
    return width > 0 ? std::ceil(width / _corridorTransectSpacing()) : 1;
}

// A polyline of 4 points gives 10 items per transect and so at most 65535 / 10 = 6553 transects.
// The lower bound of 1 keeps a very long polyline from giving none.
int CorridorScanComplexItem::_maxTransectCount() const
{
    // Per transect: its points, two turnarounds and the camera commands around it.
    const int perTransect = int(_corridorPolyline.count()) + 6;
    return qMax(maxMissionItems / perTransect, 1);
}

int CorridorScanComplexItem::_corridorTransectCount() const
{
    // Bounded also where the spacing, not the width, changed: never more than the mission carries.
    const double count = _transectsForWidth(_corridorWidthFact->rawValue().toDouble());
    // A spacing of NaN makes the count NaN, which cannot be converted to int; one transect is used
    // then.
    return std::isfinite(count) ? int(qMin(count, double(_maxTransectCount()))) : 1;
}

// The outline runs along one side of the corridor and back along the other, which is why the
// second side is reversed; without that the polygon would cross itself. With fewer than two
// vertices the outline is empty and the polygon is cleared.
void CorridorScanComplexItem::_rebuildCorridorPolygon()
{
    QList<QGeoCoordinate> outline;
    if (_corridorPolyline.count() >= 2) {
        const double halfWidth = _corridorWidthFact->rawValue().toDouble() / 2.0;
        outline = _corridorPolyline.offsetPath(halfWidth);
        QList<QGeoCoordinate> sideB = _corridorPolyline.offsetPath(-halfWidth);
        std::reverse(sideB.begin(), sideB.end());
        outline.append(sideB);
    }
    _surveyAreaPolygon.beginReset();
    _surveyAreaPolygon.clear();
    _surveyAreaPolygon.appendVertices(outline);
    _surveyAreaPolygon.endReset();
}

// Reversing the list puts the exit first, so entry and exit swap kinds to match the new direction.
// Interior and turnaround points keep theirs.
void CorridorScanComplexItem::_reverseTransect(QList<CoordInfo_t>& transect)
{
    std::reverse(transect.begin(), transect.end());
    for (CoordInfo_t& point : transect) {
        if (point.pointKind == TransectPointEntry) {
            point.pointKind = TransectPointExit;
        } else if (point.pointKind == TransectPointExit) {
            point.pointKind = TransectPointEntry;
        }
    }
}

// Appends one list of points per transect to _transects, then arranges them for the entry point.
// It does not empty _transects itself.
void CorridorScanComplexItem::_rebuildTransectsPhase1()
{
    if (_holdRebuild) {
        return;
    }
    // Mission items loaded from a file describe the old path, so they are dropped before a new one
    // is laid out.
    if (_missionItemsFromFileOwner) {
        _clearMissionItemsFromFile();
    }
    if (_corridorPolyline.count() < 2) {
        return;
    }
    const double spacing = _corridorTransectSpacing();
    const double width = _corridorWidthFact->rawValue().toDouble();
    const int count = _corridorTransectCount();
    // A spacing shrunk under a width set before can need more transects than the mission carries:
    // the corridor is then covered only in part, and the operator is told so once.
    // A width about to be refused is no cut: its own refusal tells the operator.
    const bool cut = width == _lastGoodWidth && _transectsForWidth(width) > count;
    if (cut && !_spacingCutReported) {
        KVXAppServices::showAppMessage(
            tr("Corridor Scan: at a spacing of %1 m a width of %2 m would need more than %3 mission items. "
               "Only %4 transects are flown, covering %5 m of the width.")
                .arg(spacing)
                .arg(width)
                .arg(maxMissionItems)
                .arg(count)
                .arg(count * spacing));
    }
    // Remembering the state keeps repeated rebuilds from repeating the message; once the cut is
    // gone, a later one is reported again.
    _spacingCutReported = cut;
    for (int i = 0; i < count; i++) {
        // Lines start half a spacing inside one edge and step across. A width of 50 and a spacing
        // of 20 give offsets 15, -5 and -25; a width of 60 gives 20, 0 and -20. A single transect
        // follows the polyline itself.
        const double offset = count == 1 ? 0 : width / 2.0 - (spacing / 2.0 + i * spacing);
        const QList<QGeoCoordinate> points = _corridorPolyline.offsetPath(offset);
        // A line whose vertices all coincide has no direction to fly.
        if (points.count() < 2) {
            continue;
        }
        QList<CoordInfo_t> transect;
        for (qsizetype p = 0; p < points.count(); p++) {
            const int kind = p == 0       ? TransectPointEntry
                : p == points.count() - 1 ? TransectPointExit
                                          : TransectPointInterior;
            transect.append({ points[p], kind });
        }
        if (_hasTurnaround()) {
            // Each bearing points from an end into the line, so the negative distance places the
            // turnaround outside it, straight on from the first or last leg.
            const double d = _turnAroundDistance();
            QGeoCoordinate before = points.first().atDistanceAndAzimuth(-d, points[0].azimuthTo(points[1]));
            QGeoCoordinate after
                = points.last().atDistanceAndAzimuth(-d, points.last().azimuthTo(points[points.count() - 2]));
            // Clears any altitude taken over from the end point; the turnarounds carry none of
            // their own.
            before.setAltitude(qQNaN());
            after.setAltitude(qQNaN());
            transect.prepend({ before, TransectPointTurnaround });
            transect.append({ after, TransectPointTurnaround });
        }
        _transects.append(transect);
    }
    if (_entryPointIndex == 1 || _entryPointIndex == 3) {
        std::reverse(_transects.begin(), _transects.end());
    }
    if (_entryPointIndex == 2 || _entryPointIndex == 3) {
        for (QList<CoordInfo_t>& transect : _transects) {
            _reverseTransect(transect);
        }
    }
    // Every second transect is flown backwards, so one line ends on the side where the next
    // begins. This comes after the entry point steps because it goes by final position: with three
    // lines and entry point 1 the order is third, second reversed, first.
    for (qsizetype i = 1; i < _transects.count(); i += 2) {
        _reverseTransect(_transects[i]);
    }
}

void CorridorScanComplexItem::_recalcCameraShots()
{
    const double trigger = triggerDistance();
    if (trigger == 0) {
        _cameraShots = 0;
    } else if (cameraTriggerInTurnAround()->rawValue().toBool()) {
        _cameraShots = int(std::ceil(_complexDistance / trigger));
    } else {
        // Without triggering in the turnarounds, shots are counted per transect, with the
        // polyline's length standing for each one. A length of 1000 m and a trigger distance of 30
        // m give 34 shots, and three transects 102.
        _cameraShots = int(std::ceil(_corridorPolyline.totalLength() / trigger)) * _corridorTransectCount();
    }
    emit cameraShotsChanged();
}

void CorridorScanComplexItem::_writeJsonObject(QJsonObject& complexObject)
{
    _saveWithHeader(complexObject, jsonVersion, jsonComplexItemTypeValue);
    complexObject[key(corridorWidthKey)] = _corridorWidthFact->rawValue().toDouble();
    complexObject[key(entryPointKey)] = _entryPointIndex;
    _corridorPolyline.writeJson(complexObject);
}

bool CorridorScanComplexItem::load(const QJsonObject& complexObject, int sequenceNumber, QString& errorString)
{
    return _loadFromObject(complexObject, sequenceNumber, errorString, false);
}

// A preset brings the width and entry point but no polyline, so the corridor already drawn stays
// in place.
bool CorridorScanComplexItem::_loadPresetObject(const QJsonObject& presetObject, QString& errorString)
{
    return _loadFromObject(presetObject, 0, errorString, true);
}

// Everything is checked before anything is set, so a refused object leaves the settings alone.
bool CorridorScanComplexItem::_loadFromObject(
    const QJsonObject& complexObject, int sequenceNumber, QString& errorString, bool forPresets)
{
    // The polyline is required only for a plan item, which is the one difference between the two
    // forms here.
    const QList<JsonHelper::KeyValidateInfo> keyInfo = {
        { JsonHelper::jsonVersionKey, QJsonValue::Double, true },
        { typeKey, QJsonValue::String, true },
        { complexItemTypeKey, QJsonValue::String, true },
        { corridorWidthKey, QJsonValue::Double, true },
        { entryPointKey, QJsonValue::Double, true },
        { polylineKey, QJsonValue::Array, !forPresets },
    };
    if (!JsonHelper::checkKeys(complexObject, keyInfo, errorString)) {
        return false;
    }
    if (!_checkComplexItemType(complexObject, jsonComplexItemTypeValue, errorString)) {
        return false;
    }
    const int version = complexObject.value(key(JsonHelper::jsonVersionKey)).toInt();
    // The version has to match exactly; older and newer ones are both refused.
    if (version != jsonVersion) {
        errorString = tr("%1 complex item version %2 not supported").arg(jsonComplexItemTypeValue).arg(version);
        return false;
    }
    // A scratch polyline takes the coordinates first, so one that fails to read leaves the drawn
    // corridor as it was.
    KVXMapPolyline polyline;
    if (!forPresets && !polyline.readJson(complexObject, true, errorString)) {
        return false;
    }

    const bool loaded = _loadHoldingRebuild(complexObject, sequenceNumber, forPresets, errorString, [&] {
        if (!forPresets) {
            _corridorPolyline.clear();
            _corridorPolyline.appendVertices(polyline.coordinateList());
            _corridorPolyline.setDirty(false);
        }
        // Set after the polyline because the width check depends on its vertex count: the limit is
        // 10922 transects with no vertices but 6553 with four.
        _corridorWidthFact->setRawValue(complexObject.value(key(corridorWidthKey)).toDouble());
        _entryPointIndex = complexObject.value(key(entryPointKey)).toInt();
    });
    if (loaded && !forPresets) {
        _recalcLoadedStatistics();
    }
    return loaded;
}
