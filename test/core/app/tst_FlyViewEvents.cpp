// What a PX4 autopilot's events and reports become in the running window, against the scripted
// test vehicle over UDP: events listed by the messages indicator (severity, groups, "[cal]" texts,
// the health and arming problems appended to an event), calibration events handed to their
// listeners, the pre-arm error banner of an autopilot without a health report, and the heading to
// the next waypoint after the vehicle names its current mission item.

#include "../../events/EventsTestMetadata.h"
#include "FlyViewTestSupport.h"
#include "HealthAndArmingCheckReport.h"
#include "ParameterManager.h"
#include "ParsedEvent.h"
#include "QmlObjectListModel.h"
#include "TestVehicleEvents.h"
#include "TestVehicleParameters.h"
#include "VehicleTerrainAltitude.h"
#include "msgs/mission_current.h"
#include "msgs/statustext.h"

using FlyViewTest::VehicleConnection;
using namespace EventsTest;

namespace {

// The numbers in brackets are the keys under which metadata() describes the same events. An event
// message carries just its id and raw argument bytes, so a number changed here has to change there
// as well, or the text no longer belongs to the event sent.
constexpr uint32_t batteryEvent = eventId(100);
constexpr uint32_t calTextEvent = eventId(101);
constexpr uint32_t appendEvent = eventId(102);
constexpr uint32_t parameterEvent = eventId(103);
constexpr uint32_t calProgressEvent = eventId(110);
constexpr uint32_t summaryEvent = eventId(200);
constexpr uint32_t gpsCheck = eventId(201);
constexpr uint32_t compassCheck = eventId(202);
constexpr uint32_t noticeCheck = eventId(203);
constexpr uint32_t longCheck = eventId(204);
// The trailing underscore keeps the constant apart from healthSummary(), which report() calls. A
// constant of the same name in this namespace would hide that function and the call would not
// compile.
constexpr uint32_t healthSummary_ = eventId(300);

// PX4 keeps the main mode in bits 16 to 23 of the custom mode and the sub mode in bits 24 to 31,
// so 65536 is main mode 1 without a sub mode.
constexpr uint32_t manualMode = 65536; // mode group 0 below

// A PX4 autopilot's events: plain texts, a "[cal]" text, the event that carries the arming
// problems of a mode, a calibration event, and the health and arming check report.
const char* metadata()
{
    // The argument lists fix the order and width of the bytes an event carries, so a type changed
    // here needs the matching Arguments() call changed too: one byte for battery_low, four for the
    // custom mode of event 102. Placeholders count from 1, so {1} is the first argument. The mode
    // group numbers are bit positions elsewhere: group 2 is bit value 4, "mission".
    return R"({
  "version": 1,
  "components": {
    "1": {
      "namespace": "px4",
      "supported_protocols": ["health_and_arming_check"],
      "navigation_mode_groups": { "groups": { "0": [65536], "1": [196608], "2": [262144] } },
      "enums": {
        "health_component_t": { "type": "uint64_t", "is_bitfield": true, "entries": {
          "1": { "name": "gps", "description": "GPS" },
          "2": { "name": "baro", "description": "Barometer" },
          "4": { "name": "mag", "description": "Compass" } } },
        "navigation_mode_group_t": { "type": "uint32_t", "is_bitfield": true, "entries": {
          "1": { "name": "manual", "description": "Manual" },
          "2": { "name": "takeoff", "description": "Takeoff" },
          "4": { "name": "mission", "description": "Mission" } } }
      },
      "event_groups": {
        "default": { "events": {
          "100": { "name": "battery_low", "message": "Battery low: {1}%", "description": "Land soon",
            "arguments": [ { "name": "remaining", "type": "uint8_t" } ] },
          "101": { "name": "cal_orientation", "message": "[cal] orientation detected" },
          "102": { "name": "append_health_and_arming_messages", "message": "Arming denied",
            "arguments": [ { "name": "custom_mode", "type": "uint32_t" } ] },
          "103": { "name": "speed_limited", "message": "Speed limited, see <param>MPC_XY_VEL_MAX</param>" }
        } },
        "calibration": { "events": {
          "110": { "name": "cal_progress", "message": "[cal] progress {1}%",
            "arguments": [ { "name": "progress", "type": "int8_t" } ] }
        } },
        "arming_check": { "events": {
          "200": { "name": "arming_check_summary", "type": "summary", "message": "Arming check summary",
            "arguments": [
              { "name": "chunk_idx", "type": "uint8_t" },
              { "name": "error", "type": "health_component_t" },
              { "name": "warning", "type": "health_component_t" },
              { "name": "can_arm", "type": "navigation_mode_group_t" },
              { "name": "can_run", "type": "navigation_mode_group_t" } ] },
          "201": { "name": "check_gps", "message": "No GPS fix",
            "arguments": [ { "name": "modes", "type": "navigation_mode_group_t" },
              { "name": "health_component_index", "type": "uint8_t" } ] },
          "202": { "name": "check_mag", "message": "Compass not calibrated",
            "arguments": [ { "name": "modes", "type": "navigation_mode_group_t" },
              { "name": "health_component_index", "type": "uint8_t" } ] },
          "203": { "name": "check_notice", "message": "Notice only",
            "arguments": [ { "name": "modes", "type": "navigation_mode_group_t" },
              { "name": "health_component_index", "type": "uint8_t" } ] },
          "204": { "name": "check_long", "message": "Accelerometer 1 is inconsistent with the other accelerometers: check the mounting and recalibrate before flight",
            "description": "The difference between the accelerometers is above the limit set by the consistency check parameters.",
            "arguments": [ { "name": "modes", "type": "navigation_mode_group_t" },
              { "name": "health_component_index", "type": "uint8_t" } ] }
        } },
        "health": { "events": {
          "300": { "name": "health_summary", "type": "summary", "message": "Health summary",
            "arguments": [
              { "name": "chunk_idx", "type": "uint8_t" },
              { "name": "is_present", "type": "health_component_t" },
              { "name": "error", "type": "health_component_t" },
              { "name": "warning", "type": "health_component_t" } ] }
        } }
      }
    }
  }
})";
}

