// The simple mission item over the real command metadata: a new item's defaults, command changes,
// the altitude modes and their frames with the terrain height under the item, the plan-file and
// waypoint-line forms (frames read back into modes, bad values refused), the raw editor and the
// round trip of every form.
#include "CameraSection.h"
#include "KVXNumericHelpers.h"
#include "MissionItem.h"
#include "PlanItemTestFixture.h"
#include "SimpleMissionItem.h"
#include "SpeedSection.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtTest/QtTest>

using namespace PlanItemTest;

namespace {

const QGeoCoordinate itemPosition(47.1, 8.5);
// Terrain 120.3 and home 400 are far apart, so an altitude of 50 tells by its sum what it was
// measured from: 170.3 above terrain, 450 above home, 50 above sea level.
constexpr double terrainHeight = 120.3;
constexpr double homeAltitude = 400;

// Text that does not parse gives an empty object and no error here, so a slip in it shows up later
// as missing keys.
QJsonObject json(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

} // namespace

// Items are made in the ways the program makes them: new with a command, loaded from a plan object
// or a waypoint line, or built from a vehicle's MissionItem. The tests then compare the friendly
// side, such as altitude, mode and sections, with the raw frame and parameters that are sent. All
// of them use one plan context with a known home and a terrain source that answers with a fixed
// height.
class tst_SimpleMissionItem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void newWaypointDefaults();
    void landCommandClearsAltitudeAndSections();
    void mapCentreHintPlacesNewPosition();
    void altitudeModes_data();
    void altitudeModes();
    void loadAltitudeKeys();
    void loadWithoutAltitudeKeys_data();
    void loadWithoutAltitudeKeys();
    void vehicleItemFrames_data();
    void vehicleItemFrames();
    void loadRefusesBadValues_data();
    void loadRefusesBadValues();
    void loadRefusesAltitudeModeOutOfRange_data();
    void loadRefusesAltitudeModeOutOfRange();
    void rawEditorForced_data();
    void rawEditorForced();
    void rawEditFollowsFriendlyForm_data();
    void rawEditFollowsFriendlyForm();
    void unknownCommand();
    void abbreviationsAndLoiterRadius();
    void altitudeOnlyMoveChangesNothing();
    void choicesRebuiltLeaveItemClean_data();
    void choicesRebuiltLeaveItemClean();
    void roundTrip_data();
    void roundTrip();

private:
    SimpleMissionItem* _newItem(int command = 16);
    SimpleMissionItem* _loadItem(const QJsonObject& object, QString& errorString);

    std::unique_ptr<TestPlanContext> _context;
    // Not owned here; init() points it at a new recorder for each test.
    TerrainRecorder* _terrain = nullptr;
};

void tst_SimpleMissionItem::initTestCase()
{
    PlanItemTest::initProcess(QStringLiteral("TalvenkoSimpleMissionItemTest"));
}

void tst_SimpleMissionItem::init()
{
    // The pattern matches any warning with text, so an unexpected one fails the test. QtTest
    // forgets it after each test, which is why it is set here and not once at the start.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    _terrain = installTerrainRecorder();
    _terrain->heights = [](const QGeoCoordinate&) { return terrainHeight; };
    _context = std::make_unique<TestPlanContext>(autopilotPX4, mavTypeQuadrotor);
    // The home altitude turns a relative altitude into one above sea level; without it the
    // relative row of altitudeModes() could not expect 450.
    _context->setPlannedHomePosition(QGeoCoordinate(47.0, 8.5, homeAltitude));
}

void tst_SimpleMissionItem::cleanup()
{
    _context.reset();
}

SimpleMissionItem* tst_SimpleMissionItem::_newItem(int command)
{
    // The last flag is false for an item made by hand and true where load() will fill it in, as in
    // _loadItem().
    auto* const item = new SimpleMissionItem(_context.get(), false, false);
    item->setCommand(command);
    return item;
}

