#!/usr/bin/env python3
"""Draws the vehicle setup pictures of our own into resources/: the airframe pictures
(resources/qmlimages/Airframe/<name>.svg, schematic top views), the setup component icons and the
RC calibration help pictures for transmitter modes 1 and 2 (resources/calibration/mode<n>/*.png,
written with a small rasterizer so that no imaging library is needed)."""

import math
import os
import struct
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BODY = "#d8dde3"
CW = "#4caf50"
CCW = "#42a5f5"
ACCENT = "#ffb300"


# ---- Airframe pictures ----

def svg(elements, size=200):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 200 200">\n'
            % (size, size) + "\n".join(elements) + "\n</svg>\n")


def rotor(x, y, r, clockwise, coaxial=False):
    color = CW if clockwise else CCW
    parts = ['<circle cx="%.1f" cy="%.1f" r="%.1f" fill="none" stroke="%s" stroke-width="4"/>' % (x, y, r, color)]
    if coaxial:
        other = CCW if clockwise else CW
        parts.append('<circle cx="%.1f" cy="%.1f" r="%.1f" fill="none" stroke="%s" stroke-width="3" '
                     'stroke-dasharray="6 4"/>' % (x, y, r - 7, other))
    # The turning direction as an arrow head on the rim.
    a = -math.pi / 2
    tip = (x + r * math.cos(a) + (8 if clockwise else -8), y + r * math.sin(a))
    parts.append('<path d="M %.1f %.1f L %.1f %.1f L %.1f %.1f Z" fill="%s"/>'
                 % (tip[0], tip[1], x, y - r - 6, x, y - r + 6, color))
    return parts


def arm(x1, y1, x2, y2, width=7):
    return ['<line x1="%.1f" y1="%.1f" x2="%.1f" y2="%.1f" stroke="%s" stroke-width="%d" stroke-linecap="round"/>'
            % (x1, y1, x2, y2, BODY, width)]


def hub(r=16):
    return ['<rect x="%d" y="%d" width="%d" height="%d" rx="6" fill="%s"/>' % (100 - r, 100 - r, 2 * r, 2 * r, BODY),
            '<path d="M 100 %d L 108 %d L 92 %d Z" fill="%s"/>' % (100 - r - 14, 100 - r - 2, 100 - r - 2, ACCENT)]


def multirotor(count, offset_deg, radius=62, rotor_r=20, coaxial=False):
    parts = []
    for i in range(count):
        a = math.radians(offset_deg + 360.0 * i / count - 90)
        x, y = 100 + radius * math.cos(a), 100 + radius * math.sin(a)
        parts += arm(100, 100, x, y)
    for i in range(count):
        a = math.radians(offset_deg + 360.0 * i / count - 90)
        x, y = 100 + radius * math.cos(a), 100 + radius * math.sin(a)
        parts += rotor(x, y, rotor_r, i % 2 == 0, coaxial)
    return parts + hub()


def quad_h():
    parts = arm(60, 45, 60, 155) + arm(140, 45, 140, 155) + arm(60, 100, 140, 100)
    for (x, y), cw in zip([(60, 45), (140, 45), (140, 155), (60, 155)], [True, False, True, False]):
        parts += rotor(x, y, 22, cw)
    return parts + hub(14)


def quad_wide():
    parts = []
    points = [(40, 60), (160, 60), (160, 140), (40, 140)]
    for x, y in points:
        parts += arm(100, 100, x, y)
    for (x, y), cw in zip(points, [True, False, True, False]):
        parts += rotor(x, y, 22, cw)
    return parts + hub()


def quad_tail(v_tail):
    parts = arm(100, 100, 45, 55) + arm(100, 100, 155, 55) + arm(100, 100, 100, 150)
    parts += arm(100, 150, 70 if v_tail else 75, 175 if v_tail else 160) + arm(100, 150, 130 if v_tail else 125, 175 if v_tail else 160)
    parts += rotor(45, 55, 24, True) + rotor(155, 55, 24, False)
    parts += rotor(68 if v_tail else 75, 172 if v_tail else 160, 14, False) + rotor(132 if v_tail else 125, 172 if v_tail else 160, 14, True)
    return parts + hub(14)


