/*
 * Turns a survey area into back-and-forth transects with photo points, and estimates the number of
 * photos. A changed setting or vertex leads to _rebuildTransectsPhase1(), which runs one grid
 * pass, or two when the area is flown again at 90 degrees. A pass works in a flat metre plane: it
 * checks the outline, clips parallel lines to it, converts them back to coordinates, orders them
 * from the chosen entry corner and tags their points. Passes only append to _transects, so old
 * transects must be gone before the first one starts. Problems gather in _passProblem and are
 * published once at the end.
 */
#include "SurveyComplexItem.h"

#include "AppSettings.h"
#include "KVXGeo.h"
#include "KVXLoggingCategory.h"
#include "MissionItem.h"
#include "PlanItemFacts.h"
#include "SettingsFact.h"
#include "SettingsManager.h"
#include "Vehicle.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QRectF>

#include <algorithm>
#include <cmath>

KVX_LOGGING_CATEGORY(SurveyComplexItemLog, "SurveyComplexItemLog")

const QString SurveyComplexItem::name = QCoreApplication::translate("SurveyComplexItem", "Survey");
const QString SurveyComplexItem::settingsGroup = QStringLiteral("Survey");
const QString SurveyComplexItem::jsonComplexItemTypeValue = QStringLiteral("survey");

