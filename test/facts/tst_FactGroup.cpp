// Fact groups: metadata from a resource file, name lookup with one level of nesting, publishing on
// the timer, live updates and the base message hook.

#include "Fact.h"
#include "FactGroup.h"

#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtTest/QtTest>

namespace {

// A group as a telemetry subclass builds it: member facts added under lower-case names.
class TestGroup : public FactGroup
{
public:
    // The facts are members, so they are constructed after the FactGroup base; that is why they
    // are registered in the body and not by the base.
    TestGroup(int updateRateMsecs, QObject* parent = nullptr, bool ignoreCamelCase = false)
        : FactGroup(updateRateMsecs, QStringLiteral(":/json/Test/TestFactGroup.json"), parent, ignoreCamelCase)
        , lat(0, QStringLiteral("lat"), FactMetaData::valueTypeDouble, this)
        , count(0, QStringLiteral("count"), FactMetaData::valueTypeUint32, this)
        , other(0, QStringLiteral("other"), FactMetaData::valueTypeInt32, this)
    {
        // Registration order is visible to callers: namesAndTelemetry() expects factNames() to
        // return lat, count, other.
        _addFact(&lat, QStringLiteral("lat"));
        _addFact(&count, QStringLiteral("count"));
        _addFact(&other, QStringLiteral("other"));
    }

    // These forwarders open up calls a group normally makes from inside its own class, so a test
    // can add entries and flip the telemetry flag from outside.
    void addGroup(FactGroup* group, const QString& name) { _addFactGroup(group, name); }
    void addFact(Fact* fact, const QString& name) { _addFact(fact, name); }
    void setTelemetry(bool available) { _setTelemetryAvailable(available); }

    // Public, so tests can write values directly and compare addresses with what getFact()
    // returns. The group holds them by value, so such a pointer is good only while the group
    // lives.
    Fact lat;
    Fact count;
    Fact other;
};

} // namespace

class tst_FactGroup : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() before every test function, and again before each data row.
    void init();
    void metaDataFromResourceFile();
    void timedGroupPublishesOncePerTick();
    void untimedGroupSignalsEveryWrite();
    void lookup_data();
    void lookup();
    void factExistsIsQuietForMissingFact();
    void duplicates();
    void liveUpdates();
    void liveUpdatesWithoutTimer();
    void namesAndTelemetry();
    void handleMessageBaseDoesNothing();
    void fromQml();
};

void tst_FactGroup::init()
{
    // With this in force an unexpected warning fails the test, so a test that provokes one must
    // announce it first with ignoreMessage(). Qt drops the pattern when a test function ends,
    // hence init() and not initTestCase().
    QTest::failOnWarning(QRegularExpression(".*"));
}

void tst_FactGroup::metaDataFromResourceFile()
{
    TestGroup group(0);
    // Nothing has written to the group yet, so 47.5 here and 3 below are defaults that arrived
    // with the metadata.
    QCOMPARE(group.lat.rawValue(), QVariant(47.5));
    QCOMPARE(group.lat.decimalPlaces(), 7);
    // Metadata loaded from the resource is parented to the group, not to the fact that uses it.
    QCOMPARE(group.lat.metaData()->parent(), &group);
    QCOMPARE(group.count.rawValue(), QVariant(3u));
    // Not in the file: keeps the metadata it was built with.
    QCOMPARE(group.other.metaData()->parent(), &group.other);
}

void tst_FactGroup::timedGroupPublishesOncePerTick()
{
    TestGroup group(50);
    // With an update rate set, a write does not signal by itself; the change waits for the timer.
    QVERIFY(!group.lat.sendValueChangedSignals());
    // The defaults taken from the metadata are published by the first tick.
    QSignalSpy firstTickSpy(&group.count, &Fact::valueChanged);
    // wait() runs the event loop, without which the 50 ms timer could not fire. It returns early
    // once the signal arrives.
    QVERIFY(firstTickSpy.wait(1000));
    QCOMPARE(firstTickSpy[0][0], QVariant(3u));

    // Fresh spies start at zero after the defaults have gone out, so the first tick does not
    // disturb the counts below.
    QSignalSpy latSpy(&group.lat, &Fact::valueChanged);
    QSignalSpy countSpy(&group.count, &Fact::valueChanged);

    for (int i = 1; i <= 5; i++) {
        // No event loop runs between these writes, so no tick can fall among them. The five values
        // collapse into one signal carrying the last, 5.0.
        group.lat.containerSetRawValue(double(i));
    }
    QCOMPARE(latSpy.count(), 0);
    QVERIFY(latSpy.wait(1000));
    QCOMPARE(latSpy.count(), 1);
    QCOMPARE(latSpy[0][0], QVariant(5.0));
    // Publishing is decided per fact: count was not written, so it stays silent although lat was
    // published.
    QCOMPARE(countSpy.count(), 0);

    // A tick with nothing new publishes nothing.
    QSignalSpy tickSpy(&group.count, &Fact::valueChanged);
    // Writing count gives the spy something to wait for. Its signal proves that a tick took place,
    // so an unchanged latSpy means lat was skipped and not that the timer was idle.
    group.count.containerSetRawValue(9u);
    QVERIFY(tickSpy.wait(1000));
    QCOMPARE(latSpy.count(), 1);
}