def tricopter(plus):
    if plus:
        points = [(100, 35), (45, 140), (155, 140)]
    else:
        points = [(45, 60), (155, 60), (100, 165)]
    parts = []
    for x, y in points:
        parts += arm(100, 100, x, y)
    for i, (x, y) in enumerate(points):
        parts += rotor(x, y, 22, i % 2 == 0)
    return parts + hub(14)


def y6(coax_top):
    parts = []
    points = [(45, 60), (155, 60), (100, 165)]
    for x, y in points:
        parts += arm(100, 100, x, y)
    for i, (x, y) in enumerate(points):
        parts += rotor(x, y, 24, (i % 2 == 0) == coax_top, True)
    return parts + hub(14)


def plane(tail="standard", rotors=0):
    parts = ['<rect x="94" y="25" width="12" height="150" rx="6" fill="%s"/>' % BODY,
             '<path d="M 20 85 L 180 85 L 180 105 L 20 105 Z" fill="%s"/>' % BODY]
    if tail == "standard":
        parts.append('<path d="M 65 155 L 135 155 L 135 168 L 65 168 Z" fill="%s"/>' % BODY)
    elif tail == "v":
        parts += arm(100, 160, 70, 185, 9) + arm(100, 160, 130, 185, 9)
    elif tail == "a":
        parts += arm(100, 175, 70, 150, 9) + arm(100, 175, 130, 150, 9)
    parts.append('<path d="M 100 10 L 110 27 L 90 27 Z" fill="%s"/>' % ACCENT)
    if rotors:
        spots = [(45, 60), (155, 60), (155, 130), (45, 130)]
        if rotors == 8:
            spots += [(25, 60), (175, 60), (175, 130), (25, 130)]
        for i, (x, y) in enumerate(spots):
            parts += arm(x, 95, x, y, 5) + rotor(x, y, 14, i % 2 == 0)
    return parts


def flying_wing():
    return ['<path d="M 100 40 L 185 140 L 150 150 L 100 120 L 50 150 L 15 140 Z" fill="%s"/>' % BODY,
            '<path d="M 100 25 L 110 42 L 90 42 Z" fill="%s"/>' % ACCENT] + rotor(100, 150, 16, True)


def tailsitter(rotors):
    parts = ['<path d="M 20 90 L 180 90 L 180 112 L 20 112 Z" fill="%s"/>' % BODY,
             '<path d="M 100 60 L 110 77 L 90 77 Z" fill="%s"/>' % ACCENT]
    spots = [(60, 65), (140, 65)] if rotors == 2 else [(55, 60), (145, 60), (145, 140), (55, 140)]
    for i, (x, y) in enumerate(spots):
        parts += arm(x, 100, x, y, 5) + rotor(x, y, 20, i % 2 == 0)
    return parts


def tiltrotor():
    return plane() + arm(45, 95, 45, 60, 5) + rotor(45, 60, 18, True) + arm(155, 95, 155, 60, 5) + rotor(155, 60, 18, False) + rotor(100, 178, 14, True)


def helicopter(coaxial):
    return ['<rect x="82" y="70" width="36" height="60" rx="16" fill="%s"/>' % BODY] + arm(100, 125, 100, 185, 6) \
        + rotor(100, 185, 10, True) + rotor(100, 95, 70, True, coaxial) + ['<path d="M 100 55 L 108 68 L 92 68 Z" fill="%s"/>' % ACCENT]


def single_copter(coaxial):
    # One rotor over the body; a single copter steers with four vanes under it.
    parts = []
    if not coaxial:
        for x, y, w, h in [(92, 30, 16, 30), (92, 140, 16, 30), (30, 92, 30, 16), (140, 92, 30, 16)]:
            parts.append('<rect x="%d" y="%d" width="%d" height="%d" rx="4" fill="%s"/>' % (x, y, w, h, BODY))
    return parts + rotor(100, 100, 58, True, coaxial) + hub(14)


