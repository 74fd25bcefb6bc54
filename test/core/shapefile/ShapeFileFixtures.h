#pragma once

// Small shapefiles written with shapelib's own writer: .shp and .shx with the shapes, a .dbf with
// one id per shape, and the .prj with the projection line.

#include <QtCore/QFile>
#include <QtCore/QList>
#include <QtCore/QPointF>
#include <QtCore/QString>

#include <shapefil.h>

namespace ShapeFileFixtures {

inline const QString wgs84Prj
    = QStringLiteral("GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,298.257223563]],"
                     "PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]");

inline QString utmPrj(const QString& zoneAndHemisphere)
{
    return QStringLiteral("PROJCS[\"WGS_1984_UTM_Zone_%1\",GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\","
                          "SPHEROID[\"WGS_1984\",6378137.0,298.257223563]],PRIMEM[\"Greenwich\",0.0],"
                          "UNIT[\"Degree\",0.0174532925199433]],PROJECTION[\"Transverse_Mercator\"]]")
        .arg(zoneAndHemisphere);
}

// One shape's parts, each a list of (x, y) points: longitude/latitude or easting/northing.
using Part = QList<QPointF>;
using Shape = QList<Part>;

// Writes "<base>.shp/.shx/.dbf" and, unless prj is null, "<base>.prj". Returns the .shp path.
inline QString write(const QString& base, int shapeType, const QList<Shape>& shapes, const QString& prj)
{
    const QByteArray path = base.toUtf8();
    SHPHandle shp = SHPCreate(path.constData(), shapeType);
    DBFHandle dbf = DBFCreate(path.constData());
    if (!shp || !dbf) {
        qFatal("shapelib could not create %s", path.constData());
    }
    DBFAddField(dbf, "id", FTInteger, 8, 0);
    for (int s = 0; s < shapes.count(); ++s) {
        std::vector<double> x;
        std::vector<double> y;
        std::vector<int> partStarts;
        for (const Part& part : shapes[s]) {
            partStarts.push_back(int(x.size()));
            for (const QPointF& p : part) {
                x.push_back(p.x());
                y.push_back(p.y());
            }
        }
        SHPObject* object = SHPCreateObject(shapeType, -1, int(partStarts.size()), partStarts.data(), nullptr,
            int(x.size()), x.data(), y.data(), nullptr, nullptr);
        const int entity = SHPWriteObject(shp, -1, object);
        SHPDestroyObject(object);
        DBFWriteIntegerAttribute(dbf, entity, 0, s + 1);
    }
    DBFClose(dbf);
    SHPClose(shp);

    if (!prj.isNull()) {
        QFile file(base + QStringLiteral(".prj"));
        if (!file.open(QIODevice::WriteOnly)) {
            qFatal("cannot write the .prj file");
        }
        file.write(prj.toUtf8() + "\n");
    }
    return base + QStringLiteral(".shp");
}

} // namespace ShapeFileFixtures
