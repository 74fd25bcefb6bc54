#include "TerrainProfileMarkers.h"

#include "ComplexMissionItem.h"
#include "MissionController.h"
#include "QmlObjectListModel.h"
#include "VisualMissionItem.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtQuick/QQuickWindow>
#include <QtQuick/QSGFlatColorMaterial>
#include <QtQuick/QSGGeometryNode>
#include <QtQuick/QSGImageNode>
#include <QtQuick/QSGTexture>

#include <cmath>

namespace {

// The pattern bars' colour: the named colour "green" at 30 % opacity.
const QColor barColor(0, 128, 0, 77);

QSGGeometryNode* makeRectanglesNode(const QColor& color)
{
    auto* const geometry = new QSGGeometry(QSGGeometry::defaultAttributes_Point2D(), 0);
    geometry->setDrawingMode(QSGGeometry::DrawTriangles);
    auto* const material = new QSGFlatColorMaterial();
    material->setColor(color);
    auto* const node = new QSGGeometryNode();
    node->setGeometry(geometry);
    node->setMaterial(material);
    node->setFlags(QSGNode::OwnsGeometry | QSGNode::OwnsMaterial);
    return node;
}

void setColor(QSGGeometryNode* node, const QColor& color)
{
    auto* const material = static_cast<QSGFlatColorMaterial*>(node->material());
    if (material->color() != color) {
        material->setColor(color);
        node->markDirty(QSGNode::DirtyMaterial);
    }
}

// Two triangles per rectangle.
void addRectangle(QSGGeometry::Point2D*& vertex, const QRectF& rect)
{
    const float left = float(rect.left());
    const float right = float(rect.right());
    const float top = float(rect.top());
    const float bottom = float(rect.bottom());
    (vertex++)->set(left, top);
    (vertex++)->set(right, top);
    (vertex++)->set(left, bottom);
    (vertex++)->set(right, top);
    (vertex++)->set(right, bottom);
    (vertex++)->set(left, bottom);
}

// The node tree: the pattern bars under the marker lines under the labels, and the label textures,
// one per label text and state, which live as long as the tree (they belong to its render thread).
class MarkersNode : public QSGNode
{
public:
    MarkersNode(const QColor& lineColor)
        : bars(makeRectanglesNode(barColor))
        , lines(makeRectanglesNode(lineColor))
        , labels(new QSGNode())
    {
        appendChildNode(bars);
        appendChildNode(lines);
        appendChildNode(labels);
    }
    ~MarkersNode() override { dropTextures(); }

    void dropTextures()
    {
        // The label nodes get their textures again in the same paint, before anything is drawn.
        for (QHash<QString, QSGTexture*>& pictures : textures) {
            qDeleteAll(pictures);
            pictures.clear();
        }
    }

    QSGGeometryNode* bars;
    QSGGeometryNode* lines;
    QSGNode* labels;
    // By label text, for labels of other items [0] and of the current one [1]: a paint finds each
    // of thousands of labels without making a key for it.
    QHash<QString, QSGTexture*> textures[2];
};

} // namespace

TerrainProfileMarkers::TerrainProfileMarkers(QQuickItem* parent)
    : QQuickItem(parent)
{
    setFlag(QQuickItem::ItemHasContents, true);
    connect(this, &QQuickItem::visibleChanged, this, &TerrainProfileMarkers::_relayout);
}

TerrainProfileMarkers::~TerrainProfileMarkers() = default;

void TerrainProfileMarkers::setMissionController(MissionController* missionController)
{
    if (missionController == _missionController) {
        return;
    }
    for (const QMetaObject::Connection& connection : std::as_const(_controllerConnections)) {
        disconnect(connection);
    }
    _controllerConnections.clear();
    _missionController = missionController;
    if (missionController) {
        // Every pass that moves the items' distances, numbers or the mission's length ends with
        // recalcTerrainProfile; a polish asked for many times before a frame runs once.
        _controllerConnections << connect(
            missionController, &MissionController::recalcTerrainProfile, this, &TerrainProfileMarkers::_relayout)
                               << connect(missionController, &MissionController::visualItemsChanged, this,
                                      &TerrainProfileMarkers::_relayout)
                               << connect(missionController, &MissionController::currentPlanViewItemChanged, this,
                                      &TerrainProfileMarkers::_relayout);
    }
    emit missionControllerChanged();
    _relayout();
}

void TerrainProfileMarkers::setPixelsPerMeter(double pixelsPerMeter)
{
    if (pixelsPerMeter != _pixelsPerMeter) {
        _pixelsPerMeter = pixelsPerMeter;
        emit pixelsPerMeterChanged();
        _relayout();
    }
}

void TerrainProfileMarkers::setLineColor(const QColor& color)
{
    if (color != _lineColor) {
        _lineColor = color;
        _appearanceChanged();
    }
}

