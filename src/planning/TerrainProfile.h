#pragma once

// The side view of the planned mission for the plan view's terrain panel: distance along the
// mission across, altitude above mean sea level up. It draws the terrain under the flight-path
// segments (green), the legs whose terrain is not known yet along the bottom edge (yellow), the
// planned path (orange) and the legs that hit the terrain (red) straight into the scene graph, and
// publishes the scale it drew with, so that the panel around it can put axes and item markers on
// the same scale. Nothing is drawn while the scale cannot be formed (no mission controller, no
// mission length, no altitude range): no vertex is ever NaN or infinite.
//
// Threading: GUI thread, except updatePaintNode, which runs on the render thread while the GUI thread
// is blocked and only reads the controller's items, their segments and the scale that updatePolish
// made on the GUI thread.

#include <QtCore/QPointer>
#include <QtQuick/QQuickItem>

#include <limits>
#include <vector>

class FlightPathSegment;
class MissionController;
class QmlObjectListModel;
class QSGGeometryNode;

class TerrainProfile : public QQuickItem
{
    Q_OBJECT
    Q_MOC_INCLUDE("MissionController.h")
    Q_PROPERTY(double visibleWidth READ visibleWidth WRITE setVisibleWidth NOTIFY visibleWidthChanged)
    Q_PROPERTY(MissionController* missionController READ missionController WRITE setMissionController NOTIFY
            missionControllerChanged)
    Q_PROPERTY(double pixelsPerMeter READ pixelsPerMeter WRITE setPixelsPerMeter NOTIFY pixelsPerMeterChanged)
    Q_PROPERTY(double minAMSLAlt READ minAMSLAlt WRITE setMinAMSLAlt NOTIFY minAMSLAltChanged)
    Q_PROPERTY(double maxAMSLAlt READ maxAMSLAlt WRITE setMaxAMSLAlt NOTIFY maxAMSLAltChanged)

public:
    // The children of the root node, in drawing order.
    enum Layer { TerrainLayer = 0, UnknownTerrainLayer = 1, FlightPathLayer = 2, CollisionLayer = 3, LayerCount = 4 };

    explicit TerrainProfile(QQuickItem* parent = nullptr);
    ~TerrainProfile() override;

    double visibleWidth() const { return _visibleWidth; }
    MissionController* missionController() const { return _missionController; }
    double pixelsPerMeter() const { return _pixelsPerMeter; }
    double minAMSLAlt() const { return _minAMSLAlt; }
    double maxAMSLAlt() const { return _maxAMSLAlt; }

    void setVisibleWidth(double visibleWidth);
    void setMissionController(MissionController* missionController);
    void setPixelsPerMeter(double pixelsPerMeter);
    void setMinAMSLAlt(double minAMSLAlt);
    void setMaxAMSLAlt(double maxAMSLAlt);

signals:
    void visibleWidthChanged();
    void missionControllerChanged();
    void pixelsPerMeterChanged();
    void minAMSLAltChanged();
    void maxAMSLAltChanged();
    // Queued and compressed: a burst of recalculations costs one repaint.
    void _updateSignal();

protected:
    void updatePolish() override;
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* updatePaintNodeData) override;

private slots:
    void _newVisualItems();
    void _requestRepaint();

private:
    // Pass 1 of a drawing: what the four layers need and the terrain's own altitude range.
    struct Counts {
        int vertices[LayerCount] = { 0, 0, 0, 0 };
        double terrainMin = std::numeric_limits<double>::quiet_NaN();
        double terrainMax = std::numeric_limits<double>::quiet_NaN();
    };

    // A segment as it is drawn, with the distance it starts at.
    struct Shape;

    Counts _count() const;
    void _fill(QSGGeometryNode* const nodes[LayerCount]) const;
    bool _setDouble(double& member, double value);

    QPointer<MissionController> _missionController;
    QPointer<QmlObjectListModel> _visualItems; // the controller's
    double _visibleWidth = 0;
    double _pixelsPerMeter = 0;
    double _minAMSLAlt = 0;
    double _maxAMSLAlt = 0;
    // Set by updatePolish: the scale above can be drawn with (finite, a range above zero, a length).
    bool _drawable = false;
    // The mission's segments as the polish step read them; the paint draws from these rather than
    // reading the whole plan again.
    std::vector<Shape> _shapes;
    // What _shapes hold, counted by updatePolish.
    Counts _counts;
    QList<QMetaObject::Connection> _controllerConnections;
};