def bicopter():
    parts = arm(35, 100, 165, 100)
    return parts + rotor(40, 100, 30, True) + rotor(160, 100, 30, False) + hub(14)


def tandem_helicopter():
    parts = ['<rect x="84" y="40" width="32" height="120" rx="14" fill="%s"/>' % BODY]
    parts += rotor(100, 58, 46, True) + rotor(100, 142, 46, False)
    return parts + ['<path d="M 100 22 L 108 35 L 92 35 Z" fill="%s"/>' % ACCENT]


def rover():
    parts = ['<rect x="65" y="40" width="70" height="120" rx="10" fill="%s"/>' % BODY]
    for x, y in [(45, 50), (135, 50), (45, 120), (135, 120)]:
        parts.append('<rect x="%d" y="%d" width="20" height="32" rx="4" fill="%s"/>' % (x, y, CCW))
    parts.append('<path d="M 100 18 L 110 35 L 90 35 Z" fill="%s"/>' % ACCENT)
    return parts


def boat():
    return ['<path d="M 100 20 C 150 60 145 150 135 180 L 65 180 C 55 150 50 60 100 20 Z" fill="%s"/>' % BODY,
            '<rect x="92" y="180" width="16" height="10" fill="%s"/>' % CCW]


def airship():
    return ['<ellipse cx="100" cy="100" rx="38" ry="80" fill="%s"/>' % BODY] + arm(55, 150, 145, 150, 6) \
        + rotor(60, 110, 14, True) + rotor(140, 110, 14, False) + ['<path d="M 100 5 L 110 20 L 90 20 Z" fill="%s"/>' % ACCENT]


def autogyro():
    return ['<rect x="85" y="60" width="30" height="80" rx="12" fill="%s"/>' % BODY] + rotor(100, 100, 72, True) \
        + rotor(100, 160, 18, False)


def uuv():
    parts = ['<rect x="55" y="35" width="90" height="130" rx="14" fill="%s"/>' % BODY]
    for i, (x, y) in enumerate([(40, 55), (160, 55), (40, 145), (160, 145), (75, 100), (125, 100)]):
        parts.append('<circle cx="%d" cy="%d" r="13" fill="none" stroke="%s" stroke-width="4"/>' % (x, y, CW if i % 2 else CCW))
    parts.append('<path d="M 100 15 L 110 32 L 90 32 Z" fill="%s"/>' % ACCENT)
    return parts


def simulation():
    return ['<rect x="20" y="30" width="160" height="115" rx="8" fill="none" stroke="%s" stroke-width="6"/>' % BODY,
            '<rect x="80" y="150" width="40" height="12" fill="%s"/>' % BODY,
            '<rect x="55" y="162" width="90" height="8" rx="3" fill="%s"/>' % BODY] \
        + ['<g transform="translate(50 38) scale(0.5)">'] + multirotor(4, 45) + ['</g>']


def unknown():
    return ['<circle cx="100" cy="100" r="75" fill="none" stroke="%s" stroke-width="8"/>' % BODY,
            '<text x="100" y="128" font-family="sans-serif" font-size="90" font-weight="bold" fill="%s" '
            'text-anchor="middle">?</text>' % BODY]


