/*
 * Hands the fixed texts, icon and page addresses of the frame setup page to ConfigOnlyComponent,
 * and adds no behaviour of its own.
 */
#include "APMSubFrameComponent.h"

// The braced values are matched by position: name, description, icon, page, summary page.
// APMTuningComponent passes three more after these, which keep their defaults here.
APMSubFrameComponent::APMSubFrameComponent(Vehicle* vehicle, AutoPilotPlugin* autopilot, QObject* parent)
    : ConfigOnlyComponent(vehicle, autopilot,
        { tr("Frame"),
            tr("Frame setup allows you to choose your vehicle's motor configuration. Install <b>clockwise</b><br>"
               "propellers on the <b>green thrusters</b> and <b>counter-clockwise</b> propellers on the <b>blue "
               "thrusters</b><br>(or vice-versa). The flight controller will need to be rebooted to apply "
               "changes.<br>When selecting a frame, you can choose to load the default parameter set for that frame "
               "configuration if available."),
            QStringLiteral("/qmlimages/SubFrameComponentIcon.png"), QStringLiteral("qrc:/qml/APMSubFrameComponent.qml"),
            QStringLiteral("qrc:/qml/APMSubFrameComponentSummary.qml") },
        parent)
{
}
