#pragma once

// Reads an OpenStreetMap XML file on a thread of its own into the building table of the 3D viewer:
// the file's bounds, the reference coordinate at their centre and one record per building outline
// in metres east and north of that reference. The file is streamed, so its size is bounded by the
// tables it fills rather than by a document tree.
//
// Threading: the object lives on its own thread; requests reach it through `startThread`, results
// leave it through `fileParsed` with the finished table handed over whole, so the GUI thread never
// reads a table that a later request is filling.

#include "Earcut.h"

#include <QtCore/QMutex>
#include <QtCore/QObject>
#include <QtCore/QSharedPointer>
#include <QtCore/QThread>
#include <QtPositioning/QGeoCoordinate>

#include <atomic>
#include <map>
#include <vector>

// One building: its outline rings (a way gives one; a multipolygon gives each closed ring its
// members form) and the holes of a multipolygon, in metres (east, north) of the reference.
struct BuildingType_t {
    std::vector<Earcut::Ring> outerRings;
    std::vector<Earcut::Ring> innerRings;
    float height = 0; // metres; 0 when unknown
    float levels = 0; // 0 when unknown
};

struct OsmParseResult {
    quint64 request = 0;
    bool opened = false; // the file could be opened
    bool valid = false; // the file has a "bounds" element
    QGeoCoordinate gpsRef;
    QGeoCoordinate coordinateMin; // south-west
    QGeoCoordinate coordinateMax; // north-east
    std::map<qint64, BuildingType_t> buildings; // by way id, a multipolygon under its first member
};

class OsmParserThread : public QObject
{
    Q_OBJECT

public:
    // The setting's text for "no file chosen": a request for it reads nothing.
    static constexpr const char* noFileText = "Please select an OSM file";

    explicit OsmParserThread(QObject* parent = nullptr);
    ~OsmParserThread() override;

    // Ends a read in progress and the thread; called before the object is deleted.
    void stop();

    // The result of the last finished read, once; null when it was taken already.
    QSharedPointer<const OsmParseResult> takeResult();

    // Reads a whole file on the calling thread (the worker slot and the benchmark use it).
    OsmParseResult parseFile(const QString& filePath, quint64 request);

signals:
    void startThread(const QString& filePath, quint64 request);
    void fileParsed(bool isValid);
    // The file of that request could not be opened (fileParsed is not emitted then).
    void fileUnreadable(quint64 request);

private slots:
    void _startThreadEvent(const QString& filePath, quint64 request);

private:
    QThread _thread;
    std::atomic<bool> _stopping { false };
    QMutex _resultMutex;
    QSharedPointer<const OsmParseResult> _result;
    // Kept from one file to the next until a "bounds" element sets it.
    QGeoCoordinate _gpsRef;
};
