// The tool bar's RTK indicator and its drop-down in the main window after a normal boot: shown
// only while the base receiver is connected, its survey-in status, and the "RTK GPS Settings"
// panel writing the RTK settings. Each state is saved as a PNG into KVX_SCREENSHOT_DIR when set,
// at 1920x1080 and 1280x800.

#include "AutoConnectSettings.h"
#include "FlyViewTestSupport.h"
#include "GPSManager.h"
#include "GPSRTKFactGroup.h"
#include "GPSRtk.h"
#include "RTKSettings.h"

#include <QtCore/QDir>

class tst_RTKGPSIndicatorView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void hiddenWithoutReceiver();
    void screens_data();
    void screens();
    void saveCopiesTheSurveyedPosition();

private:
    static GPSRTKFactGroup* facts()
    {
        return static_cast<GPSRTKFactGroup*>(GPSManager::instance()->gpsRtk()->gpsRtkFactGroup());
    }
    static RTKSettings* settings() { return SettingsManager::instance()->rtkSettings(); }
    void _surveyIn(bool active, bool valid);
    // Opens the drop-down with its settings panel; false when something did not appear.
    bool _openSettings();
    void _settle() { FlyViewTest::settle(_app.window); }
    void _shoot(const QString& name) { QVERIFY(FlyViewTest::shoot(_app.window, name)); }

    FlyViewTest::App _app;
};

void tst_RTKGPSIndicatorView::initTestCase()
{
    QVERIFY(_app.boot());
}

void tst_RTKGPSIndicatorView::cleanupTestCase()
{
    _app.shutDown();
}

void tst_RTKGPSIndicatorView::init()
{
    failOnUnexpectedWarnings();
    settings()->useFixedBasePosition()->setRawValue(false);
}

void tst_RTKGPSIndicatorView::cleanup()
{
    FlyViewTest::closePopups(_app.window);
    facts()->resetSurveyIn();
    facts()->connected()->setRawValue(false);
}

void tst_RTKGPSIndicatorView::_surveyIn(bool active, bool valid)
{
    facts()->connected()->setRawValue(true);
    facts()->numSatellites()->setRawValue(14);
    facts()->currentDuration()->setRawValue(valid ? 184.0 : 42.0);
    facts()->currentAccuracy()->setRawValue(valid ? 1.5 : 3.2);
    facts()->currentLatitude()->setRawValue(47.397742);
    facts()->currentLongitude()->setRawValue(8.545594);
    facts()->currentAltitude()->setRawValue(488.25f);
    facts()->active()->setRawValue(active);
    facts()->valid()->setRawValue(valid);
}

bool tst_RTKGPSIndicatorView::_openSettings()
{
    QObject* const indicator = FlyViewTest::find(_app.window, QStringLiteral("rtkGpsIndicator"));
    auto* const item = qobject_cast<QQuickItem*>(indicator);
    if (!item || !QTest::qWaitFor([item] { return item->isVisible(); }, 3000)) {
        return false;
    }
    // Laid out in the tool bar, so that the drop-down opens below it.
    _settle();
    QMetaObject::invokeMethod(indicator, "clicked");
    QObject* const popup = FlyViewTest::find(_app.window, QStringLiteral("rtkGpsPopup"));
    if (!popup || !QTest::qWaitFor([popup] { return popup->property("opened").toBool(); }, 3000)) {
        return false;
    }
    QObject* const toggle = FlyViewTest::find(_app.window, QStringLiteral("rtkSettingsToggle"));
    QObject* const panel = FlyViewTest::find(_app.window, QStringLiteral("rtkSettings"));
    if (!toggle || !panel) {
        return false;
    }
    // The panel stays expanded from an earlier opening.
    if (!panel->property("visible").toBool()) {
        QMetaObject::invokeMethod(toggle, "clicked");
    }
    return QTest::qWaitFor([panel] { return panel->property("visible").toBool(); }, 3000);
}

void tst_RTKGPSIndicatorView::hiddenWithoutReceiver()
{
    QObject* const indicator = FlyViewTest::find(_app.window, QStringLiteral("rtkGpsIndicator"));
    QVERIFY(indicator);
    QVERIFY(!indicator->property("showIndicator").toBool());
    _surveyIn(true, false);
    // The fact group publishes once a second.
    QTRY_VERIFY_WITH_TIMEOUT(indicator->property("showIndicator").toBool(), 3000);
    facts()->connected()->setRawValue(false);
    QTRY_VERIFY_WITH_TIMEOUT(!indicator->property("showIndicator").toBool(), 3000);
}