// Kept an aggregate so that the test tables can write events as { id, levels, arguments }; the
// order of the fields is part of that notation.
struct SentEvent {
    uint32_t id = 0;
    // The tables often set both halves alike: 0x44 is a warning in each. In 0x0C the low half is
    // 12, beyond debug. The checks passed to report() use plain values such as 3, which leave the
    // high half at zero.
    uint8_t logLevels = 0; // low four bits: the level shown (0 emergency ... 7 debug)
    QByteArray arguments;
};

SentEvent battery(uint8_t logLevels, uint8_t remaining)
{
    // The value goes in as a uint8_t because the metadata declares "remaining" with that type.
    return { batteryEvent, logLevels, Arguments().add(remaining).bytes() };
}

// A complete report: the summary, the checks (each in manual mode, at its level), the closing
// health summary.
// canArm: the mode groups the vehicle may be armed in (bit 0 manual, 1 takeoff, 2 mission).
QList<SentEvent> report(const QList<QPair<uint32_t, uint8_t>>& checks, uint32_t canArm = 0b110)
{
    // Read against the metadata: chunk 0, no component in error, GPS and compass in warning, the
    // groups that may arm, and all three groups able to run. The default canArm of 0b110 leaves
    // out bit 0, so arming is denied in manual mode, the mode the tests put the vehicle in.
    QList<SentEvent> events { { summaryEvent, 6, armingSummary(0, 0, gpsBit | magBit, canArm, 0b111).bytes() } };
    for (const auto& [id, level] : checks) {
        // 0b001 is the manual group's bit, so the problem counts for the vehicle's current mode;
        // the second argument is the health component index.
        events.append({ id, level, check(0b001, 0).bytes() });
    }
    // The arguments are the chunk, the components present, those in error and those in warning.
    // Both summaries name the same two components whatever checks are passed in.
    events.append({ healthSummary_, 6, healthSummary(0, gpsBit | magBit, 0, gpsBit | magBit).bytes() });
    return events;
}

// Whether object lies below ancestor, visually or by ownership.
bool inside(const QObject* ancestor, const QObject* object)
{
    // The walk starts with the object itself, so inside(x, x) is true, and it ends with false once
    // no parent is left. A null object gives false at once.
    while (object) {
        if (object == ancestor) {
            return true;
        }
        const auto* const item = qobject_cast<const QQuickItem*>(object);
        // The visual parent comes first, because items made by QML views and popups are often
        // owned by something other than what they are shown in. The price is that an ancestor
        // which merely owns an item is passed over when that item has a visual parent.
        object = item && item->parentItem() ? item->parentItem() : object->parent();
    }
    return false;
}

} // namespace

// QTest::addColumn() and QFETCH store the list in the test table and need its type declared to
// Qt's meta-type system. The macro has to stand outside any namespace and ahead of the first use.
Q_DECLARE_METATYPE(QList<SentEvent>)

class tst_FlyViewEvents : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds these four by name. The first two run once around the whole set, while init()
    // and cleanup() run around each test function and around each row of a data table, so no
    // vehicle is carried over from one row to the next.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    // Qt Test pairs a table with its test by the "_data" suffix, so the two names have to be
    // changed together.
    void eventsReachMessageIndicator_data();
    void eventsReachMessageIndicator();
    void prearmBannerWithoutHealthReport();
    void parameterLinkOpensItsEditor();
    void healthReportKeepsItsLayoutOnRefresh();
    void healthReportDecidesReadyAndActions_data();
    void healthReportDecidesReadyAndActions();
    void headingToNextWaypointFollowsCurrentItem();

private:
    QObject* find(const QString& name) const { return FlyViewTest::find(_app.window, name); }

    FlyViewTest::App _app;
    FlyViewTest::TileServer _tiles;
    // Made anew by each test and dropped in cleanup(). As it is declared after _app, it would also
    // be destroyed before it.
    std::unique_ptr<VehicleConnection> _connection;
    // Holds the metadata files that the tests write for loadEventsMetadata(); the directory goes
    // away with the test object.
    QTemporaryDir _dir;
};

void tst_FlyViewEvents::initTestCase()
{
    VehicleTerrainAltitude::setTerrainServiceEnabled(false);
    // A failure here makes Qt Test skip the test functions, so they can rely on a window being
    // there.
    QVERIFY(FlyViewTest::bootShown(_app, _tiles, QSize(1280, 800)));
}

