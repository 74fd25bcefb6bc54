// The MAVLink camera's definition file over a recording vehicle interface: fetched from a loopback
// HTTP(S) server and cached under its names and address, refused when the server or the file is
// bad (the camera then stays basic), handed to MAVLink FTP under the cache name, localised in the
// parsed document, and parsed into facts by the file's rules.

#include "CameraDefinitionCache.h"
#include "Fact.h"
#include "FakeCameraVehicle.h"
#include "KvxTestPath.h"
#include "TestHttpServer.h"
#include "VehicleCameraControl.h"
#include "mavlink_wire.h"
#include "msgs/camera_information.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QLocale>
#include <QtCore/QRegularExpression>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QSslKey>
#include <QtNetwork/QSslSocket>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <memory>

namespace {

// Builds the CAMERA_INFORMATION message from which a camera under test learns its names and the
// address of its definition. The defaults matter: vendor, model and version 7 are the parts of the
// path that _cacheFile() expects, so a test that overrides one no longer finds its file there.
mavlink_message_t informationMessage(
    const QByteArray& uri, const QByteArray& vendor = "Korvane", const QByteArray& model = "Cam", uint16_t version = 7)
{
    // Zero-filling leaves a NUL after any text shorter than its field. A name of 32 bytes or an
    // address of 140 fills its field and has no terminator.
    mavlink_camera_information_t info {};
    info.flags = 2; // photos
    info.cam_definition_version = version;
    std::memcpy(info.vendor_name, vendor.constData(), std::min<size_t>(32, size_t(vendor.size())));
    std::memcpy(info.model_name, model.constData(), std::min<size_t>(32, size_t(model.size())));
    // The copy is bounded by the field, so an address beyond 140 bytes would be cut without notice
    // and the camera would ask for another one.
    std::memcpy(info.cam_definition_uri, uri.constData(), std::min<size_t>(140, size_t(uri.size())));
    mavlink_message_t message {};
    mavlink_encode_camera_information(1, 100, 0, &message, &info);
    return message;
}

// Returns an empty array when the file can't be opened, the same as for an empty file. A wrong
// name therefore shows up later, as a failed comparison or a camera that doesn't load.
QByteArray fixture(const QString& name)
{
    QFile file(kvxTestPath(KVX_CAMERA_DEFINITIONS_DIR "/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A missing file reads as empty, so comparing the result with a non-empty definition also checks
// that the file exists.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Qt Test runs init() and cleanup() around each data row, so every row gets its own directory,
// vehicle and HTTP server and no cache file carries over. A test sets up responses and expected
// log messages first, then constructs the camera, because the constructor may already load, refuse
// or request the definition.
class tst_VehicleCameraControlDefinition : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void fetchAndCache_data();
    void fetchAndCache();
    void refusedDownloads_data();
    void refusedDownloads();
    void hostileNamesWriteNothingOutside();
    void ftpDownloadNames_data();
    void ftpDownloadNames();
    void ftpDownloadValidatedBeforeCaching();
    void localization_data();
    void localization();
    void parseRules_data();
    void parseRules();
    void refusedPartWayLeavesABasicCamera_data();
    void refusedPartWayLeavesABasicCamera();
    void localPluginFile();

private:
    // A camera whose definition lies in the cache for its address, so it loads in the constructor.
    std::unique_ptr<VehicleCameraControl> _cachedCamera(const QByteArray& definition);
    // A camera fetching over HTTP(S); returns once its set-up completed.
    std::unique_ptr<VehicleCameraControl> _fetchedCamera(
        const QString& uri, const QByteArray& vendor = "Korvane", const QByteArray& model = "Cam");
    // Starts the HTTPS server; a test calls it before it uses _https, which init() leaves null.
    void _useTls();
    // The name is vendor, model and the message's version padded to three digits: version 7 gives
    // 007. It holds for the defaults of informationMessage().
    QString _cacheFile() const { return QDir(_dir->path()).filePath(QStringLiteral("Parameters/Korvane_Cam_007.xml")); }

    std::unique_ptr<QTemporaryDir> _dir;
    // Cameras take the vehicle by reference, so it must outlive each camera a test makes. The
    // tests keep their cameras in local scope, and those are gone before cleanup() resets this.
    std::unique_ptr<FakeCameraVehicle> _vehicle;
    std::unique_ptr<TestHttpServer> _http;
    std::unique_ptr<TestHttpServer> _https;
};

void tst_VehicleCameraControlDefinition::initTestCase()
{
    // Points the standard locations at Qt's test directories, so the run doesn't touch the user's
    // own files.
    QStandardPaths::setTestModeEnabled(true);
}

void tst_VehicleCameraControlDefinition::init()
{
    _dir = std::make_unique<QTemporaryDir>();
    // Settings opened without an explicit format or path now land as INI files in this row's
    // directory. Both calls must come before the first QSettings object is made, since existing
    // ones don't move.
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, _dir->path() + QStringLiteral("/settings"));
    _vehicle = std::make_unique<FakeCameraVehicle>();
    // This directory is only named here, not created. hostileNamesWriteNothingOutside() relies on
    // that when it checks that it still doesn't exist.
    _vehicle->parameterPath = QDir(_dir->path()).filePath(QStringLiteral("Parameters"));
    _http = std::make_unique<TestHttpServer>();
    QVERIFY(_http->listen());
    // The parser picks translations by the default locale, so it is pinned here; otherwise the
    // texts would depend on the machine that runs the test.
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    // From here any warning fails the test unless it was announced with ignoreMessage(). Qt Test
    // drops this setting after each test function, so it has to be set again for every run.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

void tst_VehicleCameraControlDefinition::cleanup()
{
    // Servers go first, then the vehicle, and the directory last, since removing it deletes the
    // files the others may still use.
    _https.reset();
    _http.reset();
    _vehicle.reset();
    _dir.reset();
    // Runs after a failed row too, so a locale set by localization() doesn't leak into the next
    // test.
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
}

void tst_VehicleCameraControlDefinition::_useTls()
{
    if (!QSslSocket::supportsSsl()) {
        QSKIP("No TLS backend");
    }
    QFile certificateFile(kvxTestPath(KVX_TEST_TLS_DIR "/tls-test.crt"));
    QFile keyFile(kvxTestPath(KVX_TEST_TLS_DIR "/tls-test.key"));
    QVERIFY(certificateFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly));
    const QSslCertificate certificate(&certificateFile, QSsl::Pem);
    const QSslKey key(&keyFile, QSsl::Rsa, QSsl::Pem);
    QVERIFY(!certificate.isNull() && !key.isNull());
    // The certificate is trusted by this test alone; the camera verifies the server as usual.
    QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
    trusting.addCaCertificate(certificate);
    // The default configuration is copied by connections made later, so this must happen before
    // the camera under test starts its download.
    QSslConfiguration::setDefaultConfiguration(trusting);
    _https = std::make_unique<TestHttpServer>();
    // The certificate and key are handed over before listen(), so the first connection is already
    // answered with TLS.
    _https->useTls(certificate, key);
    QVERIFY(_https->listen());
}

// Writes the definition straight into the cache, recorded for the address the camera will name, so
// the constructor loads it without a download or an event loop. The cache doesn't judge the
// content here: definitions the parser refuses can be stored this way too. Returns null if the
// write fails.
std::unique_ptr<VehicleCameraControl> tst_VehicleCameraControlDefinition::_cachedCamera(const QByteArray& definition)
{
    // The address must be the same for the cache entry and the message, since a cached file counts
    // for one address. No response is set up for this path, because nothing should request it.
    const QString uri = _http->url(QStringLiteral("/cached.xml"));
    QString error;
    if (!CameraDefinitionCache::write(_cacheFile(), definition, uri, error)) {
        return nullptr;
    }
    auto camera = std::make_unique<VehicleCameraControl>(informationMessage(uri.toUtf8()), *_vehicle, 100);
    return camera;
}

// Makes a camera and runs the event loop until infoChanged or five seconds pass; null means the
// set-up never finished. The spy can be attached only after construction, so a camera that
// completes inside its constructor would be missed. Such cases, like the refused file address,
// build the camera directly.
std::unique_ptr<VehicleCameraControl> tst_VehicleCameraControlDefinition::_fetchedCamera(
    const QString& uri, const QByteArray& vendor, const QByteArray& model)
{
    auto camera
        = std::make_unique<VehicleCameraControl>(informationMessage(uri.toUtf8(), vendor, model), *_vehicle, 100);
    QSignalSpy initialised(camera.get(), &MavlinkCameraControl::infoChanged);
    if (!initialised.wait(5000)) {
        return nullptr;
    }
    return camera;
}

void tst_VehicleCameraControlDefinition::fetchAndCache_data()
{
    QTest::addColumn<bool>("secure");
    QTest::addColumn<QString>("path"); // what the camera names; "/moved" redirects on the same host

    QTest::newRow("http") << false << "/settings.xml";
    QTest::newRow("https") << true << "/settings.xml";
    QTest::newRow("redirect on the same host") << false << "/moved";
}

void tst_VehicleCameraControlDefinition::fetchAndCache()
{
    QFETCH(bool, secure);
    QFETCH(QString, path);
    if (secure) {
        _useTls();
    }
    TestHttpServer& server = secure ? *_https : *_http;
    const QByteArray definition = fixture(QStringLiteral("settings.xml"));
    server.setResponse(QStringLiteral("/settings.xml"), { 200, definition, {} });
    // The Location is relative, so the redirect stays on the same scheme, host and port, and the
    // request ends at /settings.xml. That lets the count of one below hold for the redirected row
    // as well.
    server.setResponse(QStringLiteral("/moved"), { 302, QByteArray(), { { "Location", "/settings.xml" } } });
    server.setResponse(QStringLiteral("/other.xml"), { 200, definition, {} });
    const QString uri = server.url(path);

    {
        // The block ends this camera's life before the next one starts, as a restart would.
        const auto camera = _fetchedCamera(uri);
        QVERIFY(camera);
        QVERIFY(!camera->isBasic());
        // The file's own version and names replace those of the message: 4 instead of 7, and Test
        // Model instead of Cam. The cache name below still uses the message's values.
        QCOMPARE(camera->version(), 4);
        QCOMPARE(camera->modelName(), QStringLiteral("Test Model"));
        QCOMPARE(camera->vendor(), QStringLiteral("Test Vendor"));
        QCOMPARE(camera->settings(), QStringList({ "CAM_MODE", "CAM_EV", "CAM_NAME" }));
        QCOMPARE(camera->activeSettings(), camera->settings());
        Fact* const ev = camera->getFact(QStringLiteral("CAM_EV"));
        QVERIFY(ev);
        QCOMPARE(ev->rawMin().toDouble(), -2.0);
        QCOMPARE(ev->rawMax().toDouble(), 2.0);
        QCOMPARE(ev->decimalPlaces(), 1);
        QCOMPARE(ev->metaData()->rawUnits(), QStringLiteral("EV"));
        QCOMPARE(ev->shortDescription(), QStringLiteral("Exposure Compensation"));
        QCOMPARE(camera->getFact(QStringLiteral("CAM_MODE"))->enumStrings(), QStringList({ "Photo", "Video" }));
        QVERIFY(camera->getFact(QStringLiteral("CAM_NAME"))->readOnly());
        QCOMPARE(camera->getFact(QStringLiteral("CAM_NAME"))->rawValue().toString(), QStringLiteral("cam"));
        // Under the names and version of CAMERA_INFORMATION, as received.
        QCOMPARE(camera->cacheFile(), _cacheFile());
        // The cached copy of an HTTP download ends with one newline more than the bytes served. A
        // file fetched over FTP is kept without it, see ftpDownloadValidatedBeforeCaching().
        QCOMPARE(readFile(_cacheFile()), definition + "\n");
    }
    QCOMPARE(server.count(QStringLiteral("/settings.xml")), 1);

    // The next start takes the cache in the constructor and downloads nothing.
    {
        // No event loop runs between construction and the checks, so a loaded camera here can't
        // come from a download.
        VehicleCameraControl camera(informationMessage(uri.toUtf8()), *_vehicle, 100);
        QVERIFY(!camera.isBasic());
        QCOMPARE(camera.version(), 4);
    }
    QCOMPARE(server.count(QStringLiteral("/settings.xml")), 1);

    // Another address for the same camera and version is fetched again, and then cached for it.
    const QString other = server.url(QStringLiteral("/other.xml"));
    // Names and version are unchanged, so the cache path is the same and the download replaces the
    // earlier entry.
    QVERIFY(_fetchedCamera(other));
    QCOMPARE(server.count(QStringLiteral("/other.xml")), 1);
    QVERIFY(CameraDefinitionCache::isCachedFor(_cacheFile(), other));
    // One file serves one address at a time: caching it for the other address ends its validity
    // for the first.
    QVERIFY(!CameraDefinitionCache::isCachedFor(_cacheFile(), uri));
}

// Each row names a way the server or the file can be bad. refusedDownloads() turns the kind into
// responses and then expects the same outcome for all of them, a basic camera and no cache file.
void tst_VehicleCameraControlDefinition::refusedDownloads_data()
{
    QTest::addColumn<QString>("kind");
    // Each log line expected, in order: "W:" a warning, "C:" a critical message, then the pattern.
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("localAsked"); // no bytes at all: the customisation plug-in is asked

    // The pattern stops after the status so that a row can finish it: with 404$ appended it
    // demands that code, with $ alone an empty status, as when no answer came. The redirect rows
    // leave it open and accept whatever follows.
    const QString downloadError
        = QStringLiteral("W:^Camera Definition \\(http.*/cam\\.xml\\) download error: .* status: ");
    QTest::newRow("not found") << "404" << QStringList({ downloadError + "404$" }) << true;
    // The target is the same server under another name: localhost instead of the numeric address,
    // with the same port. A differing host name is enough for the refusal.
    QTest::newRow("redirect to another host")
        << "cross-host" << QStringList({ "W:^Camera definition redirection refused: http://localhost:", downloadError })
        << true;
    QTest::newRow("redirect from https to http")
        << "downgrade" << QStringList({ "W:^Camera definition redirection refused: http://127", downloadError })
        << true;
    QTest::newRow("no answer") << "silent" << QStringList({ downloadError + "$" }) << true;
    QTest::newRow("too large") << "large" << QStringList({ "W:^Camera definition file too large: http" }) << true;
    QTest::newRow("other scheme") << "file" << QStringList({ "W:^Camera definition address refused: file:" }) << true;
    // Here bytes did arrive, so the plug-in isn't asked although the definition is unusable. The
    // second pattern accepts any critical message that isn't empty.
    QTest::newRow("malformed") << "malformed"
                               << QStringList({ "C:^Unable to parse camera definition file on line: 6$", "C:." })
                               << false;
    QTest::newRow("unknown version") << "version"
                                     << QStringList({ "W:^Unknown camera definition version: two$",
                                            "W:^Unable to load camera constants from camera definition$" })
                                     << false;
}

void tst_VehicleCameraControlDefinition::refusedDownloads()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, messages);
    QFETCH(bool, localAsked);
    const QString path = QStringLiteral("/cam.xml");
    QString uri = _http->url(path);
    if (kind == QLatin1String("404")) {
        _http->setResponse(path, { 404, "not here", {} });
    } else if (kind == QLatin1String("cross-host")) {
        const QByteArray elsewhere = QStringLiteral("http://localhost:%1/cam.xml").arg(_http->port()).toUtf8();
        _http->setResponse(path, { 302, QByteArray(), { { "Location", elsewhere } } });
    } else if (kind == QLatin1String("downgrade")) {
        _useTls();
        // The plain address serves a good definition. If the downgrade were followed, the camera
        // would load and the check for a basic camera would fail.
        _http->setResponse(QStringLiteral("/plain.xml"), { 200, fixture(QStringLiteral("settings.xml")), {} });
        _https->setResponse(
            path, { 302, QByteArray(), { { "Location", _http->url(QStringLiteral("/plain.xml")).toUtf8() } } });
        uri = _https->url(path);
    } else if (kind == QLatin1String("silent")) {
        CameraTiming timing;
        // Shortens the download limit to 300 ms, well inside the five seconds _fetchedCamera()
        // waits, so the timeout ends the set-up and not the test.
        timing.definitionDownloadMs = 300;
        _vehicle->setTiming(timing);
        TestHttpServer::Response silent;
        silent.silent = true;
        _http->setResponse(path, silent);
    } else if (kind == QLatin1String("large")) {
        // The padding alone reaches the limit and the definition before it takes the total over.
        // Trailing spaces are legal in XML, so size is the one reason to refuse this file.
        const QByteArray padding(int(CameraDefinitionCache::maxDefinitionSize), ' ');
        _http->setResponse(path, { 200, fixture(QStringLiteral("settings.xml")) + padding, {} });
    } else if (kind == QLatin1String("file")) {
        uri = QUrl::fromLocalFile(QDir(_dir->path()).filePath(QStringLiteral("cam.xml"))).toString();
    } else if (kind == QLatin1String("malformed")) {
        _http->setResponse(path, { 200, fixture(QStringLiteral("malformed.xml")), {} });
    } else {
        _http->setResponse(path, { 200, fixture(QStringLiteral("unknown_version.xml")), {} });
    }
    // Announced before the camera exists, since messages may come from its constructor. Each
    // pattern must also turn up, or the test fails; mid(2) cuts off the type prefix.
    for (const QString& message : std::as_const(messages)) {
        QTest::ignoreMessage(
            message.startsWith(QLatin1String("C:")) ? QtCriticalMsg : QtWarningMsg, QRegularExpression(message.mid(2)));
    }

