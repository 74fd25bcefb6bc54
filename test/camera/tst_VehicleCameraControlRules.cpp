// The rules of a camera definition's options, over a recording vehicle interface, each from a small
// definition of its own loaded from the cache: exclusions narrow the active settings, ranges swap a
// target's choices while their condition holds, conditions are read left to right without
// precedence, and updates gather the re-reads of one burst of changes.

#include "CameraDefinitionCache.h"
#include "Fact.h"
#include "FakeCameraVehicle.h"
#include "KVXCameraParamIO.h"
#include "KvxTestPath.h"
#include "VehicleCameraControl.h"
#include "mavlink_wire.h"
#include "msgs/camera_information.h"
#include "msgs/param_ext_request_read.h"
#include "msgs/param_ext_set.h"
#include "msgs/param_ext_value.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <memory>

namespace {

// Used twice: in the camera's information message and in the cache entry that _camera writes, so
// both name the same definition.
const QString definitionUri = QStringLiteral("https://127.0.0.1/camera.xml");

// Vendor "V", model "M" and definition version 1 belong with the file name V_M_001.xml under which
// _camera caches the fixture; a change to one of them has to be made in both places.
mavlink_message_t informationMessage(uint32_t flags = 2)
{
    mavlink_camera_information_t info {};
    info.flags = flags;
    info.cam_definition_version = 1;
    // qstrncpy ends the text within the size given, so an overlong string is cut rather than run
    // past its field.
    qstrncpy(reinterpret_cast<char*>(info.vendor_name), "V", sizeof(info.vendor_name));
    qstrncpy(reinterpret_cast<char*>(info.model_name), "M", sizeof(info.model_name));
    qstrncpy(info.cam_definition_uri, definitionUri.toLatin1().constData(), sizeof(info.cam_definition_uri));
    mavlink_message_t message {};
    // Sent as system 1, component 100; _camera hands the same 100 to the control it builds.
    mavlink_encode_camera_information(1, 100, 0, &message, &info);
    return message;
}

// The camera's PARAM_EXT_VALUE for one parameter.
void report(VehicleCameraControl& camera, const QString& name, const QVariant& rawValue)
{
    // Neither pointer is checked below, so the name must be a parameter of the loaded definition.
    const Fact* const fact = camera.getFact(name);
    const KVXCameraParamIO* const io = camera.paramIO(name);
    mavlink_param_ext_value_t value {};
    const QByteArray id = KVXCameraParamIO::encodeParamId(name);
    // The copy stops at the shorter of the field and the encoded name. What is left of the field
    // stays zero from the initialisation, and a name that fills it has no terminator.
    std::memcpy(value.param_id, id.constData(), std::min<size_t>(sizeof(value.param_id), size_t(id.size())));
    const QByteArray field = KVXCameraParamIO::encodeValue(rawValue, fact->type(), name);
    // The fact's type decides how the value is encoded, so a test may pass a plain 1u for a
    // parameter of another type.
    std::memcpy(
        value.param_value, field.constData(), std::min<size_t>(sizeof(value.param_value), size_t(field.size())));
    value.param_type = uint8_t(io->mavlinkType());
    camera.onParamExtValueMessage(value);
}

// The camera answers the list request with every parameter's current value.
void answerAll(VehicleCameraControl& camera)
{
    // Each fact gets its own present value back, so the answers change no setting; tests that need
    // a completed parameter list call this first and then check paramComplete().
    for (const QString& name : camera.factNames()) {
        report(camera, name, camera.getFact(name)->rawValue());
    }
}

// Opens the condition evaluation for its table.
class OpenCamera : public VehicleCameraControl
{
public:
    using VehicleCameraControl::_processConditionTest;
    using VehicleCameraControl::VehicleCameraControl;
};

} // namespace

class tst_VehicleCameraControlRules : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs initTestCase once, but init and cleanup around every test function and every
    // data row, so each row of conditions starts with a new vehicle and directory.
    void initTestCase();
    void init();
    void cleanup();
    void exclusionsNarrowTheActiveSettings();
    void rangesFollowTheirCondition();
    void conditions_data();
    void conditions();
    void updatesReadEachTargetOnce();
    void modeThroughTheDefinition();

private:
    // Null when the fixture cannot be read or cached, or when the control comes up basic; each
    // caller checks the result before using it.
    std::unique_ptr<OpenCamera> _camera(const QString& fixture, uint32_t flags = 2);
    // The PARAM_EXT_REQUEST_READs sent, by parameter name.
    QStringList _reads() const;

    std::unique_ptr<QTemporaryDir> _dir;
    std::unique_ptr<FakeCameraVehicle> _vehicle;
};

