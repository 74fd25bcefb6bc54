/*
 * Turns the figures of a mission controller and its current item into display strings, and tells
 * the bindings when they change. A new controller or current item goes through
 * _currentItemChanged, which moves the item connections and announces without comparing; a changed
 * figure or unit goes through _figuresChanged, which compares first. Both build the same list with
 * _texts, and _shownTexts keeps the list last announced. The getters store nothing: they compute
 * their string on each call, by way of the static formatting functions.
 */
#include "PlanToolBarStatistics.h"

#include "FactMetaData.h"
#include "MissionController.h"
#include "SettingsManager.h"
#include "SimpleMissionItem.h"
#include "UnitsSettings.h"
#include "VisualMissionItem.h"

#include <QtCore/QtMath>

#include <cmath>
#include <utility>

namespace {

constexpr int cmdVtolTakeoff = 84; // MAV_CMD_NAV_VTOL_TAKEOFF

QString distanceIn(double meters, int decimals, bool vertical)
{
    // NaN and infinity are caught before the conversion, so no "nan" or "inf" appears with a unit
    // behind it.
    if (!std::isfinite(meters)) {
        return PlanToolBarStatistics::unknownText();
    }
    const double value = (vertical ? FactMetaData::metersToAppSettingsVerticalDistanceUnits(meters)
                                   : FactMetaData::metersToAppSettingsHorizontalDistanceUnits(meters))
                             .toDouble();
    const QString units = vertical ? FactMetaData::appSettingsVerticalDistanceUnitsString()
                                   : FactMetaData::appSettingsHorizontalDistanceUnitsString();
    return QStringLiteral("%1 %2").arg(QString::number(value, 'f', decimals), units);
}

} // namespace

PlanToolBarStatistics::PlanToolBarStatistics(QObject* parent)
    : QObject(parent)
{
    // A change of units changes every distance text.
    if (SettingsManager* const settings = SettingsManager::instance()) {
        UnitsSettings* const units = settings->unitsSettings();
        // These connections last as long as this object. They are in neither connection list, so a
        // change of controller or item leaves them in place.
        for (Fact* const fact : { units->horizontalDistanceUnits(), units->verticalDistanceUnits() }) {
            connect(fact, &Fact::rawValueChanged, this, &PlanToolBarStatistics::_figuresChanged);
        }
    }
}

PlanToolBarStatistics::~PlanToolBarStatistics() = default;

void PlanToolBarStatistics::setMissionController(MissionController* missionController)
{
    if (missionController == _missionController) {
        return;
    }
    // Cutting the stored handles keeps the previous controller from triggering updates here after
    // it has been replaced.
    for (const QMetaObject::Connection& connection : std::as_const(_controllerConnections)) {
        disconnect(connection);
    }
    _controllerConnections.clear();
    _missionController = missionController;
    if (missionController) {
        _controllerConnections << connect(missionController, &MissionController::currentPlanViewItemChanged, this,
            &PlanToolBarStatistics::_currentItemChanged);
        _controllerConnections << connect(missionController, &MissionController::missionDistanceChanged, this,
            &PlanToolBarStatistics::_figuresChanged);
        _controllerConnections << connect(
            missionController, &MissionController::missionTimeChanged, this, &PlanToolBarStatistics::_figuresChanged);
        _controllerConnections << connect(missionController, &MissionController::missionMaxTelemetryChanged, this,
            &PlanToolBarStatistics::_figuresChanged);
        _controllerConnections << connect(missionController, &MissionController::batteryChangePointChanged, this,
            &PlanToolBarStatistics::_figuresChanged);
        _controllerConnections << connect(missionController, &MissionController::batteriesRequiredChanged, this,
            &PlanToolBarStatistics::_figuresChanged);
        // The QPointer to the controller is already null when destroyed is emitted, so the slot
        // lets go of the item and the texts fall back to those for no controller.
        _controllerConnections << connect(
            missionController, &QObject::destroyed, this, &PlanToolBarStatistics::_currentItemChanged);
    }
    emit missionControllerChanged();
    // Needed for a null controller too: it releases the old item's connections and refreshes the
    // texts.
    _currentItemChanged();
}

