// The ArduPilot frame page's controller against scripted ArduCopter and ArduRover vehicles over UDP:
// the frame classes and types offered with their pictures, and the loading of a frame parameter file
// through a code-hosting contents interface played by a loopback HTTPS server, with the file's
// address and lines checked and nothing written before the changes are confirmed.

#include "APMAirframeComponentController.h"
#include "APMFrameClass.h"
#include "APMSetupTestFixture.h"
#include "FirmwareUpgradeSettings.h"
#include "KvxTestPath.h"
#include "QmlObjectListModel.h"
#include "SettingsManager.h"
#include "TestHttpServer.h"

#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtNetwork/QSslConfiguration>
#include <QtTest/QtTest>

namespace {

// MAVLink MAV_TYPE numbers; _setUp hands them to the scripted vehicle, which reports itself as
// that type.
constexpr int typeQuadrotor = 2;
constexpr int typeGroundRover = 10;
// The path as TestHttpServer files its scripted answers and lists its requests, so without the
// query part that the real request carries.
const QString contentsPath
    = QStringLiteral("/repos/ArduPilot/ardupilot/contents/Tools/Frame_params/Sub/bluerov2-4_0_0.params");
// What loadParameters is given: the path below Tools/Frame_params. It has to equal the tail of
// contentsPath, or the controller asks for a path the server has no answer for.
const QString paramFile = QStringLiteral("Sub/bluerov2-4_0_0.params");

// Used on both sides of the connection: the loopback server presents this certificate, and
// initTestCase adds it to the authorities that clients in this process accept.
QSslCertificate testCertificate()
{
    QFile file(kvxTestPath(KVX_TEST_TLS_DIR "/tls-test.crt"));
    file.open(QIODevice::ReadOnly);
    return QSslCertificate(&file, QSsl::Pem);
}

// The RSA private key that goes with testCertificate(); the TLS handshake works only when the two
// files are a pair.
QSslKey testKey()
{
    QFile file(kvxTestPath(KVX_TEST_TLS_DIR "/tls-test.key"));
    file.open(QIODevice::ReadOnly);
    return QSslKey(&file, QSsl::Rsa, QSsl::Pem);
}

// Builds the contents answer, a JSON object that names the file and says where to fetch it. The
// address goes in unchanged, so a test can offer one the controller has to refuse.
TestHttpServer::Response jsonResponse(const QString& downloadUrl)
{
    QJsonObject object;
    object.insert(QStringLiteral("name"), QStringLiteral("bluerov2-4_0_0.params"));
    object.insert(QStringLiteral("download_url"), downloadUrl);
    TestHttpServer::Response response;
    response.body = QJsonDocument(object).toJson();
    return response;
}

} // namespace

// Runs each test on fresh objects: init() starts the backend and the HTTPS server, the test body
// calls _setUp() with the vehicle type it needs, and cleanup() takes everything down. The vehicle
// is not connected in init() because the type differs between tests. The frame tests read the
// controller's model, while the loading tests script the server's answers before calling
// loadParameters() and then wait for a signal or a message.
class tst_APMAirframeComponentController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void copterFrameClasses();
    void frameTypesAndPictures_data();
    void frameTypesAndPictures();
    void pictureFollowsFrameType();
    void roverFrameClasses();
    void loadParametersAsksBeforeWriting();
    void refusedFileAddress_data();
    void refusedFileAddress();
    void downloadFailures_data();
    void downloadFailures();

private:
    bool _setUp(int mavType);
    // Searches by FRAME_CLASS number because the position in the model is not that number: classes
    // 0 and 6 are left out, so class 7 (Tri) sits at index 5. Returns null when the class is not
    // offered.
    APMFrameClass* _frameClass(int frameClass) const
    {
        QmlObjectListModel* const model = _controller->frameClassModel();
        for (int i = 0; i < model->count(); i++) {
            auto* const entry = qobject_cast<APMFrameClass*>(model->get(i));
            if (entry->frameClass() == frameClass) {
                return entry;
            }
        }
        return nullptr;
    }

    std::unique_ptr<SetupTestBackend> _backend;
    std::unique_ptr<VehicleTest::Links> _links;
    std::unique_ptr<TestVehicle> _testVehicle;
    std::unique_ptr<TestHttpServer> _server;
    std::unique_ptr<APMAirframeComponentController> _controller;
    // Not owned here. It is valid only while the link is up, so cleanup() clears it after the
    // links are gone.
    Vehicle* _vehicle = nullptr;
};