    std::unique_ptr<VehicleCameraControl> camera;
    // A refused scheme starts no request, so the set-up is over when the constructor returns and
    // there would be no signal left to wait for.
    if (kind == QLatin1String("file")) {
        camera = std::make_unique<VehicleCameraControl>(informationMessage(uri.toUtf8()), *_vehicle, 100);
    } else {
        camera = _fetchedCamera(uri);
    }
    QVERIFY(camera);
    QVERIFY(camera->isBasic());
    QVERIFY(camera->paramComplete());
    // Version 0 and the model name from the message show that nothing was taken from a definition,
    // not even from one that failed part way.
    QCOMPARE(camera->version(), 0);
    QCOMPARE(camera->modelName(), QStringLiteral("Cam"));
    QVERIFY(!QFile::exists(_cacheFile()));
    QCOMPARE(_vehicle->localDefinitionModels, localAsked ? QStringList({ "Cam" }) : QStringList());
    // A basic camera still asks for its settings at once.
    QCOMPARE(_vehicle->commandsOf(512).size(), 1);
}

void tst_VehicleCameraControlDefinition::hostileNamesWriteNothingOutside()
{
    _http->setResponse(QStringLiteral("/cam.xml"), { 200, fixture(QStringLiteral("settings.xml")), {} });
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Camera definition is not cached for vendor"));
    // The vendor would climb three levels if it were used as a path. The download itself is good,
    // so the names are the sole reason for not caching.
    const auto camera = _fetchedCamera(_http->url(QStringLiteral("/cam.xml")), "../../..", "evil");
    QVERIFY(camera);
    // Loaded, but kept nowhere: nothing was written beside or above the parameter directory.
    QVERIFY(!camera->isBasic());
    QCOMPARE(camera->cacheFile(), QString());
    // Not even the parameter directory was made, so the names are refused before anything is
    // created for the file.
    QVERIFY(!QFile::exists(_vehicle->parameterPath));
    for (const QString& up : { QStringLiteral("/.."), QStringLiteral("/../..") }) {
        QCOMPARE(QDir(_dir->path() + up).entryList({ QStringLiteral("*evil*") }, QDir::AllEntries), QStringList());
    }

    // And over MAVLink FTP there is nowhere to download to: the camera stays basic.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Camera definition is not cached for vendor"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^No place to download the camera definition to"));
    // Over HTTP the bytes can be parsed without a file, as above. An FTP transfer needs a target
    // file, so names that can't form one end the attempt before any request reaches the vehicle.
    VehicleCameraControl ftpCamera(informationMessage("mftp://cam.xml", "..", "x/../../y"), *_vehicle, 100);
    QVERIFY(ftpCamera.isBasic());
    QVERIFY(_vehicle->downloads.isEmpty());
}

