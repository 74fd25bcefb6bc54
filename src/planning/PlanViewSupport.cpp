#include "PlanViewSupport.h"

#include "FactMetaData.h"
#include "MissionController.h"
#include "SimpleMissionItem.h"
#include "VisualMissionItem.h"

#include <QtQml/QQmlEngine>

#include <cmath>

namespace {

constexpr int mavCmdNavVtolTakeoff = 84;

double rounded8(double value)
{
    return std::isnan(value) ? value : std::round(value * 1e8) / 1e8;
}

QString numberText(double value, int decimals)
{
    return std::isnan(value) || std::isinf(value) ? PlanViewSupport::unknownValueText()
                                                  : QString::number(value, 'f', decimals);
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

QString PlanViewSupport::saveRefusalTitle(int readyForSaveState, const QString& operation)
{
    if (readyForSaveState == VisualMissionItem::ReadyForSave) {
        return {};
    }
    return tr("Unable to %1").arg(operation);
}

QString PlanViewSupport::saveRefusalText(int readyForSaveState, const QString& operation)
{
    switch (readyForSaveState) {
    case VisualMissionItem::NotReadyForSaveData:
        return tr("Plan has incomplete items. Complete all items and %1 again.").arg(operation);
    case VisualMissionItem::NotReadyForSaveTerrain:
        return tr("Plan is waiting on terrain data from server for correct altitude values.");
    default:
        return {};
    }
}

QString PlanViewSupport::uploadPreCheckTitle(int preCheckState)
{
    switch (preCheckState) {
    case MissionController::SendToVehiclePreCheckStateActiveMission:
        return tr("Send To Vehicle");
    case MissionController::SendToVehiclePreCheckStateFirwmareVehicleMismatch:
        return tr("Plan Upload");
    default:
        return {};
    }
}

QString PlanViewSupport::uploadPreCheckText(int preCheckState)
{
    switch (preCheckState) {
    case MissionController::SendToVehiclePreCheckStateActiveMission:
        return tr("Current mission must be paused prior to uploading a new Plan");
    case MissionController::SendToVehiclePreCheckStateFirwmareVehicleMismatch:
        return tr("This Plan was created for a different firmware or vehicle type than the firmware/vehicle type of vehicle you are uploading to. ")
            + tr("This can lead to errors or incorrect behavior. ")
            + tr("It is recommended to recreate the Plan for the correct firmware/vehicle type.")
            + QStringLiteral("\n\n") + tr("Click 'Ok' to upload the Plan anyway.");
    default:
        return {};
    }
}

QString PlanViewSupport::missionTimeText(double seconds)
{
    if (std::isnan(seconds) || std::isinf(seconds)) {
        return unknownValueText();
    }
    if (seconds <= 0) {
        return QStringLiteral("00:00:00");
    }
    const qint64 total = qint64(std::floor(seconds));
    const qint64 days = total / 86400;
    const qint64 rest = total % 86400;
    const QString clock = QStringLiteral("%1:%2:%3")
                              .arg(rest / 3600, 2, 10, QLatin1Char('0'))
                              .arg((rest % 3600) / 60, 2, 10, QLatin1Char('0'))
                              .arg(rest % 60, 2, 10, QLatin1Char('0'));
    if (days == 0) {
        return clock;
    }
    return tr("%1 days %2").arg(days, 2, 10, QLatin1Char('0')).arg(clock);
}

QString PlanViewSupport::batteriesText(int batteriesRequired)
{
    return batteriesRequired < 0 ? tr("N/A") : QString::number(batteriesRequired);
}

QString PlanViewSupport::horizontalDistanceText(double metres, int decimals)
{
    if (std::isnan(metres) || std::isinf(metres)) {
        return unknownValueText();
    }
    return numberText(FactMetaData::metersToAppSettingsHorizontalDistanceUnits(metres).toDouble(), decimals)
        + QLatin1Char(' ') + FactMetaData::appSettingsHorizontalDistanceUnitsString();
}

QString PlanViewSupport::verticalDistanceText(double metres, int decimals)
{
    if (std::isnan(metres) || std::isinf(metres)) {
        return unknownValueText();
    }
    return numberText(FactMetaData::metersToAppSettingsVerticalDistanceUnits(metres).toDouble(), decimals)
        + QLatin1Char(' ') + FactMetaData::appSettingsVerticalDistanceUnitsString();
}

QString PlanViewSupport::headingText(double degrees)
{
    if (std::isnan(degrees) || std::isinf(degrees)) {
        return unknownValueText();
    }
    const long whole = std::lround(degrees) % 360;
    return QString::number(whole < 0 ? whole + 360 : whole);
}

QString PlanViewSupport::gradientText(VisualMissionItem* item)
{
    if (!item) {
        return unknownValueText();
    }
    const auto* const simple = qobject_cast<SimpleMissionItem*>(item);
    return gradientText(simple ? simple->command() : 0, item->altDifference(), item->distance());
}

QString PlanViewSupport::gradientText(int command, double altDifference, double distance)
{
    if (command == mavCmdNavVtolTakeoff) {
        return tr("%1 deg").arg(0);
    }
    if (std::isnan(altDifference) || std::isnan(distance)) {
        return unknownValueText();
    }
    if (distance == 0) {
        // Straight up or down; level when neither.
        return tr("%1 deg").arg(altDifference == 0 ? 0 : (altDifference > 0 ? 90 : -90));
    }
    return tr("%1 deg").arg(std::lround(std::atan(altDifference / distance) * 180.0 / M_PI));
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
