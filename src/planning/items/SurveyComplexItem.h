#pragma once

// The grid survey: a polygon covered with parallel transects at the camera's side spacing, flown
// back and forth (lawnmower order), optionally once more at 90 degrees. The transects are clipped
// to the parts of each line that lie inside the area, so a concave area never has a leg across a
// notch. Reads survey objects of versions 2 to 5 and writes version 5.
//
// Threading: GUI thread only.

#include "TransectStyleComplexItem.h"

#include <QtCore/QLineF>
#include <QtCore/QPointF>

class SurveyComplexItem : public TransectStyleComplexItem
{
    Q_OBJECT
    Q_PROPERTY(Fact* gridAngle READ gridAngle CONSTANT)
    Q_PROPERTY(Fact* flyAlternateTransects READ flyAlternateTransects CONSTANT)
    Q_PROPERTY(Fact* splitConcavePolygons READ splitConcavePolygons CONSTANT)
    Q_PROPERTY(
        QGeoCoordinate centerCoordinate READ centerCoordinate WRITE setCenterCoordinate NOTIFY centerCoordinateChanged)
    Q_PROPERTY(QString generationProblem READ generationProblem NOTIFY generationProblemChanged)

public:
    // The pattern name, by which the mission controller creates the item; built before any
    // translator exists, so it always reads in English.
    static const QString name;
    static const QString settingsGroup;
    static const QString jsonComplexItemTypeValue;
    static constexpr int jsonVersion = 5;

    SurveyComplexItem(PlanItemContext* masterController, bool flyView, const QString& kmlOrShpFile);

    Fact* gridAngle() const;
    Fact* flyAlternateTransects() const;
    Fact* splitConcavePolygons() const;
    QGeoCoordinate centerCoordinate() const { return _surveyAreaPolygon.center(); }
    void setCenterCoordinate(const QGeoCoordinate& coordinate) { _surveyAreaPolygon.setCenter(coordinate); }
    int entryLocation() const { return _entryLocation; }
    // Why the last generation produced no transects, or left part of the area; empty when none.
    QString generationProblem() const { return _generationProblem; }
    const QList<QList<CoordInfo_t>>& transects() const { return _transects; }

    Q_INVOKABLE void rotateEntryPoint();

    // VisualMissionItem
    bool isSurveyItem() const override { return true; }
    bool specifiesCoordinate() const override { return true; }
    QString commandDescription() const override;
    QString commandName() const override;
    QString abbreviation() const override;
    QString mapVisualQML() const override { return QStringLiteral("SurveyMapVisual.qml"); }
    double additionalTimeDelay() const override;

    // ComplexMissionItem
    QString patternName() const override { return name; }
    bool load(const QJsonObject& complexObject, int sequenceNumber, QString& errorString) override;
    QString presetsSettingsGroup() const override { return settingsGroup; }

    double timeBetweenShots() const override;

signals:
    void generationProblemChanged();
    void centerCoordinateChanged();

private slots:
    void _updateWizardMode();
    void _queueRebuildForPathChange();

protected:
    void _rebuildTransectsPhase1() override;
    void _recalcCameraShots() override;

private:
    // One line of the grid: the spans of it that lie inside the area, in the line's direction.
    using GridLine = QList<QLineF>;
    using GeoTransect = QList<QGeoCoordinate>;
    using GeoLine = QList<GeoTransect>;

    void _buildGridPass(bool crossPass);
    // polygon: closed (the first point again at the end), x east and y north in metres.
    QList<GridLine> _gridLines(const QList<QPointF>& polygon, double angle, double spacing) const;
    static GridLine _clipLineToPolygon(const QLineF& line, const QList<QPointF>& polygon);
    static QList<GridLine> _alignLineDirections(const QList<GridLine>& lines);
    static void _reverseLine(GeoLine& line);
    static void _reversePointsInEachLine(QList<GeoLine>& lines);
    void _pickCrossPassStart(const QGeoCoordinate& reference, QList<GeoLine>& lines) const;
    QList<CoordInfo_t> _taggedTransect(const GeoTransect& transect) const;
    void _setGenerationProblem(const QString& problem);
    int _cameraShotsFromLoadedItems(double triggerDistance) const;

    // JSON (SurveyComplexItemJson.cpp).
    void _writeJsonObject(QJsonObject& complexObject) override;
    bool _loadPresetObject(const QJsonObject& presetObject, QString& errorString) override;
    bool _loadCurrentObject(
        const QJsonObject& complexObject, int sequenceNumber, QString& errorString, int version, bool forPresets);
    bool _loadLegacyObject(const QJsonObject& complexObject, int sequenceNumber, QString& errorString);
    void _applyLegacyCamera(const QJsonObject& camera);

    SettingsFact* _gridAngleFact = nullptr;
    SettingsFact* _flyAlternateTransectsFact = nullptr;
    SettingsFact* _splitConcavePolygonsFact = nullptr;
    int _entryLocation = 0;
    QString _generationProblem;
    QString _passProblem;
    bool _pathRebuildQueued = false;
};