// Two names are checked per row. The address goes to the FTP client as given, capitals and
// component part included, except that mavlinkftp becomes mftp. The local name comes from the
// message, plus the compression suffix in lower case: .XZ gives .xml.xz.
void tst_VehicleCameraControlDefinition::ftpDownloadNames_data()
{
    QTest::addColumn<QString>("uri");
    QTest::addColumn<QString>("requested"); // as handed to the FTP client
    QTest::addColumn<QString>("fileName");

    QTest::newRow("xz") << "mftp://[;comp=100]/def/cam.xml.XZ"
                        << "mftp://[;comp=100]/def/cam.xml.XZ"
                        << "Korvane_Cam_007.xml.xz";
    QTest::newRow("lzma") << "mftp://cam.xml.lzma"
                          << "mftp://cam.xml.lzma"
                          << "Korvane_Cam_007.xml.lzma";
    QTest::newRow("plain") << "MFTP://cam.xml"
                           << "MFTP://cam.xml"
                           << "Korvane_Cam_007.xml";
    QTest::newRow("mavlinkftp spelling") << "mavlinkftp://cam.xml.xz"
                                         << "mftp://cam.xml.xz"
                                         << "Korvane_Cam_007.xml.xz";
}

void tst_VehicleCameraControlDefinition::ftpDownloadNames()
{
    QFETCH(QString, uri);
    QFETCH(QString, requested);
    QFETCH(QString, fileName);
    // The download is requested in the constructor, so the record can be read at once.
    VehicleCameraControl camera(informationMessage(uri.toUtf8()), *_vehicle, 100);
    QCOMPARE(_vehicle->downloads.size(), 1);
    const FakeCameraVehicle::Download& download = _vehicle->downloads.first();
    QCOMPARE(download.componentId, 100);
    QCOMPARE(download.uri, requested);
    QCOMPARE(download.fileName, fileName);
    // Compared as absolute paths, so a different spelling of the same directory doesn't matter.
    QCOMPARE(QDir(download.directory).absolutePath(), QDir(_vehicle->parameterPath).absolutePath());

    // A refused transfer (another one runs) leaves a basic camera at once.
    _vehicle->refuseDownloads = true;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Camera definition download over MAVLink FTP refused"));
    VehicleCameraControl refused(informationMessage(uri.toUtf8()), *_vehicle, 101);
    QVERIFY(refused.isBasic());
    QVERIFY(refused.paramComplete());
}