SimpleMissionItem* tst_SimpleMissionItem::_loadItem(const QJsonObject& object, QString& errorString)
{
    auto* const item = new SimpleMissionItem(_context.get(), false, true);
    // The 4 is the sequence number the loaded item takes. A refused item is deleted here, so
    // callers get either a filled item or null with the reason in errorString.
    if (!item->load(object, 4, errorString)) {
        delete item;
        return nullptr;
    }
    return item;
}

void tst_SimpleMissionItem::newWaypointDefaults()
{
    SimpleMissionItem* const item = _newItem();
    // A reference to the item's own MissionItem, so it shows later changes without being fetched
    // again.
    const MissionItem& missionItem = item->missionItem();
    QCOMPARE(missionItem.command(), 16);
    for (int i = 1; i <= 3; i++) {
        QCOMPARE(missionItem.param(i), 0.0);
    }
    // The yaw's default is the metadata's "unchanged": a new waypoint does not turn the vehicle north.
    QVERIFY(qIsNaN(missionItem.param4()));
    // A new item has no position yet. Latitude and longitude are NaN, not 0, which would be a real
    // place, and that makes coordinate() invalid below.
    QVERIFY(qIsNaN(missionItem.param5()));
    QVERIFY(qIsNaN(missionItem.param6()));
    // In relative mode the altitude passes straight into parameter 7, so both read 50.
    QCOMPARE(missionItem.param7(), 50.0);
    QCOMPARE(item->altitude()->rawValue().toDouble(), 50.0);
    QCOMPARE(missionItem.frame(), 3);
    QCOMPARE(item->altitudeMode(), int(PlanAltitudeMode::Relative));
    // Without section settings the item is a single command, so its first and last sequence
    // numbers are the same.
    QCOMPARE(item->lastSequenceNumber(), item->sequenceNumber());
    QVERIFY(item->cameraSectionObject()->available());
    QVERIFY(item->speedSectionObject()->available());
    QVERIFY(!item->dirty());
    QVERIFY(!item->rawEdit());
    QVERIFY(!item->coordinate().isValid());
}

void tst_SimpleMissionItem::landCommandClearsAltitudeAndSections()
{
    SimpleMissionItem* const item = _newItem();
    item->cameraSectionObject()->setSpecifyGimbal(true);
    item->speedSectionObject()->setSpecifyFlightSpeed(true);
    // Each section in use adds one command after the waypoint, so two sections move the last
    // number on by 2.
    QCOMPARE(item->lastSequenceNumber(), item->sequenceNumber() + 2);
    // Made after the sections were switched on, so it hears just the command change. More than one
    // signal is accepted, as two sections fall away.
    QSignalSpy lastSpy(item, &VisualMissionItem::lastSequenceNumberChanged);
    // Landing allows neither section, so their settings must be cleared, not just hidden;
    // otherwise their commands would still be counted and sent. The altitude goes from 50 to 0.
    item->setCommand(21);
    QCOMPARE(item->altitude()->rawValue().toDouble(), 0.0);
    QCOMPARE(item->missionItem().param7(), 0.0);
    QVERIFY(!item->cameraSectionObject()->settingsSpecified());
    QVERIFY(!item->cameraSectionObject()->available());
    QVERIFY(!item->speedSectionObject()->available());
    QCOMPARE(item->lastSequenceNumber(), item->sequenceNumber());
    QVERIFY(lastSpy.count() >= 1);
    QVERIFY(item->dirty());
}

void tst_SimpleMissionItem::mapCentreHintPlacesNewPosition()
{
    // Command 178 has no position: its frame is 2 and its latitude parameter is a plain 0, not an
    // unknown place.
    SimpleMissionItem* const item = _newItem(178);
    QCOMPARE(item->missionItem().frame(), 2);
    QCOMPARE(item->missionItem().param5(), 0.0);
    // The hint has to come before the command change, since it is used at the moment the item
    // gains a position.
    item->setMapCenterHintForCommandChange(QGeoCoordinate(47.3, 8.4));
    item->setCommand(16);
    QCOMPARE(item->coordinate(), QGeoCoordinate(47.3, 8.4));
    // A position it already has is kept.
    item->setMapCenterHintForCommandChange(QGeoCoordinate(10, 10));
    item->setCommand(17);
    QCOMPARE(item->coordinate(), QGeoCoordinate(47.3, 8.4));
}