namespace {

constexpr double degreesToRadians = 0.017453292519943295;
// These are MAVLink command numbers, compared with the commands of loaded mission items, so they
// must keep the protocol's values.
constexpr int cmdWaypoint = 16;
constexpr int cmdSetCamTriggDist = 206;
constexpr int cmdImageStartCapture = 2000;
constexpr double hoverAndCaptureDelaySeconds = 4.0;

const FactMetaDataMap& surveyMetaData()
{
    // The JSON is read on the first call and the map is then shared by all survey items, so the
    // returned reference stays valid until the program ends.
    static const FactMetaDataMap metaData
        = FactMetaData::createMapFromJsonFile(QStringLiteral(":/json/Survey.SettingsGroup.json"), nullptr);
    return metaData;
}

// Turns the point clockwise by angle degrees about the origin (x east, y north).
QPointF rotateAboutOrigin(const QPointF& point, const QPointF& origin, double angle)
{
    // The usual rotation formula turns counterclockwise when y points north, hence the minus sign.
    // Turning (0, 1) by 90 about (0, 0) gives (1, 0): north becomes east.
    const double radians = -angle * degreesToRadians;
    const double dx = point.x() - origin.x();
    const double dy = point.y() - origin.y();
    return QPointF(dx * std::cos(radians) - dy * std::sin(radians) + origin.x(),
        dx * std::sin(radians) + dy * std::cos(radians) + origin.y());
}

bool segmentsCross(const QLineF& a, const QLineF& b)
{
    QPointF crossing;
    // A bounded intersection lies within both segments; lines that would meet only if extended do
    // not count.
    return a.intersects(b, &crossing) == QLineF::BoundedIntersection;
}

// Edges that are not neighbours must not meet; neighbours meet only in their shared vertex.
bool selfIntersects(const QList<QPointF>& closed)
{
    // The list repeats its first point at the end, so a square has five points and four edges.
    const qsizetype edges = closed.count() - 1;
    for (qsizetype i = 0; i < edges; i++) {
        const QLineF a(closed[i], closed[i + 1]);
        for (qsizetype j = i + 2; j < edges; j++) {
            // The first and last edges share the closing vertex and are neighbours too. In a
            // square this leaves the pairs 0-2 and 1-3 to test.
            if (i == 0 && j == edges - 1) {
                continue;
            }
            if (segmentsCross(a, QLineF(closed[j], closed[j + 1]))) {
                return true;
            }
        }
    }
    return false;
}

// Even-odd rule over the closed polygon.
bool containsPoint(const QList<QPointF>& closed, const QPointF& point)
{
    bool inside = false;
    for (qsizetype i = 0; i + 1 < closed.count(); i++) {
        const QPointF& a = closed[i];
        const QPointF& b = closed[i + 1];
        // Using the same strict comparison for both ends skips horizontal edges, so the division
        // never sees zero. It also counts a vertex at the point's height once: for a point at y =
        // 10, an edge from 0 to 10 does not count, but the next one from 10 to 20 can.
        if ((a.y() > point.y()) != (b.y() > point.y())
            && point.x() < (b.x() - a.x()) * (point.y() - a.y()) / (b.y() - a.y()) + a.x()) {
            inside = !inside;
        }
    }
    return inside;
}

QRectF boundingRect(const QList<QPointF>& points)
{
    // Needs at least one point. As y is north here, "top" holds the southernmost value, which
    // suits QRectF, where top is the smaller y.
    double left = points.first().x();
    double right = left;
    double top = points.first().y();
    double bottom = top;
    for (const QPointF& point : points) {
        left = qMin(left, point.x());
        right = qMax(right, point.x());
        top = qMin(top, point.y());
        bottom = qMax(bottom, point.y());
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

double signedArea(const QList<QPointF>& closed)
{
    double area = 0;
    for (qsizetype i = 0; i + 1 < closed.count(); i++) {
        // Shoelace sum: counterclockwise outlines come out positive and clockwise ones negative,
        // so a caller that wants the size alone must take the absolute value.
        area += closed[i].x() * closed[i + 1].y() - closed[i + 1].x() * closed[i].y();
    }
    return area / 2.0;
}

} // namespace

SurveyComplexItem::SurveyComplexItem(PlanItemContext* masterController, bool flyView, const QString& kmlOrShpFile)
    : TransectStyleComplexItem(masterController, flyView, settingsGroup)
{
    _editorQml = QStringLiteral("qrc:/qml/SurveyItemEditor.qml");
    _gridAngleFact
        = PlanItemFacts::makeSettingsFact(settingsGroup, surveyMetaData(), QStringLiteral("GridAngle"), this);
    _flyAlternateTransectsFact = PlanItemFacts::makeSettingsFact(
        settingsGroup, surveyMetaData(), QStringLiteral("FlyAlternateTransects"), this);
    _splitConcavePolygonsFact = PlanItemFacts::makeSettingsFact(
        settingsGroup, surveyMetaData(), QStringLiteral("SplitConcavePolygons"), this);

    const Vehicle* const vehicle = controllerVehicle();
    // For a vehicle that is neither fixed-wing nor VTOL, alternate transects are switched off.
    // This runs before the facts are connected below, so it starts no rebuild through those
    // connections. Without a vehicle the setting stays as created.
    if (vehicle && !vehicle->fixedWing() && !vehicle->vtol()) {
        _flyAlternateTransectsFact->setRawValue(false);
    }
    // The calculator's own distance survives only if the camera is not manual and the distance is
    // the value that was set; otherwise the default mission altitude replaces it.
    if (_cameraCalc.isManualCamera() || !_cameraCalc.valueSetIsDistance()->rawValue().toBool()) {
        _cameraCalc.distanceToSurface()->setRawValue(
            SettingsManager::instance()->appSettings()->defaultMissionItemAltitude()->rawValue());
    }

    for (Fact* fact : { _gridAngleFact, _flyAlternateTransectsFact, _splitConcavePolygonsFact }) {
        connect(fact, &Fact::valueChanged, this, &SurveyComplexItem::_setDirty);
        connect(fact, &Fact::valueChanged, this, &SurveyComplexItem::_rebuildTransects);
    }
    // A vertex drag changes the path on every move: the grid is rebuilt once per event-loop pass,
    // after the moves that pass delivered.
    disconnect(&_surveyAreaPolygon, &KVXMapPolygon::pathChanged, this, &SurveyComplexItem::_rebuildTransects);
    // Takes the place of the direct connection removed above. With both in place each move would
    // still rebuild at once.
    connect(&_surveyAreaPolygon, &KVXMapPolygon::pathChanged, this, &SurveyComplexItem::_queueRebuildForPathChange);
    connect(&_surveyAreaPolygon, &KVXMapPolygon::centerChanged, this, &SurveyComplexItem::centerCoordinateChanged);
    connect(&_surveyAreaPolygon, &KVXMapPolygon::isValidChanged, this, &SurveyComplexItem::_updateWizardMode);
    connect(&_surveyAreaPolygon, &KVXMapPolygon::traceModeChanged, this, &SurveyComplexItem::_updateWizardMode);

    if (!kmlOrShpFile.isEmpty()) {
        _surveyAreaPolygon.loadKMLOrSHPFile(kmlOrShpFile);
        _surveyAreaPolygon.setDirty(false);
    }
    // Comes last, because the setup above can mark the item dirty, and a new item should start
    // with nothing to save.
    setDirty(false);
}

Fact* SurveyComplexItem::gridAngle() const
{
    return _gridAngleFact;
}

Fact* SurveyComplexItem::flyAlternateTransects() const
{
    return _flyAlternateTransectsFact;
}

Fact* SurveyComplexItem::splitConcavePolygons() const
{
    return _splitConcavePolygonsFact;
}

QString SurveyComplexItem::commandDescription() const
{
    return tr("Survey");
}

QString SurveyComplexItem::commandName() const
{
    return tr("Survey");
}

QString SurveyComplexItem::abbreviation() const
{
    return tr("S");
}

void SurveyComplexItem::_updateWizardMode()
{
    // A polygon can already be valid while it is still being traced, so both signals lead here and
    // both conditions must hold. This slot only ends wizard mode; it does not turn it back on.
    if (_surveyAreaPolygon.isValid() && !_surveyAreaPolygon.traceMode()) {
        setWizardMode(false);
    }
}

void SurveyComplexItem::_queueRebuildForPathChange()
{
    // A file load sets the area under the hold and keeps the items it read.
    if (_holdRebuild || _pathRebuildQueued) {
        return;
    }
    _pathRebuildQueued = true;
    // With this item as the context object, Qt drops the queued call if the item is destroyed
    // first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the rebuild, so a path change made during it can queue another pass
            // instead of being lost.
            _pathRebuildQueued = false;
            _rebuildTransects();
        },
        Qt::QueuedConnection);
}

