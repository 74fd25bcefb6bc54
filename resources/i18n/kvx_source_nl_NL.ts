<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="nl_NL">
<context>
    <name>ADSBServerSettings</name>
    <message>
        <location filename="../../qml/Korvane/AppSettings/pages/ADSBServerSettings.qml" line="+15"/>
        <source>ADSB Server</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Aircraft traffic from an SBS server</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ADSBTCPLink</name>
    <message>
        <location filename="../../src/telemetry/ADSBTCPLink.cpp" line="+93"/>
        <source>No ADSB server host given</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ADSBVehicleManager</name>
    <message>
        <location filename="../../src/telemetry/ADSBVehicleManager.cpp" line="+151"/>
        <source>ADSB Server Error: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>ADSB has been disabled</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>APMAirframeComponent</name>
    <message>
        <location filename="../../qml/Korvane/VehicleSetup/pages/APM/APMAirframeComponent.qml" line="+47"/>
        <source>Choose the frame class of your vehicle, then its frame type where the class has several. Reboot the vehicle afterwards for the new frame to take effect.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Frame parameter file:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>file name in Tools/Frame_params</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Load</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../src/AutoPilotPlugins/APM/APMAirframeComponent.cpp" line="+15"/>
        <source>Frame</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Frame Setup is used to select the airframe which matches your vehicle.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>APMAirframeComponentController</name>
    <message>
        <location filename="../../src/AutoPilotPlugins/APM/APMAirframeComponentController.cpp" line="+108"/>
        <location line="+23"/>
        <source>Param file github json download failed: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-23"/>
        <source>invalid server address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+48"/>
        <location line="+15"/>
        <source>Param file download failed: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-15"/>
        <source>the file&apos;s address is not on the frame parameter server</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+43"/>
        <source>%1: not a parameter line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>%1: the vehicle has no such parameter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>%1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>not a value of the parameter</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>APMAirframeComponentSummary</name>
    <message>
        <location filename="../../qml/Korvane/VehicleSetup/pages/APM/APMAirframeComponentSummary.qml" line="+6"/>
        <source>Frame class</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Frame type</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>APMBatteryIndicator</name>
    <message>
        <location filename="../../qml/APM/Indicators/APMBatteryIndicator.qml" line="+40"/>
        <source>Low Voltage Failsafe</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Critical Voltage Failsafe</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Action</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Voltage</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Remaining capacity</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>APMCameraComponent</name>
    <message>
        <location filename="../../src/AutoPilotPlugins/APM/APMCameraComponent.cpp" line="+7"/>
        <source>Camera</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Camera setup is used to adjust camera and gimbal settings.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>APMFailsafeSlider</name>
    <message>
        <location filename="../../qml/APM/Indicators/APMFailsafeSlider.qml" line="+27"/>
        <source>%1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>- disabled</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>APMFirmwarePlugin</name>
    <message>
        <location filename="../../src/FirmwarePlugin/APM/APMFirmwarePlugin.cpp" line="+86"/>
        <source>Guided</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>RTL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Smart RTL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Auto</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+117"/>
        <source>Error during Solo video link setup: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+72"/>
        <source>Unknown</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+93"/>
        <source>Vehicle does not support guided takeoff</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Unable to takeoff, vehicle position not known.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Unable to takeoff: Vehicle failed to change to Guided mode.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Unable to takeoff: Vehicle failed to arm.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+92"/>
        <source>Unable to change altitude, vehicle altitude not known.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Unable to pause vehicle.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+53"/>
        <location line="+7"/>
        <source>Unable to start mission: Vehicle failed to change to Auto mode.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Unable to start mission: Vehicle failed to change to Guided mode.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Unable to start mission: Vehicle failed to arm.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>APMFlightModeIndicator</name>
    <message>
        <location filename="../../qml/APM/Indicators/APMFlightModeIndicator.qml" line="+26"/>
        <source>Return to Launch</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Return At</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Current alttiude</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Specified altitude</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Altitude</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>APMFlightModesComponent</name>
    <message>
        <location filename="../../qml/Korvane/VehicleSetup/pages/APM/APMFlightModesComponent.qml" line="+45"/>
        <source>Flight mode channel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Simple mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+30"/>
        <source>Flight Mode %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Simple</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Super-Simple</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Switch Options</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Channel %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../src/AutoPilotPlugins/APM/APMFlightModesComponent.cpp" line="+5"/>
        <source>Flight Modes</source>
        <translation type="unfinished">Vliegmodi</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Flight Modes Setup is used to configure the transmitter switches associated with Flight Modes.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>APMFlightModesComponentController</name>
    <message>
        <location filename="../../src/AutoPilotPlugins/APM/APMFlightModesComponentController.cpp" line="+45"/>
        <source>Off</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Simple</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Super-Simple</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Custom</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>APMFlightModesComponentSummary</name>
    <message>
        <location filename="../../qml/Korvane/VehicleSetup/pages/APM/APMFlightModesComponentSummary.qml" line="+12"/>
        <source>Flight mode channel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Flight Mode 1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Flight Mode 2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Flight Mode 3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Flight Mode 4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Flight Mode 5</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Flight Mode 6</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>APMFollowComponent</name>
    <message>
        <location filename="../../qml/Korvane/VehicleSetup/pages/APM/APMFollowComponent.qml" line="+72"/>
        <source>Where the vehicle keeps itself when it follows the ground station: the direction from the ground station (degrees from north) and the distance.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Where the vehicle keeps itself when it follows the ground station: the direction from the ground station (degrees from north), the distance and the height above the launch position.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Angle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Distance</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Height</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+15"/>
        <source>This vehicle has no follow offset parameters.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>APMHeliComponent</name>
    <message>
        <location filename="../../src/AutoPilotPlugins/APM/APMHeliComponent.cpp" line="+5"/>
        <source>Heli</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Heli Setup is used to setup parameters which are specific to a helicopter.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>APMLightsComponent</name>
    <message>
        <location filename="../../src/AutoPilotPlugins/APM/APMLightsComponent.cpp" line="+5"/>
        <source>Lights</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Lights setup is used to adjust light output channels.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>APMLightsComponentSummary</name>
    <message>
        <location filename="../../qml/Korvane/VehicleSetup/pages/APM/APMLightsComponentSummary.qml" line="+6"/>
        <source>Brightness steps</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>APMMainStatusIndicatorContentItem</name>
    <message>
        <location filename="../../qml/APM/Indicators/APMMainStatusIndicatorContentItem.qml" line="+37"/>
        <source>Ground Control Data Link Failsafe</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Action</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Timeout</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Failsafe Options</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>APMMotorComponent</name>
    <message>
        <location filename="../../qml/Korvane/VehicleSetup/pages/APM/APMMotorComponent.qml" line="+74"/>
        <source>Asking the vehicle to run motor %1 at %2 % for %3 s...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>not now</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>denied</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>not supported</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+13"/>
        <source>No answer from the vehicle: motor %1 may not have run.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The previous motor test is still waiting for the vehicle&apos;s answer.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The motor test of motor %1 was not sent.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Motor %1 runs at %2 % for %3 s.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The vehicle refused to run motor %1 (%2).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+27"/>
        <source>Motor Test</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>WARNING: remove all propellers before testing. The motor you choose spins at the throttle set below until the time runs out.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>The propellers are removed: enable the motor test</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Throttle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+12"/>
        <source>%1 %</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Duration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+12"/>
        <source>%1 s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Motor %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+18"/>
        <source>This vehicle reports no motor outputs to test.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>APMNotSupported</name>
    <message>
        <location filename="../../qml/Korvane/VehicleSetup/pages/APM/APMNotSupported.qml" line="+11"/>
        <source>This feature is not supported by this vehicle type.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>APMOrientationSide</name>
    <message>
        <location filename="../../qml/Korvane/VehicleSetup/pages/APM/APMOrientationSide.qml" line="+32"/>
        <source>(hold still)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>(done)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>APMParameterChangesDialog</name>
    <message>
        <location filename="../../qml/Korvane/VehicleSetup/pages/APM/APMParameterChangesDialog.qml" line="+19"/>
        <source>Load frame parameters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The following parameters will be changed:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The file changes no parameter of this vehicle.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+24"/>
        <source>%1: %2 → %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Not loaded: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>APMParameterPage</name>
    <message>
        <location filename="../../qml/Korvane/VehicleSetup/pages/APM/APMParameterPage.qml" line="+31"/>
        <source>Voltage multiplier</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Amps per volt</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Required arming voltage</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Motor spin when armed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Motor spin minimum</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Motor spin maximum</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Output PWM type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>PWM output minimum</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>PWM output maximum</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Thrust curve expo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Fence action</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Circular fence radius</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Leak failsafe action</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Pilot input failsafe action</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Pilot input failsafe timeout</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Internal pressure failsafe action</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Internal pressure maximum</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Internal temperature failsafe action</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Internal temperature maximum</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Joystick default gain</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Joystick maximum gain</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Joystick minimum gain</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Light brightness steps</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Collective hover position</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Collective pitch maximum</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Collective pitch minimum</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Flybar mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Rotor speed control mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Rotor ramp time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Rotor run-up time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Rotor speed setpoint</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Swashplate type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Tail type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Output %1 function</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+35"/>
        <source>This vehicle has none of the parameters this page sets (%1), so there is nothing to set up here. Its firmware may not support this feature or may name it differently.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Not on this vehicle: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>APMParameterSummary</name>
    <message>
        <location filename="../../qml/Korvane/VehicleSetup/pages/APM/APMParameterSummary.qml" line="+48"/>
        <source>None</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>APMPowerComponent</name>
    <message>
        <location filename="../../src/AutoPilotPlugins/APM/APMPowerComponent.cpp" line="+5"/>
        <source>Power</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>The Power Component is used to setup battery parameters.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../qml/Korvane/VehicleSetup/pages/APM/APMPowerComponent.qml" line="+16"/>
        <location line="+1"/>
        <source>Measured: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>APMPowerComponentSummary</name>
    <message>
        <location filename="../../qml/Korvane/VehicleSetup/pages/APM/APMPowerComponentSummary.qml" line="+6"/>
        <source>Battery monitor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Battery capacity</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Low action</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>APMRadioComponent</name>
    <message>
        <location filename="../../src/AutoPilotPlugins/APM/APMRadioComponent.cpp" line="+15"/>
        <source>Radio</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+14"/>
        <source>The Radio Component is used to setup which channels on your RC Transmitter you will use for each vehicle control such as Roll, Pitch, Yaw and Throttle. It also allows you to assign switches and dials to the various flight modes. Prior to flight you must also calibrate the extents for all of your channels.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>APMRadioComponentSummary</name>
    <message>
        <location filename="../../qml/Korvane/VehicleSetup/pages/APM/APMRadioComponentSummary.qml" line="+6"/>
        <source>Roll</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Pitch</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Yaw</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Throttle</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>APMRemoteSupportComponent</name>
    <message>
        <location filename="../../qml/Korvane/VehicleSetup/pages/APM/APMRemoteSupportComponent.qml" line="+28"/>
        <source>Host name:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Connect</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Forwarding traffic: Mavlink traffic will keep being forwarded until application restarts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../src/AutoPilotPlugins/APM/APMRemoteSupportComponent.cpp" line="+5"/>
        <source>Remote Support</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>On this menu you can forward mavlink telemetry to an ardupilot support engineer.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>APMSafetyComponent</name>
    <message>
        <location filename="../../src/AutoPilotPlugins/APM/APMSafetyComponent.cpp" line="+26"/>
        <source>Safety</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Safety Setup is used to setup failsafe actions, leak detection, and arming checks.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Safety Setup is used to setup triggers for Return to Land as well as the settings for Return to Land itself.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>APMSafetyComponentSummary</name>
    <message>
        <location filename="../../qml/Korvane/VehicleSetup/pages/APM/APMSafetyComponentSummary.qml" line="+6"/>
        <source>Throttle failsafe</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>GCS failsafe</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>RTL altitude</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Arming checks</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>APMSafetyComponentSummarySub</name>
    <message>
        <location filename="../../qml/Korvane/VehicleSetup/pages/APM/APMSafetyComponentSummarySub.qml" line="+6"/>
        <source>Leak failsafe</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Pressure failsafe</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>GCS failsafe</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Arming checks</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>APMSensorOrientations</name>
    <message>
        <location filename="../../qml/Korvane/VehicleSetup/pages/APM/APMSensorOrientations.qml" line="+49"/>
        <source>Board orientation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Compass %1 orientation (external)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Compass %1 orientation</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>APMSensorsComponent</name>
    <message>
        <location filename="../../qml/Korvane/VehicleSetup/pages/APM/APMSensorsComponent.qml" line="+60"/>
        <source>Compass %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Accelerometer %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Barometer %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+22"/>
        <source>Accelerometer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Compass</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Compass (known heading)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Level Horizon</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Gyro</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Baro/Airspeed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Pressure</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>CompassMot</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Highlighted sensors need calibration.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Sensor devices</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+44"/>
        <source>WARNING: You are connected to the vehicle over WiFi or a network link. Calibration over such links is unreliable: use a USB connection if you can.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Next</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Waiting for cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Cancel</source>
        <translation type="unfinished">Annuleren</translation>
    </message>
    <message>
        <location line="+28"/>
        <source>Compass %1: calibrated, fitness %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Compass %1: below the quality threshold, fitness %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+22"/>
        <source>Level</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Left side</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Right side</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Nose down</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Nose up</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Upside down</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Choose a sensor to calibrate on the left.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Calibrate Accelerometer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Check the orientations below, then hold the vehicle still. The full calibration asks for six orientations in turn; the simple one only needs the vehicle level.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Full (six orientations)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Simple (level only)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Calibrate Compass</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Check the orientations below. The calibration then asks you to rotate the vehicle around all its axes.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+19"/>
        <source>not known</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Compass calibration with a known heading</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Point the vehicle&apos;s nose north and tell where it is.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The position entered below</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Latitude</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Longitude</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>The map&apos;s centre (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>The ground station&apos;s position (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../src/AutoPilotPlugins/APM/APMSensorsComponent.cpp" line="+27"/>
        <source>Sensors</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Sensors Setup is used to calibrate the sensors within your vehicle.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>APMSensorsComponentController</name>
    <message>
        <location filename="../../src/AutoPilotPlugins/APM/APMSensorsComponentController.cpp" line="+193"/>
        <source>Hold still in the current orientation and press Next when ready</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Requesting gyro calibration...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Hold the vehicle in its level flight position.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Requesting pressure calibration...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Raise the throttle slowly to between 50% ~ 75% (the props will spin!) for 5 ~ 10 seconds.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Quickly bring the throttle back down to zero</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Press the Next button to complete the calibration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+100"/>
        <source>Rotate the vehicle randomly around all axes until the progress bar fills all the way to the right .</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+27"/>
        <location line="+12"/>
        <location line="+214"/>
        <source>Failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-217"/>
        <location line="+212"/>
        <source>Successfully completed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-144"/>
        <source>Calibration complete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Calibration failed. Calibration log will be displayed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+130"/>
        <source>In progress</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+47"/>
        <source>Compass %1 calibration complete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Compass %1 calibration below quality threshold</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Continue rotating...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+13"/>
        <source>All compasses calibrated successfully</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>YOU MUST REBOOT YOUR VEHICLE NOW FOR NEW SETTINGS TO TAKE AFFECT</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Compass calibration failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>YOU MUST REBOOT YOUR VEHICLE NOW AND RETRY COMPASS CALIBRATION PRIOR TO FLIGHT</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>APMSensorsComponentSummary</name>
    <message>
        <location filename="../../qml/Korvane/VehicleSetup/pages/APM/APMSensorsComponentSummary.qml" line="+20"/>
        <source>Compass</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+2"/>
        <source>Setup required</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-2"/>
        <location line="+2"/>
        <source>Ready</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-1"/>
        <source>Accelerometer</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>APMSubFrameComponent</name>
    <message>
        <location filename="../../qml/Korvane/VehicleSetup/pages/APM/APMSubFrameComponent.qml" line="+50"/>
        <source>This vehicle does not report its frame configuration (FRAME_CONFIG).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+29"/>
        <source>Frame default parameters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Load the default parameters of this frame (%1)?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../src/AutoPilotPlugins/APM/APMSubFrameComponent.cpp" line="+5"/>
        <source>Frame</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Frame setup allows you to choose your vehicle&apos;s motor configuration. Install &lt;b&gt;clockwise&lt;/b&gt;&lt;br&gt;propellers on the &lt;b&gt;green thrusters&lt;/b&gt; and &lt;b&gt;counter-clockwise&lt;/b&gt; propellers on the &lt;b&gt;blue thrusters&lt;/b&gt;&lt;br&gt;(or vice-versa). The flight controller will need to be rebooted to apply changes.&lt;br&gt;When selecting a frame, you can choose to load the default parameter set for that frame configuration if available.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>APMSubFrameComponentSummary</name>
    <message>
        <location filename="../../qml/Korvane/VehicleSetup/pages/APM/APMSubFrameComponentSummary.qml" line="+6"/>
        <source>Frame</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>APMSubMotorComponent</name>
    <message>
        <location filename="../../qml/Korvane/VehicleSetup/pages/APM/APMSubMotorComponent.qml" line="+35"/>
        <source>Keep the vehicle in the water with nothing near the thrusters. The vehicle runs each thruster in turn and reports those that spin the wrong way.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Auto-Detect Directions</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>APMSupportForwardingIndicator</name>
    <message>
        <location filename="../../qml/toolbar/APMSupportForwardingIndicator.qml" line="+33"/>
        <source>Mavlink traffic is being forwarded to a support server</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Server name:</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>APMTuningComponent</name>
    <message>
        <location filename="../../src/AutoPilotPlugins/APM/APMTuningComponent.cpp" line="+7"/>
        <source>Tuning</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Tuning Setup is used to tune the flight characteristics of the Vehicle.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ActuatorAction</name>
    <message>
        <location filename="../../src/actuators/ActuatorActionConfig.cpp" line="+11"/>
        <source>Beep</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>3D mode: On</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>3D mode: Off</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Set Spin Direction 1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Set Spin Direction 2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ActuatorActions::Action</name>
    <message>
        <location filename="../../src/actuators/ActuatorAction.cpp" line="+50"/>
        <source>Actuator action command failed</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ActuatorAxisPreset</name>
    <message>
        <location filename="../../src/actuators/MixerChannelConfigInstanceVirtualAxis.cpp" line="+25"/>
        <source>Custom</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Upwards</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Downwards</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Forwards</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Backwards</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Leftwards</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Rightwards</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../src/actuators/Mixers.cpp" line="+160"/>
        <source>Axis</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ActuatorComponent</name>
    <message>
        <location filename="../../qml/Korvane/VehicleSetup/pages/ActuatorComponent.qml" line="+88"/>
        <source>Motor Order Identification and Assignment</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+25"/>
        <source>Geometry</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+84"/>
        <source>Actuator Testing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+25"/>
        <source>Configure some outputs in order to test them.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Careful: Actuator sliders are enabled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Propellers are removed - Enable sliders</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+101"/>
        <source>Actuator Outputs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>One or more actuator still needs to be assigned to an output.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+51"/>
        <source>Identify &amp; Assign Motors</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Spin Motor Again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Abort</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../src/AutoPilotPlugins/PX4/ActuatorComponent.cpp" line="+24"/>
        <source>Actuators</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ActuatorFact</name>
    <message>
        <location filename="../../qml/Korvane/VehicleSetup/pages/ActuatorFact.qml" line="+31"/>
        <source>(Param not available)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ActuatorTesting::ActuatorTest</name>
    <message>
        <location filename="../../src/actuators/ActuatorTest.cpp" line="+90"/>
        <source>All Motors</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+226"/>
        <source>Actuator test command temporarily rejected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Actuator test command denied</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Actuator test command not supported</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Actuator test command failed</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AirframeComponent</name>
    <message>
        <location filename="../../qml/Korvane/VehicleSetup/pages/AirframeComponent.qml" line="+49"/>
        <source>Your vehicle is using a custom airframe configuration.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>This configuration can only be modified through the Parameter Editor.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>If you want to reset your airframe configuration and select a standard configuration, click &apos;Reset&apos; below.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Reset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+15"/>
        <source>You&apos;ve connected a %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Airframe is not set.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Apply and Restart</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+29"/>
        <source>Reset airframe</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The vehicle&apos;s custom airframe configuration will be cleared (SYS_AUTOSTART is set to 0), so that a standard airframe can be selected. Continue?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Apply new airframe</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Clicking Apply will save the changes you have made to your airframe configuration.

All vehicle parameters other than Radio Calibration will be reset.

Your vehicle will also be restarted in order to complete the process.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../src/AutoPilotPlugins/PX4/AirframeComponent.cpp" line="+16"/>
        <source>Airframe</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Airframe Setup is used to select the airframe that matches your vehicle. This will in turn set up the various tuning values for flight parameters.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AirframeComponentController</name>
    <message>
        <location filename="../../src/AutoPilotPlugins/PX4/AirframeComponentController.cpp" line="+146"/>
        <source>You cannot change airframe configuration while connected to multiple vehicles.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+42"/>
        <source>The vehicle did not confirm the new airframe. Check the connection and apply the airframe again.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AirframeComponentSummary</name>
    <message>
        <location filename="../../qml/Korvane/VehicleSetup/pages/AirframeComponentSummary.qml" line="+22"/>
        <source>Airframe type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Setup required</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Vehicle</source>
        <translation type="unfinished">Voertuig</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Autostart ID</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AnalyzeView</name>
    <message>
        <location filename="../../qml/Korvane/AnalyzeView/AnalyzeView.qml" line="+76"/>
        <source>Analyze</source>
        <translation type="unfinished">Analyseren</translation>
    </message>
</context>
<context>
    <name>AppLogModel</name>
    <message>
        <location filename="../../src/core/AppLogModel.cpp" line="+114"/>
        <source>Open console log output file failed %1 : %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AppMessages</name>
    <message>
        <location filename="../../qml/Korvane/Controls/AppMessages.qml" line="+79"/>
        <source>Save App Log</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>GStreamer Debug Level</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Set Logging</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Show Latest</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Select log save file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Log files (*.txt)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>All Files (*)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AppSettings</name>
    <message>
        <location filename="../../qml/Korvane/AppSettings/AppSettings.qml" line="+32"/>
        <source>General</source>
        <translation>Algemeen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Fly View</source>
        <translation>Vliegweergave</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Plan View</source>
        <translation>Planweergave</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Video</source>
        <translation>Video</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Telemetry</source>
        <translation>Telemetrie</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>ADSB Server</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Comm Links</source>
        <translation>Verbindingen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Maps</source>
        <translation>Kaarten</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../../qml/toolbar/RemoteIDIndicator.qml" line="+66"/>
        <source>Remote ID</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>PX4 Log Transfer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+86"/>
        <source>Console</source>
        <translation>Console</translation>
    </message>
    <message>
        <location line="-45"/>
        <source>Application Settings</source>
        <translation>Programma-instellingen</translation>
    </message>
    <message>
        <location filename="../../src/settings/AppSettings.cpp" line="+473"/>
        <source> (Partial)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source> (Test Only)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ArduCopterFirmwarePlugin</name>
    <message>
        <location filename="../../src/FirmwarePlugin/APM/ArduCopterFirmwarePlugin.cpp" line="+44"/>
        <source>Stabilize</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Acro</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Altitude Hold</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Auto</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Guided</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Loiter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>RTL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Circle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Land</source>
        <translation type="unfinished">Landen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Drift</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Sport</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Flip</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Autotune</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Position Hold</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Brake</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Throw</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Avoid ADSB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Guided No GPS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Smart RTL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Flow Hold</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Follow</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>ZigZag</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>SystemID</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>AutoRotate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>AutoRTL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Turtle</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ArduPlaneFirmwarePlugin</name>
    <message>
        <location filename="../../src/FirmwarePlugin/APM/ArduPlaneFirmwarePlugin.cpp" line="+29"/>
        <source>Loiter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Stabilize</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Manual</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Circle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Training</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Acro</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>FBW A</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>FBW B</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Cruise</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Autotune</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Auto</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>RTL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Takeoff</source>
        <translation type="unfinished">Opstijgen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Avoid ADSB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Guided</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Initializing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>QuadPlane Stabilize</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>QuadPlane Hover</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>QuadPlane Loiter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>QuadPlane Land</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>QuadPlane RTL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>QuadPlane AutoTune</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>QuadPlane Acro</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Thermal</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Loiter to QLand</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Autoland</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ArduRoverFirmwarePlugin</name>
    <message>
        <location filename="../../src/FirmwarePlugin/APM/ArduRoverFirmwarePlugin.cpp" line="+32"/>
        <source>Hold</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Follow</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Manual</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Acro</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Learning</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Steering</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Loiter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Simple</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Dock</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Circle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Auto</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>RTL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Smart RTL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Guided</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Initializing</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ArduSubFirmwarePlugin</name>
    <message>
        <location filename="../../src/FirmwarePlugin/APM/ArduSubFirmwarePlugin.cpp" line="+79"/>
        <source>Motor Detection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Stabilize</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Position Hold</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Manual</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Acro</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Depth Hold</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Auto</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Guided</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Circle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Surface</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Surftrak</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Depth</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Dive Time</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ArmedIndicator</name>
    <message>
        <location filename="../../qml/toolbar/ArmedIndicator.qml" line="+15"/>
        <source>Armed</source>
        <translation>Gewapend</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Disarmed</source>
        <translation>Ontwapend</translation>
    </message>
</context>
<context>
    <name>AudioOutput</name>
    <message>
        <location filename="../../src/core/audio/AudioOutput.cpp" line="+169"/>
        <source>%1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AutoPilotPlugin</name>
    <message>
        <location filename="../../src/AutoPilotPlugins/AutoPilotPlugin.cpp" line="+69"/>
        <source>One or more vehicle components require setup prior to flight.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Autotune</name>
    <message>
        <location filename="../../src/telemetry/Autotune.cpp" line="+21"/>
        <source>Autotune: Not performed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Autotune: In progress</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+27"/>
        <source>Autotune: Ack error %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Autotune: Failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Autotune: initializing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Autotune: roll</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Autotune: pitch</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Autotune: yaw</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Wait for disarm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Land and disarm the vehicle in order to apply the parameters.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Autotune: in progress</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Autotune: Success</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Autotune successful.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Autotune: Unknown error</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AutotuneControl</name>
    <message>
        <location filename="../../qml/Korvane/VehicleSetup/pages/AutotuneControl.qml" line="+40"/>
        <source>AutoTune</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <location line="+61"/>
        <source>Start AutoTune</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-7"/>
        <source>AutoTune can be started while the vehicle is flying.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>The vehicle will fly tuning manoeuvres on each axis in turn. Keep it in a clear area, at a safe height, and be ready to take over. Land and disarm when it is done to keep the new gains.

Start AutoTune now?</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AxisMonitor</name>
    <message>
        <location filename="../../qml/Korvane/VehicleSetup/pages/AxisMonitor.qml" line="+56"/>
        <source>Not Mapped</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>BatteryIndicator</name>
    <message>
        <location filename="../../qml/Korvane/Controls/BatteryIndicator.qml" line="+127"/>
        <source>Battery Status</source>
        <translation>Accustatus</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>The vehicle sends no BATTERY_STATUS, so no battery is shown here.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>No battery reported</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Battery %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Battery</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Remaining</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Voltage</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Consumed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Value</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Threshold 1 (%)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Threshold 2 (%)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+21"/>
        <source>Configure</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>BlankPlanCreator</name>
    <message>
        <location filename="../../src/planning/BlankPlanCreator.cpp" line="+7"/>
        <source>Empty Plan</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>BluetoothConfiguration</name>
    <message>
        <location filename="../../src/comms/BluetoothConfiguration.cpp" line="+121"/>
        <source>Bluetooth Link Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Bluetooth Not Available</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>BluetoothLink</name>
    <message>
        <location filename="../../src/comms/BluetoothLink.cpp" line="+97"/>
        <source>Bluetooth Link Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Link %1: (Device: %2) %3</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>BluetoothSettings</name>
    <message>
        <location filename="../../qml/BluetoothSettings.qml" line="+19"/>
        <source>Device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Bluetooth Devices</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Scan</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Stop</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>BluetoothWorker</name>
    <message>
        <location filename="../../src/comms/BluetoothWorker.cpp" line="+98"/>
        <source>Socket is not connected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Socket is not Writable</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Bootloader</name>
    <message>
        <location filename="../../src/firmware-upgrade/Bootloader.cpp" line="+56"/>
        <source>Open failed on port %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Write failed: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Incorrect number of bytes returned for write: actual(%1) expected(%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+14"/>
        <location line="+11"/>
        <source>Read failed: error: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-7"/>
        <source>Timeout waiting for bytes to be available</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Get Command Response: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Invalid sync response: 0x%1 0x%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>This board is using a microcontroller with faulty silicon and an incorrect configuration and should be put out of service.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Unknown response code</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Command failed: 0x%1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Send Command: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Sync: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+21"/>
        <source>Get Device: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+47"/>
        <source>Get Board Info: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Found unsupported bootloader version: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+40"/>
        <source>Get Board Id: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Unable to put radio into command mode +++</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Radio did not respond to command mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Radio did not respond to ATI2 command</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Radio did not return board id</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Unable to reboot radio (ready read)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Erase failed: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+36"/>
        <source>Unable to open firmware file %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Firmware file read failed: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Unable to retrieve block from ihx: index %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Only %1 of %2 bytes of the image were handled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+13"/>
        <location line="+37"/>
        <source>Flash failed: %1 at address 0x%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-3"/>
        <source>Unable to set flash start address: 0x%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+24"/>
        <source>Compare failed: expected(0x%1) actual(0x%2) at address: 0x%3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+29"/>
        <source>Unable to set read start address: 0x%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <location line="+15"/>
        <source>Read failed: %1 at address: 0x%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+19"/>
        <source>CRC mismatch: board(0x%1) file(0x%2)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CameraCalc</name>
    <message>
        <location filename="../../src/planning/items/CameraCalc.cpp" line="+126"/>
        <source>%1 must be a number greater than 0.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 must be a number, 0 or more.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 must be a number from 0 to 100 (percent).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1 The value %2 is kept.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Manual (no camera specs)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Custom Camera</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+278"/>
        <source>CameraCalc section version %1 not supported</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CameraCalcCamera</name>
    <message>
        <location filename="../../qml/Korvane/Controls/CameraCalcCamera.qml" line="+42"/>
        <source>Landscape</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Portrait</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Sensor width</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Sensor height</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Image width</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Image height</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Focal length</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Min trigger interval</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CameraCalcGrid</name>
    <message>
        <location filename="../../qml/Korvane/Controls/CameraCalcGrid.qml" line="+15"/>
        <source>Altitude</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Trigger Distance</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Spacing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Front Lap</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Side Lap</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+32"/>
        <source>Grnd Res</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CameraSettingsPanel</name>
    <message>
        <location filename="../../qml/Korvane/Video/CameraSettingsPanel.qml" line="+77"/>
        <source>Video Stream</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Thermal View Mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Off</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Blend</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Full</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Picture In Picture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Blend Opacity</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+70"/>
        <source>Photo Mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Single</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Time Lapse</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Photo Interval (seconds)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+43"/>
        <source>Reset Camera Defaults</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Reset...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Reset sent to the camera, waiting for its answer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The camera reset all its settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The camera refused the reset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Storage</source>
        <translation type="unfinished">Opslag</translation>
    </message>
    <message>
        <location line="+7"/>
        <location line="+26"/>
        <source>Format</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-9"/>
        <source>Confirm resetting all settings?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Confirm erasing all files?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Reset All Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Cancel</source>
        <translation type="unfinished">Annuleren</translation>
    </message>
</context>
<context>
    <name>CollisionPreventionSwitch</name>
    <message>
        <location filename="../../qml/Korvane/FlightDisplay/CollisionPreventionSwitch.qml" line="+39"/>
        <source>Collision prevention (%1 m)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CompInfoParam</name>
    <message>
        <location filename="../../src/metadata/CompInfoParam.cpp" line="+124"/>
        <source>Component %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+107"/>
        <source>Internal Error: Parameter MetaData major must be 1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ComplexMissionItem</name>
    <message>
        <location filename="../../src/planning/items/ComplexMissionItem.cpp" line="+41"/>
        <location line="+6"/>
        <source>This Pattern does not support Presets.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+26"/>
        <source>Preset name cannot be blank.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Preset name cannot include the &quot;/&quot; character.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+30"/>
        <source>%1 does not support loading this complex mission item type: %2:%3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+17"/>
        <source>&apos;%1&apos; is a built-in preset which cannot be deleted.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CorridorScanComplexItem</name>
    <message>
        <location filename="../../src/planning/items/CorridorScanComplexItem.cpp" line="+20"/>
        <location line="+78"/>
        <location line="+5"/>
        <source>Corridor Scan</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-32"/>
        <source>Corridor Scan: a width of %1 m would need more than %2 mission items. %3 m is kept.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+37"/>
        <source>C</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+103"/>
        <source>Corridor Scan: at a spacing of %1 m a width of %2 m would need more than %3 mission items. Only %4 transects are flown, covering %5 m of the width.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+99"/>
        <source>%1 complex item version %2 not supported</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CorridorScanEditor</name>
    <message>
        <location filename="../../qml/Korvane/PlanView/editors/CorridorScanEditor.qml" line="+17"/>
        <source>Drag the ends of the corridor&apos;s centre line on the map; &quot;+&quot; handles add corners.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Corridor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Width</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Turnaround dist</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Images in turnarounds</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ESP8266Component</name>
    <message>
        <location filename="../../qml/Korvane/VehicleSetup/pages/ESP8266Component.qml" line="+48"/>
        <source>ESP WiFi Bridge Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>WiFi Mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>WiFi Channel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>WiFi AP SSID</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>WiFi AP Password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>WiFi STA SSID</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>WiFi STA Password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>UART Baud Rate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Ground Station UDP Port</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>ESP WiFi Bridge Status</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Firmware Version</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Bridge Address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Bridge/Vehicle Link</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Bridge/Ground Link</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>%1 received, %2 sent, %3 lost</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>not available</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Reset Counters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Restore Defaults</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Restart WiFi Bridge</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../src/AutoPilotPlugins/Common/ESP8266Component.cpp" line="+5"/>
        <source>WiFi Bridge</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>The ESP8266 WiFi Bridge Component is used to setup the WiFi link.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ESP8266ComponentSummary</name>
    <message>
        <location filename="../../qml/Korvane/VehicleSetup/pages/ESP8266ComponentSummary.qml" line="+24"/>
        <source>Firmware Version</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>WiFi Mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>AP Mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Station Mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>WiFi Channel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>WiFi AP SSID</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>WiFi AP Password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>WiFi STA SSID</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>WiFi STA Password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>UART Baud Rate</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>EditPositionDialog</name>
    <message>
        <location filename="../../qml/Korvane/Controls/EditPositionDialog.qml" line="+19"/>
        <source>Edit Position</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+39"/>
        <source>Move</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Cancel</source>
        <translation type="unfinished">Annuleren</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Coordinate System</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <location line="+2"/>
        <source>Geographic</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-2"/>
        <location line="+2"/>
        <source>Universal Transverse Mercator</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-2"/>
        <location line="+2"/>
        <source>Military Grid Reference</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-1"/>
        <source>Vehicle Position</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Latitude</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Longitude</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Zone</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Hemisphere</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Easting</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Northing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>MGRS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Moves the item to the vehicle&apos;s current position.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FTPManager</name>
    <message>
        <location filename="../../src/metadata/FTPManager.cpp" line="+269"/>
        <source>Download failed: Error saving file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+52"/>
        <location line="+19"/>
        <location line="+6"/>
        <location line="+8"/>
        <location line="+63"/>
        <location line="+8"/>
        <location line="+15"/>
        <location line="+29"/>
        <location line="+20"/>
        <location line="+8"/>
        <location line="+55"/>
        <source>Download failed</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Fact</name>
    <message>
        <location filename="../../src/facts/Fact.cpp" line="+247"/>
        <source>Unknown: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+53"/>
        <source>Not value selected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+31"/>
        <source>true</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>false</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+181"/>
        <source>Internal error: Meta data pointer missing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Invalid number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Reboot vehicle for changes to take effect.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <location filename="../../src/settings/AppSettings.cpp" line="-298"/>
        <source>Restart application for changes to take effect.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FactMetaData</name>
    <message>
        <location filename="../../src/facts/FactMetaData.cpp" line="+554"/>
        <location line="+19"/>
        <source>Invalid number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-11"/>
        <location line="+28"/>
        <source>Value must be within %1 and %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FactTextField</name>
    <message>
        <location filename="../../qml/Korvane/FactControls/FactTextField.qml" line="+41"/>
        <source>Value Details</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FactValueGrid</name>
    <message>
        <location filename="../../src/qml-support/FactValueGrid.cpp" line="+19"/>
        <source>Default</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Small</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Medium</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Large</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+287"/>
        <source>Settings version %1 for %2 is not supported. Setup will be reset to defaults.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Load Settings</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FactValueSlider</name>
    <message>
        <location filename="../../qml/Korvane/FactControls/FactValueSlider.qml" line="+84"/>
        <source>Value Details</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FirmwareImage</name>
    <message>
        <location filename="../../src/firmware-upgrade/FirmwareImage.cpp" line="+113"/>
        <source>Unsupported file format</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Unabled to open firmware file %1, %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+12"/>
        <location line="+175"/>
        <source>Unable to open firmware file %1, error: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-169"/>
        <source>Supplied file is not a valid JSON document</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Firmware file missing required key: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Firmware file has invalid key: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>MAV_AUTOPILOT = %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+25"/>
        <source>Firmware file has invalid board id: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Downloaded firmware board id does not match hardware board id: %1 != %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <location line="+176"/>
        <source>Image size of %1 is too large for board flash size %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-172"/>
        <location line="+39"/>
        <source>Firmware file has invalid decompressed size for %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-22"/>
        <source>Unable to open decompressed file %1 for writing, error: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Write failed for decompressed image file, error: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Firmware file missing %1 key</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Could not find compressed bytes for %1 in Firmware file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Firmware file has 0 length %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Size for decompressed %1 does not match stored size: Expected(%2) Actual(%3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Successfully decompressed %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Unable to open parameter meta data file %1 for writing, error: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Write failed for parameter meta data file, error: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Unable to open airframe meta data file %1 for writing, error: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Write failed for airframe meta data file, error: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+42"/>
        <location line="+7"/>
        <source>Incorrectly formatted .ihx file, line does not begin with :</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Incorrectly formatted line in .ihx file, line too short</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Checksum mismatch in .ihx file at address 0x%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Unsupported record type in file: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Record at address 0x%1 in .ihx file ends past the address space</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FirmwarePlugin</name>
    <message>
        <location filename="../../src/firmware/FirmwarePlugin.cpp" line="+43"/>
        <source>Guided mode not supported by Vehicle.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+440"/>
        <source>Vehicle is not running latest stable firmware! Running %1, latest stable is %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+40"/>
        <source>Not Supported</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../src/FirmwarePlugin/FirmwareCommandSender.cpp" line="+90"/>
        <source>Vehicle does not support guided rotate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Unable to change heading, vehicle position not known.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FirmwareSelectDialog</name>
    <message>
        <location filename="../../qml/FirmwareSelectDialog.qml" line="+30"/>
        <source>Firmware Setup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+34"/>
        <source>Choose the build to flash.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Detected board: %1. Choose the firmware to flash.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+18"/>
        <source>PX4 Pro %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>PX4 Pro</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+12"/>
        <source>ArduPilot</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Operating system</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Vehicle type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Firmware</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Downloading the list of available firmwares...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The list of ArduPilot firmwares could not be fetched. A firmware file on this computer can still be flashed: tick &quot;Advanced settings&quot; and choose &quot;Custom firmware file...&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>No firmware was found for the current selection.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Advanced settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Standard Version (stable)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Beta Testing (beta)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Developer Build (master)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Custom firmware file...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>OK</source>
        <translation type="unfinished">OK</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Cancel</source>
        <translation type="unfinished">Annuleren</translation>
    </message>
</context>
<context>
    <name>FirmwareUpgrade</name>
    <message>
        <location filename="../../qml/FirmwareUpgrade.qml" line="+19"/>
        <source>Firmware</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Firmware Setup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Talvenko can upgrade the firmware on Pixhawk devices and SiK Radios. All Talvenko connections to vehicles must be disconnected prior to firmware upgrade.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Plug in your device via USB to start the firmware upgrade.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>All Talvenko connections to vehicles must be disconnected prior to firmware upgrade. Please unplug your Pixhawk and/or Radio from USB.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+34"/>
        <source>Found device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Multiple devices detected! Remove all detected devices to perform the firmware upgrade.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Detected:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>If you are still having problems, make sure the board is plugged into a USB port on your computer directly, not through a hub or extension cable.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+40"/>
        <source>The firmware lists could not be fetched (is the computer offline?). A firmware file on this computer can still be flashed: plug in the board, tick &quot;Advanced settings&quot; and choose &quot;Custom firmware file...&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+51"/>
        <source>Select Firmware File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Firmware Files (*.px4 *.apj *.bin *.ihx)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>All Files (*)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Upgrade cancelled</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FirmwareUpgradeController</name>
    <message>
        <location filename="../../src/firmware-upgrade/FirmwareUpgradeController.cpp" line="+118"/>
        <source>Connect not allowed during Firmware Upgrade.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+55"/>
        <source>Connected to bootloader:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>  Version: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>  Board ID: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>  Flash size: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+85"/>
        <source>Custom firmware selected but no filename given.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Unable to find specified firmware for board type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>No firmware file selected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Firmware address refused, only https is allowed: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Downloading firmware...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source> From: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Firmware download could not be started</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Download complete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Image load failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Bootloader not found</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Image size of %1 is too large for board flash size %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+40"/>
        <source>Error: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Upgrade complete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Upgrade cancelled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../src/firmware-upgrade/FirmwareUpgradeControllerCatalogues.cpp" line="+400"/>
        <source>Choose board type</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FixedWingLandingComplexItem</name>
    <message>
        <location filename="../../src/planning/items/FixedWingLandingComplexItem.cpp" line="+28"/>
        <source>Fixed Wing Landing</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FlightModeIndicator</name>
    <message>
        <location filename="../../qml/Korvane/Controls/FlightModeIndicator.qml" line="+80"/>
        <source>Flight Modes</source>
        <translation>Vliegmodi</translation>
    </message>
    <message>
        <location line="+33"/>
        <source>Some Modes Hidden</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Configure</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Done</source>
        <translation>Klaar</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Edit</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FlightModesComponent</name>
    <message>
        <location filename="../../src/AutoPilotPlugins/PX4/FlightModesComponent.cpp" line="+19"/>
        <source>Flight Modes</source>
        <translation type="unfinished">Vliegmodi</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Flight Modes Setup is used to configure the transmitter switches associated with Flight Modes.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FlightModesComponentSummary</name>
    <message>
        <location filename="../../qml/Korvane/VehicleSetup/pages/FlightModesComponentSummary.qml" line="+5"/>
        <source>Mode switch</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Flight Mode 1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Flight Mode 2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Flight Mode 3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Flight Mode 4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Flight Mode 5</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Flight Mode 6</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FlyView</name>
    <message>
        <location filename="../../qml/Korvane/FlightDisplay/FlyView.qml" line="+280"/>
        <source>Altitude</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>E-Stop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Actions</source>
        <translation>Acties</translation>
    </message>
    <message>
        <location line="+81"/>
        <source>2D Map</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>3D View</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Center on Vehicle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+59"/>
        <source>Disconnect</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+30"/>
        <source>Go to location</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Orbit at location</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>ROI at location</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FlyViewSettings</name>
    <message>
        <location filename="../../qml/Korvane/AppSettings/pages/FlyViewSettings.qml" line="+18"/>
        <source>General</source>
        <translation type="unfinished">Algemeen</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Keep Map Centered On Vehicle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Show Telemetry Log Replay Status Bar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Show simple camera controls (DIGICAM_CONTROL)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Show obstacle distance overlay</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Update return to home position based on device location.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Guided Commands</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Minimum Altitude</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Maximum Altitude</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Go To Location Max Distance</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>3D View</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Enabled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+12"/>
        <source>3D Map File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Browse</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Average Building Level Height</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Vehicles Altitude Bias</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Select an OpenStreetMap file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>OpenStreetMap files (*.osm)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>All files (*)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>GPSIndicator</name>
    <message>
        <location filename="../../qml/Korvane/Controls/GPSIndicator.qml" line="+55"/>
        <source>RTK</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>GPSIndicatorPage</name>
    <message>
        <location filename="../../qml/Korvane/Controls/GPSIndicatorPage.qml" line="+82"/>
        <source>Vehicle GPS Status</source>
        <translation>GPS-status van het voertuig</translation>
    </message>
    <message>
        <location line="+5"/>
        <location line="+17"/>
        <location line="+19"/>
        <source>Satellites</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-36"/>
        <location line="+1"/>
        <location line="+16"/>
        <location line="+1"/>
        <source>N/A</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-17"/>
        <location line="+17"/>
        <source>GPS Lock</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-16"/>
        <location line="+17"/>
        <source>HDOP</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-16"/>
        <source>VDOP</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Course Over Ground</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Second GPS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+15"/>
        <source>RTK GPS Status</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Survey-in Active</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>RTK Streaming</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Duration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Accuracy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Current Accuracy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Hide RTK GPS Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <location line="+12"/>
        <source>RTK GPS Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>AutoConnect</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Survey-In</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Specify position</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Accuracy (u-blox only)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Min Duration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Current Base Position</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Save</source>
        <translation>Opslaan</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Not Yet Valid</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>GeneralSettings</name>
    <message>
        <location filename="../../qml/Korvane/AppSettings/pages/GeneralSettings.qml" line="+21"/>
        <source>General</source>
        <translation type="unfinished">Algemeen</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Language</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>System</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Stream GCS Position</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Mute all audio output</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Save application data to SD Card</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Clear all settings on next start</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+22"/>
        <source>Application Load/Save Path</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>&lt;default location&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Browse</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Units</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+24"/>
        <source>Choose the location to save/load files</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>GeoFenceController</name>
    <message>
        <location filename="../../src/planning/GeoFenceController.cpp" line="+244"/>
        <source>The geofence of this older plan file was left out: it is stored in a format that is no longer supported.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+17"/>
        <source>GeoFence supports version %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+29"/>
        <source>GeoFence polygon not stored as object</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+14"/>
        <source>GeoFence circle not stored as object</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>GeoFenceEditor</name>
    <message>
        <location filename="../../qml/Korvane/PlanView/GeoFenceEditor.qml" line="+34"/>
        <source>This vehicle does not support GeoFence.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Insert GeoFence</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Polygon Fence</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Circular Fence</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Polygon Fences</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <location line="+39"/>
        <source>None</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-27"/>
        <location line="+39"/>
        <source>Inclusion</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-34"/>
        <location line="+39"/>
        <source>Edit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-31"/>
        <location line="+39"/>
        <source>Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-30"/>
        <source>Circular Fences</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+36"/>
        <source>Radius</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Breach Return Point</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Remove Breach Return Point</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Add Breach Return Point</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Altitude</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>GeoFenceManager</name>
    <message>
        <location filename="../../src/planning/GeoFenceManager.cpp" line="+165"/>
        <source>GeoFence load: Vertex count change mid-polygon - actual:expected %1:%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>GeoFence load: Polygon type changed before last load complete - actual:expected %1:%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+16"/>
        <location line="+12"/>
        <source>GeoFence load: Incomplete polygon loaded</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-5"/>
        <source>GeoFence load: Unsupported command %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>GeoFenceMapVisuals</name>
    <message>
        <location filename="../../qml/Korvane/PlanView/GeoFenceMapVisuals.qml" line="+104"/>
        <source>B</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>GeoTagController</name>
    <message>
        <location filename="../../src/analysis/GeoTagController.cpp" line="+65"/>
        <source>Empty Filename.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Invalid Filename.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Invalid Directory.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+16"/>
        <source>%1 is not a plain folder and will not be used; remove it or choose a save folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Images have already been tagged. Existing images will be removed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+17"/>
        <source>The save folder already contains images.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Cannot find the image directory.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>%1 is not a plain folder; remove it or choose a save folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Couldn&apos;t replace the previously tagged images</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Cannot find the save directory.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+45"/>
        <source>%1 of %2 photographs tagged</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Not paired with an event (%1): %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Paired with more than one event, the first kept (%1): %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Left untagged, the log has no valid position for them (%1): %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>GeoTagPage</name>
    <message>
        <location filename="../../qml/GeoTagPage.qml" line="+17"/>
        <source>GeoTag Images</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Used to tag a set of images from a survey mission with gps coordinates. You must provide the binary log from the flight as well as the directory which contains the images to tag.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+72"/>
        <location line="+79"/>
        <source>Select log file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-65"/>
        <location line="+74"/>
        <source>Select image directory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-60"/>
        <source>(Optionally) Select save directory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>/TAGGED folder in your image folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Cancel Tagging</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Start Tagging</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+33"/>
        <source>ULog file (*.ulg)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>PX4 log file (*.px4log)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>All Files (*)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Select save directory</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>GeoTagWorker</name>
    <message>
        <location filename="../../src/analysis/GeoTagWorker.cpp" line="+67"/>
        <source>Tagging cancelled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+20"/>
        <source>The image directory doesn&apos;t contain images, make sure your images are of the JPG format</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Geotagging failed. Couldn&apos;t open image: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Geotagging failed. Couldn&apos;t extract time from image: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Geotagging failed. Couldn&apos;t open log file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Log parsing failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Calibration failed: No triggers or images available.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+37"/>
        <source>Calibration failed: No matching triggers found for images.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+27"/>
        <source>Geotagging failed. Couldn&apos;t open an image.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Geotagging failed. Couldn&apos;t write to image: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>GimbalIndicator</name>
    <message>
        <location filename="../../qml/toolbar/GimbalIndicator.qml" line="+40"/>
        <source>P %1  %2 %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Az</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Y</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Request Gimbal Control?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Command not sent. Another user has control of the gimbal.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Gimbal</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Gimbal:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Manager %1, device %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+21"/>
        <source>Pitch</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Yaw</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Azimuth</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Yaw mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Locked</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Follow</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Retracted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Yes</source>
        <translation type="unfinished">Ja</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>No</source>
        <translation type="unfinished">Nee</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Control</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>This station</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Another station</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>None</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Center</source>
        <translation type="unfinished">Centreren</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Yaw Follow</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Yaw Lock</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Deploy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Retract</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Acquire Control</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Release Control</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Hide Gimbal Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Gimbal Settings</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>GimbalSettingsPanel</name>
    <message>
        <location filename="../../qml/Korvane/Controls/GimbalSettingsPanel.qml" line="+27"/>
        <source>Gimbal Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+21"/>
        <source>Control type: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Horizontal FOV</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Vertical FOV</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Max speed:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Joystick buttons speed:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Show gimbal Azimuth indicator in map</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Use Azimuth instead of local yaw on top toolbar indicator</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Show Acquire/Release control button</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>GuidedActionConfirm</name>
    <message>
        <location filename="../../qml/Korvane/FlightDisplay/GuidedActionConfirm.qml" line="+90"/>
        <location line="+3"/>
        <source>Radius</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Cancel</source>
        <translation>Annuleren</translation>
    </message>
</context>
<context>
    <name>GuidedActionsController</name>
    <message>
        <location filename="../../qml/Korvane/FlightDisplay/GuidedActionsController.qml" line="+91"/>
        <source>Arm</source>
        <translation>Wapenen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Disarm</source>
        <translation>Ontwapenen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>EMERGENCY STOP</source>
        <translation>NOODSTOP</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Takeoff</source>
        <translation>Opstijgen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Land</source>
        <translation>Landen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Return</source>
        <translation>Terugkeren</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Pause</source>
        <translation>Pauzeren</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Start Mission</source>
        <translation>Missie starten</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Change Altitude</source>
        <translation>Hoogte wijzigen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Go To Location</source>
        <translation>Naar locatie</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Orbit</source>
        <translation>Cirkelen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>ROI</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Resume Mission</source>
        <translation>Missie hervatten</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Arm the vehicle.</source>
        <translation>Het voertuig wapenen.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Disarm the vehicle.</source>
        <translation>Het voertuig ontwapenen.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>WARNING: THIS WILL STOP ALL MOTORS. IF VEHICLE IS CURRENTLY IN THE AIR IT WILL CRASH.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Takeoff from ground and hold position.</source>
        <translation>Opstijgen en positie houden.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Land the vehicle at the current position.</source>
        <translation>Het voertuig op de huidige positie laten landen.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Return to the launch position of the vehicle.</source>
        <translation>Terugkeren naar de startpositie van het voertuig.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Pause the vehicle at its current position.</source>
        <translation>Het voertuig op de huidige positie stilzetten.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Takeoff from ground and start the current mission.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Change the altitude of the vehicle up or down.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Move the vehicle to the specified location.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Orbit the vehicle around the specified location.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Make the specified location a Region Of Interest.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Resume the mission at item %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+12"/>
        <location line="+4"/>
        <source>Altitude</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Radius</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HealthAndArmingCheckList</name>
    <message>
        <location filename="../../qml/Korvane/Controls/HealthAndArmingCheckList.qml" line="+61"/>
        <source>Overall Status</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+69"/>
        <source>Open Link</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Open %1 in your web browser?</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>InstrumentValueData</name>
    <message>
        <location filename="../../src/qml-support/InstrumentValueData.cpp" line="+16"/>
        <source>None</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Color</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Opacity</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Icon</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>InstrumentValueEditDialog</name>
    <message>
        <location filename="../../qml/Korvane/Controls/InstrumentValueEditDialog.qml" line="+19"/>
        <source>Telemetry Display</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+42"/>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Value requires a connected vehicle for setup.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Group</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Value</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Label</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Icon</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+27"/>
        <source>Show Units</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Each row applies to values up to and including its threshold; the last row to everything above.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Above %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Up to</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+79"/>
        <source>Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Add Row</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ItemSections</name>
    <message>
        <location filename="../../qml/Korvane/PlanView/editors/ItemSections.qml" line="+22"/>
        <source>Speed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Flight Speed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Camera</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Interval (s)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Distance</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Gimbal</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Pitch</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Yaw</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Camera mode</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>JoystickConfig</name>
    <message>
        <location filename="../../qml/Korvane/VehicleSetup/pages/JoystickConfig.qml" line="+25"/>
        <location line="+21"/>
        <location line="+2"/>
        <source>General</source>
        <translation type="unfinished">Algemeen</translation>
    </message>
    <message>
        <location line="-21"/>
        <location line="+21"/>
        <source>Button Assigment</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-19"/>
        <location line="+21"/>
        <location line="+31"/>
        <source>Calibration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-51"/>
        <source>Advanced</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>JoystickConfigAdvanced</name>
    <message>
        <location filename="../../qml/Korvane/VehicleSetup/pages/JoystickConfigAdvanced.qml" line="+30"/>
        <source>Full down stick is zero throttle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Center stick is zero throttle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Spring loaded throttle smoothing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Allow negative Thrust</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Exponential:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Enable further advanced settings (careful!)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Axis frequency (Hz):</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Button repeat frequency (Hz):</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Enable circle correction</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Deadbands</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Deadband can be set during the first </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>step of calibration by gently wiggling each axis. </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Deadband can also be adjusted by clicking and </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>dragging vertically on the corresponding axis monitor.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>JoystickConfigButtons</name>
    <message>
        <location filename="../../qml/Korvane/VehicleSetup/pages/JoystickConfigButtons.qml" line="+64"/>
        <source> Multiple buttons that have the same action must be pressed simultaneously to invoke the action.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>#</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Function: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Shift Function: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+95"/>
        <source>Repeat</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+14"/>
        <source>KVX functions do not support shift actions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>No firmware support</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>JoystickConfigCalibration</name>
    <message>
        <location filename="../../qml/Korvane/VehicleSetup/pages/JoystickConfigCalibration.qml" line="+79"/>
        <source>Skip</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Cancel</source>
        <translation type="unfinished">Annuleren</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Next</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Start</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Axis Monitor</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>JoystickConfigController</name>
    <message>
        <location filename="../../src/joystick/JoystickConfigController.cpp" line="+20"/>
        <source>Allow all sticks to center as shown in diagram.
Click Next to continue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Move the Throttle stick all the way up and hold it there...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Move the Throttle stick all the way down and hold it there...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Move the Yaw stick all the way to the right and hold it there...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Move the Yaw stick all the way to the left and hold it there...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Move the Roll stick all the way to the right and hold it there...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Move the Roll stick all the way to the left and hold it there...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Move the Pitch stick all the way up and hold it there...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Move the Pitch stick all the way down and hold it there...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Allow the Pitch stick to move back to center...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>All settings have been captured.
Click Next to enable the joystick.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+203"/>
        <source>Detected %1 joystick axes. To operate PX4, you need at least %2 axes.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+275"/>
        <source>Roll</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Pitch</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Yaw</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Throttle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Joystick axis %1 (%2) was refused: from where it rests, its travel is no wider than its deadband. The calibration was not saved.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>JoystickConfigGeneral</name>
    <message>
        <location filename="../../qml/Korvane/VehicleSetup/pages/JoystickConfigGeneral.qml" line="+40"/>
        <source>Enable not allowed (Calibrate First)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Enable joystick input</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+25"/>
        <source>Active joystick:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+34"/>
        <source>RC Mode:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+38"/>
        <source>Lateral</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Roll</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Forward</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Pitch</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Yaw</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Throttle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Buttons</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>JoystickIndicator</name>
    <message>
        <location filename="../../qml/toolbar/JoystickIndicator.qml" line="+33"/>
        <source>Joystick Status</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Connected:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <location line="+6"/>
        <source>Yes</source>
        <translation type="unfinished">Ja</translation>
    </message>
    <message>
        <location line="-6"/>
        <location line="+6"/>
        <source>No</source>
        <translation type="unfinished">Nee</translation>
    </message>
    <message>
        <location line="-3"/>
        <source>Enabled:</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>KMLHelper</name>
    <message>
        <location filename="../../src/core/kml/KMLHelper.cpp" line="+44"/>
        <source>File not found: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Unable to open file: %1 error: $%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Unable to parse KML file: %1 error: elements are nested deeper than %2 levels</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Unable to parse KML file: %1 error: %2 line: %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+18"/>
        <source>No supported type found in KML file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Invalid coordinate in KML: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Unable to find Polygon node in KML</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <location line="+45"/>
        <source>Internal error: Unable to find coordinates node in KML</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-5"/>
        <source>Unable to find LineString node in KML</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>KVXApplication</name>
    <message>
        <location filename="../../src/core/app/KVXApplication.cpp" line="+540"/>
        <source>Parameters are missing from firmware. You may be running a version of firmware which is not fully supported or your firmware has a bug in it. Missing params: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../src/core/app/KVXApplicationBoot.cpp" line="+255"/>
        <source>The format for %1 saved settings has been modified. Your saved settings have been reset to defaults.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The previous settings were kept in %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+141"/>
        <source>There is a newer version of %1 available. You can download it from %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>New Version Available</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>KVXCacheWorker</name>
    <message>
        <location filename="../../src/maps/KVXCacheWorker.cpp" line="+57"/>
        <source>Database Not Initialized</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+268"/>
        <source>The map tile cache could not be used and was moved aside to %1. Maps load from the network; offline tile sets in that file are not available.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <location line="+64"/>
        <source>No Cache Database</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Tile not in cache database</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Prune failed</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>KVXCachedTileSet</name>
    <message>
        <location filename="../../src/maps/KVXCachedTileSet.cpp" line="+305"/>
        <source>the map type has no address for these tiles</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+56"/>
        <source>the server sent an empty answer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+12"/>
        <location line="+73"/>
        <source>the server answered %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-67"/>
        <source>the map type is no longer known</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>the server sent an empty tile</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>the server has no tile at this zoom level</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>the server sent elevation data that cannot be read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>the server sent something that is not a tile image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+24"/>
        <source>the server sent a tile larger than %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+34"/>
        <source>the server answered %1 %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>no network</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>the server could not be reached: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>KVXCameraManager</name>
    <message>
        <location filename="../../src/camera/KVXCameraManager.cpp" line="+300"/>
        <source>Camera component %1 does not answer its information requests: only the simple camera trigger is offered.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>KVXCorePlugin</name>
    <message>
        <location filename="../../src/core/plugin/KVXCorePlugin.cpp" line="+141"/>
        <source>Log Download</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>GeoTag Images</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>MAVLink Console</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>MAVLink Inspector</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Vibration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+47"/>
        <source>WARNING: You are about to enter Advanced Mode. If used incorrectly, this may cause your vehicle to malfunction thus voiding your warranty. You should do so only if instructed by customer support. Are you sure you want to enable Advanced Mode?</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>KVXCredentialStore</name>
    <message>
        <location filename="../../src/settings/KVXCredentialStore.cpp" line="+51"/>
        <source>The operating system&apos;s credential store is not available. Access tokens, passwords and the signing key are kept for this session only and must be entered again after a restart.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>KVXFenceCircle</name>
    <message>
        <location filename="../../src/qml-support/geometry/KVXFenceCircle.cpp" line="+54"/>
        <source>GeoFence Circle only supports version %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>KVXFencePolygon</name>
    <message>
        <location filename="../../src/qml-support/geometry/KVXFencePolygon.cpp" line="+48"/>
        <source>GeoFence Polygon only supports version %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>KVXFileDownload</name>
    <message>
        <location filename="../../src/core/network/KVXFileDownload.cpp" line="+20"/>
        <source>Error during download. The file is larger than %1 bytes.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+109"/>
        <source>Download cancelled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Error: File Not Found</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Error during download. Error: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Error during download. Redirection to an unsupported address.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Error during download. Redirection from a secure to an insecure address.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Error during download. Too many redirections.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Error during download. The redirection could not be followed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+42"/>
        <source>Error during download. HTTP status %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Error during download. The server did not send the file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Unabled to find writable download location. Tried downloads and temp directory.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+21"/>
        <location line="+7"/>
        <source>Could not save downloaded file to %1. Error: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>KVXLogEntry</name>
    <message>
        <location filename="../../src/analysis/KVXLogEntry.cpp" line="+14"/>
        <source>Pending</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>KVXMAVLink</name>
    <message>
        <location filename="../../src/comms/mavlink/KVXMAVLink.cpp" line="+168"/>
        <source>Generic micro air vehicle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Fixed wing aircraft</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Quadrotor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Coaxial helicopter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Normal helicopter with tail rotor.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Ground installation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Operator control unit / ground control station</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Airship, controlled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Free balloon, uncontrolled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Rocket</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Ground rover</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Surface vessel, boat, ship</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Submarine</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Hexarotor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Octorotor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>trirotor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Flapping wing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Kite</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Onboard companion controller</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Two-rotor VTOL using control surfaces in vertical operation in addition. Tailsitter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Quad-rotor VTOL using a V-shaped quad config in vertical operation. Tailsitter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Tiltrotor VTOL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>VTOL Fixedrotor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>VTOL Tailsitter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>VTOL Tiltwing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>VTOL reserved 5</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Onboard gimbal</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Onboard ADSB peripheral</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>KVXMAVLinkSystem</name>
    <message>
        <location filename="../../src/analysis/KVXMAVLinkSystem.cpp" line="+66"/>
        <source>Comp All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Comp %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>KVXMapCircle</name>
    <message>
        <location filename="../../src/qml-support/geometry/KVXMapCircle.cpp" line="+145"/>
        <source>Circle center is not a valid coordinate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Circle radius must be greater than zero</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>KVXMapEngineManager</name>
    <message>
        <location filename="../../src/maps/KVXMapEngineManager.cpp" line="+211"/>
        <source>Too many tiles: %1 (at most %2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+309"/>
        <source>The tile set file could not be imported: %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The tile sets could not be exported: %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+13"/>
        <source>every tile in it is already in the cache</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>it holds no tile set</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>the tile cache is not open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>the reason is unknown</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>KVXMapPolygon</name>
    <message>
        <location filename="../../src/qml-support/geometry/KVXMapPolygon.cpp" line="+249"/>
        <source>Polygon load failed. The file holds %1 vertices; a polygon needs at least 3.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Polygon load failed. Vertex %1 is not a valid coordinate.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Polygon vertex %1 is not a valid coordinate</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>KVXMapPolygonVisuals</name>
    <message>
        <location filename="../../qml/Korvane/Controls/KVXMapPolygonVisuals.qml" line="+121"/>
        <source>Delete Vertex</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+47"/>
        <source>Basic</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Done Tracing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Trace</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Load KML/SHP...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Select KML/SHP File</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>KVXMapPolyline</name>
    <message>
        <location filename="../../src/qml-support/geometry/KVXMapPolyline.cpp" line="+266"/>
        <source>Polyline load failed. The file holds %1 vertices; a polyline needs at least 2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Polyline load failed. Vertex %1 is not a valid coordinate.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+26"/>
        <source>Polyline vertex %1 is not a valid coordinate</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>KVXMapPolylineVisuals</name>
    <message>
        <location filename="../../qml/Korvane/Controls/KVXMapPolylineVisuals.qml" line="+90"/>
        <source>Load KML...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Select KML File</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>KVXMessageDialog</name>
    <message>
        <location filename="../../qml/Korvane/Controls/KVXMessageDialog.qml" line="+20"/>
        <source>Yes</source>
        <translation>Ja</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>No</source>
        <translation>Nee</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Cancel</source>
        <translation>Annuleren</translation>
    </message>
</context>
<context>
    <name>KVXTemporaryFile</name>
    <message>
        <location filename="../../src/core/KVXTemporaryFile.cpp" line="+128"/>
        <source>No temporary directory is available</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>KorvaneQmlGlobal</name>
    <message>
        <location filename="../../src/core/qmlglobal/KorvaneQmlGlobal.cpp" line="+187"/>
        <source>32 bit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>64 bit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+118"/>
        <source>(AMSL)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>(CalcT)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>(TerrF)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Mixed Modes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Relative To Launch</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>AMSL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Calc Above Terrain</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Terrain Frame</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LandingComplexItem</name>
    <message>
        <location filename="../../src/planning/items/LandingComplexItem.cpp" line="+520"/>
        <source>%1 complex item version %2 not supported</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Fixed Wing Landing Pattern: Setting the loiter and landing altitudes with different settings for altitude relative is no longer supported. Both have been set to relative altitude. Be sure to adjust/check your plan prior to flight.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+50"/>
        <source>%1 does not support loading this complex mission item type: %2:%3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../src/planning/items/LandingComplexItem.h" line="+90"/>
        <location line="+1"/>
        <source>Landing Pattern</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LandingPatternEditor</name>
    <message>
        <location filename="../../qml/Korvane/PlanView/editors/LandingPatternEditor.qml" line="+78"/>
        <source>Click in map to set landing point.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>- or -</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <location line="+157"/>
        <source>Set to vehicle location</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-141"/>
        <source>Drag the loiter point to adjust landing direction for wind and obstacles.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Drag the loiter point to adjust landing direction for wind and obstacles as well as distance to land point.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Done</source>
        <translation type="unfinished">Klaar</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Final approach</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Use loiter to altitude</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <location line="+57"/>
        <source>Altitude</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-48"/>
        <source>Flight Speed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Radius</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Loiter clockwise</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Set to vehicle heading</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Landing point</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Heading</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Landing Dist</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Distance</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Glide Slope</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+26"/>
        <source>Camera</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Altitudes relative to launch</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>* Approximate glide slope altitudes.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <location line="+2"/>
        <source>* Actual flight path will vary.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-1"/>
        <source>* Avoid tailwind on landing.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>* Avoid tailwind on approach to land.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>* Ensure landing distance is enough to complete transition.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LandingPatternMapVisual</name>
    <message>
        <location filename="../../qml/Korvane/Controls/LandingPatternMapVisual.qml" line="+138"/>
        <source>Landing Area</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Glide Slope</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+54"/>
        <source>Land</source>
        <translation type="unfinished">Landen</translation>
    </message>
</context>
<context>
    <name>LinkIndicator</name>
    <message>
        <location filename="../../qml/toolbar/LinkIndicator.qml" line="+30"/>
        <source>Vehicle Links</source>
        <translation>Voertuigverbindingen</translation>
    </message>
</context>
<context>
    <name>LinkManager</name>
    <message>
        <location filename="../../src/comms/LinkManager.cpp" line="+137"/>
        <source>Serial</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>UDP</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>TCP</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Bluetooth</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <location line="+131"/>
        <source>Log Replay</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+299"/>
        <source>Shutdown</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../src/comms/LinkManagerAutoConnect.cpp" line="+242"/>
        <source>%1 on %2 (AutoConnect)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+82"/>
        <source>Support server &quot;%1&quot; is not a host name followed by a colon and a port; nothing is forwarded.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LinkSettings</name>
    <message>
        <location filename="../../qml/Korvane/AppSettings/pages/LinkSettings.qml" line="+22"/>
        <source>Links</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+21"/>
        <source>Edit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <location line="+151"/>
        <source>Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-144"/>
        <source>Disconnect</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Connect</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+16"/>
        <source>No saved links</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Add New Link</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>AutoConnect</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Pixhawk</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>SiK Radio</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>LibrePilot</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>UDP</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Zero-Conf</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>RTK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+15"/>
        <source>NMEA GPS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Disabled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>UDP Port</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Serial &lt;none available&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 (not present)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Baudrate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+14"/>
        <source>NMEA stream UDP port</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+21"/>
        <source>Are you sure you want to delete &apos;%1&apos;?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Delete Link</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Cancel</source>
        <translation type="unfinished">Annuleren</translation>
    </message>
</context>
<context>
    <name>LinkSettingsEditor</name>
    <message>
        <location filename="../../qml/Korvane/AppSettings/pages/LinkSettingsEditor.qml" line="+110"/>
        <source>Add New Link</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Edit Link</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+53"/>
        <source>Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Enter name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+16"/>
        <source>A link needs a name.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Automatically Connect on Start</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>High Latency</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Save</source>
        <translation type="unfinished">Opslaan</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Cancel</source>
        <translation type="unfinished">Annuleren</translation>
    </message>
</context>
<context>
    <name>LinkWorker</name>
    <message>
        <location filename="../../src/comms/LinkWorker.cpp" line="+32"/>
        <source>Data to Send is Empty</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Could Not Send Data - Write Failed: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Could Not Send Data - Write Returned 0 Bytes</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LogDownloadController</name>
    <message>
        <location filename="../../src/analysis/LogDownloadController.cpp" line="+103"/>
        <source>The request for the log list could not be sent to the vehicle.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+14"/>
        <location line="+55"/>
        <location line="+138"/>
        <location line="+49"/>
        <source>Canceled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-231"/>
        <source>Waiting</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+149"/>
        <source>The vehicle has no logs.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The vehicle did not answer the request for its log list.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+117"/>
        <source>Available</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+51"/>
        <location line="+32"/>
        <location line="+22"/>
        <location line="+172"/>
        <location line="+77"/>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-10"/>
        <source>Downloaded</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LogDownloadPage</name>
    <message>
        <location filename="../../qml/LogDownloadPage.qml" line="+17"/>
        <location line="+36"/>
        <source>Log Download</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-35"/>
        <source>Log Download allows you to download binary log files from your vehicle. Click Refresh to get list of available logs.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+27"/>
        <source>Log Refresh</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>You must be connected to a vehicle in order to download logs.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>You must select at least one log file to download.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Delete All Log Files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>All log files will be erased permanently. Is this really what you want?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Select save directory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+28"/>
        <source>Asking the vehicle for its logs...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+43"/>
        <source>Id</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Date</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+52"/>
        <source>Date Unknown</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-44"/>
        <source>Size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Status</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+75"/>
        <source>Refresh</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Download</source>
        <translation type="unfinished">Downloaden</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Erase All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Cancel</source>
        <translation type="unfinished">Annuleren</translation>
    </message>
</context>
<context>
    <name>LogReplayConfiguration</name>
    <message>
        <location filename="../../src/comms/LogReplayConfiguration.h" line="+29"/>
        <source>Log Replay Link Settings</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LogReplayLink</name>
    <message>
        <location filename="../../src/comms/LogReplayLink.cpp" line="+124"/>
        <source>Log Replay Link Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Link: %1, %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+30"/>
        <source>Connect not allowed during Flight Data replay.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LogReplaySettings</name>
    <message>
        <location filename="../../qml/LogReplaySettings.qml" line="+30"/>
        <source>Log File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Browse</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Select Telemetery Log</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Telemetry Logs (*.%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>All Files (*)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LogReplayStatusBar</name>
    <message>
        <location filename="../../qml/LogReplayStatusBar.qml" line="+77"/>
        <source>Pause</source>
        <translation type="unfinished">Pauzeren</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Play</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+38"/>
        <source>Load Telemetry Log</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Log Replay</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>You must close all connections prior to replaying a log.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Select Telemetery Log</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Telemetry Logs (*.%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>All Files (*)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LogReplayWorker</name>
    <message>
        <location filename="../../src/comms/LogReplayWorker.cpp" line="+180"/>
        <source>You must close all connections prior to replaying a log.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+250"/>
        <source>Skipped a record at byte %1 whose time lies outside the log; playback goes on</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Attempt to load new log while log being played</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Unable to open log file: &apos;%1&apos;, error: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+18"/>
        <source>The log file &apos;%1&apos; is corrupt or empty.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+86"/>
        <location line="+10"/>
        <source>Unable to seek to new position</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LoggingCategoriesPopup</name>
    <message>
        <location filename="../../qml/Korvane/Controls/LoggingCategoriesPopup.qml" line="+68"/>
        <source>Logging categories</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Clear All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Search:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Clear</source>
        <translation type="unfinished">Wissen</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MAVLinkChart</name>
    <message>
        <location filename="../../qml/Korvane/Controls/MAVLinkChart.qml" line="+139"/>
        <source>Scale:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Range:</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MAVLinkConsoleController</name>
    <message>
        <location filename="../../src/analysis/MAVLinkConsoleController.cpp" line="+83"/>
        <source>The vehicle did not answer.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MAVLinkConsolePage</name>
    <message>
        <location filename="../../qml/MAVLinkConsolePage.qml" line="+18"/>
        <source>MAVLink Console</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Provides a connection to the vehicle&apos;s system shell.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+189"/>
        <source>Enter Commands here...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Send</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MAVLinkInspectorController</name>
    <message>
        <location filename="../../src/analysis/MAVLinkMessageMonitor.cpp" line="+47"/>
        <source>5 Sec</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>10 Sec</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>30 Sec</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>60 Sec</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Auto</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>10,000</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>1,000</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>100</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>10</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>0.1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>0.01</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>0.001</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>0.0001</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+63"/>
        <location line="+68"/>
        <source>System %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MAVLinkMessagesPage</name>
    <message>
        <location filename="../../qml/MAVLinkMessagesPage.qml" line="+15"/>
        <source>MAVLink Inspector</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Inspect real time MAVLink messages.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Disabled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Default</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1Hz</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>25Hz</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>50Hz</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>100Hz</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+85"/>
        <location line="+55"/>
        <source>Hz</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-12"/>
        <source>Message:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Component:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Count:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Actual Rate:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Set Rate:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+38"/>
        <source>Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Value</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Plot 1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Plot 2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MAVLinkProtocol</name>
    <message>
        <location filename="../../src/comms/MAVLinkProtocolTelemetryLog.cpp" line="+118"/>
        <source>MAVLink Logging failed. Could not write to file %1, logging disabled.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+86"/>
        <source>MAVLink protocol</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-3"/>
        <source>Opening Flight Data file for writing failed. Unable to write to %1. Please choose a different file location.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+51"/>
        <source>Unable to save telemetry log. Application save directory is not set.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Unable to save telemetry log. Telemetry save directory &quot;%1&quot; does not exist.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+11"/>
        <location line="+20"/>
        <source>The telemetry log is kept in %1 and will be saved at the next start.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-3"/>
        <source>Unable to save telemetry log. Error copying telemetry to &apos;%1&apos;: &apos;%2&apos;.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MainRootWindow</name>
    <message>
        <location filename="../../qml/MainRootWindow.qml" line="+332"/>
        <source>Unsaved Plan</source>
        <translation>Niet-opgeslagen plan</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The plan has changes that are neither saved to a file nor uploaded to the vehicle. Closing loses them.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Pending Parameter Writes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Parameter changes have not all been confirmed by the vehicle. Closing now may leave them unwritten.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Armed Vehicle</source>
        <translation>Gewapend voertuig</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>A vehicle is armed. Closing cuts its links while it may be flying.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Connected Vehicle</source>
        <translation>Verbonden voertuig</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>A vehicle is connected. Closing disconnects it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Close anyway?</source>
        <translation>Toch sluiten?</translation>
    </message>
    <message>
        <location line="+87"/>
        <source>Disconnected</source>
        <translation>Niet verbonden</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Fly</source>
        <translation>Vliegen</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Plan</source>
        <translation>Plannen</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Analyze</source>
        <translation>Analyseren</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Vehicle Setup</source>
        <translation>Voertuig instellen</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Application Settings</source>
        <translation>Programma-instellingen</translation>
    </message>
</context>
<context>
    <name>MainStatusIndicator</name>
    <message>
        <location filename="../../qml/Korvane/Controls/MainStatusIndicator.qml" line="+39"/>
        <source>Communication Lost</source>
        <translation>Verbinding verloren</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Flying</source>
        <translation>Vliegt</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Armed</source>
        <translation>Gewapend</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Ready To Fly</source>
        <translation>Klaar om te vliegen</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Not Ready</source>
        <translation>Niet klaar</translation>
    </message>
</context>
<context>
    <name>MainStatusIndicatorContentItem</name>
    <message>
        <location filename="../../qml/Korvane/Controls/MainStatusIndicatorContentItem.qml" line="+44"/>
        <source>Sensor Status</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+22"/>
        <source>No problems reported</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MainStatusIndicatorOfflinePage</name>
    <message>
        <location filename="../../qml/Korvane/Toolbar/MainStatusIndicatorOfflinePage.qml" line="+23"/>
        <source>Select Link to Connect</source>
        <translation>Kies een verbinding</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Connected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>No saved links</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>AutoConnect</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Pixhawk</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>SiK Radio</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>LibrePilot</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>UDP</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Zero-Conf</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>RTK</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MapOfflineNotice</name>
    <message>
        <location filename="../../qml/Korvane/FlightMap/MapOfflineNotice.qml" line="+28"/>
        <source>No network: only map tiles already downloaded are shown</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MapSettings</name>
    <message>
        <location filename="../../qml/Korvane/AppSettings/pages/MapSettings.qml" line="+74"/>
        <source>Replacing the cache deletes the tiles the map view cached and these offline sets: %1. Import and replace them?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Replacing the cache deletes the tiles the map view cached. Import and replace them?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Importing: %1%</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Exporting: %1%</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Done</source>
        <translation type="unfinished">Klaar</translation>
    </message>
    <message>
        <location line="+19"/>
        <location line="+110"/>
        <source>Offline Maps</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-98"/>
        <source>Replace the Cache</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Export Tile Sets</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Import Tile Sets</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Tile Set Files (*.%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>All Files (*)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Map</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Provider</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Elevation Provider</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Download map tiles for use when offline</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Loading the offline tile sets</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Add New Set</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Select All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Select None</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Export to</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>File for the selected sets</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <location line="+32"/>
        <source>Browse</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-27"/>
        <source>Export</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Import from</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Exported tile set file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Replace the cache</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Import</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Tokens</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Allows access to additional providers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Mapbox</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Esri</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>VWorld</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>LINZ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Mapbox Login</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Account</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Map Style</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Custom Map URL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>URL with {x} {y} {z} or {zoom} substitutions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Server URL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Tile Cache</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MavlinkActionManager</name>
    <message>
        <location filename="../../src/qml-support/Controllers/MavlinkActionManager.cpp" line="+113"/>
        <source>Failed to load custom actions file: `%1` error: `%2`</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <location line="+14"/>
        <source>Custom actions file - incorrect format: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-6"/>
        <source>JsonValue not an object</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+36"/>
        <source>%1 is not a whole number</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MavlinkActionsPanel</name>
    <message>
        <location filename="../../qml/Korvane/Controls/MavlinkActionsPanel.qml" line="+32"/>
        <source>No vehicle connected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>No actions defined</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MavlinkActionsSettings</name>
    <message>
        <location filename="../../src/settings/MavlinkActionsSettings.cpp" line="+25"/>
        <source>Support for Fly View custom actions has changed. The location of the files has changed. You will need to setup up your settings again from Fly View Settings.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Support for Joystick custom actions has changed. The format and location of the files has changed. New setting is available from Fly View Settings. File format is documented in user guide. Delete the %1 file to disable this warning</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MessageIndicator</name>
    <message>
        <location filename="../../qml/toolbar/MessageIndicator.qml" line="+51"/>
        <source>Vehicle Messages</source>
        <translation>Voertuigberichten</translation>
    </message>
    <message>
        <location line="+27"/>
        <source>No Messages</source>
        <translation>Geen berichten</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Clear</source>
        <translation>Wissen</translation>
    </message>
</context>
<context>
    <name>MissionCommandDialog</name>
    <message>
        <location filename="../../qml/Korvane/Controls/MissionCommandDialog.qml" line="+22"/>
        <source>Select Mission Command</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+31"/>
        <source>Category:</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MissionCommandTree</name>
    <message>
        <location filename="../../src/planning/items/MissionCommandTree.cpp" line="+34"/>
        <source>All commands</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MissionController</name>
    <message>
        <location filename="../../src/planning/MissionControllerFiles.cpp" line="+55"/>
        <source>Mission: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Mission item %1 (command %2): param1 must be a number, not empty or NaN</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+133"/>
        <source>Mission item %1 is not an object</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+42"/>
        <source>Unknown item type: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Mission: pattern items left out (not supported): %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+28"/>
        <source>Could not find doJumpId: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+107"/>
        <location line="+47"/>
        <source>Mission item is not an object</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+21"/>
        <source>The mission file is not compatible with this version of %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+15"/>
        <location line="+12"/>
        <source>The mission file is corrupted.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../src/planning/MissionControllerVehicle.cpp" line="+182"/>
        <source>the vehicle did not take it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Mission upload failed: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MissionItem</name>
    <message>
        <location filename="../../src/planning/MissionItem.cpp" line="+366"/>
        <source>Type found: %1 must be: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>%1 key must contains 7 values</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Param %1 incorrect type %2, must be double or null</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MissionItemEditor</name>
    <message>
        <location filename="../../qml/Korvane/Controls/MissionItemEditor.qml" line="+143"/>
        <source>Move to vehicle position</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Move to previous item position</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Edit position...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Show all values</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Mission Edit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>You have made changes to the mission item which cannot be shown in Simple Mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Item #%1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MissionManager</name>
    <message>
        <location filename="../../src/planning/MissionManager.cpp" line="+197"/>
        <source>Unable to resume the mission while a plan transfer is in progress.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Unable to generate resume mission due to MAV_CMD_DO_JUMP command.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Unable to resume the mission: the vehicle&apos;s mission has no items.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Unable to go to the location while a plan transfer is in progress.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MissionSettingsEditor</name>
    <message>
        <location filename="../../qml/Korvane/PlanView/editors/MissionSettingsEditor.qml" line="+30"/>
        <source>Altitude Mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Planned home altitude</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Planned home position: drag the launch marker on the map to move it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Planned home position: the launch marker is placed near the first item you add to the map.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MissionSettingsItem</name>
    <message>
        <location filename="../../src/planning/items/MissionSettingsItem.cpp" line="+75"/>
        <location line="+5"/>
        <source>Mission Start</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>L</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Launch</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MotorAssignment</name>
    <message>
        <location filename="../../src/actuators/MotorAssignment.cpp" line="+57"/>
        <source>No output is selected.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+33"/>
        <source>&lt;br /&gt;No motors are assigned yet.
By saying yes, all motors will be assigned to the first %1 channels of the selected output (%2)
 (you can also first assign all motors, then start the identification).&lt;br /&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>&lt;br /&gt;Motors are currently assigned to a different output.
By saying yes, all motors will be reassigned to the first %1 channels of the selected output (%2).&lt;br /&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Not all motors are assigned yet. Either clear all existing assignments or assign all motors to an output.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>This will automatically spin individual motors at 15% thrust.&lt;br /&gt;&lt;br /&gt;
&lt;b&gt;Warning: Only proceed if you removed all propellers&lt;/b&gt;.&lt;br /&gt;
%1
&lt;br /&gt;
The procedure is as following:&lt;br /&gt;
- After confirming, the first motor starts to spin for 0.5 seconds.&lt;br /&gt;
- Then click on the motor that was spinning.&lt;br /&gt;
- The above steps are repeated for all motors.&lt;br /&gt;
- The motor output functions will automatically be reassigned by the selected order.&lt;br /&gt;
&lt;br /&gt;
Do you wish to proceed?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+84"/>
        <source>Actuator test command failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+84"/>
        <source>Motor identification ended: the vehicle was lost. The motors remain assigned to the first channels of the selected output; check the output functions when it is back.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MotorComponent</name>
    <message>
        <location filename="../../qml/Korvane/Controls/MotorComponent.qml" line="+33"/>
        <source>Asking the vehicle to run motor %1 at %2 % for %3 s...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>not now</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>denied</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>not supported</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+15"/>
        <source>No answer from the vehicle: motor %1 may not have run.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The previous motor test is still waiting for the vehicle&apos;s answer.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The motor test of motor %1 was not sent.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Motor %1 runs at %2 % for %3 s.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The vehicle refused to run motor %1 (%2).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+29"/>
        <source>Motor Test</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>WARNING: remove all propellers before testing. The motor you choose spins at the throttle set below until the time runs out.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>The propellers are removed: enable the motor test</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Throttle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+12"/>
        <source>%1 %</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Duration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+12"/>
        <source>%1 s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Motor %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+19"/>
        <source>The number of motors of this vehicle&apos;s frame is not known, so there is no motor to test.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../src/AutoPilotPlugins/Common/MotorComponent.cpp" line="+5"/>
        <source>Motors</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Motors Setup is used to manually test motor control and direction.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MultiVehicleList</name>
    <message>
        <location filename="../../qml/Korvane/FlightDisplay/MultiVehicleList.qml" line="+50"/>
        <source>Vehicle %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Armed</source>
        <translation type="unfinished">Gewapend</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Disarmed</source>
        <translation type="unfinished">Ontwapend</translation>
    </message>
</context>
<context>
    <name>MultiVehicleManager</name>
    <message>
        <location filename="../../src/vehicle/MultiVehicleManager.cpp" line="+207"/>
        <source>Warning: A vehicle is using the same system id as %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+35"/>
        <source>Connected to Vehicle %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MultiVehicleSelector</name>
    <message>
        <location filename="../../qml/toolbar/MultiVehicleSelector.qml" line="+20"/>
        <location line="+15"/>
        <source>Vehicle %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-8"/>
        <source>Select Vehicle</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>OfflineMapEditor</name>
    <message>
        <location filename="../../qml/Korvane/AppSettings/pages/OfflineMapEditor.qml" line="+31"/>
        <source>New Offline Map Set</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+138"/>
        <source>Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>A set of that name exists</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Map type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Also fetch elevation data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Minimum zoom: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Maximum zoom: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Tiles</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Too many tiles (at most %1): choose a smaller area or zoom range</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Cancel</source>
        <translation type="unfinished">Annuleren</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Download</source>
        <translation type="unfinished">Downloaden</translation>
    </message>
</context>
<context>
    <name>OfflineTileSetRow</name>
    <message>
        <location filename="../../qml/Korvane/AppSettings/pages/OfflineTileSetRow.qml" line="+30"/>
        <source>Deleting</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Downloading</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Tiles cached by the map view</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Complete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Incomplete, %1 tiles failed: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Incomplete, %1 tiles failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Incomplete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Select for export</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+32"/>
        <source>%1 tiles, %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1, zoom %2 to %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Whole cache: %1 tiles, %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1 of %2 tiles, %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Resume</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Cancel</source>
        <translation type="unfinished">Annuleren</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>OK</source>
        <translation type="unfinished">OK</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Rename</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Empty</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Empty the tile cache</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Delete tile set</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+14"/>
        <source>This deletes every cached tile and every offline tile set. Continue?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Delete &quot;%1&quot;? Tiles other sets hold stay in the cache.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>OfflineVehicleFirstRunPrompt</name>
    <message>
        <location filename="../../qml/FirstRunPromptDialogs/OfflineVehicleFirstRunPrompt.qml" line="+18"/>
        <source>Vehicle Information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+38"/>
        <source>Plans and settings made without a connected vehicle are made for this firmware and vehicle type. A vehicle that connects sets them to its own, so they follow the last connected vehicle. You can also change them later in Application Settings, on the Plan View page.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Firmware</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Vehicle</source>
        <translation type="unfinished">Voertuig</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Done</source>
        <translation type="unfinished">Klaar</translation>
    </message>
</context>
<context>
    <name>OpticalFlowPage</name>
    <message>
        <location filename="../../qml/Korvane/VehicleSetup/OpticalFlowPage.qml" line="+27"/>
        <source>Optical Flow Camera</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>The latest image the vehicle&apos;s optical flow sensor sent. Use it to check the sensor&apos;s focus and view.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>OrientationTile</name>
    <message>
        <location filename="../../qml/Korvane/VehicleSetup/pages/OrientationTile.qml" line="+21"/>
        <source>Completed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Rotate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>In Progress</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Incomplete</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>OsmParser</name>
    <message>
        <location filename="../../src/viewer3d/OsmParser.cpp" line="+128"/>
        <source>No 3D map file chosen: choose an OpenStreetMap file (.osm) under &quot;3D View&quot; in Application Settings › &quot;Fly View&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+12"/>
        <source>The 3D map file %1 cannot be opened.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+28"/>
        <source>The 3D map file %1 holds no usable map: no readable OpenStreetMap &quot;bounds&quot; element.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PX4AutoPilotPlugin</name>
    <message>
        <location filename="../../src/AutoPilotPlugins/PX4/PX4AutoPilotPlugin.cpp" line="+154"/>
        <source>Warning: Hardware In The Loop (HITL) simulation is enabled for this vehicle.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PX4BatteryIndicator</name>
    <message>
        <location filename="../../qml/PX4/Indicators/PX4BatteryIndicator.qml" line="+34"/>
        <source>Low Battery Failsafe</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Action</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Warning Level</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Critical Level</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Emergency Level</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PX4FirmwarePlugin</name>
    <message>
        <location filename="../../src/FirmwarePlugin/PX4/PX4FirmwarePlugin.cpp" line="+86"/>
        <source>Manual</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Acro</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Stabilized</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Rattitude</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Altitude</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Position</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Offboard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Ready</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Takeoff</source>
        <translation type="unfinished">Opstijgen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Hold</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Mission</source>
        <translation type="unfinished">Missie</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Return</source>
        <translation type="unfinished">Terugkeren</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Land</source>
        <translation type="unfinished">Landen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Precision Land</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Return to Groundstation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Follow Me</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Simple</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Orbit</source>
        <translation type="unfinished">Cirkelen</translation>
    </message>
    <message>
        <location line="+108"/>
        <source>Unknown</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Unknown %1:%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+104"/>
        <source>Unable to takeoff, vehicle position not known.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+42"/>
        <source>Unable to go to location, vehicle position not known.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Unable to change altitude, home position unknown.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Unable to change altitude, home position altitude unknown.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Unable to change altitude, vehicle altitude not known.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Unable to pause vehicle.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+27"/>
        <source>Unable to start mission: Vehicle not changing to %1 flight mode.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Unable to start mission: Vehicle rejected arming.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+105"/>
        <source>Korvane supports PX4 Pro firmware Version %1.%2.%3 and above. You are using a version prior to that which will lead to unpredictable results. Please upgrade your firmware.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PX4FirmwareUpgradeThreadWorker</name>
    <message>
        <location filename="../../src/firmware-upgrade/PX4FirmwareUpgradeThreadWorker.cpp" line="+101"/>
        <source>No board is connected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Rebooting board</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Erasing previous program...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Erase complete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Programming new version...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Program complete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Verifying program...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Verify complete</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PX4FlightBehavior</name>
    <message>
        <location filename="../../src/AutoPilotPlugins/PX4/PX4FlightBehavior.cpp" line="+13"/>
        <source>Flight Behavior</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Flight Behavior is used to configure flight characteristics.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PX4FlightBehaviorCopter</name>
    <message>
        <location filename="../../qml/Korvane/VehicleSetup/pages/PX4FlightBehaviorCopter.qml" line="+6"/>
        <source>Responsiveness</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Overall responsiveness</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Horizontal responsiveness</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Vertical responsiveness</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Limits</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Maximum horizontal speed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Maximum climb rate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Maximum descent rate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Maximum tilt</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PX4FlightModeIndicator</name>
    <message>
        <location filename="../../qml/PX4/Indicators/PX4FlightModeIndicator.qml" line="+37"/>
        <source>RTL Altitude</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Land Descent Rate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>GeoFence</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Breach Action</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Max Distance</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Max Altitude</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PX4LogTransferSettings</name>
    <message>
        <location filename="../../qml/Korvane/AppSettings/pages/PX4LogTransferSettings.qml" line="+28"/>
        <source>Log uploaded.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>%1 logs uploaded.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The upload failed. The log stays on this computer and can be uploaded again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1 of %2 uploads failed. Those logs stay on this computer and can be uploaded again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+23"/>
        <source>MAVLink Logging</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Stream the vehicle&apos;s flight log to this computer while it flies.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Connect a PX4 vehicle to stream its logs.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+11"/>
        <source>The vehicle refused to stream its log.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Logging</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Manual Start/Stop:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Start Logging</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Stop Logging</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Enable automatic logging</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>PX4 Log Upload</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Email address for Log Upload:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Default Description:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Default Upload URL:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Video URL:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Additional Feedback:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+28"/>
        <source>Wind Speed:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <location line="+21"/>
        <source>Please Select</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-21"/>
        <source>Calm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Breeze</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Gale</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Storm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Flight Rating:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Crashed (Pilot Error)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Crashed (Software or Hardware issue)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Unsatisfactory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Good</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Great</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Make this log publicly available</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Enable automatic log uploads</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Delete log file after uploading</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Saved Log Files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>No logs yet.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+24"/>
        <source>%1 %</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Uploaded</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>%1 KB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Upload Selected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Delete Selected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Cancel</source>
        <translation type="unfinished">Annuleren</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Logs are uploaded only with an email address for log upload (above).</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PX4MainStatusIndicatorContentItem</name>
    <message>
        <location filename="../../qml/PX4/Indicators/PX4MainStatusIndicatorContentItem.qml" line="+42"/>
        <source>Ground Control Data Link Failsafe</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Action</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Loss Timeout</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PX4ParameterMetaData</name>
    <message>
        <location filename="../../src/FirmwarePlugin/PX4/PX4ParameterMetaData.cpp" line="+263"/>
        <source>Enabled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Disabled</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PX4RadioComponent</name>
    <message>
        <location filename="../../src/AutoPilotPlugins/PX4/PX4RadioComponent.cpp" line="+20"/>
        <source>Radio</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Radio Setup is used to calibrate your transmitter. It also assign channels for Roll, Pitch, Yaw and Throttle vehicle control as well as determining whether they are reversed.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PX4RadioComponentSummary</name>
    <message>
        <location filename="../../qml/Korvane/VehicleSetup/pages/PX4RadioComponentSummary.qml" line="+5"/>
        <source>Roll</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Pitch</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Yaw</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Throttle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Flight Mode switch</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Kill switch</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PX4SimpleFlightModes</name>
    <message>
        <location filename="../../qml/Korvane/VehicleSetup/pages/PX4SimpleFlightModes.qml" line="+34"/>
        <source>Return switch</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Kill switch</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Offboard switch</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Loiter switch</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Arm switch</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Landing gear switch</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Flight Mode Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Mode channel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+29"/>
        <source>Flight Mode %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Switch Settings</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PX4TuningComponent</name>
    <message>
        <location filename="../../src/AutoPilotPlugins/PX4/PX4TuningComponent.cpp" line="+23"/>
        <source>PID Tuning</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Tuning Setup is used to tune the flight controllers.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PX4TuningComponentCopter</name>
    <message>
        <location filename="../../qml/Korvane/VehicleSetup/pages/PX4TuningComponentCopter.qml" line="+7"/>
        <source>Roll</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <location line="+2"/>
        <location line="+2"/>
        <source>Rate P</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-4"/>
        <location line="+2"/>
        <location line="+2"/>
        <source>Rate I</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-3"/>
        <location line="+2"/>
        <source>Rate D</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-2"/>
        <location line="+2"/>
        <location line="+2"/>
        <source>Attitude P</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-3"/>
        <source>Pitch</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Yaw</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Position</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Horizontal P</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Vertical P</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Horizontal velocity P</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Vertical velocity P</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PX4TuningComponentPlane</name>
    <message>
        <location filename="../../qml/Korvane/VehicleSetup/pages/PX4TuningComponentPlane.qml" line="+7"/>
        <source>Roll</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <location line="+2"/>
        <location line="+2"/>
        <source>Rate P</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-4"/>
        <location line="+2"/>
        <location line="+2"/>
        <source>Rate I</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-3"/>
        <location line="+2"/>
        <location line="+2"/>
        <source>Rate feed forward</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-4"/>
        <location line="+2"/>
        <location line="+3"/>
        <source>Time constant</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-4"/>
        <source>Pitch</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Yaw</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Total Energy Control</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Throttle damping</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Pitch damping</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PX4TuningComponentVTOL</name>
    <message>
        <location filename="../../qml/Korvane/VehicleSetup/pages/PX4TuningComponentVTOL.qml" line="+7"/>
        <source>Hover Roll</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <location line="+2"/>
        <location line="+2"/>
        <location line="+1"/>
        <location line="+1"/>
        <source>Rate P</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-6"/>
        <location line="+2"/>
        <source>Rate I</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-1"/>
        <location line="+2"/>
        <source>Rate D</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-2"/>
        <location line="+2"/>
        <location line="+1"/>
        <source>Attitude P</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-2"/>
        <source>Hover Pitch</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Hover Yaw</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Cruise Roll</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <location line="+1"/>
        <source>Time constant</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Cruise Pitch</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ParameterDiffDialog</name>
    <message>
        <location filename="../../qml/Korvane/Controls/ParameterDiffDialog.qml" line="+23"/>
        <source>Load Parameters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+37"/>
        <source>There are no differences between the file loaded and the current settings on the Vehicle.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The following parameters from the loaded file differ from what is currently set on the Vehicle. Click &apos;Ok&apos; to update them on the Vehicle.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Comp ID</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>File</source>
        <translation type="unfinished">Bestand</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Vehicle</source>
        <translation type="unfinished">Voertuig</translation>
    </message>
    <message>
        <location line="+46"/>
        <source>N/A</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+13"/>
        <source>OK</source>
        <translation type="unfinished">OK</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Cancel</source>
        <translation type="unfinished">Annuleren</translation>
    </message>
</context>
<context>
    <name>ParameterEditor</name>
    <message>
        <location filename="../../qml/Korvane/Controls/ParameterEditor.qml" line="+112"/>
        <source>Search:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Clear</source>
        <translation type="unfinished">Wissen</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Show modified only</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>(values that differ from their defaults)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Sent to the vehicle: %1. Reading the parameters again...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Sent to the vehicle: %1. Parameters read again at %2; most resets apply once the vehicle restarts.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Tools</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+21"/>
        <source>Refresh</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Reset all to firmware&apos;s defaults</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Select Reset to reset all parameters to their defaults.

Note that this will also completely reset everything, including UAVCAN nodes, all vehicle settings, setup and calibrations.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>reset all to the firmware&apos;s defaults</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Reset to vehicle&apos;s configuration defaults</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Select Reset to reset all parameters to the vehicle&apos;s configuration defaults.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>reset to the vehicle&apos;s configuration defaults</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Load from file...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Save to file...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+133"/>
        <source>Save Parameters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Load Parameters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Parameter Files (*.%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>All Files (*)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+27"/>
        <source>Reset Parameters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+47"/>
        <source>Reset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Cancel</source>
        <translation type="unfinished">Annuleren</translation>
    </message>
</context>
<context>
    <name>ParameterEditorController</name>
    <message>
        <location filename="../../src/qml-support/parametereditor/ParameterEditorControllerFile.cpp" line="+68"/>
        <location line="+6"/>
        <source>Unable to create file: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+33"/>
        <source>Unable to open file: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+85"/>
        <source>No parameters loaded from %1: it holds no parameter line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>No parameters loaded from %1: no line is a parameter line (%2)
%3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Lines of %1 refused: %2
%3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+11"/>
        <source>line %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>and %1 more</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>%1 without the five tab-separated fields</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>%1 with a bad number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>%1 with an unknown type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>%1 without a name</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ParameterEditorDialog</name>
    <message>
        <location filename="../../qml/Korvane/Controls/ParameterEditorDialog.qml" line="+116"/>
        <source>Minimum value: %1 %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Maximum value: %1 %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Default value: %1 %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Advanced settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Set RC to Param</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Application restart required after change</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Save</source>
        <translation type="unfinished">Opslaan</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Cancel</source>
        <translation type="unfinished">Annuleren</translation>
    </message>
</context>
<context>
    <name>ParameterForm</name>
    <message>
        <location filename="../../qml/Korvane/VehicleSetup/pages/ParameterForm.qml" line="+62"/>
        <source>This vehicle has none of the parameters this page sets (%1), so there is nothing to set up here. Its firmware may not support this feature or may name it differently.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ParameterManager</name>
    <message>
        <location filename="../../src/parameters/ParameterCacheSync.cpp" line="+38"/>
        <source>Parameter cache CRC match failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../src/parameters/ParameterManager.cpp" line="+510"/>
        <source>Vehicle %1 did not respond to request for parameters. This will cause %2 to be unable to display its full user interface.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+44"/>
        <source>%1 was unable to retrieve the full set of parameters from vehicle %2. This will cause %1 to be unable to display its full user interface. If you are using modified firmware, you may need to resolve any vehicle startup errors to resolve the issue. If you are using standard firmware, you may need to upgrade to a newer version to resolve the issue.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+109"/>
        <source>Parameter %1 was not written: its value type cannot be sent to the vehicle.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../src/parameters/ParameterWriter.cpp" line="+24"/>
        <source>Parameter write failed: veh:%1 comp:%2 param:%3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Parameter read failed: veh:%1 comp:%2 param:%3</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ParameterWriter</name>
    <message>
        <location line="+79"/>
        <source>Parameter write refused: veh:%1 comp:%2 param:%3 (vehicle kept %4)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PhotoVideoControl</name>
    <message>
        <location filename="../../qml/Korvane/Video/PhotoVideoControl.qml" line="+175"/>
        <source>Photo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Video</source>
        <translation type="unfinished">Video</translation>
    </message>
    <message>
        <location line="+75"/>
        <source>Choose photo or video</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Free Space: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Battery: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Zoom</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+25"/>
        <source>Camera Tracking</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-247"/>
        <location line="+271"/>
        <source>Stop Stream Recording</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-258"/>
        <source>Photo taken</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>The camera refused to start recording</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The camera refused the photo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Still saved to %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The still could not be saved to %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+233"/>
        <source>Record Stream</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Grab Still</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Exit Full</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Full Screen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Camera Settings</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PlanFilePanel</name>
    <message>
        <location filename="../../qml/Korvane/PlanView/PlanFilePanel.qml" line="+172"/>
        <source>You have unsaved changes. You should upload to your vehicle, or save to a file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>You have unsaved changes.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-138"/>
        <source>Create Plan</source>
        <translation>Plan maken</translation>
    </message>
    <message>
        <location line="+55"/>
        <source>Storage</source>
        <translation>Opslag</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Open...</source>
        <translation>Openen...</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Save</source>
        <translation>Opslaan</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Save As...</source>
        <translation>Opslaan als...</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Save Mission Waypoints As KML...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Vehicle</source>
        <translation>Voertuig</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Upload</source>
        <translation>Uploaden</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Download</source>
        <translation>Downloaden</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Clear</source>
        <translation>Wissen</translation>
    </message>
</context>
<context>
    <name>PlanManager</name>
    <message>
        <location filename="../../src/planning/PlanManager.cpp" line="+291"/>
        <source>Internal Error: Call to Vehicle _requestNextMissionItem with no more indices to read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+155"/>
        <source>Vehicle requested item outside range, count:request %1:%2. Send to Vehicle failed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+119"/>
        <source>The vehicle accepted the upload before asking for all of its items.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Vehicle remove all failed. Error: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Vehicle did not accept the guided item: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+25"/>
        <source>Mission request list failed, maximum retries exceeded.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Mission read failed, maximum retries exceeded.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <location line="+11"/>
        <source>Mission write mission count failed, maximum retries exceeded.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-9"/>
        <source>Mission write failed, vehicle failed to send final ack.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Vehicle did not request all items from ground station: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Mission remove all, maximum retries exceeded.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Vehicle did not respond to mission item communication: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+36"/>
        <source>Item #%1 Command: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Frame: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Value: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Mission accepted.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Unspecified error.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Coordinate frame is not supported.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Command is not supported.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Mission item exceeds storage space.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>One of the parameters has an invalid value.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Param 1 invalid value.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Param 2 invalid value.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Param 3 invalid value.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Param 4 invalid value.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Param 5 invalid value.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Param 6 invalid value.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Param 7 invalid value.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Received mission item out of sequence.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Not accepting any mission commands.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Unknown error: %1.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PlanMasterController</name>
    <message>
        <location filename="../../src/planning/PlanMasterController.cpp" line="+263"/>
        <source>Download not supported on high latency links.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+49"/>
        <location line="+9"/>
        <source>Plan download incomplete: %1 could not be read from the vehicle.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Send To Vehicle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Plan Upload</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Current mission must be paused prior to uploading a new Plan</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>This Plan was created for a different firmware or vehicle type than the firmware/vehicle type of vehicle you are uploading to. </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>This can lead to errors or incorrect behavior. </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>It is recommended to recreate the Plan for the correct firmware/vehicle type.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Click &apos;Ok&apos; to upload the Plan anyway.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Upload not supported on high latency links.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+72"/>
        <source>Plan upload incomplete: %1 could not be sent to the vehicle.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+44"/>
        <source>the mission</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Mission</source>
        <translation type="unfinished">Missie</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>the geofence</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>GeoFence</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>the rally points</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Rally Points</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>%1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../src/planning/PlanMasterControllerFiles.cpp" line="+53"/>
        <source>Supported types (*.%1 *.%2 *.%3 *.%4)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <location line="+5"/>
        <source>All Files (*)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Plan Files (*.%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Error loading Plan file (%1). %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+128"/>
        <source>Unable to %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Plan has incomplete items. Complete all items and %1 again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Plan is waiting on terrain data from server for correct altitude values.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Save</source>
        <translation type="unfinished">Opslaan</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>Plan save error %1 : %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+21"/>
        <location line="+9"/>
        <source>KML save error %1 : %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PlanSaveDialog</name>
    <message>
        <location filename="../../qml/Korvane/PlanView/PlanSaveDialog.qml" line="+52"/>
        <source>&quot;%1&quot; already exists. Do you want to replace it?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Replace file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+32"/>
        <source>Folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>The folder does not exist.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+21"/>
        <source>No files in this folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>File name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Save</source>
        <translation type="unfinished">Opslaan</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Cancel</source>
        <translation type="unfinished">Annuleren</translation>
    </message>
</context>
<context>
    <name>PlanToolBarIndicators</name>
    <message>
        <location filename="../../qml/Korvane/PlanView/PlanToolBarIndicators.qml" line="+35"/>
        <source>Selected Waypoint</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Alt diff:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Azimuth:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Dist prev WP:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Gradient:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Heading:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Total Mission</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Distance:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Max telem dist:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Time:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Battery</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Batteries required:</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PlanToolBarStatistics</name>
    <message>
        <location filename="../../src/planning/PlanToolBarStatistics.cpp" line="+150"/>
        <source>%1 days %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+26"/>
        <source>N/A</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PlanView</name>
    <message>
        <location filename="../../qml/Korvane/PlanView/PlanView.qml" line="+111"/>
        <source>Upload</source>
        <translation>Uploaden</translation>
    </message>
    <message>
        <location line="+22"/>
        <location line="+19"/>
        <source>Plan overwrite</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-18"/>
        <source>You have unsaved/unsent changes. Loading from the Vehicle will lose these changes. Are you sure you want to load from the Vehicle?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Clear</source>
        <translation>Wissen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Are you sure you want to remove all mission items and clear the mission from the vehicle?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>You have unsaved/unsent changes. Loading from a file will lose these changes. Are you sure you want to load from a file?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <location line="+8"/>
        <location line="+10"/>
        <source>Save</source>
        <translation>Opslaan</translation>
    </message>
    <message>
        <location line="-3"/>
        <source>KML</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>You need at least one item to create a KML.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+60"/>
        <source>Create Plan</source>
        <translation>Plan maken</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Are you sure you want to remove current plan and create a new plan? </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+185"/>
        <source>Apply new altitude</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>You have changed the default altitude for mission items. Would you like to apply that altitude to all the items in the current mission?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+155"/>
        <source>File</source>
        <translation>Bestand</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Takeoff</source>
        <translation>Opstijgen</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Rally Point</source>
        <translation>Verzamelpunt</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Waypoint</source>
        <translation>Routepunt</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Cancel ROI</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>ROI</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+22"/>
        <source>Pattern</source>
        <translation>Patroon</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Return</source>
        <translation>Terugkeren</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Land</source>
        <translation>Landen</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Center</source>
        <translation>Centreren</translation>
    </message>
    <message>
        <location line="+35"/>
        <source>Create complex pattern:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Center map on:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <location line="+59"/>
        <source>Mission</source>
        <translation>Missie</translation>
    </message>
    <message>
        <location line="-54"/>
        <source>Launch</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Vehicle</source>
        <translation>Voertuig</translation>
    </message>
    <message>
        <location line="+51"/>
        <location line="+4"/>
        <source>Rally</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-4"/>
        <source>Fence</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>UTM-Adapter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+127"/>
        <source>Terrain</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Select Plan File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Save KML</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Save Plan</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Plan View - Vehicle Disconnected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Plan View - Vehicle Changed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+22"/>
        <location line="+16"/>
        <source>Discard Unsaved Changes, Load New Plan From Vehicle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-9"/>
        <source>The vehicle associated with the plan in the Plan View is no longer available. What would you like to do with that plan?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The plan being worked on in the Plan View is not from the current vehicle. What would you like to do with that plan?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Discard Unsaved Changes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Load New Plan From Vehicle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Keep Current Plan</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Keep Current Plan, Don&apos;t Update From Vehicle</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PlanViewSettings</name>
    <message>
        <location filename="../../qml/Korvane/AppSettings/pages/PlanViewSettings.qml" line="+16"/>
        <source>Plan View</source>
        <translation type="unfinished">Planweergave</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Default Mission Altitude</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>VTOL Transition Distance</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Use MAV_CMD_CONDITION_GATE for pattern generation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Missions Do Not Require Takeoff Item</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Vehicle for planning without a connection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Each vehicle that connects sets these to its own firmware and type, so they follow the last connected vehicle.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Firmware</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Vehicle</source>
        <translation type="unfinished">Voertuig</translation>
    </message>
</context>
<context>
    <name>PlanViewToolBar</name>
    <message>
        <location filename="../../qml/Korvane/PlanView/PlanViewToolBar.qml" line="+46"/>
        <source>Exit Plan</source>
        <translation>Plan verlaten</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Upload</source>
        <translation>Uploaden</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Upload Required</source>
        <translation>Uploaden vereist</translation>
    </message>
    <message>
        <location line="+58"/>
        <source>Done</source>
        <translation>Klaar</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Syncing Mission</source>
        <translation>Missie synchroniseren</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Click anywhere to hide</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PowerComponent</name>
    <message>
        <location filename="../../qml/Korvane/VehicleSetup/pages/PowerComponent.qml" line="+33"/>
        <source>ESC Calibration: connect the battery now. The calibration starts once the vehicle detects it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>ESC Calibration: battery connected, calibrating. Wait for the tones to finish.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>ESC Calibration failed: You must disconnect the battery prior to performing ESC Calibration. Disconnect your battery and try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Failed: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Calibration complete.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Calibration complete with warnings:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The vehicle&apos;s firmware reports its calibration in an older form. Upgrade the firmware.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+32"/>
        <source>Battery %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Battery</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Source</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Number of Cells (in Series)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Full Voltage (per cell)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Empty Voltage (per cell)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Voltage Drop on Full Load (per cell)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Voltage Divider</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Amps per Volt</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+17"/>
        <source>ESC PWM Minimum and Maximum Calibration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>WARNING: Propellers must be removed from vehicle prior to performing ESC calibration.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>You must use USB connection for this operation.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Calibrate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>ESC Calibration: waiting for the vehicle.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Enable UAVCAN bus configuration of the actuators</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>UAVCAN configuration: move each motor in turn as the vehicle asks.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../src/AutoPilotPlugins/PX4/PowerComponent.cpp" line="+22"/>
        <source>Power</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Power Setup is used to setup battery parameters as well as advanced settings for propellers.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PowerComponentSummary</name>
    <message>
        <location filename="../../qml/Korvane/VehicleSetup/pages/PowerComponentSummary.qml" line="+5"/>
        <source>Battery source</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Number of cells</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Full voltage</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Empty voltage</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PreArmErrorBanner</name>
    <message>
        <location filename="../../qml/Korvane/FlightDisplay/PreArmErrorBanner.qml" line="+41"/>
        <source>Pre-arm check failed:</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PresetSaveDialog</name>
    <message>
        <location filename="../../qml/Korvane/Controls/PresetSaveDialog.qml" line="+18"/>
        <source>Save Preset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+39"/>
        <source>Save the current settings as a named preset.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Preset Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Enter preset name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Save</source>
        <translation type="unfinished">Opslaan</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Cancel</source>
        <translation type="unfinished">Annuleren</translation>
    </message>
</context>
<context>
    <name>QGeoFileTileCacheKVX</name>
    <message>
        <location filename="../../src/maps/plugin/QGeoFileTileCacheKVX.cpp" line="+72"/>
        <source>The Offline Map Cache database has been upgraded. Your old map cache sets have been reset.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QGeoTiledMapReplyKVX</name>
    <message>
        <location filename="../../src/maps/plugin/QGeoTiledMapReplyKVX.cpp" line="+164"/>
        <source>Network Not Available</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Tile Too Large</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Timeout</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Invalid Reply</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+19"/>
        <location line="+18"/>
        <source>Unexpected Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-10"/>
        <source>Empty Reply</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Image is Empty</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Bing Tile Above Zoom Level</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Failed to Serialize Terrain Tile</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Unknown Format</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <location filename="../../src/analysis/ULogParser.cpp" line="+59"/>
        <location line="+4"/>
        <source>Could not parse ULog</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Could not parse ULog header</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Could not detect camera_capture packets in ULog</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../src/core/JsonHelper.cpp" line="+105"/>
        <source>The following required keys are missing: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Incorrect value type - key:type:expected %1:%2:%3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+25"/>
        <source>Unknown type: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+81"/>
        <source>Incorrect file type key expected:%1 actual:%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>File version is not a number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>File version %1 is no longer supported</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>File version %1 is newer than current supported version %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+25"/>
        <source>value for coordinate is not array</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Coordinate array must contain %1 values</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Coordinate array may only contain double values, found: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+30"/>
        <source>value for coordinate array is not array</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../src/facts/FactMetaDataJson.cpp" line="+82"/>
        <source>Value at index %1 in &quot;values&quot; array is not an object.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Object at index %1 in &quot;values&quot; array failed validation &apos;%2&apos;.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RCChannelMonitor</name>
    <message>
        <location filename="../../qml/Korvane/Controls/RCChannelMonitor.qml" line="+39"/>
        <source>Channel Monitor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>No channels reported yet</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RCRSSIIndicator</name>
    <message>
        <location filename="../../qml/toolbar/RCRSSIIndicator.qml" line="+22"/>
        <source>RC %1%</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>RC RSSI Status</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>RSSI:</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RCToParamDialog</name>
    <message>
        <location filename="../../qml/Korvane/Controls/RCToParamDialog.qml" line="+20"/>
        <source>RC To Param</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+64"/>
        <source>Bind an RC Channel to a parameter value. Tuning IDs can be mapped to an RC Channel from Radio Setup page.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Waiting on parameter update from Vehicle.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Parameter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Tuning ID</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Scale</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Center Value</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Min Value</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Max Value</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+17"/>
        <source>OK</source>
        <translation type="unfinished">OK</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Cancel</source>
        <translation type="unfinished">Annuleren</translation>
    </message>
</context>
<context>
    <name>RadioComponent</name>
    <message>
        <location filename="../../qml/Korvane/VehicleSetup/pages/RadioComponent.qml" line="+61"/>
        <source>Attitude Controls</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Roll</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Pitch</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Yaw</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Throttle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Cancel</source>
        <translation type="unfinished">Annuleren</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Skip</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Calibrate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Please turn on transmitter.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 channels or more are needed to fly.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+25"/>
        <source>Transmitter mode:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Mode 1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Mode 2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+19"/>
        <location line="+76"/>
        <source>Spektrum Bind</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-72"/>
        <location line="+96"/>
        <source>CRSF Bind</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-92"/>
        <location line="+99"/>
        <source>Copy Trims</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-92"/>
        <source>Additional Radio setup:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+40"/>
        <source>Radio Not Ready</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Zero Trims</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Before calibrating you should zero all your trims and subtrims. Click Ok to start Calibration.

%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Please ensure all motor power is disconnected AND all props are removed from the vehicle.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Throttle channel reversed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Calibration failed. The throttle channel on your transmitter is reversed. You must correct this on your transmitter in order to complete calibration.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Click Ok to place your Spektrum receiver in the bind mode.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>DSM2 Mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>DSMX (7 channels or less)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>DSMX (8 channels or more)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Click Ok to place your CRSF receiver in the bind mode.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Center your sticks and move throttle all the way down, then press Ok to copy trims. After pressing Ok, reset the trims on your radio back to zero.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RadioComponentController</name>
    <message>
        <location filename="../../src/AutoPilotPlugins/Common/RadioComponentController.cpp" line="+25"/>
        <source>Lower the Throttle stick all the way down as shown in diagram.

It is recommended to disconnect all motors for additional safety, however, the system is designed to not arm during the calibration.

Click Next to continue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Lower the Throttle stick all the way down as shown in diagram.
Reset all transmitter trims to center.

Please ensure all motor power is disconnected AND all props are removed from the vehicle.

Click Next to continue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Center the Throttle stick as shown in diagram.
Reset all transmitter trims to center.

Please ensure all motor power is disconnected from the vehicle.

Click Next to continue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Move the Throttle stick all the way up and hold it there...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Move the Throttle stick all the way down and leave it there...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Move the Yaw stick all the way to the right and hold it there...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Move the Yaw stick all the way to the left and hold it there...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Move the Roll stick all the way to the right and hold it there...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Move the Roll stick all the way to the left and hold it there...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Move the Pitch stick all the way up and hold it there...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Move the Pitch stick all the way down and hold it there...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Allow the Pitch stick to move back to center...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Move all the transmitter switches and/or dials back and forth to their extreme positions.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>All settings have been captured. Click Next to write the new parameters to your board.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+340"/>
        <source>Detected %1 radio channels. To operate PX4, you need at least %2 channels.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Next</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+31"/>
        <source>Calibrate</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RallyPointController</name>
    <message>
        <location filename="../../src/planning/RallyPointController.cpp" line="+103"/>
        <source>The rally points of this older plan file were left out: they are stored in a format that is no longer supported.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Rally Points supports version %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Rally: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Rally: point %1 is not a valid coordinate</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RallyPointEditorHeader</name>
    <message>
        <location filename="../../qml/Korvane/PlanView/RallyPointEditorHeader.qml" line="+17"/>
        <source>Rally Points</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>This vehicle does not support Rally Points.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Rally Points provide alternate landing points when performing a Return to Launch (RTL). Check &quot;Rally Point&quot; in the tool strip, then click the map to add one.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RallyPointItemEditor</name>
    <message>
        <location filename="../../qml/Korvane/PlanView/RallyPointItemEditor.qml" line="+35"/>
        <source>Rally Point</source>
        <translation type="unfinished">Verzamelpunt</translation>
    </message>
</context>
<context>
    <name>RallyPointManager</name>
    <message>
        <location filename="../../src/planning/RallyPointManager.cpp" line="+75"/>
        <source>Rally Point load: Unsupported command %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RallyPointMapVisuals</name>
    <message>
        <location filename="../../qml/Korvane/PlanView/RallyPointMapVisuals.qml" line="+26"/>
        <source>R</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RemoteIDIndicator</name>
    <message>
        <location filename="../../qml/toolbar/RemoteIDIndicator.qml" line="-15"/>
        <source>Remote ID</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Remote ID Settings</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RemoteIDIndicatorPage</name>
    <message>
        <location filename="../../qml/Korvane/Controls/RemoteIDIndicatorPage.qml" line="+46"/>
        <source>OK</source>
        <translation type="unfinished">OK</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Not OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Transmitter communication</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Arm status</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Ground station position</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Basic ID</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Operator ID</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+45"/>
        <source>Hold to clear emergency</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Hold to declare emergency</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RemoteIDSettings</name>
    <message>
        <location filename="../../qml/Korvane/AppSettings/pages/RemoteIDSettings.qml" line="+49"/>
        <source>Status</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>ARM STATUS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>RID COMMS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>NOT CONNECTED</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>GCS GPS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>BASIC ID</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>OPERATOR ID</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Region</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+30"/>
        <source>Arm Status Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Vehicle Not Connected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Basic ID</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>If Basic ID is already set on the RID device, this will be registered as Basic ID 2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <location line="+34"/>
        <location line="+59"/>
        <source>Broadcast</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-63"/>
        <location line="+23"/>
        <source>Operator ID</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-19"/>
        <source> (EU Required)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+44"/>
        <source>Invalid Operator ID</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Self ID</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>If an emergency is declared, Emergency Text will be broadcast even if Broadcast setting is not enabled.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Broadcast Message</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+30"/>
        <source>GroundStation Location</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+46"/>
        <source>Disabled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>UDP Port</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Serial &lt;none available&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 (not present)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>NMEA External GPS Device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+22"/>
        <source>NMEA GPS Baudrate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+20"/>
        <source>EU Vehicle Info</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Provide Information</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SHPFileHelper</name>
    <message>
        <location filename="../../src/core/shapefile/SHPFileHelper.cpp" line="+42"/>
        <source>File is not a .shp file: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>File not found: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>PRJ file open failed: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+21"/>
        <source>UTM projection is not in supported format. Must be PROJCS[&quot;WGS_1984_UTM_Zone_##N/S</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Only WGS84 or UTM projections are supported.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+14"/>
        <source>SHPOpen failed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+21"/>
        <source>No supported types found.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>No entities found.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>More than one entity found.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+21"/>
        <source>File does not contain a polygon.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Unable to read the polygon from the file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Only single part polygons are supported.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Vertex %1 is outside UTM zone %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Vertex %1 is not a valid coordinate.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SafetyComponent</name>
    <message>
        <location filename="../../qml/Korvane/VehicleSetup/pages/SafetyComponent.qml" line="+7"/>
        <source>Low Battery Failsafe Trigger</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <location line="+3"/>
        <location line="+2"/>
        <source>Failsafe Action</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-4"/>
        <source>Battery Warn Level</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Battery Failsafe Level</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Battery Emergency Level</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>RC Loss Failsafe Trigger</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>RC Loss Timeout</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Data Link Loss Failsafe Trigger</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Data Link Loss Timeout</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Geofence Failsafe Trigger</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Action on breach</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Max Radius</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Max Altitude</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Return To Launch Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Climb to altitude of</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Loiter altitude</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Land after delay</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Land Mode Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Landing Descent Rate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Disarm After</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Vehicle Telemetry Logging</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Logging</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../src/AutoPilotPlugins/PX4/SafetyComponent.cpp" line="+10"/>
        <source>Safety</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SafetyComponentSummary</name>
    <message>
        <location filename="../../qml/Korvane/VehicleSetup/pages/SafetyComponentSummary.qml" line="+5"/>
        <source>Low battery action</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>RC loss action</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Data link loss action</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Geofence action</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Return altitude</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Land delay</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SensorsComponent</name>
    <message>
        <location filename="../../src/AutoPilotPlugins/PX4/SensorsComponent.cpp" line="+36"/>
        <source>Sensors</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Sensors Setup is used to calibrate the sensors within your vehicle.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SensorsComponentController</name>
    <message>
        <location filename="../../src/AutoPilotPlugins/PX4/SensorsComponentController.cpp" line="+150"/>
        <source>Calibration requested. Waiting for the vehicle to start it...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>The vehicle did not start the calibration: it sent no calibration message within %1 seconds. Check that it is connected and disarmed, then try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+83"/>
        <source>Orientation already completed, place you vehicle into one of the incomplete orientations shown below and hold it still</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Unsupported calibration firmware version, using log</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Place your vehicle into one of the Incomplete orientations shown below and hold it still</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+50"/>
        <source>Rotate the vehicle continuously as shown in the diagram until marked as Completed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Hold still in the current orientation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Place you vehicle into one of the orientations shown below and hold it still</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Calibration complete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Calibration failed. Calibration log will be displayed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Reset failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Reset successful</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SensorsSetup</name>
    <message>
        <location filename="../../qml/Korvane/VehicleSetup/pages/SensorsSetup.qml" line="+21"/>
        <source>Start the individual calibration steps by clicking one of the buttons to the left.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+45"/>
        <source>Compass</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Gyroscope</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Accelerometer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Level Horizon</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Airspeed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Orientations</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Cancel</source>
        <translation type="unfinished">Annuleren</translation>
    </message>
    <message>
        <location line="+7"/>
        <location line="+187"/>
        <source>Factory reset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-159"/>
        <source>WARNING: You are connected to the vehicle over WiFi or a network link. Calibration over such links is unreliable: use a USB connection if you can.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Waiting for Vehicle to response to Cancel. This may take a few seconds.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+25"/>
        <source>Down</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Upside Down</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Left</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Right</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Nose Down</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Tail Down</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+21"/>
        <source>Set the orientations of the flight controller and the external compasses, then reboot the vehicle.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Autopilot orientation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Compass 1 orientation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Compass 2 orientation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Compass 3 orientation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Reboot Vehicle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+31"/>
        <source>Reset the vehicle&apos;s sensor calibrations to their factory values? Every sensor must be calibrated again afterwards.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SensorsSummaryGrid</name>
    <message>
        <location filename="../../qml/Korvane/VehicleSetup/pages/SensorsSummaryGrid.qml" line="+25"/>
        <source>Ready</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Setup required</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Compass</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Gyro</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Accelerometer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Airspeed</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SerialConfiguration</name>
    <message>
        <location filename="../../src/comms/SerialConfiguration.h" line="+54"/>
        <source>Serial Link Settings</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SerialLink</name>
    <message>
        <location filename="../../src/comms/SerialLink.cpp" line="+60"/>
        <source>Serial Link Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Link %1: (Port: %2) %3</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SerialSettings</name>
    <message>
        <location filename="../../qml/SerialSettings.qml" line="+60"/>
        <source>Serial Port</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>None Available</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Baud Rate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Advanced Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Enable Flow Control</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Parity</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>None</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Even</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Odd</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Data Bits</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Stop Bits</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SerialWorker</name>
    <message>
        <location filename="../../src/comms/SerialWorker.cpp" line="+51"/>
        <source>Not connecting to a bootloader</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Could not open port: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+53"/>
        <source>Port is not Connected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Port is not Writable</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SetupConfirmDialog</name>
    <message>
        <location filename="../../qml/Korvane/VehicleSetup/SetupConfirmDialog.qml" line="+61"/>
        <source>Ok</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Cancel</source>
        <translation type="unfinished">Annuleren</translation>
    </message>
</context>
<context>
    <name>SetupPage</name>
    <message>
        <location filename="../../qml/Korvane/VehicleSetup/SetupPage.qml" line="+47"/>
        <source>%1 Config</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source> (Disabled while the vehicle is %1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>armed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>flying</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Advanced</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SetupView</name>
    <message>
        <location filename="../../qml/Korvane/VehicleSetup/SetupView.qml" line="+38"/>
        <location line="+158"/>
        <source>Joystick</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-133"/>
        <source>%1 setup must be completed prior to %2 setup.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+88"/>
        <source>Vehicle Setup</source>
        <translation type="unfinished">Voertuig instellen</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Summary</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Firmware</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+27"/>
        <source>Buttons</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Optical Flow</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Parameters</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ShapeFileHelper</name>
    <message>
        <location filename="../../src/core/shapefile/ShapeFileHelper.cpp" line="+13"/>
        <source>KML Files (*.%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>KML/SHP Files (*.%1 *.%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Unsupported file type. Only .%1 and .%2 are supported.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SimpleItemEditor</name>
    <message>
        <location filename="../../qml/Korvane/PlanView/editors/SimpleItemEditor.qml" line="+59"/>
        <source>Click in map to set planned Takeoff location.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Click in map to set planned Launch location.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Move &apos;%1&apos; %2 to the %3 location. %4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>T</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Transition Direction</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Takeoff</source>
        <translation type="unfinished">Opstijgen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>desired</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>climbout</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Ensure distance from launch to transition direction is far enough to complete transition.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Ensure clear of obstacles and into the wind.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Done</source>
        <translation type="unfinished">Klaar</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Provides advanced access to all commands/parameters. Be very careful!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Altitude below specifies the approximate altitude of the ground. Normally 0 for landing back at original launch location.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Altitude</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+30"/>
        <source>Actual AMSL alt sent: %1 %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+86"/>
        <source>Internal Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Select Altitude Mode</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SimpleItemMapVisual</name>
    <message>
        <location filename="../../qml/Korvane/Controls/SimpleItemMapVisual.qml" line="+24"/>
        <source>L</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SimpleMissionItem</name>
    <message>
        <location filename="../../src/planning/items/SimpleMissionItem.cpp" line="+424"/>
        <source>Unknown: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>L</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Loiter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Land</source>
        <translation type="unfinished">Landen</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Takeoff</source>
        <translation type="unfinished">Opstijgen</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Transition Direction</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>VTOL Land</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>ROI</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+232"/>
        <source>Invalid %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SimulatedCameraControl</name>
    <message>
        <location filename="../../src/camera/SimulatedCameraControl.cpp" line="+174"/>
        <source>Time lapse capture not supported by this camera</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SlideToConfirm</name>
    <message>
        <location filename="../../qml/Korvane/FlightDisplay/SlideToConfirm.qml" line="+12"/>
        <source>Slide to confirm</source>
        <translation>Schuif om te bevestigen</translation>
    </message>
</context>
<context>
    <name>StatusTextHandler</name>
    <message>
        <location filename="../../src/vehicle/StatusTextHandler.cpp" line="+103"/>
        <source> ... </source>
        <extracomment>Indicates missing chunk from chunked STATUS_TEXT</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+45"/>
        <source>EMERGENCY</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>ALERT</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Critical</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Warning</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Notice</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Info</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Debug</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>StickMonitor</name>
    <message>
        <location filename="../../qml/Korvane/VehicleSetup/StickMonitor.qml" line="+60"/>
        <source>Not Mapped</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source> Rev</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>StructureScanComplexItem</name>
    <message>
        <location filename="../../src/planning/items/StructureScanComplexItem.cpp" line="+26"/>
        <location line="+187"/>
        <location line="+5"/>
        <source>Structure Scan</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-55"/>
        <source>Structure Scan: %1 layers would need more than %2 mission items; at most %3 fit this outline. %4 layers are kept.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+308"/>
        <source>The scan distance makes the flight path cross itself around this outline.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+181"/>
        <source>%1 version %2 not supported</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>StructureScanEditor</name>
    <message>
        <location filename="../../qml/Korvane/PlanView/editors/StructureScanEditor.qml" line="+27"/>
        <source>Use the buttons on the map to outline the structure: &quot;Basic&quot; for a rectangle to adjust, &quot;Trace&quot; to click its corners.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Scan Distance</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Layer Height</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Trigger Distance</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Structure height</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Scan bottom alt</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Entrance/Exit alt</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Layers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Gimbal pitch</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Start scan from top</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Rotate Entry Point</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Layers flown</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Photo Count</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Photo Interval</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>secs</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SurveyComplexItem</name>
    <message>
        <location filename="../../src/planning/items/SurveyComplexItem.cpp" line="+20"/>
        <location line="+150"/>
        <location line="+5"/>
        <source>Survey</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>S</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+82"/>
        <source>The survey area needs at least 3 vertices.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+17"/>
        <source>The survey area&apos;s edges cross each other.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The survey area has no area: its vertices lie on one line.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>The transect spacing or grid angle is not a number.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+34"/>
        <source>Some transects leave the survey area: each is flown as separate legs inside the area.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../src/planning/items/SurveyComplexItemJson.cpp" line="+62"/>
        <source>Survey items do not support version %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+111"/>
        <source>%1 but %2 object is missing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+16"/>
        <source>%1 value out of range: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SurveyItemEditor</name>
    <message>
        <location filename="../../qml/Korvane/PlanView/editors/SurveyItemEditor.qml" line="+19"/>
        <source>Use the buttons on the map to outline the survey area: &quot;Basic&quot; for a rectangle to adjust, &quot;Trace&quot; to click its corners.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Transects</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Angle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Turnaround dist</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Hover and capture image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Refly at 90 deg offset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Images in turnarounds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Fly alternate transects</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SysStatusSensorInfo</name>
    <message>
        <location filename="../../src/vehicle/SysStatusSensorInfo.cpp" line="+66"/>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Normal</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Disabled</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SyslinkComponent</name>
    <message>
        <location filename="../../qml/Korvane/VehicleSetup/pages/SyslinkComponent.qml" line="+24"/>
        <source>Radio Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Channel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Address in hex. Default is E7E7E7E7E7.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Data Rate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Restore Defaults</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../src/AutoPilotPlugins/PX4/SyslinkComponent.cpp" line="+5"/>
        <source>Syslink</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>The Syslink Component is used to setup the radio connection on Crazyflies.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TCPConfiguration</name>
    <message>
        <location filename="../../src/comms/TCPConfiguration.h" line="+35"/>
        <source>TCP Link Settings</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TCPLink</name>
    <message>
        <location filename="../../src/comms/TCPLink.cpp" line="+51"/>
        <source>TCP Link Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Link %1: (Host: %2 Port: %3) %4</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TCPWorker</name>
    <message>
        <location filename="../../src/comms/TCPWorker.cpp" line="+67"/>
        <source>Connection Failed: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+40"/>
        <source>Socket is not connected</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TakeoffItemMapVisual</name>
    <message>
        <location filename="../../qml/Korvane/Controls/TakeoffItemMapVisual.qml" line="+44"/>
        <source>L</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+20"/>
        <source>T</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TcpSettings</name>
    <message>
        <location filename="../../qml/TcpSettings.qml" line="+21"/>
        <source>Server Address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+14"/>
        <source>A server address is needed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Port</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+15"/>
        <source>A port from 1 to 65535</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TelemetryRSSIIndicator</name>
    <message>
        <location filename="../../qml/toolbar/TelemetryRSSIIndicator.qml" line="+27"/>
        <source>Telemetry RSSI Status</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Local RSSI:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Remote RSSI:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>RX Errors:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Errors Fixed:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>TX Buffer:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Local Noise:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Remote Noise:</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TelemetrySettings</name>
    <message>
        <location filename="../../qml/Korvane/AppSettings/pages/TelemetrySettings.qml" line="+20"/>
        <source>Ground Station</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>MAVLink System ID:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+21"/>
        <source>A system id from 1 to 255</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+21"/>
        <source>Only connect to vehicle with same MAVLink protocol version</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Emit heartbeat</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>MAVLink 2 Signing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Signing keys should only be sent to the vehicle over secure links.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Key</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Send to Vehicle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Signing key has changed. Don&apos;t forget to send to Vehicle(s) if needed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>MAVLink Forwarding</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Enable</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Host name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Logging</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Save log after each flight</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Save logs even if vehicle was not armed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Save CSV log of telemetry data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Stream Rates (ArduPilot Only)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Controlled By vehicle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Raw Sensors</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Extended Status</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>RC Channels</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Position</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Extra 1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Extra 2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Extra 3</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TerrainProgressIndicator</name>
    <message>
        <location filename="../../qml/Korvane/FlightDisplay/TerrainProgressIndicator.qml" line="+43"/>
        <source>Terrain data: %1 of %2 blocks</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>No network: elevation data that is not in the tile cache cannot be fetched. An offline map set downloaded with elevation data provides it.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TerrainStatus</name>
    <message>
        <location filename="../../qml/Korvane/Controls/TerrainStatus.qml" line="+75"/>
        <source>Height AMSL (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+108"/>
        <source>Powered by %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TestLinkConfiguration</name>
    <message>
        <location filename="../../src/comms/TestLink.h" line="+32"/>
        <source>Test Link Settings</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TransectStyleComplexItem</name>
    <message>
        <location filename="../../src/planning/items/TransectStyleComplexItem.cpp" line="+225"/>
        <location line="+5"/>
        <source>Transect</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>T</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+312"/>
        <source>TransectStyleComplexItem version %2 not supported</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TransectStyleComplexItemEditor</name>
    <message>
        <location filename="../../qml/Korvane/Controls/TransectStyleComplexItemEditor.qml" line="+18"/>
        <source>Internal Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+44"/>
        <source>WARNING: Photo interval is below minimum interval (%1 secs) supported by camera.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Altitude</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Trigger Dist</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Spacing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Rotate Entry Point</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <location line="+91"/>
        <source>Statistics</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-59"/>
        <source>Presets</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Apply Preset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <location line="+7"/>
        <source>Delete Preset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Are you sure you want to delete &apos;%1&apos; preset?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Save Settings As New Preset</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TransectStyleComplexItemStats</name>
    <message>
        <location filename="../../qml/Korvane/Controls/TransectStyleComplexItemStats.qml" line="+22"/>
        <source>Survey Area</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Photo Count</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Photo Interval</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>secs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Trigger Distance</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TransectStyleComplexItemTerrainFollow</name>
    <message>
        <location filename="../../qml/Korvane/Controls/TransectStyleComplexItemTerrainFollow.qml" line="+76"/>
        <source>Tolerance</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Max Climb Rate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Max Descent Rate</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UDPConfiguration</name>
    <message>
        <location filename="../../src/comms/UDPConfiguration.h" line="+53"/>
        <source>UDP Link Settings</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UDPLink</name>
    <message>
        <location filename="../../src/comms/UDPLink.cpp" line="+51"/>
        <source>UDP Link Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Link %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UDPWorker</name>
    <message>
        <location filename="../../src/comms/UDPWorker.cpp" line="+101"/>
        <source>Failed to bind UDP socket to port</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+65"/>
        <source>Could Not Read Data - Link is Disconnected!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+68"/>
        <source>Could Not Send Data - Link is Disconnected!</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UdpSettings</name>
    <message>
        <location filename="../../qml/UdpSettings.qml" line="+23"/>
        <source>Note: For best performance, please disable AutoConnect to UDP devices on the Comm Links page.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Port</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+17"/>
        <source>A port from 1 to 65535</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Server Addresses (optional)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Remove</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Example: 127.0.0.1:14550</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Add Server</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UnitsFirstRunPrompt</name>
    <message>
        <location filename="../../qml/FirstRunPromptDialogs/UnitsFirstRunPrompt.qml" line="+18"/>
        <source>Measurement Units</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+38"/>
        <source>Choose the measurement units you want to use. You can also change them later in Application Settings.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+22"/>
        <source>Done</source>
        <translation type="unfinished">Klaar</translation>
    </message>
</context>
<context>
    <name>UnitsSettings</name>
    <message>
        <location filename="../../src/settings/UnitsSettings.cpp" line="+51"/>
        <source>Horizontal Distance</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+8"/>
        <source>Feet</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-7"/>
        <location line="+7"/>
        <source>Meters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-1"/>
        <source>Vertical Distance</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Area</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>SquareFeet</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>SquareMeters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>SquareKilometers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Hectares</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Acres</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>SquareMiles</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Speed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Feet/second</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Meters/second</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Miles/hour</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Kilometers/hour</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Knots</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Temperature</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Celsius</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Fahrenheit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Weight</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Grams</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Kilograms</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Ounces</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Pounds</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UvcVideo</name>
    <message>
        <location filename="../../qml/Korvane/Video/UvcVideo.qml" line="+66"/>
        <source>Local camera &quot;%1&quot; is not connected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Local camera unavailable: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>VTOLLandingComplexItem</name>
    <message>
        <location filename="../../src/planning/items/VTOLLandingComplexItem.cpp" line="+27"/>
        <source>VTOL Landing</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Vehicle</name>
    <message>
        <location filename="../../src/planning/PlanVehicleServices.cpp" line="+128"/>
        <source>Mission transfer failed. Error: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>GeoFence transfer failed. Error: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Rally Point transfer failed. Error: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../src/vehicle/Vehicle.cpp" line="+57"/>
        <source>Guided mode not supported by Vehicle.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+464"/>
        <source>Vehicle %1 </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+220"/>
        <source>Bootloader flash succeeded</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../src/vehicle/VehicleOperations.cpp" line="+174"/>
        <source>Vehicle reboot failed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+294"/>
        <source>Change Heading not supported by Vehicle.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+60"/>
        <source>The signing key can only be sent to the vehicle over a direct USB connection.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>VehicleLinkManager</name>
    <message>
        <location filename="../../src/vehicle/VehicleLinkManager.cpp" line="+136"/>
        <source>primary</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>secondary</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+25"/>
        <source>%1Communication lost on %2 link.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>%1Switching communication to secondary link.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+15"/>
        <source>%1Communication lost</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>%1Communication regained</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1Communication regained on %2 link</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1Switching communication to new primary link</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+93"/>
        <source>Comm Lost</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>VehicleSetHomeByTerrain</name>
    <message>
        <location filename="../../src/vehicle/VehicleSetHomeByTerrain.cpp" line="+43"/>
        <source>Set Home failed, terrain data not available for selected coordinate</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>VehicleSummary</name>
    <message>
        <location filename="../../qml/Korvane/VehicleSetup/VehicleSummary.qml" line="+48"/>
        <source>Vehicle settings and information are shown here once a vehicle is connected.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Waiting for the vehicle&apos;s parameters.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The vehicle did not send all of its parameters, so its setup pages are not shown. The parameters it sent are under Parameters.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Below you will find a summary of the settings for your vehicle. To the left are the setup menus for each component.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>WARNING: Your vehicle requires setup prior to flight. Please resolve the items marked in red using the menu on the left.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>VibrationPage</name>
    <message>
        <location filename="../../qml/VibrationPage.qml" line="+14"/>
        <source>Vibration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Analyze vibration associated with your vehicle.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+25"/>
        <source>X (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Y (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Z (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+53"/>
        <source>Clip count</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Accel 1: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Accel 2: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Accel 3: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Not Available</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>VideoArea</name>
    <message>
        <location filename="../../qml/Korvane/Video/VideoArea.qml" line="+164"/>
        <source>Waiting for video</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>No video</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+17"/>
        <source>REC</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>VideoManager</name>
    <message>
        <location filename="../../src/VideoManager/VideoManagerRecording.cpp" line="+50"/>
        <source>Invalid video format defined.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Unabled to record video. Video save path must be specified in Settings.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../src/VideoManager/VideoManagerSource.cpp" line="+251"/>
        <source>Restart application for changes to take effect.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>VideoSettings</name>
    <message>
        <location filename="../../qml/Korvane/AppSettings/pages/VideoSettings.qml" line="+25"/>
        <source>Video Source</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Mavlink camera stream is automatically configured</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Source</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Connection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>RTSP URL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>TCP URL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>UDP Port</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Aspect Ratio</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Stop recording when disarmed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Low Latency Mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Video decode priority</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Local Video Storage</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Record File Format</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Auto-Delete Saved Recordings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Max Storage Usage</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Viewer3D</name>
    <message>
        <location filename="../../qml/Viewer3D/Viewer3D.qml" line="+91"/>
        <source>Downloading Imageries: </source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Viewer3DProgressBar</name>
    <message>
        <location filename="../../qml/Viewer3D/Viewer3DProgressBar.qml" line="+13"/>
        <source>Progress</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Viewer3DTerrainTexture</name>
    <message>
        <location filename="../../src/viewer3d/Viewer3DTerrainTexture.cpp" line="+108"/>
        <source>%1 of %2 map tiles could not be downloaded; they are shown grey.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Viewer3DVehicleItems</name>
    <message>
        <location filename="../../qml/Viewer3D/Models3D/Viewer3DVehicleItems.qml" line="+39"/>
        <source>L</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <location line="+5"/>
        <source>T</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-1"/>
        <source>W</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>R</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <location filename="../../src/core/app/KVXProcessEntry.cpp" line="+79"/>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>A second instance of %1 is already running. Please close the other instance and try again.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