void TerrainProfileMarkers::setLabelColor(const QColor& color)
{
    if (color != _labelColor) {
        _labelColor = color;
        _appearanceChanged();
    }
}

void TerrainProfileMarkers::setCurrentLabelColor(const QColor& color)
{
    if (color != _currentLabelColor) {
        _currentLabelColor = color;
        _appearanceChanged();
    }
}

void TerrainProfileMarkers::setFont(const QFont& font)
{
    if (font != _font) {
        _font = font;
        _labelWidths.clear();
        _appearanceChanged();
    }
}

void TerrainProfileMarkers::setLabelHeight(double height)
{
    if (height != _labelHeight) {
        _labelHeight = height;
        _appearanceChanged();
    }
}

void TerrainProfileMarkers::setLabelPadding(double padding)
{
    if (padding != _labelPadding) {
        _labelPadding = padding;
        _appearanceChanged();
    }
}

void TerrainProfileMarkers::_appearanceChanged()
{
    _appearanceDirty = true;
    emit appearanceChanged();
    _relayout();
}

void TerrainProfileMarkers::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) {
        _relayout();
    }
}

void TerrainProfileMarkers::_relayout()
{
    // A hidden panel lays out again when it shows.
    if (isVisible()) {
        polish();
    }
}

double TerrainProfileMarkers::_labelWidth(const QString& label)
{
    auto it = _labelWidths.constFind(label);
    if (it == _labelWidths.constEnd()) {
        const double textWidth = QFontMetricsF(_font).horizontalAdvance(label);
        it = _labelWidths.insert(label, std::max(_labelHeight, textWidth + _labelPadding));
    }
    return it.value();
}

void TerrainProfileMarkers::updatePolish()
{
    // The last layout's numbers are kept where the same item is numbered again: a drag of a long
    // plan would otherwise make thousands of the same strings at every frame.
    QList<Marker> previous;
    previous.swap(_markers);
    _markers.reserve(previous.size());
    QmlObjectListModel* const items = _missionController ? _missionController->visualItems() : nullptr;
    if (items && _pixelsPerMeter > 0 && std::isfinite(_pixelsPerMeter)) {
        const double plotWidth = width();
        for (int i = 0; i < items->count(); i++) {
            // The plan's list holds only its items: no checked cast for each of thousands of them.
            auto* const item = static_cast<VisualMissionItem*>((*items)[i]);
            if (!item || !item->specifiesCoordinate() || item->isStandaloneCoordinate() || item->homePosition()) {
                continue;
            }
            const double x = item->distanceFromStart() * _pixelsPerMeter;
            if (!std::isfinite(x)) {
                continue;
            }
            // Most items of a long plan are simple: no cast for them.
            auto* const complexItem = item->isSimpleItem() ? nullptr : qobject_cast<ComplexMissionItem*>(item);
            const bool pattern = !item->isSimpleItem() && !(complexItem && complexItem->isSingleItem());
            Marker marker;
            marker.x = x;
            marker.sequenceNumber = item->sequenceNumber();
            marker.current = item->isCurrentItem();
            if (pattern && complexItem) {
                const double barWidth = complexItem->complexDistance() * _pixelsPerMeter;
                marker.barWidth = std::isfinite(barWidth) ? std::max(0.0, barWidth) : 0.0;
                marker.label = complexItem->patternName();
            } else if (item->isTakeoffItem() || item->isLandCommand()) {
                // The letter the map's marker shows ("T", "L"), so the two read alike.
                marker.label = item->abbreviation().left(1);
            } else if (const qsizetype next = _markers.size(); next < previous.size() && !previous.at(next).pattern
                       && previous.at(next).sequenceNumber == marker.sequenceNumber && previous.at(next).numbered) {
                marker.label = previous.at(next).label;
                marker.numbered = true;
            } else {
                marker.label = QString::number(marker.sequenceNumber);
                marker.numbered = true;
            }
            marker.pattern = pattern;
            const double labelWidth = _labelWidth(marker.label);
            // Centred on its line (a pattern's starts at its entry line), but never past the item's
            // edges.
            const double wanted = pattern ? x : x - labelWidth / 2;
            const double labelX = std::max(0.0, std::min(wanted, plotWidth - labelWidth));
            marker.labelRect = QRectF(labelX, pattern ? _labelHeight : 0, labelWidth, _labelHeight);
            _markers.append(marker);
        }
    }
    update();
    emit markersChanged();
}