void tst_FactGroup::untimedGroupSignalsEveryWrite()
{
    TestGroup group(0);
    // A rate of 0 leaves immediate signalling on, so the five writes below give five signals
    // without an event loop.
    QVERIFY(group.lat.sendValueChangedSignals());
    QSignalSpy latSpy(&group.lat, &Fact::valueChanged);
    for (int i = 1; i <= 5; i++) {
        group.lat.containerSetRawValue(double(i));
    }
    QCOMPARE(latSpy.count(), 5);
}

void tst_FactGroup::lookup_data()
{
    // An empty "found" expects a null result, and an empty "warning" expects silence, which init()
    // enforces.
    QTest::addColumn<bool>("ignoreCamelCase");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("found");
    QTest::addColumn<QString>("warning");

    QTest::newRow("plain") << false << "lat"
                           << "lat" << QString();
    QTest::newRow("camel case") << false << "Lat"
                                << "lat" << QString();
    // With ignoreCamelCase the name is taken as written, so "Lat" no longer matches the registered
    // "lat".
    QTest::newRow("ignore camel case") << true << "Lat" << QString() << "Unknown Fact Lat";
    QTest::newRow("unknown") << false << "nope" << QString() << "Unknown Fact nope";
    QTest::newRow("nested") << false << "gps.lat"
                            << "gps.lat" << QString();
    // Both parts are matched in camel case: "Gps" finds gps and "Lat" finds lat.
    QTest::newRow("nested camel case") << false << "Gps.Lat"
                                       << "gps.lat" << QString();
    QTest::newRow("unknown group") << false << "nope.lat" << QString() << "Unknown FactGroup nope";
    QTest::newRow("two levels") << false << "a.b.c" << QString() << "Only single level of hierarchy supported";
    // The group part is found and the fact part is empty, so the expected warning ends in a space.
    QTest::newRow("empty part") << false << "gps." << QString() << "Unknown Fact ";
}

void tst_FactGroup::lookup()
{
    QFETCH(bool, ignoreCamelCase);
    QFETCH(QString, name);
    QFETCH(QString, found);
    QFETCH(QString, warning);

    // gps is declared after its parent, so it is destroyed first and detaches itself; the parent
    // never tries to delete a stack object.
    TestGroup group(0, nullptr, ignoreCamelCase);
    TestGroup gps(0, &group, ignoreCamelCase);
    group.addGroup(&gps, "gps");

    if (!warning.isEmpty()) {
        // This has to come before the lookup. Qt Test also fails the row if the announced message
        // never appears.
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    }
    Fact* fact = group.getFact(name);
    if (found.isEmpty()) {
        QCOMPARE(fact, nullptr);
    } else {
        // Both groups have a fact named lat, so comparing addresses is what tells the nested one
        // from the outer one.
        QCOMPARE(fact, found.startsWith("gps.") ? &gps.lat : &group.lat);
    }
}

void tst_FactGroup::factExistsIsQuietForMissingFact()
{
    TestGroup group(0);
    TestGroup gps(0, &group);
    group.addGroup(&gps, "gps");

    QVERIFY(group.factExists("lat"));
    // No message is announced here, so a warning would fail the test. getFact() does warn for the
    // same name.
    QVERIFY(!group.factExists("nope"));
    QVERIFY(group.factExists("gps.count"));
    QVERIFY(!group.factExists("gps.nope"));
    // Quiet applies to a missing fact only: an unknown group or too many levels still warns.
    QTest::ignoreMessage(QtWarningMsg, "Unknown FactGroup nope");
    QVERIFY(!group.factExists("nope.lat"));
    QTest::ignoreMessage(QtWarningMsg, "Only single level of hierarchy supported");
    QVERIFY(!group.factExists("a.b.c"));
    QTest::ignoreMessage(QtWarningMsg, "Unknown FactGroup nope");
    QCOMPARE(group.getFactGroup("nope"), nullptr);
    QCOMPARE(group.getFactGroup("Gps"), &gps);
}

