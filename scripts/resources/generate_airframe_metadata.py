#!/usr/bin/env python3
"""Writes resources/AutoPilotPlugins/PX4/AirframeFactMetaData.xml, the built-in PX4 airframe
catalogue in the format of PX4's published airframe metadata (airframes > version, then
airframe_group elements with name and image, each with airframe elements carrying name and id).
The firmware upgrade replaces it at run time with the one a firmware image carries."""

import os
from xml.sax.saxutils import quoteattr

# (group name, picture, [(airframe name, SYS_AUTOSTART)]). "Simulation" appears three times, as in
# PX4's own file, where simulation airframes of several kinds are listed apart.
GROUPS = [
    ("Simulation", "AirframeSimulation", [("HIL Quadcopter X", 1001), ("SIH Quadcopter X", 1100)]),
    ("Plane", "Plane", [("Standard Plane", 2100), ("Generic Plane", 2106), ("Trainer Plane", 2101)]),
    ("Plane A-Tail", "PlaneATail", [("Applied Aeronautics Albatross", 2105)]),
    ("Plane V-Tail", "PlaneVTail", [("Generic V-Tail Plane", 2200)]),
    ("Flying Wing", "FlyingWing", [("Generic Flying Wing", 3000), ("Wing Wing Z-84", 3033)]),
    ("Quadrotor x", "QuadRotorX", [("Generic Quadcopter", 4001), ("S500", 4014), ("X500 v2", 4019),
                                   ("Bitcraze Crazyflie 2.0", 4900),
                                   ("Holybro QAV250", 4052), ("Generic 250 Racer", 4050)]),
    ("Quadrotor +", "QuadRotorPlus", [("Generic Quadcopter +", 5001), ("Plus Frame 450", 5002)]),
    ("Hexarotor x", "HexaRotorX", [("Generic Hexarotor x", 6001), ("Tarot 680 Hexa", 6002), ("Hexa 800", 6003)]),
    ("Hexarotor +", "HexaRotorPlus", [("Generic Hexarotor +", 7001)]),
    ("Octorotor x", "OctoRotorX", [("Generic Octocopter x", 8001), ("Octo 1000", 8002)]),
    ("Octorotor +", "OctoRotorPlus", [("Generic Octocopter +", 9001)]),
    ("Quadrotor Wide", "QuadRotorWide", [("Generic Wide Quadcopter", 10015), ("Wide Frame 650", 10016)]),
    ("Hexarotor Coaxial", "Y6B", [("Generic Hexarotor coaxial", 11001), ("Y6 Coaxial", 11002)]),
    ("Octo Coax Wide", "OctoRotorXCoaxial", [("Generic Octo coaxial", 12001)]),
    ("Simulation", "AirframeSimulation", [("SIH Plane AERT", 1101), ("SIH Tailsitter Duo", 1102)]),
    ("Standard VTOL", "VTOLPlane", [("Generic Standard VTOL", 13000), ("QuadPlane 1500", 13013), ("VTOL Octo Plane", 13050)]),
    ("VTOL Tiltrotor", "VTOLTiltRotor", [("Generic Tiltrotor", 13030)]),
    ("VTOL Duo Tailsitter", "VTOLDuoRotorTailSitter", [("Generic Duo Tailsitter", 13200)]),
    ("VTOL Quad Tailsitter", "VTOLQuadRotorTailSitter", [("Generic Quad Tailsitter", 13001)]),
    ("Tricopter Y+", "YPlus", [("Generic Tricopter Y+", 14001)]),
    ("Tricopter Y-", "YMinus", [("Generic Tricopter Y-", 14002)]),
    ("Quadrotor H", "QuadRotorH", [("Generic Quadcopter H", 4040)]),
    ("Helicopter", "Helicopter", [("Generic Helicopter", 16001), ("Coaxial Helicopter", 15001)]),
    ("Rover", "Rover", [("Generic Ground Vehicle", 50000), ("Aion Robotics R1", 50001),
                        ("Differential Rover", 50004)]),
    ("Boat", "Boat", [("Generic Boat", 70000), ("Catamaran", 70001)]),
    ("Underwater Robot", "Vectored6DofUUV", [("Generic Underwater Robot", 60000), ("BlueROV2 Heavy", 60002)]),
    ("Simulation", "AirframeSimulation", [("Gazebo Rover", 1060), ("Gazebo Boat", 1070),
                                          ("Gazebo Airship", 1080), ("Gazebo Autogyro", 1090),
                                          ("Gazebo Octo Coax", 1040)]),
]


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    path = os.path.join(root, "resources", "AutoPilotPlugins", "PX4", "AirframeFactMetaData.xml")
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', "<airframes>", "  <version>1</version>",
             "  <airframe_version_major>1</airframe_version_major>",
             "  <airframe_version_minor>1</airframe_version_minor>"]
    for name, image, airframes in GROUPS:
        lines.append("  <airframe_group name=%s image=%s>" % (quoteattr(name), quoteattr(image)))
        for airframe, autostart in airframes:
            lines.append("    <airframe name=%s id=\"%d\" maintainer=\"Talvenko\">" % (quoteattr(airframe), autostart))
            lines.append("      <type>%s</type>" % name)
            lines.append("    </airframe>")
        lines.append("  </airframe_group>")
    lines.append("</airframes>")
    with open(path, "w", encoding="utf-8") as out:
        out.write("\n".join(lines) + "\n")
    print("%d groups, %d airframes" % (len(GROUPS), sum(len(g[2]) for g in GROUPS)))


if __name__ == "__main__":
    main()