void tst_APMAirframeComponentController::initTestCase()
{
    SetupTest::initProcess(QStringLiteral("TalvenkoAPMAirframeComponentControllerTest"));
    // The controller makes its own requests, so the test certificate has to be accepted through
    // the process-wide default configuration. Without this the handshake with the loopback server
    // fails and no answer is ever read.
    QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
    trusting.addCaCertificate(testCertificate());
    QSslConfiguration::setDefaultConfiguration(trusting);
}

void tst_APMAirframeComponentController::init()
{
    _backend = std::make_unique<SetupTestBackend>();
    _links = std::make_unique<VehicleTest::Links>();
    _testVehicle = std::make_unique<TestVehicle>();
    _server = std::make_unique<TestHttpServer>();
    _server->useTls(testCertificate(), testKey());
    QVERIFY(_server->listen());
    // Points the controller's contents requests at the loopback server. This has to follow
    // listen(), when the server has an address to give.
    SettingsManager::instance()->firmwareUpgradeSettings()->ardupilotFrameParamsServer()->setRawValue(
        _server->url(QString()));
}

// Qt Test calls this even after a failed check, when some of the pointers may still be null;
// reset() accepts that. The controller goes first because it works on the connected vehicle, then
// the link, then the scripted vehicle at its far end, and the backend last.
void tst_APMAirframeComponentController::cleanup()
{
    _controller.reset();
    _links.reset();
    _testVehicle.reset();
    _server.reset();
    _backend.reset();
    _vehicle = nullptr;
}

// Connects a scripted vehicle of the given type and creates the controller for it. Returns false
// when the connection fails; no controller exists then, so callers must check the result before
// using _controller.
bool tst_APMAirframeComponentController::_setUp(int mavType)
{
    QHash<QString, float> values = APMSetupTest::calibratedParameters();
    // Gives the vehicle this parameter so that the line "PILOT_TKOFF_ALT,5000" in the loading test
    // is turned down for its value and not for an unknown name.
    values.insert(QStringLiteral("PILOT_TKOFF_ALT"), 100);
    values.insert(QStringLiteral("FRAME_CLASS"), 1);
    if (mavType != typeQuadrotor) {
        // The rover is scripted without FRAME_TYPE, so its frame classes have to work when the
        // vehicle lacks that parameter.
        values.remove(QStringLiteral("FRAME_TYPE"));
    }
    _vehicle = APMSetupTest::connect(*_testVehicle, *_links, mavType, QStringLiteral("4.5.0"), values);
    if (!_vehicle) {
        return false;
    }
    // The constructor takes no vehicle, so one has to be connected beforehand.
    _controller = std::make_unique<APMAirframeComponentController>();
    // Forgets the traffic of connecting, so that later counts of parameter writes cover only what
    // the test itself causes.
    _testVehicle->clearReceived();
    return true;
}

// Checks names and numbers as two parallel lists, which catches an entry paired with the wrong
// number: after Y6 (5) comes Tri with 7, not 6.
void tst_APMAirframeComponentController::copterFrameClasses()
{
    QVERIFY(_setUp(typeQuadrotor));
    QmlObjectListModel* const model = _controller->frameClassModel();
    QStringList names;
    QList<int> classes;
    for (int i = 0; i < model->count(); i++) {
        auto* const entry = qobject_cast<APMFrameClass*>(model->get(i));
        names << entry->name();
        classes << entry->frameClass();
    }
    // Every entry but the first ("Undefined") and the helicopter (6), in enumeration order.
    QCOMPARE(names,
        (QStringList { "Quad", "Hexa", "Octa", "OctaQuad", "Y6", "Tri", "SingleCopter", "CoaxCopter", "BiCopter",
            "Heli_Dual", "DodecaHexa", "HeliQuad", "Deca" }));
    QCOMPARE(classes, (QList<int> { 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14 }));
}

