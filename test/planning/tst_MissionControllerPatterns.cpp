// The mission controller's pattern items, with stand-in patterns of the real names (the pattern
// classes come later): names no pattern answers to are refused, an inserted pattern is numbered,
// put in wizard mode (not the VTOL landing) and linked, the photo patterns give the camera section
// its survey mode, and removing the last survey or corridor scan undoes it unless the operator
// changed it.
#include "CameraSection.h"
#include "ComplexMissionItem.h"
#include "CorridorScanComplexItem.h"
#include "FixedWingLandingComplexItem.h"
#include "VTOLLandingComplexItem.h"
#include "Fact.h"
#include "MissionControllerTestFixture.h"
#include "MissionSettingsItem.h"
#include "StructureScanComplexItem.h"
#include "SurveyComplexItem.h"

#include <QtTest/QtTest>

using namespace PlanItemTest;

namespace {

// Raw values of the camera section's mode fact: insertedPattern() compares against the survey one,
// and lastAreaPatternUndoesCameraMode() writes either as the operator's choice.
constexpr int cameraModeSurvey = 2;
constexpr int cameraModeVideo = 1;
const QGeoCoordinate home(47.3977, 8.5456, 0);

// A pattern of a given name that expands into itemCount mission items.
class TestPattern : public StubItem<ComplexMissionItem>
{
public:
    // The name and count stay fixed for the object's life. itemCount has to be at least 1,
    // otherwise lastSequenceNumber() would fall below the first number.
    TestPattern(PlanItemContext* context, const QString& name, int itemCount)
        : StubItem<ComplexMissionItem>(context, false)
        , _name(name)
        , _itemCount(itemCount)
    {
        _isIncomplete = false; // drawn, as a pattern the operator has placed
    }

    QString patternName() const override { return _name; }
    // NaN means the pattern has no altitude to offer, while 0 would read as a real height at sea
    // level.
    double minAMSLAltitude() const override { return qQNaN(); }
    double maxAMSLAltitude() const override { return qQNaN(); }
    double complexDistance() const override { return 0; }
    bool load(const QJsonObject&, int, QString&) override { return true; }
    double greatestDistanceTo(const QGeoCoordinate&) const override { return 0; }
    int sequenceNumber() const override { return _sequenceNumber; }
    // The last number is inclusive: a pattern of 39 items numbered from 4 ends at 42, so the item
    // after it gets 43.
    int lastSequenceNumber() const override { return _sequenceNumber + _itemCount - 1; }
    void setSequenceNumber(int sequenceNumber) override
    {
        // An unchanged number emits nothing. A changed one emits both signals, because the item
        // count is constant and the last number moves with the first.
        if (_sequenceNumber != sequenceNumber) {
            _sequenceNumber = sequenceNumber;
            emit sequenceNumberChanged(sequenceNumber);
            emit lastSequenceNumberChanged(lastSequenceNumber());
        }
    }

private:
    const QString _name;
    const int _itemCount;
    int _sequenceNumber = 0;
};

} // namespace

class tst_MissionControllerPatterns : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void unknownNamesRefused_data();
    void unknownNamesRefused();
    void landingPatternsByName_data();
    void landingPatternsByName();
    void insertedPattern_data();
    void insertedPattern();
    void lastAreaPatternUndoesCameraMode_data();
    void lastAreaPatternUndoesCameraMode();

private:
    // Index -1 appends to the plan; any other index is the place among the visual items, where the
    // settings item holds 0.
    TestPattern* _insertPattern(const QString& name, int itemCount = 39, int visualItemIndex = -1);
    CameraSection* _cameraSection() const { return _controller->settingsItem()->cameraSection(); }

    std::unique_ptr<ControllerContext> _context;
    std::unique_ptr<MissionController> _controller;
};

void tst_MissionControllerPatterns::initTestCase()
{
    PlanItemTest::initProcess(QStringLiteral("TalvenkoMissionControllerPatternsTest"));
}

void tst_MissionControllerPatterns::init()
{
    // Set up before the controller exists, so that items created from start() onwards already find
    // the recorder in place.
    installTerrainRecorder()->holding = true;
    _context = std::make_unique<ControllerContext>(autopilotPX4, mavTypeQuadrotor);
    _controller = std::make_unique<MissionController>(_context.get(), false);
    // The context needs its way back to the controller before start(), which may already reach for
    // it through the context.
    _context->controller = _controller.get();
    _controller->start();
    _controller->settingsItem()->setCoordinate(home);
}