// The test plays the FTP client: it writes the file where the camera asked for it and then calls
// the handler the camera left with the vehicle. For an uncompressed definition that place is the
// cache file itself, so a bad download has to be removed again.
void tst_VehicleCameraControlDefinition::ftpDownloadValidatedBeforeCaching()
{
    const QString uri = QStringLiteral("mftp://cam.xml");
    VehicleCameraControl camera(informationMessage(uri.toUtf8()), *_vehicle, 100);
    QCOMPARE(_vehicle->downloads.size(), 1);
    // Taken out of the list, so the request of the second camera is the first entry again.
    FakeCameraVehicle::Download download = _vehicle->downloads.takeFirst();
    const QString local = QDir(download.directory).filePath(download.fileName);
    {
        // Opening a file for writing creates no directories, so the target directory must exist by
        // the time the transfer is requested. The block closes the file, which puts its content on
        // disk before the handler reads it.
        QFile file(local);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(fixture(QStringLiteral("malformed.xml")));
    }
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^Unable to parse camera definition file on line:"));
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(".*"));
    download.handler(local, QString());
    QVERIFY(camera.isBasic());
    // The bad download does not stay as a cache file for the next start.
    QVERIFY(!QFile::exists(local));
    QVERIFY(!CameraDefinitionCache::isCachedFor(_cacheFile(), uri));

    VehicleCameraControl second(informationMessage(uri.toUtf8()), *_vehicle, 100);
    // A second request exists at all because the failed file was not accepted as a cache.
    download = _vehicle->downloads.takeFirst();
    {
        QFile file(local);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(fixture(QStringLiteral("settings.xml")));
    }
    download.handler(local, QString());
    QVERIFY(!second.isBasic());
    QVERIFY(CameraDefinitionCache::isCachedFor(_cacheFile(), uri));
    // The transferred file stays byte for byte, with no newline added.
    QCOMPARE(readFile(_cacheFile()), fixture(QStringLiteral("settings.xml")));
}

