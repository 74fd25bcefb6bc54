/*
 * Keeps three text facts showing the local time, the UTC time and the local date. The constructor
 * creates and blanks them; after that, _updateAllValues() reads the system clock once per call,
 * rewrites all three and passes on to the base class.
 */
#include "VehicleClockFactGroup.h"

#include "Fact.h"
#include "KVXNumericHelpers.h"
#include "TelemetryValues.h"

#include <QtCore/QDateTime>
#include <QtCore/QLocale>

#include <cmath>

namespace {

constexpr int updateRateMsecs = 1000;

} // namespace

VehicleClockFactGroup::VehicleClockFactGroup(QObject* parent)
    : FactGroup(updateRateMsecs, QStringLiteral(":/json/Vehicle/ClockFact.json"), parent)
    , _currentTimeFact(_createFact(QStringLiteral("currentTime"), FactMetaData::valueTypeString))
    , _currentUTCTimeFact(_createFact(QStringLiteral("currentUTCTime"), FactMetaData::valueTypeString))
    , _currentDateFact(_createFact(QStringLiteral("currentDate"), FactMetaData::valueTypeString))
{
    // Not yet a text: nothing to show before the first tick.
    for (Fact* const fact : { _currentTimeFact, _currentUTCTimeFact, _currentDateFact }) {
        fact->containerSetRawValue(std::nan(""));
    }
}

void VehicleClockFactGroup::_updateAllValues()
{
    // A single sample serves all three facts, so they can't disagree across a second or midnight.
    // At 00:30 in UTC+2 the UTC fact reads 22:30:00 while the date fact already shows the new
    // local day.
    const QDateTime now = QDateTime::currentDateTime();
    _currentTimeFact->setRawValue(now.time().toString(Qt::TextDate));
    _currentUTCTimeFact->setRawValue(now.toUTC().time().toString(Qt::TextDate));
    _currentDateFact->setRawValue(QLocale::system().toString(now.date(), QLocale::ShortFormat));
    _setTelemetryAvailable(true);
    FactGroup::_updateAllValues();
}