AIRFRAMES = {
    "AirframeSimulation": simulation, "AirframeUnknown": unknown, "Airship": airship, "Autogyro": autogyro,
    "Boat": boat, "FlyingWing": flying_wing, "Helicopter": lambda: helicopter(False),
    "HelicopterCoaxial": lambda: helicopter(True), "HexaRotorPlus": lambda: multirotor(6, 0),
    "HexaRotorX": lambda: multirotor(6, 30), "OctoRotorPlus": lambda: multirotor(8, 0, 66, 17),
    "OctoRotorPlusCoaxial": lambda: multirotor(4, 0, 62, 22, True), "OctoRotorX": lambda: multirotor(8, 22.5, 66, 17),
    "OctoRotorXCoaxial": lambda: multirotor(4, 45, 62, 22, True), "Plane": plane,
    "PlaneATail": lambda: plane("a"), "PlaneVTail": lambda: plane("v"), "QuadRotorATail": lambda: quad_tail(False),
    "QuadRotorH": quad_h, "QuadRotorPlus": lambda: multirotor(4, 0), "QuadRotorVTail": lambda: quad_tail(True),
    "QuadRotorWide": quad_wide, "QuadRotorX": lambda: multirotor(4, 45), "Rover": rover,
    "VTOLDuoRotorTailSitter": lambda: tailsitter(2), "VTOLPlane": lambda: plane(rotors=4),
    "VTOLPlaneOcto": lambda: plane(rotors=8), "VTOLQuadRotorTailSitter": lambda: tailsitter(4),
    "VTOLTiltRotor": tiltrotor, "Vectored6DofUUV": uuv, "Y6A": lambda: y6(True), "Y6B": lambda: y6(False),
    "YMinus": lambda: tricopter(False), "YPlus": lambda: tricopter(True),
    "SingleCopter": lambda: single_copter(False), "CoaxCopter": lambda: single_copter(True), "BiCopter": bicopter,
    "HelicopterDual": tandem_helicopter, "HeliQuad": lambda: multirotor(4, 45, 58, 28),
    "DodecaHexaPlus": lambda: multirotor(6, 0, 62, 22, True), "DodecaHexaX": lambda: multirotor(6, 30, 62, 22, True),
    "DecaRotorPlus": lambda: multirotor(10, 0, 70, 14), "DecaRotorX": lambda: multirotor(10, 18, 70, 14),
}

ICONS = {
    # Motor: a rotor over a motor can.
    "MotorComponentIcon": ['<circle cx="100" cy="100" r="34" fill="none" stroke="#ffffff" stroke-width="12"/>',
                           '<path d="M 20 100 C 40 70 70 70 100 100 C 130 130 160 130 180 100" fill="none" '
                           'stroke="#ffffff" stroke-width="12" stroke-linecap="round"/>'],
    # WiFi: three arcs and a dot.
    "wifi": ['<circle cx="100" cy="160" r="14" fill="#ffffff"/>']
    + ['<path d="M %d %d A %d %d 0 0 1 %d %d" fill="none" stroke="#ffffff" stroke-width="14" stroke-linecap="round"/>'
       % (100 - r * 0.8, 160 - r * 0.6, r, r, 100 + r * 0.8, 160 - r * 0.6) for r in (45, 85, 125)],
}


# ---- Calibration pictures ----

class Canvas:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.pixels = bytearray(width * height * 4)

    def _put(self, x, y, color):
        if 0 <= x < self.width and 0 <= y < self.height:
            i = (y * self.width + x) * 4
            self.pixels[i:i + 4] = bytes(color)

    def rect(self, x0, y0, x1, y1, color, radius=0):
        for y in range(int(y0), int(y1)):
            for x in range(int(x0), int(x1)):
                dx = max(x0 + radius - x, 0, x - (x1 - 1 - radius))
                dy = max(y0 + radius - y, 0, y - (y1 - 1 - radius))
                if dx * dx + dy * dy <= radius * radius:
                    self._put(x, y, color)

    def circle(self, cx, cy, r, color, inner=0.0):
        for y in range(int(cy - r) - 1, int(cy + r) + 2):
            for x in range(int(cx - r) - 1, int(cx + r) + 2):
                d = math.hypot(x - cx, y - cy)
                if inner <= d <= r:
                    self._put(x, y, color)

    def line(self, x0, y0, x1, y1, color, width=3):
        steps = int(max(abs(x1 - x0), abs(y1 - y0))) + 1
        for i in range(steps + 1):
            t = i / steps
            self.circle(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, width / 2.0, color)

    def png(self):
        raw = b"".join(b"\x00" + bytes(self.pixels[y * self.width * 4:(y + 1) * self.width * 4]) for y in range(self.height))

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def rgba(text, alpha=255):
    return (int(text[1:3], 16), int(text[3:5], 16), int(text[5:7], 16), alpha)


