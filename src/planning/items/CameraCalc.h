#pragma once

// The camera calculator of the photo patterns: from a camera's optics and the operator's wishes
// (distance to the surface or ground resolution, front and side overlap) it computes the spacing of
// neighbouring transects (the adjusted side footprint) and the distance between triggers along a
// transect (the adjusted frontal footprint). The camera is manual (footprints typed directly),
// custom (optics typed) or one of the vehicle's known cameras (optics copied from its record). The
// distance to the surface is meant in distanceMode (the values of PlanAltitudeMode). Every value is
// a setting of the owner's settings group, so each pattern kind remembers its last camera.
//
// Threading: GUI thread only.

#include "CameraOptics.h"

#include <QtCore/QList>
#include <QtCore/QStringList>

class CameraMetaData;
class PlanItemContext;

class CameraCalc : public CameraOptics
{
    Q_OBJECT
    Q_PROPERTY(QString xlatCustomCameraName READ xlatCustomCameraName CONSTANT)
    Q_PROPERTY(QString xlatManualCameraName READ xlatManualCameraName CONSTANT)
    Q_PROPERTY(bool isManualCamera READ isManualCamera NOTIFY isManualCameraChanged)
    Q_PROPERTY(bool isCustomCamera READ isCustomCamera NOTIFY isCustomCameraChanged)
    Q_PROPERTY(QString cameraBrand READ cameraBrand WRITE setCameraBrand NOTIFY cameraBrandChanged)
    Q_PROPERTY(QString cameraModel READ cameraModel WRITE setCameraModel NOTIFY cameraModelChanged)
    Q_PROPERTY(QStringList cameraBrandList READ cameraBrandList CONSTANT)
    Q_PROPERTY(QStringList cameraModelList READ cameraModelList WRITE setCameraModelList NOTIFY cameraModelListChanged)
    Q_PROPERTY(Fact* valueSetIsDistance READ valueSetIsDistance CONSTANT)
    Q_PROPERTY(Fact* distanceToSurface READ distanceToSurface CONSTANT)
    Q_PROPERTY(Fact* imageDensity READ imageDensity CONSTANT)
    Q_PROPERTY(Fact* frontalOverlap READ frontalOverlap CONSTANT)
    Q_PROPERTY(Fact* sideOverlap READ sideOverlap CONSTANT)
    Q_PROPERTY(Fact* adjustedFootprintSide READ adjustedFootprintSide CONSTANT)
    Q_PROPERTY(Fact* adjustedFootprintFrontal READ adjustedFootprintFrontal CONSTANT)
    Q_PROPERTY(int distanceMode READ distanceMode WRITE setDistanceMode NOTIFY distanceModeChanged)
    Q_PROPERTY(double imageFootprintSide READ imageFootprintSide NOTIFY imageFootprintSideChanged)
    Q_PROPERTY(double imageFootprintFrontal READ imageFootprintFrontal NOTIFY imageFootprintFrontalChanged)

public:
    static constexpr int jsonVersion = 2;

    CameraCalc(PlanItemContext* masterController, const QString& settingsGroup, QObject* parent = nullptr);
    ~CameraCalc() override;

    // The untranslated names that "CameraName" holds for the two cameras without a record.
    static QString canonicalManualCameraName();
    static QString canonicalCustomCameraName();
    QString xlatManualCameraName() const;
    QString xlatCustomCameraName() const;

    bool isManualCamera() const;
    bool isCustomCamera() const;
    QString cameraBrand() const { return _cameraBrand; }
    QString cameraModel() const { return _cameraModel; }
    QStringList cameraBrandList() const { return _cameraBrandList; }
    QStringList cameraModelList() const { return _cameraModelList; }
    void setCameraBrand(const QString& cameraBrand);
    void setCameraModel(const QString& cameraModel);
    void setCameraModelList(const QStringList& cameraModelList);

    Fact* cameraName() const;
    Fact* valueSetIsDistance() const;
    Fact* distanceToSurface() const;
    Fact* imageDensity() const;
    Fact* frontalOverlap() const;
    Fact* sideOverlap() const;
    Fact* adjustedFootprintSide() const;
    Fact* adjustedFootprintFrontal() const;

    int distanceMode() const { return _distanceMode; }
    void setDistanceMode(int distanceMode);
    double imageFootprintSide() const { return _imageFootprintSide; }
    double imageFootprintFrontal() const { return _imageFootprintFrontal; }

    // Reads the section (versions 0 to 2). A refused section changes nothing: every key is checked
    // before the first value is set. deprecatedFollowTerrain: an older item asked for terrain
    // following; forPresets: a preset is applied, so every value recalculates as it is set.
    bool load(const QJsonObject& json, bool deprecatedFollowTerrain, QString& errorString, bool forPresets);
    // The checks of load alone: on success checked holds the section upgraded to version 2, ready
    // for loadChecked. Owners that read more than this section check all of it before they apply any.
    bool checkJson(
        const QJsonObject& json, bool deprecatedFollowTerrain, QJsonObject& checked, QString& errorString) const;
    void loadChecked(const QJsonObject& checked, bool forPresets);
    void save(QJsonObject& json) const;

    // The survey's reader of its version 3 files sets the facts itself, then names the camera.
    void _applyLegacySurveyCameraName(const QString& name);

signals:
    void isManualCameraChanged();
    void isCustomCameraChanged();
    void cameraBrandChanged();
    void cameraModelChanged();
    void cameraModelListChanged();
    void distanceModeChanged(int distanceMode);
    void imageFootprintSideChanged(double imageFootprintSide);
    void imageFootprintFrontalChanged(double imageFootprintFrontal);

private slots:
    void _recalcTriggerDistance();
    void _setDirty();
    void _cameraNameChanged();

private:
    void _setBrandModelFromCameraName(const QString& name);
    enum Guard { GuardPositive, GuardNotNegative, GuardPercent };
    // Refuses a non-finite value, or one out of range, keeping the last good one.
    void _guardValue(Fact* fact, Guard guard);
    void _rebuildCameraModelList();
    QString _validCanonicalCameraName(const QString& name) const;
    const CameraMetaData* _knownCamera(const QString& canonicalName) const;

    bool _disableRecalc = false;
    QString _cameraBrand;
    QString _cameraModel;
    QStringList _cameraBrandList;
    QStringList _cameraModelList;
    int _distanceMode = 1; // PlanAltitudeMode::Relative
    double _imageFootprintSide = 0; // m
    double _imageFootprintFrontal = 0; // m
    QList<const CameraMetaData*> _knownCameraList; // records live to the end of the process
    FactMetaDataMap _metaDataMap; // children
    SettingsFact* _cameraNameFact = nullptr; // children, like the rest
    SettingsFact* _valueSetIsDistanceFact = nullptr;
    SettingsFact* _distanceToSurfaceFact = nullptr;
    SettingsFact* _imageDensityFact = nullptr;
    SettingsFact* _frontalOverlapFact = nullptr;
    SettingsFact* _sideOverlapFact = nullptr;
    SettingsFact* _adjustedFootprintSideFact = nullptr;
    SettingsFact* _adjustedFootprintFrontalFact = nullptr;
};
