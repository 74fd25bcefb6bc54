#pragma once

// A geofence circle: the map circle with an inclusion flag (true: the vehicle must stay inside,
// false: outside) and the versioned entry of a plan's geofence list.
//
// Threading: GUI thread only.

#include "KVXMapCircle.h"

class KVXFenceCircle : public KVXMapCircle
{
    Q_OBJECT
    Q_PROPERTY(bool inclusion READ inclusion WRITE setInclusion NOTIFY inclusionChanged)

public:
    explicit KVXFenceCircle(QObject* parent = nullptr);
    KVXFenceCircle(const QGeoCoordinate& center, double radius, bool inclusion, QObject* parent = nullptr);
    KVXFenceCircle(const KVXFenceCircle& other, QObject* parent = nullptr);

    const KVXFenceCircle& operator=(const KVXFenceCircle& other);

    // {"version": 1, "inclusion": bool, "circle": {...}}; hide the circle's own forms.
    bool readJson(const QJsonObject& json, QString& errorString);
    void writeJson(QJsonObject& json);

    bool inclusion() const { return _inclusion; }
    void setInclusion(bool inclusion);

signals:
    void inclusionChanged(bool inclusion);

private slots:
    void _setDirty();

private:
    bool _inclusion = true;
};