// An exact locale wins, otherwise one of the same language will do: de_AT takes the German texts.
// A text without a translation keeps its original, as Manual does for fr_CA. A language the file
// lacks leaves all texts and logs a warning, which en_US doesn't.
void tst_VehicleCameraControlDefinition::localization_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("automatic"); // the option, and the description that reads only "Auto"
    QTest::addColumn<QString>("manual");
    QTest::addColumn<QString>("warning");

    const QString german = QStringLiteral("Automatik");
    const QString germanManual = QStringLiteral("\"Manuell\" <M>");
    QTest::newRow("de_DE exactly") << "de_DE" << german << germanManual << "";
    QTest::newRow("de_AT by the language") << "de_AT" << german << germanManual << "";
    QTest::newRow("fr_CA by the language") << "fr_CA"
                                           << "Automatique"
                                           << "Manual"
                                           << "";
    QTest::newRow("en_US untouched") << "en_US"
                                     << "Auto"
                                     << "Manual"
                                     << "";
    QTest::newRow("ja_JP not there") << "ja_JP"
                                     << "Auto"
                                     << "Manual"
                                     << "^No match for \"ja_JP\" in camera definition file$";
}

void tst_VehicleCameraControlDefinition::localization()
{
    QFETCH(QString, locale);
    QFETCH(QString, automatic);
    QFETCH(QString, manual);
    QFETCH(QString, warning);
    // Set before the camera is made, because the texts are replaced while the definition loads.
    QLocale::setDefault(QLocale(locale));
    if (!warning.isEmpty()) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
    }
    const QByteArray definition = fixture(QStringLiteral("localized.xml"));
    _http->setResponse(QStringLiteral("/cam.xml"), { 200, definition, {} });
    const auto camera = _fetchedCamera(_http->url(QStringLiteral("/cam.xml")));
    QVERIFY(camera);
    Fact* const mode = camera->getFact(QStringLiteral("CAM_EXPMODE"));
    QVERIFY(mode);
    // Whole attribute values and whole texts; a translation with quotes and brackets stays text.
    QCOMPARE(mode->enumStrings(), QStringList({ automatic, manual }));
    QCOMPARE(mode->shortDescription(), automatic);
    // Auto alone has a translation, but this text merely contains it. Replacing parts of texts
    // would give Automatik ISO in German.
    QCOMPARE(camera->getFact(QStringLiteral("CAM_ISO"))->shortDescription(), QStringLiteral("Auto ISO"));
    // The cache keeps the file as received, for a later start in another language.
    QCOMPARE(readFile(_cacheFile()), definition + "\n");
}

