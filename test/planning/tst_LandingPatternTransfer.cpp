// The landing patterns through the vehicle: a plan with a pattern goes to the scripted test vehicle
// over UDP as mission items and comes back, and the items read back fold into the same pattern with
// the same values (the wire carries positions as 1e-7 degrees and parameters in single precision).
#include "FixedWingLandingComplexItem.h"
#include "LandingTestTerrain.h"
#include "MissionController.h"
#include "MissionItem.h"
#include "MissionManager.h"
#include "MissionSettingsItem.h"
#include "PlanItemTestFixture.h"
#include "PlanTestPeer.h"
#include "VTOLLandingComplexItem.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtTest/QtTest>

#include <cmath>

using namespace PlanItemTest;

class tst_LandingPatternTransfer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { _server.reset(); }
    void init();
    void roundTrip_data();
    void roundTrip();

private:
    QList<MissionItem*> _throughVehicle(const QList<MissionItem*>& items);

    std::unique_ptr<TerrainTest::TerrainServer> _server; // the patterns' segments ask their terrain
};

void tst_LandingPatternTransfer::initTestCase()
{
    PlanItemTest::initProcess(QStringLiteral("TalvenkoLandingPatternTransferTest"));
    qRegisterMetaType<mavlink_message_t>("mavlink_message_t");
    _server = LandingTestTerrain::start();
    QVERIFY(_server);
}

void tst_LandingPatternTransfer::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    installTerrainRecorder()->holding = true;
}

QList<MissionItem*> tst_LandingPatternTransfer::_throughVehicle(const QList<MissionItem*>& items)
{
    PlanTestFixture<MissionManager> fixture;
    QSignalSpy sent(fixture.manager.get(), &PlanManager::sendComplete);
    if (!fixture.manager->writeMissionItems(items)) {
        return {};
    }
    if (!sent.wait(5000) || sent.first().first().toBool()) {
        return {};
    }
    QSignalSpy available(fixture.manager.get(), &PlanManager::newMissionItemsAvailable);
    fixture.manager->loadFromVehicle();
    if (!available.wait(5000)) {
        return {};
    }
    QList<MissionItem*> readBack;
    for (const MissionItem* item : fixture.manager->missionItems()) {
        readBack.append(new MissionItem(*item));
    }
    return readBack;
}

void tst_LandingPatternTransfer::roundTrip_data()
{
    QTest::addColumn<int>("mavType");
    QTest::addColumn<bool>("loiterToAlt");
    QTest::newRow("fixed wing") << mavTypeFixedWing << true;
    QTest::newRow("fixed wing, approach waypoint") << mavTypeFixedWing << false;
    QTest::newRow("VTOL") << mavTypeVtolQuadrotor << true;
}

void tst_LandingPatternTransfer::roundTrip()
{
    QFETCH(int, mavType);
    QFETCH(bool, loiterToAlt);
    TestPlanContext context(autopilotPX4, mavType);
    const bool vtol = mavType == mavTypeVtolQuadrotor;
    LandingComplexItem* const sentPattern = vtol
        ? static_cast<LandingComplexItem*>(new VTOLLandingComplexItem(&context, false))
        : new FixedWingLandingComplexItem(&context, false);
    sentPattern->setLandingCoordinate(QGeoCoordinate(47.0123456, 8.5123456, 0));
    sentPattern->useLoiterToAlt()->setRawValue(loiterToAlt);
    sentPattern->loiterClockwise()->setRawValue(false);
    sentPattern->useDoChangeSpeed()->setRawValue(true);
    sentPattern->finalApproachSpeed()->setRawValue(9.7);
    sentPattern->finalApproachAltitude()->setRawValue(55.5);

    QmlObjectListModel plan;
    auto* const settings = new MissionSettingsItem(&context, false);
    settings->setCoordinate(QGeoCoordinate(47.01, 8.5, 400));
    plan.append(settings);
    plan.append(simpleItem(&context, 16, { 0, 0, 0, qQNaN(), 47.02, 8.51, 60 }, 3));
    sentPattern->setSequenceNumber(2);
    plan.append(sentPattern);
    QList<MissionItem*> items;
    MissionController::_convertToMissionItems(&plan, items, &context);
    const int sentCount = int(items.count());

    // The manager takes the items; PX4 keeps no home item, so one fewer comes back.
    const QList<MissionItem*> readBack = _throughVehicle(items);
    QCOMPARE(readBack.count(), sentCount - 1);

    // The controller's list after a download: the settings item, then one simple item per raw item.
    QmlObjectListModel downloaded;
    downloaded.append(new MissionSettingsItem(&context, false));
    for (MissionItem* item : readBack) {
        downloaded.append(new SimpleMissionItem(&context, false, *item));
        delete item;
    }
    const bool folded = vtol ? VTOLLandingComplexItem::scanForItems(&downloaded, false, &context)
                             : FixedWingLandingComplexItem::scanForItems(&downloaded, false, &context);
    QVERIFY(folded);
    QCOMPARE(downloaded.count(), 3);
    auto* const pattern = downloaded.objectAt<LandingComplexItem*>(2);
    QVERIFY(pattern);
    QCOMPARE(pattern->metaObject(), sentPattern->metaObject());
    QCOMPARE(pattern->useLoiterToAlt()->rawValue().toBool(), loiterToAlt);
    // A plain approach waypoint carries no loiter: radius and direction are the defaults then.
    QCOMPARE(pattern->loiterClockwise()->rawValue().toBool(), !loiterToAlt);
    QCOMPARE(pattern->loiterRadius()->rawValue().toDouble(), 75.0);
    QVERIFY(pattern->useDoChangeSpeed()->rawValue().toBool());
    QCOMPARE(float(pattern->finalApproachSpeed()->rawValue().toDouble()), 9.7f);
    QCOMPARE(pattern->finalApproachAltitude()->rawValue().toDouble(), 55.5);
    QCOMPARE(pattern->stopTakingPhotos()->rawValue().toBool(), sentPattern->stopTakingPhotos()->rawValue().toBool());
    QCOMPARE(pattern->stopTakingVideo()->rawValue().toBool(), sentPattern->stopTakingVideo()->rawValue().toBool());
    QVERIFY(pattern->altitudesAreRelative());
    // 1e-7 degrees is about a centimetre.
    QVERIFY(pattern->landingCoordinate().distanceTo(sentPattern->landingCoordinate()) < 0.02);
    QVERIFY(pattern->finalApproachCoordinate().distanceTo(sentPattern->finalApproachCoordinate()) < 0.02);
    if (loiterToAlt) {
        // Without a loiter the circle (and so the tangent, heading and distance) is not on the wire.
        QVERIFY(pattern->loiterTangentCoordinate().distanceTo(sentPattern->loiterTangentCoordinate()) < 0.05);
        QVERIFY(std::abs(pattern->landingDistance()->rawValue().toDouble()
                    - sentPattern->landingDistance()->rawValue().toDouble())
            < 0.05);
        QVERIFY(std::abs(pattern->landingHeading()->rawValue().toDouble()
                    - sentPattern->landingHeading()->rawValue().toDouble())
            < 0.01);
    }
    QCOMPARE(pattern->lastSequenceNumber() - pattern->sequenceNumber(),
        sentPattern->lastSequenceNumber() - sentPattern->sequenceNumber());
}

QTEST_GUILESS_MAIN(tst_LandingPatternTransfer)
#include "tst_LandingPatternTransfer.moc"
