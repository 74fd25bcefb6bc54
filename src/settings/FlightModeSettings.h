/*
 * Declares twelve facts, six vehicle classes for each of the two firmware prefixes, as properties
 * that QML can read. A property is constant in the sense that its Fact pointer stays the same; a
 * changed value is announced by the fact's own rawValueChanged signal. Each fact is reached
 * through an accessor, which fills a private pointer when called.
 */
#pragma once

// The flight modes the flight-mode menu hides, per firmware and vehicle class.
//
// Threading: GUI thread only.

#include "SettingsGroup.h"

class FlightModeSettings : public SettingsGroup
{
    Q_OBJECT

    Q_PROPERTY(Fact* px4HiddenFlightModesMultiRotor READ px4HiddenFlightModesMultiRotor CONSTANT)
    Q_PROPERTY(Fact* px4HiddenFlightModesFixedWing READ px4HiddenFlightModesFixedWing CONSTANT)
    Q_PROPERTY(Fact* px4HiddenFlightModesVTOL READ px4HiddenFlightModesVTOL CONSTANT)
    Q_PROPERTY(Fact* px4HiddenFlightModesRoverBoat READ px4HiddenFlightModesRoverBoat CONSTANT)
    Q_PROPERTY(Fact* px4HiddenFlightModesSub READ px4HiddenFlightModesSub CONSTANT)
    Q_PROPERTY(Fact* px4HiddenFlightModesAirship READ px4HiddenFlightModesAirship CONSTANT)
    Q_PROPERTY(Fact* apmHiddenFlightModesMultiRotor READ apmHiddenFlightModesMultiRotor CONSTANT)
    Q_PROPERTY(Fact* apmHiddenFlightModesFixedWing READ apmHiddenFlightModesFixedWing CONSTANT)
    Q_PROPERTY(Fact* apmHiddenFlightModesVTOL READ apmHiddenFlightModesVTOL CONSTANT)
    Q_PROPERTY(Fact* apmHiddenFlightModesRoverBoat READ apmHiddenFlightModesRoverBoat CONSTANT)
    Q_PROPERTY(Fact* apmHiddenFlightModesSub READ apmHiddenFlightModesSub CONSTANT)
    Q_PROPERTY(Fact* apmHiddenFlightModesAirship READ apmHiddenFlightModesAirship CONSTANT)

public:
    explicit FlightModeSettings(QObject* parent = nullptr);

    static constexpr const char* groupName = "FlightMode";
    static constexpr const char* groupSection = "FlightMode";

    // The class suffixes are the same under px4 and apm. Adding a vehicle class therefore takes
    // two settings, each with a property, an accessor, a member and a definition that passes the
    // key.
    Fact* px4HiddenFlightModesMultiRotor();
    Fact* px4HiddenFlightModesFixedWing();
    Fact* px4HiddenFlightModesVTOL();
    Fact* px4HiddenFlightModesRoverBoat();
    Fact* px4HiddenFlightModesSub();
    Fact* px4HiddenFlightModesAirship();
    Fact* apmHiddenFlightModesMultiRotor();
    Fact* apmHiddenFlightModesFixedWing();
    Fact* apmHiddenFlightModesVTOL();
    Fact* apmHiddenFlightModesRoverBoat();
    Fact* apmHiddenFlightModesSub();
    Fact* apmHiddenFlightModesAirship();

private:
    // These pointers are null until their accessors run, so a fact that is not requested is not
    // created by this class. Read them through the accessors, which take care of that.
    SettingsFact* _px4HiddenFlightModesMultiRotor = nullptr;
    SettingsFact* _px4HiddenFlightModesFixedWing = nullptr;
    SettingsFact* _px4HiddenFlightModesVTOL = nullptr;
    SettingsFact* _px4HiddenFlightModesRoverBoat = nullptr;
    SettingsFact* _px4HiddenFlightModesSub = nullptr;
    SettingsFact* _px4HiddenFlightModesAirship = nullptr;
    SettingsFact* _apmHiddenFlightModesMultiRotor = nullptr;
    SettingsFact* _apmHiddenFlightModesFixedWing = nullptr;
    SettingsFact* _apmHiddenFlightModesVTOL = nullptr;
    SettingsFact* _apmHiddenFlightModesRoverBoat = nullptr;
    SettingsFact* _apmHiddenFlightModesSub = nullptr;
    SettingsFact* _apmHiddenFlightModesAirship = nullptr;
};
