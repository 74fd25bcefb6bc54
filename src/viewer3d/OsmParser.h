#pragma once

// The GUI-thread side of the OpenStreetMap reader: starts reads on the worker, takes the finished
// building table and turns it into the building mesh.
//
// Threading: GUI thread; the table it holds is replaced only when a newer read has finished.

#include "OsmParserThread.h"

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QVariant>
#include <QtPositioning/QGeoCoordinate>

class Fact;

class OsmParser : public QObject
{
    Q_OBJECT
    // Empty, or why the chosen file shows nothing: no file chosen, a file that cannot be opened, or
    // one that holds no usable map (not XML, or no "bounds" element).
    Q_PROPERTY(QString fileError READ fileError NOTIFY fileErrorChanged)

public:
    explicit OsmParser(QObject* parent = nullptr);
    ~OsmParser() override;

    void parseOsmFile(const QString& path);

    bool mapLoaded() const { return _mapLoaded; }
    QGeoCoordinate gpsRef() const { return _gpsRef; }
    QGeoCoordinate coordinateMin() const { return _coordinateMin; }
    QGeoCoordinate coordinateMax() const { return _coordinateMax; }
    float buildingLevelHeight() const { return _buildingLevelHeight; }
    QString fileError() const { return _fileError; }
    // Read only while mapLoaded() is true.
    const std::map<qint64, BuildingType_t>& buildings() const;

    // Every building with a height or levels as triangles of (x, y, z) floats, 12 bytes a vertex.
    QByteArray buildingToMesh() const;

public slots:
    void setBuildingLevelHeight(const QVariant& value);
    void osmParserFinished(bool isValid);

signals:
    void gpsRefChanged(const QGeoCoordinate& newGpsRef, bool isRefSet);
    void mapChanged();
    void buildingLevelHeightChanged();
    void fileErrorChanged();

private:
    void _fileUnreadable(quint64 request);
    void _setFileError(const QString& error);

    OsmParserThread* _worker = nullptr;
    QSharedPointer<const OsmParseResult> _result;
    quint64 _request = 0;
    QString _path;
    QString _fileError;
    QGeoCoordinate _gpsRef;
    QGeoCoordinate _coordinateMin;
    QGeoCoordinate _coordinateMax;
    bool _gpsRefSet = false;
    bool _mapLoaded = false;
    float _buildingLevelHeight = 3.0f;
};
