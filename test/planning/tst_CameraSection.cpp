// The camera section: the items it writes for each setting, the runs of items it folds back after a
// load (gimbal, one camera action, camera mode, in any order), the items it leaves alone, and the
// stop-photos pair the landing patterns share.
#include "CameraSection.h"
#include "MissionItem.h"
#include "PlanItemTestFixture.h"

#include <QtTest/QtTest>

using namespace PlanItemTest;

namespace {

// Checks CameraSection in both directions: appendSectionItems() turns settings into numbered
// mission items, and scanSection() folds items back into settings and removes them from the list.
// A Command is the short form of one item, its number and seven parameters, which _fill() turns
// into a simple item. Since a scan changes both sides, the tests compare the section's settings
// and what is left in the list. A section must be made available before it takes items, and init()
// supplies a new plan context for each run.
struct Command {
    int command;
    QList<double> params;
};

// Marks a parameter that carries no value. NaN never equals itself, so the tests look for it with
// qIsNaN() or as the text "nan".
const double unset = std::numeric_limits<double>::quiet_NaN();

} // namespace

// Lets the data table carry command lists through addColumn and QFETCH. The macro has to stand at
// global scope, hence its place after the unnamed namespace.
Q_DECLARE_METATYPE(QList<Command>)

class tst_CameraSection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void nothingSpecified();
    void appendedItems();
    void stopTakingPhotosIsTwoItems();
    void scanSection_data();
    void scanSection();
    void intervalTakenAsWritten_data();
    void intervalTakenAsWritten();
    void stopPhotoPairIsTaken();
    void specifyGimbalAnnouncesAngles();
    void unavailableSectionTakesNothing();

private:
    void _fill(QmlObjectListModel& items, const QList<Command>& commands);

    // Items and sections are built with a raw pointer to this context. They are locals of a test,
    // so they are gone before init() replaces it.
    std::unique_ptr<TestPlanContext> _context;
};

void tst_CameraSection::initTestCase()
{
    PlanItemTest::initProcess(QStringLiteral("TalvenkoCameraSectionTest"));
}

// Qt Test calls this before each test function and each data row, so no plan state passes from one
// row to the next.
void tst_CameraSection::init()
{
    // The pattern matches any message that is not empty, so a single warning fails the test. Qt
    // drops the setting after each test function, which is why it is set here and not in
    // initTestCase().
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    installTerrainRecorder();
    _context = std::make_unique<TestPlanContext>(autopilotPX4, mavTypeQuadrotor);
}

// Appends without clearing, so a list that still holds items grows.
void tst_CameraSection::_fill(QmlObjectListModel& items, const QList<Command>& commands)
{
    for (const Command& command : commands) {
        items.append(simpleItem(_context.get(), command.command, command.params));
    }
}

void tst_CameraSection::nothingSpecified()
{
    CameraSection section(_context.get());
    QList<MissionItem*> items;
    int seqNum = 3;
    // seqNum goes in as the first number to use and comes back as the next free one; with nothing
    // to write it stays at 3.
    section.appendSectionItems(items, &section, seqNum);
    QVERIFY(items.isEmpty());
    QCOMPARE(seqNum, 3);
    QCOMPARE(section.itemCount(), 0);
    QVERIFY(!section.settingsSpecified());
}

void tst_CameraSection::appendedItems()
{
    CameraSection section(_context.get());
    section.setSpecifyCameraMode(true);
    section.cameraMode()->setRawValue(1);
    section.setSpecifyGimbal(true);
    section.gimbalPitch()->setRawValue(-45);
    section.gimbalYaw()->setRawValue(90);
    section.cameraAction()->setRawValue(int(CameraSection::TakePhotosIntervalTime));
    section.cameraPhotoIntervalTime()->setRawValue(5);
    QList<MissionItem*> items;
    int seqNum = 10;
    section.appendSectionItems(items, &section, seqNum);
    // Camera mode comes first, then the gimbal, then the photo action. Pitch -45 lands in the
    // first parameter of 205 and yaw 90 in the third, while the interval of 5 is the second
    // parameter of 2000. Three items starting at 10 leave seqNum at 13.
    QCOMPARE(describe(items),
        QStringList({ QStringLiteral("10:530(0,1,nan,nan,nan,nan,nan)"), QStringLiteral("11:205(-45,0,90,0,0,0,2)"),
            QStringLiteral("12:2000(0,5,0,nan,nan,nan,nan)") }));
    QCOMPARE(seqNum, 13);
    QCOMPARE(section.itemCount(), 3);
    QVERIFY(section.settingsSpecified());
    for (const MissionItem* item : items) {
        QCOMPARE(item->frame(), 2);
    }
}