// Each row loads one file and inspects one fact in it. settings lists the names the camera offers,
// which can differ from the facts it holds: a fact without a control is found by name but not
// always listed.
void tst_VehicleCameraControlDefinition::parseRules_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("messageType"); // -1: none expected
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<QString>("fact");
    QTest::addColumn<bool>("hasControl");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("writeOnly");
    QTest::addColumn<int>("value");

    // The word false still counts as having a control and 0 doesn't, as the next row shows with
    // the same file. CAM_OFF is then missing from the settings but can still be looked up.
    QTest::newRow("control false is on") << "control_false.xml" << -1 << "" << QStringList({ "CAM_ON" }) << "CAM_ON"
                                         << true << false << false << 0;
    QTest::newRow("control 0 is off") << "control_false.xml" << -1 << "" << QStringList({ "CAM_ON" }) << "CAM_OFF"
                                      << false << false << false << 0;
    // Both entries stay in the settings list, while a lookup by name gives one fact, here with the
    // value 100.
    QTest::newRow("duplicate name") << "duplicate_name.xml" << int(QtWarningMsg) << "^Duplicate fact name: CAM_ISO$"
                                    << QStringList({ "CAM_ISO", "CAM_ISO" }) << "CAM_ISO" << true << false << false
                                    << 100;
    // The contradiction is logged as critical but doesn't refuse the file: the fact keeps both
    // flags and the camera isn't basic.
    QTest::newRow("read only and write only") << "readonly_writeonly.xml" << int(QtCriticalMsg)
                                              << "^Parameter CAM_BOTH cannot be both read only and write only$"
                                              << QStringList({ "CAM_BOTH" }) << "CAM_BOTH" << true << true << true << 0;
    QTest::newRow("custom has no control")
        << "custom_type.xml" << -1 << "" << QStringList({ "CAM_BLOB" }) << "CAM_BLOB" << false << false << false << 0;
}