void SurveyComplexItem::rotateEntryPoint()
{
    // Steps through 0, 1, 2, 3 and back to 0. _buildGridPass() reads the number as two choices:
    // which line comes first and from which end the lines are flown.
    _entryLocation = _entryLocation == 3 ? 0 : _entryLocation + 1;
    _rebuildTransects();
    setDirty(true);
}

double SurveyComplexItem::additionalTimeDelay() const
{
    if (!hoverAndCapture()->rawValue().toBool()) {
        return 0;
    }
    double delay = 0;
    for (const QList<CoordInfo_t>& transect : _transects) {
        // The delay is charged for each stored point, whatever its tag: a transect of five points
        // adds 5 * 4 = 20 seconds.
        delay += hoverAndCaptureDelaySeconds * double(transect.count());
    }
    return delay;
}

double SurveyComplexItem::timeBetweenShots() const
{
    // A speed of 0 gives 0 instead of a division by zero. With 25 m between photos at 5 m/s the
    // result is 5 seconds.
    return _vehicleSpeed == 0 ? 0 : triggerDistance() / _vehicleSpeed;
}

void SurveyComplexItem::_setGenerationProblem(const QString& problem)
{
    // Rebuilds are frequent, so listeners hear only of a changed text. Clearing the problem is
    // signalled too, but not logged.
    if (problem != _generationProblem) {
        _generationProblem = problem;
        if (!problem.isEmpty()) {
            qCDebug(SurveyComplexItemLog).noquote() << problem;
        }
        emit generationProblemChanged();
    }
}

