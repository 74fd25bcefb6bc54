/*
 * Pairs a GNSS driver with a scripted receiver of the same kind and lets them talk through a
 * VirtualLine. The constructor builds the receiver first, then the line around it, then the
 * driver, which gets the line both as its callback's user pointer and as its clock. configure()
 * runs the driver's own set-up against the scripted answers, and goodFrame() builds a frame in the
 * protocol of the same receiver kind.
 */
#include "DriverRig.h"

#include "GPSDriverAshtech.h"
#include "GPSDriverFemto.h"
#include "GPSDriverSBF.h"
#include "GPSDriverUBX.h"
#include "GnssTestFrames.h"
#include "TextReceiverModel.h"
#include "UbxReceiverModel.h"

using namespace gnsstest;

namespace {

std::unique_ptr<ReceiverModel> makeReceiver(DriverRig::Kind kind)
{
    if (kind == DriverRig::Kind::UBlox) {
        auto receiver = std::make_unique<UbxReceiverModel>();
        receiver->baud = 38400;
        receiver->extensions = { "MOD=ZED-F9P" };
        return receiver;
    }
    auto receiver = std::make_unique<TextReceiverModel>();
    receiver->baud = 115200;
    switch (kind) {
    case DriverRig::Kind::Septentrio: {
        receiver->fallbackReply = "$R: ok\r\n";
        // The lambda is stored in the very model it answers through, so it captures a raw pointer.
        // That pointer stays valid when the unique_ptr is moved out to the caller, because the
        // model itself does not move.
        TextReceiverModel* model = receiver.get();
        receiver->onLine = [model](const QByteArray& command) {
            if (command.isEmpty()) {
                model->reply("USB1>");
            }
        };
        break;
    }
    case DriverRig::Kind::Ashtech:
        receiver->replies = { { "$PASHQ,PRT", nmeaSentence("PASHR,PRT,A,5") },
            { "$PASHQ,RID", nmeaSentence("PASHR,RID,MB2,43,B001") } };
        receiver->fallbackReply = nmeaSentence("PASHR,ACK");
        break;
    case DriverRig::Kind::Femtomes:
        receiver->replies = { { "UNLOGALL", "<UNLOGALL OK\r\n" }, { "VERSION", "<VERSION OK\r\n" },
            { "POSAVE", "<POSAVE OK\r\n" }, { "LOG", "<LOG OK\r\n" } };
        break;
    case DriverRig::Kind::UBlox:
        break;
    }
    return receiver;
}

} // namespace

DriverRig::DriverRig(Kind kind_)
    : kind(kind_)
    , receiver(makeReceiver(kind_))
    , line(std::make_unique<VirtualLine>(*receiver))
{
    void* user = line.get();
    switch (kind) {
    case Kind::UBlox:
        driver = std::make_unique<GPSDriverUBX>(&VirtualLine::callback, user, &gps, &satellites);
        break;
    case Kind::Septentrio:
        driver = std::make_unique<GPSDriverSBF>(&VirtualLine::callback, user, &gps, &satellites);
        break;
    case Kind::Ashtech:
        driver = std::make_unique<GPSDriverAshtech>(&VirtualLine::callback, user, &gps, &satellites);
        break;
    case Kind::Femtomes:
        driver = std::make_unique<GPSDriverFemto>(&VirtualLine::callback, user, &gps, &satellites);
        break;
    }
    driver->setClock(*line);
}

DriverRig::~DriverRig() = default;

const char* DriverRig::name(Kind kind)
{
    switch (kind) {
    case Kind::UBlox:
        return "u-blox";
    case Kind::Septentrio:
        return "Septentrio";
    case Kind::Ashtech:
        return "Ashtech";
    case Kind::Femtomes:
        return "Femtomes";
    }
    return "";
}

int DriverRig::configure()
{
    DriverConfig config;
    config.outputMode = DriverConfig::OutputMode::RTCM;
    // Only Ashtech is given a rate. It equals the 115200 its model listens at, because a
    // ReceiverModel does not act on bytes written at another speed.
    uint32_t baudrate = kind == Kind::Ashtech ? 115200 : 0;
    return driver->configure(baudrate, config);
}

QByteArray DriverRig::goodFrame() const
{
    switch (kind) {
    case Kind::UBlox: {
        QByteArray pvt(92, '\0');
        pvt[20] = 3;
        pvt[21] = 1;
        return ubxFrame(0x01, 0x07, pvt);
    }
    case Kind::Septentrio: {
        // Offsets into body leave out the 8-byte header that sbfBlock() puts in front, so body
        // byte 66 is block byte 74. 88 plus 8 is 96, already a multiple of four, so no padding
        // follows.
        QByteArray body(88, '\0');
        putU8(body, 6, 1);
        putU8(body, 66, 9);
        return sbfBlock(4007, 2, body);
    }
    case Kind::Ashtech:
        return nmeaSentence("GPGGA,121314.00,4730.0000,N,00815.0000,E,1,09,0.7,400.0,M,47.5,M,,");
    case Kind::Femtomes:
        return nmeaSentence("GPGGA,121314.00,4730.0000,N,00815.0000,E,1,09,0.7,400.0,M,47.5,M,1.0,0000");
    }
    return {};
}
