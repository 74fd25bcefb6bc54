// Ground station position: the accuracy filter, the heading rules by source, the hand-over to an
// NMEA source and the location permission through the permission layer.

#include "KVXCorePlugin.h"
#include "KVXPermissions.h"
#include "KVXPositionManager.h"

#include <QtCore/QBuffer>
#include <QtPositioning/QGeoPositionInfoSource>
#include <QtPositioning/QNmeaPositionInfoSource>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <cmath>

namespace {

// A position source whose updates the test writes, as a plugin's own source would deliver them.
class ScriptedSource : public QGeoPositionInfoSource
{
    Q_OBJECT

public:
    explicit ScriptedSource(QObject* parent)
        : QGeoPositionInfoSource(parent)
    {
    }

    // Emits in the caller's thread, so the manager has dealt with the update by the time this
    // returns, and the tests check the result without waiting.
    void deliver(const QGeoPositionInfo& update) { emit positionUpdated(update); }

    QGeoPositionInfo lastKnownPosition(bool) const override { return QGeoPositionInfo(); }
    PositioningMethods supportedPositioningMethods() const override { return SatellitePositioningMethods; }
    // permission() expects the manager to report this same 250 as its update interval.
    int minimumUpdateInterval() const override { return 250; }
    Error error() const override { return NoError; }

public slots:
    // Starting only sets the flag. No update comes by itself, so each one a test sees is one it
    // delivered.
    void startUpdates() override { started = true; }
    void stopUpdates() override { started = false; }
    void requestUpdate(int) override { }

public:
    bool started = false;
};

// Hands the manager a scripted source and keeps a pointer to it, through which the test sends
// updates. The source belongs to the parent passed in, so the tests declare the plugin before the
// manager and use the pointer only while the manager lives.
class SourcePlugin : public KVXCorePlugin
{
public:
    QGeoPositionInfoSource* makePositionSource(QObject* parent) override
    {
        source = new ScriptedSource(parent);
        return source;
    }
    // Stays null until a source is asked for, which is how permission() sees that a denied manager
    // never started one.
    ScriptedSource* source = nullptr;
};

// The defaults give a valid place with no accuracy and no direction, so a test sets only the
// values it is about.
struct Fix {
    double latitude = 47.0;
    double longitude = 8.0;
    double altitude = 500.0;
    double horizontalAccuracy = NAN; // NaN: not reported
    double verticalAccuracy = NAN;
    double direction = NAN;
    double directionAccuracy = NAN;
};

QGeoPositionInfo makeUpdate(const Fix& fix)
{
    QGeoPositionInfo update(QGeoCoordinate(fix.latitude, fix.longitude, fix.altitude), QDateTime::currentDateTimeUtc());
    const auto set = [&update](QGeoPositionInfo::Attribute attribute, double value) {
        // An attribute set to NaN would still count as present. Leaving it out is what a source
        // that does not report the value does.
        if (!std::isnan(value)) {
            update.setAttribute(attribute, value);
        }
    };
    set(QGeoPositionInfo::HorizontalAccuracy, fix.horizontalAccuracy);
    set(QGeoPositionInfo::VerticalAccuracy, fix.verticalAccuracy);
    set(QGeoPositionInfo::Direction, fix.direction);
    set(QGeoPositionInfo::DirectionAccuracy, fix.directionAccuracy);
    return update;
}

} // namespace

// Lets a data row carry a Fix. It has to stand at global scope, after the struct and outside the
// unnamed namespace.
Q_DECLARE_METATYPE(Fix)

class tst_KVXPositionManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void accuracyFilter_data();
    void accuracyFilter();
    void inaccurateFixStillReportsItsAccuracy();
    void headingFromThePluginSource();
    void headingNeedsAnAccurateDirection();
    void switchingToNmeaResetsInOrder();
    void nmeaSourceIsReplaced();
    void nmeaHeadingWithoutAccuracyIsNotTaken();
    void nmeaDeviceGoneFirst();
    void permission_data();
    void permission();

private:
    // A manager started on the scripted plugin source.
    std::unique_ptr<KVXPositionManager> _startedManager(SourcePlugin& plugin);
};

void tst_KVXPositionManager::initTestCase()
{
    // Sends standard paths to test locations, away from the user's own files.
    QStandardPaths::setTestModeEnabled(true);
}

void tst_KVXPositionManager::cleanup()
{
    // Runs after each data row too, so a status set by permission() cannot reach the next manager.
    KVXPermissions::resetForTesting();
}

std::unique_ptr<KVXPositionManager> tst_KVXPositionManager::_startedManager(SourcePlugin& plugin)
{
    auto manager = std::make_unique<KVXPositionManager>();
    // The source is running when this returns, with no event loop needed; accuracyFilter() checks
    // that before it delivers.
    manager->startUp(plugin);
    return manager;
}

