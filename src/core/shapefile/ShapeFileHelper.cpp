/*
 * Sorts a chosen file into KML or SHP by how its name ends and forwards the work to KMLHelper or
 * SHPFileHelper. Both file operations ask _isKmlFile first, then test the error text, and call a
 * reader only when that text is empty. The dialog filters are built from the same two extension
 * constants as the check, so the two stay in step.
 */
#include "ShapeFileHelper.h"

#include "KMLHelper.h"
#include "SHPFileHelper.h"

ShapeFileHelper::ShapeFileHelper(QObject* parent)
    : QObject(parent)
{
}

QStringList ShapeFileHelper::fileDialogKMLFilters() const
{
    return QStringList(tr("KML Files (*.%1)").arg(QLatin1String(kmlFileExtension)));
}

QStringList ShapeFileHelper::fileDialogKMLOrSHPFilters() const
{
    return QStringList(
        tr("KML/SHP Files (*.%1 *.%2)").arg(QLatin1String(kmlFileExtension), QLatin1String(shpFileExtension)));
}

bool ShapeFileHelper::_isKmlFile(const QString& file, QString& errorString)
{
    errorString.clear();
    if (file.endsWith(QLatin1String(kmlFileExtension))) {
        return true;
    }
    if (file.endsWith(QLatin1String(shpFileExtension))) {
        return false;
    }
    errorString = QStringLiteral("Shape file load failed. %1")
                      .arg(tr("Unsupported file type. Only .%1 and .%2 are supported.")
                               .arg(QLatin1String(kmlFileExtension), QLatin1String(shpFileExtension)));
    return true;
}

QVariantList ShapeFileHelper::determineShapeType(const QString& file) const
{
    QString errorString;
    ShapeType shapeType = Error;
    const bool isKml = _isKmlFile(file, errorString);
    // _isKmlFile also returns true for an unsupported name, so isKml means something only while
    // the error text is empty; otherwise shapeType stays Error.
    if (errorString.isEmpty()) {
        shapeType = isKml ? KMLHelper::determineShapeType(file, errorString)
                          : SHPFileHelper::determineShapeType(file, errorString);
    }
    return QVariantList { QVariant::fromValue(shapeType), errorString };
}

bool ShapeFileHelper::loadPolygonFromFile(const QString& file, QList<QGeoCoordinate>& vertices, QString& errorString)
{
    errorString.clear();
    // Emptied before the name check, so a refused file leaves no vertices from an earlier call.
    vertices.clear();
    const bool isKml = _isKmlFile(file, errorString);
    if (!errorString.isEmpty()) {
        return false;
    }
    return isKml ? KMLHelper::loadPolygonFromFile(file, vertices, errorString)
                 : SHPFileHelper::loadPolygonFromFile(file, vertices, errorString);
}