void tst_MissionControllerPatterns::cleanup()
{
    // The controller keeps a plain pointer to the context, so it has to go first.
    _controller.reset();
    _context.reset();
}

TestPattern* tst_MissionControllerPatterns::_insertPattern(const QString& name, int itemCount, int visualItemIndex)
{
    // Building the pattern here and handing it straight to the worker bypasses the lookup by name,
    // so a TestPattern can carry the name of any real pattern and get the treatment that name
    // earns.
    auto* const pattern = new TestPattern(_context.get(), name, itemCount);
    pattern->setCoordinate(home.atDistanceAndAzimuth(200, 0));
    // The coordinate argument is left invalid because the pattern already has its own, 200 m north
    // of home.
    _controller->_insertComplexMissionItemWorker(QGeoCoordinate(), pattern, visualItemIndex, true);
    return pattern;
}

void tst_MissionControllerPatterns::unknownNamesRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("fromFile");
    QTest::newRow("another name") << QStringLiteral("Spiral") << false;
    // The VTOL landing is a known name for insertComplexMissionItem(), as landingPatternsByName()
    // shows, yet the insert from a file has to refuse it.
    QTest::newRow("landing from a file") << VTOLLandingComplexItem::name << true;
}

void tst_MissionControllerPatterns::unknownNamesRefused()
{
    QFETCH(QString, name);
    QFETCH(bool, fromFile);
    _controller->insertSimpleMissionItem(home.atDistanceAndAzimuth(100, 90), -1);
    // Inserting the waypoint made the plan dirty. Clearing that lets the later check prove that a
    // refused insert changes nothing.
    _controller->setDirty(false);
    // Has to be registered before the call that warns. QtTest also fails the test if the expected
    // message never comes, so the warning itself is checked too.
    QTest::ignoreMessage(
        QtWarningMsg, qPrintable(QStringLiteral("Internal error: Unknown complex item: \"%1\"").arg(name)));
    VisualMissionItem* const item = fromFile
        ? _controller->insertComplexMissionItemFromKMLOrSHP(name, QStringLiteral("area.kml"), -1, true)
        : _controller->insertComplexMissionItem(name, home, -1, true);
    QVERIFY(!item);
    // The settings item and the one waypoint; nothing was added for the refused name.
    QCOMPARE(_controller->visualItems()->count(), 2);
    QVERIFY(!_controller->dirty());
    QVERIFY(!_cameraSection()->specifyCameraMode());
}

// The landing patterns are made by name: the fixed-wing one waits for the operator to place it.
void tst_MissionControllerPatterns::landingPatternsByName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("wizardMode");
    QTest::newRow("fixed-wing landing") << FixedWingLandingComplexItem::name << true;
    QTest::newRow("VTOL landing") << VTOLLandingComplexItem::name << false;
}

void tst_MissionControllerPatterns::landingPatternsByName()
{
    QFETCH(QString, name);
    QFETCH(bool, wizardMode);
    _controller->insertSimpleMissionItem(home.atDistanceAndAzimuth(100, 90), -1);
    auto* const item = qobject_cast<ComplexMissionItem*>(_controller->insertComplexMissionItem(name, home, -1, true));
    QVERIFY(item);
    QCOMPARE(item->patternName(), name);
    QCOMPARE(item->wizardMode(), wizardMode);
    // Settings item, waypoint and landing. A landing pattern must also leave the camera mode
    // alone, which the last check covers.
    QCOMPARE(_controller->visualItems()->count(), 3);
    QCOMPARE(_controller->currentPlanViewItem(), item);
    QVERIFY(!_cameraSection()->specifyCameraMode());
}

