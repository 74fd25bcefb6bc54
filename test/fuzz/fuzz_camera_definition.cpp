// Camera definition files on any bytes, loaded into a camera as after a download: whether the load
// succeeds or not, every setting the camera lists (and every active one) is a parameter it has,
// each parameter's choices pair a name with a value, and the update rules name parameters by text
// only. Then the camera reports a value for each parameter (from the rest of the input, of the
// parameter's type) and the same holds after the exclusions and ranges have followed them.

#include "Fact.h"
#include "FakeCameraVehicle.h"
#include "FuzzSupport.h"
#include "KVXCameraParamIO.h"
#include "VehicleCameraControl.h"
#include "msgs/camera_information.h"
#include "msgs/param_ext_value.h"

#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <cstring>

namespace {

class OpenCamera : public VehicleCameraControl
{
public:
    using VehicleCameraControl::_loadCameraDefinitionFile;
    using VehicleCameraControl::VehicleCameraControl;
};

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

// Without a definition address: nothing is fetched, the test loads the bytes itself.
mavlink_message_t informationMessage()
{
    mavlink_camera_information_t info {};
    info.flags = 2 | 4 | 8 | 32 | 256;
    qstrncpy(reinterpret_cast<char*>(info.vendor_name), "V", sizeof(info.vendor_name));
    qstrncpy(reinterpret_cast<char*>(info.model_name), "M", sizeof(info.model_name));
    mavlink_message_t message {};
    mavlink_encode_camera_information(1, 100, 0, &message, &info);
    return message;
}

void checkCamera(OpenCamera& camera)
{
    const QStringList facts = camera.factNames();
    const QStringList settings = camera.settings();
    const QStringList active = camera.activeSettings();
    for (const QStringList* names : { &settings, &active }) {
        for (const QString& name : *names) {
            if (!camera.factExists(name)) {
                std::fprintf(stderr, "setting without a parameter: %s\n", qPrintable(name));
            }
            FUZZ_CHECK(camera.factExists(name));
            FUZZ_CHECK(camera.paramIO(name) != nullptr);
        }
    }
    for (const QString& name : active) {
        FUZZ_CHECK(settings.contains(name));
    }
    for (const QString& name : facts) {
        Fact* const fact = camera.getFact(name);
        FUZZ_CHECK(fact != nullptr);
        FUZZ_CHECK(fact->enumStrings().size() == fact->enumValues().size());
        (void)fact->enumIndex();
        (void)fact->enumStringValue();
        (void)fact->cookedValueString();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initQt();
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder().filePath(QStringLiteral("settings")));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 18) {
        return 0;
    }
    // The file, then (after a NUL) the values the camera reports, eight bytes a parameter.
    const uint8_t* const end = data + size;
    const uint8_t* const split = std::find(data, end, uint8_t(0));
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(split - data));
    const uint8_t* values = split == end ? end : split + 1;

    FakeCameraVehicle vehicle;
    vehicle.parameterPath = folder().path();
    vehicle.hasLink = true;
    OpenCamera camera(informationMessage(), vehicle, 100);
    (void)camera._loadCameraDefinitionFile(bytes);
    checkCamera(camera);

    for (const QString& name : camera.factNames()) {
        const KVXCameraParamIO* const io = camera.paramIO(name);
        if (!io) {
            continue;
        }
        mavlink_param_ext_value_t value {};
        const QByteArray id = KVXCameraParamIO::encodeParamId(name);
        std::memcpy(value.param_id, id.constData(), std::min<size_t>(sizeof(value.param_id), size_t(id.size())));
        const size_t take = std::min<size_t>(8, size_t(end - values));
        std::memcpy(value.param_value, values, take);
        values += take;
        value.param_type = uint8_t(io->mavlinkType());
        camera.onParamExtValueMessage(value);
        checkCamera(camera);
    }
    return 0;
}
