/*
 * Chooses the safety texts and pages from the vehicle's MAVLink type and hands them to the base
 * class once, at construction.
 */
#include "APMSafetyComponent.h"

#include "Vehicle.h"

namespace {

constexpr int mavTypeSubmarine = 12;

// Fixed wing, quadrotor, coaxial, helicopter, ground rover, hexa-, octo- and tricopter.
bool hasSafetyPage(int mavType)
{
    // Type 12, the submarine, falls in the gap between 10 and 13; _texts has dealt with it before
    // this test is reached.
    return (mavType >= 1 && mavType <= 4) || mavType == 10 || (mavType >= 13 && mavType <= 15);
}

} // namespace

APMSafetyComponent::APMSafetyComponent(Vehicle* vehicle, AutoPilotPlugin* autopilot, QObject* parent)
    : ConfigOnlyComponent(vehicle, autopilot, _texts(vehicle), parent)
{
}

// Static because its result is an argument of the base constructor, so it runs before the base
// part of the object exists.
ConfigOnlyComponent::Texts APMSafetyComponent::_texts(const Vehicle* vehicle)
{
    // A null vehicle becomes type 0, which hasSafetyPage rejects, so it ends on the not-supported
    // page.
    const int mavType = vehicle ? vehicle->vehicleType() : 0;
    Texts texts;
    texts.name = tr("Safety");
    texts.iconResource = QStringLiteral("/qmlimages/SafetyComponentIcon.png");
    texts.known = AutoPilotPlugin::KnownSafetyVehicleComponent;
    texts.allowSetupWhileArmed = true;
    texts.allowSetupWhileFlying = true;
    if (mavType == mavTypeSubmarine) {
        texts.description = tr("Safety Setup is used to setup failsafe actions, leak detection, and arming checks.");
        texts.setupSource = QStringLiteral("qrc:/qml/APMSafetyComponentSub.qml");
        texts.summaryQmlSource = QStringLiteral("qrc:/qml/APMSafetyComponentSummarySub.qml");
        return texts;
    }
    texts.description = tr("Safety Setup is used to setup triggers for Return to Land as well as the settings for "
                           "Return to Land itself.");
    if (hasSafetyPage(mavType)) {
        texts.setupSource = QStringLiteral("qrc:/qml/APMSafetyComponent.qml");
        texts.summaryQmlSource = QStringLiteral("qrc:/qml/APMSafetyComponentSummary.qml");
    } else {
        texts.setupSource = QStringLiteral("qrc:/qml/APMNotSupported.qml");
        texts.summaryQmlSource = QStringLiteral("qrc:/qml/APMNotSupported.qml");
    }
    return texts;
}