void tst_VehicleCameraControlRules::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void tst_VehicleCameraControlRules::init()
{
    // All fixtures are cached under one file name, so each test needs a directory of its own to
    // keep definitions and settings from reaching the next.
    _dir = std::make_unique<QTemporaryDir>();
    QSettings::setDefaultFormat(QSettings::IniFormat);
    // QSettings objects that already exist keep their old path, so this comes before the vehicle
    // and the control are made.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, _dir->path() + QStringLiteral("/settings"));
    _vehicle = std::make_unique<FakeCameraVehicle>();
    _vehicle->parameterPath = _dir->path();
    _vehicle->hasLink = true;
    // Any warning fails the test unless it was announced with ignoreMessage. Qt Test drops this
    // filter after each test function, which is why it is set here and not in initTestCase.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

void tst_VehicleCameraControlRules::cleanup()
{
    // The tests keep their control in a local variable, so it is already gone when the vehicle it
    // was built on is destroyed; the directory goes last because the vehicle's parameterPath names
    // it.
    _vehicle.reset();
    _dir.reset();
}

std::unique_ptr<OpenCamera> tst_VehicleCameraControlRules::_camera(const QString& fixture, uint32_t flags)
{
    QFile file(kvxTestPath(KVX_CAMERA_DEFINITIONS_DIR "/") + fixture);
    QString error;
    if (!file.open(QIODevice::ReadOnly)
        || !CameraDefinitionCache::write(
            QDir(_dir->path()).filePath(QStringLiteral("V_M_001.xml")), file.readAll(), definitionUri, error)) {
        return nullptr;
    }
    auto camera = std::make_unique<OpenCamera>(informationMessage(flags), *_vehicle, 100);
    // A basic control would have no definition to test, so it is turned into a failure here. The
    // conditional expression does not move a local by itself, and a unique_ptr cannot be copied,
    // hence the explicit move.
    return camera->isBasic() ? nullptr : std::move(camera);
}

QStringList tst_VehicleCameraControlRules::_reads() const
{
    QStringList names;
    for (const mavlink_message_t& message : std::as_const(_vehicle->messages)) {
        if (message.msgid == MAVLINK_MSG_ID_PARAM_EXT_REQUEST_READ) {
            mavlink_param_ext_request_read_t read;
            mavlink_decode_param_ext_request_read(&message, &read);
            // A name as long as the field carries no terminator, so its length is searched for
            // only within the field.
            names << QString::fromLatin1(read.param_id, int(qstrnlen(read.param_id, sizeof(read.param_id))));
        }
    }
    return names;
}

void tst_VehicleCameraControlRules::exclusionsNarrowTheActiveSettings()
{
    const auto camera = _camera(QStringLiteral("exclusions.xml"));
    QVERIFY(camera);
    const QStringList all { "CAM_EXPMODE", "CAM_SHUTTERSPD", "CAM_ISO", "CAM_EV" };
    QCOMPARE(camera->activeSettings(), all);
    answerAll(*camera);
    QVERIFY(camera->paramComplete());
    QVERIFY(camera->shutterSpeed());
    QVERIFY(camera->iso());
    // Both spies start after answerAll, so signals from loading and from the first answers are not
    // in the counts below.
    QSignalSpy activeChanged(camera.get(), &MavlinkCameraControl::activeSettingsChanged);
    QSignalSpy ready(camera.get(), &MavlinkCameraControl::parametersReady);
    Fact* const mode = camera->getFact(QStringLiteral("CAM_EXPMODE"));

    // Reported by the camera: automatic exposure hides shutter speed and ISO.
    mode->containerSetRawValue(0u);
    QCOMPARE(camera->activeSettings(), QStringList({ "CAM_EXPMODE", "CAM_EV" }));
    QCOMPARE(activeChanged.count(), 1);
    QCOMPARE(ready.count(), 1); // the setting facts are announced again
    QVERIFY(!camera->shutterSpeed());
    QVERIFY(!camera->iso());
    QVERIFY(camera->ev());

    // A change that leaves the list as it is announces nothing.
    camera->getFact(QStringLiteral("CAM_EV"))->containerSetRawValue(1.0f);
    QCOMPARE(activeChanged.count(), 1);

    // Chosen by the operator: manual brings both back, in file order.
    mode->setRawValue(1u);
    QCOMPARE(camera->activeSettings(), all);
    QCOMPARE(activeChanged.count(), 2);
    QVERIFY(camera->shutterSpeed());
}

void tst_VehicleCameraControlRules::rangesFollowTheirCondition()
{
    const auto camera = _camera(QStringLiteral("ranges.xml"));
    QVERIFY(camera);
    Fact* const a = camera->getFact(QStringLiteral("A"));
    Fact* const b = camera->getFact(QStringLiteral("B"));
    Fact* const c = camera->getFact(QStringLiteral("C"));
    const QStringList fileChoices { "Low", "Mid", "High" };
    const QStringList narrowed { "Low", "High" };
    QCOMPARE(b->enumStrings(), fileChoices);
    QSignalSpy enumsChanged(b, &Fact::enumsChanged);

    a->containerSetRawValue(1u); // C is 2: the range holds
    QCOMPARE(b->enumStrings(), narrowed);
    QCOMPARE(b->enumValues(), QVariantList({ 1u, 3u }));
    // Only that a signal came is checked, not how many one swap of choices sends.
    QVERIFY(enumsChanged.count() > 0);

    c->containerSetRawValue(3u); // the condition fails: the file's choices come back
    QCOMPARE(b->enumStrings(), fileChoices);
    // The range is entered again through C and then left through A, so a change of either
    // parameter must evaluate the condition anew.
    c->containerSetRawValue(2u);
    QCOMPARE(b->enumStrings(), narrowed);
    a->containerSetRawValue(0u);
    QCOMPARE(b->enumStrings(), fileChoices);
    QCOMPARE(b->enumValues(), QVariantList({ 1u, 2u, 3u }));
    // The target keeps its value throughout.
    QCOMPARE(b->rawValue().toUInt(), 1u);
}

void tst_VehicleCameraControlRules::conditions_data()
{
    QTest::addColumn<QString>("condition");
    QTest::addColumn<uint>("x");
    QTest::addColumn<uint>("y");
    QTest::addColumn<uint>("z");
    QTest::addColumn<bool>("expected");
    QTest::addColumn<QStringList>("warnings");

    // Left to right: X=1 is true, OR Y=2 keeps it true, AND Z=3 makes it false. If AND bound
    // tighter, X=1 alone would make the whole true.
    QTest::newRow("no precedence") << "X=1 OR Y=2 AND Z=3" << 1u << 0u << 0u << false << QStringList();
    QTest::newRow("left to right") << "X=1 OR Y=2 AND Z=3" << 1u << 0u << 3u << true << QStringList();
    QTest::newRow("lower-case or") << "X=1 or Y=0" << 0u << 0u << 0u << true << QStringList();
    // X=1 is false and Y=0 is true, so joining them with AND would give false.
    QTest::newRow("other word is or") << "X=1 XOR Y=0" << 0u << 0u << 0u << true << QStringList();
    QTest::newRow("and") << "X=1  AND  Y=0" << 1u << 1u << 0u << false << QStringList();
    QTest::newRow("differs") << "X!=1" << 2u << 0u << 0u << true << QStringList();
    // As text "9" is greater than "10" because its first character is; as numbers the result would
    // be false.
    QTest::newRow("greater compares text") << "X>10" << 9u << 0u << 0u << true << QStringList();
    // As text "10" sorts before "5", so the condition holds although ten is not smaller than five.
    QTest::newRow("smaller compares text") << "X<5" << 10u << 0u << 0u << true << QStringList();
    QTest::newRow("empty") << "" << 0u << 0u << 0u << true << QStringList();
    // The spaces split this into "X", "=" and "1": the sign lands where a joining word is
    // expected, and the two ends are each rejected as a condition. X is 1 here, so the false comes
    // from the form alone.
    QTest::newRow("spaces around the sign")
        << "X = 1" << 1u << 0u << 0u << false
        << QStringList({ "^Invalid condition \"X\"$", "^Invalid condition \"1\"$" });
    QTest::newRow("unknown parameter") << "W=1" << 0u << 0u << 0u << false
                                       << QStringList({ "^Invalid condition parameter: \"W\" in \"W=1\"$" });
}

void tst_VehicleCameraControlRules::conditions()
{
    QFETCH(QString, condition);
    QFETCH(uint, x);
    QFETCH(uint, y);
    QFETCH(uint, z);
    QFETCH(bool, expected);
    QFETCH(QStringList, warnings);
    const auto camera = _camera(QStringLiteral("conditions.xml"));
    QVERIFY(camera);
    camera->getFact(QStringLiteral("X"))->containerSetRawValue(x);
    camera->getFact(QStringLiteral("Y"))->containerSetRawValue(y);
    camera->getFact(QStringLiteral("Z"))->containerSetRawValue(z);
    // These must be announced before the evaluation: an announced warning does not trip the
    // failOnWarning of init, and one that never arrives fails the test.
    for (const QString& warning : std::as_const(warnings)) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
    }
    QCOMPARE(camera->_processConditionTest(condition), expected);
}