// One setting here costs two items: the trigger distance is set to zero, then capture is stopped.
// The count goes from 0 to 2 in one step, so itemCountChanged must fire once and not once per
// item.
void tst_CameraSection::stopTakingPhotosIsTwoItems()
{
    CameraSection section(_context.get());
    QSignalSpy countSpy(&section, &Section::itemCountChanged);
    section.cameraAction()->setRawValue(int(CameraSection::StopTakingPhotos));
    QCOMPARE(countSpy.count(), 1);
    QCOMPARE(section.itemCount(), 2);
    QList<MissionItem*> items;
    int seqNum = 1;
    section.appendSectionItems(items, &section, seqNum);
    QCOMPARE(describe(items),
        QStringList({ QStringLiteral("1:206(0,0,0,0,0,0,0)"), QStringLiteral("2:2001(0,nan,nan,nan,nan,nan,nan)") }));
}

// taken is the result of the scan and left the number of items still in the list afterwards.
// gimbal, action and mode are the settings expected then; a refused row expects them at false, 0
// and false.
void tst_CameraSection::scanSection_data()
{
    QTest::addColumn<QList<Command>>("commands");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<int>("left");
    QTest::addColumn<bool>("gimbal");
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("mode");

    // Is no camera item, so it ends the run and stays. In the first row three of four items are
    // folded, which leaves 1.
    const Command waypoint { 16, { 0, 0, 0, 0, 47, 8, 50 } };
    QTest::newRow("gimbal, photo and survey mode") << QList<Command> { { 205, { -30, 0, 45, 0, 0, 0, 2 } },
        { 2000, { 0, 0, 1, 0, unset, unset, unset } }, { 530, { 0, 2, unset, unset, unset, unset, unset } }, waypoint }
                                                   << true << 1 << true << int(CameraSection::TakePhoto) << true;
    // A section holds one camera action. The first 2000 becomes TakePhoto, and the interval of 5
    // has no place left, so it remains in the list.
    QTest::newRow("second photo action stays") << QList<Command> { { 2000, { 0, 0, 1, 0, unset, unset, unset } },
        { 2000, { 0, 5, 0, unset, unset, unset, unset } } }
                                               << true << 1 << false << int(CameraSection::TakePhoto) << false;
    // Differs from the gimbal item of the first row only in the last parameter, 0 instead of 2,
    // and that is enough to refuse it.
    QTest::newRow("neutral mount mode") << QList<Command> { { 205, { -30, 0, 45, 0, 0, 0, 0 } } } << false << 1 << false
                                        << 0 << false;
    QTest::newRow("interval below a second")
        << QList<Command> { { 2000, { 0, 0.5, 0, unset, unset, unset, unset } } } << false << 1 << false << 0 << false;
    // The section keeps whole seconds only: a fraction or a number no count holds would come back
    // changed (2.5 s as 3 s, 1e10 s as the last interval typed), so such an item stays as it is.
    QTest::newRow("fractional interval stays")
        << QList<Command> { { 2000, { 0, 2.5, 0, unset, unset, unset, unset } } } << false << 1 << false << 0 << false;
    QTest::newRow("interval beyond a count stays")
        << QList<Command> { { 2000, { 0, 1e10, 0, unset, unset, unset, unset } } } << false << 1 << false << 0 << false;
    QTest::newRow("infinite interval stays")
        << QList<Command> { { 2000, { 0, std::numeric_limits<double>::infinity(), 0, unset, unset, unset, unset } } }
        << false << 1 << false << 0 << false;
    // A single photo has interval 0 and count 1, and an interval run has count 0. Interval 0 with
    // count 2 fits neither form.
    QTest::newRow("neither photo nor interval")
        << QList<Command> { { 2000, { 0, 0, 2, unset, unset, unset, unset } } } << false << 1 << false << 0 << false;
    QTest::newRow("photos by distance") << QList<Command> { { 206, { 25, 0, 1, 0, 0, 0, 0 } } } << true << 0 << false
                                        << int(CameraSection::TakePhotoIntervalDistance) << false;
    QTest::newRow("video") << QList<Command> { { 2500, { 0, 0.2, unset, unset, unset, unset, unset } } } << true << 0
                           << false << int(CameraSection::TakeVideo) << false;
    // A zero distance counts only as the first half of the stop pair. A waypoint follows it here
    // instead of 2001, so both items stay.
    QTest::newRow("lone trigger distance zero")
        << QList<Command> { { 206, { 0, 0, 0, 0, 0, 0, 0 } }, waypoint } << false << 2 << false << 0 << false;
}

void tst_CameraSection::scanSection()
{
    QFETCH(QList<Command>, commands);
    QFETCH(bool, taken);
    QFETCH(int, left);
    QFETCH(bool, gimbal);
    QFETCH(int, action);
    QFETCH(bool, mode);

    QmlObjectListModel items;
    _fill(items, commands);
    CameraSection section(_context.get());
    section.setAvailable(true);
    QCOMPARE(section.scanSection(&items, 0), taken);
    QCOMPARE(items.count(), left);
    QCOMPARE(section.specifyGimbal(), gimbal);
    QCOMPARE(section.cameraAction()->rawValue().toInt(), action);
    QCOMPARE(section.specifyCameraMode(), mode);
    // A refused scan must leave no trace in the settings, so both this and the dirty flag have to
    // agree with the result.
    QCOMPARE(section.settingsSpecified(), taken);
    // The expected angles are those of the one row that sets gimbal: -30 in the first parameter
    // and 45 in the third.
    if (gimbal) {
        QCOMPARE(section.gimbalPitch()->rawValue().toDouble(), -30.0);
        QCOMPARE(section.gimbalYaw()->rawValue().toDouble(), 45.0);
    }
    if (mode) {
        QCOMPARE(section.cameraMode()->rawValue().toInt(), 2);
    }
    // For lists that end in the waypoint, the head of the list shows what was removed. After the
    // first row the waypoint has moved up to index 0; after the lone trigger distance, 206 is
    // still there.
    if (left > 0 && commands.last().command == 16) {
        QCOMPARE(items.objectAt<SimpleMissionItem*>(0)->command(), taken ? 16 : commands.first().command);
    }
    QCOMPARE(section.dirty(), taken);
}

