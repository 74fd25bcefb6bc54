// The tool bar's RTK indicator and its drop-down in the main window after a normal boot: shown
// only while the base receiver is connected, its survey-in status, and the "RTK GPS Settings"
// panel writing the RTK settings; and, end to end, a scripted u-blox base receiver on a
// pseudo-terminal whose survey-in the operator reads in the drop-down and saves by clicks. Each state
// is saved as a PNG into KVX_SCREENSHOT_DIR when set, at 1920x1080 and 1280x800.

#include "AutoConnectSettings.h"
#include "FlyViewTestSupport.h"
#include "GPSManager.h"
#include "GPSRTKFactGroup.h"
#include "GPSRtk.h"
#include "RTKSettings.h"

#ifdef Q_OS_UNIX
#include "GPSDriverClock.h"
#include "GnssTestFrames.h"
#include "PtyLine.h"
#include "UbxReceiverModel.h"

#include <QtCore/QElapsedTimer>
#endif

#include <QtCore/QDir>

#include <cmath>

#ifdef Q_OS_UNIX
namespace {

// The drivers' waits pass four times faster than real time; every byte still crosses the
// terminal at its line speed.
class FastClock : public GPSDriverClock
{
public:
    FastClock() { _elapsed.start(); }
    uint64_t steadyMicros() const override { return uint64_t(_elapsed.nsecsElapsed() / 1000) * 4; }

private:
    QElapsedTimer _elapsed;
};

// NAV-SVIN with the mean position of a point given in degrees and metres above the ellipsoid.
QByteArray navSvinAt(double latitude, double longitude, double height, uint32_t durationS, uint32_t meanAccuracyMm,
    bool valid, bool active)
{
    constexpr double a = 6378137.0;
    constexpr double e2 = 0.0066943799901414;
    const double phi = latitude * M_PI / 180.0;
    const double lambda = longitude * M_PI / 180.0;
    const double n = a / std::sqrt(1.0 - e2 * std::sin(phi) * std::sin(phi));
    const double ecef[3] = { (n + height) * std::cos(phi) * std::cos(lambda),
        (n + height) * std::cos(phi) * std::sin(lambda), (n * (1.0 - e2) + height) * std::sin(phi) };
    QByteArray svin(40, '\0');
    gnsstest::putU32(svin, 8, durationS);
    for (int axis = 0; axis < 3; axis++) {
        // Whole centimetres, and the rest in tenths of a millimetre.
        const double tenthsOfMm = std::round(ecef[axis] * 10000.0);
        const auto cm = int32_t(std::trunc(tenthsOfMm / 100.0));
        gnsstest::putU32(svin, 12 + 4 * axis, uint32_t(cm));
        gnsstest::putU8(svin, 24 + axis, uint8_t(int8_t(tenthsOfMm - double(cm) * 100.0)));
    }
    gnsstest::putU32(svin, 28, meanAccuracyMm * 10); // 0.1 mm
    gnsstest::putU8(svin, 36, valid ? 1 : 0);
    gnsstest::putU8(svin, 37, active ? 1 : 0);
    return gnsstest::ubxFrame(0x01, 0x3B, svin);
}

} // namespace
#endif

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
    void receiverSurveyInReadAndSavedByHand();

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
    // A mouse click at the middle of the shown item of that name.
    bool _press(const QString& name);
    // Some shown item of the window reads that text.
    bool _shows(const QString& text);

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
    // The u-blox driver warns when the receiver's stop ends its read, at a moment of its own.
    if (QLatin1String(QTest::currentTestFunction()) != QLatin1String("receiverSurveyInReadAndSavedByHand")) {
        failOnUnexpectedWarnings();
    }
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
            const QString name
                = QStringLiteral("%1-%2x%3").arg(QLatin1String(state)).arg(size.width()).arg(size.height());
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
    QObject* const choice = FlyViewTest::find(
        _app.window, fixedPosition ? QStringLiteral("rtkSpecifyPosition") : QStringLiteral("rtkSurveyIn"));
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