void tst_SimpleMissionItem::altitudeModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("terrainKnown");
    QTest::addColumn<int>("frame");
    QTest::addColumn<double>("param7");
    // The altitude above sea level at which the vehicle reaches the item, while param7 is the
    // number sent, measured as the frame says.
    QTest::addColumn<double>("amslEntryAlt");
    QTest::addColumn<int>("ready");

    const int ready = VisualMissionItem::ReadyForSave;
    // The sum is worked out on the ground: 50 + 120.3 = 170.3 is sent as an absolute altitude in
    // frame 0.
    QTest::newRow("calculated above terrain")
        << int(PlanAltitudeMode::CalcAboveTerrain) << true << 0 << 50 + terrainHeight << 50 + terrainHeight << ready;
    // Until the terrain height is known there is no sum to send, so parameter 7 is NaN and the
    // item must not be saved.
    QTest::newRow("calculated, terrain unknown") << int(PlanAltitudeMode::CalcAboveTerrain) << false << 0 << qQNaN()
                                                 << qQNaN() << int(VisualMissionItem::NotReadyForSaveTerrain);
    // Here the vehicle follows the terrain itself, so 50 is sent unchanged. The known height
    // serves just for the entry altitude of 170.3.
    QTest::newRow("terrain frame") << int(PlanAltitudeMode::TerrainFrame) << true << 10 << 50.0 << 50 + terrainHeight
                                   << ready;
    QTest::newRow("relative") << int(PlanAltitudeMode::Relative) << true << 3 << 50.0 << 50 + homeAltitude << ready;
    QTest::newRow("absolute") << int(PlanAltitudeMode::Absolute) << true << 0 << 50.0 << 50.0 << ready;
}

void tst_SimpleMissionItem::altitudeModes()
{
    QFETCH(int, mode);
    QFETCH(bool, terrainKnown);
    QFETCH(int, frame);
    QFETCH(double, param7);
    QFETCH(double, amslEntryAlt);
    QFETCH(int, ready);

    // Set before the position, because placing the item is what asks for the terrain height.
    _terrain->succeed = terrainKnown;
    SimpleMissionItem* const item = _newItem();
    item->setAltitudeMode(mode);
    item->setCoordinate(itemPosition);
    // The answer comes through the event loop. A failed request counts as answered too, so the row
    // with unknown terrain also waits for its result.
    QTRY_COMPARE(_terrain->answered, 1);
    // Setting the mode and then the position must cost one terrain request, not one for each
    // change.
    QCOMPARE(_terrain->batches.count(), 1);
    QCOMPARE(item->missionItem().frame(), frame);
    // The row with unknown terrain expects NaN, which a plain == never finds equal.
    QVERIFY(nanAwareFuzzyEqual(item->missionItem().param7(), param7));
    QVERIFY(nanAwareFuzzyEqual(item->amslEntryAlt(), amslEntryAlt));
    QCOMPARE(int(item->readyForSaveState()), ready);
    if (mode == PlanAltitudeMode::CalcAboveTerrain) {
        QVERIFY(nanAwareFuzzyEqual(item->amslAltAboveTerrain()->rawValue().toDouble(), param7));
    }
}

