#pragma once

// An editable circle on the map: a centre and a radius held as a Fact, so the radius is shown and
// edited with its metadata (metres, one decimal, at least 0.1). It is the vehicle's orbit circle
// (the rotation flags draw and give the orbit direction), a circle the map views make for
// themselves, and the base of the circular geofence.
//
// Threading: GUI thread only.

#include "Fact.h"
#include "FactMetaData.h"

#include <QtCore/QJsonObject>
#include <QtCore/QObject>
#include <QtPositioning/QGeoCoordinate>

class KVXMapCircle : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool dirty READ dirty WRITE setDirty NOTIFY dirtyChanged)
    Q_PROPERTY(QGeoCoordinate center READ center WRITE setCenter NOTIFY centerChanged)
    Q_PROPERTY(Fact* radius READ radius CONSTANT)
    Q_PROPERTY(bool interactive READ interactive WRITE setInteractive NOTIFY interactiveChanged)
    Q_PROPERTY(bool showRotation READ showRotation WRITE setShowRotation NOTIFY showRotationChanged)
    Q_PROPERTY(bool clockwiseRotation READ clockwiseRotation WRITE setClockwiseRotation NOTIFY clockwiseRotationChanged)

public:
    explicit KVXMapCircle(QObject* parent = nullptr);
    KVXMapCircle(const QGeoCoordinate& center, double radius, bool showRotation, bool clockwiseRotation,
        QObject* parent = nullptr);
    KVXMapCircle(const KVXMapCircle& other, QObject* parent = nullptr);
    ~KVXMapCircle() override;

    // Centre and radius of the other circle, and dirty; the display flags stay this circle's own.
    const KVXMapCircle& operator=(const KVXMapCircle& other);

    // The form "circle": {"center": [latitude, longitude], "radius": metres}. A failed read leaves
    // the circle as it was; a successful one does not clear dirty.
    bool readJson(const QJsonObject& json, QString& errorString);
    void writeJson(QJsonObject& json);

    bool dirty() const { return _dirty; }
    void setDirty(bool dirty);
    QGeoCoordinate center() const { return _center; }
    void setCenter(const QGeoCoordinate& newCenter);
    Fact* radius() { return &_radius; }
    const Fact* radius() const { return &_radius; }
    bool interactive() const { return _interactive; }
    void setInteractive(bool interactive);
    bool showRotation() const { return _showRotation; }
    void setShowRotation(bool showRotation);
    bool clockwiseRotation() const { return _clockwiseRotation; }
    void setClockwiseRotation(bool clockwiseRotation);

    static constexpr const char* jsonCircleKey = "circle";
    static constexpr const char* jsonCenterKey = "center";
    static constexpr const char* jsonRadiusKey = "radius";
    static constexpr const char* radiusFactName = "Radius";
    static constexpr const char* metaDataFile = ":/json/KVXMapCircle.Facts.json";

signals:
    void dirtyChanged(bool dirty);
    void centerChanged(const QGeoCoordinate& center);
    void interactiveChanged(bool interactive);
    void showRotationChanged(bool showRotation);
    void clockwiseRotationChanged(bool clockwiseRotation);

private slots:
    void _setDirty();

private:
    void _init();

    bool _dirty = false;
    QGeoCoordinate _center;
    Fact _radius;
    bool _interactive = false;
    bool _showRotation = false;
    bool _clockwiseRotation = true;
    FactMetaDataMap _nameToFactMetaDataMap;
};