void SurveyComplexItem::_rebuildTransectsPhase1()
{
    if (_holdRebuild) {
        return;
    }
    // Both passes write to this one text and a later message replaces an earlier one. Publishing
    // after the last pass keeps listeners from seeing a passing state.
    _passProblem.clear();
    _buildGridPass(false);
    if (refly90Degrees()->rawValue().toBool()) {
        _buildGridPass(true);
    }
    _setGenerationProblem(_passProblem);
}

void SurveyComplexItem::_buildGridPass(bool crossPass)
{
    // A generated grid replaces the items read from a file. This happens before the area is
    // checked, so they go even when the pass then yields no transects.
    if (_missionItemsFromFileOwner) {
        _clearMissionItemsFromFile();
    }
    if (_surveyAreaPolygon.count() < 3) {
        // An area still being drawn is no problem yet.
        if (_surveyAreaPolygon.count() > 0) {
            _passProblem = tr("The survey area needs at least 3 vertices.");
        }
        return;
    }

    // The first vertex becomes (0, 0) of the plane, with x in metres east and y in metres north.
    // The same origin must be used for the way back.
    const QGeoCoordinate origin = _surveyAreaPolygon.vertexCoordinate(0);
    QList<QPointF> polygon;
    polygon << QPointF(0, 0);
    for (int i = 1; i < _surveyAreaPolygon.count(); i++) {
        double north = 0;
        double east = 0;
        double down = 0;
        geoToNed(_surveyAreaPolygon.vertexCoordinate(i), origin, north, east, down);
        polygon << QPointF(east, north);
    }
    // The helpers below expect a closed ring whose last point equals its first.
    polygon << polygon.first();
    if (selfIntersects(polygon)) {
        _passProblem = tr("The survey area's edges cross each other.");
        return;
    }
    if (std::abs(signedArea(polygon)) < 1e-6) {
        _passProblem = tr("The survey area has no area: its vertices lie on one line.");
        return;
    }

    double angle = _gridAngleFact->rawValue().toDouble();
    double spacing = _cameraCalc.adjustedFootprintSide()->rawValue().toDouble();
    if (!std::isfinite(spacing) || !std::isfinite(angle)) {
        // No step to walk the grid with: no transects rather than a walk that never ends.
        _passProblem = tr("The transect spacing or grid angle is not a number.");
        return;
    }
    if (spacing < 0.5) {
        // Larger than the padded box of an ordinary area, so _gridLines() makes a single line at
        // the box's edge and then falls back to its middle line. A 300 m box is padded to 2300 m,
        // and the second line would lie 100000 m on.
        spacing = 100000; // one line through the middle
    }
    if (angle > 90) {
        // Opposite angles give the same lines but swap their ends; folding gives both the same
        // direction. 135 becomes -45, and the cross pass then uses 45.
        angle -= 180;
    } else if (angle < -90) {
        angle += 180;
    }
    if (crossPass) {
        angle += 90;
    }

    const QList<GridLine> lines = _alignLineDirections(_gridLines(polygon, angle, spacing));

    QList<GeoLine> geoLines;
    bool splitLines = false;
    for (const GridLine& line : lines) {
        GeoLine geoLine;
        for (const QLineF& span : line) {
            GeoTransect transect;
            for (const QPointF& point : { span.p1(), span.p2() }) {
                QGeoCoordinate coord;
                // Points hold (east, north) while nedToGeo() takes north first, hence y before x.
                nedToGeo(point.y(), point.x(), 0, origin, coord);
                transect.append(coord);
            }
            geoLine.append(transect);
        }
        splitLines = splitLines || geoLine.count() > 1;
        geoLines.append(geoLine);
    }
    // This is a notice, not a failure: the pass goes on and the transects are still built.
    if (splitLines) {
        _passProblem = tr("Some transects leave the survey area: each is flown as separate legs inside the area.");
    }

    if (!geoLines.isEmpty()) {
        // Corners 2 and 3 start at the far end of each line, and corners 1 and 3 start with the
        // last line, so 3 does both.
        if (_entryLocation == 2 || _entryLocation == 3) {
            _reversePointsInEachLine(geoLines);
        }
        if (_entryLocation == 1 || _entryLocation == 3) {
            std::reverse(geoLines.begin(), geoLines.end());
        }
    }
    if (crossPass && !_transects.isEmpty() && !geoLines.isEmpty()) {
        // The cross pass may override the entry corner, so that it begins near the point where the
        // first pass ended.
        _pickCrossPassStart(_transects.last().last().coord, geoLines);
    }
    if (_flyAlternateTransectsFact->rawValue().toBool()) {
        QList<GeoLine> alternate;
        // Even lines are flown on the way out and odd ones on the way back: five lines give 0, 2,
        // 4, 3, 1. Most turns thus span two spacings, and every line is still flown once.
        for (qsizetype i = 0; i < geoLines.count(); i += 2) {
            alternate.append(geoLines[i]);
        }
        for (qsizetype i = geoLines.count() - 1; i > 0; i--) {
            if (i % 2 == 1) {
                alternate.append(geoLines[i]);
            }
        }
        geoLines = alternate;
    }
    // Every second line is flown backwards to make the path go to and fro. This must follow the
    // reordering, since it depends on the place in flight order, not in the grid.
    for (qsizetype i = 1; i < geoLines.count(); i += 2) {
        _reverseLine(geoLines[i]);
    }
    for (const GeoLine& line : std::as_const(geoLines)) {
        for (const GeoTransect& transect : line) {
            _transects.append(_taggedTransect(transect));
        }
    }
}

