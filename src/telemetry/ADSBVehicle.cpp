/*
 * Merges traffic records into one target. The constructor fixes the address and then runs the
 * first record through applyInfo, as later records are; a field changes, and signals, only when
 * the record marks it valid and its value differs.
 */
#include "ADSBVehicle.h"

#include "KVXLoggingCategory.h"
#include "KVXNumericHelpers.h"

KVX_LOGGING_CATEGORY(ADSBVehicleLog, "kvx.adsb.adsbvehicle")

ADSBVehicle::ADSBVehicle(const ADSB::VehicleInfo_t& vehicleInfo, QObject* parent)
    : QObject(parent)
    , _icaoAddress(vehicleInfo.icaoAddress)
{
    applyInfo(vehicleInfo);
}

void ADSBVehicle::applyInfo(const ADSB::VehicleInfo_t& vehicleInfo)
{
    if (vehicleInfo.icaoAddress != _icaoAddress) {
        qCWarning(ADSBVehicleLog) << "ICAO address mismatch expected:" << _icaoAddress
                                  << "actual:" << vehicleInfo.icaoAddress;
        return;
    }
    if ((vehicleInfo.validFields & ADSB::CallsignAvailable) && vehicleInfo.callsign != _callsign) {
        _callsign = vehicleInfo.callsign;
        emit callsignChanged();
    }
    if ((vehicleInfo.validFields & ADSB::LocationAvailable) && vehicleInfo.coordinate != _coordinate) {
        _coordinate = vehicleInfo.coordinate;
        emit coordinateChanged();
    }
    // The altitude starts as NaN, so the comparison must treat NaN and a number as different for
    // the first one to be taken.
    if ((vehicleInfo.validFields & ADSB::AltitudeAvailable) && !nanAwareFuzzyEqual(vehicleInfo.altitude, _altitude)) {
        _altitude = vehicleInfo.altitude;
        emit altitudeChanged();
    }
    if ((vehicleInfo.validFields & ADSB::HeadingAvailable) && !nanAwareFuzzyEqual(vehicleInfo.heading, _heading)) {
        _heading = vehicleInfo.heading;
        emit headingChanged();
    }
    if ((vehicleInfo.validFields & ADSB::AlertAvailable) && vehicleInfo.alert != _alert) {
        _alert = vehicleInfo.alert;
        emit alertChanged();
    }
    // Restarted even when nothing changed, so a target repeating the same report does not become
    // stale.
    _lastUpdateTimer.restart();
}