void tst_VehicleCameraControlDefinition::parseRules()
{
    QFETCH(QString, file);
    QFETCH(int, messageType);
    QFETCH(QString, message);
    QFETCH(QStringList, settings);
    QFETCH(QString, fact);
    QFETCH(bool, hasControl);
    QFETCH(bool, readOnly);
    QFETCH(bool, writeOnly);
    QFETCH(int, value);
    // Message types start at 0 with QtDebugMsg, so -1 can't be mistaken for one.
    if (messageType >= 0) {
        QTest::ignoreMessage(QtMsgType(messageType), QRegularExpression(message));
    }
    const auto camera = _cachedCamera(fixture(file));
    QVERIFY(camera);
    QVERIFY(!camera->isBasic());
    QCOMPARE(camera->settings(), settings);
    Fact* const loaded = camera->getFact(fact);
    QVERIFY(loaded);
    QCOMPARE(loaded->metaData()->hasControl(), hasControl);
    QCOMPARE(loaded->readOnly(), readOnly);
    QCOMPARE(loaded->writeOnly(), writeOnly);
    // A custom fact doesn't hold a plain number, so the value column is ignored for its row.
    if (loaded->type() != FactMetaData::valueTypeCustom) {
        QCOMPARE(loaded->rawValue().toInt(), value);
    }
}