QList<SurveyComplexItem::GridLine> SurveyComplexItem::_gridLines(
    const QList<QPointF>& polygon, double angle, double spacing) const
{
    const QRectF box = boundingRect(polygon);
    const QPointF center = box.center();
    const double maxWidth = qMax(box.width(), box.height()) + 2000.0;
    const double halfWidth = maxWidth / 2.0;

    QList<QLineF> generated;
    const double firstX = center.x() - halfWidth;
    for (qsizetype i = 0;; i++) {
        // Multiplying instead of adding up avoids rounding drift over many lines. The loop ends
        // only for a finite spacing above zero, which the caller ensures.
        const double x = firstX + double(i) * spacing;
        if (x >= firstX + maxWidth) {
            break;
        }
        // Each line is laid out from south to north and then turned, so a grid angle of 0 flies
        // north and 90 flies east.
        generated.append(QLineF(rotateAboutOrigin(QPointF(x, center.y() - halfWidth), center, angle),
            rotateAboutOrigin(QPointF(x, center.y() + halfWidth), center, angle)));
    }

    QList<GridLine> clipped;
    for (const QLineF& line : std::as_const(generated)) {
        const GridLine spans = _clipLineToPolygon(line, polygon);
        if (!spans.isEmpty()) {
            clipped.append(spans);
        }
    }
    if (clipped.count() < 2 && !generated.isEmpty()) {
        // An area narrower than the spacing still gets one transect through the middle of its box.
        QLineF middle = generated.first();
        // Moves the line's midpoint onto the box centre without turning it. If the centre line
        // misses a concave area, the result can be empty.
        middle.translate(center - middle.pointAt(0.5));
        clipped.clear();
        const GridLine spans = _clipLineToPolygon(middle, polygon);
        if (!spans.isEmpty()) {
            clipped.append(spans);
        }
    }
    return clipped;
}

