// The plan templates of the plan view: what each lays out around the map centre (settings, takeoff,
// pattern, landing, the takeoff selected), that the empty plan clears mission, fence and rally
// points, and that a master keeps one structure scan template of its own however often the vehicle
// class changes.
#include "ComplexMissionItem.h"
#include "GeoFenceController.h"
#include "KVXFenceCircle.h"
#include "KVXFencePolygon.h"
#include "MissionController.h"
#include "MissionSettingsItem.h"
#include "PlanCreator.h"
#include "PlanMasterController.h"
#include "PlanMasterTestFixture.h"
#include "QmlObjectListModel.h"
#include "RallyPointController.h"
#include "StructureScanPlanCreator.h"
#include "VisualMissionItem.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

using namespace PlanMasterTest;

namespace {

const QGeoCoordinate centre(47.3977, 8.5456);
// The class numbers given to setOfflineVehicle as its second argument. They decide which templates
// are offered and how a plan ends.
constexpr int vehicleClassFixedWing = 1;
constexpr int vehicleClassMultiRotor = 2;
constexpr int vehicleClassVTOL = 20;

// A mission, a fence polygon and circle, and rally points: what a template must sweep away.
void fillPlan(PlanMasterController& master)
{
    master.missionController()->insertSimpleMissionItem(centre.atDistanceAndAzimuth(200, 0), -1);
    master.missionController()->insertSimpleMissionItem(centre.atDistanceAndAzimuth(300, 90), -1);
    GeoFenceController* const fence = master.geoFenceController();
    // The fence is passed as parent to the polygon and the circle. The polygon is a triangle: the
    // centre, a point 500 m east and one 500 m south.
    auto* const polygon = new KVXFencePolygon(true, fence);
    polygon->appendVertices(
        QList<QGeoCoordinate> { centre, centre.atDistanceAndAzimuth(500, 90), centre.atDistanceAndAzimuth(500, 180) });
    fence->polygons()->append(polygon);
    fence->circles()->append(new KVXFenceCircle(centre, 900, true, fence));
    master.rallyPointController()->addPoint(centre.atDistanceAndAzimuth(100, 200));
}

// Gives null when there is no list or no template of that name, so callers check the result before
// using it. The template belongs to the master and is valid no longer than it.
PlanCreator* creatorNamed(PlanMasterController& master, const QString& name)
{
    QmlObjectListModel* const creators = master.planCreators();
    for (int i = 0; creators && i < creators->count(); i++) {
        auto* const creator = creators->objectAt<PlanCreator*>(i);
        if (creator->name() == name) {
            return creator;
        }
    }
    return nullptr;
}

// Names come in list order, and the comparison against them is order-sensitive. Unlike
// creatorNamed, this needs a list to exist.
QStringList creatorNames(PlanMasterController& master)
{
    QStringList names;
    for (int i = 0; i < master.planCreators()->count(); i++) {
        names << master.planCreators()->objectAt<PlanCreator*>(i)->name();
    }
    return names;
}

} // namespace

class tst_PlanCreator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void patternPlan_data();
    void patternPlan();
    void emptyPlanClearsEverything();
    void creatorsByVehicleClass_data();
    void creatorsByVehicleClass();
    void oneStructureScanCreatorPerMaster();

private:
    std::unique_ptr<VehicleTestBackend> _backend;
    // A new directory for each test; QTemporaryDir deletes its files when it is destroyed, so no
    // saved plan carries over to the next test.
    std::unique_ptr<QTemporaryDir> _dir;
};

void tst_PlanCreator::initTestCase()
{
    PlanMasterTest::initProcess(QStringLiteral("TalvenkoPlanCreatorTest"));
}

void tst_PlanCreator::init()
{
    _backend = std::make_unique<VehicleTestBackend>();
    _dir = std::make_unique<QTemporaryDir>();
    PlanItemTest::installTerrainRecorder();
    // Tests leave the offline vehicle in different classes, such as VTOL after the last pattern
    // row, so each one starts again from a multirotor.
    setOfflineVehicle(12, vehicleClassMultiRotor);
}

void tst_PlanCreator::cleanup()
{
    _dir.reset();
    _backend.reset();
}

