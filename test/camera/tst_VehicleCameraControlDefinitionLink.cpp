// A MAVLink camera of a real vehicle that names its definition file on its own MAVLink FTP server:
// the test vehicle's camera component serves it (xz-compressed or plain, under either spelling of
// the scheme), the camera loads it, keeps it decompressed under its cache name, and the next start
// downloads nothing; a file the camera does not have leaves a basic camera.

#include "../vehicle/VehicleTestFixture.h"
#include "AppSettings.h"
#include "CameraDefinitionCache.h"
#include "KVXCameraManager.h"
#include "KvxTestPath.h"
#include "MavlinkCameraControl.h"
#include "SettingsManager.h"
#include "TestVehicleCamera.h"
#include "TestVehicleCameraFtp.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <lzma.h>

class tst_VehicleCameraControlDefinitionLink : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void definitionOverFtp_data();
    void definitionOverFtp();

private:
    // Links a fresh test vehicle whose camera serves the file, and returns the camera once its
    // set-up has completed (its definition loaded or given up).
    MavlinkCameraControl* _start(const QByteArray& uri, const QString& remotePath, const QByteArray& served);

    std::unique_ptr<QTemporaryDir> _saveDir;
    std::unique_ptr<VehicleTest::Links> _links;
    std::unique_ptr<TestVehicle> _testVehicle;
    std::unique_ptr<TestVehicleCamera> _camera;
    std::unique_ptr<TestVehicleCameraFtp> _cameraFtp;
};

