#pragma once

// One configured-to-be driver of each kind on a virtual line, with a scripted receiver that
// answers everything the driver's base-station set-up asks: for the tests that hold for every
// driver alike (waits, bad input).

#include "GPSHelper.h"
#include "ReceiverModel.h"
#include "VirtualLine.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>

class DriverRig
{
public:
    enum class Kind { UBlox, Septentrio, Ashtech, Femtomes };

    explicit DriverRig(Kind kind);
    ~DriverRig();

    int configure();
    // A stream of good frames of this receiver's own protocol, each decodable alone, which a
    // configured driver turns into a positive receive result.
    QByteArray goodFrame() const;

    static QList<Kind> kinds() { return { Kind::UBlox, Kind::Septentrio, Kind::Ashtech, Kind::Femtomes }; }
    static const char* name(Kind kind);

    Kind kind;
    std::unique_ptr<ReceiverModel> receiver;
    std::unique_ptr<VirtualLine> line;
    std::unique_ptr<GPSHelper> driver;
    sensor_gps_s gps;
    satellite_info_s satellites;
};