void tst_RTKGPSIndicatorView::screens_data()
{
    QTest::addColumn<bool>("fixedPosition");
    QTest::addColumn<QSize>("size");
    for (const char* state : { "rtk-survey-in", "rtk-specify-position" }) {
        for (const QSize& size : { QSize(1920, 1080), QSize(1280, 800) }) {
            const QString name = QStringLiteral("%1-%2x%3").arg(QLatin1String(state)).arg(size.width()).arg(size.height());
            QTest::newRow(qPrintable(name)) << (QLatin1String(state) == QLatin1String("rtk-specify-position")) << size;
        }
    }
}

void tst_RTKGPSIndicatorView::screens()
{
    QFETCH(bool, fixedPosition);
    QFETCH(QSize, size);
    _app.window->resize(size);
    QTRY_COMPARE(_app.window->size(), size);
    _surveyIn(!fixedPosition, fixedPosition);
    QVERIFY(_openSettings());

    QObject* const state = FlyViewTest::find(_app.window, QStringLiteral("rtkState"));
    QVERIFY(state);
    QTRY_COMPARE(state->property("text").toString(),
        fixedPosition ? QStringLiteral("RTK Streaming") : QStringLiteral("Survey-in Active"));
    // The radio buttons write the setting; the panel follows it.
    QObject* const choice
        = FlyViewTest::find(_app.window, fixedPosition ? QStringLiteral("rtkSpecifyPosition") : QStringLiteral("rtkSurveyIn"));
    QVERIFY(choice);
    QMetaObject::invokeMethod(choice, "clicked");
    QTRY_COMPARE(settings()->useFixedBasePosition()->rawValue().toBool(), fixedPosition);
    QObject* const save = FlyViewTest::find(_app.window, QStringLiteral("rtkSaveBasePosition"));
    QVERIFY(save);
    QTRY_COMPARE(save->property("visible").toBool(), fixedPosition);
    QObject* const slider = FlyViewTest::find(_app.window, QStringLiteral("rtkSlider_surveyInAccuracyLimit"));
    QVERIFY(slider);
    QTRY_COMPARE(slider->property("visible").toBool(), !fixedPosition);

    // The drop-down opens below its indicator and stays inside the window.
    QObject* const popup = FlyViewTest::find(_app.window, QStringLiteral("rtkGpsPopup"));
    auto* const indicator = FlyViewTest::findItem(_app.window, QStringLiteral("rtkGpsIndicator"));
    QTRY_COMPARE(popup->property("x").toDouble(), indicator->mapToScene(QPointF()).x());
    const double right = popup->property("x").toDouble() + popup->property("width").toDouble();
    const double bottom = popup->property("y").toDouble() + popup->property("height").toDouble();
    QVERIFY2(right <= size.width() + 0.5, qPrintable(QString::number(right)));
    QVERIFY2(bottom <= size.height() + 0.5, qPrintable(QString::number(bottom)));
    _shoot(QString::fromLatin1(QTest::currentDataTag()));
}

void tst_RTKGPSIndicatorView::saveCopiesTheSurveyedPosition()
{
    settings()->useFixedBasePosition()->setRawValue(true);
    _surveyIn(false, false);
    QVERIFY(_openSettings());
    QObject* const save = FlyViewTest::find(_app.window, QStringLiteral("rtkSaveBasePosition"));
    QVERIFY(save);
    QTRY_VERIFY(save->property("visible").toBool());
    QCOMPARE(save->property("enabled").toBool(), false);
    QCOMPARE(save->property("text").toString(), QStringLiteral("Not Yet Valid"));

    facts()->valid()->setRawValue(true);
    QTRY_VERIFY_WITH_TIMEOUT(save->property("enabled").toBool(), 3000);
    QCOMPARE(save->property("text").toString(), QStringLiteral("Save"));
    QMetaObject::invokeMethod(save, "clicked");
    QCOMPARE(settings()->fixedBasePositionLatitude()->rawValue().toDouble(), 47.397742);
    QCOMPARE(settings()->fixedBasePositionLongitude()->rawValue().toDouble(), 8.545594);
    QCOMPARE(settings()->fixedBasePositionAltitude()->rawValue().toFloat(), 488.25f);
    QCOMPARE(settings()->fixedBasePositionAccuracy()->rawValue().toFloat(), 3.2f);
}

QTEST_APPLESS_MAIN(tst_RTKGPSIndicatorView)
#include "tst_RTKGPSIndicatorView.moc"
