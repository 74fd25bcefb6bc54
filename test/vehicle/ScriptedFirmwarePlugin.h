/*
 * Public fields steer the answers, and each guided action appends one line of text to a shared
 * call list, so a test sets the fields, drives the vehicle and compares the list in order. No
 * override looks at its Vehicle argument. The factory hands out its one plugin member, so vehicles
 * served by the same factory share both the settings and the recorded calls.
 */
#pragma once

// A firmware plugin whose answers a test sets: capabilities, the mode command path, the home item,
// two flight modes ("Manual" = custom mode 1, "Hold" = 2). It records the guided actions handed to
// it. Its factory serves the autopilot type scriptedAutopilot, so a test vehicle that sends that
// type in its heartbeat gets this plugin.

#include "FirmwarePlugin.h"
#include "FirmwarePluginFactory.h"

#include <QtPositioning/QGeoCoordinate>

class ScriptedFirmwarePlugin : public FirmwarePlugin
{
public:
    bool hasCapability(Vehicle*, FirmwareCapabilities requested) const override
    {
        // Every requested bit must be set: with capabilities 5, a request for 4 passes but 6
        // fails, since 5 & 6 is 4. A request of 0 passes even after reset().
        return (capabilities & int(requested)) == int(requested);
    }
    QStringList flightModes(Vehicle*) const override { return { QStringLiteral("Manual"), QStringLiteral("Hold") }; }
    QString flightMode(Vehicle*, uint8_t, uint32_t customMode) const override
    {
        return customMode == 1 ? QStringLiteral("Manual")
            : customMode == 2  ? QStringLiteral("Hold")
                               : QStringLiteral("Unknown");
    }
    bool setFlightMode(Vehicle*, const QString& name, uint8_t* baseMode, uint32_t* customMode) const override
    {
        // Refused names leave both outputs untouched; the comparison is case-sensitive, and
        // "Unknown" from flightMode() is refused too.
        if (name != QLatin1String("Manual") && name != QLatin1String("Hold")) {
            return false;
        }
        *baseMode = 1; // MAV_MODE_FLAG_CUSTOM_MODE_ENABLED
        *customMode = name == QLatin1String("Manual") ? 1 : 2;
        return true;
    }
    bool useSetModeCommand() const override { return setModeCommand; }
    bool missionHasHomeItem() const override { return homeItem; }

    void pauseVehicle(Vehicle*) override { calls << QStringLiteral("pause"); }
    // The flag is recorded as a digit, so a smart return reads "rtl 1" and a plain one "rtl 0".
    void guidedModeRTL(Vehicle*, bool smartRTL) override { calls << QStringLiteral("rtl %1").arg(smartRTL); }
    void guidedModeLand(Vehicle*) override { calls << QStringLiteral("land"); }
    void guidedModeTakeoff(Vehicle*, double altitude) override { calls << QStringLiteral("takeoff %1").arg(altitude); }
    void guidedModeChangeHeading(Vehicle*, const QGeoCoordinate&) override { calls << QStringLiteral("heading"); }
    void guidedModeGotoLocation(Vehicle*, const QGeoCoordinate& coordinate) override
    {
        calls << QStringLiteral("goto");
        // Only the latest target is kept, while the list gains one "goto" per call.
        gotoCoordinate = coordinate;
    }
    void guidedModeChangeAltitude(Vehicle*, double change, bool pause) override
    {
        // A change of 5 with pause set gives "altitude 5 1".
        calls << QStringLiteral("altitude %1 %2").arg(change).arg(pause);
    }
    void guidedModeChangeGroundSpeedMetersSecond(Vehicle*, double speed) override
    {
        calls << QStringLiteral("groundspeed %1").arg(speed);
    }
    void guidedModeChangeEquivalentAirspeedMetersSecond(Vehicle*, double speed) override
    {
        calls << QStringLiteral("airspeed %1").arg(speed);
    }
    void startMission(Vehicle*) override { calls << QStringLiteral("mission"); }
    void setGuidedMode(Vehicle*, bool on) override { calls << QStringLiteral("guided %1").arg(on); }

    // Restores the values of the field initialisers below; a new field needs a line here, or its
    // value carries over into the next test using the same plugin.
    void reset()
    {
        capabilities = 0;
        setModeCommand = false;
        homeItem = false;
        calls.clear();
        gotoCoordinate = QGeoCoordinate();
    }

    int capabilities = 0;
    bool setModeCommand = false;
    bool homeItem = false;
    QStringList calls;
    QGeoCoordinate gotoCoordinate;
};

class ScriptedFirmwarePluginFactory : public FirmwarePluginFactory
{
public:
    static constexpr int scriptedAutopilot = 4; // an autopilot no real factory serves

    // The plugin stays owned by the factory, so the pointer is valid only while the factory lives
    // and must not be deleted.
    FirmwarePlugin* firmwarePluginForAutopilot(int, int) override { return &plugin; }
    QList<int> supportedFirmwareClasses() const override { return { scriptedAutopilot }; }

    ScriptedFirmwarePlugin plugin;
};