void tst_FlyViewEvents::cleanupTestCase()
{
    // The link goes before the application it works with is shut down. After a normal run
    // cleanup() has already dropped it and the reset does nothing.
    _connection.reset();
    _app.shutDown();
}

void tst_FlyViewEvents::init()
{
    // From here on a warning in the log fails the test. healthReportKeepsItsLayoutOnRefresh()
    // relies on this to notice a polish loop, which Qt reports just as a warning.
    failOnUnexpectedWarnings();
}

void tst_FlyViewEvents::cleanup()
{
    // The critical message box an error event opened.
    FlyViewTest::closePopups(_app.window);
    _connection.reset();
    // Vehicles go away through the event loop after the link is closed. Without the wait the next
    // test could start while the old vehicle is still there.
    QVERIFY(FlyViewTest::waitForNoVehicles());
}

void tst_FlyViewEvents::eventsReachMessageIndicator_data()
{
    QTest::addColumn<QList<SentEvent>>("events");
    QTest::addColumn<QStringList>("listed"); // in arrival order
    // How often calibrationEventReceived is expected to fire.
    QTest::addColumn<int>("calibrationEvents");

    // The low half of 0x44 is 4, a warning, and that of 0x66 is 6, an info. The arguments 30 and
    // 20 take the place of {1}.
    QTest::newRow("warning and info, with description")
        << QList<SentEvent> { battery(0x44, 30), battery(0x66, 20) }
        << QStringList { "Warning: Battery low: 30%<br/><small><small>Land soon", "Info: Battery low: 20%" } << 0;
    // The low halves are 7, 12 and 2. Just the last one gives a line, so the unread count has to
    // end at 2: this line and the closing text.
    QTest::newRow("debug and levels beyond it carry no severity")
        << QList<SentEvent> { battery(0x77, 9), battery(0x0C, 8), battery(0x22, 7) }
        << QStringList { "Critical: Battery low: 7%" } << 0;
    // The report adds three events, namely the summary, one check and the health summary, and none
    // of them may show up as a line of its own.
    QTest::newRow("health and arming events left to the report")
        << report({ { gpsCheck, 4 } }) + QList<SentEvent> { battery(0x66, 50) }
        << QStringList { "Info: Battery low: 50%" } << 0;
    // This event is in the "calibration" group, so it is expected at the signal and not in the
    // list. The argument 40 is what the listener looks for in the text.
    QTest::newRow("calibration events go to their listeners")
        << QList<SentEvent> { { calProgressEvent, 0x66, Arguments().add(int8_t(40)).bytes() }, battery(0x66, 60) }
        << QStringList { "Info: Battery low: 60%" } << 1;
    // Here the text starts with "[cal]" but the event is in the "default" group: it is neither
    // listed nor passed to the calibration listeners, hence the 0.
    QTest::newRow("[cal] texts kept out of the list")
        << QList<SentEvent> { { calTextEvent, 0x66, QByteArray() }, battery(0x66, 70) }
        << QStringList { "Info: Battery low: 70%" } << 0;
    // Warnings and errors are kept, the notice is not; several problems are a list.
    QTest::newRow("arming problems appended as a list")
        << report({ { gpsCheck, 4 }, { noticeCheck, 5 }, { compassCheck, 3 } })
            + QList<SentEvent> { { appendEvent, 0x44, Arguments().add(manualMode).bytes() } }
        << QStringList { "Warning: Arming denied<br/>- No GPS fix<br/>- Compass not calibrated<br/>" } << 0;
    // Only notices: all are kept; one problem follows on its own line.
    QTest::newRow("a single notice appended") << report({ { noticeCheck, 5 } })
            + QList<SentEvent> { { appendEvent, 0x44, Arguments().add(manualMode).bytes() } }
                                              << QStringList { "Warning: Arming denied<br/>Notice only" } << 0;
}