void tst_APMAirframeComponentController::frameTypesAndPictures_data()
{
    QTest::addColumn<int>("frameClass");
    QTest::addColumn<QStringList>("typeNames");
    QTest::addColumn<QVariantList>("typeValues");
    // The default is the first value of the class's list, such as 1 for Quad's { 1, 0, 2, 3, 4, 5
    // } and 10 for the Y6's { 10, 11 }; it is -1 for a class without types.
    QTest::addColumn<int>("defaultFrameType");
    QTest::addColumn<QString>("imageDefault");
    QTest::addColumn<QString>("image"); // with FRAME_TYPE 1
    // True exactly for the rows that list frame types.
    QTest::addColumn<bool>("supported");

    QTest::newRow("quad") << 1 << QStringList { "X", "Plus", "V", "H", "V-Tail", "A-Tail" }
                          << QVariantList { 1, 0, 2, 3, 4, 5 } << 1 << "/qmlimages/Airframe/QuadRotorX"
                          << "/qmlimages/Airframe/QuadRotorX" << true;
    // Any other FRAME_TYPE flies the Y6 as its row without a type says: Y6A.
    QTest::newRow("Y6 offers 10 and 11") << 5 << QStringList { "Y6B", "Y6F" } << QVariantList { 10, 11 } << 10
                                         << "/qmlimages/Airframe/Y6B"
                                         << "/qmlimages/Airframe/Y6A" << true;
    // Its one row has no frame type: the picture whatever FRAME_TYPE holds.
    QTest::newRow("tri has no types") << 7 << QStringList() << QVariantList() << -1 << "/qmlimages/Airframe/YPlus"
                                      << "/qmlimages/Airframe/YPlus" << false;
    QTest::newRow("dodeca-hexa") << 12 << QStringList { "X", "Plus" } << QVariantList { 1, 0 } << 1
                                 << "/qmlimages/Airframe/DodecaHexaX"
                                 << "/qmlimages/Airframe/DodecaHexaX" << true;
    QTest::newRow("single copter") << 8 << QStringList() << QVariantList() << -1 << "/qmlimages/Airframe/SingleCopter"
                                   << "/qmlimages/Airframe/SingleCopter" << false;
    QTest::newRow("deca") << 14 << QStringList { "X", "Plus" } << QVariantList { 1, 0 } << 1
                          << "/qmlimages/Airframe/DecaRotorX"
                          << "/qmlimages/Airframe/DecaRotorX" << true;
}

void tst_APMAirframeComponentController::frameTypesAndPictures()
{
    QFETCH(int, frameClass);
    QFETCH(QStringList, typeNames);
    QFETCH(QVariantList, typeValues);
    QFETCH(int, defaultFrameType);
    QFETCH(QString, imageDefault);
    QFETCH(QString, image);
    QFETCH(bool, supported);

    QVERIFY(_setUp(typeQuadrotor));
    APMFrameClass* const entry = _frameClass(frameClass);
    QVERIFY(entry);
    QCOMPARE(entry->frameTypeEnumStrings(), typeNames);
    QCOMPARE(entry->frameTypeEnumValues(), typeValues);
    QCOMPARE(entry->defaultFrameType(), defaultFrameType);
    QCOMPARE(entry->imageResourceDefault(), imageDefault);
    // The calibrated parameter set holds FRAME_TYPE 1, and every class reports that value even
    // when it is not among its own types. For the Y6 this makes the current picture (Y6A) differ
    // from the default one (Y6B).
    QCOMPARE(entry->frameType(), 1);
    QCOMPARE(entry->imageResource(), image);
    QCOMPARE(entry->frameTypeSupported(), supported);
}

// Changes FRAME_TYPE under a living entry. Setting 3 (H) must give one signal for the type and one
// for the picture, at once and without waiting for the vehicle. Type 12 then shows that Quad,
// unlike the Y6, has no row without a type to fall back on.
void tst_APMAirframeComponentController::pictureFollowsFrameType()
{
    QVERIFY(_setUp(typeQuadrotor));
    APMFrameClass* const quad = _frameClass(1);
    QSignalSpy image(quad, &APMFrameClass::imageResourceChanged);
    QSignalSpy type(quad, &APMFrameClass::frameTypeChanged);
    _vehicle->parameterManager()->getParameter(-1, QStringLiteral("FRAME_TYPE"))->setRawValue(3);
    QCOMPARE(image.count(), 1);
    QCOMPARE(type.count(), 1);
    QCOMPARE(quad->imageResource(), QStringLiteral("/qmlimages/Airframe/QuadRotorH"));
    // A type the class's rows lack.
    _vehicle->parameterManager()->getParameter(-1, QStringLiteral("FRAME_TYPE"))->setRawValue(12);
    QCOMPARE(quad->imageResource(), QStringLiteral("/qmlimages/Airframe/AirframeUnknown"));
}

