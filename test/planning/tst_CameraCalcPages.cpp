// The camera and grid pages of a photo pattern in the booted application: what each shows for a
// manual and a custom camera, that the choice between distance and ground resolution writes
// the calculator's switch, and that a typed minimum trigger interval keeps to its limit.
#include "CameraCalc.h"
#include "FlyViewTestSupport.h"

#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtTest/QTest>

using namespace FlyViewTest;

// Loads the camera and grid pages from inline QML in the booted application's engine, changes the
// survey's calculator from C++ and reads the pages back. Each scene starts a plan, inserts a
// simple item and then a survey, and exposes the survey as a root property; the pages bind to its
// cameraCalc. The first test needs no window for its scene, since it reads properties and emits
// signals. The second sends mouse and key events, so its scene has to hang in the application's
// window.
class tst_CameraCalcPages : public QObject
{
    Q_OBJECT

private slots:
    // A failed check here makes Qt Test skip the test functions, so they can rely on the booted
    // window.
    void initTestCase() { QVERIFY(_app.boot()); }
    void cleanupTestCase() { _app.shutDown(); }
    void pagesFollowTheCamera();
    void typedTriggerIntervalHasItsLimit_data();
    void typedTriggerIntervalHasItsLimit();

private:
    App _app;
};

void tst_CameraCalcPages::pagesFollowTheCamera()
{
    // Borrowing the application's engine lets the inline QML import what the application has set
    // up. qmlEngine() gives null for an object without a QML context, hence the check before the
    // component is built.
    QQmlEngine* engine = qmlEngine(_app.window->contentItem());
    QVERIFY(engine);
    QQmlComponent component(engine);
    // survey starts as null, so the pages first bind to a null cameraCalc; assigning it in
    // onCompleted makes both bindings run again.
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
    // create() runs onCompleted before it returns, so the survey can be read straight away. A QML
    // error gives null instead, and errorString() holds the reason.
    std::unique_ptr<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    QObject* const survey = root->property("survey").value<QObject*>();
    QVERIFY(survey);
    auto* const calc = survey->property("cameraCalc").value<CameraCalc*>();
    QVERIFY(calc);
    // Searches the whole object tree below the root by objectName, so these names must match the
    // ones set inside the pages.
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

    // Emits the button's signal by name, so its handler runs without a pointer event. Resolution
    // goes first: the switch must turn false and then true, which shows that both buttons write
    // it.
    QVERIFY(QMetaObject::invokeMethod(child("gridUseResolution"), "clicked"));
    QCOMPARE(calc->valueSetIsDistance()->rawValue().toBool(), false);
    QVERIFY(QMetaObject::invokeMethod(child("gridUseDistance"), "clicked"));
    QCOMPARE(calc->valueSetIsDistance()->rawValue().toBool(), true);
}

// stored is the value expected after Return. The refused rows expect 0.0, the value the fact
// starts with, while 0.1 sits exactly on the limit and is taken.
void tst_CameraCalcPages::typedTriggerIntervalHasItsLimit_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("stored");

    QTest::newRow("0.05 s refused") << "0.05" << 0.0;
    QTest::newRow("0 refused") << "0" << 0.0;
    QTest::newRow("0.1 s taken") << "0.1" << 0.1;
    QTest::newRow("2.5 s taken") << "2.5" << 2.5;
}

void tst_CameraCalcPages::typedTriggerIntervalHasItsLimit()
{
    QFETCH(QString, typed);
    QFETCH(double, stored);

    QQmlEngine* engine = qmlEngine(_app.window->contentItem());
    QVERIFY(engine);
    QQmlComponent component(engine);
    component.setData(R"(
        import QtQuick
        import QtPositioning
        import Korvane.Controllers
        import Korvane.Controls
        Rectangle {
            width: 420; height: 600; color: "white"
            property var survey: null
            PlanMasterController { id: _plan; flyView: false }
            CameraCalcCamera { width: 420; cameraCalc: survey ? survey.cameraCalc : null }
            Component.onCompleted: {
                _plan.start()
                var here = QtPositioning.coordinate(47.3977, 8.5456, 0)
                _plan.missionController.insertSimpleMissionItem(here, 1)
                survey = _plan.missionController.insertComplexMissionItem("Survey", here, 2)
            }
        })",
        QUrl(QStringLiteral("qrc:/test/CameraCalcInterval.qml")));
    std::unique_ptr<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    auto* const rootItem = qobject_cast<QQuickItem*>(root.get());
    // Only items in a window receive clicks and focus. This sets the visual parent; the unique_ptr
    // still owns the scene.
    rootItem->setParentItem(_app.window->contentItem());
    // Lifts the scene above its siblings, so that the click reaches the field and not the
    // application's own content.
    rootItem->setZ(10000);
    auto* const calc = root->property("survey").value<QObject*>()->property("cameraCalc").value<CameraCalc*>();
    QVERIFY(calc);
    calc->setCameraBrand(calc->xlatCustomCameraName());
    // Pins the starting value that the refused rows compare against later.
    QCOMPARE(calc->minTriggerInterval()->rawValue().toDouble(), 0.0);

    auto* const field = root->findChild<QQuickItem*>(QStringLiteral("cameraMinTriggerInterval"));
    QVERIFY(field);
    // Bindings and layout may settle only once events run, and the click position below depends on
    // the final size.
    QTRY_VERIFY(field->isVisible() && field->isEnabled() && field->width() > 0);
    const QPoint centre = field->mapToScene(QPointF(field->width() / 2, field->height() / 2)).toPoint();
    QTest::mouseClick(_app.window, Qt::LeftButton, Qt::NoModifier, centre);
    QTRY_VERIFY(field->hasActiveFocus());
    // Selects the text already in the field, so the first typed character replaces it instead of
    // adding to it.
    QTest::keyClick(_app.window, Qt::Key_A, Qt::ControlModifier);
    for (const QChar c : typed) {
        QTest::keyClick(_app.window, c.toLatin1());
    }
    // Return commits the text; the stored value is read only after it.
    QTest::keyClick(_app.window, Qt::Key_Return);
    QTRY_COMPARE(calc->minTriggerInterval()->rawValue().toDouble(), stored);
    if (stored == 0.0) {
        // Refused: the fact keeps its value and its error says why.
        QVERIFY(
            calc->minTriggerInterval()->validate(typed, false).startsWith(QStringLiteral("Value must be within 0.1")));
    }
    // Takes the scene out of the shared window before the unique_ptr deletes it, so the next row
    // does not meet it there.
    rootItem->setParentItem(nullptr);
}

// This macro creates no application object of its own, which leaves that to the booted App.
QTEST_APPLESS_MAIN(tst_CameraCalcPages)
#include "tst_CameraCalcPages.moc"
