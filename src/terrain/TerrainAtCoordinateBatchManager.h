#pragma once

// Merges the coordinate queries of the whole process into batches for one back end: the first
// query of a quiet period waits 500 ms for others to join, a batch takes whole queries until it
// holds more than 50 coordinates, and one batch at most is outstanding. Each query gets its own
// slice of the answer; a query deleted while queued is never sent, one deleted after sending is
// skipped. An answer shorter than its batch fails the queries it does not cover.
//
// Threading: GUI thread.

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QTimer>
#include <QtPositioning/QGeoCoordinate>

class TerrainAtCoordinateQuery;
class TerrainQueryInterface;

class TerrainAtCoordinateBatchManager : public QObject
{
    Q_OBJECT

public:
    static constexpr int batchTimeoutMs = 500;
    static constexpr int batchCoordinateTarget = 50;

    // The back end is the system's own tile-cache one unless a test hands in another; it becomes a
    // child of the manager.
    explicit TerrainAtCoordinateBatchManager(TerrainQueryInterface* terrainQuery = nullptr, QObject* parent = nullptr);
    ~TerrainAtCoordinateBatchManager() override;

    // Created on first use; null once it has gone at exit.
    static TerrainAtCoordinateBatchManager* instance();

    void addQuery(TerrainAtCoordinateQuery* terrainAtCoordinateQuery, const QList<QGeoCoordinate>& coordinates);

    // Tests shorten the wait.
    void setBatchInterval(int msecs) { _batchTimer.setInterval(msecs); }

private slots:
    void _sendNextBatch();
    void _queryObjectDestroyed(QObject* object);
    void _coordinateHeights(bool success, QList<double> heights);

private:
    enum State {
        Idle,
        Downloading,
    };

    struct QueuedRequestInfo_t {
        TerrainAtCoordinateQuery* terrainAtCoordinateQuery = nullptr; // not owned; dropped on destroyed
        QList<QGeoCoordinate> coordinates;
    };

    struct SentRequestInfo_t {
        TerrainAtCoordinateQuery* terrainAtCoordinateQuery = nullptr; // not owned
        bool queryObjectDestroyed = false;
        qsizetype coordinateCount = 0;
    };

    void _answer(const SentRequestInfo_t& sent, bool success, const QList<double>& heights);

    QList<QueuedRequestInfo_t> _requestQueue;
    QList<SentRequestInfo_t> _sentRequests;
    State _state = Idle;
    QTimer _batchTimer;
    TerrainQueryInterface* const _terrainQuery; // child
};