// As the plan's round item labels look: filled, with a white rim (wider on the current item) and
// the text in bold white.
QImage TerrainProfileMarkers::_labelImage(const Marker& marker) const
{
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSizeF size = marker.labelRect.size();
    QImage image(qMax(1, qCeil(size.width() * ratio)), qMax(1, qCeil(size.height() * ratio)),
        QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // Point sizes turn into the same pixels as for the text items around.
    const QScreen* const screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double rim = marker.current ? 2 : 1;
    const QRectF outline = QRectF(QPointF(0, 0), size).adjusted(rim / 2, rim / 2, -rim / 2, -rim / 2);
    painter.setPen(QPen(Qt::white, rim));
    painter.setBrush(marker.current ? _currentLabelColor : _labelColor);
    const double radius = outline.height() / 2;
    painter.drawRoundedRect(outline, radius, radius);
    painter.setFont(_font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(QPointF(0, 0), size), Qt::AlignCenter, marker.label);
    return image;
}

QSGNode* TerrainProfileMarkers::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* /*updatePaintNodeData*/)
{
    auto* node = static_cast<MarkersNode*>(oldNode);
    if (!node) {
        node = new MarkersNode(_lineColor);
    } else if (_appearanceDirty) {
        node->dropTextures();
    }
    _appearanceDirty = false;
    setColor(node->lines, _lineColor);

    int lineCount = 0;
    int barCount = 0;
    for (const Marker& marker : std::as_const(_markers)) {
        lineCount += marker.barWidth > 0 ? 2 : 1;
        barCount += marker.barWidth > 0 ? 1 : 0;
    }
    const double itemHeight = height();
    QSGGeometry* const lineGeometry = node->lines->geometry();
    lineGeometry->allocate(6 * lineCount);
    QSGGeometry* const barGeometry = node->bars->geometry();
    barGeometry->allocate(6 * barCount);
    QSGGeometry::Point2D* line = lineGeometry->vertexDataAsPoint2D();
    QSGGeometry::Point2D* bar = barGeometry->vertexDataAsPoint2D();
    for (const Marker& marker : std::as_const(_markers)) {
        addRectangle(line, QRectF(marker.x, 0, 1, itemHeight));
        if (marker.barWidth > 0) {
            addRectangle(line, QRectF(marker.x + marker.barWidth, 0, 1, itemHeight));
            addRectangle(bar, QRectF(marker.x, 0, marker.barWidth, itemHeight));
        }
    }
    node->lines->markDirty(QSGNode::DirtyGeometry);
    node->bars->markDirty(QSGNode::DirtyGeometry);

    // One image node per label, kept from paint to paint; only their places and textures change.
    QSGNode* const labels = node->labels;
    // Counted once: the count walks the whole list of children.
    for (int labelNodes = labels->childCount(); labelNodes > _markers.size(); labelNodes--) {
        QSGNode* const last = labels->lastChild();
        labels->removeChildNode(last);
        delete last;
    }
    // A label node joins the tree only with its texture and place set: the software renderer
    // reads both as soon as the node is added.
    auto* label = static_cast<QSGImageNode*>(labels->firstChild());
    for (const Marker& marker : std::as_const(_markers)) {
        QHash<QString, QSGTexture*>& pictures = node->textures[marker.current ? 1 : 0];
        QSGTexture* texture = pictures.value(marker.label);
        if (!texture) {
            texture = window()->createTextureFromImage(_labelImage(marker),
                QQuickWindow::CreateTextureOptions(
                    QQuickWindow::TextureCanUseAtlas | QQuickWindow::TextureHasAlphaChannel));
            pictures.insert(marker.label, texture);
        }
        if (!label) {
            QSGImageNode* const image = window()->createImageNode();
            image->setOwnsTexture(false);
            image->setFiltering(QSGTexture::Linear);
            image->setTexture(texture);
            image->setRect(marker.labelRect);
            labels->appendChildNode(image);
            continue;
        }
        if (label->texture() != texture) {
            label->setTexture(texture);
        }
        if (label->rect() != marker.labelRect) {
            label->setRect(marker.labelRect);
        }
        label = static_cast<QSGImageNode*>(label->nextSibling());
    }
    return node;
}

int TerrainProfileMarkers::sequenceNumberAt(double x, double y) const
{
    for (qsizetype i = _markers.size() - 1; i >= 0; i--) {
        if (_markers.at(i).labelRect.contains(QPointF(x, y))) {
            return _markers.at(i).sequenceNumber;
        }
    }
    return -1;
}

QVariantList TerrainProfileMarkers::markers() const
{
    QVariantList result;
    result.reserve(_markers.size());
    for (const Marker& marker : _markers) {
        result.append(QVariantMap { { QStringLiteral("x"), marker.x }, { QStringLiteral("barWidth"), marker.barWidth },
            { QStringLiteral("label"), marker.label }, { QStringLiteral("labelRect"), marker.labelRect },
            { QStringLiteral("current"), marker.current },
            { QStringLiteral("sequenceNumber"), marker.sequenceNumber } });
    }
    return result;
}
