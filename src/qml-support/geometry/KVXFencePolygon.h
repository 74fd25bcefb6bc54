#pragma once

// A geofence polygon: the map polygon with an inclusion flag (true: the vehicle must stay inside,
// false: outside) and the versioned entry of a plan's geofence list.
//
// Threading: GUI thread only.

#include "KVXMapPolygon.h"

class KVXFencePolygon : public KVXMapPolygon
{
    Q_OBJECT
    Q_PROPERTY(bool inclusion READ inclusion WRITE setInclusion NOTIFY inclusionChanged)

public:
    explicit KVXFencePolygon(bool inclusion, QObject* parent = nullptr);
    KVXFencePolygon(const KVXFencePolygon& other, QObject* parent = nullptr);

    const KVXFencePolygon& operator=(const KVXFencePolygon& other);

    // {"version": 1, "inclusion": bool, "polygon": [...]}; hide the polygon's own forms.
    bool readJson(const QJsonObject& json, bool required, QString& errorString);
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