// Position and altitude are judged separately, each by its own accuracy. 100 m and 10 m are still
// accepted, 150 m and 11 m are not.
void tst_KVXPositionManager::accuracyFilter_data()
{
    QTest::addColumn<Fix>("fix");
    QTest::addColumn<bool>("positionTaken");
    QTest::addColumn<bool>("altitudeTaken");

    Fix accurate;
    // A missing accuracy does not count as a good one: with 5 m horizontal and no vertical value,
    // the position is taken and the altitude is not.
    accurate.horizontalAccuracy = 5;
    QTest::newRow("5 m, no vertical accuracy") << accurate << true << false;

    Fix limit = accurate;
    limit.horizontalAccuracy = 100;
    limit.verticalAccuracy = 10;
    QTest::newRow("at both limits") << limit << true << true;

    Fix tooVague = accurate;
    tooVague.horizontalAccuracy = 150;
    tooVague.verticalAccuracy = 11;
    QTest::newRow("150 m and 11 m") << tooVague << false << false;

    Fix noHorizontal;
    // The reverse case: 3 m vertical is enough for the altitude, while latitude and longitude stay
    // unknown.
    noHorizontal.verticalAccuracy = 3;
    QTest::newRow("altitude alone") << noHorizontal << false << true;

    // The equator and the Greenwich meridian are places like any other.
    Fix equator = accurate;
    // Close to zero but valid, so a filter that took small values for "no position" would fail
    // here; the next row uses a longitude of exactly 0.
    equator.latitude = 0.0005;
    QTest::newRow("near the equator") << equator << true << false;
    Fix greenwich = accurate;
    greenwich.longitude = 0.0;
    QTest::newRow("on the Greenwich meridian") << greenwich << true << false;

    Fix invalid = accurate;
    // Latitude ends at 90. The 5 m accuracy is good, so it is the coordinate itself that gets this
    // fix refused.
    invalid.latitude = 91;
    QTest::newRow("invalid coordinate") << invalid << false << false;
}

void tst_KVXPositionManager::accuracyFilter()
{
    QFETCH(Fix, fix);
    QFETCH(bool, positionTaken);
    QFETCH(bool, altitudeTaken);

    SourcePlugin plugin;
    auto manager = _startedManager(plugin);
    QVERIFY(plugin.source && plugin.source->started);
    QSignalSpy positionSpy(manager.get(), &KVXPositionManager::gcsPositionChanged);
    QSignalSpy passedOnSpy(manager.get(), &KVXPositionManager::positionInfoUpdated);

    plugin.source->deliver(makeUpdate(fix));
    // The raw update is passed on whatever the filter decides, even for the invalid coordinate.
    QCOMPARE(passedOnSpy.count(), 1);
    // Only the timestamp is checked, because the whole update is not valid in the row with
    // latitude 91.
    QVERIFY(manager->physicalPosition().timestamp().isValid());
    const QGeoCoordinate position = manager->gcsPosition();
    // One signal per update at most: the "at both limits" row takes position and altitude together
    // and still emits once.
    QCOMPARE(positionSpy.count(), (positionTaken || altitudeTaken) ? 1 : 0);
    if (positionTaken) {
        QCOMPARE(position.latitude(), fix.latitude);
        QCOMPARE(position.longitude(), fix.longitude);
    } else {
        // Each row has a new manager, so a refused position leaves the latitude at its unknown
        // starting value.
        QVERIFY(std::isnan(position.latitude()));
    }
    if (altitudeTaken) {
        QCOMPARE(position.altitude(), fix.altitude);
    } else {
        QVERIFY(std::isnan(position.altitude()));
    }
}

void tst_KVXPositionManager::inaccurateFixStillReportsItsAccuracy()
{
    SourcePlugin plugin;
    auto manager = _startedManager(plugin);
    QSignalSpy accuracySpy(manager.get(), &KVXPositionManager::gcsPositionHorizontalAccuracyChanged);
    Fix fix;
    // Too vague for the position filter, yet the user should still learn how vague: the 150 is
    // signalled and stored while the position stays invalid.
    fix.horizontalAccuracy = 150;
    plugin.source->deliver(makeUpdate(fix));
    QCOMPARE(accuracySpy.count(), 1);
    QCOMPARE(accuracySpy.first().first().toDouble(), 150.0);
    QCOMPARE(manager->gcsPositionHorizontalAccuracy(), 150.0);
    QVERIFY(!manager->gcsPosition().isValid());
}