# Stick positions, -1 .. 1 (x right, y up) for throttle, yaw, roll, pitch; moved: functions drawn lit.
PICTURES = {
    "radioHome": ({"throttle": -1}, ["throttle"]),
    "radioCenter": ({}, []),
    "radioThrottleUp": ({"throttle": 1}, ["throttle"]),
    "radioThrottleDown": ({"throttle": -1}, ["throttle"]),
    "radioYawRight": ({"throttle": -1, "yaw": 1}, ["yaw"]),
    "radioYawLeft": ({"throttle": -1, "yaw": -1}, ["yaw"]),
    "radioRollRight": ({"throttle": -1, "roll": 1}, ["roll"]),
    "radioRollLeft": ({"throttle": -1, "roll": -1}, ["roll"]),
    "radioPitchUp": ({"throttle": -1, "pitch": 1}, ["pitch"]),
    "radioPitchDown": ({"throttle": -1, "pitch": -1}, ["pitch"]),
    "radioSwitchMinMax": ({"throttle": -1}, ["switches"]),
}


def transmitter(mode, positions, lit):
    width, height = 320, 200
    c = Canvas(width, height)
    c.rect(10, 30, width - 10, height - 10, rgba("#37474f"), 28)
    c.rect(16, 36, width - 16, height - 16, rgba("#455a64"), 24)
    switch_color = rgba(ACCENT) if "switches" in lit else rgba("#90a4ae")
    for x in (40, 70, width - 70, width - 40):
        c.rect(x - 5, 4, x + 5, 40, switch_color, 4)
        c.circle(x, 8, 8, switch_color)
    # Mode 2: throttle and yaw on the left; mode 1: pitch and yaw on the left.
    sticks = [("yaw", "throttle"), ("roll", "pitch")] if mode == 2 else [("yaw", "pitch"), ("roll", "throttle")]
    for index, (horizontal, vertical) in enumerate(sticks):
        cx, cy, r = (95 if index == 0 else width - 95), 115, 52
        c.rect(cx - r, cy - r, cx + r, cy + r, rgba("#263238"), 12)
        c.line(cx - r + 10, cy, cx + r - 10, cy, rgba("#607d8b"), 2)
        c.line(cx, cy - r + 10, cx, cy + r - 10, rgba("#607d8b"), 2)
        x = cx + positions.get(horizontal, 0) * (r - 14)
        y = cy - positions.get(vertical, 0) * (r - 14)
        moving = horizontal in lit or vertical in lit
        c.line(cx, cy, x, y, rgba("#b0bec5"), 6)
        c.circle(x, y, 13, rgba(ACCENT) if moving else rgba("#eceff1"))
    return c.png()


# ---- ArduPilot setup component icons (PNG, white on transparent, 64x64) ----

