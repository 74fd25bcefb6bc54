// The SDL backend and the joystick manager on SDL's own virtual devices: real SDL device events and
// reads, no /dev/input.

#include "JoystickManager.h"
#include "JoystickSDL.h"
#include "VehicleTestFixture.h"
#include "VirtualSdlDevice.h"

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtCore/QSemaphore>
#include <QtCore/QSettings>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <SDL.h>

#include <memory>

using VirtualDevice = VirtualSdlDevice;

// Each test plugs virtual devices into SDL, builds its own JoystickManager and checks what the
// manager makes of them: names, order, the active joystick, calibration and the lifetime of the
// joystick objects. Most tests call refreshJoysticks() by hand after plugging or unplugging, so
// the result does not hang on event timing; one leaves the discovery to device events instead. Two
// tests start a joystick's polling thread through setCalibrating(true), as no vehicle is present
// to make it poll. SDL is initialised once and shared by all tests, while the settings are cleared
// before each.
class tst_JoystickSDL : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        VehicleTest::initProcess(QStringLiteral("tst_JoystickSDL"));
        // SDL has to be up before a test creates its first virtual device.
        QVERIFY(JoystickSDL::initialiseSdl());
    }
    // The manager writes the active joystick's name to QSettings, so without this the choice
    // stored by one test would decide which joystick is active in the next.
    void init() { QSettings().clear(); }

    void namesAreUniqueAndSorted();
    void unpluggingTheActiveJoystick();
    void storedActiveJoystick();
    void unknownNameIsRefused();
    void gameControllerGetsTheDefaultCalibration();
    void devicesAreReadOnThePollingThread();
    void deviceEventsRefresh();
    void mappingLines();
    void threadOutlivingTheWaitGoesWhenItEnds();

private:
    static QStringList _names(const JoystickManager& manager) { return manager.joystickNames(); }
};

void tst_JoystickSDL::namesAreUniqueAndSorted()
{
    // Zeta is plugged in before Alpha, so a list in plugging order would fail the comparison
    // below.
    VirtualDevice zeta("Zeta Pad", 4, 4, 0);
    VirtualDevice alpha("Alpha Stick", 4, 4, 0);
    auto second = std::make_unique<VirtualDevice>("Zeta Pad", 4, 4, 0);
    QVERIFY(zeta.valid() && alpha.valid() && second->valid());
    JoystickManager manager;
    manager.refreshJoysticks();
    // Two devices of the same name stay apart by a number: the second "Zeta Pad" becomes "Zeta Pad
    // 1".
    QCOMPARE(_names(manager), (QStringList { "Alpha Stick", "Zeta Pad", "Zeta Pad 1" }));
    Joystick* const first = manager.joysticks().at(1).value<Joystick*>();
    Joystick* const duplicate = manager.joysticks().at(2).value<Joystick*>();

    second->unplug();
    manager.refreshJoysticks();
    QCOMPARE(_names(manager), (QStringList { "Alpha Stick", "Zeta Pad" }));
    // A refresh keeps the object of a device that is still plugged in; recreating it would leave
    // pointers held elsewhere dangling.
    QCOMPARE(manager.joysticks().at(1).value<Joystick*>(), first);
    // The pointer is wrapped only after the refresh, which relies on the manager deferring the
    // deletion to the event loop that QTRY_VERIFY runs.
    QPointer<Joystick> gone(duplicate);
    QTRY_VERIFY(gone.isNull());

    second = std::make_unique<VirtualDevice>("Zeta Pad", 4, 4, 0);
    manager.refreshJoysticks();
    QCOMPARE(_names(manager), (QStringList { "Alpha Stick", "Zeta Pad", "Zeta Pad 1" }));
    QCOMPARE(manager.joysticks().at(1).value<Joystick*>(), first);
    // Only non-null is checked: the earlier duplicate is deleted, and a new object may happen to
    // get the same address.
    QVERIFY(manager.joysticks().at(2).value<Joystick*>() != nullptr);
}

void tst_JoystickSDL::unpluggingTheActiveJoystick()
{
    auto alpha = std::make_unique<VirtualDevice>("Alpha Stick", 4, 2, 0);
    VirtualDevice beta("Beta Stick", 4, 2, 0);
    JoystickManager manager;
    QSignalSpy active(&manager, &JoystickManager::activeJoystickChanged);
    manager.refreshJoysticks();
    // With nothing stored, the first name in sorted order becomes active, and that choice is
    // written to the settings at once.
    QCOMPARE(manager.activeJoystickName(), QStringLiteral("Alpha Stick"));
    QCOMPARE(QSettings().value(QStringLiteral("JoystickManager/ActiveJoystick")).toString(), "Alpha Stick");
    // From here the spy counts only the changes caused by unplugging.
    active.clear();
    alpha->unplug();
    manager.refreshJoysticks();
    QCOMPARE(manager.activeJoystickName(), QStringLiteral("Beta Stick"));
    // The number of signals on the way is left open; what matters is that the last one carries the
    // new active joystick.
    QVERIFY(active.count() >= 1);
    QCOMPARE(active.last().first().value<Joystick*>()->name(), QStringLiteral("Beta Stick"));
    beta.unplug();
    manager.refreshJoysticks();
    QVERIFY(!manager.activeJoystick());
    QCOMPARE(manager.activeJoystickName(), QString());
}

