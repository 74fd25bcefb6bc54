#include "TerrainProfile.h"

#include "ComplexMissionItem.h"
#include "FlightPathSegment.h"
#include "KVXAppServices.h"
#include "KVXLoggingCategory.h"
#include "MissionController.h"
#include "QmlObjectListModel.h"
#include "VisualMissionItem.h"

#include <QtCore/QMetaMethod>
#include <QtGui/QColor>
#include <QtQuick/QSGFlatColorMaterial>
#include <QtQuick/QSGGeometryNode>

#include <algorithm>
#include <cmath>
#include <limits>

KVX_LOGGING_CATEGORY(TerrainProfileLog, "TerrainProfileLog")

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

double nanMin(double a, double b)
{
    return std::isnan(a) ? b : (std::isnan(b) ? a : std::min(a, b));
}

double nanMax(double a, double b)
{
    return std::isnan(a) ? b : (std::isnan(b) ? a : std::max(a, b));
}

// What one segment contributes to a drawing; both passes read a segment through this, so the
// counts of pass 1 are exactly what pass 2 writes.
struct SegmentShape {
    explicit SegmentShape(const FlightPathSegment& segment) { refresh(segment); }

    // Read from the segment again, in place: the samples are read again only when the segment holds
    // other ones than those read last (after a drag most legs of a long plan still hold the same
    // list).
    void refresh(const FlightPathSegment& segment)
    {
        const bool sameSource = source == &segment;
        source = &segment;
        type = segment.segmentType();
        alt1 = segment.coord1AMSLAlt();
        alt2 = segment.coord2AMSLAlt();
        totalDistance = segment.totalDistance();
        collides = segment.terrainCollision() && std::isfinite(alt1) && std::isfinite(alt2);
        const QVariantList newSamples = segment.amslTerrainHeights();
        const double newBetween = segment.distanceBetween();
        const double newFinalBetween = segment.finalDistanceBetween();
        const bool sameSamples = sameSource && !newSamples.isEmpty() && samples.isSharedWith(newSamples)
            && between == newBetween && finalBetween == newFinalBetween;
        samples = newSamples;
        between = newBetween;
        finalBetween = newFinalBetween;
        // Most legs of a long plan have no samples yet: nothing is allocated for them.
        if (samples.isEmpty()) {
            heights.clear();
            distances.clear();
            flightPathLines = type != FlightPathSegment::SegmentTypeTerrainFrame && std::isfinite(alt1)
                    && std::isfinite(alt2)
                ? 1
                : 0;
            return;
        }
        if (!sameSamples) {
            _readSamples();
        }
        const bool terrainFrame = type == FlightPathSegment::SegmentTypeTerrainFrame;
        const bool altitudesKnown = std::isfinite(alt1) && std::isfinite(alt2);
        // A terrain-frame leg is drawn along its samples, offset by the height above the first.
        if (terrainFrame) {
            flightPathLines = altitudesKnown && !heights.isEmpty() ? int(heights.count()) - 1 : 0;
        } else {
            flightPathLines = altitudesKnown ? 1 : 0;
        }
    }

    void _readSamples()
    {
        heights.clear();
        distances.clear();
        heights.reserve(samples.count());
        for (const QVariant& sample : std::as_const(samples)) {
            const double height = sample.toDouble();
            if (!std::isfinite(height)) {
                // A hole in the answer: the leg's terrain counts as not known.
                heights.clear();
                break;
            }
            heights.append(height);
        }
        distances.reserve(heights.count());
        for (qsizetype i = 0; i < heights.count(); i++) {
            distances.append(i == 0 ? 0.0 : distances.last() + (i == heights.count() - 1 ? finalBetween : between));
        }
    }

    const FlightPathSegment* source = nullptr;
    FlightPathSegment::SegmentType type = FlightPathSegment::SegmentTypeGeneric;
    double alt1 = 0;
    double alt2 = 0;
    double totalDistance = 0;
    bool collides = false;
    QVariantList samples;
    double between = 0;
    double finalBetween = 0;
    int flightPathLines = 0;
    QList<double> heights;
    QList<double> distances; // metres from the segment's start, one per sample
};

