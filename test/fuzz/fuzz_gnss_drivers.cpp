// The u-blox, Septentrio, Ashtech and Femtomes drivers, each configured once against its scripted
// receiver, then fed any bytes as receiver output: the satellite record never holds more than its
// arrays, and a position the driver reports as updated has no infinite coordinate.

#include "DriverRig.h"
#include "FuzzSupport.h"
#include "TextReceiverModel.h"
#include "UbxReceiverModel.h"

#include <array>
#include <memory>

namespace {

DriverRig& rig(DriverRig::Kind kind)
{
    static std::array<std::unique_ptr<DriverRig>, 4> rigs;
    std::unique_ptr<DriverRig>& slot = rigs[size_t(kind)];
    if (!slot) {
        slot = std::make_unique<DriverRig>(kind);
        FUZZ_CHECK(slot->configure() == 0);
    }
    return *slot;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > 1 << 16) {
        return 0;
    }
    // The first byte chooses the driver and how the bytes are cut into reads.
    const QList<DriverRig::Kind> kinds = DriverRig::kinds();
    DriverRig& r = rig(kinds[data[0] % kinds.size()]);
    // Reads of at least 64 bytes: the virtual line copies what is pending on every read.
    r.line->chunkSize = 64 + data[0] / 4;
    r.line->inject(QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)));
    for (int call = 0; call < 400 && !r.line->idle(); ++call) {
        const int result = r.driver->receive(100);
        FUZZ_CHECK(r.satellites.count <= satellite_info_s::maxSatellites);
        if (result > 0 && (result & GPSHelper::PositionUpdated)) {
            FUZZ_CHECK(!std::isinf(r.gps.latitude) && !std::isinf(r.gps.longitude));
        }
    }
    // A gap long enough for every collector to give up, so one input's remains do not decide the next.
    r.line->inject(QByteArray(4200, '\0'), 1);
    for (int call = 0; call < 400 && !r.line->idle(); ++call) {
        r.driver->receive(100);
    }
    FUZZ_CHECK(!r.line->runaway);
    // What the rig records for the tests would grow from input to input.
    r.line->reads = 0;
    r.line->rtcmFrames.clear();
    r.line->surveyIn.clear();
    r.line->clocks.clear();
    r.receiver->written.clear();
    r.receiver->writeBauds.clear();
    if (auto* text = dynamic_cast<LineReceiverModel*>(r.receiver.get())) {
        text->lines.clear();
    }
    if (auto* ubx = dynamic_cast<UbxReceiverModel*>(r.receiver.get())) {
        ubx->messages.clear();
    }
    return 0;
}