void tst_SimpleMissionItem::loadAltitudeKeys()
{
    QString errorString;
    SimpleMissionItem* const item = _loadItem(json(R"({"type":"SimpleItem","frame":0,"command":16,
        "autoContinue":true,"params":[0,0,0,0,47.1,8.5,170.3],
        "AltitudeMode":3,"Altitude":50,"AMSLAltAboveTerrain":null})"),
        errorString);
    QVERIFY2(item, qPrintable(errorString));
    QCOMPARE(item->altitudeMode(), int(PlanAltitudeMode::CalcAboveTerrain));
    QCOMPARE(item->altitude()->rawValue().toDouble(), 50.0);
    // A null in the file means not known and loads as NaN, while parameter 7 keeps the file's
    // 170.3 and is not worked out again from it.
    QVERIFY(qIsNaN(item->amslAltAboveTerrain()->rawValue().toDouble()));
    QCOMPARE(item->missionItem().param7(), 170.3);
    QCOMPARE(item->sequenceNumber(), 4);
    QVERIFY(!item->dirty());

    // With the other altitude keys present, AltitudeMode is required. A file with none of the
    // three is accepted, as loadWithoutAltitudeKeys() shows.
    QVERIFY(!_loadItem(json(R"({"type":"SimpleItem","frame":3,"command":16,"autoContinue":true,
        "params":[0,0,0,0,47.1,8.5,50],"Altitude":50,"AMSLAltAboveTerrain":null})"),
        errorString));
    QCOMPARE(errorString, QStringLiteral("The following required keys are missing: AltitudeMode"));
}

void tst_SimpleMissionItem::loadWithoutAltitudeKeys_data()
{
    QTest::addColumn<int>("frame");
    QTest::addColumn<int>("mode");
    QTest::newRow("global") << 0 << int(PlanAltitudeMode::Absolute);
    // Frames 5, 6 and 11 say how the position is encoded, not what the altitude is measured from,
    // so each gives the same mode as 0, 3 or 10.
    QTest::newRow("global int") << 5 << int(PlanAltitudeMode::Absolute);
    QTest::newRow("relative") << 3 << int(PlanAltitudeMode::Relative);
    QTest::newRow("relative int") << 6 << int(PlanAltitudeMode::Relative);
    QTest::newRow("terrain") << 10 << int(PlanAltitudeMode::TerrainFrame);
    QTest::newRow("terrain int") << 11 << int(PlanAltitudeMode::TerrainFrame);
}

void tst_SimpleMissionItem::loadWithoutAltitudeKeys()
{
    QFETCH(int, frame);
    QFETCH(int, mode);
    QJsonObject object = json(R"({"type":"SimpleItem","command":16,"autoContinue":true,
        "params":[0,0,0,0,47.1,8.5,30]})");
    object["frame"] = frame;
    QString errorString;
    SimpleMissionItem* const item = _loadItem(object, errorString);
    QVERIFY2(item, qPrintable(errorString));
    QCOMPARE(item->altitudeMode(), mode);
    // Without the altitude keys, the altitude comes from the last of the seven parameters.
    QCOMPARE(item->altitude()->rawValue().toDouble(), 30.0);
    // The first edit keeps the frame's meaning: a height above the terrain stays one.
    item->altitude()->setRawValue(40);
    // The frame must stay as it was read: frame 6 stays 6, although choosing the relative mode on
    // a new item gives 3.
    QCOMPARE(item->missionItem().frame(), frame);
    QCOMPARE(item->missionItem().param7(), 40.0);

    // A waypoint line reads the frame the same way.
    QString line = QStringLiteral("4\t0\t%1\t16\t0\t0\t0\t0\t47.1\t8.5\t30\t1").arg(frame);
    // The columns are sequence number, current flag, frame, command, four parameters, latitude,
    // longitude, altitude and auto-continue.
    QTextStream stream(&line);
    auto* const lineItem = new SimpleMissionItem(_context.get(), false, true);
    QVERIFY(lineItem->load(stream));
    QCOMPARE(lineItem->altitudeMode(), mode);
}

void tst_SimpleMissionItem::vehicleItemFrames_data()
{
    // Items read from a vehicle must give the same modes as those from a file, so both tests share
    // one table.
    loadWithoutAltitudeKeys_data();
}