namespace {

QByteArray xz(const QByteArray& plain)
{
    QByteArray out(int(lzma_stream_buffer_bound(size_t(plain.size()))), '\0');
    size_t written = 0;
    if (lzma_easy_buffer_encode(6, LZMA_CHECK_CRC64, nullptr, reinterpret_cast<const uint8_t*>(plain.constData()),
            size_t(plain.size()), reinterpret_cast<uint8_t*>(out.data()), &written, size_t(out.size()))
        != LZMA_OK) {
        return QByteArray();
    }
    out.resize(qsizetype(written));
    return out;
}

QByteArray fixture(const QString& name)
{
    QFile file(kvxTestPath(KVX_CAMERA_DEFINITIONS_DIR "/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

void tst_VehicleCameraControlDefinitionLink::initTestCase()
{
    VehicleTest::initProcess(QStringLiteral("tst_VehicleCameraControlDefinitionLink"));
}

void tst_VehicleCameraControlDefinitionLink::init()
{
    _saveDir = std::make_unique<QTemporaryDir>();
    SettingsManager::instance()->appSettings()->savePath()->setRawValue(_saveDir->path());
    _links = std::make_unique<VehicleTest::Links>();
}

void tst_VehicleCameraControlDefinitionLink::cleanup()
{
    _links.reset();
    _cameraFtp.reset();
    _camera.reset();
    _testVehicle.reset();
    _saveDir.reset();
}

MavlinkCameraControl* tst_VehicleCameraControlDefinitionLink::_start(
    const QByteArray& uri, const QString& remotePath, const QByteArray& served)
{
    _links = std::make_unique<VehicleTest::Links>();
    _cameraFtp.reset();
    _camera.reset();
    _testVehicle = std::make_unique<TestVehicle>();
    _camera = std::make_unique<TestVehicleCamera>(*_testVehicle, 100);
    _camera->setVendorName("Korvane Test");
    _camera->setModelName("Test Camera");
    _camera->setDefinitionVersion(7);
    _camera->setDefinitionUri(uri);
    _cameraFtp = std::make_unique<TestVehicleCameraFtp>(*_testVehicle, 100);
    if (!served.isEmpty()) {
        _cameraFtp->ftp().setFile(remotePath, served);
    }
    Vehicle* const vehicle = VehicleTest::linkVehicle(*_testVehicle, *_links);
    if (!vehicle || !vehicle->cameraManager()) {
        return nullptr;
    }
    KVXCameraManager* const manager = vehicle->cameraManager();
    _camera->startHeartbeats(200);
    const bool found = QTest::qWaitFor(
        [&] {
            MavlinkCameraControl* const current = manager->currentCameraInstance();
            return current && current->componentId() == 100;
        },
        3000);
    if (!found) {
        return nullptr;
    }
    MavlinkCameraControl* const camera = manager->currentCameraInstance();
    // Set up: a definition loaded, or a basic camera complete without one.
    const bool setUp = QTest::qWaitFor([camera] { return !camera->isBasic() || camera->paramComplete(); }, 5000);
    return setUp ? camera : nullptr;
}

void tst_VehicleCameraControlDefinitionLink::definitionOverFtp_data()
{
    QTest::addColumn<QByteArray>("uri");
    QTest::addColumn<QString>("remotePath");
    QTest::addColumn<bool>("compressed");
    QTest::addColumn<bool>("served");

    QTest::newRow("xz") << QByteArray("mftp://camera.xml.XZ") << "/camera.xml.XZ" << true << true;
    QTest::newRow("lzma, component in the address")
        << QByteArray("mftp://[;comp=100]/def/camera.xml.lzma") << "/def/camera.xml.lzma" << true << true;
    QTest::newRow("mavlinkftp spelling, plain")
        << QByteArray("mavlinkftp://camera.xml") << "/camera.xml" << false << true;
    QTest::newRow("not on the camera") << QByteArray("mftp://camera.xml.xz") << "/camera.xml.xz" << true << false;
}

void tst_VehicleCameraControlDefinitionLink::definitionOverFtp()
{
    QFETCH(QByteArray, uri);
    QFETCH(QString, remotePath);
    QFETCH(bool, compressed);
    QFETCH(bool, served);
    const QByteArray definition = fixture(QStringLiteral("settings.xml"));
    QVERIFY(!definition.isEmpty());
    const QByteArray file = compressed ? xz(definition) : definition;
    QVERIFY(!file.isEmpty());
    if (!served) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Camera definition download failed:"));
    }

    MavlinkCameraControl* camera = _start(uri, remotePath, served ? file : QByteArray());
    QVERIFY(camera);
    const QString parameters = SettingsManager::instance()->appSettings()->parameterSavePath();
    const QString cacheFile = QDir(parameters).filePath(QStringLiteral("Korvane_Test_Test_Camera_007.xml"));
    if (!served) {
        QVERIFY(camera->isBasic());
        QVERIFY(!QFile::exists(cacheFile));
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(!camera->isBasic(), 5000);
    QCOMPARE(camera->modelName(), QStringLiteral("Test Model"));
    QCOMPARE(camera->getFact(QStringLiteral("CAM_MODE"))->enumStrings(), QStringList({ "Photo", "Video" }));
    QCOMPARE(_cameraFtp->ftp().requestCount(TestVehicleFtp::OpOpenFileRO), 1);
    // Kept decompressed under the cache name, for this address; the compressed download is gone.
    QFile cached(cacheFile);
    QVERIFY(cached.open(QIODevice::ReadOnly));
    QCOMPARE(cached.readAll(), definition);
    QVERIFY(CameraDefinitionCache::isCachedFor(cacheFile, QString::fromUtf8(uri)));
    QCOMPARE(
        QDir(parameters).entryList({ QStringLiteral("*.xz"), QStringLiteral("*.lzma") }, QDir::Files), QStringList());

    // The next start takes the cache and asks the camera for no file at all.
    camera = _start(uri, remotePath, file);
    QVERIFY(camera);
    QVERIFY(!camera->isBasic());
    QCOMPARE(camera->version(), 4);
    QCOMPARE(_cameraFtp->ftp().requestCount(TestVehicleFtp::OpOpenFileRO), 0);
}

QTEST_MAIN(tst_VehicleCameraControlDefinitionLink)
#include "tst_VehicleCameraControlDefinitionLink.moc"
