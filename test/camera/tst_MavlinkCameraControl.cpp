// The camera interface as QML and the other areas read it: its enumerations, the shared record
// time text, mode names, and the MAVLink camera answering through it.

#include "FakeCameraVehicle.h"
#include "MavlinkCameraControl.h"
#include "VehicleCameraControl.h"

#include <QtCore/QMetaEnum>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlContext>
#include <QtQml/QQmlEngine>
#include <QtTest/QTest>

#include <cstring>
#include <memory>

class tst_MavlinkCameraControl : public QObject
{
    Q_OBJECT

private slots:
    void recordTimeStr_data()
    {
        QTest::addColumn<quint32>("milliseconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << quint32(0) << QStringLiteral("00:00:00");
        // 3725000 ms are 3725 s: 1 x 3600 + 2 x 60 + 5, with every part padded to two digits.
        QTest::newRow("1 h 2 min 5 s") << quint32(3725000) << QStringLiteral("01:02:05");
        // Parts of a second are cut off, not rounded: 999 ms still shows as 0 s.
        QTest::newRow("just below a second") << quint32(999) << QStringLiteral("00:00:00");
    }

    void recordTimeStr()
    {
        QFETCH(quint32, milliseconds);
        QFETCH(QString, text);
        QCOMPARE(MavlinkCameraControl::formatRecordTime(milliseconds), text);
    }

    void cameraModeName_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("name");
        QTest::newRow("-1") << -1 << QStringLiteral("CAM_MODE_UNDEFINED");
        QTest::newRow("0") << 0 << QStringLiteral("CAM_MODE_PHOTO");
        QTest::newRow("1") << 1 << QStringLiteral("CAM_MODE_VIDEO");
        QTest::newRow("2") << 2 << QStringLiteral("CAM_MODE_SURVEY");
        // A value without a name, such as 5, has to give a fixed text; the cast in the test body
        // passes it on unchecked.
        QTest::newRow("5") << 5 << QStringLiteral("Unknown");
    }

    void cameraModeName()
    {
        QFETCH(int, mode);
        QFETCH(QString, name);
        QCOMPARE(MavlinkCameraControl::cameraModeName(MavlinkCameraControl::CameraMode(mode)), name);
    }

    void enumerationsReachTheMetaObject()
    {
        const QMetaObject& meta = MavlinkCameraControl::staticMetaObject;
        const QMetaEnum tracking = meta.enumerator(meta.indexOfEnumerator("TrackingStatus"));
        // keyToValue() gives -1 for a key it cannot find, so a renamed key fails here as well as a
        // changed value.
        QCOMPARE(tracking.keyToValue("TRACKING_POINT"), 8);
        const QMetaEnum storage = meta.enumerator(meta.indexOfEnumerator("StorageStatus"));
        QCOMPARE(storage.keyToValue("STORAGE_READY"), 2);
        const QMetaEnum video = meta.enumerator(meta.indexOfEnumerator("VideoCaptureStatus"));
        QCOMPARE(video.keyToValue("VIDEO_CAPTURE_STATUS_UNDEFINED"), 255);
        // A constant property without a notify signal: a QML binding that reads it is not
        // evaluated again on its account.
        QVERIFY(!meta.property(meta.indexOfProperty("trackingStatus")).hasNotifySignal());
        QVERIFY(meta.property(meta.indexOfProperty("trackingStatus")).isConstant());
    }

    // QML calls formatCard() without an argument: storage 1.
    void formatCardDefaultsToStorageOne()
    {
        mavlink_message_t info;
        std::memset(&info, 0, sizeof(info));
        FakeCameraVehicle vehicle;
        // Takes the place of sending a command: the override notes the id it was called with. The
        // initial 0 differs from the expected 1, so a call that never came would show.
        class FormatRecorder : public VehicleCameraControl
        {
        public:
            using VehicleCameraControl::VehicleCameraControl;
            void formatCard(int id) override { formatted = id; }
            int formatted = 0;
        } camera(info, vehicle, 100);

        // Declared after the camera, so the engine is destroyed first and its context never refers
        // to a camera that is gone.
        QQmlEngine engine;
        engine.rootContext()->setContextProperty(QStringLiteral("camera"), &camera);
        QQmlComponent component(&engine);
        component.setData("import QtQml\nQtObject { Component.onCompleted: camera.formatCard() }", QUrl());
        // Component.onCompleted runs inside create(), so the call has been made when it returns. A
        // null object means the QML had errors, which the next check prints.
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        QCOMPARE(camera.formatted, 1);
        QCOMPARE(camera.componentId(), 100);
        // The camera lives on the stack; if the engine owned it, garbage collection could delete
        // it.
        QCOMPARE(QQmlEngine::objectOwnership(&camera), QQmlEngine::CppOwnership);
    }
};

QTEST_GUILESS_MAIN(tst_MavlinkCameraControl)
#include "tst_MavlinkCameraControl.moc"