void tst_SimpleMissionItem::vehicleItemFrames()
{
    QFETCH(int, frame);
    QFETCH(int, mode);
    // The numbers are sequence number, command, frame and seven parameters; then come
    // auto-continue and the current flag, which isCurrentItem() must pass on.
    const MissionItem missionItem(2, 16, frame, 0, 0, 0, 0, 47.1, 8.5, 30, true, true);
    // The item is on the stack, so it is gone before cleanup() takes away the context it was
    // given.
    SimpleMissionItem item(_context.get(), false, missionItem);
    QCOMPARE(item.altitudeMode(), mode);
    QCOMPARE(item.altitude()->rawValue().toDouble(), 30.0);
    QVERIFY(item.isCurrentItem());
    QCOMPARE(item.missionItem().frame(), frame);
    // What has just come from the vehicle has no change to upload.
    QVERIFY(!item.dirty());
}

void tst_SimpleMissionItem::loadRefusesBadValues_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("error");
    // Type 3 in the message is QJsonValue's number for a string.
    QTest::newRow("latitude a text") << QByteArray(R"({"type":"SimpleItem","frame":3,"command":16,
        "autoContinue":true,"params":[0,0,0,0,"47.1",8.5,50]})")
                                     << QStringLiteral("Param 5 incorrect type 3, must be double or null");
    QTest::newRow("altitude mode a text")
        << QByteArray(R"({"type":"SimpleItem","frame":3,"command":16,
        "autoContinue":true,"params":[0,0,0,0,47.1,8.5,50],"AltitudeMode":"relative","Altitude":50,
        "AMSLAltAboveTerrain":null})")
        << QStringLiteral("Incorrect value type - key:type:expected AltitudeMode:String:Double");
}

void tst_SimpleMissionItem::loadRefusesBadValues()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, error);
    QString errorString;
    // The load must fail as a whole: _loadItem() gives back null, so no item with a half-read set
    // of values is left.
    QVERIFY(!_loadItem(QJsonDocument::fromJson(text).object(), errorString));
    QCOMPARE(errorString, error);
}

void tst_SimpleMissionItem::loadRefusesAltitudeModeOutOfRange_data()
{
    QTest::addColumn<double>("mode");
    QTest::newRow("no such mode") << 99.0;
    // Converting a double beyond the range of int is undefined in C++, so the range has to be
    // checked on the double itself.
    QTest::newRow("beyond an int") << 1e300;
    QTest::newRow("infinite") << qInf();
    QTest::newRow("not a number") << qQNaN();
    // Mixed is offered for the plan as a whole, while a single item needs a mode of its own.
    QTest::newRow("mission-wide only") << double(PlanAltitudeMode::Mixed);
    QTest::newRow("never written") << double(PlanAltitudeMode::None);
    // Cut to an int, 1.5 would become 1, a valid mode, and the bad value would go unnoticed.
    QTest::newRow("fraction") << 1.5;
}

// The file's altitude mode becomes an int only once it is one of the modes an item flies.
void tst_SimpleMissionItem::loadRefusesAltitudeModeOutOfRange()
{
    QFETCH(double, mode);
    QJsonObject object = QJsonDocument::fromJson(R"({"type":"SimpleItem","frame":3,"command":16,
        "autoContinue":true,"params":[0,0,0,0,47.1,8.5,50],"AltitudeMode":1,"Altitude":50,
        "AMSLAltAboveTerrain":null})")
                             .object();
    QString errorString;
    // The same object loads with mode 1, so the refusal below can come only from the changed mode.
    QVERIFY(_loadItem(object, errorString));
    // The value is put into the object in memory, because JSON text has no way to write infinity
    // or NaN.
    object["AltitudeMode"] = mode;
    QVERIFY(!_loadItem(object, errorString));
    QVERIFY2(errorString.startsWith(QStringLiteral("Invalid AltitudeMode: ")), qPrintable(errorString));
}