void PlanToolBarStatistics::_currentItemChanged()
{
    for (const QMetaObject::Connection& connection : std::as_const(_itemConnections)) {
        disconnect(connection);
    }
    _itemConnections.clear();
    // Held through a QPointer, so an item deleted elsewhere reads as null here instead of
    // dangling.
    _item = _missionController ? _missionController->currentPlanViewItem() : nullptr;
    if (VisualMissionItem* const item = _item) {
        _itemConnections << connect(
            item, &VisualMissionItem::altDifferenceChanged, this, &PlanToolBarStatistics::_figuresChanged);
        _itemConnections << connect(
            item, &VisualMissionItem::azimuthChanged, this, &PlanToolBarStatistics::_figuresChanged);
        _itemConnections << connect(
            item, &VisualMissionItem::distanceChanged, this, &PlanToolBarStatistics::_figuresChanged);
        _itemConnections << connect(
            item, &VisualMissionItem::missionVehicleYawChanged, this, &PlanToolBarStatistics::_figuresChanged);
        // The command decides whether gradientText shows a slope, so a change to or from 84 must
        // refresh the texts even if altitude and distance stay the same.
        if (auto* const simpleItem = qobject_cast<SimpleMissionItem*>(item)) {
            _itemConnections << connect(
                simpleItem, &SimpleMissionItem::commandChanged, this, &PlanToolBarStatistics::_figuresChanged);
        }
    }
    // Stored so that the next _figuresChanged compares with what the bindings now read. The signal
    // goes out even if the new item's texts equal the old one's.
    _shownTexts = _texts();
    emit textsChanged();
}

void PlanToolBarStatistics::_figuresChanged()
{
    // A statistics pass announces each of its figures on its own, mostly once all of them are set:
    // the toolbar's bindings are told only when a text really changed, not once for each signal.
    QStringList texts = _texts();
    if (texts != _shownTexts) {
        // Stored before the signal: a slot that sets off another figure signal meanwhile then
        // finds the list up to date, and the same change is not announced twice.
        _shownTexts = std::move(texts);
        emit textsChanged();
    }
}

QStringList PlanToolBarStatistics::_texts() const
{
    // Each property notified by textsChanged needs its entry here, or _figuresChanged would miss a
    // change in it. The battery flag is not a text, so it is encoded as "1" or an empty string.
    return { altDifferenceText(), azimuthText(), distanceText(), gradientText(), headingText(), missionDistanceText(),
        missionMaxTelemetryText(), missionTimeText(), batteryStatisticsAvailable() ? QStringLiteral("1") : QString(),
        batteryChangePointText(), batteriesRequiredText() };
}

VisualMissionItem* PlanToolBarStatistics::_currentItem() const
{
    // The home position starts the mission: there is no leg into it.
    VisualMissionItem* const item = _missionController ? _item.data() : nullptr;
    // The item counts only while the controller lives, even if the item itself still exists. Null
    // here makes the leg texts read as unknown.
    return item && !item->homePosition() ? item : nullptr;
}

QString PlanToolBarStatistics::unknownText()
{
    return QStringLiteral("-.-");
}

QString PlanToolBarStatistics::timeText(double seconds)
{
    if (!std::isfinite(seconds)) {
        return unknownText();
    }
    if (seconds <= 0) {
        return QStringLiteral("00:00:00");
    }
    // Rounding comes before the split into fields, so that it carries over: 59.6 becomes 60 and
    // reads "00:01:00", not a seconds field of 60.
    const qint64 total = qRound64(seconds);
    const qint64 days = total / 86400;
    const QString clock = QStringLiteral("%1:%2:%3")
                              .arg((total % 86400) / 3600, 2, 10, QLatin1Char('0'))
                              .arg((total % 3600) / 60, 2, 10, QLatin1Char('0'))
                              .arg(total % 60, 2, 10, QLatin1Char('0'));
    if (days == 0) {
        return clock;
    }
    // For 90061 seconds, one day of 86400 leaves 3661, which gives "01 days 01:01:01" in the
    // untranslated form.
    return tr("%1 days %2").arg(days, 2, 10, QLatin1Char('0')).arg(clock);
}