def component_icons():
    white = (255, 255, 255, 255)
    icons = {}

    def new():
        return Canvas(64, 64)

    c = new()  # Airframe: an X frame with four rotors.
    c.line(14, 14, 50, 50, white, 5)
    c.line(50, 14, 14, 50, white, 5)
    for x, y in ((14, 14), (50, 14), (14, 50), (50, 50)):
        c.circle(x, y, 10, white, 7)
    icons["AirframeComponentIcon"] = c
    c = new()  # Radio: a transmitter with two sticks.
    c.rect(6, 22, 58, 54, white, 6)
    c.rect(10, 26, 54, 50, (0, 0, 0, 0), 4)
    c.circle(22, 38, 5, white)
    c.circle(42, 38, 5, white)
    c.line(44, 22, 50, 6, white, 3)
    icons["RadioComponentIcon"] = c
    c = new()  # Flight modes: a three-position switch.
    for y in (14, 32, 50):
        c.circle(16, y, 5, white)
    c.line(26, 32, 54, 14, white, 6)
    c.circle(26, 32, 6, white)
    icons["FlightModesComponentIcon"] = c
    c = new()  # Sensors: a target with a cross.
    c.circle(32, 32, 24, white, 19)
    c.circle(32, 32, 7, white)
    c.line(32, 2, 32, 16, white, 4)
    c.line(32, 48, 32, 62, white, 4)
    c.line(2, 32, 16, 32, white, 4)
    c.line(48, 32, 62, 32, white, 4)
    icons["SensorsComponentIcon"] = c
    c = new()  # Power: a battery.
    c.rect(6, 18, 54, 46, white, 4)
    c.rect(10, 22, 50, 42, (0, 0, 0, 0), 2)
    c.rect(54, 26, 60, 38, white)
    c.rect(14, 26, 38, 38, white)
    icons["PowerComponentIcon"] = c
    c = new()  # Safety: a ring with a bar (stop).
    c.circle(32, 32, 26, white, 20)
    c.line(16, 48, 48, 16, white, 6)
    icons["SafetyComponentIcon"] = c
    c = new()  # Tuning: three sliders.
    for x, knob in ((14, 20), (32, 42), (50, 28)):
        c.line(x, 6, x, 58, white, 3)
        c.rect(x - 7, knob - 4, x + 8, knob + 5, white, 2)
    icons["TuningComponentIcon"] = c
    c = new()  # Camera: a body and a lens.
    c.rect(4, 18, 60, 54, white, 6)
    c.rect(20, 10, 40, 20, white, 2)
    c.circle(32, 36, 12, (0, 0, 0, 0))
    c.circle(32, 36, 8, white)
    icons["CameraComponentIcon"] = c
    c = new()  # Lights: a lamp with rays.
    c.circle(32, 32, 12, white)
    for i in range(8):
        a = i * math.pi / 4
        c.line(32 + 18 * math.cos(a), 32 + 18 * math.sin(a), 32 + 28 * math.cos(a), 32 + 28 * math.sin(a), white, 4)
    icons["LightsComponentIcon"] = c
    c = new()  # Sub frame: a hull with thrusters.
    c.rect(12, 20, 52, 44, white, 10)
    for x, y in ((8, 14), (56, 14), (8, 50), (56, 50)):
        c.circle(x, y, 6, white)
    icons["SubFrameComponentIcon"] = c
    return icons


SUPPORT_ICON = ['<circle cx="60" cy="100" r="26" fill="none" stroke="#ffffff" stroke-width="12"/>',
                '<path d="M 96 100 L 176 100 M 146 70 L 176 100 L 146 130" fill="none" stroke="#ffffff" '
                'stroke-width="14" stroke-linecap="round" stroke-linejoin="round"/>']


def write_component_icons():
    for name, canvas in component_icons().items():
        with open(os.path.join(ROOT, "resources", "qmlimages", name + ".png"), "wb") as out:
            out.write(canvas.png())
    with open(os.path.join(ROOT, "resources", "qmlimages", "ForwardingSupportIcon.svg"), "w") as out:
        out.write(svg(SUPPORT_ICON, 64))


def main():
    airframe_dir = os.path.join(ROOT, "resources", "qmlimages", "Airframe")
    os.makedirs(airframe_dir, exist_ok=True)
    for name, draw in AIRFRAMES.items():
        with open(os.path.join(airframe_dir, name + ".svg"), "w") as out:
            out.write(svg(draw()))
    for name, elements in ICONS.items():
        with open(os.path.join(ROOT, "resources", "qmlimages", name + ".svg"), "w") as out:
            out.write(svg(elements, 64))
    for mode in (1, 2):
        directory = os.path.join(ROOT, "resources", "calibration", "mode%d" % mode)
        os.makedirs(directory, exist_ok=True)
        for name, (positions, lit) in PICTURES.items():
            with open(os.path.join(directory, name + ".png"), "wb") as out:
                out.write(transmitter(mode, positions, lit))
    write_component_icons()
    print(len(AIRFRAMES), "airframes,", len(ICONS), "icons,", 2 * len(PICTURES), "calibration pictures")


if __name__ == "__main__":
    main()