bool tst_RTKGPSIndicatorView::_press(const QString& name)
{
    QQuickItem* item = nullptr;
    if (!QTest::qWaitFor(
            [&] {
                item = FlyViewTest::findItem(_app.window, name);
                return item && item->isVisible() && item->width() > 0;
            },
            3000)) {
        return false;
    }
    _settle();
    QTest::mouseClick(_app.window, Qt::LeftButton, Qt::NoModifier,
        item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    return true;
}

bool tst_RTKGPSIndicatorView::_shows(const QString& text)
{
    return FlyViewTest::findIf(_app.window, [&text](QObject* object) {
        auto* const item = qobject_cast<QQuickItem*>(object);
        return item && item->isVisible() && object->property("text").toString() == text;
    }) != nullptr;
}

void tst_RTKGPSIndicatorView::receiverSurveyInReadAndSavedByHand()
{
#ifndef Q_OS_UNIX
    QSKIP("The scripted receiver needs a pseudo-terminal");
#else
    _app.window->resize(QSize(1280, 800));
    QTRY_COMPARE(_app.window->size(), QSize(1280, 800));
    settings()->useFixedBasePosition()->setRawValue(false);
    UbxReceiverModel receiver;
    receiver.baud = 38400; // the first rate the driver tries
    PtyLine line(receiver);
    QVERIFY(line.isOpen());
    FastClock clock;
    GPSRtk* const rtk = GPSManager::instance()->gpsRtk();
    GPSProvider::Timing timing;
    timing.driverClock = &clock;
    rtk->setProviderTiming(timing);
    rtk->startReceiver(line.slavePath(), u"U-blox RTK GPS");
    QTRY_VERIFY_WITH_TIMEOUT(facts()->connected()->rawValue().toBool(), 15000);

    // Surveying: the operator opens the indicator's drop-down by a click and reads the progress.
    constexpr double latitude = 46.512345;
    constexpr double longitude = 7.254321;
    constexpr double height = 612.4;
    line.stream(navSvinAt(latitude, longitude, height, 42, 3200, false, true));
    QTRY_VERIFY_WITH_TIMEOUT(facts()->active()->rawValue().toBool(), 5000);
    QVERIFY(_press(QStringLiteral("rtkGpsIndicator")));
    QObject* const popup = FlyViewTest::find(_app.window, QStringLiteral("rtkGpsPopup"));
    QVERIFY(popup);
    QTRY_VERIFY(popup->property("opened").toBool());
    QObject* const state = FlyViewTest::find(_app.window, QStringLiteral("rtkState"));
    QVERIFY(state);
    QTRY_COMPARE(state->property("text").toString(), QStringLiteral("Survey-in Active"));
    QTRY_VERIFY(_shows(QStringLiteral("42 s")));
    QVERIFY(_shows(QStringLiteral("Current Accuracy")));
    QVERIFY(_shows(QStringLiteral("3.2 m")));

    // Surveyed: the base streams corrections, and its position may be kept as the fixed one.
    line.stream(navSvinAt(latitude, longitude, height, 185, 1500, true, false));
    QTRY_COMPARE_WITH_TIMEOUT(state->property("text").toString(), QStringLiteral("RTK Streaming"), 5000);
    QTRY_VERIFY(_shows(QStringLiteral("185 s")));
    QVERIFY(_shows(QStringLiteral("Accuracy")));
    QVERIFY(_shows(QStringLiteral("1.5 m")));
    QObject* const panel = FlyViewTest::find(_app.window, QStringLiteral("rtkSettings"));
    QVERIFY(panel);
    if (!panel->property("visible").toBool()) {
        QVERIFY(_press(QStringLiteral("rtkSettingsToggle")));
    }
    QTRY_VERIFY(panel->property("visible").toBool());
    QVERIFY(_press(QStringLiteral("rtkSpecifyPosition")));
    QTRY_VERIFY(settings()->useFixedBasePosition()->rawValue().toBool());
    QObject* const save = FlyViewTest::find(_app.window, QStringLiteral("rtkSaveBasePosition"));
    QVERIFY(save);
    QTRY_VERIFY(save->property("visible").toBool() && save->property("enabled").toBool());
    QCOMPARE(save->property("text").toString(), QStringLiteral("Save"));
    _shoot(QStringLiteral("rtk-receiver-surveyed-1280x800"));
    QVERIFY(_press(QStringLiteral("rtkSaveBasePosition")));
    QTRY_VERIFY(std::abs(settings()->fixedBasePositionLatitude()->rawValue().toDouble() - latitude) < 1e-7);
    QVERIFY(std::abs(settings()->fixedBasePositionLongitude()->rawValue().toDouble() - longitude) < 1e-7);
    QVERIFY(std::abs(settings()->fixedBasePositionAltitude()->rawValue().toDouble() - height) < 0.01);
    QCOMPARE(settings()->fixedBasePositionAccuracy()->rawValue().toFloat(), 1.5f);

    rtk->stopReceiver();
    rtk->setProviderTiming(GPSProvider::Timing());
    line.stop();
    QVERIFY(!facts()->connected()->rawValue().toBool());
#endif
}

QTEST_APPLESS_MAIN(tst_RTKGPSIndicatorView)
#include "tst_RTKGPSIndicatorView.moc"
