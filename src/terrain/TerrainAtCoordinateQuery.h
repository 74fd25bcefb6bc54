#pragma once

// Terrain heights at a list of coordinates. The caller creates the query with autoDelete true and
// no parent, connects terrainDataReceived and asks once; the process-wide batch manager merges the
// requests of the whole process and the query answers once, success or failure, then (with
// autoDelete) deletes itself.
//
// Threading: GUI thread.

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtPositioning/QGeoCoordinate>

class TerrainAtCoordinateQuery : public QObject
{
    Q_OBJECT

public:
    explicit TerrainAtCoordinateQuery(bool autoDelete, QObject* parent = nullptr);
    ~TerrainAtCoordinateQuery() override;

    // An empty list is never answered.
    void requestHeights(const QList<QGeoCoordinate>& coordinates);

    // Synchronous, from the tile cache: true with one height per coordinate when every tile is in
    // memory (error tells whether any height is missing); false when a tile is missing, whose
    // download has then started unless another one was running.
    static bool getAltitudesForCoordinates(
        const QList<QGeoCoordinate>& coordinates, QList<double>& altitudes, bool& error);

    // The answer, emitted by the batch manager's hand; schedules the deletion with autoDelete.
    void signalTerrainData(bool success, const QList<double>& heights);

signals:
    void terrainDataReceived(bool success, QList<double> heights);

private:
    const bool _autoDelete;
};
