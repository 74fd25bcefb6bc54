#pragma once

// The buildings of the OpenStreetMap file as one triangle mesh of the 3D scene, rebuilt whenever the
// reader finishes a file or the level height changes.
//
// Threading: GUI thread; the renderer takes the bytes through the geometry item.

#include <QtQuick3D/QQuick3DGeometry>

class OsmParser;

Q_MOC_INCLUDE("OsmParser.h")

class CityMapGeometry : public QQuick3DGeometry
{
    Q_OBJECT

    Q_PROPERTY(QString modelName READ modelName WRITE setModelName NOTIFY modelNameChanged)
    Q_PROPERTY(OsmParser* osmParser READ osmParser WRITE setOsmParser NOTIFY osmParserChanged)

public:
    explicit CityMapGeometry(QQuick3DObject* parent = nullptr);

    QString modelName() const { return _modelName; }
    void setModelName(const QString& modelName);
    OsmParser* osmParser() const { return _osmParser; }
    void setOsmParser(OsmParser* osmParser);
    QString osmFilePath() const { return _osmFilePath; }
    const QByteArray& vertexBytes() const { return _vertexBytes; }

public slots:
    void setOsmFilePath(const QVariant& value);
    void updateGeometry();

signals:
    void modelNameChanged();
    void osmFilePathChanged();
    void osmParserChanged();

private:
    void _clearGeometry();

    QString _modelName;
    QString _osmFilePath;
    OsmParser* _osmParser = nullptr;
    QByteArray _vertexBytes;
    QMetaObject::Connection _mapChangedConnection;
    QMetaObject::Connection _levelHeightConnection;
};