void tst_KVXPositionManager::headingFromThePluginSource()
{
    SourcePlugin plugin;
    auto manager = _startedManager(plugin);
    QSignalSpy headingSpy(manager.get(), &KVXPositionManager::gcsHeadingChanged);
    Fix fix;
    // No direction accuracy is given, and the plugin's source is believed without one.
    fix.direction = 90;
    plugin.source->deliver(makeUpdate(fix));
    QCOMPARE(manager->gcsHeading(), 90.0);
    // Without a direction the heading becomes unknown, and is told so every time.
    plugin.source->deliver(makeUpdate(Fix()));
    plugin.source->deliver(makeUpdate(Fix()));
    // One signal for 90 and one for each of the two updates without a direction.
    QCOMPARE(headingSpy.count(), 3);
    QVERIFY(std::isnan(headingSpy.last().first().toDouble()));
}

void tst_KVXPositionManager::headingNeedsAnAccurateDirection()
{
    SourcePlugin plugin;
    auto manager = _startedManager(plugin);
    QSignalSpy headingSpy(manager.get(), &KVXPositionManager::gcsHeadingChanged);
    Fix vague;
    vague.direction = 90;
    // An accuracy that is given must be good enough: 45 is refused and 30 taken. A refused
    // direction sends no signal, unlike a missing one, which reports NaN.
    vague.directionAccuracy = 45;
    plugin.source->deliver(makeUpdate(vague));
    QCOMPARE(headingSpy.count(), 0);
    Fix sharp = vague;
    sharp.directionAccuracy = 30;
    plugin.source->deliver(makeUpdate(sharp));
    QCOMPARE(headingSpy.count(), 1);
    QCOMPARE(manager->gcsHeading(), 90.0);
}

void tst_KVXPositionManager::switchingToNmeaResetsInOrder()
{
    SourcePlugin plugin;
    auto manager = _startedManager(plugin);
    Fix fix;
    fix.horizontalAccuracy = 5;
    // Gives the manager a valid position first, so the switch has something to clear. The
    // connections follow this update, so only signals of the switch are recorded.
    plugin.source->deliver(makeUpdate(fix));
    QVERIFY(manager->gcsPosition().isValid());

    QStringList order;
    connect(manager.get(), &KVXPositionManager::positionInfoUpdated, this,
        [&order](const QGeoPositionInfo& update) { order << (update.isValid() ? "info" : "info(invalid)"); });
    connect(manager.get(), &KVXPositionManager::gcsPositionChanged, this,
        [&order](const QGeoCoordinate& position) { order << (position.isValid() ? "position" : "position(invalid)"); });
    connect(manager.get(), &KVXPositionManager::gcsHeadingChanged, this,
        [&order](qreal heading) { order << (std::isnan(heading) ? "heading(NaN)" : "heading"); });
    connect(manager.get(), &KVXPositionManager::gcsPositionHorizontalAccuracyChanged, this,
        [&order](qreal accuracy) { order << (std::isinf(accuracy) ? "accuracy(inf)" : "accuracy"); });

    // Holds no sentences, so nothing recorded can come from NMEA data.
    QBuffer nmea;
    nmea.open(QIODevice::ReadOnly);
    manager->useNmeaDevice(&nmea);
    // Listeners get the invalid update first and then each value derived from it, with infinity as
    // the unknown accuracy. The extra parentheses keep the macro from splitting the list at its
    // commas.
    QCOMPARE(order, (QStringList { "info(invalid)", "position(invalid)", "heading(NaN)", "accuracy(inf)" }));
    // The old source has to be stopped, or its updates would compete with those from the NMEA
    // device.
    QVERIFY(!plugin.source->started);
    QVERIFY(qobject_cast<QNmeaPositionInfoSource*>(manager->currentSource()));
}

void tst_KVXPositionManager::nmeaSourceIsReplaced()
{
    KVXPositionManager manager;
    QBuffer first;
    QBuffer second;
    first.open(QIODevice::ReadOnly);
    second.open(QIODevice::ReadOnly);
    manager.useNmeaDevice(&first);
    // A QPointer turns null when its object is deleted, so it can show that the old source is
    // gone; a plain pointer would dangle.
    QPointer<QGeoPositionInfoSource> firstSource = manager.currentSource();
    manager.useNmeaDevice(&second);
    // Checked without running the event loop: the replaced source is deleted during the call, not
    // later.
    QVERIFY(firstSource.isNull());
    QCOMPARE(manager.findChildren<QNmeaPositionInfoSource*>().size(), 1);
    QCOMPARE(static_cast<QNmeaPositionInfoSource*>(manager.currentSource())->device(), &second);
    // Qt's NMEA source derives horizontal accuracy from this value and reports none if it is not
    // set. Its positions would then fail the accuracy filter.
    QCOMPARE(static_cast<QNmeaPositionInfoSource*>(manager.currentSource())->userEquivalentRangeError(),
        KVXPositionManager::nmeaUserEquivalentRangeError);
}