// One second is the smallest whole interval, next to the 0.5 that scanSection() refuses; 86400
// shows that a long one is not cut short.
void tst_CameraSection::intervalTakenAsWritten_data()
{
    QTest::addColumn<double>("interval");
    QTest::newRow("one second") << 1.0;
    QTest::newRow("seven seconds") << 7.0;
    QTest::newRow("a day") << 86400.0;
}

// A photo interval the section takes goes back out unchanged.
void tst_CameraSection::intervalTakenAsWritten()
{
    QFETCH(double, interval);
    QmlObjectListModel items;
    _fill(items, { { 2000, { 0, interval, 0, unset, unset, unset, unset } } });
    CameraSection section(_context.get());
    section.setAvailable(true);
    QVERIFY(section.scanSection(&items, 0));
    QCOMPARE(items.count(), 0);
    QCOMPARE(section.cameraAction()->rawValue().toInt(), int(CameraSection::TakePhotosIntervalTime));
    QList<MissionItem*> written;
    // Stands in as the parent argument, for which the other tests pass the section itself.
    QObject parent;
    int seqNum = 3;
    section.appendSectionItems(written, &parent, seqNum);
    QCOMPARE(written.count(), 1);
    QCOMPARE(written.first()->command(), 2000);
    // The interval has been through the section's own setting and back, so rounding or clamping on
    // the way would show here.
    QCOMPARE(written.first()->param2(), interval);
}

void tst_CameraSection::stopPhotoPairIsTaken()
{
    QmlObjectListModel items;
    _fill(items, { { 206, { 0, 0, 0, 0, 0, 0, 0 } }, { 2001, { 0, unset, unset, unset, unset, unset, unset } } });
    CameraSection section(_context.get());
    section.setAvailable(true);
    // The two items count as one action, and both must leave the list.
    QVERIFY(section.scanSection(&items, 0));
    QCOMPARE(items.count(), 0);
    QCOMPARE(section.cameraAction()->rawValue().toInt(), int(CameraSection::StopTakingPhotos));

    // The landing patterns ask without removing.
    _fill(items, { { 206, { 0, 0, 0, 0, 0, 0, 0 } }, { 2001, { 0, unset, unset, unset, unset, unset, unset } } });
    // With false as the last argument the pair is recognised but stays, so the count is still 2.
    // The earlier scan emptied the list, so the new pair sits at 0 and 1.
    QVERIFY(CameraSection::scanStopPhotoItems(&items, 0, false));
    QCOMPARE(items.count(), 2);
    // Starting at index 1 meets 2001 without the zero distance before it, which is not a pair.
    QVERIFY(!CameraSection::scanStopPhotoItems(&items, 1, false));
}

// The specified angles read as NaN while the gimbal is not specified, even though the yaw fact
// already holds 30. Switching it on turns NaN into 30, so both angles must be announced although
// neither fact changed.
void tst_CameraSection::specifyGimbalAnnouncesAngles()
{
    CameraSection section(_context.get());
    section.gimbalYaw()->setRawValue(30);
    QVERIFY(qIsNaN(section.specifiedGimbalYaw()));
    QVERIFY(qIsNaN(section.specifiedGimbalPitch()));
    // The spies are created after the yaw is set, so they count only what setSpecifyGimbal()
    // emits.
    QSignalSpy yawSpy(&section, &CameraSection::specifiedGimbalYawChanged);
    QSignalSpy pitchSpy(&section, &CameraSection::specifiedGimbalPitchChanged);
    section.setSpecifyGimbal(true);
    QCOMPARE(yawSpy.count(), 1);
    QCOMPARE(yawSpy.first().first().toDouble(), 30.0);
    QCOMPARE(pitchSpy.count(), 1);
    // Pitch and yaw travel in one item, so the count is 1.
    QCOMPARE(section.itemCount(), 1);
}

// Uses the gimbal item that scanSection() takes in its first row, but without calling
// setAvailable(). A new section is unavailable by default, so the item must stay in the list.
void tst_CameraSection::unavailableSectionTakesNothing()
{
    QmlObjectListModel items;
    _fill(items, { { 205, { -30, 0, 45, 0, 0, 0, 2 } } });
    CameraSection section(_context.get());
    QVERIFY(!section.scanSection(&items, 0));
    QCOMPARE(items.count(), 1);
}

QTEST_MAIN(tst_CameraSection)
#include "tst_CameraSection.moc"
