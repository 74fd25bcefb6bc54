#pragma once

// One rally point of a plan: a position with its altitude above home, as three Facts for the editor.
//
// Threading: GUI thread only.

#include "Fact.h"

#include <QtCore/QObject>
#include <QtCore/QVariantList>
#include <QtPositioning/QGeoCoordinate>

class RallyPoint : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QGeoCoordinate coordinate READ coordinate WRITE setCoordinate NOTIFY coordinateChanged)
    Q_PROPERTY(bool dirty READ dirty WRITE setDirty NOTIFY dirtyChanged)
    Q_PROPERTY(QVariantList textFieldFacts MEMBER _textFieldFacts CONSTANT)

public:
    explicit RallyPoint(const QGeoCoordinate& coordinate, QObject* parent = nullptr);
    RallyPoint(const RallyPoint& other, QObject* parent = nullptr);
    ~RallyPoint() override;

    QGeoCoordinate coordinate() const;
    void setCoordinate(const QGeoCoordinate& coordinate);
    bool dirty() const { return _dirty; }
    void setDirty(bool dirty);

    // The "RelativeAltitude" metadata's default; 0 when it has none.
    static double defaultAltitude();

signals:
    void coordinateChanged(QGeoCoordinate coordinate);
    void dirtyChanged(bool dirty);

private slots:
    void _sendCoordinateChanged();

private:
    void _setupFacts();

    bool _dirty = false;
    Fact _longitudeFact;
    Fact _latitudeFact;
    Fact _altitudeFact;
    QVariantList _textFieldFacts;
};
