#pragma once

// The base of the plan items that expand into several mission items (the patterns and the mission
// settings item): a pattern name, the altitude range and length of the generated path, the
// flight-path segments of the item's own path with a count of those that hit the terrain, named
// presets in the settings file and a hook for the plan's KML export.
//
// Threading: GUI thread only.

#include "FlightPathSegment.h"
#include "QmlObjectListModel.h"
#include "VisualMissionItem.h"

#include <QtCore/QJsonObject>
#include <QtCore/QStringList>

class KMLPlanDocument;

class ComplexMissionItem : public VisualMissionItem
{
    Q_OBJECT
    Q_PROPERTY(QString patternName READ patternName CONSTANT)
    Q_PROPERTY(double complexDistance READ complexDistance NOTIFY complexDistanceChanged)
    Q_PROPERTY(bool presetsSupported READ presetsSupported CONSTANT)
    Q_PROPERTY(QStringList presetNames READ presetNames NOTIFY presetNamesChanged)
    Q_PROPERTY(bool isIncomplete READ isIncomplete NOTIFY isIncompleteChanged)
    Q_PROPERTY(double minAMSLAltitude READ minAMSLAltitude NOTIFY minAMSLAltitudeChanged)
    Q_PROPERTY(double maxAMSLAltitude READ maxAMSLAltitude NOTIFY maxAMSLAltitudeChanged)
    Q_PROPERTY(bool isSingleItem READ isSingleItem CONSTANT)
    Q_PROPERTY(QmlObjectListModel* flightPathSegments READ flightPathSegments CONSTANT)

public:
    ComplexMissionItem(PlanItemContext* masterController, bool flyView);
    ~ComplexMissionItem() override;

    bool presetsSupported() const { return !presetsSettingsGroup().isEmpty(); }
    bool isIncomplete() const { return _isIncomplete; }
    QmlObjectListModel* flightPathSegments() { return &_flightPathSegments; }

    virtual QString patternName() const = 0;
    // The pattern's own segments decide, not the leg into the item; announced by terrainCollisionChanged.
    bool terrainCollision() const override { return _collidingSegmentCount != 0; }
    // AMSL; NaN while not known.
    virtual double minAMSLAltitude() const = 0;
    virtual double maxAMSLAltitude() const = 0;
    // Metres along the pattern's path.
    virtual double complexDistance() const = 0;
    virtual bool load(const QJsonObject& complexObject, int sequenceNumber, QString& errorString) = 0;
    virtual bool isSingleItem() const { return false; }
    Q_INVOKABLE virtual void loadPreset(const QString& name);
    Q_INVOKABLE virtual void savePreset(const QString& name);
    virtual double greatestDistanceTo(const QGeoCoordinate& other) const = 0;
    virtual QStringList presetNames();
    // Empty: no presets; else the settings group whose "_presets" subgroup holds them.
    virtual QString presetsSettingsGroup() const { return QString(); }
    virtual void addKMLVisuals(KMLPlanDocument& domDocument);

    Q_INVOKABLE void deletePreset(const QString& name);
    // Why a name cannot be a preset's ("" when it can). Presets are kept under their trimmed names,
    // and a "/" would open a subgroup of the presets group in the settings file.
    Q_INVOKABLE static QString presetNameError(const QString& name);

signals:
    void complexDistanceChanged();
    void greatestDistanceToChanged();
    void presetNamesChanged();
    void isIncompleteChanged();
    void minAMSLAltitudeChanged();
    void maxAMSLAltitudeChanged();

protected slots:
    virtual void _segmentTerrainCollisionChanged(bool terrainCollision);

protected:
    // While rebuilding the segments (inside a model reset, the count set to 0 first).
    void _appendFlightPathSegment(FlightPathSegment::SegmentType segmentType, const QGeoCoordinate& coord1,
        double coord1AMSLAlt, const QGeoCoordinate& coord2, double coord2AMSLAlt);
    void _savePresetJson(const QString& name, const QJsonObject& presetObject);
    QJsonObject _loadPresetJson(const QString& name);
    // A preset that no longer reads is an internal fault: the operator is told which one and why.
    static void _reportPresetLoadFailure(const QString& name, const QString& errorString);
    // "type" must be "ComplexItem" and "complexItemType" the pattern's own.
    static bool _checkComplexItemType(
        const QJsonObject& complexObject, const QString& complexItemType, QString& errorString);

    bool _isIncomplete = true;
    int _collidingSegmentCount = 0;
    QmlObjectListModel _flightPathSegments; // of FlightPathSegment, children of the item

private:
    QString _presetsGroupPath() const;
};