void tst_SimpleMissionItem::rawEditorForced_data()
{
    QTest::addColumn<bool>("autoContinue");
    QTest::addColumn<int>("frame");
    QTest::addColumn<bool>("raw");
    QTest::newRow("friendly") << true << 3 << false;
    QTest::newRow("no auto-continue") << false << 3 << true;
    QTest::newRow("local frame") << true << 1 << true;
    // Frame 6 has the same meaning as frame 3, yet the friendly form is closed to it, as it is for
    // the local frame.
    QTest::newRow("relative int frame") << true << 6 << true;
}

void tst_SimpleMissionItem::rawEditorForced()
{
    QFETCH(bool, autoContinue);
    QFETCH(int, frame);
    QFETCH(bool, raw);
    const MissionItem missionItem(0, 16, frame, 0, 0, 0, 0, 47.1, 8.5, 30, autoContinue, false);
    SimpleMissionItem item(_context.get(), false, missionItem);
    QCOMPARE(item.friendlyEditAllowed(), !raw);
    // Nobody has switched the raw editor on here, so it is shown exactly when the friendly form is
    // not allowed.
    QCOMPARE(item.rawEdit(), raw);
    if (raw) {
        QStringList names;
        for (int i = 0; i < item.textFieldFacts()->count(); i++) {
            names << item.textFieldFacts()->objectAt<Fact*>(i)->name();
        }
        // The raw form shows the seven parameters under neutral names, whatever the command is.
        QCOMPARE(names, QStringList({ "Param1", "Param2", "Param3", "Param4", "Lat/X", "Lon/Y", "Alt/Z" }));
        QCOMPARE(item.comboboxFacts()->count(), 2);
        QCOMPARE(item.comboboxFacts()->objectAt<Fact*>(0), item.missionItem().commandFact());
        // The seven parameters already stand in the plain text fields, so none is left for this
        // list.
        QCOMPARE(item.nanFacts()->count(), 0);
    } else {
        QVERIFY(item.textFieldFacts()->count() < 7);
    }
    QVERIFY(!item.dirty());
}

void tst_SimpleMissionItem::rawEditFollowsFriendlyForm_data()
{
    QTest::addColumn<QString>("change"); // what leaves the friendly form and comes back
    QTest::newRow("auto-continue") << QStringLiteral("autoContinue");
    QTest::newRow("frame") << QStringLiteral("frame");
}

// An item whose auto-continue or frame leaves the friendly form is raw without the operator's
// switch: the editor is told (rawEditChanged) and gets the raw fields, and the same the way back.
void tst_SimpleMissionItem::rawEditFollowsFriendlyForm()
{
    QFETCH(QString, change);
    const MissionItem missionItem(0, 16, 3, 0, 0, 0, 0, 47.1, 8.5, 30, true, false);
    SimpleMissionItem item(_context.get(), false, missionItem);
    QVERIFY(!item.rawEdit());
    // Made after the item, so the counts below are for the two changes alone.
    QSignalSpy rawSpy(&item, &SimpleMissionItem::rawEditChanged);
    // One helper for both directions, so a row runs the same steps for auto-continue and for the
    // frame. It changes the inner MissionItem directly, so the outer item has to notice the change
    // by itself.
    const auto leave = [&](bool away) {
        if (change == QLatin1String("autoContinue")) {
            item.missionItem().setAutoContinue(!away);
        } else {
            item.missionItem().setFrame(away ? 6 : 3);
        }
    };
    const auto firstFieldName = [&item] { return item.textFieldFacts()->objectAt<Fact*>(0)->name(); };

    leave(true);
    QVERIFY(item.rawEdit());
    // Exactly one signal, carrying the new state; a second one would rebuild the editor for
    // nothing.
    QCOMPARE(rawSpy.count(), 1);
    QCOMPARE(rawSpy.last().first().toBool(), true);
    QCOMPARE(item.textFieldFacts()->count(), 7);
    QCOMPARE(firstFieldName(), QStringLiteral("Param1"));

    leave(false);
    QVERIFY(!item.rawEdit());
    QCOMPARE(rawSpy.count(), 2);
    QCOMPARE(rawSpy.last().first().toBool(), false);
    QVERIFY(item.textFieldFacts()->count() < 7);
    // The first field is the same parameter as Param1 before, now under the name the command's
    // metadata gives it.
    QCOMPARE(firstFieldName(), QStringLiteral("Hold"));
}