// second is the attribute text put into the middle parameter of the definition, and refusal is the
// complete log message.
void tst_VehicleCameraControlDefinition::refusedPartWayLeavesABasicCamera_data()
{
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("unknown type") << R"(name="CAM_B" type="uint31")"
                                  << "Unknown type for parameter CAM_B";
    // A lookup takes the dot for a fact group: the parameter could not be found again.
    QTest::newRow("name with a dot") << R"(name="CAM.B" type="uint32")"
                                     << "Parameter name CAM.B holds a dot";
}

// The second parameter is refused, after the first had loaded (or, for a name, before any did):
// the camera is a basic one, its settings naming no parameter (they had named all three before).
void tst_VehicleCameraControlDefinition::refusedPartWayLeavesABasicCamera()
{
    QFETCH(QString, second);
    QFETCH(QString, refusal);
    // The parameters around the bad one are valid. An empty settings list therefore shows that the
    // whole set was dropped, and not just the refused entry.
    const QByteArray definition = QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8" ?>
<mavlinkcamera>
    <definition version="1"><model>M</model><vendor>V</vendor></definition>
    <parameters>
        <parameter name="CAM_A" type="uint32" default="0"><description>A</description></parameter>
        <parameter %1 default="0"><description>B</description></parameter>
        <parameter name="CAM_C" type="uint32" default="0"><description>C</description></parameter>
    </parameters>
</mavlinkcamera>
)")
                                      .arg(second)
                                      .toUtf8();
    // Given as plain text, the message must match as a whole, and the dot in CAM.B stands for
    // itself rather than for any character as it would in a pattern.
    QTest::ignoreMessage(QtCriticalMsg, qPrintable(refusal));
    QTest::ignoreMessage(QtWarningMsg, "Unable to load camera parameters from camera definition");
    const auto camera = _cachedCamera(definition);
    QVERIFY(camera);
    QVERIFY(camera->isBasic());
    QCOMPARE(camera->settings(), QStringList());
    QCOMPARE(camera->activeSettings(), QStringList());
}

void tst_VehicleCameraControlDefinition::localPluginFile()
{
    // Nothing downloaded: the customisation plug-in's file for the model is loaded instead.
    _http->setResponse(QStringLiteral("/cam.xml"), { 404, "gone", {} });
    const QString local = QDir(_dir->path()).filePath(QStringLiteral("local.xml"));
    {
        QFile file(local);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(fixture(QStringLiteral("settings.xml")));
    }
    // The vehicle stands in for the plug-in and hands out this path. It must be set before the
    // download fails, which is when the camera asks.
    _vehicle->localDefinition = local;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("download error: .* status: 404$"));
    const auto camera = _fetchedCamera(_http->url(QStringLiteral("/cam.xml")));
    QVERIFY(camera);
    // The plug-in is asked by the model name of the message; the name checked below is the one
    // from the file it supplied.
    QCOMPARE(_vehicle->localDefinitionModels, QStringList({ "Cam" }));
    QVERIFY(!camera->isBasic());
    QCOMPARE(camera->modelName(), QStringLiteral("Test Model"));
}

// Runs under a QCoreApplication, which gives the network code its event loop without needing a
// display.
QTEST_GUILESS_MAIN(tst_VehicleCameraControlDefinition)
#include "tst_VehicleCameraControlDefinition.moc"
