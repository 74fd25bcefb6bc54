#pragma once

// The common base of the terrain height back ends. A back end accepts heights at coordinates,
// heights along a straight path and a carpet over a rectangle, and answers each accepted request
// with exactly one emission of the matching signal, from within the request call or later. A
// request the back end does not implement is logged "Not Supported" and never answered.
//
// One back-end object serves one request at a time: _queryMode belongs to the last request.
//
// Threading: GUI thread.

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtPositioning/QGeoCoordinate>

class TerrainQueryInterface : public QObject
{
    Q_OBJECT

public:
    enum QueryMode {
        QueryModeNone = 0,
        QueryModeCoordinates = 1,
        QueryModePath = 2,
        QueryModeCarpet = 3,
    };
    Q_ENUM(QueryMode)

    explicit TerrainQueryInterface(QObject* parent = nullptr);
    ~TerrainQueryInterface() override;

    QueryMode queryMode() const { return _queryMode; }

public slots:
    virtual void requestCoordinateHeights(const QList<QGeoCoordinate>& coordinates);
    virtual void requestPathHeights(const QGeoCoordinate& fromCoord, const QGeoCoordinate& toCoord);
    virtual void requestCarpetHeights(const QGeoCoordinate& swCoord, const QGeoCoordinate& neCoord, bool statsOnly);

protected slots:
    // The failure answer of the current mode: NaN distances or heights and empty lists.
    virtual void _requestFailed();

signals:
    // Metres above mean sea level, one per requested coordinate, in request order.
    void coordinateHeightsReceived(bool success, QList<double> heights);
    // Sample heights from start to end; metres between the first two and between the last two samples.
    void pathHeightsReceived(bool success, double distanceBetween, double finalDistanceBetween, QList<double> heights);
    void carpetHeightsReceived(bool success, double minHeight, double maxHeight, QList<QList<double>> carpet);

protected:
    QueryMode _queryMode = QueryModeNone;
};