// The creator column is both the template's name and the name of the pattern it must lay out. A
// multirotor plan ends in a simple return command, fixed wing and VTOL plans in a landing pattern
// of their own. Only the structure scan opens in wizard mode.
void tst_PlanCreator::patternPlan_data()
{
    QTest::addColumn<int>("vehicleClass");
    QTest::addColumn<QString>("creator");
    QTest::addColumn<QString>("landingClass");
    QTest::addColumn<bool>("wizardMode");

    QTest::newRow("survey, multirotor") << vehicleClassMultiRotor << "Survey"
                                        << "SimpleMissionItem" << false;
    QTest::newRow("corridor scan, multirotor") << vehicleClassMultiRotor << "Corridor Scan"
                                               << "SimpleMissionItem" << false;
    QTest::newRow("structure scan, multirotor") << vehicleClassMultiRotor << "Structure Scan"
                                                << "SimpleMissionItem" << true;
    QTest::newRow("survey, fixed wing") << vehicleClassFixedWing << "Survey"
                                        << "FixedWingLandingComplexItem" << false;
    QTest::newRow("corridor scan, VTOL") << vehicleClassVTOL << "Corridor Scan"
                                         << "VTOLLandingComplexItem" << false;
}

void tst_PlanCreator::patternPlan()
{
    QFETCH(int, vehicleClass);
    QFETCH(QString, creator);
    QFETCH(QString, landingClass);
    QFETCH(bool, wizardMode);

    setOfflineVehicle(12, vehicleClass);
    auto master = planViewMaster();
    // The old content has to be there first, otherwise the checks that nothing is left would prove
    // nothing.
    fillPlan(*master);
    PlanCreator* const planCreator = creatorNamed(*master, creator);
    QVERIFY(planCreator);
    planCreator->createPlan(centre);

    MissionController* const mission = master->missionController();
    QmlObjectListModel* const items = mission->visualItems();
    // Settings, takeoff, pattern and landing make 4. Had the two old waypoints survived, there
    // would be 6.
    QCOMPARE(items->count(), 4);
    auto* const takeoff = items->objectAt<VisualMissionItem*>(1);
    auto* const pattern = items->objectAt<ComplexMissionItem*>(2);
    auto* const landing = items->objectAt<VisualMissionItem*>(3);
    QCOMPARE(items->objectAt<VisualMissionItem*>(0), mission->settingsItem());
    QVERIFY(takeoff->isTakeoffItem());
    QVERIFY(pattern);
    QCOMPARE(pattern->patternName(), creator);
    QCOMPARE(pattern->wizardMode(), wizardMode);
    // The meta object gives the class the item was really created as, although the pointer is of
    // the base type.
    QCOMPARE(landing->metaObject()->className(), landingClass.toLatin1());
    if (landingClass == QLatin1String("SimpleMissionItem")) {
        // The command is read as a Qt property by name, so the check needs no cast to the simple
        // item type.
        QCOMPARE(landing->property("command").toInt(), 20); // MAV_CMD_NAV_RETURN_TO_LAUNCH
    }
    // The takeoff is the item selected, and the only one.
    QCOMPARE(mission->currentPlanViewSeqNum(), takeoff->sequenceNumber());
    QCOMPARE(mission->currentPlanViewItem(), takeoff);
    // The selection is kept in two places, the controller's current item and a flag on each item;
    // both have to point to index 1.
    for (int i = 0; i < items->count(); i++) {
        QCOMPARE(items->objectAt<VisualMissionItem*>(i)->isCurrentItem(), i == 1);
    }
    // Nothing of the old plan is left.
    QCOMPARE(master->geoFenceController()->polygons()->count(), 0);
    QCOMPARE(master->geoFenceController()->circles()->count(), 0);
    QCOMPARE(master->rallyPointController()->points()->count(), 0);
}