QString PlanToolBarStatistics::gradientText(double altDifference, double distance, int command)
{
    // A VTOL takeoff climbs straight up: its leg has no slope worth showing.
    if (command == cmdVtolTakeoff) {
        return QStringLiteral("0 deg");
    }
    // A climb of 10 over 100 gives atan(0.1), about 5.7, shown as "6 deg". A climb of 10 over 0
    // divides to infinity, whose arctangent is 90 degrees; 0 over 0 is NaN and is caught below.
    const double gradient = qRadiansToDegrees(std::atan(altDifference / distance));
    if (!std::isfinite(gradient)) {
        return unknownText();
    }
    return QStringLiteral("%1 deg").arg(qRound(gradient));
}

QString PlanToolBarStatistics::angleText(double degrees)
{
    if (!std::isfinite(degrees)) {
        return unknownText();
    }
    // The remainder keeps the sign in C++, hence the added 360: -90 becomes 270. The last
    // remainder brings values that were not negative back into range: 359.6 rounds to 360 and
    // reads "0".
    return QString::number(((qRound64(degrees) % 360) + 360) % 360);
}

QString PlanToolBarStatistics::countText(int count)
{
    return count < 0 ? tr("N/A") : QString::number(count);
}

QString PlanToolBarStatistics::horizontalDistanceText(double meters, int decimals)
{
    return distanceIn(meters, decimals, false);
}

QString PlanToolBarStatistics::verticalDistanceText(double meters, int decimals)
{
    return distanceIn(meters, decimals, true);
}

QString PlanToolBarStatistics::altDifferenceText() const
{
    const VisualMissionItem* const item = _currentItem();
    return item ? verticalDistanceText(item->altDifference(), 1) : unknownText();
}

QString PlanToolBarStatistics::azimuthText() const
{
    const VisualMissionItem* const item = _currentItem();
    return item ? angleText(item->azimuth()) : unknownText();
}

QString PlanToolBarStatistics::distanceText() const
{
    const VisualMissionItem* const item = _currentItem();
    return item ? horizontalDistanceText(item->distance(), 1) : unknownText();
}

QString PlanToolBarStatistics::gradientText() const
{
    VisualMissionItem* const item = _currentItem();
    if (!item) {
        return unknownText();
    }
    const auto* const simpleItem = qobject_cast<const SimpleMissionItem*>(item);
    // For an item that is not a SimpleMissionItem, 0 is passed as the command; as it differs from
    // 84, the slope is computed as usual.
    return gradientText(item->altDifference(), item->distance(), simpleItem ? simpleItem->command() : 0);
}

QString PlanToolBarStatistics::headingText() const
{
    const VisualMissionItem* const item = _currentItem();
    return item ? angleText(item->missionVehicleYaw()) : unknownText();
}

QString PlanToolBarStatistics::missionDistanceText() const
{
    return _missionController ? horizontalDistanceText(_missionController->missionDistance(), 0) : unknownText();
}

QString PlanToolBarStatistics::missionMaxTelemetryText() const
{
    return _missionController ? horizontalDistanceText(_missionController->missionMaxTelemetry(), 0) : unknownText();
}

QString PlanToolBarStatistics::missionTimeText() const
{
    // Without a controller the time counts as 0 and reads "00:00:00", unlike the distances, which
    // read as unknown.
    return timeText(_missionController ? _missionController->missionTime() : 0);
}

bool PlanToolBarStatistics::batteryStatisticsAvailable() const
{
    // One known figure is enough: with a change point of -1 and 2 batteries required this is true,
    // and the change point reads as not available beside the "2".
    return _missionController
        && (_missionController->batteryChangePoint() >= 0 || _missionController->batteriesRequired() >= 0);
}

QString PlanToolBarStatistics::batteryChangePointText() const
{
    return _missionController ? countText(_missionController->batteryChangePoint()) : unknownText();
}

QString PlanToolBarStatistics::batteriesRequiredText() const
{
    return _missionController ? countText(_missionController->batteriesRequired()) : unknownText();
}
