#include "KVXGeoHelper.h"

#include "KVXGeo.h"

#include <QtQml/QQmlEngine>

#include <algorithm>
#include <cmath>
#include <limits>

Q_GLOBAL_STATIC(KVXGeoHelper, geoHelperInstance)

KVXGeoHelper* KVXGeoHelper::instance()
{
    return geoHelperInstance();
}

void KVXGeoHelper::registerQmlType()
{
    qmlRegisterSingletonType<KVXGeoHelper>("KVX.Geo", 1, 0, "KVXGeoHelper", [](QQmlEngine*, QJSEngine*) -> QObject* {
        KVXGeoHelper* helper = KVXGeoHelper::instance();
        // Shared by every engine: none of them may delete it.
        QQmlEngine::setObjectOwnership(helper, QQmlEngine::CppOwnership);
        return helper;
    });
}

QString KVXGeoHelper::convertGeoToUTM(const QGeoCoordinate& coord) const
{
    // geoToUtm answers a refused coordinate with zone 0, like UPS, but leaves the outputs alone.
    double easting = std::numeric_limits<double>::quiet_NaN();
    double northing = std::numeric_limits<double>::quiet_NaN();
    const int zone = geoToUtm(coord, easting, northing);
    if (zone < 0 || std::isnan(easting) || std::isnan(northing)) {
        return QString();
    }

    QString zoneText;
    if (zone == 0) {
        zoneText = (coord.latitude() >= 0) ? QStringLiteral("UPS N") : QStringLiteral("UPS S");
    } else {
        // Bands of 8° from 80° south, the last one (X) stretched to 84° north.
        static const QString bandLetters = QStringLiteral("CDEFGHJKLMNPQRSTUVWX");
        const int band = std::clamp(static_cast<int>(std::floor((coord.latitude() + 80.0) / 8.0)), 0, 19);
        zoneText = QString::number(zone) + bandLetters.at(band);
    }
    return QStringLiteral("%1 E %2 N %3")
        .arg(zoneText, QString::number(easting, 'f', 0), QString::number(northing, 'f', 0));
}

QString KVXGeoHelper::convertGeoToMGRS(const QGeoCoordinate& coord) const
{
    return geoToMgrs(coord);
}