// The empty plan must undo more than the items: it also drops the file name and the unsaved state.
// The steps before it bring about both.
void tst_PlanCreator::emptyPlanClearsEverything()
{
    auto master = planViewMaster();
    fillPlan(*master);
    master->saveToFile(_dir->filePath("before"));
    // Saving gave the plan a file; filling it again makes it dirty. The next two checks confirm
    // this start, without which the final checks could pass for nothing.
    fillPlan(*master);
    QVERIFY(master->dirty());
    QVERIFY(!master->currentPlanFile().isEmpty());

    PlanCreator* const blank = creatorNamed(*master, QStringLiteral("Empty Plan"));
    QVERIFY(blank);
    QCOMPARE(blank->imageResource(), QString("/qmlimages/PlanCreator/BlankPlanCreator.png"));
    // The centre is a kilometre away from the old plan, and still nothing is laid out there.
    blank->createPlan(centre.atDistanceAndAzimuth(1000, 45));

    // The one item left is the settings item, which containsItems() does not count.
    QCOMPARE(master->missionController()->visualItems()->count(), 1);
    QCOMPARE(master->geoFenceController()->polygons()->count(), 0);
    QCOMPARE(master->geoFenceController()->circles()->count(), 0);
    QCOMPARE(master->rallyPointController()->points()->count(), 0);
    QVERIFY(!master->containsItems());
    // Offline the empty plan belongs to no file and has nothing to save.
    QVERIFY(master->currentPlanFile().isEmpty());
    QVERIFY(!master->dirty());
}

void tst_PlanCreator::creatorsByVehicleClass_data()
{
    QTest::addColumn<int>("vehicleClass");
    QTest::addColumn<QStringList>("names");

    // The templates common to all classes, in display order. The structure scan is added at the
    // end, so the first three keep their places.
    const QStringList three { "Empty Plan", "Survey", "Corridor Scan" };
    QTest::newRow("fixed wing: three tiles") << vehicleClassFixedWing << three;
    QTest::newRow("multirotor: four") << vehicleClassMultiRotor << (three + QStringList { "Structure Scan" });
    QTest::newRow("VTOL: four") << vehicleClassVTOL << (three + QStringList { "Structure Scan" });
}

void tst_PlanCreator::creatorsByVehicleClass()
{
    QFETCH(int, vehicleClass);
    QFETCH(QStringList, names);

    setOfflineVehicle(12, vehicleClass);
    auto master = planViewMaster();
    QCOMPARE(creatorNames(*master), names);
    // Parallel to the names. Since the structure scan comes last, index i fits for lists of three
    // as well as of four.
    const QStringList images { "/qmlimages/PlanCreator/BlankPlanCreator.png",
        "/qmlimages/PlanCreator/SurveyPlanCreator.png", "/qmlimages/PlanCreator/CorridorScanPlanCreator.png",
        "/qmlimages/PlanCreator/StructureScanPlanCreator.png" };
    for (int i = 0; i < names.count(); i++) {
        QCOMPARE(master->planCreators()->objectAt<PlanCreator*>(i)->imageResource(), images[i]);
        QCOMPARE(master->planCreators()->objectAt<PlanCreator*>(i)->parent(), master.get());
    }
}

// Switching to fixed wing takes the structure scan out of the list and switching back puts it in
// again. The template itself must live on throughout, neither deleted nor created a second time.
void tst_PlanCreator::oneStructureScanCreatorPerMaster()
{
    auto master = planViewMaster();
    // A QPointer turns null when its object is deleted, so it shows a deletion that a plain
    // pointer would hide.
    QPointer<PlanCreator> structureScan = creatorNamed(*master, QStringLiteral("Structure Scan"));
    QVERIFY(structureScan);
    QSignalSpy listChanged(master.get(), &PlanMasterController::planCreatorsChanged);
    // Repeating the change lets leftovers add up: a new template on each return would leave
    // several children below the master instead of one.
    for (int i = 0; i < 5; i++) {
        setOfflineVehicle(12, vehicleClassFixedWing);
        QCOMPARE(master->planCreators()->count(), 3);
        setOfflineVehicle(12, vehicleClassMultiRotor);
        QCOMPARE(master->planCreators()->count(), 4);
    }
    // The same template came back each time, and the master holds no other.
    QCOMPARE(creatorNamed(*master, QStringLiteral("Structure Scan")), structureScan.data());
    QCOMPARE(master->findChildren<StructureScanPlanCreator*>().count(), 1);
    // The list object stays the same and only its entries change, so planCreatorsChanged must not
    // fire.
    QCOMPARE(listChanged.count(), 0);
    // It still works after its trips out of the list.
    structureScan->createPlan(centre);
    QCOMPARE(master->missionController()->visualItems()->count(), 4);
    QVERIFY(master->missionController()->visualItems()->objectAt<VisualMissionItem*>(2)->wizardMode());
    // The master's own, gone with it.
    master.reset();
    QVERIFY(structureScan.isNull());
}

QTEST_GUILESS_MAIN(tst_PlanCreator)
#include "tst_PlanCreator.moc"
