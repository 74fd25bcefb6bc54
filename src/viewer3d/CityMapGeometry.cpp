/*
 * Hands the building vertices made by the map file reader to Qt Quick 3D. A new path empties the
 * geometry at once and goes to the parser, whose mapChanged leads to updateGeometry, which fetches
 * the mesh. Path and parser may arrive in either order, since both setters start a parse as soon
 * as a parser is there.
 */
#include "CityMapGeometry.h"

#include "Fact.h"
#include "OsmParser.h"
#include "SettingsManager.h"
#include "Viewer3DSettings.h"

CityMapGeometry::CityMapGeometry(QQuick3DObject* parent)
    : QQuick3DGeometry(parent)
    , _modelName(QStringLiteral("city_map_defualt_name"))
{
    // The signal reports only later changes, so the present value is applied by hand first.
    Fact* path = SettingsManager::instance()->viewer3DSettings()->osmFilePath();
    setOsmFilePath(path->rawValue());
    connect(path, &Fact::rawValueChanged, this, &CityMapGeometry::setOsmFilePath);
}

void CityMapGeometry::setModelName(const QString& modelName)
{
    _modelName = modelName;
    emit modelNameChanged();
}

void CityMapGeometry::setOsmParser(OsmParser* osmParser)
{
    // One connection each, however often the parser is assigned.
    disconnect(_mapChangedConnection);
    disconnect(_levelHeightConnection);
    _osmParser = osmParser;
    if (_osmParser) {
        // Connected before parseOsmFile is called below, so that a signal sent during that call is
        // not missed.
        _levelHeightConnection = connect(
            _osmParser, &OsmParser::buildingLevelHeightChanged, this, &CityMapGeometry::updateGeometry);
        _mapChangedConnection = connect(_osmParser, &OsmParser::mapChanged, this, &CityMapGeometry::updateGeometry);
    }
    emit osmParserChanged();
    if (_osmParser) {
        _osmParser->parseOsmFile(_osmFilePath);
    }
}

// An emptied geometry keeps its layout: the renderer refuses a geometry without a stride.
void CityMapGeometry::_clearGeometry()
{
    // clear() drops the attributes along with the data, so the layout is declared again: three
    // floats, 12 bytes per vertex, position at offset 0. The bytes set in updateGeometry must
    // match it.
    clear();
    setStride(3 * int(sizeof(float)));
    setPrimitiveType(QQuick3DGeometry::PrimitiveType::Triangles);
    addAttribute(QQuick3DGeometry::Attribute::PositionSemantic, 0, QQuick3DGeometry::Attribute::F32Type);
}

void CityMapGeometry::setOsmFilePath(const QVariant& value)
{
    _clearGeometry();
    _vertexBytes.clear();
    update();
    _osmFilePath = value.toString();
    emit osmFilePathChanged();
    if (_osmParser) {
        _osmParser->parseOsmFile(_osmFilePath);
    }
}

void CityMapGeometry::updateGeometry()
{
    _clearGeometry();
    if (!_osmParser || !_osmParser->mapLoaded()) {
        return;
    }
    _vertexBytes = _osmParser->buildingToMesh();
    setVertexData(_vertexBytes);
    update();
}
