#pragma once

// The one entry point for importing a polygon or polyline from a file: decides by the file name
// whether it is KML or an ESRI shapefile and hands it to the matching reader. QML reaches it as the
// singleton "ShapeFileHelper" for its file-dialog filters and the type query.
//
// Threading: GUI thread only.

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>
#include <QtPositioning/QGeoCoordinate>

class ShapeFileHelper : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList fileDialogKMLFilters READ fileDialogKMLFilters CONSTANT)
    Q_PROPERTY(QStringList fileDialogKMLOrSHPFilters READ fileDialogKMLOrSHPFilters CONSTANT)

public:
    enum ShapeType {
        Polygon = 0,
        Polyline = 1,
        Error = 2,
    };
    Q_ENUM(ShapeType)

    explicit ShapeFileHelper(QObject* parent = nullptr);

    QStringList fileDialogKMLFilters() const;
    QStringList fileDialogKMLOrSHPFilters() const;

    // [ShapeType, error text]; the text is empty when the type is known.
    Q_INVOKABLE QVariantList determineShapeType(const QString& file) const;

    static bool loadPolygonFromFile(const QString& file, QList<QGeoCoordinate>& vertices, QString& errorString);

    // True for a ".kml" name, false for ".shp"; any other name sets the error text (and gives true),
    // so callers look at the error text first.
    static bool _isKmlFile(const QString& file, QString& errorString);

    static constexpr const char* kmlFileExtension = "kml";
    static constexpr const char* shpFileExtension = "shp";
};
