#pragma once

// Fixtures of the 3D viewer tests: small OpenStreetMap files written by the test, and a parser
// whose finished read is waited for on its own signal.

#include "OsmParser.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>

namespace Viewer3DTest {

inline QString writeOsm(const QTemporaryDir& dir, const QString& name, const QByteArray& body)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return QString();
    }
    file.write(body);
    return path;
}

// A file with bounds around (47.0005, 8.0005) and whatever the test adds.
inline QByteArray osmFile(const QByteArray& content, bool withBounds = true)
{
    QByteArray file = "<?xml version='1.0' encoding='UTF-8'?>\n<osm version='0.6'>\n";
    if (withBounds) {
        file += "<bounds minlat='47.0' minlon='8.0' maxlat='47.001' maxlon='8.001'/>\n";
    }
    return file + content + "</osm>\n";
}

// A square of side about 7.6 m (east) by 11 m (north) with its corners as nodes firstId … firstId+3.
inline QByteArray squareNodes(int firstId, double lat = 47.0002, double lon = 8.0002, double size = 0.0001)
{
    QByteArray nodes;
    const double corners[4][2] = { { lat, lon }, { lat, lon + size }, { lat + size, lon + size }, { lat + size, lon } };
    for (int i = 0; i < 4; i++) {
        nodes += QStringLiteral("<node id='%1' lat='%2' lon='%3'/>\n")
                     .arg(firstId + i)
                     .arg(corners[i][0], 0, 'f', 7)
                     .arg(corners[i][1], 0, 'f', 7)
                     .toUtf8();
    }
    return nodes;
}

inline QByteArray closedWay(int id, int firstNode, const QByteArray& tags)
{
    QByteArray way = QByteArray("<way id='") + QByteArray::number(id) + "'>";
    for (int i : { 0, 1, 2, 3, 0 }) {
        way += "<nd ref='" + QByteArray::number(firstNode + i) + "'/>";
    }
    return way + tags + "</way>\n";
}

// Parses a file and waits for the result; false when the parser reported nothing in time.
inline bool parse(OsmParser& parser, const QString& path)
{
    QSignalSpy changed(&parser, &OsmParser::mapChanged);
    parser.parseOsmFile(path);
    return changed.wait(5000);
}

} // namespace Viewer3DTest
