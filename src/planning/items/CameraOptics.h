#pragma once

// The optics of one camera: sensor and image size, focal length, orientation and the shortest time
// between two triggers. Each value is a setting of the owner's settings group, so the last camera
// used becomes the start of the next one of the same owner kind. The owner holds it by value.
//
// Threading: GUI thread only.

#include "FactMetaData.h"

#include <QtCore/QJsonObject>
#include <QtCore/QObject>

class Fact;
class SettingsFact;

class CameraOptics : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Fact* sensorWidth READ sensorWidth CONSTANT)
    Q_PROPERTY(Fact* sensorHeight READ sensorHeight CONSTANT)
    Q_PROPERTY(Fact* imageWidth READ imageWidth CONSTANT)
    Q_PROPERTY(Fact* imageHeight READ imageHeight CONSTANT)
    Q_PROPERTY(Fact* focalLength READ focalLength CONSTANT)
    Q_PROPERTY(Fact* landscape READ landscape CONSTANT)
    Q_PROPERTY(Fact* fixedOrientation READ fixedOrientation CONSTANT)
    Q_PROPERTY(Fact* minTriggerInterval READ minTriggerInterval CONSTANT)

public:
    CameraOptics(const QString& settingsGroup, QObject* parent = nullptr);
    ~CameraOptics() override;

    Fact* sensorWidth() const;
    Fact* sensorHeight() const;
    Fact* imageWidth() const;
    Fact* imageHeight() const;
    Fact* focalLength() const;
    Fact* landscape() const;
    Fact* fixedOrientation() const;
    Fact* minTriggerInterval() const;

    bool dirty() const { return _dirty; }
    void setDirty(bool dirty);

    // Checks every optics key first, so a refused object changes no setting.
    bool load(const QJsonObject& json, QString& errorString);
    void save(QJsonObject& json) const;
    // True when the object holds every optics key with its type.
    static bool checkJson(const QJsonObject& json, QString& errorString);

signals:
    void dirtyChanged(bool dirty);

private:
    bool _dirty = false;
    FactMetaDataMap _metaDataMap; // children
    SettingsFact* _sensorWidthFact = nullptr; // children, like the rest
    SettingsFact* _sensorHeightFact = nullptr;
    SettingsFact* _imageWidthFact = nullptr;
    SettingsFact* _imageHeightFact = nullptr;
    SettingsFact* _focalLengthFact = nullptr;
    SettingsFact* _landscapeFact = nullptr;
    SettingsFact* _fixedOrientationFact = nullptr;
    SettingsFact* _minTriggerIntervalFact = nullptr;
};
