#pragma once

// The vehicle's GPS receiver ("gps"): position with its MGRS text, dilutions of precision, course,
// fix type and satellite count, from GPS_RAW_INT and the two high-latency messages. Fields the
// receiver marks unknown show NaN (dilutions, course) or 0 (satellites).
//
// Threading: GUI thread only.

#include "FactGroup.h"

class Fact;

Q_MOC_INCLUDE("Fact.h")

class VehicleGPSFactGroup : public FactGroup
{
    Q_OBJECT

    Q_PROPERTY(Fact* lat READ lat CONSTANT)
    Q_PROPERTY(Fact* lon READ lon CONSTANT)
    Q_PROPERTY(Fact* mgrs READ mgrs CONSTANT)
    Q_PROPERTY(Fact* hdop READ hdop CONSTANT)
    Q_PROPERTY(Fact* vdop READ vdop CONSTANT)
    Q_PROPERTY(Fact* courseOverGround READ courseOverGround CONSTANT)
    Q_PROPERTY(Fact* lock READ lock CONSTANT)
    Q_PROPERTY(Fact* count READ count CONSTANT)

public:
    explicit VehicleGPSFactGroup(QObject* parent = nullptr);

    Fact* lat() const { return _latFact; }
    Fact* lon() const { return _lonFact; }
    Fact* mgrs() const { return _mgrsFact; }
    Fact* hdop() const { return _hdopFact; }
    Fact* vdop() const { return _vdopFact; }
    Fact* courseOverGround() const { return _courseOverGroundFact; }
    Fact* lock() const { return _lockFact; }
    Fact* count() const { return _countFact; }

    void handleMessage(Vehicle* vehicle, const mavlink_message_t& message) override;

protected:
    // One raw GPS report (GPS_RAW_INT and GPS2_RAW share their fields).
    void _setFromRawGps(
        int32_t lat, int32_t lon, uint16_t eph, uint16_t epv, uint16_t cog, uint8_t fixType, uint8_t satellitesVisible);

private:
    void _setPosition(int32_t lat, int32_t lon);

    Fact* _latFact = nullptr; // child, as every fact below
    Fact* _lonFact = nullptr;
    Fact* _mgrsFact = nullptr;
    Fact* _hdopFact = nullptr;
    Fact* _vdopFact = nullptr;
    Fact* _courseOverGroundFact = nullptr;
    Fact* _lockFact = nullptr;
    Fact* _countFact = nullptr;
};
