#include "PlanViewSupport.h"

#include <QtQml/QQmlEngine>

#include <cmath>

namespace {

double rounded8(double value)
{
    return std::isnan(value) ? value : std::round(value * 1e8) / 1e8;
}

} // namespace

PlanViewSupport::PlanViewSupport(QObject* parent)
    : QObject(parent)
{
}

QObject* PlanViewSupport::create(QQmlEngine* engine, QJSEngine* scriptEngine)
{
    Q_UNUSED(scriptEngine)
    return new PlanViewSupport(engine);
}

QGeoCoordinate PlanViewSupport::mapCoordinate(const QGeoCoordinate& coordinate)
{
    if (!coordinate.isValid()) {
        return coordinate;
    }
    return QGeoCoordinate(rounded8(coordinate.latitude()), rounded8(coordinate.longitude()),
        rounded8(coordinate.altitude()));
}

QGeoCoordinate PlanViewSupport::splitPoint(QObject* segment)
{
    if (!segment) {
        return {};
    }
    const QGeoCoordinate from = segment->property("coordinate1").value<QGeoCoordinate>();
    const QGeoCoordinate to = segment->property("coordinate2").value<QGeoCoordinate>();
    if (!from.isValid() || !to.isValid()) {
        return {};
    }
    return from.atDistanceAndAzimuth(from.distanceTo(to) / 2, from.azimuthTo(to));
}

QVariantList PlanViewSupport::transectAltitudeModes(bool supportsTerrainFrame, bool manualCamera)
{
    // KorvaneQmlGlobal::AltMode: relative 1, absolute 2, calculated above terrain 3, terrain frame 4.
    QVariantList modes { 1 };
    if (showMissionAbsoluteAltitude() && manualCamera) {
        modes << 2;
    }
    modes << 3;
    if (supportsTerrainFrame) {
        modes << 4;
    }
    return modes;
}
