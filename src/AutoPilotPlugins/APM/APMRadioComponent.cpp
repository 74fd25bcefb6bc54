/*
 * Tells whether the RC transmitter is set up, judging by the stick mapping and the calibration of
 * the mapped channels, and reports when that may have changed. The constructor watches the mapping
 * parameters for the component's lifetime, while _connectSetupTriggers watches the range
 * parameters of the channels they currently name. A change in either set lands in _triggerChanged,
 * which announces it and then rebuilds the second set.
 */
#include "APMRadioComponent.h"

#include "Fact.h"

namespace {

constexpr int untouchedMin = 1100;
constexpr int untouchedMax = 1900;
constexpr int untouchedTrim = 1500;

} // namespace

APMRadioComponent::APMRadioComponent(Vehicle* vehicle, AutoPilotPlugin* autopilot, QObject* parent)
    : VehicleComponent(vehicle, autopilot, AutoPilotPlugin::KnownRadioVehicleComponent, parent)
    , _name(tr("Radio"))
    , _mapParams({ QStringLiteral("RCMAP_ROLL"), QStringLiteral("RCMAP_PITCH"), QStringLiteral("RCMAP_YAW"),
          QStringLiteral("RCMAP_THROTTLE") })
{
    for (const QString& name : _mapParams) {
        if (Fact* const fact = _parameter(name)) {
            // The mapping facts stay out of _triggerFacts, so a rebuild leaves these connections
            // alone.
            connect(fact, &Fact::valueChanged, this, &APMRadioComponent::_triggerChanged);
        }
    }
    _connectSetupTriggers();
}

QString APMRadioComponent::description() const
{
    return tr("The Radio Component is used to setup which channels on your RC Transmitter you will use for each "
              "vehicle control such as Roll, Pitch, Yaw and Throttle. It also allows you to assign switches and "
              "dials to the various flight modes. Prior to flight you must also calibrate the extents for all of "
              "your channels.");
}

QString APMRadioComponent::iconResource() const
{
    return QStringLiteral("/qmlimages/RadioComponentIcon.png");
}

QUrl APMRadioComponent::setupSource() const
{
    return QUrl::fromUserInput(QStringLiteral("qrc:/qml/RadioComponent.qml"));
}

QUrl APMRadioComponent::summaryQmlSource() const
{
    return QUrl::fromUserInput(QStringLiteral("qrc:/qml/APMRadioComponentSummary.qml"));
}

Fact* APMRadioComponent::_parameter(const QString& name) const
{
    return _autopilot ? _autopilot->defaultComponentParameter(name) : nullptr;
}

void APMRadioComponent::_connectSetupTriggers()
{
    // Old connections go first; otherwise a fact whose channel stays mapped would be connected
    // again on each rebuild and fire _triggerChanged several times. The QPointer reads null for a
    // fact deleted in the meantime, which is skipped.
    for (const QPointer<Fact>& fact : std::as_const(_triggerFacts)) {
        if (fact) {
            disconnect(fact, &Fact::valueChanged, this, &APMRadioComponent::_triggerChanged);
        }
    }
    _triggerFacts.clear();
    for (const QString& mapParam : _mapParams) {
        Fact* const map = _parameter(mapParam);
        if (!map) {
            continue;
        }
        // With RCMAP_THROTTLE at 3, the loop below watches RC3_MIN, RC3_MAX and RC3_TRIM.
        const int channel = map->rawValue().toInt();
        for (const char* format : { "RC%1_MIN", "RC%1_MAX", "RC%1_TRIM" }) {
            if (Fact* const fact = _parameter(QString::fromLatin1(format).arg(channel))) {
                connect(fact, &Fact::valueChanged, this, &APMRadioComponent::_triggerChanged);
                _triggerFacts.append(fact);
            }
        }
    }
}

void APMRadioComponent::_triggerChanged()
{
    emit setupCompleteChanged();
    _connectSetupTriggers();
}

bool APMRadioComponent::setupComplete() const
{
    // Untouched defaults on every stick channel mean the transmitter was never calibrated.
    for (const QString& mapParam : _mapParams) {
        Fact* const map = _parameter(mapParam);
        // One absent mapping, or one below 1, makes the setup incomplete whatever the calibration
        // holds.
        if (!map || map->rawValue().toInt() < 1) {
            return false;
        }
    }
    for (const QString& mapParam : _mapParams) {
        // Dereferenced without a check because the loop above has already returned if one of these
        // facts was missing.
        const int channel = _parameter(mapParam)->rawValue().toInt();
        Fact* const min = _parameter(QStringLiteral("RC%1_MIN").arg(channel));
        Fact* const max = _parameter(QStringLiteral("RC%1_MAX").arg(channel));
        Fact* const trim = _parameter(QStringLiteral("RC%1_TRIM").arg(channel));
        if (!min || !max || !trim) {
            continue;
        }
        // A single differing value settles it: 1100/1900/1520 on one channel counts as calibrated
        // even if the other three are untouched.
        if (min->rawValue().toInt() != untouchedMin || max->rawValue().toInt() != untouchedMax
            || trim->rawValue().toInt() != untouchedTrim) {
            return true;
        }
    }
    return false;
}