void tst_JoystickSDL::storedActiveJoystick()
{
    VirtualDevice alpha("Alpha Stick", 4, 2, 0);
    VirtualDevice beta("Beta Stick", 4, 2, 0);
    // Beta sorts after Alpha, so it can become active only through the stored name.
    QSettings().setValue(QStringLiteral("JoystickManager/ActiveJoystick"), QStringLiteral("Beta Stick"));
    {
        // The scope destroys this manager before the setting is rewritten, so the next one starts
        // afresh from the new value.
        JoystickManager manager;
        manager.refreshJoysticks();
        QCOMPARE(manager.activeJoystickName(), QStringLiteral("Beta Stick"));
    }
    QSettings().setValue(QStringLiteral("JoystickManager/ActiveJoystick"), QStringLiteral("Gone Stick"));
    JoystickManager manager;
    manager.refreshJoysticks();
    // A stored name that matches no device falls back to the first one, and the fallback
    // overwrites the stored name.
    QCOMPARE(manager.activeJoystickName(), QStringLiteral("Alpha Stick"));
    QCOMPARE(QSettings().value(QStringLiteral("JoystickManager/ActiveJoystick")).toString(), "Alpha Stick");
}

void tst_JoystickSDL::unknownNameIsRefused()
{
    VirtualDevice alpha("Alpha Stick", 4, 2, 0);
    JoystickManager manager;
    manager.refreshJoysticks();
    // Has to be set up before the call; the test also fails if the warning does not come.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Set active not in map.*Nobody")));
    QVERIFY(!manager.setActiveJoystickName(QStringLiteral("Nobody")));
    QCOMPARE(manager.activeJoystickName(), QStringLiteral("Alpha Stick"));
}

void tst_JoystickSDL::gameControllerGetsTheDefaultCalibration()
{
    VirtualDevice pad("Virtual Pad", 6, 11, 1, true);
    VirtualDevice stick("Virtual Stick", 4, 2, 0);
    JoystickManager manager;
    manager.refreshJoysticks();
    // "Virtual Pad" sorts before "Virtual Stick", so index 0 is the pad.
    auto* const padJoystick = qobject_cast<JoystickSDL*>(manager.joysticks().at(0).value<Joystick*>());
    auto* const stickJoystick = qobject_cast<JoystickSDL*>(manager.joysticks().at(1).value<Joystick*>());
    QVERIFY(padJoystick && stickJoystick);
    QVERIFY(padJoystick->isGameController());
    QVERIFY(padJoystick->calibrated());
    // In SDL's controller layout axes 2 and 3 are the right stick and 0 and 1 the left one.
    QCOMPARE(padJoystick->functionAxis(Joystick::Roll), 2);
    QCOMPARE(padJoystick->functionAxis(Joystick::Pitch), 3);
    QCOMPARE(padJoystick->functionAxis(Joystick::Yaw), 0);
    QCOMPARE(padJoystick->functionAxis(Joystick::Throttle), 1);
    // SDL's vertical stick axes grow downwards, so pitch and throttle are reversed to make pushing
    // up positive.
    QVERIFY(padJoystick->calibration(1).reversed && padJoystick->calibration(3).reversed);
    QVERIFY(!stickJoystick->isGameController());
    QVERIFY(!stickJoystick->calibrated());
}

void tst_JoystickSDL::devicesAreReadOnThePollingThread()
{
    VirtualDevice device("Virtual Stick", 4, 3, 1);
    // The state is set before polling starts, so the first pass already finds it.
    device.setAxis(2, 12345);
    device.setButton(1, true);
    device.setHat(0, SDL_HAT_UP | SDL_HAT_RIGHT);
    JoystickManager manager;
    manager.refreshJoysticks();
    Joystick* const joystick = manager.activeJoystick();
    QVERIFY(joystick);
    QSignalSpy axes(joystick, &Joystick::rawAxisValueChanged);
    QSignalSpy buttons(joystick, &Joystick::rawButtonPressedChanged);
    joystick->setCalibrating(true); // polls without a vehicle
    QTRY_VERIFY_WITH_TIMEOUT(
        std::any_of(axes.begin(), axes.end(),
            [](const QList<QVariant>& a) { return a.at(0).toInt() == 2 && a.at(1).toInt() == 12345; }),
        3000);
    // The count is exact: of the seven buttons (three real, four from the hat), the unpressed 0,
    // 2, 4 and 5 must not report.
    QTRY_COMPARE_WITH_TIMEOUT(buttons.count(), 3, 3000);
    QSet<int> pressed;
    for (const QList<QVariant>& arguments : std::as_const(buttons)) {
        pressed.insert(arguments.at(0).toInt());
    }
    // Button 1, and the hat's up (3 + 0) and right (3 + 3).
    QCOMPARE(pressed, (QSet<int> { 1, 3, 6 }));
    // Leaving calibration ends the polling, and the thread must be over before the manager and the
    // device are destroyed.
    joystick->setCalibrating(false);
    QVERIFY(joystick->wait(2000));
}

