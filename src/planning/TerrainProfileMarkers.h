#pragma once

// The item markers of the plan view's terrain panel, on the terrain profile's scale: for every item
// flown through, a 1-pixel line at its distance from the mission start with its number in a round
// label on the top row; for a pattern, a translucent green bar over its stretch between an entry
// and an exit line, labelled with the pattern's name on the row below. Labels are kept inside the
// item; a later label is drawn over an earlier one. All markers are one item drawn into the scene
// graph, so a drag in a plan of thousands of items moves them in one pass instead of through
// thousands of QML bindings (every marker moves when the mission's length, and so the scale,
// changes).
//
// Threading: GUI thread, except updatePaintNode, which runs on the render thread while the GUI thread
// is blocked and only reads what updatePolish laid out.

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QImage>
#include <QtQuick/QQuickItem>

class MissionController;

class TerrainProfileMarkers : public QQuickItem
{
    Q_OBJECT
    Q_MOC_INCLUDE("MissionController.h")
    Q_PROPERTY(MissionController* missionController READ missionController WRITE setMissionController NOTIFY
            missionControllerChanged)
    Q_PROPERTY(double pixelsPerMeter READ pixelsPerMeter WRITE setPixelsPerMeter NOTIFY pixelsPerMeterChanged)
    Q_PROPERTY(QColor lineColor READ lineColor WRITE setLineColor NOTIFY appearanceChanged)
    Q_PROPERTY(QColor labelColor READ labelColor WRITE setLabelColor NOTIFY appearanceChanged)
    Q_PROPERTY(QColor currentLabelColor READ currentLabelColor WRITE setCurrentLabelColor NOTIFY appearanceChanged)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY appearanceChanged)
    Q_PROPERTY(double labelHeight READ labelHeight WRITE setLabelHeight NOTIFY appearanceChanged)
    Q_PROPERTY(double labelPadding READ labelPadding WRITE setLabelPadding NOTIFY appearanceChanged)
    Q_PROPERTY(int markerCount READ markerCount NOTIFY markersChanged)

public:
    explicit TerrainProfileMarkers(QQuickItem* parent = nullptr);
    ~TerrainProfileMarkers() override;

    MissionController* missionController() const { return _missionController; }
    void setMissionController(MissionController* missionController);
    double pixelsPerMeter() const { return _pixelsPerMeter; }
    void setPixelsPerMeter(double pixelsPerMeter);
    QColor lineColor() const { return _lineColor; }
    void setLineColor(const QColor& color);
    QColor labelColor() const { return _labelColor; }
    void setLabelColor(const QColor& color);
    QColor currentLabelColor() const { return _currentLabelColor; }
    void setCurrentLabelColor(const QColor& color);
    QFont font() const { return _font; }
    void setFont(const QFont& font);
    double labelHeight() const { return _labelHeight; }
    void setLabelHeight(double height);
    double labelPadding() const { return _labelPadding; }
    void setLabelPadding(double padding);

    // Markers laid out by the last polish.
    int markerCount() const { return int(_markers.size()); }

    // The sequence number of the topmost label at the point (item coordinates), -1 for none.
    Q_INVOKABLE int sequenceNumberAt(double x, double y) const;

    // The markers as laid out, for tests: for each, "x", "barWidth" (0 for a simple item), "label",
    // "labelRect", "current" and "sequenceNumber".
    Q_INVOKABLE QVariantList markers() const;

signals:
    void missionControllerChanged();
    void pixelsPerMeterChanged();
    void appearanceChanged();
    void markersChanged();

protected:
    void updatePolish() override;
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* updatePaintNodeData) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    struct Marker {
        double x = 0;
        double barWidth = 0; // a pattern's stretch; 0 for an item without one
        QString label;
        QRectF labelRect;
        bool current = false;
        int sequenceNumber = -1;
        bool pattern = false; // labelled with the pattern's name, not its number
        bool numbered = false; // labelled with its sequence number
    };

    void _relayout();
    void _appearanceChanged();
    double _labelWidth(const QString& label);
    QImage _labelImage(const Marker& marker) const;

    QPointer<MissionController> _missionController;
    QList<QMetaObject::Connection> _controllerConnections;
    double _pixelsPerMeter = 0;
    QColor _lineColor = Qt::white;
    QColor _labelColor = QColor(0x26, 0x32, 0x38);
    QColor _currentLabelColor = Qt::green;
    QFont _font;
    double _labelHeight = 16;
    double _labelPadding = 6;

    QList<Marker> _markers;
    QHash<QString, double> _labelWidths;
    // Label pictures drawn on the GUI thread, handed to the render thread as textures once each.
    QHash<QString, QImage> _labelImages;
    // The node's textures no longer match the appearance: the next paint drops them.
    bool _appearanceDirty = false;
};