void tst_SimpleMissionItem::unknownCommand()
{
    // No metadata describes command 41000, so the name falls back to its number and the raw editor
    // is the only form, even with auto-continue on.
    const MissionItem missionItem(0, 41000, 2, 0, 0, 0, 0, 0, 0, 0, true, false);
    SimpleMissionItem item(_context.get(), false, missionItem);
    // It has to stand before the call that warns: init() makes any other warning a failure, and
    // QtTest also fails the test if this one does not come.
    QTest::ignoreMessage(QtWarningMsg, "Request for command name on unknown command");
    QCOMPARE(item.commandName(), QStringLiteral("Unknown: 41000"));
    QVERIFY(item.rawEdit());
    QVERIFY(!item.specifiesCoordinate());
    QCOMPARE(item.textFieldFacts()->count(), 7);
}

void tst_SimpleMissionItem::abbreviationsAndLoiterRadius()
{
    QCOMPARE(_newItem(201)->abbreviation(), QStringLiteral("ROI"));
    QCOMPARE(_newItem(16)->abbreviation(), QString());
    SimpleMissionItem* const loiterToAlt = _newItem(31);
    // Command 31 keeps its radius in parameter 2 and command 17 in parameter 3. The sign is kept,
    // so -80 stays -80.
    loiterToAlt->missionItem().setParam2(-80);
    QCOMPARE(loiterToAlt->loiterRadius(), -80.0);
    SimpleMissionItem* const loiter = _newItem(17);
    QSignalSpy radiusSpy(loiter, &SimpleMissionItem::loiterRadiusChanged);
    loiter->setLoiterRadius(60);
    QCOMPARE(loiter->missionItem().param3(), 60.0);
    QCOMPARE(radiusSpy.count(), 1);
    // A waypoint has no radius and answers NaN, which cannot be taken for a radius of 0.
    QVERIFY(qIsNaN(_newItem(16)->loiterRadius()));
}

void tst_SimpleMissionItem::altitudeOnlyMoveChangesNothing()
{
    SimpleMissionItem* const item = _newItem();
    item->setCoordinate(itemPosition);
    // Both spies start after the item was placed, since that first move does change it.
    QSignalSpy coordinateSpy(item, &VisualMissionItem::coordinateChanged);
    QSignalSpy dirtySpy(item, &VisualMissionItem::dirtyChanged);
    // The same place with altitude 999. The altitude has its own field, so a coordinate carrying
    // one must neither overwrite the 50 nor mark the item changed.
    item->setCoordinate(QGeoCoordinate(itemPosition.latitude(), itemPosition.longitude(), 999));
    QCOMPARE(coordinateSpy.count(), 0);
    QCOMPARE(dirtySpy.count(), 0);
    QCOMPARE(item->missionItem().param7(), 50.0);
}

// An item read from the vehicle gets its editor's choices again when the flight path first tells it
// the VTOL mode before it: its values stay, and nothing is left to upload.
void tst_SimpleMissionItem::choicesRebuiltLeaveItemClean_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("param");
    QTest::addColumn<double>("value");
    // The value is not 0, so a rebuild that set the choice back to 0 would show.
    QTest::newRow("region of interest: mode") << 201 << 1 << 3.0;
    QTest::newRow("land: precision mode") << 21 << 2 << 1.0;
}