// Visits the mission's segments in drawing order with the distance at which each starts: a
// pattern's own segments first, then every item's leg to the next one. The visit returns the
// segment's length.
template <class Visit> void forEachSegment(QmlObjectListModel* visualItems, Visit visit)
{
    if (!visualItems) {
        return;
    }
    double start = 0;
    for (int i = 0; i < visualItems->count(); i++) {
        // The plan's list holds only its items: no checked cast for each of thousands of them.
        auto* const item = static_cast<VisualMissionItem*>((*visualItems)[i]);
        if (!item) {
            continue;
        }
        // Most items of a long plan are simple: no cast for them.
        auto* const complexItem = item->isSimpleItem() ? nullptr : qobject_cast<ComplexMissionItem*>(item);
        if (complexItem) {
            QmlObjectListModel* const segments = complexItem->flightPathSegments();
            if (segments->count() == 0) {
                start += complexItem->complexDistance();
            }
            for (int j = 0; j < segments->count(); j++) {
                if (auto* const segment = segments->objectAt<FlightPathSegment*>(j)) {
                    start += visit(*segment, start);
                }
            }
        }
        if (const FlightPathSegment* const segment = item->simpleFlightPathSegment()) {
            start += visit(*segment, start);
        }
    }
}

} // namespace

struct TerrainProfile::Shape {
    SegmentShape segment;
    double start;
};

namespace {

QSGGeometryNode* makeLayerNode(const QColor& color, unsigned int drawingMode)
{
    auto* const geometry = new QSGGeometry(QSGGeometry::defaultAttributes_Point2D(), 0);
    geometry->setDrawingMode(drawingMode);
    geometry->setLineWidth(2);
    auto* const material = new QSGFlatColorMaterial();
    material->setColor(color);
    auto* const node = new QSGGeometryNode();
    node->setGeometry(geometry);
    node->setMaterial(material);
    node->setFlags(QSGNode::OwnsGeometry | QSGNode::OwnsMaterial);
    return node;
}

// Appends vertices to one layer's storage, sized beforehand.
class VertexWriter
{
public:
    explicit VertexWriter(QSGGeometryNode* node)
        : _vertices(node->geometry()->vertexDataAsPoint2D())
    {
    }
    void add(double x, double y) { _vertices[_next++].set(float(x), float(y)); }

private:
    QSGGeometry::Point2D* _vertices;
    int _next = 0;
};

} // namespace

TerrainProfile::TerrainProfile(QQuickItem* parent)
    : QQuickItem(parent)
{
    setFlag(QQuickItem::ItemHasContents, true);
    connect(this, &QQuickItem::heightChanged, this, &TerrainProfile::_requestRepaint);
    connect(this, &TerrainProfile::visibleWidthChanged, this, &TerrainProfile::_requestRepaint);
    connect(this, &TerrainProfile::_updateSignal, this, &TerrainProfile::_requestRepaint, Qt::QueuedConnection);
    KVXAppServices::registerCompressedSignal(QMetaMethod::fromSignal(&TerrainProfile::_updateSignal));
}

TerrainProfile::~TerrainProfile() = default;

void TerrainProfile::setVisibleWidth(double visibleWidth)
{
    if (!qFuzzyCompare(1 + visibleWidth, 1 + _visibleWidth)) {
        _visibleWidth = visibleWidth;
        emit visibleWidthChanged();
    }
}

