<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
    <context>
        <name>ADSBVehicleManager.SettingsGroup.json</name>
        <message>
            <source>Connect to ADSB SBS server</source>
            <translation>Подключиться к серверу ADSB SBS</translation>
        </message>
        <message>
            <source>Connect to ADSB SBS-1 server using specified address/port</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Host address</source>
            <translation>Адрес узла</translation>
        </message>
        <message>
            <source>Host address for ADSB connection</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Server port</source>
            <translation>Порт сервера</translation>
        </message>
        <message>
            <source>Port to connect to</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>APMFollowComponent.FactMetaData.json</name>
        <message>
            <source>Angle from ground station to vehicle</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Horizontal distance from ground station to vehicle</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Vertical distance from Launch (home) position to vehicle</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>APMMavlinkStreamRate.SettingsGroup.json</name>
        <message>
            <source>Controlled By Vehicle,0 hz,1 hz,2 hz,3 hz,4 hz,5 hz,6 hz,7 hz,8 hz,9 hz,10 hz,50 hz,100 hz</source>
            <translation>Управляет аппарат,0 Гц,1 Гц,2 Гц,3 Гц,4 Гц,5 Гц,6 Гц,7 Гц,8 Гц,9 Гц,10 Гц,50 Гц,100 Гц</translation>
        </message>
        <message>
            <source>Stream rate for MAVLink Raw Sensors telemetry stream.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Stream rate for MAVLink Extended Status telemetry stream.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Stream rate for MAVLink RC Channels telemetry stream.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Stream rate for MAVLink Position telemetry stream.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Stream rate for MAVLink Extra1 telemetry stream.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Stream rate for MAVLink Extra2 telemetry stream.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Stream rate for MAVLink Extra3 telemetry stream.</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>App.SettingsGroup.json</name>
        <message>
            <source>Offline editing firmware class</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>ArduPilot,PX4 Pro,Mavlink Generic</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Offline editing vehicle class</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Fixed Wing,Multi-Rotor,VTOL,Rover,Sub,Mavlink Generic</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Offline editing cruise speed</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>This value defines the default speed for calculating mission statistics for vehicles which do not support hover or VTOL vehicles in fixed wing mode. It does not modify the flight plan.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Offline editing hover speed</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>This value defines the default speed for calculating mission statistics for multi-rotor vehicles or VTOL vehicles in multi-rotor mode. It does not modify the flight plan.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Offline editing ascent speed</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>This value defines the ascent speed for multi-rotor vehicles for use in calculating mission duration.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Offline editing descent speed</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>This value defines the descent speed for multi-rotor vehicles for use in calculating mission duration.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Announce battery remaining percent</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Announce the remaining battery percent when it falls below the specified percentage.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Default value for altitude</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>This value specifies the default altitude for new items added to a mission.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Save telemetry Log after each flight</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>If this option is enabled a telemetry will be saved after each flight completes.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Save telemetry log even if vehicle was not armed</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>If this option is enabled a telemetry log will be saved even if vehicle was never armed.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Mute audio output</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>If this option is enabled all audio output will be muted.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Show virtual joystick</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>If this option is enabled the virtual joystick will be shown on the Fly view.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Auto-Center Throttle</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>If enabled the throttle stick will snap back to center when released.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Video streaming debug</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Sets the debug level for the video streaming library.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Disabled,Error,Warning,FixMe,Info,Debug,Log,Trace</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Use preflight checklist</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>If this option is enabled the preflight checklist will be used.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Preflight checklist must pass before arming</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>If this option is enabled the preflight checklist must pass before arming.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Enable Multi-Vehicle Panel</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Enable Multi-Vehicle Panel when multiple vehicles are connected.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Application font size</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>The point size for the default font used.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Application color scheme</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>The color scheme for the user interface.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Indoor,Outdoor</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Application save directory</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Directory to which all data files are saved/loaded from.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Save to SD card</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Application data is saved to the SD card.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Access token to Mapbox maps</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Your personal access token for Mapbox maps.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Account name for Mapbox maps</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Your personal account name for Mapbox maps.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Map style ID</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Map design style ID for Mapbox maps.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Access token to Esri maps</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Your personal access token for Esri maps.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Custom Map URL</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>URL for a custom map tile server, with {x} {y} {z} or {zoom} substitutions.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>VWorld Token</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Your personal access token for VWorld maps.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>LINZ Basemaps API key</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Your personal API key for the LINZ Basemaps aerial imagery.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Stream GCS' coordinates to Autopilot</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Option for streaming the ground station's position to the autopilot for follow me.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Never,Always,When in Follow Me Flight Mode</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Request start of MAVLink telemetry streams (ArduPilot only)</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Language</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>The language of the user interface; 0 follows the operating system.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Disable all data persistence</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>If this option is set, nothing will be saved to disk.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Save CSV Telementry Logs</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>If this option is enabled, all Facts will be written to a CSV file with a 1 Hertz frequency.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>First run prompt ids which have already been shown</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Comma separated list of first run prompt ids which have already been shown.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Enable mavlink forwarding</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Host name</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Host name to forward mavlink to, as host name, a colon and the port.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Ardupilot Support Host name</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Host name of the ArduPilot support server to forward mavlink to; the port follows the colon.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>AirLink User Name</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>AirLink Password</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>MAVLink 2.0 signing key</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Signing key used for MAVLink 2.0 message signing.</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>AutoConnect.SettingsGroup.json</name>
        <message>
            <source>Automatically open a connection over UDP</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>If this option is enabled the ground station will automatically open a connection over UDP.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Automatically connect to a Pixhawk board</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>If this option is enabled the ground station will automatically connect to a Pixhawk board which is connected over USB.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Automatically connect to a SiK Radio</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>If this option is enabled the ground station will automatically connect to a SiK Radio which is connected over USB.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Automatically connect to an RTK GPS</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>If this option is enabled the ground station will automatically connect to an RTK GPS which is connected over USB.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Automatically connect to a LibrePilot</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>If this option is enabled the ground station will automatically connect to a LibrePilot board which is connected over USB.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>NMEA GPS device for GCS position</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>NMEA GPS Baudrate</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Automatically open a connection with Zero-Conf</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>If this option is enabled the ground station will automatically open a connection with Zero-Conf.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>UDP port for autoconnect</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>The local UDP port of the automatic UDP link and of new UDP link configurations.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>UDP target host IP for autoconnect</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>When set, new UDP link configurations start with this target host.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>UDP target host port for autoconnect</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>The port of the UDP target host.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Udp port to receive NMEA streams</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>BatteryIndicator.SettingsGroup.json</name>
        <message>
            <source>Select values to display in indicator</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Percentage,Voltage,Percentage and Voltage</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Battery level threshold 1</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Battery level threshold 2</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>BrandImage.SettingsGroup.json</name>
        <message>
            <source>User-selected brand image</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Location in file system of user-selected brand image (indoor)</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Location in file system of user-selected brand image (outdoor)</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>BreachReturn.FactMetaData.json</name>
        <message>
            <source>Latitude of breach return point position</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Longitude of breach return point position</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Altitude for breach return point position</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>CameraCalc.FactMetaData.json</name>
        <message>
            <source>Camera name.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Value specified is distance to surface.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Distance vehicle is away from surface.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Image density at surface.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Amount of frontal overlap between images.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Amount of side overlap between images.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Adjusted footprint side.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Adjusted footprint frontal.</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>CameraOptics.FactMetaData.json</name>
        <message>
            <source>Camera name.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Width of camera image sensor.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Height of camera image sensor.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Camera image resolution width.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Camera image resolution height.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Focal length of camera lens.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Camera on vehicle is in landscape orientation.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Camera orientation cannot be changed.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Minimum amount of time between each camera trigger.</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>CameraSection.FactMetaData.json</name>
        <message>
            <source>Specify whether the camera should take photos or video</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>No change,Take photo,Take photos (time),Take photos (distance),Stop taking photos,Start recording video,Stop recording video</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Specify the distance between each photo</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Specify the time between each photo</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Gimbal pitch rotation.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Gimbal yaw rotation.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Specify whether the camera should switch to Photo, Video or Survey mode</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Photo,Video,Survey</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>CorridorScan.SettingsGroup.json</name>
        <message>
            <source>Altitude for the corridor.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Corridor width. Specify 0 width for a single pass scan.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Distance between each triggering of the camera.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Amount of spacing in between parallel grid lines.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Amount of additional distance to add outside the corridor for vehicle turn around.</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>EditPositionDialog.FactMetaData.json</name>
        <message>
            <source>Latitude of item position</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Longitude of item position</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Easting of item position</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Northing of item position</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>UTM zone</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Hemisphere for position</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>North,South</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>MGRS coordinate</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>FWLandingPattern.FactMetaData.json</name>
        <message>
            <source>Distance between approach and land points.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Altitude to begin landing approach from.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Command a specific speed for the approach, useful for reducing energy before the glide slope.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Speed to perform the approach at.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Loiter radius.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Loiter clockwise around the final approach point.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Heading from approach to land point.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Altitude for landing point on ground.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>The glide slope between the loiter and landing point.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Use a loiter to altitude item for final approach. Otherwise use a regular waypoint.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Stop taking photos</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Stop taking video</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Value controller approach point is distance</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>FirmwareUpgrade.SettingsGroup.json</name>
        <message>
            <source>Default firmware type for flashing</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>ChibiOS,NuttX</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Multi-Rotor,Helicopter,Plane,Rover,Sub</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>PX4 firmware server</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Address (https) of the server the PX4 builds and the SiK radio images are downloaded from.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>PX4 release list server</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Address (https) of the service that lists the PX4 releases.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>ArduPilot firmware server</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Address (https) of the server that holds the ArduPilot firmware manifest.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>ArduPilot frame parameter server</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Address (https) of the code-hosting service whose contents interface holds the ArduPilot frame parameter files.</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>FlightMap.SettingsGroup.json</name>
        <message>
            <source>Currently selected map provider for flight maps</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Currently selected map type for flight maps</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Currently selected elevation map provider</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>FlightMode.SettingsGroup.json</name>
        <message>
            <source>Comma separated list of hidden flight modes for PX4</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Comma separated list of hidden flight modes for MultiRotor</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Comma separated list of hidden flight modes for FixedWing</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Comma separated list of hidden flight modes for VTOL</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Comma separated list of hidden flight modes for RoverBoat</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Comma separated list of hidden flight modes for Sub</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Comma separated list of hidden flight modes for Airship</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>FlyView.SettingsGroup.json</name>
        <message>
            <source>Minimum altitude for guided actions altitude slider.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Maximum altitude for guided actions altitude slider.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Show/Hide Log Replay status bar</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Show additional heading indicators on Compass</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Lock Compass Nose-Up</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Keep map centered on vehicle</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Show controls for camera triggering using MAV_CMD_DO_DIGICAM_CONTROL.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Show obstacle distance overlay on map and video.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Maximum distance allowed for Go To Location.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Send updated GCS' home position to autopilot in case of change of the home position</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Qml file for instrument panel</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>GimbalController.SettingsGroup.json</name>
        <message>
            <source>Enable on Screen Camera Control</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Type of on-screen control</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Click to point, click and drag</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Vertical camera field of view</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Horizontal camera field of view</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Maximum gimbal speed on click and drag (deg/sec)</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Show gimbal Azimuth indicator over vehicle icon in map</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Show Azimuth instead of local yaw on top toolbar gimbal indicator</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Show Azimuth Acquire/release buttons in the gimbal buttons panel</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Rate used for joystick button control (deg/sec)</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>KVXMapCircle.Facts.json</name>
        <message>
            <source>Radius for geofence circle.</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>Maps.SettingsGroup.json</name>
        <message>
            <source>Max disk cache</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Maximum size for disk tile cache</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Max memory cache</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Maximum size for memory tile cache</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>MavlinkActions.SettingsGroup.json</name>
        <message>
            <source>Name of JSON custom actions file for Fly View</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Name of JSON custom actions file for Joysticks</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>APM-MavCmdInfoCommon.json</name>
        <message>
            <source>Take off from the ground and ascend to specified altitude.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Takeoff to specified altitude.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>VTOL</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Land using VTOL mode.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Setting</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>On,Off</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Pitch</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Roll</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Yaw</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Enable</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Enable,Disable</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>MavCmdInfoCommon.json</name>
        <message>
            <source>Home Position</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>The planned home position of the mission.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Basic</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Latitude</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Longitude</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Waypoint</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Travel to a position in 3D space.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Hold</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Acceptance</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Pass Radius</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Yaw</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Loiter</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Travel to a position and loiter there until the mission is continued.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Radius</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Loiter (turns)</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Travel to a position and circle it for a number of turns.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Turns</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Leave Loiter</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Direction of next waypoint,Any direction</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Exit loiter from</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Center,Tangent</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Loiter (time)</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Travel to a position and circle it for a number of seconds.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Loiter Time</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Direction of next waypoint,Current direction</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Return To Launch</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Return to the launch location and land or loiter there.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Land</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Land vehicle at the specified location.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Abort Alt</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Precision Land</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Disabled,Opportunistic,Required</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Takeoff</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Take off from the ground and climb to the given position.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Land local</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Takeoff local</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Nav follow</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Change Altitude</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Continue on the current course while changing to the given altitude.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Flight control</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Mode</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Climb,Neutral,Descend</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Loiter (altitude)</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Travel to a position and circle it until the given altitude is reached.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Follow Me</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Vehicle reposition</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Path planning</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Control the vehicle's path planning.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Advanced</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Local planning</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Disable,Enable,Enable+reset</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Full planning</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Disable,Enable,Enable+reset,Enable+reset route only</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Heading goal</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Spline waypoint</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Travel to a position along a smooth spline path.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Altitude wait</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>VTOL takeoff</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Take off in VTOL mode and transition to forward flight.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Transition Heading</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Default,Next waypoint,Takeoff,Specified,Any</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>VTOL land</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Land in VTOL mode at the specified location.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Approach Alt</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Guided enable</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Hand control of the vehicle to an external controller.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Enable</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>On,Off</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Delay until</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Delay the mission until the given time of day.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Hour (utc)</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Min (utc)</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Sec (utc)</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Delay</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Delay the mission for the number of seconds.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Wait for altitude</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Wait until the given altitude is reached, climbing or descending at the given rate.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Conditionals</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Rate</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Wait for distance</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Wait until the vehicle is within the given distance of the next waypoint.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Distance</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Wait for Yaw</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Turn to the given heading and wait until it is reached.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Heading</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Direction</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Clockwise,Shortest,Counter-Clockwise</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Offset</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Relative,Absolute</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Set mode</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Set flight mode</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Change the vehicle's flight mode.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Custom Mode</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Sub Mode</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Jump to item</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Jump to a mission item a number of times.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Item #</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Repeat</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Change speed</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Change the vehicle's speed and throttle.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Type</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Airspeed,Ground Speed,Ascend Speed,Descend Speed</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Speed</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Throttle</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Set launch location</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Change the launch location to the vehicle's or the given position.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Vehicle position,Specified position</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Set Parameter</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Set relay</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Set a relay on or off.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Relay #</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Value</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Cycle relay</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Cycle a relay on and off a number of times.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Cycles</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Time</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Set servo</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Set a servo output to a PWM value.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Servo</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>PWM</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Cycle servo</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Cycle a servo between its PWM value and mid-position a number of times.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Set actuator</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Set the actuator outputs.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Actuator 1</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Actuator 2</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Actuator 3</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Actuator 4</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Flight termination</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Land start</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Mark the start of the landing sequence.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Rally land</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Go around</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Reposition</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Pause/Continue</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Set moving direction</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Set the direction in which the vehicle moves.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Forward,Reverse</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Region of interest (ROI)</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Point the cameras at the given location.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Camera</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>ROI to next waypoint</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Point the cameras at the next waypoint with the given offsets.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Pitch offset</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Roll offset</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Yaw offset</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Cancel ROI</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Stop pointing the cameras at a region of interest.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Control video</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Region of interest</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Sets the region of interest for cameras.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>None,Next waypoint,Mission item,Location,ROI item</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Mission Index</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>ROI Index</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Camera config</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Configure the on-board camera.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Shutter spd</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Aperture</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>ISO</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Exposure</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Command</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Cut off</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Camera control</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Control the on-board camera.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Session</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Zoom</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Step</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Focus lock</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Id</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Configure Mount</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Configure the camera or antenna mount.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Retract,Neutral,Mavlink Targeting,RC Targeting,GPS Point</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Stabilize Roll</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>No,Yes</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Stabilize Pitch</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Stabilize Yaw</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Control Mount</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Point the camera or antenna mount.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Lat/Pitch</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Lon/Roll</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Alt/Yaw</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Gimbal Manager PitchYaw</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Point the gimbal at the given pitch and yaw.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Pitch</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Pitch rate</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Yaw rate</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Follow yaw</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Follow yaw, Lock yaw</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Gimbal</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Primary,first gimbal,second gimbal</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Camera trigger distance</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Trigger the camera each time the vehicle has covered the given distance.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Shutter</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Trigger</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>No Trigger,Once Immediately</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Enable geofence</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Enable or disable the geofence.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Safety</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Disable,Disable floor only,Enable</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Trigger parachute</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Enable, disable or release the parachute.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Disable,Enable,Release</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Motor test</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Inverted flight</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Switch between normal and inverted flight.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Inverted</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Normal,Inverted</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Gripper Mechanism</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Grab or release with the gripper.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Gripper id</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Action</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Release,Grab</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>AutoTune Enable</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Enable or disable automatic tuning.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Enable,Disable</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Guided limits</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Set the limits the vehicle keeps to while guided externally.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Timeout</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Min Alt</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Max Alt</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>H Limit</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Calibration</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Set sensor offsets</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>UAVCAN configure</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Store parameters</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Reboot/Shutdown vehicle</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Override goto</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Mission start</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Arm/Disarm</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Get launch position</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Bind Spektrum receiver</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Get message interval</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Set message interval</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Get capabilities</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Set camera modes</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Set the camera's mode.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Take photos,Record video,Survey photo mode</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Start image capture</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Start taking photos at an interval.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Interval</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Photo count</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Stop image capture</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Stop taking photos.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Trigger control</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Start video capture</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Start recording video.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Status Frequency</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Stop video capture</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Stop recording video.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Control high latency link</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Create panorama</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>VTOL Transition</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Transition between multi rotor and fixed wing flight.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>VTOL</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Multi Rotor,Fixed Wing</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Condition Gate</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Wait until the vehicle passes the gate at the given position.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Ignore Alt</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>False,True</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Payload prepare deploy</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Payload control deploy</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>MavCmdInfoFixedWing.json</name>
        <message>
            <source>Pitch</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>MavCmdInfoMultiRotor.json</name>
        <message>
            <source>Yaw</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>MissionSettings.FactMetaData.json</name>
        <message>
            <source>Launch position altitude</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>OfflineMaps.SettingsGroup.json</name>
        <message>
            <source>Minimum zoom level for downloads.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Maximum zoom level for downloads.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Maximum number of tiles for download.</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>PlanView.SettingsGroup.json</name>
        <message>
            <source>Display the presets tab at start</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Show/Hide the mission item status display</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Allow missions to not require a takeoff item</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Use MAV_CMD_CONDITION_GATE for pattern generation</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Show gimbal yaw visual only when set explicitly for the waypoint</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Amount of distance required for vehicle to complete a transition</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>RCToParamDialog.FactMetaData.json</name>
        <message>
            <source>Scale the RC range</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Parameter value when RC output is 0</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Minimum parameter value</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Maximum parameter value</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>RTK.SettingsGroup.json</name>
        <message>
            <source>Survey in accuracy (U-blox only)</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>The minimum accuracy value that Survey-In must achieve before it can complete.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Min observation time</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Defines the minimum amount of time for the Survey-In to complete.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Use specified base position</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Specify the values for the RTK base position without having to do a survey in.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Base Position Latitude</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Base Position Longitude</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Base Position Alt (WGS84)</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Base Position Accuracy</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>RallyPoint.FactMetaData.json</name>
        <message>
            <source>Latitude of rally point position</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Longitude of rally point position</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Altitude of rally point position (home relative)</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>RemoteID.SettingsGroup.json</name>
        <message>
            <source>Operator ID</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Operator ID is valid</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Operator ID type</source>
            <translation>Тип ID оператора</translation>
        </message>
        <message>
            <source>CAA</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Send Operator ID</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Flight Purpose</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Emergency Text</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Extended Status</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Self ID type</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Flight Purpose,Emergency,Extended Status</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Send Self ID</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Basic ID</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Basic ID Type</source>
            <translation>Тип основного ID</translation>
        </message>
        <message>
            <source>None,SerialNumber (ANSI/CTA-2063),CAA,UTM (RFC4122),Specific</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>UA type</source>
            <translation>Тип БВС</translation>
        </message>
        <message>
            <source>Undefined,Airplane/FixedWing,Helicopter/Multirrotor,Gyroplane,VTOL,Ornithopter,Glider,Kite,Free Ballon,Captive Ballon,Airship,Parachute,Rocket,Tethered powered aircraft,Ground Obstacle,Other</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Send Basic ID</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Region of operation</source>
            <translation>Регион полётов</translation>
        </message>
        <message>
            <source>FAA,EU</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Location Type</source>
            <translation>Тип местоположения</translation>
        </message>
        <message>
            <source>Takeoff(Not Supported),Live GNNS,Fixed (not for FAA)</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Latitude Fixed</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Longitude Fixed</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Altitude Fixed</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Classification Type</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Undeclared,EU</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Category</source>
            <translation>Категория</translation>
        </message>
        <message>
            <source>Undeclared,Open,Specific,Certified</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Class</source>
            <translation>Класс</translation>
        </message>
        <message>
            <source>Undeclared,Class 0,Class 1,Class 2,Class 3,Class 4,Class 5,Class 6</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>SpeedSection.FactMetaData.json</name>
        <message>
            <source>Set the current flight speed</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>StructureScan.SettingsGroup.json</name>
        <message>
            <source>Gimbal pitch rotation.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Vehicle will fly to/from the structure at this altitude.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>The lowest altitude to scan.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Number of scan layers.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Height of the structure.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Start scanning from the top of the structure.</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>Survey.SettingsGroup.json</name>
        <message>
            <source>Angle of the transects in degrees, measured clockwise from north.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Fly every other transect in each pass.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Split concave polygons into separate regions.</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>TransectStyle.SettingsGroup.json</name>
        <message>
            <source>Amount of additional distance to add outside the survey area for vehicle turn around.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Camera continues taking images in turn arounds.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Stop and Hover at each image point before taking image</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Refly the pattern at a 90 degree angle</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Additional waypoints within the transect will be added if the terrain altitude difference grows larger than this tolerance.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>The maximum climb rate from one waypoint to another when adjusting for terrain. Set to 0 for no max.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>The maximum descent rate from one waypoint to another when adjusting for terrain. Set to 0 for no max.</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>VTOLLandingPattern.FactMetaData.json</name>
        <message>
            <source>Distance between approach and land points.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Altitude to begin landing approach from.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Command a specific speed for the approach, useful for reducing energy before the glide slope.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Speed to perform the approach at.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Loiter radius.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Loiter clockwise around the final approach point.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Heading from approach to land point.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Altitude for landing point on ground.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Use a loiter to altitude item for final approach. Otherwise use a regular waypoint.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Stop taking photos</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Stop taking video</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>BatteryFact.json</name>
        <message>
            <source>Battery Id</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Battery Function</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>n/a,All Flight Systems,Propulsion,Avionics,Payload</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Battery Type</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>n/a,LIPO,LIFE,LION,NIMH</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Voltage</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Percent</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Consumed</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Current</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Temperature</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Watts</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Time Remaining</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Charge State</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>n/a,Ok,Low,Critical,Emergency,Failed,Unhealthy,Charging</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>ClockFact.json</name>
        <message>
            <source>Time</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>UTC Time</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Date</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>DistanceSensorFact.json</name>
        <message>
            <source>Forward</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Forward/Right</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Right</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Rear/Right</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Rear</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Rear/Left</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Left</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Forward/Left</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Up</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Down</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Minimum distance sensor can detect</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Maximum distance sensor can detect</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>EFIFact.json</name>
        <message>
            <source>Health</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Ecu Index</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Rpm</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Fuel Consumed</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Fuel Flow</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Engine Load</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Throttle Position</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Spark dwell time</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>BarometricPressure</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Intake mainfold pressure</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Intake mainfold temperature</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Cylinder head temperature</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Ignition Timing</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Injection Time</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Exhaust gas Temperature</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Throttle Out</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Pt Compensation</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Ignition Voltage</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>EscStatusFactGroup.json</name>
        <message>
            <source>Index Of The First ESC In This Message</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Rotation Per Minute</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Current</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Voltage</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>EstimatorStatusFactGroup.json</name>
        <message>
            <source>Good Attitude Esimate</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Good Horiz Vel Estimate</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Good Vert Vel Estimate</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Good Horiz Pos Rel Estimate</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Good Horiz Pos Abs Estimate</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Good Vert Pos Abs Estimate</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Good Vert Pos AGL Estimate</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Good Const Pos Mode Estimate</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Good Pred Horiz Pos Rel Estimate</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Good Pred Horiz Pos Abs Estimate</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Gps Glitch</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Accel Error</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Vel Ratio</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Horiz Pos Ratio</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Vert Pos Ratio</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Mag Ratio</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>HAGL Ratio</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>TAS Ratio</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Horiz Pos Accuracy</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Vert Pos Accuracy</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>GPSFact.json</name>
        <message>
            <source>Latitude</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Longitude</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>MGRS Position</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>HDOP</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>VDOP</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Course Over Ground</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>GPS Lock</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>None,None,2D Lock,3D Lock,3D DGPS Lock,3D RTK GPS Lock (float),3D RTK GPS Lock (fixed),Static (fixed)</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Sat Count</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>GPSRTKFact.json</name>
        <message>
            <source>Connected</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Current Survey-In Accuracy</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Current Survey-In Latitude</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Current Survey-In Longitude</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Current Survey-In Altitude</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Current Survey-In Duration</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Survey-In Valid</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Survey-In Active</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Number of Satellites</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>GeneratorFact.json</name>
        <message>
            <source>Status</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Generator Speed</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Battery Current</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Load Current</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Power Generated</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Bus Voltage</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Rectifier Temperature</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Battery Current Setpoint</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Generator Temperature</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>runtime</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Time until Maintenance</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>HygrometerFact.json</name>
        <message>
            <source>Temperature</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Humidity %</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>ID</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>LocalPositionFact.json</name>
        <message>
            <source>X</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Y</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Z</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>VX</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Vy</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Vz</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>LocalPositionSetpointFact.json</name>
        <message>
            <source>X</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Y</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Z</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>VX</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Vy</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Vz</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>RPMFact.json</name>
        <message>
            <source>RPM 1</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>RPM 2</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>RPM 3</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>RPM 4</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>SetpointFact.json</name>
        <message>
            <source>Roll Setpoint</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Pitch Setpoint</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Yaw Setpoint</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Roll Rate Setpoint</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Pitch Rate Setpoint</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Yaw Rate Setpoint</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>SubmarineFact.json</name>
        <message>
            <source>Camera Tilt</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Tether Turns</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Lights 1 level</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Lights 2 level</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Pilot Gain</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Input Hold</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Disabled,Enabled</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Roll/Pitch Toggle</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Disabled,Enabled,Unavailable</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Rangefinder</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>RFTarget</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>TemperatureFact.json</name>
        <message>
            <source>Temperature (1)</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Temperature (2)</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Temperature (3)</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>TerrainFactGroup.json</name>
        <message>
            <source>Blocks Pending</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Blocks Loaded</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>VehicleFact.json</name>
        <message>
            <source>Roll</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Pitch</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Heading</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Roll Rate</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Pitch Rate</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Yaw Rate</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Ground Speed</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Air Speed</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Climb Rate</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Alt (Rel)</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Alt (AMSL)</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Alt (Above Terrain)</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Flight Distance</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Distance to Home</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Time to Home</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Heading to Home</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Distance to GCS</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Mission Item Index</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Next WP Heading</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Next WP distance</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Flight Time</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Hobbs Meter</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Throttle %</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Imu temperature</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>VibrationFact.json</name>
        <message>
            <source>Vibe xAxis</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Vibe yAxis</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Vibe zAxis</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Clip Count (1)</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Clip Count (2)</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Clip Count (3)</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>WindFact.json</name>
        <message>
            <source>Wind Direction</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Wind Spd</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Wind Spd (vert)</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>Video.SettingsGroup.json</name>
        <message>
            <source>Video source</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Source for video. UDP, TCP, RTSP and UVC Cameras may be supported depending on Vehicle and ground station version.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Video UDP Port</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>UDP port to bind to for video stream.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Video RTSP Url</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>RTSP url address and port to bind to for video stream. Example: rtsp://192.168.42.1:554/live</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Video TCP Url</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>TCP url address and port to bind to for video stream. Example: 192.168.143.200:3001</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Video Aspect Ratio</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Video Aspect Ratio (width / height). Use 0.0 to ignore it.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Video Display Fit</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Handle Video Aspect Ratio.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Fit Width,Fit Height,Fill,No Crop</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Video Grid Lines</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Displays a grid overlaid over the video view.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Show Video Record Control</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Show recording control in the UI.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Video Recording Format</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Video recording file format.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>mkv,mov,mp4</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Max Video Storage Usage</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Maximum amount of disk space used by video recording.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Enable/Disable Limits on Storage Usage</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>When enabled, old video files will be auto-deleted when the total size of the recordings exceeds the maximum video storage usage.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>RTSP Video Timeout</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>How long to wait before assuming RTSP link is gone.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Video Stream Enabled</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Start/Stop Video Stream.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Video Stream Disnabled When Armed</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Disable Video Stream when disarmed.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Tweaks video for lower latency</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>If this option is enabled, the rtpjitterbuffer is removed and the video sink is set to asynchronous mode, reducing the latency by about 200 ms.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Force specific category of video decode</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Force the change of prioritization between video decode methods.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Default,Force software decoder,Force NVIDIA decoder,Force VA-API decoder,Force DirectX3D 11 decoder,Force VideoToolbox decoder</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Video save directory</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Directory to save videos to.</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>Viewer3D.SettingsGroup.json</name>
        <message>
            <source>Enable the 3D viewer</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Path to the OSM file for the 3D viewer.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Average Height for each level of the buildings</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Altitude bias for vehicles in the 3D View</source>
            <translation type="unfinished" />
        </message>
    </context>
</TS>