void tst_FlyViewEvents::eventsReachMessageIndicator()
{
    QFETCH(QList<SentEvent>, events);
    QFETCH(QStringList, listed);
    QFETCH(int, calibrationEvents);

    _connection = std::make_unique<VehicleConnection>();
    _connection->vehicle.setMode(1, manualMode);
    Vehicle* const vehicle = _connection->connect(QStringLiteral("Events link"));
    QVERIFY(vehicle);
    // The mode has to have arrived before the events do, since arming problems are picked by mode:
    // 65536 belongs to group 0, the group the checks in report() are marked for.
    QTRY_COMPARE(vehicle->customMode(), manualMode);
    // Loaded for component 1, the key in the JSON, and ahead of the first event, because the texts
    // come from this file alone.
    vehicle->loadEventsMetadata(1, writeFile(_dir, QStringLiteral("events.json"), metadata()));

    int calibrations = 0;
    // Not a severity that an event can have, so the comparison with 6 at the end holds only if the
    // listener has set it.
    int calibrationSeverity = -2;
    connect(vehicle, &Vehicle::calibrationEventReceived, this,
        [&](int uasId, int componentId, int severity, std::shared_ptr<events::parser::ParsedEvent> event) {
            // A failed QCOMPARE leaves just this lambda, not the test function. The counter is
            // raised last, so an event with wrong contents is also missing from the count checked
            // below.
            QCOMPARE(uasId, 1);
            QCOMPARE(componentId, 1);
            QVERIFY(event);
            QCOMPARE(event->message(), std::string("[cal] progress 40%"));
            calibrationSeverity = severity;
            calibrations++;
        });

    for (const SentEvent& event : events) {
        _connection->vehicle.events().sendEvent(event.id, event.logLevels, event.arguments);
    }
    // A closing text, so that everything before it has been handled once it is listed.
    _connection->vehicle.send(mavlink_pack_statustext, uint8_t(6), "End of script", uint16_t(0), uint8_t(0));

    QObject* const indicator = find(QStringLiteral("messageIndicator"));
    QVERIFY(indicator);
    // The extra one is the closing text. The count also covers what must be left out: the row with
    // three battery events expects 2, not 4.
    QTRY_COMPARE(indicator->property("unreadCount").toInt(), int(listed.count()) + 1);
    QObject* const list = find(QStringLiteral("messageText"));
    QVERIFY(list);
    // Newest first: the closing text, then the listed ones from the last to the first.
    // The lines as the drop-down is given them (its text item re-renders them as a document).
    QVERIFY(list->property("text").toString().contains(QLatin1String("End of script")));
    const QString text = vehicle->property("formattedMessages").toString();
    int position = text.indexOf(QLatin1String("End of script"));
    QVERIFY(position >= 0);
    // The table is in arrival order and the text is newest first, so the expected lines are taken
    // from the back. In the first row the info with 20% has to follow the closing text, and the
    // warning with 30% has to follow the info.
    for (auto it = listed.crbegin(); it != listed.crend(); ++it) {
        // The search starts at the previous hit and must land beyond it, which checks presence and
        // order in one go; a missing line gives -1 and fails too. A matching part is enough, so an
        // expected text may stop in the middle of the markup, as "Land soon" does.
        const int next = text.indexOf(*it, position);
        QVERIFY2(next > position, qPrintable(*it + QStringLiteral(" in ") + text));
        position = next;
    }
    QVERIFY(!text.contains(QLatin1String("[cal]")));
    QVERIFY(!text.contains(QLatin1String("Arming check summary")));
    // Compared in each row, so the rows expecting 0 also prove that ordinary events do not reach
    // the calibration listeners.
    QCOMPARE(calibrations, calibrationEvents);
    if (calibrationEvents > 0) {
        QCOMPARE(calibrationSeverity, 6);
    }
}

void tst_FlyViewEvents::prearmBannerWithoutHealthReport()
{
    _connection = std::make_unique<VehicleConnection>();
    _connection->vehicle.setMode(1, manualMode);
    Vehicle* const vehicle = _connection->connect(QStringLiteral("Pre-arm link"));
    QVERIFY(vehicle);
    // The error goes after a short while here, and every text counts as new.
    vehicle->setPrearmTiming(300, 0);
    QObject* const banner = find(QStringLiteral("prearmErrorBanner"));
    QVERIFY(banner);
    // Hidden at first, so that its later appearance can be put down to the text sent next.
    QVERIFY(!banner->property("visible").toBool());

    // Severity 2 is critical. The last two zeros are the id and chunk number of a text that fits
    // into a single message.
    _connection->vehicle.send(
        mavlink_pack_statustext, uint8_t(2), "PreArm: Compass not calibrated", uint16_t(0), uint8_t(0));
    QTRY_VERIFY(banner->property("visible").toBool());
    // The object name alone is not taken as enough: the text also has to lie within the banner
    // found above.
    QObject* const text = FlyViewTest::findIf(_app.window, [banner](QObject* object) {
        return object->objectName() == QLatin1String("prearmErrorText") && inside(banner, object);
    });
    QVERIFY(text);
    QCOMPARE(text->property("text").toString(), QStringLiteral("PreArm: Compass not calibrated"));
    // The vehicle clears it.
    QTRY_VERIFY(!banner->property("visible").toBool());
    QCOMPARE(vehicle->prearmError(), QString());

    // Once the autopilot reports its health and arming checks, their report says it instead.
    vehicle->loadEventsMetadata(1, writeFile(_dir, QStringLiteral("events.json"), metadata()));
    for (const SentEvent& event : report({ { gpsCheck, 4 } })) {
        _connection->vehicle.events().sendEvent(event.id, event.logLevels, event.arguments);
    }
    // Waits until the report has been taken in; the error set below is meant to meet an autopilot
    // that already counts as reporting its checks.
    QTRY_VERIFY(vehicle->healthAndArmingCheckReport()->supported());
    // The usual timeout is put back, because with 300 ms the error might run out before the check
    // and the banner would be hidden for the wrong reason.
    vehicle->setPrearmTiming(Vehicle::prearmErrorTimeoutMsecs, 0);
    vehicle->setPrearmError(QStringLiteral("PreArm: Hardware safety switch"));
    // The interface gets time to react first. Checked at once, a hidden banner would prove
    // nothing.
    FlyViewTest::settle(_app.window);
    QVERIFY(!banner->property("visible").toBool());
}

