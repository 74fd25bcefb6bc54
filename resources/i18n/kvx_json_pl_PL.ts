<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pl_PL">
    <context>
        <name>APMMavlinkStreamRate.SettingsGroup.json</name>
        <message>
            <source>Controlled By Vehicle,0 hz,1 hz,2 hz,3 hz,4 hz,5 hz,6 hz,7 hz,8 hz,9 hz,10 hz,50 hz,100 hz</source>
            <translation>Sterowane przez pojazd,0 Hz,1 Hz,2 Hz,3 Hz,4 Hz,5 Hz,6 Hz,7 Hz,8 Hz,9 Hz,10 Hz,50 Hz,100 Hz</translation>
        </message>
    </context>
    <context>
        <name>App.SettingsGroup.json</name>
        <message>
            <source>ArduPilot,PX4 Pro,Mavlink Generic</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Fixed Wing,Multi-Rotor,VTOL,Rover,Sub,Mavlink Generic</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Disabled,Error,Warning,FixMe,Info,Debug,Log,Trace</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Indoor,Outdoor</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Never,Always,When in Follow Me Flight Mode</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>BatteryIndicator.SettingsGroup.json</name>
        <message>
            <source>Percentage,Voltage,Percentage and Voltage</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>CameraSection.FactMetaData.json</name>
        <message>
            <source>No change,Take photo,Take photos (time),Take photos (distance),Stop taking photos,Start recording video,Stop recording video</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Photo,Video,Survey</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>EditPositionDialog.FactMetaData.json</name>
        <message>
            <source>North,South</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>FirmwareUpgrade.SettingsGroup.json</name>
        <message>
            <source>ChibiOS,NuttX</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Multi-Rotor,Helicopter,Plane,Rover,Sub</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>GimbalController.SettingsGroup.json</name>
        <message>
            <source>Click to point, click and drag</source>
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
        <name>RemoteID.SettingsGroup.json</name>
        <message>
            <source>CAA</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Flight Purpose,Emergency,Extended Status</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>None,SerialNumber (ANSI/CTA-2063),CAA,UTM (RFC4122),Specific</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Undefined,Airplane/FixedWing,Helicopter/Multirrotor,Gyroplane,VTOL,Ornithopter,Glider,Kite,Free Ballon,Captive Ballon,Airship,Parachute,Rocket,Tethered powered aircraft,Ground Obstacle,Other</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>FAA,EU</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Takeoff(Not Supported),Live GNNS,Fixed (not for FAA)</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Undeclared,EU</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Undeclared,Open,Specific,Certified</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Undeclared,Class 0,Class 1,Class 2,Class 3,Class 4,Class 5,Class 6</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>BatteryFact.json</name>
        <message>
            <source>n/a,All Flight Systems,Propulsion,Avionics,Payload</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>n/a,LIPO,LIFE,LION,NIMH</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>n/a,Ok,Low,Critical,Emergency,Failed,Unhealthy,Charging</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>GPSFact.json</name>
        <message>
            <source>None,None,2D Lock,3D Lock,3D DGPS Lock,3D RTK GPS Lock (float),3D RTK GPS Lock (fixed),Static (fixed)</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>SubmarineFact.json</name>
        <message>
            <source>Disabled,Enabled</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Disabled,Enabled,Unavailable</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>Video.SettingsGroup.json</name>
        <message>
            <source>Fit Width,Fit Height,Fill,No Crop</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>mkv,mov,mp4</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Default,Force software decoder,Force NVIDIA decoder,Force VA-API decoder,Force DirectX3D 11 decoder,Force VideoToolbox decoder</source>
            <translation type="unfinished" />
        </message>
    </context>
</TS>
