// The Fly view as an operator drives it, by mouse on the window's own items against scripted
// vehicles over UDP: the tool strip's guided actions through the slide to confirm, the altitude
// slider's starting value, a go-to from a click on the map, a refused command, the tool bar's
// flight mode, message and vehicle drop-downs.

#include "BatteryIndicatorSettings.h"
#include "FlyViewTestSupport.h"
#include "UDPConfiguration.h"
#include "VehicleTerrainAltitude.h"
#include "VideoManager.h"
#include "msgs/set_mode.h"
#include "msgs/statustext.h"

using FlyViewTest::VehicleConnection;

namespace {

// Whether the object lies below the ancestor, through its items' parents or its objects' (a popup's
// contents hang from the overlay as items and from the popup as objects).
bool inside(QObject* ancestor, QObject* object)
{
    // Walks upwards breadth first along both parent links. An item's object parent and item parent
    // are often the same object, so the seen set keeps each one from being expanded twice and ends
    // the walk even if the links loop.
    QList<QObject*> pending { object };
    QSet<QObject*> seen;
    while (!pending.isEmpty()) {
        QObject* const at = pending.takeFirst();
        // The parent of a topmost object is null, so nulls are dropped here and need no test when
        // queued. This comes before the comparison, so a null ancestor gives false; an object
        // counts as inside itself.
        if (!at || seen.contains(at)) {
            continue;
        }
        if (at == ancestor) {
            return true;
        }
        seen.insert(at);
        pending << at->parent();
        if (auto* const item = qobject_cast<QQuickItem*>(at)) {
            pending << item->parentItem();
        }
    }
    return false;
}

} // namespace

// The window and the tile server live for the whole run, the simulated vehicles for one test. A
// test connects its vehicles itself, and cleanup() drops them and waits until the application has
// none left, so each test starts without a vehicle but with the settings the earlier tests left
// behind.
class tst_FlyViewOperator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    // Qt Test calls init() and cleanup() around every test function, and around each data row of
    // the ones with a _data slot, while initTestCase() and cleanupTestCase() run once.
    void init();
    void cleanup();

    void connectFromLinkStatus();
    void toolStripActions_data();
    void toolStripActions();
    void altitudeSliderStartsAtTheVehiclesAltitude();
    void goToFromMapClick();
    void refusedCommandShownAsFailure();
    void actionGoneWhileConfirmingIsDropped();
    void flightModeChosenFromDropDown();
    void messagesDropDownMarksRead();
    void criticalTextsWaitForTheOpenPopup_data();
    void criticalTextsWaitForTheOpenPopup();
    void vehicleChosenFromSelector();
    // Qt Test runs the slots in the order they are declared. This one expects the thresholds as
    // they were loaded at start, so it has to stay ahead of batteryThresholdShowsWhatIsKept(),
    // which writes them too.
    void loadedBatteryThresholdsEdited();
    void batteryThresholdShowsWhatIsKept();
    void telemetryBarCellEdited();
    void groundStationOnTheMaps();
    void missingParametersMessageWaitsForOk();

private:
    QObject* find(const QString& name) const { return FlyViewTest::find(_app.window, name); }
    QQuickItem* item(const QString& name) const { return FlyViewTest::findItem(_app.window, name); }
    QObject* guided() const { return find(QStringLiteral("guidedActionsController")); }
    // Clicks the middle of the item. As in the other helpers, a failed QVERIFY returns from the
    // helper alone: the failure is recorded, but the calling test carries on with its next
    // statement.
    void click(QQuickItem* target, Qt::MouseButton button = Qt::LeftButton) const;
    // The visible tool strip button whose text reads so, or null.
    QQuickItem* toolButton(const QString& text) const;
    // Drags the confirmation's handle to the end of its track, as a hand does.
    void slideToConfirm() const;
    // An opened popup whose text contains the words.
    bool popupShows(const QString& words) const;
    // Gives null when no vehicle appeared, so callers check the result. System 1 is kept in
    // _connection and any other id in _second; connecting again for the same slot destroys the
    // connection that was there.
    Vehicle* connectPx4(uint8_t systemId = 1);
    void fly(VehicleConnection& connection, Vehicle* vehicle);
    // Reads the first vehicle's log only, so connectPx4() must have been called with id 1 before.
    // What a vehicle in _second receives does not show up here.
    QList<int> actionCommands() const;
    // Replaces the text of the field, as typed, and ends the edit with Return.
    void typeInto(QQuickItem* field, const QString& text) const;

    FlyViewTest::App _app;
    FlyViewTest::TileServer _tiles;
    // The vehicle with system id 1, the one fly() and actionCommands() are used with. Null between
    // tests.
    std::unique_ptr<VehicleConnection> _connection;
    // Filled only by a test that connects a second system id, such as vehicleChosenFromSelector();
    // null otherwise.
    std::unique_ptr<VehicleConnection> _second;
};

void tst_FlyViewOperator::initTestCase()
{
    // Switched off ahead of the boot, so that it already holds when the window comes up and for
    // every vehicle connected later.
    VehicleTerrainAltitude::setTerrainServiceEnabled(false);
    // Out of the battery thresholds' rules, as an older version or a hand edit may leave it.
    _app.storedSettings.insert(QStringLiteral("BatteryIndicator/threshold1"), 10);
    QVERIFY(FlyViewTest::bootShown(_app, _tiles, QSize(1280, 800)));
}

