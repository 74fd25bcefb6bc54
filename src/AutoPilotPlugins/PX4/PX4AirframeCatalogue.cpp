/*
 * Keeps the airframes in one map keyed by type name, which add() fills and types() exposes by
 * reference.
 */
#include "PX4AirframeCatalogue.h"

#include <QtCore/QFile>

namespace {

QMap<QString, PX4AirframeCatalogue::AirframeType>& catalogue()
{
    static QMap<QString, PX4AirframeCatalogue::AirframeType> types;
    return types;
}

} // namespace

void PX4AirframeCatalogue::add(
    const QString& typeName, const QString& imageName, const QString& airframeName, int autostartId)
{
    auto it = catalogue().find(typeName);
    if (it == catalogue().end()) {
        AirframeType type;
        type.name = typeName;
        const QString resource = QStringLiteral(":/qmlimages/Airframe/%1.svg").arg(imageName);
        // Only the first add() for a type gets here. QFile needs the ":/" path and the page needs
        // a URL, so ":/qmlimages/Airframe/X.svg" becomes "qrc:/qmlimages/Airframe/X.svg"; an empty
        // or unknown image name gets the fallback picture.
        type.imageResource = !imageName.isEmpty() && QFile::exists(resource)
            ? QStringLiteral("qrc") + resource
            : QStringLiteral("qrc:/qmlimages/Airframe/AirframeUnknown.svg");
        it = catalogue().insert(typeName, type);
    }
    it->airframes.append({ airframeName, autostartId });
}

const QMap<QString, PX4AirframeCatalogue::AirframeType>& PX4AirframeCatalogue::types()
{
    return catalogue();
}

void PX4AirframeCatalogue::clear()
{
    catalogue().clear();
}