void tst_VehicleCameraControlRules::updatesReadEachTargetOnce()
{
    CameraTiming timing;
    timing.queuedParamsMs = 20;
    _vehicle->setTiming(timing);
    const auto camera = _camera(QStringLiteral("updates.xml"));
    QVERIFY(camera);
    // Drops whatever was sent while the control was built, so _reads lists only what the updates
    // cause.
    _vehicle->messages.clear();
    Fact* const whiteBalance = camera->getFact(QStringLiteral("CAM_WBMODE"));
    // No event loop runs between these two changes, so both fall into one gathering time.
    whiteBalance->containerSetRawValue(1u);
    whiteBalance->containerSetRawValue(2u);
    QTRY_COMPARE(_reads(), QStringList({ "CAM_COLORMODE", "CAM_HUE" }));
    // The second change's gathering time passes without another read.
    QTimer later;
    later.setSingleShot(true);
    QSignalSpy passed(&later, &QTimer::timeout);
    later.start(4 * timing.queuedParamsMs);
    QVERIFY(passed.wait());
    QCOMPARE(_reads(), QStringList({ "CAM_COLORMODE", "CAM_HUE" }));

    // The answer to such a read shows in the user interface but runs no rule: Mono would hide the
    // hue, yet the active settings stay until some other change runs the rules.
    const QStringList all { "CAM_WBMODE", "CAM_COLORMODE", "CAM_HUE" };
    QSignalSpy valueShown(camera->getFact(QStringLiteral("CAM_COLORMODE")), &Fact::rawValueChanged);
    report(*camera, QStringLiteral("CAM_COLORMODE"), 1u);
    QCOMPARE(camera->getFact(QStringLiteral("CAM_COLORMODE"))->rawValue().toUInt(), 1u);
    QVERIFY(!valueShown.isEmpty());
    QCOMPARE(camera->activeSettings(), all);
    // The rules now also see the Mono reported above, so the hue disappears with this change.
    whiteBalance->containerSetRawValue(3u);
    QCOMPARE(camera->activeSettings(), QStringList({ "CAM_WBMODE", "CAM_COLORMODE" }));

    // And that later change reads the two again.
    QTRY_COMPARE(_reads().size(), 4);
}

