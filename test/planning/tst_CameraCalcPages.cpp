// The camera and grid pages of a photo pattern in the booted application: what each shows for a
// manual and a custom camera, and that the choice between distance and ground resolution writes
// the calculator's switch.
#include "CameraCalc.h"
#include "FlyViewTestSupport.h"

#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtTest/QTest>

using namespace FlyViewTest;

class tst_CameraCalcPages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(_app.boot()); }
    void cleanupTestCase() { _app.shutDown(); }
    void pagesFollowTheCamera();

private:
    App _app;
};

void tst_CameraCalcPages::pagesFollowTheCamera()
{
    QQmlEngine* engine = qmlEngine(_app.window->contentItem());
    QVERIFY(engine);
    QQmlComponent component(engine);
    component.setData(R"(
        import QtQuick
        import QtPositioning
        import Korvane.Controllers
        import Korvane.Controls
        Column {
            width: 420
            property var survey: null
            PlanMasterController { id: _plan; flyView: false }
            CameraCalcCamera { objectName: "cameraPage"; width: 420; cameraCalc: survey ? survey.cameraCalc : null }
            CameraCalcGrid { objectName: "gridPage"; width: 420; cameraCalc: survey ? survey.cameraCalc : null }
            Component.onCompleted: {
                _plan.start()
                var here = QtPositioning.coordinate(47.3977, 8.5456, 0)
                _plan.missionController.insertSimpleMissionItem(here, 1)
                survey = _plan.missionController.insertComplexMissionItem("Survey", here, 2)
            }
        })",
        QUrl(QStringLiteral("qrc:/test/CameraCalcPages.qml")));
    std::unique_ptr<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    QObject* const survey = root->property("survey").value<QObject*>();
    QVERIFY(survey);
    auto* const calc = survey->property("cameraCalc").value<CameraCalc*>();
    QVERIFY(calc);
    auto child = [&](const char* name) { return root->findChild<QQuickItem*>(QLatin1String(name)); };

    calc->setCameraBrand(CameraCalc::canonicalManualCameraName());
    QVERIFY(calc->isManualCamera());
    QVERIFY(!child("cameraOptics")->isVisible());
    QVERIFY(!child("gridOverlaps")->isVisible());
    QVERIFY(child("gridManual")->isVisible());

    calc->setCameraBrand(calc->xlatCustomCameraName());
    QVERIFY(calc->isCustomCamera());
    QVERIFY(child("cameraOptics")->isVisible() && child("cameraOptics")->isEnabled());
    QVERIFY(child("gridOverlaps")->isVisible() && child("gridDistance")->isVisible());
    QVERIFY(!child("gridManual")->isVisible());
    QVERIFY(!child("cameraModel")->isVisible());

    QVERIFY(QMetaObject::invokeMethod(child("gridUseResolution"), "clicked"));
    QCOMPARE(calc->valueSetIsDistance()->rawValue().toBool(), false);
    QVERIFY(QMetaObject::invokeMethod(child("gridUseDistance"), "clicked"));
    QCOMPARE(calc->valueSetIsDistance()->rawValue().toBool(), true);
}

QTEST_APPLESS_MAIN(tst_CameraCalcPages)
#include "tst_CameraCalcPages.moc"