void tst_KVXPositionManager::nmeaHeadingWithoutAccuracyIsNotTaken()
{
    // RMC carries a course but no accuracy for it; only the plugin's source is trusted without one.
    KVXPositionManager manager;
    QSignalSpy positionSpy(&manager, &KVXPositionManager::positionInfoUpdated);
    QSignalSpy headingSpy(&manager, &KVXPositionManager::gcsHeadingChanged);
    QBuffer nmea;
    nmea.open(QIODevice::ReadWrite);
    manager.useNmeaDevice(&nmea);
    // The switch to the device signals a heading reset, which must not count as a heading taken
    // from the data.
    headingSpy.clear();
    // A buffer has one position for reading and writing. After the write it stands at the end, so
    // it is put back before readyRead() is emitted; otherwise the source would find nothing to
    // read.
    const qint64 start = nmea.pos();
    // The course is 084.4, right after the speed. The checksum after the asterisk is the XOR of
    // the characters before it, so an edited sentence needs a new one: from 19 to 20 seconds, '1'
    // to '2' flips 03 and '9' to '0' flips 09, together 0A, which turns 6A into 60.
    nmea.write("$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n"
               "$GPRMC,123520,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*60\r\n");
    nmea.seek(start);
    emit nmea.readyRead();
    QTRY_VERIFY(positionSpy.count() >= 1);
    // Shows that the course did arrive, so the silent heading is due to the missing accuracy and
    // not to missing data.
    QVERIFY(manager.physicalPosition().hasAttribute(QGeoPositionInfo::Direction));
    QCOMPARE(headingSpy.count(), 0);
}

void tst_KVXPositionManager::nmeaDeviceGoneFirst()
{
    KVXPositionManager manager;
    auto nmea = std::make_unique<QBuffer>();
    nmea->open(QIODevice::ReadOnly);
    manager.useNmeaDevice(nmea.get());
    QVERIFY(manager.currentSource());
    // Destroys the device while the manager is still using it, as when a receiver is unplugged.
    nmea.reset();
    // The manager lets go of the source at once, while the source object itself may be deleted
    // later through the event loop, hence the retrying check below.
    QCOMPARE(manager.currentSource(), nullptr);
    QTRY_COMPARE(manager.findChildren<QNmeaPositionInfoSource*>().size(), 0);
}

void tst_KVXPositionManager::permission_data()
{
    // "checked" is the status found at first, "answered" the reply if the user has to be asked.
    // They differ only in the rows that start undetermined.
    QTest::addColumn<int>("checked");
    QTest::addColumn<int>("answered");
    QTest::addColumn<bool>("started");

    const int undetermined = int(KVXPermissions::Status::Undetermined);
    const int granted = int(KVXPermissions::Status::Granted);
    const int denied = int(KVXPermissions::Status::Denied);
    QTest::newRow("granted") << granted << granted << true;
    QTest::newRow("granted when asked") << undetermined << granted << true;
    QTest::newRow("denied") << denied << denied << false;
    QTest::newRow("denied when asked") << undetermined << denied << false;
}

void tst_KVXPositionManager::permission()
{
    QFETCH(int, checked);
    QFETCH(int, answered);
    QFETCH(bool, started);
    // Set before startUp(), which looks up the permission.
    KVXPermissions::setStatusForTesting(KVXPermissions::Permission::Location,
        static_cast<KVXPermissions::Status>(checked), static_cast<KVXPermissions::Status>(answered));

    SourcePlugin plugin;
    KVXPositionManager manager;
    if (!started) {
        // Must be announced before the warning appears. QtTest also fails the test if the message
        // never comes, so this checks that a denial is logged.
        QTest::ignoreMessage(QtWarningMsg, "Location Permission Denied");
    }
    manager.startUp(plugin);
    // An undetermined permission is answered through the event loop.
    QTest::qWait(0);
    QCoreApplication::processEvents();
    // The null test comes first because a denied manager may never ask the plugin for a source.
    QCOMPARE(plugin.source != nullptr && plugin.source->started, started);
    QCOMPARE(manager.currentSource() != nullptr, started);
    if (started) {
        QCOMPARE(manager.updateInterval(), 250);
    }
}

// No GUI is needed, but the core application is: the permission answer and the deferred deletion
// go through its event loop.
QTEST_GUILESS_MAIN(tst_KVXPositionManager)
#include "tst_KVXPositionManager.moc"