void TerrainProfile::setMissionController(MissionController* missionController)
{
    if (missionController == _missionController) {
        return;
    }
    for (const QMetaObject::Connection& connection : std::as_const(_controllerConnections)) {
        disconnect(connection);
    }
    _controllerConnections.clear();
    _missionController = missionController;
    _visualItems = missionController ? missionController->visualItems() : nullptr;
    emit missionControllerChanged();
    if (missionController) {
        _controllerConnections << connect(
            missionController, &MissionController::visualItemsChanged, this, &TerrainProfile::_newVisualItems);
        _controllerConnections << connect(
            this, &TerrainProfile::visibleWidthChanged, this, &TerrainProfile::_updateSignal, Qt::QueuedConnection);
        // Polished in the frame that shows the pass that asked for it: a polish asked for many
        // times before a frame runs once.
        _controllerConnections << connect(missionController, &MissionController::recalcTerrainProfile, this,
            &TerrainProfile::_requestRepaint);
    }
    emit _updateSignal();
}

void TerrainProfile::_newVisualItems()
{
    _visualItems = _missionController ? _missionController->visualItems() : nullptr;
    emit _updateSignal();
}

void TerrainProfile::_requestRepaint()
{
    // The scale is made in the polish step, on this thread, before the render thread reads it.
    polish();
    update();
}

bool TerrainProfile::_setDouble(double& member, double value)
{
    if (!std::isnan(member) && !std::isnan(value) && member == value) {
        return false;
    }
    member = value;
    return true;
}

void TerrainProfile::setPixelsPerMeter(double pixelsPerMeter)
{
    if (_setDouble(_pixelsPerMeter, pixelsPerMeter)) {
        emit pixelsPerMeterChanged();
    }
}

void TerrainProfile::setMinAMSLAlt(double minAMSLAlt)
{
    if (_setDouble(_minAMSLAlt, minAMSLAlt)) {
        emit minAMSLAltChanged();
    }
}

void TerrainProfile::setMaxAMSLAlt(double maxAMSLAlt)
{
    if (_setDouble(_maxAMSLAlt, maxAMSLAlt)) {
        emit maxAMSLAltChanged();
    }
}

TerrainProfile::Counts TerrainProfile::_count() const
{
    Counts counts;
    for (const Shape& placed : _shapes) {
        const SegmentShape& shape = placed.segment;
        counts.vertices[FlightPathLayer] += 2 * shape.flightPathLines;
        if (shape.heights.isEmpty()) {
            counts.vertices[UnknownTerrainLayer] += 2;
        } else {
            counts.vertices[TerrainLayer] += int(shape.heights.count());
            for (const double height : shape.heights) {
                counts.terrainMin = nanMin(counts.terrainMin, height);
                counts.terrainMax = nanMax(counts.terrainMax, height);
            }
        }
        if (shape.collides) {
            counts.vertices[CollisionLayer] += 2;
        }
    }
    return counts;
}

void TerrainProfile::updatePolish()
{
    double min = notANumber;
    double max = notANumber;
    double missionDistance = 0;
    // The shapes of the last layout are read again in place: a long plan's layout then neither
    // makes nor frees thousands of them.
    size_t count = 0;
    if (_missionController) {
        forEachSegment(_visualItems, [this, &count](const FlightPathSegment& segment, double start) {
            if (count < _shapes.size()) {
                _shapes[count].segment.refresh(segment);
                _shapes[count].start = start;
            } else {
                _shapes.push_back(Shape { SegmentShape(segment), start });
            }
            return _shapes[count++].segment.totalDistance;
        });
    }
    _shapes.erase(_shapes.begin() + qsizetype(count), _shapes.end());
    _counts = Counts();
    if (_missionController) {
        _counts = _count();
        const Counts& counts = _counts;
        min = nanMin(_missionController->minAMSLAltitude(), counts.terrainMin);
        max = nanMax(_missionController->maxAMSLAltitude(), counts.terrainMax);
        missionDistance = _missionController->missionDistance();
    }
    if (!std::isnan(min) && !std::isnan(max)) {
        const double margin = (max - min) * 0.1;
        max += margin;
        // Below sea level the range starts where the mission does.
        if (min > 0) {
            min = std::max(0.0, min - margin);
        }
    }
    double pixelsPerMeter = 0;
    if (std::isfinite(missionDistance) && missionDistance > 0) {
        pixelsPerMeter = _visibleWidth / missionDistance;
    }
    if (!std::isfinite(pixelsPerMeter)) {
        pixelsPerMeter = 0;
    }
    // A flat range or an empty mission has no scale to draw with: nothing is drawn rather than
    // vertices divided by zero.
    _drawable = std::isfinite(min) && std::isfinite(max) && max > min && pixelsPerMeter > 0 && height() > 0;

    setImplicitWidth(_visibleWidth);
    setWidth(implicitWidth());
    setPixelsPerMeter(pixelsPerMeter);
    setMinAMSLAlt(min);
    setMaxAMSLAlt(max);
}