void tst_FlyViewOperator::cleanupTestCase()
{
    // The vehicles go before the application is shut down, so no connection outlives the
    // application it talks to.
    _second.reset();
    _connection.reset();
    _app.shutDown();
}

void tst_FlyViewOperator::init()
{
    failOnUnexpectedWarnings();
    // groundStationOnTheMaps() switches to the Plan view and could fail before it switches back.
    // Setting the view here keeps such a failure from spreading to the tests after it.
    _app.window->setProperty("_currentView", QStringLiteral("fly"));
}

void tst_FlyViewOperator::cleanup()
{
    // Qt Test calls this after a failed test as well, so it undoes whatever a test may have left
    // half done: full screen video, a confirmation still waiting, an open popup. The vehicles go
    // last, once nothing on screen is asking about them.
    VideoManager::instance()->setFullScreen(false);
    QMetaObject::invokeMethod(guided(), "cancel");
    FlyViewTest::closePopups(_app.window);
    _second.reset();
    _connection.reset();
    // Most tests use system id 1 again. Without this wait the next one could pick up the vehicle
    // that is still being removed instead of its own.
    QVERIFY(FlyViewTest::waitForNoVehicles());
}

void tst_FlyViewOperator::click(QQuickItem* target, Qt::MouseButton button) const
{
    QVERIFY(target);
    FlyViewTest::settle(_app.window);
    // Worked out after the window has settled, since an item still moving would be clicked where
    // it used to be. An item of 80 by 40 whose corner is at (100, 10) in the scene is clicked at
    // (140, 30).
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(_app.window, button, Qt::NoModifier, centre.toPoint());
}

QQuickItem* tst_FlyViewOperator::toolButton(const QString& text) const
{
    QQuickItem* const strip = item(QStringLiteral("flyViewToolStrip"));
    if (!strip) {
        return nullptr;
    }
    QList<QQuickItem*> pending { strip };
    while (!pending.isEmpty()) {
        QQuickItem* const candidate = pending.takeFirst();
        // What is matched, and returned, is the text item within the button, so a click on its
        // centre lands on the button around it. The text must be equal, not just contained.
        // isVisible() also takes the parents into account, so the label of a hidden button is
        // passed over.
        if (candidate->inherits("QQuickText") && candidate->property("text").toString() == text
            && candidate->isVisible()) {
            return candidate;
        }
        pending += candidate->childItems();
    }
    return nullptr;
}

void tst_FlyViewOperator::slideToConfirm() const
{
    QQuickItem* const handle = item(QStringLiteral("slideHandle"));
    QQuickItem* const track = item(QStringLiteral("guidedSlideToConfirm"));
    QVERIFY(handle && track);
    QTRY_VERIFY(handle->isVisible());
    // Before the layout has run the track may have no width, and the drag below, which is as long
    // as the track, would go nowhere.
    QTRY_VERIFY(track->width() > handle->width() * 2);
    FlyViewTest::settle(_app.window);
    const QPoint start = handle->mapToScene(QPointF(handle->width() / 2, handle->height() / 2)).toPoint();
    // A full track width from the handle's middle, which is more than the handle can travel. With
    // a track of 300 and a handle of 40 there is room for 260, and the pointer moves 300, so the
    // handle is sure to be pushed to its end.
    const QPoint end = start + QPoint(int(track->width()), 0);
    // Sends the event straight to the window and returns once it is handled. Qt tells the button
    // that caused the event from those held during it: a move has no cause but the left button
    // held, a release names the left button with none held any more.
    auto send = [this](QEvent::Type type, const QPoint& at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(at), _app.window->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(_app.window, &event);
    };
    send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    // Ten moves rather than one jump, so that the drag is seen under way as with a real hand.
    // Multiplying before dividing makes the last step land exactly on the end: for 300 pixels the
    // steps are 30, 60 and so on up to 300.
    for (int step = 1; step <= 10; step++) {
        send(QEvent::MouseMove, start + (end - start) * step / 10, Qt::NoButton, Qt::LeftButton);
    }
    send(QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton);
}

bool tst_FlyViewOperator::popupShows(const QString& words) const
{
    // An object without a text property yields an empty string here and so never matches, as long
    // as the words are not empty themselves.
    return FlyViewTest::findIf(_app.window, [&words](QObject* object) {
        return object->inherits("QQuickPopup") && object->property("opened").toBool()
            && object->property("text").toString().contains(words);
    }) != nullptr;
}

Vehicle* tst_FlyViewOperator::connectPx4(uint8_t systemId)
{
    auto& connection = systemId == 1 ? _connection : _second;
    connection = std::make_unique<VehicleConnection>(systemId);
    Vehicle* const vehicle = connection->connect(QStringLiteral("Operator link %1").arg(systemId));
    if (vehicle) {
        // On the ground at a known position: the actions that need one can run.
        connection->sendPosition(47.3977, 8.5456, 0.0);
    }
    return vehicle;
}

void tst_FlyViewOperator::fly(VehicleConnection& connection, Vehicle* vehicle)
{
    // The simulated vehicle's state reaches the application in separate messages, in no order a
    // test should count on. Hence each value is waited for on its own, and callers may rely on all
    // of them afterwards: flying, a home position, 30 above home and a coordinate.
    connection.fly();
    QTRY_VERIFY(vehicle->flying());
    QTRY_VERIFY(vehicle->homePosition().isValid());
    QTRY_COMPARE(vehicle->altitudeRelative()->rawValue().toDouble(), 30.0);
    QTRY_VERIFY(vehicle->coordinate().isValid());
}