void tst_FactGroup::duplicates()
{
    TestGroup group(0);
    Fact second(0, "lat", FactMetaData::valueTypeDouble);
    // Created after the constructor has registered its three facts, so a count of 0 means the
    // refused duplicate announced no change.
    QSignalSpy namesSpy(&group, &FactGroup::factNamesChanged);
    QTest::ignoreMessage(QtWarningMsg, "Duplicate Fact lat");
    group.addFact(&second, "lat");
    QCOMPARE(group.getFact("lat"), &group.lat);
    QCOMPARE(namesSpy.count(), 0);

    FactGroup a(0);
    FactGroup b(0);
    group.addGroup(&a, "sub");
    QTest::ignoreMessage(QtWarningMsg, "Duplicate FactGroup sub");
    group.addGroup(&b, "sub");
    // As with facts, the first entry under a name wins and the later one is dropped.
    QCOMPARE(group.getFactGroup("sub"), &a);
}

void tst_FactGroup::liveUpdates()
{
    TestGroup group(50);
    QSignalSpy latSpy(&group.lat, &Fact::valueChanged);
    // Live updates switch the facts of a timed group to immediate signalling, so both writes are
    // counted before any tick.
    group.setLiveUpdates(true);
    QVERIFY(group.lat.sendValueChangedSignals());
    group.lat.containerSetRawValue(1.0);
    group.lat.containerSetRawValue(2.0);
    QCOMPARE(latSpy.count(), 2);

    group.setLiveUpdates(false);
    QVERIFY(!group.lat.sendValueChangedSignals());
    // Back on the timer, the write is held: the count stays at 2 until wait() lets a tick run.
    group.lat.containerSetRawValue(3.0);
    QCOMPARE(latSpy.count(), 2);
    QVERIFY(latSpy.wait(1000));
    QCOMPARE(latSpy.last()[0], QVariant(3.0));
}

void tst_FactGroup::liveUpdatesWithoutTimer()
{
    TestGroup group(0);
    // The flag starts out true in an untimed group, so it is cleared by hand first. It staying
    // false shows that setLiveUpdates() leaves a group without a timer alone.
    group.lat.setSendValueChangedSignals(false);
    group.setLiveUpdates(true);
    QVERIFY(!group.lat.sendValueChangedSignals());
}

void tst_FactGroup::namesAndTelemetry()
{
    TestGroup group(0);
    QCOMPARE(group.factNames(), (QStringList { "lat", "count", "other" }));

    FactGroup zulu(0);
    FactGroup alpha(0);
    QSignalSpy groupNamesSpy(&group, &FactGroup::factGroupNamesChanged);
    group.addGroup(&zulu, "zulu");
    group.addGroup(&alpha, "alpha");
    // Unlike fact names, group names come back sorted: zulu was added first but is listed last.
    QCOMPARE(group.factGroupNames(), (QStringList { "alpha", "zulu" }));
    QCOMPARE(groupNamesSpy.count(), 2);

    QSignalSpy telemetrySpy(&group, &FactGroup::telemetryAvailableChanged);
    group.setTelemetry(true);
    // Repeating the same value must not signal again.
    group.setTelemetry(true);
    QCOMPARE(telemetrySpy.count(), 1);
    QVERIFY(group.telemetryAvailable());
}

void tst_FactGroup::handleMessageBaseDoesNothing()
{
    TestGroup group(0);
    mavlink_message_t message {};
    message.msgid = 0;
    QSignalSpy latSpy(&group.lat, &Fact::valueChanged);
    // The test passes null, so it relies on the base hook not using its first argument.
    group.handleMessage(nullptr, message);
    QCOMPARE(latSpy.count(), 0);
    QVERIFY(!group.telemetryAvailable());
}

void tst_FactGroup::fromQml()
{
    TestGroup group(0);
    TestGroup gps(0, &group);
    group.addGroup(&gps, "gps");
    // Set before the QML object exists, so the binding has to fetch the current value and not wait
    // for a change signal.
    gps.lat.containerSetRawValue(8.25);

    QQmlEngine engine;
    QQmlComponent component(&engine);
    // The group property is unset when the object is created, so each binding falls back to 0
    // until setProperty() makes it evaluate again.
    component.setData(R"(
        import QtQml
        QtObject {
            property var group
            readonly property var lat: group ? group.getFact("gps.lat").value : 0
            readonly property int names: group ? group.factNames.length : 0
        }
    )",
        QUrl());
    std::unique_ptr<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    root->setProperty("group", QVariant::fromValue(static_cast<QObject*>(&group)));
    QCOMPARE(root->property("lat").toDouble(), 8.25);
    QCOMPARE(root->property("names").toInt(), 3);
    // Order matters: drop the QML object, collect its references, then deliver the deferred
    // deletes a collection may have queued. If the engine had taken ownership of the fact, it
    // would be destroyed here, though it is a member of gps.
    root.reset();
    engine.collectGarbage();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(group.getFact("gps.lat"), &gps.lat);
}

QTEST_GUILESS_MAIN(tst_FactGroup)
#include "tst_FactGroup.moc"