// The parts of the line inside the polygon, ordered along the line. Each span between two
// neighbouring crossings whose middle is inside is kept, and touching spans are joined, so a
// vertex on the line neither splits a leg nor adds one.
SurveyComplexItem::GridLine SurveyComplexItem::_clipLineToPolygon(const QLineF& line, const QList<QPointF>& polygon)
{
    QList<double> positions;
    const double length = line.length();
    for (qsizetype j = 0; j + 1 < polygon.count(); j++) {
        QPointF crossing;
        if (line.intersects(QLineF(polygon[j], polygon[j + 1]), &crossing) == QLineF::BoundedIntersection) {
            // Stored as a fraction of the line's length, so 0.25 is a quarter of the way from p1.
            // A crossing at a shared vertex can be recorded twice.
            positions.append(QLineF(line.p1(), crossing).length() / length);
        }
    }
    // Crossings are found in outline order and must be sorted along the line before neighbours are
    // paired. For a U-shaped area crossed at 0.2, 0.4, 0.6 and 0.8, the middle span lies outside
    // and two legs remain.
    std::sort(positions.begin(), positions.end());
    GridLine spans;
    for (qsizetype i = 0; i + 1 < positions.count(); i++) {
        const double from = positions[i];
        const double to = positions[i + 1];
        if ((to - from) * length < 1e-6 || !containsPoint(polygon, line.pointAt((from + to) / 2))) {
            continue;
        }
        if (!spans.isEmpty() && QLineF(spans.last().p2(), line.pointAt(from)).length() < 1e-6) {
            spans.last().setP2(line.pointAt(to));
        } else {
            spans.append(QLineF(line.pointAt(from), line.pointAt(to)));
        }
    }
    return spans;
}

QList<SurveyComplexItem::GridLine> SurveyComplexItem::_alignLineDirections(const QList<GridLine>& lines)
{
    QList<GridLine> result;
    if (lines.isEmpty()) {
        return result;
    }
    const double referenceAngle = lines.first().first().angle();
    for (GridLine line : lines) {
        if (std::abs(line.first().angle() - referenceAngle) > 1.0) {
            // Turning a line round takes two steps: the order of its spans and the ends of each
            // span. With only one of them, legs would run against their own order.
            std::reverse(line.begin(), line.end());
            for (QLineF& span : line) {
                span = QLineF(span.p2(), span.p1());
            }
        }
        result.append(line);
    }
    return result;
}

void SurveyComplexItem::_reverseLine(GeoLine& line)
{
    // Legs and the points within each leg are both reversed, so the line's last point becomes its
    // first.
    std::reverse(line.begin(), line.end());
    for (GeoTransect& transect : line) {
        std::reverse(transect.begin(), transect.end());
    }
}

void SurveyComplexItem::_reversePointsInEachLine(QList<GeoLine>& lines)
{
    for (GeoLine& line : lines) {
        _reverseLine(line);
    }
}

void SurveyComplexItem::_pickCrossPassStart(const QGeoCoordinate& reference, QList<GeoLine>& lines) const
{
    // Compares three possible starts: the near end of the first line, its far end, and the near
    // end of the last line. With a = 300, b = 120 and c = 400 the line order stays and each line
    // is flipped. Neither the list nor its lines may be empty.
    const double a = reference.distanceTo(lines.first().first().first());
    const double b = reference.distanceTo(lines.first().last().last());
    const double c = reference.distanceTo(lines.last().first().first());
    if (c < qMin(a, b)) {
        std::reverse(lines.begin(), lines.end());
    } else if (a > b) {
        _reversePointsInEachLine(lines);
    }
}