void tst_FlyViewEvents::parameterLinkOpensItsEditor()
{
    _connection = std::make_unique<VehicleConnection>();
    _connection->vehicle.setMode(1, manualMode);
    // The parameter that the message links to, so that there is something for the editor to open.
    // The values are set before the download is requested below.
    _connection->vehicle.parameters().set(QStringLiteral("MPC_XY_VEL_MAX"), 12.0f);
    _connection->vehicle.parameters().setInt(QStringLiteral("SYS_AUTOSTART"), 4001);
    _connection->vehicle.parameters().setInt(QStringLiteral("SYS_AUTOCONFIG"), 0);
    Vehicle* const vehicle = _connection->connect(QStringLiteral("Parameter link"));
    QVERIFY(vehicle);
    vehicle->parameterManager()->refreshallParameters(0);
    // The full download gets ten seconds in place of the five that QTRY_VERIFY allows.
    QTRY_VERIFY_WITH_TIMEOUT(vehicle->parameterManager()->parametersReady(), 10000);
    vehicle->loadEventsMetadata(1, writeFile(_dir, QStringLiteral("events.json"), metadata()));
    _connection->vehicle.events().sendEvent(parameterEvent, 0x44, QByteArray());
    auto* const indicator = qobject_cast<QQuickItem*>(find(QStringLiteral("messageIndicator")));
    QVERIFY(indicator);
    QTRY_COMPARE(indicator->property("unreadCount").toInt(), 1);

    // Past the setup notice the parameters' arrival brings up.
    QTRY_VERIFY(FlyViewTest::findIf(_app.window,
        [](QObject* object) { return object->inherits("QQuickPopup") && object->property("opened").toBool(); }));
    // An open popup could take the click meant for the indicator.
    FlyViewTest::closePopups(_app.window);
    QMetaObject::invokeMethod(_app.window, "showFlyView");
    FlyViewTest::settle(_app.window);
    // The click needs window coordinates, so the centre is mapped out of the indicator's own
    // system. That is done after settling, when the item has reached its final place.
    const QPointF centre = indicator->mapToScene(QPointF(indicator->width() / 2, indicator->height() / 2));
    QTest::mouseClick(_app.window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    QTRY_VERIFY(find(QStringLiteral("messagePopup"))->property("opened").toBool());
    auto* const text = qobject_cast<QQuickItem*>(find(QStringLiteral("messageText")));
    QVERIFY(text);
    FlyViewTest::settle(_app.window);

    // The link in the highlight colour of the palette, not rich text's dark blue.
    QObject* palette = nullptr;
    // The palette is recognised by one of its properties among the indicator's direct children. If
    // several had it, the last would be used.
    for (QObject* child : indicator->children()) {
        if (child->metaObject()->indexOfProperty("buttonHighlight") >= 0) {
            palette = child;
        }
    }
    QVERIFY(palette);
    // name() gives the colour as #rrggbb in lower case, the form looked for in the markup.
    const QString linkColour = palette->property("buttonHighlight").value<QColor>().name();
    const QString html = text->property("text").toString();
    const qsizetype link = html.indexOf(QLatin1String("param://MPC_XY_VEL_MAX"));
    QVERIFY2(link >= 0, qPrintable(html));
    // The search begins at the link, so the same colour used earlier in the text does not count. A
    // colour that is not found gives -1 and fails as well.
    QVERIFY2(html.indexOf(linkColour, link) > link, qPrintable(html));

    // A click on the name opens that parameter's editor.
    QString plain;
    QVERIFY(QMetaObject::invokeMethod(
        text, "getText", Q_RETURN_ARG(QString, plain), Q_ARG(int, 0), Q_ARG(int, text->property("length").toInt())));
    // Positions in the text item count the characters shown, not the markup, so the name is looked
    // up in the plain text; an index into the HTML would point elsewhere. The cast gives the int
    // that the call below is declared with.
    const int at = int(plain.indexOf(QLatin1String("MPC_XY_VEL_MAX")));
    QVERIFY2(at >= 0, qPrintable(plain));
    QRectF box;
    // Three characters into the name, to stay clear of its edge. If the name started at 20, this
    // would be the cursor's box at position 23; one pixel to the right of it and half way down
    // lies on the link.
    QVERIFY(QMetaObject::invokeMethod(text, "positionToRectangle", Q_RETURN_ARG(QRectF, box), Q_ARG(int, at + 3)));
    const QPointF onLink = text->mapToScene(QPointF(box.x() + 1, box.y() + box.height() / 2));
    QTest::mouseClick(_app.window, Qt::LeftButton, Qt::NoModifier, onLink.toPoint());
    // The dialog comes into being after the click, so the lookup is repeated until it succeeds,
    // and the pointer is fetched only then.
    QTRY_VERIFY(find(QStringLiteral("parameterEditorDialog")));
    QObject* const dialog = find(QStringLiteral("parameterEditorDialog"));
    QTRY_VERIFY(dialog->property("opened").toBool());
    QCOMPARE(dialog->property("title").toString(), QStringLiteral("MPC_XY_VEL_MAX"));
    QVERIFY(FlyViewTest::shoot(_app.window, QStringLiteral("messages-parameter-link")));
}

void tst_FlyViewEvents::healthReportKeepsItsLayoutOnRefresh()
{
    // The report refreshed while its drop-down is open: the rows keep the list's width, one under
    // the other, without a polish loop (any warning fails the test).
    _connection = std::make_unique<VehicleConnection>();
    _connection->vehicle.setMode(1, manualMode);
    // With the parameters PX4's page adds its data link failsafe below the report.
    _connection->vehicle.parameters().setInt(QStringLiteral("NAV_DLL_ACT"), 2);
    _connection->vehicle.parameters().setInt(QStringLiteral("COM_DL_LOSS_T"), 10);
    _connection->vehicle.parameters().setInt(QStringLiteral("SYS_AUTOSTART"), 4001);
    _connection->vehicle.parameters().setInt(QStringLiteral("SYS_AUTOCONFIG"), 0);
    Vehicle* const vehicle = _connection->connect(QStringLiteral("Health report link"));
    QVERIFY(vehicle);
    // The rows come from the problems of the current mode, so the mode has to be known before the
    // first report.
    QTRY_COMPARE(vehicle->customMode(), manualMode);
    vehicle->parameterManager()->refreshallParameters(0);
    QTRY_VERIFY_WITH_TIMEOUT(vehicle->parameterManager()->parametersReady(), 10000);
    vehicle->loadEventsMetadata(1, writeFile(_dir, QStringLiteral("events.json"), metadata()));
    const auto sendReport = [this](const QList<QPair<uint32_t, uint8_t>>& checks) {
        for (const SentEvent& event : report(checks)) {
            _connection->vehicle.events().sendEvent(event.id, event.logLevels, event.arguments);
        }
    };
    // Fetched once and used for all refreshes: the test counts on the report changing the contents
    // of this model, not replacing the object.
    QmlObjectListModel* const problems = vehicle->healthAndArmingCheckReport()->problemsForCurrentMode();
    sendReport({ { gpsCheck, 3 }, { compassCheck, 4 } });
    QTRY_COMPARE(problems->count(), 2);
    FlyViewTest::closePopups(_app.window);

    auto* const indicator = qobject_cast<QQuickItem*>(find(QStringLiteral("mainStatusIndicator")));
    QVERIFY(indicator);
    QObject* const popup = find(QStringLiteral("mainStatusPopup"));
    QVERIFY(popup);
    FlyViewTest::settle(_app.window);
    QTest::mouseClick(_app.window, Qt::LeftButton, Qt::NoModifier,
        indicator->mapToScene(QPointF(indicator->width() / 2, indicator->height() / 2)).toPoint());
    QTRY_VERIFY(popup->property("opened").toBool());

    // Each row as wide as the list, below the one before; the list as wide as when it opened, a long
    // message wrapped in it.
    qreal openedWidth = 0;
    // Returns an empty string when the layout is right and otherwise what is wrong with it.
    // QTRY_COMPARE can therefore repeat it until it fits and print the reason if it does not. rows
    // has to be above zero, since the first row found is used below.
    const auto laidOut = [&](int rows) -> QString {
        FlyViewTest::settle(_app.window, 2, 50);
        QList<QQuickItem*> found;
        // findIf() serves as a walk through the window here: the condition collects the visible
        // rows and returns false, so the search does not stop at the first one.
        FlyViewTest::findIf(_app.window, [&found](QObject* object) {
            auto* const item = qobject_cast<QQuickItem*>(object);
            if (item && item->objectName() == QLatin1String("problem") && item->isVisible()) {
                found << item;
            }
            return false;
        });
        if (found.count() != rows) {
            return QStringLiteral("%1 rows").arg(found.count());
        }
        // The order in which the search meets the rows need not be their order on screen.
        std::sort(found.begin(), found.end(), [](QQuickItem* a, QQuickItem* b) { return a->y() < b->y(); });
        const qreal listWidth = found.first()->parentItem()->width();
        // Set on the first call that finds the expected number of rows, then kept as the measure
        // for the later refreshes.
        if (openedWidth == 0) {
            openedWidth = listWidth;
        }
        if (listWidth != openedWidth) {
            return QStringLiteral("list %1 wide, %2 when opened").arg(listWidth).arg(openedWidth);
        }
        for (int i = 0; i < found.count(); i++) {
            QQuickItem* const message = found[i]->findChild<QQuickItem*>(QStringLiteral("message"));
            // The message has to have exactly the list's width too, so that a long text wraps
            // instead of widening the row.
            if (found[i]->width() != listWidth || !message || message->width() != listWidth) {
                return QStringLiteral("row %1 %2 wide in a list %3 wide").arg(i).arg(found[i]->width()).arg(listWidth);
            }
            // Gaps are allowed, overlaps are not: with the first row at 0 and 40 high, the second
            // may start at 40 or lower.
            if (i > 0 && found[i]->y() < found[i - 1]->y() + found[i - 1]->height()) {
                return QStringLiteral("row %1 over row %2").arg(i).arg(i - 1);
            }
        }
        return QString();
    };
    QTRY_COMPARE(laidOut(2), QString());
    // Reordered, one longer than the drop-down is wide, and back.
    const QList<QList<QPair<uint32_t, uint8_t>>> refreshes {
        { { compassCheck, 4 }, { gpsCheck, 3 } },
        { { gpsCheck, 3 }, { longCheck, 3 }, { compassCheck, 4 } },
        { { longCheck, 3 }, { gpsCheck, 3 } },
        { { gpsCheck, 3 }, { compassCheck, 4 } },
    };
    for (int i = 0; i < refreshes.count(); i++) {
        sendReport(refreshes[i]);
        // QTRY_COMPARE wants the same type on both sides, hence the cast of the list's count.
        QTRY_COMPARE(problems->count(), int(refreshes[i].count()));
        QTRY_COMPARE(laidOut(int(refreshes[i].count())), QString());
        // A refresh must not close the drop-down either.
        QVERIFY(popup->property("opened").toBool());
        QVERIFY(FlyViewTest::shoot(_app.window, QStringLiteral("health-report-refreshed-%1").arg(i + 1)));
    }
}

void tst_FlyViewEvents::healthReportDecidesReadyAndActions_data()
{
    QTest::addColumn<QList<QPair<uint32_t, uint8_t>>>("checks");
    QTest::addColumn<uint32_t>("canArm"); // bit 0 manual (the vehicle's mode), 1 takeoff, 2 mission
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("level");
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<QStringList>("notOffered");

    const QStringList all { QStringLiteral("Arm"), QStringLiteral("Takeoff"), QStringLiteral("Start Mission") };
    // The column is a uint32_t and the table checks the type of each value streamed in, hence the
    // u suffix. With all three bits set, a level 4 check changes the colour to yellow but takes no
    // action away.
    QTest::newRow("a warning") << QList<QPair<uint32_t, uint8_t>> { { compassCheck, 4 } } << 0b111u << "Ready To Fly"
                               << "yellow" << all << QStringList();
    // Level 5 is below a warning, so the status stays green although the problem is in the list.
    QTest::newRow("a notice") << QList<QPair<uint32_t, uint8_t>> { { noticeCheck, 5 } } << 0b111u << "Ready To Fly"
                              << "green" << all << QStringList();
    // 0b110 lacks bit 0, the group of the vehicle's mode. Arm goes and the status turns red, while
    // takeoff and mission keep their own bits and stay on offer.
    QTest::newRow("no arming in this mode")
        << QList<QPair<uint32_t, uint8_t>> { { gpsCheck, 3 } } << 0b110u << "Not Ready"
        << "red" << QStringList { QStringLiteral("Takeoff"), QStringLiteral("Start Mission") }
        << QStringList { QStringLiteral("Arm") };
    // 0b011 lacks bit 2, so only the mission goes. The status follows the current mode's group and
    // stays ready and green.
    QTest::newRow("no mission") << QList<QPair<uint32_t, uint8_t>>() << 0b011u << "Ready To Fly"
                                << "green" << QStringList { QStringLiteral("Arm"), QStringLiteral("Takeoff") }
                                << QStringList { QStringLiteral("Start Mission") };
}

// The autopilot's report decides what the tool bar says and which actions the Fly view's tool strip
// offers: arming in the vehicle's mode, takeoff in the takeoff mode's group, a mission in the mission
// mode's group.
void tst_FlyViewEvents::healthReportDecidesReadyAndActions()
{
    using Checks = QList<QPair<uint32_t, uint8_t>>;
    // The alias is needed because the comma inside QPair's brackets would be read as separating
    // the macro's arguments.
    QFETCH(Checks, checks);
    QFETCH(uint32_t, canArm);
    QFETCH(QString, status);
    QFETCH(QString, level);
    QFETCH(QStringList, offered);
    QFETCH(QStringList, notOffered);

    _connection = std::make_unique<VehicleConnection>();
    _connection->vehicle.setMode(1, manualMode);
    _connection->vehicle.parameters().setInt(QStringLiteral("SYS_AUTOSTART"), 4001);
    _connection->vehicle.parameters().setInt(QStringLiteral("SYS_AUTOCONFIG"), 0);
    Vehicle* const vehicle = _connection->connect(QStringLiteral("Health decides link"));
    QVERIFY(vehicle);
    QTRY_COMPARE(vehicle->customMode(), manualMode);
    vehicle->parameterManager()->refreshallParameters(0);
    QTRY_VERIFY_WITH_TIMEOUT(vehicle->parameterManager()->parametersReady(), 10000);
    // Groups 1 and 2 hold PX4's Takeoff (4:2) and Mission (4:4) modes.
    QString groups = QString::fromUtf8(metadata());
    // With the main mode in bits 16 to 23 and the sub mode above it, 4:2 is 4 * 65536 + 2 *
    // 16777216 = 33816576, and 4:4 is 67371008.
    groups.replace(
        QStringLiteral("\"1\": [196608], \"2\": [262144]"), QStringLiteral("\"1\": [33816576], \"2\": [67371008]"));
    // replace() leaves the text alone without complaint when it finds no match, for instance after
    // a change of spacing in metadata(). This makes such a mismatch show.
    QVERIFY(groups != QString::fromUtf8(metadata()));
    vehicle->loadEventsMetadata(1, writeFile(_dir, QStringLiteral("events-groups.json"), groups.toUtf8()));
    for (const SentEvent& event : report(checks, canArm)) {
        _connection->vehicle.events().sendEvent(event.id, event.logLevels, event.arguments);
    }
    HealthAndArmingCheckReport* const healthReport = vehicle->healthAndArmingCheckReport();
    // Waited for first, because in the row without checks the list of problems is empty from the
    // start and its count would say nothing about the report's arrival.
    QTRY_VERIFY(healthReport->supported());
    QTRY_COMPARE(healthReport->problemsForCurrentMode()->count(), int(checks.count()));

    QObject* const text = find(QStringLiteral("mainStatusText"));
    QVERIFY(text);
    QTRY_COMPARE(text->property("text").toString(), status);
    QCOMPARE(find(QStringLiteral("mainStatusIndicator"))->property("statusLevel").toString(), level);

    // The strip's buttons as the operator reads them.
    const auto shown = [this](const QString& label) {
        // The strip is looked up last, so only visible texts with the right label cost a second
        // search. The restriction matters because the same word may be shown elsewhere in the
        // window.
        return FlyViewTest::findIf(_app.window, [this, &label](QObject* object) {
            auto* const item = qobject_cast<QQuickItem*>(object);
            return item && item->inherits("QQuickText") && item->isVisible()
                && item->property("text").toString() == label && inside(find(QStringLiteral("flyViewToolStrip")), item);
        }) != nullptr;
    };
    for (const QString& label : offered) {
        QTRY_VERIFY2(shown(label), qPrintable(label));
    }
    for (const QString& label : notOffered) {
        // Also repeated, since a button may need a moment to disappear after the report.
        QTRY_VERIFY2(!shown(label), qPrintable(label));
    }
    // The row's name goes into that of the picture, so the rows do not share one.
    QVERIFY(FlyViewTest::shoot(_app.window, QStringLiteral("health-decides-") + QTest::currentDataTag()));
}

void tst_FlyViewEvents::headingToNextWaypointFollowsCurrentItem()
{
    const QGeoCoordinate origin(47.3977, 8.5456);
    // Distances are in metres and azimuths in degrees clockwise from north, which puts the two
    // waypoints about a right angle apart; a heading to the wrong one is far outside the tolerance
    // below.
    const QGeoCoordinate east = origin.atDistanceAndAzimuth(200, 90);
    const QGeoCoordinate north = origin.atDistanceAndAzimuth(300, 0);
    _connection = std::make_unique<VehicleConnection>();
    // The places in this list are the numbers the vehicle sends: 0 is the item without a position,
    // 1 lies east and 2 north.
    _connection->vehicle.mission().items(0) = { FlyViewTest::planItem(22, QGeoCoordinate(0, 0)),
        FlyViewTest::planItem(16, east), FlyViewTest::planItem(16, north) };
    Vehicle* const vehicle = _connection->connect(QStringLiteral("Mission link"));
    QVERIFY(vehicle);
    _connection->fly(origin.latitude(), origin.longitude());
    // The bearings below start from the vehicle's reported position, so it has to be there first.
    QTRY_VERIFY(vehicle->coordinate().isValid());
    QVERIFY(FlyViewTest::loadPlans(vehicle));

    // PX4 numbers its items from 1 (no home item); the heading points at the item named.
    _connection->vehicle.send(mavlink_pack_mission_current, uint16_t(1), uint16_t(3), uint8_t(3), uint8_t(1),
        uint32_t(0), uint32_t(0), uint32_t(0));
    // The vehicle names item 1, the eastern one, and the index reads 2: one more than the number
    // sent, as the home item is counted in front.
    QTRY_COMPARE(vehicle->missionItemIndex()->rawValue().toInt(), 2);
    // Read once without waiting, so the heading has to be up to date by the time the index
    // changes. The expected bearing is worked out from the vehicle's own coordinate, and half a
    // degree leaves room for rounding.
    QVERIFY(std::abs(vehicle->headingToNextWP()->rawValue().toDouble() - vehicle->coordinate().azimuthTo(east)) < 0.5);

    _connection->vehicle.send(mavlink_pack_mission_current, uint16_t(2), uint16_t(3), uint8_t(3), uint8_t(1),
        uint32_t(0), uint32_t(0), uint32_t(0));
    QTRY_COMPARE(vehicle->missionItemIndex()->rawValue().toInt(), 3);
    QVERIFY(std::abs(vehicle->headingToNextWP()->rawValue().toDouble() - vehicle->coordinate().azimuthTo(north)) < 0.5);

    // An item without a position has no heading.
    _connection->vehicle.send(mavlink_pack_mission_current, uint16_t(0), uint16_t(3), uint8_t(3), uint8_t(1),
        uint32_t(0), uint32_t(0), uint32_t(0));
    QTRY_COMPARE(vehicle->missionItemIndex()->rawValue().toInt(), 1);
    // NaN stands for "no heading" and is not equal to itself, so it takes std::isnan() and not a
    // comparison. It also shows that the northern heading from the step before has been dropped.
    QVERIFY(std::isnan(vehicle->headingToNextWP()->rawValue().toDouble()));
}

// This form of the macro creates no application object; the test brings its own through _app.
QTEST_APPLESS_MAIN(tst_FlyViewEvents)
#include "tst_FlyViewEvents.moc"