void tst_MissionControllerPatterns::insertedPattern_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("wizardMode");
    QTest::addColumn<bool>("cameraDefaults");
    QTest::newRow("survey") << SurveyComplexItem::name << true << true;
    QTest::newRow("corridor scan") << CorridorScanComplexItem::name << true << true;
    // A structure scan sets the survey mode when inserted, although it does not keep that mode
    // alive later; see lastAreaPatternUndoesCameraMode_data().
    QTest::newRow("structure scan") << StructureScanComplexItem::name << true << true;
    QTest::newRow("fixed-wing landing") << FixedWingLandingComplexItem::name << true << false;
    QTest::newRow("VTOL landing") << VTOLLandingComplexItem::name << false << false;
}

void tst_MissionControllerPatterns::insertedPattern()
{
    QFETCH(QString, name);
    QFETCH(bool, wizardMode);
    QFETCH(bool, cameraDefaults);
    // Without camera mode support the section could not take a mode, and the cameraDefaults rows
    // would fail for the wrong reason.
    QVERIFY(_cameraSection()->cameraModeSupported());
    auto* const first = _controller->insertSimpleMissionItem(home.atDistanceAndAzimuth(100, 90), -1);
    auto* const last = _controller->insertSimpleMissionItem(home.atDistanceAndAzimuth(300, 90), -1);
    // Index 2 lies between the two waypoints: settings 0, first 1, pattern 2, last 3.
    TestPattern* const pattern = _insertPattern(name, 39, 2);
    // After the waypoint, whose number follows the settings item's camera items.
    QCOMPARE(pattern->sequenceNumber(), first->sequenceNumber() + 1);
    // The pattern takes up 39 numbers, so the waypoint behind it must be renumbered. If first is
    // n, the pattern runs from n + 1 to n + 39 and last becomes n + 40.
    QCOMPARE(last->sequenceNumber(), pattern->sequenceNumber() + 39);
    QCOMPARE(pattern->wizardMode(), wizardMode);
    QCOMPARE(_controller->currentPlanViewItem(), pattern);
    QVERIFY(_controller->dirty());
    QCOMPARE(_cameraSection()->specifyCameraMode(), cameraDefaults);
    if (cameraDefaults) {
        QCOMPARE(_cameraSection()->cameraMode()->rawValue().toInt(), cameraModeSurvey);
    }
    // Linked both ways by the next segment rebuild.
    QTRY_VERIFY_WITH_TIMEOUT(_controller->segmentBetween(pattern, last), 1000);
    // Needs no wait of its own, since the rebuild that produced the segment after the pattern
    // covers the one before it as well.
    QVERIFY(_controller->segmentBetween(first, pattern));
}

void tst_MissionControllerPatterns::lastAreaPatternUndoesCameraMode_data()
{
    QTest::addColumn<QString>("remaining");
    QTest::addColumn<int>("operatorMode");
    QTest::addColumn<bool>("modeAfter");
    QTest::newRow("last survey") << QString() << cameraModeSurvey << false;
    QTest::newRow("a corridor scan remains") << CorridorScanComplexItem::name << cameraModeSurvey << true;
    // Only a survey or a corridor scan keeps the mode in force, so a remaining structure scan does
    // not prevent the undo.
    QTest::newRow("only a structure scan remains") << StructureScanComplexItem::name << cameraModeSurvey << false;
    // The mode no longer equals what the survey had set, so it counts as the operator's and
    // survives the removal.
    QTest::newRow("operator chose video") << QString() << cameraModeVideo << true;
}

void tst_MissionControllerPatterns::lastAreaPatternUndoesCameraMode()
{
    QFETCH(QString, remaining);
    QFETCH(int, operatorMode);
    QFETCH(bool, modeAfter);
    _insertPattern(SurveyComplexItem::name);
    if (!remaining.isEmpty()) {
        _insertPattern(remaining);
    }
    // Written after the inserts, because they set the mode themselves. In the survey rows this
    // writes the value already there, which must not count as an operator's change.
    _cameraSection()->cameraMode()->setRawValue(operatorMode);
    // Index 1 is the survey, the first item after the settings item; a remaining pattern moves
    // down from 2 to 1.
    _controller->removeVisualItem(1);
    QCOMPARE(_controller->visualItems()->count(), remaining.isEmpty() ? 1 : 2);
    QCOMPARE(_cameraSection()->specifyCameraMode(), modeAfter);
}

QTEST_GUILESS_MAIN(tst_MissionControllerPatterns)
#include "tst_MissionControllerPatterns.moc"
