/*
 * Fixes at construction which type, component and vehicle the metadata belongs to, and records
 * where its file is found.
 */
#include "CompInfo.h"

CompInfo::CompInfo(int type_, uint8_t compId_, MetadataVehicleInterface* vehicle_, QObject* parent)
    : QObject(parent)
    , type(type_)
    , vehicle(vehicle_)
    , compId(compId_)
{
}

// Any CRC given here counts as valid, 0 included; fallback and translation fields keep their
// values.
void CompInfo::setUriMetaData(const QString& uri, uint32_t crc)
{
    uris.uriMetaData = uri;
    uris.crcMetaData = crc;
    uris.crcMetaDataValid = true;
}