void tst_SimpleMissionItem::choicesRebuiltLeaveItemClean()
{
    QFETCH(int, command);
    QFETCH(int, param);
    QFETCH(double, value);
    // The row's value goes into parameter 1 or 2, and the other one stays 0.
    MissionItem missionItem(
        3, command, 3, param == 1 ? value : 0, param == 2 ? value : 0, 0, 0, 47.1, 8.5, 30, true, false);
    SimpleMissionItem item(_context.get(), false, missionItem);
    item.setDirty(false);
    QVERIFY(item.comboboxFacts()->count() > 0);
    QSignalSpy dirtySpy(&item, &VisualMissionItem::dirtyChanged);
    // One more than the present mode is sure to be a different value, so the setter has a change
    // to act on.
    item.setPreviousVTOLMode(item.previousVTOLMode() + 1);
    QVERIFY(item.comboboxFacts()->count() > 0);
    // Filling the choices again must not write to the parameter they show; doing so would alter
    // the item or mark it changed.
    QCOMPARE(item.missionItem().param(param), value);
    QVERIFY(!item.dirty());
    QCOMPARE(dirtySpy.count(), 0);
    // A choice the operator makes still counts.
    item.comboboxFacts()->objectAt<Fact*>(0)->setRawValue(0.0);
    QVERIFY(item.dirty());
}

void tst_SimpleMissionItem::roundTrip_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("sections");
    QTest::newRow("waypoint, relative") << 16 << int(PlanAltitudeMode::Relative) << false;
    // The gimbal and speed settings are saved as commands of their own, so this row is the one
    // that tests folding them back.
    QTest::newRow("waypoint with sections") << 16 << int(PlanAltitudeMode::Absolute) << true;
    QTest::newRow("waypoint, terrain frame") << 16 << int(PlanAltitudeMode::TerrainFrame) << false;
    QTest::newRow("change speed") << 178 << int(PlanAltitudeMode::Relative) << false;
    QTest::newRow("loiter") << 31 << int(PlanAltitudeMode::Relative) << false;
}

void tst_SimpleMissionItem::roundTrip()
{
    QFETCH(int, command);
    QFETCH(int, mode);
    QFETCH(bool, sections);
    SimpleMissionItem* const item = _newItem(command);
    item->setCoordinate(itemPosition);
    item->setAltitudeMode(mode);
    if (sections) {
        item->cameraSectionObject()->setSpecifyGimbal(true);
        item->cameraSectionObject()->gimbalPitch()->setRawValue(-20);
        item->speedSectionObject()->setSpecifyFlightSpeed(true);
    }
    QJsonArray saved;
    item->save(saved);
    // With sections there are three objects: the waypoint, the gimbal command and the speed
    // command.
    QCOMPARE(saved.count(), sections ? 3 : 1);

    // Loaded as the mission controller does: each object an item, then the sections fold.
    QmlObjectListModel loaded;
    for (qsizetype i = 0; i < saved.count(); i++) {
        QString errorString;
        SimpleMissionItem* const loadedItem = _loadItem(saved.at(i).toObject(), errorString);
        QVERIFY2(loadedItem, qPrintable(errorString));
        // _loadItem() gives each item the number 4; the index puts them back in the order of the
        // file.
        loadedItem->setSequenceNumber(int(i));
        loaded.append(loadedItem);
    }
    auto* const first = loaded.objectAt<SimpleMissionItem*>(0);
    // The scan starts at index 1, right after the waypoint. It takes the commands it knows into
    // the waypoint's sections and out of the list, so three items become one.
    first->scanForSections(&loaded, 1);
    QCOMPARE(loaded.count(), 1);
    QJsonArray savedAgain;
    first->save(savedAgain);
    // Comparing the whole arrays shows that folding and saving again lost no command and changed
    // no value.
    QCOMPARE(savedAgain, saved);

    QList<MissionItem*> items;
    QList<MissionItem*> itemsAgain;
    // The folded item has number 0 from its index, so the original gets 0 too, and both lists of
    // commands are numbered from the same start.
    item->setSequenceNumber(0);
    item->appendMissionItems(items, this);
    first->appendMissionItems(itemsAgain, this);
    QCOMPARE(describe(itemsAgain), describe(items));
    // The commands have this test object as parent and would otherwise pile up until it is
    // destroyed after the last row.
    qDeleteAll(items);
    qDeleteAll(itemsAgain);
}

QTEST_MAIN(tst_SimpleMissionItem)
#include "tst_SimpleMissionItem.moc"