// A definition with "CAM_MODE": the mode is that parameter, written to the camera, not a command.
void tst_VehicleCameraControlRules::modeThroughTheDefinition()
{
    const auto camera = _camera(QStringLiteral("settings.xml"), 1 | 2 | 4); // video, photo, modes
    QVERIFY(camera);
    answerAll(*camera);
    QVERIFY(camera->paramComplete());
    QVERIFY(camera->mode());
    // Lists the written modes in the order sent, repeats included, so a needless second write
    // would show.
    const auto writtenModes = [this] {
        QList<int> modes;
        for (const mavlink_message_t& message : std::as_const(_vehicle->messages)) {
            if (message.msgid != MAVLINK_MSG_ID_PARAM_EXT_SET) {
                continue;
            }
            mavlink_param_ext_set_t set;
            mavlink_decode_param_ext_set(&message, &set);
            // The comparison takes in the terminator, so a longer name that merely begins with
            // CAM_MODE does not match.
            if (qstrncmp(set.param_id, "CAM_MODE", sizeof(set.param_id)) == 0) {
                quint32 value = 0; // a uint32 parameter: its four bytes, little-endian
                std::memcpy(&value, set.param_value, sizeof(value));
                modes << int(qFromLittleEndian(value));
            }
        }
        return modes;
    };
    // Cleared so that the last check covers only commands sent by the mode changes below.
    _vehicle->commands.clear();

    camera->setCameraModeVideo();
    QCOMPARE(camera->mode()->rawValue().toUInt(), 1u);
    QCOMPARE(camera->cameraMode(), MavlinkCameraControl::CAM_MODE_VIDEO);
    QTRY_COMPARE(writtenModes(), QList<int> { 1 });
    camera->setCameraModeVideo(); // already video: nothing more
    camera->toggleCameraMode();
    QCOMPARE(camera->mode()->rawValue().toUInt(), 0u);
    QCOMPARE(camera->cameraMode(), MavlinkCameraControl::CAM_MODE_PHOTO);
    // A single 1 in the list shows that the repeated video call wrote nothing. The outer
    // parentheses keep the macro from splitting the list at its comma.
    QTRY_COMPARE(writtenModes(), (QList<int> { 1, 0 }));
    QVERIFY(_vehicle->commandsOf(530).isEmpty());
}

// Runs the tests with a core application and no user interface; its event loop is what the timers
// and the QTRY checks rely on.
QTEST_GUILESS_MAIN(tst_VehicleCameraControlRules)
#include "tst_VehicleCameraControlRules.moc"