void tst_APMAirframeComponentController::roverFrameClasses()
{
    QVERIFY(_setUp(typeGroundRover));
    QmlObjectListModel* const model = _controller->frameClassModel();
    QStringList names;
    QStringList images;
    for (int i = 0; i < model->count(); i++) {
        auto* const entry = qobject_cast<APMFrameClass*>(model->get(i));
        names << entry->name();
        images << entry->imageResourceDefault();
        // No rover class has frame types, so the page has only the class to offer.
        QVERIFY(!entry->frameTypeSupported());
        QVERIFY(entry->frameTypeEnumValues().isEmpty());
    }
    QCOMPARE(names, (QStringList { "Rover", "Boat", "BalanceBot" }));
    // BalanceBot has no picture of its own and gets the one for unknown frames.
    QCOMPARE(images,
        (QStringList {
            "/qmlimages/Airframe/Rover", "/qmlimages/Airframe/Boat", "/qmlimages/Airframe/AirframeUnknown" }));
}

// Follows a load from end to end: the contents answer gives the file's address, the file's lines
// become proposed changes or rejected lines, and only applyParameterChanges() sends them to the
// vehicle.
void tst_APMAirframeComponentController::loadParametersAsksBeforeWriting()
{
    QVERIFY(_setUp(typeQuadrotor));
    _server->setResponses(contentsPath, { jsonResponse(_server->url(QStringLiteral("/raw/bluerov2.params"))) });
    TestHttpServer::Response file;
    // Each line tries one case. Blank lines and comments, indented or not, are dropped without
    // being reported. Spaces around a value are trimmed (" 1490 "), and a third field is ignored
    // (",extra"). The other four are rejected: an unknown name, a name without a value, the value
    // 5000 and the word "yaw".
    file.body = "# BlueROV2 defaults\n"
                "\n"
                "   # indented comment\n"
                "FRAME_TYPE,3\n"
                "RC3_TRIM, 1490 \n"
                "NOT_A_PARAMETER,1\n"
                "COMPASS_OFS_X\n"
                "PILOT_TKOFF_ALT,5000\n"
                "RCMAP_YAW,yaw\n"
                "COMPASS_USE2,0,extra\n";
    _server->setResponses(QStringLiteral("/raw/bluerov2.params"), { file });
    QSignalSpy ready(_controller.get(), &APMAirframeComponentController::parameterChangesReady);

    _controller->loadParameters(paramFile);
    QVERIFY(ready.wait(5000));
    // targets() keeps the query, so this is where the branch asked for is checked; requests() on
    // the next line lists bare paths and shows that exactly two fetches were made, in this order.
    QCOMPARE(_server->targets().first(), contentsPath + QStringLiteral("?ref=master"));
    QCOMPARE(_server->requests(), (QStringList { contentsPath, QStringLiteral("/raw/bluerov2.params") }));
    // The load may show a busy cursor while it runs; by the time the changes are ready it must be
    // gone.
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);

    QStringList names;
    for (const QVariant& change : _controller->parameterChanges()) {
        names << change.toMap().value(QStringLiteral("name")).toString();
    }
    // On failure the message prints the accepted names and the rejected lines, so a line that went
    // to the wrong list can be seen directly.
    QVERIFY2(names == (QStringList { "FRAME_TYPE", "RC3_TRIM", "COMPASS_USE2" }),
        qPrintable(
            names.join(QLatin1Char(',')) + QLatin1Char('|') + _controller->rejectedLines().join(QLatin1Char('|'))));
    // Entry 1 is RC3_TRIM. Its old value is what the vehicle holds now (1500), shown next to the
    // file's 1490.
    QCOMPARE(_controller->parameterChanges().at(1).toMap().value(QStringLiteral("oldValue")).toString(),
        QStringLiteral("1500"));
    QCOMPARE(_controller->rejectedLines().count(), 4);
    // Nothing is written before the operator agrees: the marker is the only write.
    QVERIFY(APMSetupTest::writeMarker(_vehicle, *_testVehicle));
    // A write made during the load would have left before the marker and be counted along with it,
    // giving more than 1.
    QCOMPARE(SetupTest::paramSets(*_testVehicle).count(), 1);

    _controller->applyParameterChanges();
    QTRY_COMPARE(SetupTest::lastWritten(*_testVehicle, QStringLiteral("FRAME_TYPE")), 3.0f);
    QTRY_COMPARE(SetupTest::lastWritten(*_testVehicle, QStringLiteral("RC3_TRIM")), 1490.0f);
    QTRY_COMPARE(SetupTest::lastWritten(*_testVehicle, QStringLiteral("COMPASS_USE2")), 0.0f);
    // The marker plus the three accepted changes; a rejected line that was written anyway would
    // raise the count.
    QCOMPARE(SetupTest::paramSets(*_testVehicle).count(), 1 + 3);
    QVERIFY(_controller->parameterChanges().isEmpty());
}