void tst_JoystickSDL::deviceEventsRefresh()
{
    JoystickManager manager;
    manager.refreshJoysticks();
    manager._updateAvailableJoysticks(); // drains what earlier tests left
    QSignalSpy available(&manager, &JoystickManager::availableJoysticksChanged);
    VirtualDevice device("Late Stick", 2, 2, 0);
    // The macro evaluates the lambda again on each try, so SDL's events are processed until the
    // new device's arrival shows up.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            manager._updateAvailableJoysticks();
            return manager.joystickNames().contains(QStringLiteral("Late Stick"));
        }(),
        3000);
    QVERIFY(available.count() >= 1);
}

void tst_JoystickSDL::mappingLines()
{
    QByteArray database = "# Game Controller DB for SDL in 2.0.16 format\n"
                          "# Linux\n"
                          "\n"
                          "03000000aaaa0000bbbb000000000000,Made Up Pad,a:b0,b:b1,leftx:a0,lefty:a1,platform:Linux,\n"
                          "this is no mapping\n";
    QBuffer buffer(&database);
    QVERIFY(buffer.open(QIODevice::ReadOnly | QIODevice::Text));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Couldn't add GameController mapping:.*")));
    // Of the five lines only the "Made Up Pad" one counts; comments and the blank line add
    // nothing, and the last is refused with the warning.
    QCOMPARE(JoystickSDL::loadMappings(buffer), 1);

    QFile shipped(QStringLiteral(":/db/mapping/joystick/gamecontrollerdb.txt"));
    QVERIFY(shipped.open(QIODevice::ReadOnly | QIODevice::Text));
    QCOMPARE(shipped.readLine().trimmed(), QByteArray("# Game Controller DB for SDL in 2.0.16 format"));
    // Reading the first line moved the position, so the file is rewound for loadMappings() to see
    // it whole.
    shipped.seek(0);
    QVERIFY(JoystickSDL::loadMappings(shipped) > 0);
}

// An unplugged joystick whose polling thread is still busy when the manager's wait runs out: the
// joystick is not deleted while its thread runs (Qt would abort), but as soon as the thread ends.
void tst_JoystickSDL::threadOutlivingTheWaitGoesWhenItEnds()
{
    auto device = std::make_unique<VirtualDevice>("Busy Stick", 4, 2, 0);
    JoystickManager manager;
    manager.refreshJoysticks();
    // A QPointer turns null when the joystick is deleted, which is how the test sees the moment of
    // deletion.
    QPointer<Joystick> joystick = manager.activeJoystick();
    QVERIFY(joystick);
    // The polling thread is held inside its axis pass until the test lets it go.
    QSemaphore entered;
    QSemaphore release;
    // The direct connection runs the lambda in the polling thread that emits; a queued one would
    // run in the test's thread and block that instead. Only the first signal blocks, since release
    // is given just once and a second acquire would hang the thread.
    connect(
        joystick, &Joystick::rawAxisValueChanged, joystick,
        [&entered, &release, held = false](int, int) mutable {
            if (!held) {
                held = true;
                entered.release();
                release.acquire();
            }
        },
        Qt::DirectConnection);
    joystick->setCalibrating(true); // polls without a vehicle
    // Unplugging waits until the thread is surely held, or it could end within the manager's wait.
    QVERIFY(entered.tryAcquire(1, 3000));

    device->unplug();
    QTest::ignoreMessage(QtWarningMsg,
        QRegularExpression(QStringLiteral("joystick thread still running, deleted when it ends:.*Busy Stick")));
    QElapsedTimer waited;
    waited.start();
    manager.refreshJoysticks();
    // The refresh blocks for the full wait, because the held thread cannot end in that time.
    QVERIFY(waited.elapsed() >= JoystickManager::vanishedWaitMsecs);
    QVERIFY(!manager.joystickNames().contains(QStringLiteral("Busy Stick")));
    // Past the wait, with every deletion already asked for carried out: still there, still running.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(joystick);
    QVERIFY(joystick->isRunning());
    // Created while the thread is still held, so the finished signal cannot be missed.
    QSignalSpy finished(joystick, &QThread::finished);

    release.release();
    QVERIFY(finished.wait(3000));
    QTRY_VERIFY(joystick.isNull());
}

// The tests need an event loop for deferred deletions and the QTRY macros, but no window.
QTEST_GUILESS_MAIN(tst_JoystickSDL)
#include "tst_JoystickSDL.moc"
