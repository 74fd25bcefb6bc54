/*
 * Makes the viewer's C++ classes known to QML under one module name and version. QML can create
 * the geometry, texture, coordinate and manager types itself, but can only refer to the backend
 * and the parser, whose objects have to come from C++.
 */
#include "Viewer3DQmlTypes.h"

#include "CityMapGeometry.h"
#include "GeoCoordinateType.h"
#include "OsmParser.h"
#include "Viewer3DManager.h"
#include "Viewer3DQmlBackend.h"
#include "Viewer3DTerrainGeometry.h"
#include "Viewer3DTerrainTexture.h"

#include <QtQml/QQmlEngine>

void registerViewer3DQmlTypes()
{
    constexpr const char* uri = "Korvane.Viewer3D";
    // The error text QML gives when a document tries to create one of the two uncreatable types.
    const QString referenceOnly = QStringLiteral("Reference only");
    qmlRegisterUncreatableType<Viewer3DQmlBackend>(uri, 1, 0, "Viewer3DQmlBackend", referenceOnly);
    qmlRegisterUncreatableType<OsmParser>(uri, 1, 0, "OsmParser", referenceOnly);
    qmlRegisterType<GeoCoordinateType>(uri, 1, 0, "GeoCoordinateType");
    qmlRegisterType<CityMapGeometry>(uri, 1, 0, "CityMapGeometry");
    qmlRegisterType<Viewer3DManager>(uri, 1, 0, "Viewer3DManager");
    qmlRegisterType<Viewer3DTerrainGeometry>(uri, 1, 0, "Viewer3DTerrainGeometry");
    qmlRegisterType<Viewer3DTerrainTexture>(uri, 1, 0, "Viewer3DTerrainTexture");
}