// Most rows differ from an acceptable address in one respect: the first has the server's host and
// port but not https, and the port row has https and the host but port 1. The %1 stands for the
// server's port, known only at run time.
void tst_APMAirframeComponentController::refusedFileAddress_data()
{
    QTest::addColumn<QString>("downloadUrl");
    QTest::newRow("plain http on the server") << "http://127.0.0.1:%1/raw/x.params";
    QTest::newRow("a local file") << "file:///etc/passwd";
    QTest::newRow("a bare path") << "/etc/passwd";
    QTest::newRow("another host") << "https://files.example.org/x.params";
    QTest::newRow("another port on the server") << "https://127.0.0.1:1/x.params";
    QTest::newRow("missing") << "";
}

void tst_APMAirframeComponentController::refusedFileAddress()
{
    QFETCH(QString, downloadUrl);
    QVERIFY(_setUp(typeQuadrotor));
    // Only one row has the placeholder; QString::arg() on a text without one would print a warning
    // of its own.
    if (downloadUrl.contains(QLatin1String("%1"))) {
        downloadUrl = downloadUrl.arg(_server->port());
    }
    _server->setResponses(contentsPath, { jsonResponse(downloadUrl) });
    // Has to be announced before the load starts. It also makes the warning compulsory, since Qt
    // Test fails the test when an announced message does not come.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Parameter file address refused"));
    _controller->loadParameters(paramFile);
    QTRY_VERIFY(!_backend->messages.isEmpty());
    QVERIFY(_backend->messages.last().startsWith(QStringLiteral("Param file download failed: ")));
    // Only the contents request reached the server, so the address was refused before any fetch
    // was tried.
    QCOMPARE(_server->requests(), QStringList { contentsPath });
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
}

// The two fetches fail with different message beginnings, which tell the operator which of them
// went wrong.
void tst_APMAirframeComponentController::downloadFailures_data()
{
    QTest::addColumn<bool>("jsonMissing");
    QTest::addColumn<QString>("messageStart");
    QTest::newRow("contents answer missing") << true << "Param file github json download failed: ";
    QTest::newRow("parameter file missing") << false << "Param file download failed: ";
}

void tst_APMAirframeComponentController::downloadFailures()
{
    QFETCH(bool, jsonMissing);
    QFETCH(QString, messageStart);
    QVERIFY(_setUp(typeQuadrotor));
    TestHttpServer::Response missing;
    missing.status = 404;
    missing.reason = "Not Found";
    if (jsonMissing) {
        _server->setResponses(contentsPath, { missing });
    } else {
        // The first fetch succeeds here, so that the 404 comes from the parameter file itself.
        _server->setResponses(contentsPath, { jsonResponse(_server->url(QStringLiteral("/raw/gone.params"))) });
        _server->setResponses(QStringLiteral("/raw/gone.params"), { missing });
    }
    _controller->loadParameters(paramFile);
    QTRY_VERIFY(!_backend->messages.isEmpty());
    QVERIFY2(_backend->messages.last().startsWith(messageStart), qPrintable(_backend->messages.last()));
    // The failure paths must give the cursor back as well, and must leave no changes that could be
    // applied.
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    QVERIFY(_controller->parameterChanges().isEmpty());
}

// The cursor checks need a QGuiApplication, which QTEST_MAIN creates. The .moc include below is
// needed because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(tst_APMAirframeComponentController)
#include "tst_APMAirframeComponentController.moc"