QSGNode* TerrainProfile::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* /*updatePaintNodeData*/)
{
    QSGNode* root = oldNode;
    if (!root) {
        root = new QSGNode();
        root->appendChildNode(makeLayerNode(QColor(QStringLiteral("green")), QSGGeometry::DrawLineStrip));
        root->appendChildNode(makeLayerNode(QColor(QStringLiteral("yellow")), QSGGeometry::DrawLines));
        root->appendChildNode(makeLayerNode(QColor(QStringLiteral("orange")), QSGGeometry::DrawLines));
        root->appendChildNode(makeLayerNode(QColor(QStringLiteral("red")), QSGGeometry::DrawLines));
    }
    QSGGeometryNode* nodes[LayerCount];
    for (int layer = 0; layer < LayerCount; layer++) {
        nodes[layer] = static_cast<QSGGeometryNode*>(root->childAtIndex(layer));
    }
    // The polish step counted the shapes it read: the paint draws exactly those.
    const Counts counts = _drawable && _missionController ? _counts : Counts();
    for (int layer = 0; layer < LayerCount; layer++) {
        nodes[layer]->geometry()->allocate(counts.vertices[layer]);
    }
    if (_drawable && _missionController) {
        _fill(nodes);
    }
    for (QSGGeometryNode* const node : nodes) {
        node->markDirty(QSGNode::DirtyGeometry);
    }
    return root;
}

void TerrainProfile::_fill(QSGGeometryNode* const nodes[LayerCount]) const
{
    const double itemHeight = height();
    const double min = _minAMSLAlt;
    const double range = _maxAMSLAlt - _minAMSLAlt;
    const double ppm = _pixelsPerMeter;
    const auto x = [ppm](double distance) { return distance * ppm; };
    const auto y
        = [itemHeight, min, range](double altitude) { return itemHeight - itemHeight * (altitude - min) / range; };

    VertexWriter terrain(nodes[TerrainLayer]);
    VertexWriter unknown(nodes[UnknownTerrainLayer]);
    VertexWriter flightPath(nodes[FlightPathLayer]);
    VertexWriter collision(nodes[CollisionLayer]);
    for (const Shape& placed : _shapes) {
        const SegmentShape& shape = placed.segment;
        const double start = placed.start;
        const double end = start + shape.totalDistance;
        if (shape.type == FlightPathSegment::SegmentTypeTerrainFrame) {
            const double offset = shape.flightPathLines > 0 ? shape.alt1 - shape.heights.first() : 0;
            for (int i = 1; i <= shape.flightPathLines; i++) {
                flightPath.add(x(start + shape.distances[i - 1]), y(shape.heights[i - 1] + offset));
                flightPath.add(x(start + shape.distances[i]), y(shape.heights[i] + offset));
            }
        } else if (shape.flightPathLines > 0) {
            flightPath.add(x(start), y(shape.alt1));
            flightPath.add(x(end), y(shape.alt2));
        }
        for (qsizetype i = 0; i < shape.heights.count(); i++) {
            terrain.add(x(start + shape.distances[i]), y(shape.heights[i]));
        }
        if (shape.heights.isEmpty()) {
            unknown.add(x(start), itemHeight);
            unknown.add(x(end), itemHeight);
        }
        if (shape.collides) {
            collision.add(x(start), y(shape.alt1));
            collision.add(x(end), y(shape.alt2));
        }
    }
}