QList<TransectStyleComplexItem::CoordInfo_t> SurveyComplexItem::_taggedTransect(const GeoTransect& transect) const
{
    const QGeoCoordinate& start = transect.first();
    const QGeoCoordinate& end = transect.last();
    QList<CoordInfo_t> tagged { { start, TransectPointEntry } };
    const double trigger = triggerDistance();
    if (trigger != 0 && hoverAndCaptureEnabled()) {
        const double length = start.distanceTo(end);
        const double azimuth = start.azimuthTo(end);
        // Only points strictly inside: the exit point is no photo point of its own.
        for (int k = 1; k * trigger < length - 0.01; k++) {
            // A 100 m leg with a 25 m trigger gets points at 25, 50 and 75 m; k = 4 fails because
            // 100 is not below 99.99.
            tagged.append({ start.atDistanceAndAzimuth(k * trigger, azimuth), TransectPointHoverTrigger });
        }
    }
    tagged.append({ end, TransectPointExit });
    if (_hasTurnaround()) {
        const double distance = _turnAroundDistance();
        // A negative distance steps away from the other end, so both turnaround points lie on the
        // extended line, outside the leg.
        QGeoCoordinate before = start.atDistanceAndAzimuth(-distance, start.azimuthTo(end));
        QGeoCoordinate after = end.atDistanceAndAzimuth(-distance, end.azimuthTo(start));
        // NaN makes the coordinate two-dimensional for Qt, so no height is fixed here for the
        // turnaround points.
        before.setAltitude(qQNaN());
        after.setAltitude(qQNaN());
        tagged.prepend({ before, TransectPointTurnaround });
        tagged.append({ after, TransectPointTurnaround });
    }
    return tagged;
}

void SurveyComplexItem::_recalcCameraShots()
{
    const double trigger = triggerDistance();
    int shots = 0;
    // Every other branch that divides by the trigger distance relies on zero being caught here.
    if (trigger == 0) {
        shots = 0;
    } else if (cameraTriggerInTurnAround()->rawValue().toBool()) {
        shots = int(std::ceil(_complexDistance / trigger));
    } else if (_missionItemsFromFileOwner) {
        shots = _cameraShotsFromLoadedItems(trigger);
    } else {
        const bool skipTurnarounds = _hasTurnaround() && !hoverAndCaptureEnabled();
        for (const QList<CoordInfo_t>& transect : std::as_const(_transects)) {
            if (skipTurnarounds && transect.count() < 3) {
                continue;
            }
            // With turnarounds at both ends, the entry is the second point and the exit the second
            // to last. Shorter transects are skipped above because they have no such pair.
            const QGeoCoordinate& from = skipTurnarounds ? transect[1].coord : transect.first().coord;
            const QGeoCoordinate& to = skipTurnarounds ? transect[transect.count() - 2].coord : transect.last().coord;
            // Rounding up per transect matters: two legs of 101 m at 25 m give 5 + 5 = 10 photos,
            // while their sum would give 9.
            shots += int(std::ceil(from.distanceTo(to) / trigger));
        }
    }
    _cameraShots = shots;
    emit cameraShotsChanged();
}

int SurveyComplexItem::_cameraShotsFromLoadedItems(double triggerDistance) const
{
    int shots = 0;
    if (hoverAndCaptureEnabled()) {
        for (const MissionItem* item : _missionItemsFromFile) {
            shots += item->command() == cmdImageStartCapture ? 1 : 0;
        }
        return shots;
    }
    // Follows the trigger through the list. While it is off, a waypoint is a possible start; while
    // it is on, the latest waypoint is the end. Waypoint A, trigger 25, waypoint B 100 m on,
    // trigger 0 counts 4 photos.
    bool waitingForStop = false;
    QGeoCoordinate start;
    QGeoCoordinate end;
    for (const MissionItem* item : _missionItemsFromFile) {
        if (item->command() == cmdWaypoint) {
            (waitingForStop ? end : start) = QGeoCoordinate(item->param5(), item->param6());
        } else if (item->command() == cmdSetCamTriggDist) {
            if (item->param1() > 0) {
                waitingForStop = true;
            } else {
                waitingForStop = false;
                if (start.isValid() && end.isValid()) {
                    shots += int(std::ceil(end.distanceTo(start) / triggerDistance));
                }
                // Both ends are cleared so that a leg cannot borrow a point from the one before; a
                // leg without two valid points adds nothing.
                start = QGeoCoordinate();
                end = QGeoCoordinate();
            }
        }
    }
    return shots;
}