void tst_FlyViewOperator::typeInto(QQuickItem* field, const QString& text) const
{
    click(field);
    QTRY_VERIFY(field->hasActiveFocus());
    // The old text is selected and deleted first, or the new digits would be added to it: 45 typed
    // behind 17 would be read as 1745. With an empty text the field is simply left empty when
    // Return is pressed.
    QTest::keyClick(_app.window, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(_app.window, Qt::Key_Delete);
    for (const QChar character : text) {
        // toLatin1() turns a character outside Latin-1 into 0, so the text has to stay within that
        // set; the tests type digits and plain letters.
        QTest::keyClick(_app.window, character.toLatin1());
    }
    QTest::keyClick(_app.window, Qt::Key_Return);
}

QList<int> tst_FlyViewOperator::actionCommands() const
{
    QList<int> commands;
    // The order of arrival is kept, because callers compare whole lists: a takeoff must read 22,
    // then 400. Any command not filtered out below makes such a comparison fail, a repeated one
    // included.
    for (const TestVehicleCommands::Command& command : _connection->vehicle.commands().received()) {
        // Not the vehicle's own set-up requests (message intervals, message and capability requests).
        if (command.command != 511 && command.command != 512 && command.command != 520) {
            commands << int(command.command);
        }
    }
    return commands;
}

void tst_FlyViewOperator::connectFromLinkStatus()
{
    // A saved link to the vehicle, not connected.
    TestVehicle vehicle;
    vehicle.setAutopilot(12);
    vehicle.setVehicleType(2);
    QVERIFY(vehicle.start());
    QUdpSocket probe;
    QVERIFY(probe.bind(QHostAddress::LocalHost, 0));
    // Binding to port 0 lets the system pick a free port. The number is read before close(), which
    // clears it, and the socket is closed so that the link can bind the same port itself.
    const quint16 localPort = probe.localPort();
    probe.close();
    auto* const config = new UDPConfiguration(QStringLiteral("Saved vehicle link"));
    // The two ends point at each other: the link listens on localPort and sends to the vehicle's
    // port, and the vehicle sends to localPort. With either half missing, nothing would come
    // through in that direction.
    config->setLocalPort(localPort);
    config->addHost(QStringLiteral("127.0.0.1"), vehicle.port());
    LinkManager* const links = LinkManager::instance();
    const SharedLinkConfigurationPtr saved = links->addConfiguration(config);
    vehicle.setTarget(QHostAddress::LocalHost, localPort);

    QQuickItem* const status = item(QStringLiteral("linkStatus"));
    QTRY_VERIFY(status->isVisible());
    click(status);
    QObject* const popup = find(QStringLiteral("offlinePopup"));
    QTRY_VERIFY(popup->property("opened").toBool());
    QQuickItem* const choice = item(QStringLiteral("offlineLink_Saved vehicle link"));
    QVERIFY(choice);
    QTRY_VERIFY(choice->isVisible() && choice->isEnabled());
    click(choice);
    QTRY_VERIFY(!popup->property("opened").toBool());
    QTRY_VERIFY(saved->link() && saved->link()->isConnected());
    // The vehicle stays silent until the link is up, so the active vehicle that appears can only
    // have come through the link picked in the popup.
    vehicle.startHeartbeats(200);
    QTRY_VERIFY_WITH_TIMEOUT(MultiVehicleManager::instance()->activeVehicle(), 5000);
    QTRY_VERIFY(!status->isVisible());
    QTRY_VERIFY(item(QStringLiteral("mainStatusIndicator"))->isVisible());

    // This vehicle and link are local to the test and unknown to cleanup(), which resets only the
    // two connection members. They are taken down here so that its wait for no vehicles can end
    // and the saved link is not offered in later tests.
    vehicle.stopHeartbeats();
    saved->link()->disconnect();
    links->removeConfiguration(saved.get());
}

void tst_FlyViewOperator::toolStripActions_data()
{
    QTest::addColumn<bool>("flying");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QList<int>>("commands"); // what the vehicle receives, in order
    QTest::addColumn<QString>("status"); // the main status once done, empty when it stays
    QTest::addColumn<QString>("mode"); // the flight mode indicator's text once done, empty when it stays

    QTest::newRow("arm") << false << "Arm" << QList<int> { 400 } << "Armed" << "";
    QTest::newRow("takeoff") << false << "Takeoff" << QList<int> { 22, 400 } << "Armed" << "";
    // Land and Return expect an empty command list: they show as a change of flight mode, which
    // does not travel as a command. Takeoff has two entries as the vehicle is first told to take
    // off and then to arm.
    QTest::newRow("land") << true << "Land" << QList<int> {} << "" << "Land";
    QTest::newRow("return") << true << "Return" << QList<int> {} << "" << "Return";
    QTest::newRow("pause") << true << "Pause" << QList<int> { 192 } << "" << "";
}

void tst_FlyViewOperator::toolStripActions()
{
    QFETCH(bool, flying);
    QFETCH(QString, button);
    QFETCH(QList<int>, commands);
    QFETCH(QString, status);
    QFETCH(QString, mode);

    Vehicle* const vehicle = connectPx4();
    QVERIFY(vehicle);
    // The position sent by connectPx4() arrives some time after that call returns, and the
    // altitude is not a number until then. The actions that need a position must not be started
    // earlier.
    QTRY_VERIFY(!std::isnan(vehicle->altitudeAMSL()->rawValue().toDouble()));
    if (flying) {
        fly(*_connection, vehicle);
    }
    // Cleared only now, after connecting and taking off, so that the lists hold just what the
    // click and the slide bring about.
    _connection->vehicle.commands().reset();
    _connection->vehicle.clearReceived();

    QTRY_VERIFY(toolButton(button));
    click(toolButton(button));
    QQuickItem* const confirm = item(QStringLiteral("guidedActionConfirm"));
    QTRY_VERIFY(confirm->isVisible());
    QCOMPARE(item(QStringLiteral("guidedActionTitle"))->property("text").toString(), button);
    // Opening the confirmation must not send anything by itself; only the completed slide may.
    QCOMPARE(actionCommands().count(), 0);
    slideToConfirm();
    QTRY_VERIFY(!confirm->isVisible());
    // The wait ends as soon as the lists are equal. For Land and Return, where none is expected,
    // that is at once, and the mode text below is what decides those rows. Takeoff needs the
    // longer limit, as its second command follows the first.
    QTRY_COMPARE_WITH_TIMEOUT(actionCommands(), commands, 8000);
    if (!status.isEmpty()) {
        QTRY_COMPARE(find(QStringLiteral("mainStatusIndicator"))->property("statusText").toString(), status);
    }
    if (!mode.isEmpty()) {
        QTRY_COMPARE(find(QStringLiteral("flightModeIndicator"))->property("text").toString(), mode);
    }
}

void tst_FlyViewOperator::altitudeSliderStartsAtTheVehiclesAltitude()
{
    Vehicle* const vehicle = connectPx4();
    QVERIFY(vehicle);
    fly(*_connection, vehicle);
    // Taken before the command is sent: the slider counts from home, while the command is compared
    // with an altitude that includes home's own.
    const double home = vehicle->homePosition().altitude();
    _connection->vehicle.commands().reset();

    // The slider offers the altitude the vehicle flies at; confirmed untouched, it changes nothing.
    QTRY_VERIFY(toolButton(QStringLiteral("Altitude")));
    click(toolButton(QStringLiteral("Altitude")));
    QQuickItem* const slider = item(QStringLiteral("guidedActionSlider"));
    QTRY_VERIFY(slider && slider->isVisible());
    QCOMPARE(slider->property("value").toDouble(), 30.0);
    QVERIFY(FlyViewTest::shoot(_app.window, QStringLiteral("flyview-change-altitude")));
    slideToConfirm();
    QTRY_COMPARE(actionCommands(), QList<int> { 192 });
    // Index 6 is the command's seventh parameter, the altitude. With home at 400, the slider's 30
    // has to arrive as 430; a plain 30 would mean that the home altitude was left out.
    QCOMPARE(double(_connection->vehicle.commands().received().last().params[6]), home + 30.0);

    // Asked again once the vehicle has climbed: where it is now.
    _connection->sendPosition(47.3977, 8.5456, 42.0);
    QTRY_COMPARE(vehicle->altitudeRelative()->rawValue().toDouble(), 42.0);
    click(toolButton(QStringLiteral("Altitude")));
    QTRY_VERIFY(slider->isVisible());
    // The second confirmation is left open on purpose of the check alone; cleanup() cancels it.
    QCOMPARE(slider->property("value").toDouble(), 42.0);
}

void tst_FlyViewOperator::goToFromMapClick()
{
    Vehicle* const vehicle = connectPx4();
    QVERIFY(vehicle);
    fly(*_connection, vehicle);
    QQuickItem* const map = item(QStringLiteral("flyViewMap"));
    // The map first has to come to rest on the vehicle. If it were still moving, the coordinate
    // worked out below and the one under the later click would differ.
    QTRY_VERIFY(vehicle->coordinate().distanceTo(map->property("center").value<QGeoCoordinate>()) < 1);
    _connection->vehicle.commands().reset();

    // A point up and to the right of the vehicle, clear of the panels around the map.
    const QPointF local(map->width() / 2 + 120, map->height() / 2 - 60);
    QGeoCoordinate target;
    QVERIFY(QMetaObject::invokeMethod(map, "toCoordinate", Q_RETURN_ARG(QGeoCoordinate, target), Q_ARG(QPointF, local)));
    QVERIFY(target.isValid());
    FlyViewTest::settle(_app.window);
    QTest::mouseClick(_app.window, Qt::LeftButton, Qt::NoModifier, map->mapToScene(local).toPoint());
    QObject* const menu = find(QStringLiteral("mapClickMenu"));
    QTRY_VERIFY(menu->property("opened").toBool());
    click(item(QStringLiteral("mapGotoLocation")));
    QTRY_VERIFY(!menu->property("opened").toBool());
    QTRY_VERIFY(item(QStringLiteral("guidedActionConfirm"))->isVisible());
    // The target is marked on the map while the operator confirms.
    QCOMPARE(find(QStringLiteral("guidedTargetMapItem"))->property("position").value<QGeoCoordinate>(), target);
    slideToConfirm();
    QTRY_COMPARE(actionCommands(), QList<int> { 192 });
    const TestVehicleCommands::Command sent = _connection->vehicle.commands().received().last();
    // The command can arrive in two forms. The integer one holds degrees times 1e7, so 47.3977
    // comes as 473977000; the other holds plain degrees in the fifth and sixth parameters.
    const double latitude = sent.commandInt ? sent.x / 1e7 : double(sent.params[4]);
    const double longitude = sent.commandInt ? sent.y / 1e7 : double(sent.params[5]);
    // Half a metre leaves room for the plain form, whose parameters are single precision: near 47
    // degrees neighbouring values are about 0.4 m apart, so rounding alone can shift the latitude
    // by some 0.2 m.
    QVERIFY2(QGeoCoordinate(latitude, longitude).distanceTo(target) < 0.5,
        qPrintable(QStringLiteral("%1 %2").arg(latitude, 0, 'f', 7).arg(longitude, 0, 'f', 7)));
}

void tst_FlyViewOperator::refusedCommandShownAsFailure()
{
    Vehicle* const vehicle = connectPx4();
    QVERIFY(vehicle);
    // Set before the click, so that the very first arm command is already answered with the
    // refusal.
    _connection->vehicle.commands().setResult(400, 2); // MAV_RESULT_DENIED
    QTRY_VERIFY(toolButton(QStringLiteral("Arm")));
    click(toolButton(QStringLiteral("Arm")));
    slideToConfirm();
    QTRY_COMPARE(_connection->vehicle.commands().receivedCount(400), 1);
    QTRY_VERIFY(popupShows(QStringLiteral("command denied")));
    // Looked at only once the popup is up, when the refusal has reached the application. Any
    // earlier, the vehicle would be disarmed simply because nothing had happened yet.
    QVERIFY(!vehicle->armed());
    QVERIFY(find(QStringLiteral("mainStatusIndicator"))->property("statusText").toString() != QLatin1String("Armed"));
    // Still offered, to try again.
    QVERIFY(toolButton(QStringLiteral("Arm")));
}

void tst_FlyViewOperator::actionGoneWhileConfirmingIsDropped()
{
    Vehicle* const vehicle = connectPx4();
    QVERIFY(vehicle);
    fly(*_connection, vehicle);
    QTRY_VERIFY(toolButton(QStringLiteral("Land")));
    click(toolButton(QStringLiteral("Land")));
    QQuickItem* const confirm = item(QStringLiteral("guidedActionConfirm"));
    QTRY_VERIFY(confirm->isVisible());

    // Landed and disarmed by the pilot's own hand while the confirmation is up: a slide would do
    // nothing, so nothing is left asking for one.
    _connection->vehicle.setMode(uint8_t(_connection->vehicle.baseMode() & ~128), _connection->vehicle.customMode());
    _connection->vehicle.sendHeartbeat();
    // The heartbeat carries the armed flag but not whether the vehicle is on the ground; that
    // takes this message of its own.
    _connection->vehicle.send(mavlink_pack_extended_sys_state, uint8_t(0), uint8_t(1)); // MAV_LANDED_STATE_ON_GROUND
    QTRY_VERIFY(!vehicle->armed());
    QTRY_VERIFY(!confirm->isVisible());
    // A hidden panel is not enough: the controller must have let go of the action too, or it could
    // still be carried out. 0 stands for none pending.
    QCOMPARE(guided()->property("pendingAction").toInt(), 0);
}

void tst_FlyViewOperator::flightModeChosenFromDropDown()
{
    Vehicle* const vehicle = connectPx4();
    QVERIFY(vehicle);
    QTRY_VERIFY(item(QStringLiteral("flightModeIndicator")));
    QQuickItem* const indicator = item(QStringLiteral("flightModeIndicator"));
    QTRY_VERIFY(indicator->isVisible());
    _connection->vehicle.clearReceived();
    click(indicator);
    QObject* const popup = find(QStringLiteral("flightModePopup"));
    QTRY_VERIFY(popup->property("opened").toBool());
    QTRY_VERIFY(item(QStringLiteral("flightMode_Hold")));
    click(item(QStringLiteral("flightMode_Hold")));
    QTRY_VERIFY(!popup->property("opened").toBool());
    // The mode is set by a message of its own rather than a command, so it is counted among the
    // received messages, which were cleared before the click.
    QTRY_COMPARE(_connection->vehicle.receivedCount(MAVLINK_MSG_ID_SET_MODE), 1);
    QTRY_COMPARE(indicator->property("text").toString(), QStringLiteral("Hold"));
}

void tst_FlyViewOperator::criticalTextsWaitForTheOpenPopup_data()
{
    QTest::addColumn<bool>("fullScreen");
    QTest::newRow("popup open") << false;
    QTest::newRow("video full screen") << true;
}

// A critical text that arrives while its popup shows joins it, and one that arrives while the video
// fills the window opens nothing over it; the message indicator drops down its list once the popup
// is closed (here by a press beside it) or the video leaves full screen.
void tst_FlyViewOperator::criticalTextsWaitForTheOpenPopup()
{
    QFETCH(bool, fullScreen);
    QVERIFY(connectPx4());
    QTRY_VERIFY(item(QStringLiteral("messageIndicator")));
    QQuickItem* const indicator = item(QStringLiteral("messageIndicator"));
    QObject* const critical = find(QStringLiteral("criticalVehicleMessagePopup"));
    QObject* const list = find(QStringLiteral("messagePopup"));
    QVERIFY(critical && list);
    const auto sendCritical = [this](const char* text) {
        // The last two arguments, id and chunk number, are 0 because the text fits in one message;
        // longer texts are split and joined by a shared id.
        _connection->vehicle.send(mavlink_pack_statustext, uint8_t(2), text, uint16_t(0), uint8_t(0));
    };

    if (fullScreen) {
        VideoManager::instance()->setFullScreen(true);
    } else {
        sendCritical("First critical text");
        QTRY_VERIFY(critical->property("opened").toBool());
        QTRY_COMPARE(indicator->property("unreadCount").toInt(), 1);
    }
    sendCritical("Second critical text");
    // Only the popup row has sent a first text, hence 1 or 2. The count also proves that the text
    // has been taken in, without which the checks below that nothing opened would pass too early.
    QTRY_COMPARE(indicator->property("unreadCount").toInt(), fullScreen ? 1 : 2);
    FlyViewTest::settle(_app.window);
    QCOMPARE(critical->property("opened").toBool(), !fullScreen);
    // The open popup takes the text as a line of its own; none opens over the video.
    if (!fullScreen) {
        QVERIFY(critical->property("text").toString().endsWith(QStringLiteral("\nSecond critical text")));
    }
    // Searches every popup in the window, not just the critical one, so a text shown over the
    // video by some other popup would be caught as well.
    QCOMPARE(FlyViewTest::findIf(_app.window, [](QObject* object) {
        return object->inherits("QQuickPopup") && object->property("opened").toBool()
            && object->property("text").toString().contains(QLatin1String("Second critical text"));
    }) != nullptr, !fullScreen);
    QVERIFY(!list->property("opened").toBool());
    QVERIFY(FlyViewTest::shoot(
        _app.window, fullScreen ? QStringLiteral("critical-full-screen") : QStringLiteral("critical-popup-open")));

    if (fullScreen) {
        VideoManager::instance()->setFullScreen(false);
    } else {
        // A press beside it, on the map, closes it.
        QTest::mouseClick(_app.window, Qt::LeftButton, Qt::NoModifier,
            QPoint(_app.window->width() / 3, _app.window->height() * 2 / 3));
        QTRY_VERIFY(!critical->property("opened").toBool());
    }
    QTRY_VERIFY(list->property("opened").toBool());
    QVERIFY(find(QStringLiteral("messageText")));
    QVERIFY(find(QStringLiteral("messageText"))
                ->property("text")
                .toString()
                .contains(QStringLiteral("Second critical text")));
    QVERIFY(FlyViewTest::shoot(_app.window,
        fullScreen ? QStringLiteral("critical-list-after-full-screen") : QStringLiteral("critical-list-after-popup")));
}

void tst_FlyViewOperator::messagesDropDownMarksRead()
{
    Vehicle* const vehicle = connectPx4();
    QVERIFY(vehicle);
    QTRY_VERIFY(item(QStringLiteral("messageIndicator")));
    QQuickItem* const indicator = item(QStringLiteral("messageIndicator"));
    _connection->vehicle.send(mavlink_pack_statustext, uint8_t(4), "Operator warning text", uint16_t(0), uint8_t(0));
    QTRY_COMPARE(indicator->property("unreadCount").toInt(), 1);
    QTRY_VERIFY(indicator->isVisible());
    click(indicator);
    QObject* const popup = find(QStringLiteral("messagePopup"));
    QTRY_VERIFY(popup->property("opened").toBool());
    QTRY_VERIFY(find(QStringLiteral("messageText"))->property("text").toString().contains(QLatin1String("Operator warning text")));
    // Closed by a click elsewhere, on the map: read.
    QTest::mouseClick(_app.window, Qt::LeftButton, Qt::NoModifier,
        QPoint(_app.window->width() / 2, _app.window->height() / 2 + 100));
    QTRY_VERIFY(!popup->property("opened").toBool());
    QTRY_COMPARE(indicator->property("unreadCount").toInt(), 0);
    // The texts stay listed.
    QVERIFY(vehicle->formattedMessages().contains(QLatin1String("Operator warning text")));
}

void tst_FlyViewOperator::vehicleChosenFromSelector()
{
    // The order matters: the first vehicle becomes the active one and stays so when the second
    // connects, which leaves the second to be chosen by hand.
    QVERIFY(connectPx4(1));
    Vehicle* const other = connectPx4(2);
    QVERIFY(other);
    QTRY_VERIFY(item(QStringLiteral("multiVehicleSelector")) && item(QStringLiteral("multiVehicleSelector"))->isVisible());
    QQuickItem* const selector = item(QStringLiteral("multiVehicleSelector"));
    QVERIFY(MultiVehicleManager::instance()->activeVehicle() != other);
    click(selector);
    QObject* const popup = find(QStringLiteral("vehicleSelectorPopup"));
    QTRY_VERIFY(popup->property("opened").toBool());
    QTRY_VERIFY(item(QStringLiteral("vehicleChoice_2")));
    click(item(QStringLiteral("vehicleChoice_2")));
    QTRY_COMPARE(MultiVehicleManager::instance()->activeVehicle(), other);
    QTRY_VERIFY(!popup->property("opened").toBool());
    QTRY_COMPARE(selector->property("text").toString(), QStringLiteral("Vehicle 2"));
    // The guided actions follow: the strip offers the new vehicle's.
    QTRY_COMPARE(guided()->property("vehicle").value<QObject*>(), static_cast<QObject*>(other));
}

// The settings file held threshold1 10 (see initTestCase): the drop-down shows the pair brought into
// the rules, an edit of Threshold 2 ends (it overflowed the stack before), and a field left empty or
// holding no number keeps its threshold.
void tst_FlyViewOperator::loadedBatteryThresholdsEdited()
{
    BatteryIndicatorSettings* const settings = SettingsManager::instance()->batteryIndicatorSettings();
    QVERIFY(connectPx4());
    QTRY_VERIFY(item(QStringLiteral("batteryIndicator")) && item(QStringLiteral("batteryIndicator"))->isVisible());
    click(item(QStringLiteral("batteryIndicator")));
    QObject* const popup = find(QStringLiteral("batteryPopup"));
    QTRY_VERIFY(popup->property("opened").toBool());
    QQuickItem* const field1 = item(QStringLiteral("batteryThreshold1"));
    QQuickItem* const field2 = item(QStringLiteral("batteryThreshold2"));
    QVERIFY(field1 && field2);
    QCOMPARE(field1->property("text").toString(), QStringLiteral("17"));
    QCOMPARE(field2->property("text").toString(), QStringLiteral("16"));

    // 50 is not below the first threshold, 17, so the field must fall back to 16. Once the first
    // has been raised to 45, a second threshold of 30 is accepted, which is why field1 is edited
    // in between.
    typeInto(field2, QStringLiteral("50"));
    QTRY_COMPARE(field2->property("text").toString(), QStringLiteral("16"));
    QCOMPARE(settings->threshold1()->rawValue().toInt(), 17);
    typeInto(field1, QStringLiteral("45"));
    QTRY_COMPARE(settings->threshold1()->rawValue().toInt(), 45);
    typeInto(field2, QStringLiteral("30"));
    QTRY_COMPARE(settings->threshold2()->rawValue().toInt(), 30);
    QVERIFY(FlyViewTest::shoot(_app.window, QStringLiteral("battery-thresholds")));

    for (QQuickItem* const field : { field1, field2 }) {
        const QString kept = field == field1 ? QStringLiteral("45") : QStringLiteral("30");
        for (const QString& typed : { QString(), QStringLiteral("abc") }) {
            typeInto(field, typed);
            QTRY_COMPARE(field->property("text").toString(), kept);
            // Both are checked whichever field was edited, since bringing one threshold into the
            // rules could move the other.
            QCOMPARE(settings->threshold1()->rawValue().toInt(), 45);
            QCOMPARE(settings->threshold2()->rawValue().toInt(), 30);
        }
    }
    // The higher one first: with 45 still in force, a second threshold of 60 would be above the
    // first. The next battery test starts from this pair.
    settings->setThreshold1(80);
    settings->setThreshold2(60);
}

void tst_FlyViewOperator::batteryThresholdShowsWhatIsKept()
{
    BatteryIndicatorSettings* const settings = SettingsManager::instance()->batteryIndicatorSettings();
    QVERIFY(connectPx4());
    QTRY_VERIFY(item(QStringLiteral("batteryIndicator")) && item(QStringLiteral("batteryIndicator"))->isVisible());
    click(item(QStringLiteral("batteryIndicator")));
    QObject* const popup = find(QStringLiteral("batteryPopup"));
    QTRY_VERIFY(popup->property("opened").toBool());
    QQuickItem* const field = item(QStringLiteral("batteryThreshold1"));
    QVERIFY(field);

    // Out of range: the field shows the value kept, not the one typed, also when the kept one does
    // not change.
    for (int attempt = 0; attempt < 2; attempt++) {
        // The first 5 may change the stored threshold, and that change alone could refresh the
        // field. The second time the stored value is already what the rules make of 5, so the
        // field has to be put right without any change to prompt it.
        typeInto(field, QStringLiteral("5"));
        QTRY_VERIFY(settings->threshold1()->rawValue().toInt() > settings->threshold2()->rawValue().toInt());
        QTRY_COMPARE(field->property("text").toString(), settings->threshold1()->rawValue().toString());
    }
    typeInto(field, QStringLiteral("85"));
    QTRY_COMPARE(settings->threshold1()->rawValue().toInt(), 85);
    QCOMPARE(field->property("text").toString(), QStringLiteral("85"));
    settings->threshold1()->setRawValue(80);
    settings->threshold2()->setRawValue(60);
}

void tst_FlyViewOperator::telemetryBarCellEdited()
{
    QVERIFY(connectPx4());
    QQuickItem* const bar = item(QStringLiteral("telemetryBar"));
    QTRY_VERIFY(bar->isVisible());
    QQuickItem* const lock = item(QStringLiteral("telemetryBarLock"));
    QVERIFY(lock && !lock->isVisible());
    QQuickItem* const cell = item(QStringLiteral("instrumentValueCell"));
    QVERIFY(cell);
    QObject* const data = cell->property("instrumentValueData").value<QObject*>();
    QVERIFY(data);

    // Locked, a click on a cell opens nothing; a right click unlocks the bar.
    click(cell);
    // Gives an editor opened by mistake the time to appear, so that its absence means something.
    FlyViewTest::settle(_app.window);
    QVERIFY(!find(QStringLiteral("instrumentValueEditor")));
    click(cell, Qt::RightButton);
    QTRY_VERIFY(lock->isVisible());

    click(cell);
    QTRY_VERIFY(find(QStringLiteral("instrumentValueEditor")));
    QObject* const editor = find(QStringLiteral("instrumentValueEditor"));
    QTRY_VERIFY(editor->property("opened").toBool());
    // The cell's own value is offered for editing.
    QQuickItem* const label = item(QStringLiteral("instrumentValueLabel"));
    QVERIFY(label);
    QCOMPARE(label->property("text").toString(), data->property("text").toString());
    // Other buttons in the window may read Close as well, so the one wanted must also lie inside
    // this editor. When none is found the cast gives null, and click() reports it.
    click(qobject_cast<QQuickItem*>(FlyViewTest::findIf(_app.window, [editor](QObject* object) {
        auto* const button = qobject_cast<QQuickItem*>(object);
        return button && button->inherits("QQuickAbstractButton") && button->isVisible()
            && button->property("text").toString() == QLatin1String("Close") && inside(editor, button);
    })));
    // The editor exists only while it is in use, so closing is seen by its absence rather than by
    // a closed state.
    QTRY_VERIFY(!find(QStringLiteral("instrumentValueEditor")));

    // The open lock locks it again.
    click(lock);
    QTRY_VERIFY(!lock->isVisible());
    // Puts the bar back as it was by default, so that later tests do not find anything changed
    // through the editor.
    QVERIFY(QMetaObject::invokeMethod(bar, "resetToDefaults"));
}

// A fix from the station's NMEA receiver shows the "G" marker there on the Fly map, and with nothing
// looked at yet and no plan the Plan view opens at the station.
void tst_FlyViewOperator::groundStationOnTheMaps()
{
    const QGeoCoordinate station(47.3990, 8.5470);
    QVERIFY(FlyViewTest::feedGroundStationFix(station));
    QQuickItem* const marker = item(QStringLiteral("gcsMapItem"));
    QVERIFY(marker);
    QTRY_VERIFY(marker->isVisible());
    QVERIFY(marker->property("coordinate").value<QGeoCoordinate>().distanceTo(station) < 1.0);
    QQuickItem* const flyMap = item(QStringLiteral("flyViewMap"));
    QVERIFY(flyMap);
    flyMap->setProperty("center", QVariant::fromValue(station));
    flyMap->setProperty("zoomLevel", 17.0);
    QVERIFY(FlyViewTest::shoot(_app.window, QStringLiteral("ground-station-fly-map")));

    // Moves the map away from the station again, to a wide view centred on (0, 0), so that the
    // Plan view cannot simply take over the place the Fly map was just showing.
    flyMap->setProperty("center", QVariant::fromValue(QGeoCoordinate(0, 0)));
    flyMap->setProperty("zoomLevel", 2.0);
    QVERIFY(QMetaObject::invokeMethod(_app.window, "showPlanView"));
    QQuickItem* const planMap = item(QStringLiteral("planViewMap"));
    QVERIFY(planMap);
    QTRY_VERIFY(planMap->isVisible());
    QTRY_VERIFY(planMap->property("center").value<QGeoCoordinate>().distanceTo(station) < 1.0);
    QVERIFY(FlyViewTest::shoot(_app.window, QStringLiteral("ground-station-plan-opening")));
    QVERIFY(QMetaObject::invokeMethod(_app.window, "showFlyView"));
    // Back to the coordinates the simulated vehicles use, so the tests that follow do not start
    // from the empty spot set above.
    flyMap->setProperty("center", QVariant::fromValue(QGeoCoordinate(47.3977, 8.5456)));
    flyMap->setProperty("zoomLevel", 16.0);
}

// The missing parameters open a message with OK, over the view, that stays until OK is pressed
// (it was a notice that went by itself after a while).
void tst_FlyViewOperator::missingParametersMessageWaitsForOk()
{
    KVXApplication::noteMissingParameter(1, QStringLiteral("CAL_GYRO0_ID"));
    // Searches afresh on every call, so the same helper can wait for the message to open and later
    // for it to be gone, without holding on to a dialog that may no longer exist.
    const auto message = [this]() -> QObject* {
        return FlyViewTest::findIf(_app.window, [](QObject* object) {
            return object->inherits("QQuickDialog") && object->property("opened").toBool()
                && object->property("text").toString().endsWith(QStringLiteral("Missing params: 1:CAL_GYRO0_ID"));
        });
    };
    QTRY_VERIFY(message());
    QObject* const dialog = message();
    QVERIFY(!find(QStringLiteral("appNotice")) || !find(QStringLiteral("appNotice"))->property("opened").toBool());
    QVERIFY(FlyViewTest::shoot(_app.window, QStringLiteral("missing-parameters-message")));
    QQuickItem* const footer = dialog->property("footer").value<QQuickItem*>();
    QVERIFY(footer);
    QQuickItem* ok = nullptr;
    QList<QQuickItem*> pending { footer };
    while (!pending.isEmpty() && !ok) {
        QQuickItem* const at = pending.takeFirst();
        // Stays null for any other item, which keeps the loop going; a match ends it. The search
        // starts at the dialog's footer, so an OK button elsewhere in the window is never taken.
        ok = at->objectName() == QStringLiteral("dialogButton_OK") ? at : nullptr;
        pending += at->childItems();
    }
    QVERIFY(ok);
    click(ok);
    QTRY_VERIFY(!message());
}

// This form of main creates no application object. There can be only one in a process, and it
// comes with the booting of _app in initTestCase(), so nothing in this class may need it before
// then.
QTEST_APPLESS_MAIN(tst_FlyViewOperator)
#include "tst_FlyViewOperator.moc"
