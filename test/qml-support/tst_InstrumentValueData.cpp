// One cell of the value grid on real vehicles: the fact it selects by group and name (on the
// offline-editing vehicle, then on a scripted vehicle over UDP once that is active), the capitalised
// name lists, and the value ranges with their colour, opacity and icon, lists that are too short
// included.

#include "Fact.h"
#include "FactGroup.h"
#include "QmlSupportTestFixture.h"

#include <QtTest/QtTest>

#include <cmath>
#include <limits>

// The tests work on one cell, the first of a grid that init() fills with a single column. They set
// the cell's ranges, change the value of its fact on the offline-editing vehicle and compare the
// current colour, opacity and icon that follow from it.
class tst_InstrumentValueData : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void newCellOfGrid();
    void emptyFactNameTakesFirstFact();
    void unknownNamesKeptForLater();
    void nameListsCapitalised();
    void colorRangeIndex_data();
    void colorRangeIndex();
    void removeAndAddRangeValue();
    void backToNoRange();
    void opacityAndIconRanges();
    void shortListsGiveNothing_data();
    void shortListsGiveNothing();
    void followsActiveVehicle();
    void clearFact();

private:
    InstrumentValueData* _cell() const;

    std::unique_ptr<VehicleTestBackend> _backend;
    std::unique_ptr<FactValueGrid> _grid;
};

void tst_InstrumentValueData::initTestCase()
{
    QmlSupportTest::initProcess(QStringLiteral("TalvenkoInstrumentValueDataTest"));
    // The first grid made as QML makes it lists the icons.
    QQuickItem* noParent = nullptr;
    // The typed null pointer selects the constructor taking a parent item, whereas init() uses the
    // one taking a settings group. The icon names outlive this local grid, and
    // opacityAndIconRanges takes the first of them.
    const FactValueGrid lister(noParent);
    QVERIFY(!FactValueGrid::iconNames().isEmpty());
}

void tst_InstrumentValueData::init()
{
    _backend = std::make_unique<VehicleTestBackend>();
    // A grid that writes only its own test group, so the cells have a grid and icon names.
    _grid = std::make_unique<FactValueGrid>(QStringLiteral("InstrumentValueDataTest"));
    // Creates column 0 and its first cell, which is what _cell() returns. Without it the grid
    // would have nothing to test.
    _grid->appendColumn();
    // The vehicle belongs to a manager shared by all tests, so a value set by an earlier test,
    // such as 500, would otherwise still be there and select the wrong range.
    MultiVehicleManager::instance()->offlineEditingVehicle()->altitudeRelative()->setRawValue(0);
}

void tst_InstrumentValueData::cleanup()
{
    // The grid goes before its group is removed, so that it cannot write the group again. The
    // suffix is the vehicle class, and removing the group gives the next test a fresh start.
    _grid.reset();
    QSettings().remove(QStringLiteral("InstrumentValueDataTest-2"));
    _backend.reset();
    // Shows that a vehicle connected by a test has gone again and cannot become the active one in
    // the next.
    QCOMPARE(MultiVehicleManager::instance()->vehicleCount(), 0);
}

InstrumentValueData* tst_InstrumentValueData::_cell() const
{
    return _grid->columns()->objectAt<QmlObjectListModel*>(0)->objectAt<InstrumentValueData*>(0);
}

// States what a cell holds before anybody sets it up. Several tests below rely on it, above all on
// AltitudeRelative being selected and on no range being set.
void tst_InstrumentValueData::newCellOfGrid()
{
    InstrumentValueData* cell = _cell();
    Vehicle* offline = MultiVehicleManager::instance()->offlineEditingVehicle();
    QCOMPARE(cell->factGroupName(), QStringLiteral("Vehicle"));
    QCOMPARE(cell->factName(), QStringLiteral("AltitudeRelative"));
    QCOMPARE(cell->fact(), offline->altitudeRelative());
    QCOMPARE(cell->text(), offline->altitudeRelative()->shortDescription());
    QCOMPARE(cell->factValueGrid(), _grid.get());
    QCOMPARE(cell->rangeType(), InstrumentValueData::NoRangeInfo);
    QCOMPARE(cell->currentOpacity(), 1.0);
}

void tst_InstrumentValueData::emptyFactNameTakesFirstFact()
{
    InstrumentValueData* cell = _cell();
    Vehicle* offline = MultiVehicleManager::instance()->offlineEditingVehicle();
    QSignalSpy nameSpy(cell, &InstrumentValueData::factNameChanged);
    cell->setFact(QStringLiteral("Vehicle"), QString());
    // The expected name is derived from the vehicle's own list, with its first letter made a
    // capital, as the cell presents names.
    QString first = offline->factNames().first();
    first[0] = first[0].toUpper();
    QCOMPARE(cell->factName(), first);
    QCOMPARE(cell->fact(), offline->getFact(first));
    // Filling in the name is part of the same change, so it is announced once and not first as
    // empty and then as the chosen name.
    QCOMPARE(nameSpy.count(), 1);
}

void tst_InstrumentValueData::unknownNamesKeptForLater()
{
    InstrumentValueData* cell = _cell();
    // The expected warning has to be registered before the call that causes it, and the test fails
    // if it does not come.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Unknown FactGroup"));
    cell->setFact(QStringLiteral("NoSuchGroup"), QStringLiteral("NoSuchFact"));
    // The cell has no fact but remembers both names, so the selection is not lost when a vehicle
    // lacks the group.
    QVERIFY(!cell->fact());
    QCOMPARE(cell->factGroupName(), QStringLiteral("NoSuchGroup"));
    QCOMPARE(cell->factName(), QStringLiteral("NoSuchFact"));
    QVERIFY(!cell->currentColor().isValid());
    QVERIFY(cell->factValueNames().isEmpty());
}

void tst_InstrumentValueData::nameListsCapitalised()
{
    InstrumentValueData* cell = _cell();
    Vehicle* offline = MultiVehicleManager::instance()->offlineEditingVehicle();
    const QStringList groups = cell->factGroupNames();
    QCOMPARE(groups.first(), QStringLiteral("Vehicle"));
    // The one extra entry is Vehicle, which stands for the vehicle's own facts and comes first.
    // That is why the group tried below is taken from index 1.
    QCOMPARE(groups.count(), offline->factGroupNames().count() + 1);
    for (const QString& name : groups) {
        QVERIFY2(name.at(0).isUpper(), qPrintable(name));
    }
    QVERIFY(cell->factValueNames().contains(QStringLiteral("AltitudeRelative")));
    // A capitalised group name from the list selects that group's first fact.
    if (groups.count() > 1) {
        cell->setFact(groups.at(1), QString());
        QVERIFY(cell->fact());
        QCOMPARE(cell->factGroupName(), groups.at(1));
    }
}

// The entry is the index into the colour list for the thresholds 0 and 100. A value equal to a
// threshold belongs to the range below it: 0 gives entry 0, 100 gives entry 1 and 100.5 gives
// entry 2. NaN falls into the first range.
void tst_InstrumentValueData::colorRangeIndex_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("entry");
    QTest::newRow("below") << -5.0 << 0;
    QTest::newRow("first threshold") << 0.0 << 0;
    QTest::newRow("between") << 50.0 << 1;
    QTest::newRow("last threshold") << 100.0 << 1;
    QTest::newRow("above") << 100.5 << 2;
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << 0;
}

void tst_InstrumentValueData::colorRangeIndex()
{
    QFETCH(double, value);
    QFETCH(int, entry);
    InstrumentValueData* cell = _cell();
    // Leaving NoRangeInfo fills the lists: two thresholds and, as they divide the values into
    // three ranges, three colours.
    cell->setRangeType(InstrumentValueData::ColorRange);
    QCOMPARE(cell->rangeValues(), QVariantList({ 0.0, 100.0 }));
    QCOMPARE(cell->rangeColors().count(), 3);
    for (const QVariant& color : cell->rangeColors()) {
        QCOMPARE(color.value<QColor>(), QColor(QStringLiteral("green")));
    }
    // The default colours are all the same, so three different ones are needed to see which entry
    // was chosen.
    const QVariantList distinct = { QColor(Qt::red), QColor(Qt::yellow), QColor(Qt::blue) };
    cell->setRangeColors(distinct);
    cell->fact()->setRawValue(value);
    QCOMPARE(cell->currentColor(), distinct[entry].value<QColor>());
}

void tst_InstrumentValueData::removeAndAddRangeValue()
{
    InstrumentValueData* cell = _cell();
    cell->setRangeType(InstrumentValueData::ColorRange);
    const QVariantList colors = { QColor(Qt::red), QColor(Qt::yellow), QColor(Qt::blue) };
    cell->setRangeColors(colors);

    QSignalSpy valuesSpy(cell, &InstrumentValueData::rangeValuesChanged);
    // Removing threshold 0 joins the first two ranges. The lower one's colour, red, stays for the
    // joined range, yellow is dropped and blue still stands for values above 100.
    cell->removeRangeValue(0);
    QCOMPARE(cell->rangeValues(), QVariantList({ 100.0 }));
    QCOMPARE(cell->rangeColors(), QVariantList({ colors[0], colors[2] }));
    QCOMPARE(valuesSpy.count(), 1);
    // One threshold left: nothing more is removed, nor anything outside the list.
    cell->removeRangeValue(0);
    cell->removeRangeValue(5);
    QCOMPARE(cell->rangeValues(), QVariantList({ 100.0 }));
    QCOMPARE(valuesSpy.count(), 1);

    // Going through NoRangeInfo empties the lists, so the second call brings back the default
    // thresholds 0 and 100.
    cell->setRangeType(InstrumentValueData::NoRangeInfo);
    cell->setRangeType(InstrumentValueData::ColorRange);
    // The new threshold is the last one plus 1, so 100 is followed by 101, and the colours grow
    // with it to four.
    cell->addRangeValue();
    QCOMPARE(cell->rangeValues(), QVariantList({ 0.0, 100.0, 101.0 }));
    QCOMPARE(cell->rangeColors().count(), 4);
}

void tst_InstrumentValueData::backToNoRange()
{
    InstrumentValueData* cell = _cell();
    cell->setRangeType(InstrumentValueData::OpacityRange);
    // All three entries are equal, so the result does not depend on the fact's value.
    cell->setRangeOpacities({ 0.2, 0.2, 0.2 });
    QCOMPARE(cell->currentOpacity(), 0.2);
    cell->setRangeType(InstrumentValueData::NoRangeInfo);
    QVERIFY(cell->rangeValues().isEmpty());
    QVERIFY(cell->rangeColors().isEmpty());
    QVERIFY(cell->rangeOpacities().isEmpty());
    QVERIFY(cell->rangeIcons().isEmpty());
    QVERIFY(!cell->currentColor().isValid());
    QVERIFY(cell->currentIcon().isEmpty());
    // Full opacity is the neutral state, where colour and icon have an invalid or empty one.
    QCOMPARE(cell->currentOpacity(), 1.0);
    // With no thresholds, adding one does nothing.
    cell->addRangeValue();
    QVERIFY(cell->rangeValues().isEmpty());
}

void tst_InstrumentValueData::opacityAndIconRanges()
{
    InstrumentValueData* cell = _cell();
    cell->setRangeType(InstrumentValueData::IconSelectRange);
    // One entry for each of the three ranges, all set to the first icon on offer.
    QCOMPARE(cell->rangeIcons(), QVariantList(3, FactValueGrid::iconNames().first()));
    cell->setRangeIcons({ "a.svg", "b.svg", "c.svg" });
    cell->fact()->setRawValue(150);
    QCOMPARE(cell->currentIcon(), QStringLiteral("c.svg"));

    // Only the list of the current range type has an effect, so the chosen icon is withdrawn as
    // soon as the type changes.
    cell->setRangeType(InstrumentValueData::OpacityRange);
    QVERIFY(cell->currentIcon().isEmpty());
    cell->setRangeOpacities({ 1.0, 0.5, 0.25 });
    // The fact still holds 150, so this is the third entry. The 10 set next lies between 0 and 100
    // and gives the second.
    QCOMPARE(cell->currentOpacity(), 0.25);
    cell->fact()->setRawValue(10);
    QCOMPARE(cell->currentOpacity(), 0.5);
}

void tst_InstrumentValueData::shortListsGiveNothing_data()
{
    QTest::addColumn<int>("rangeType");
    QTest::newRow("colours") << int(InstrumentValueData::ColorRange);
    QTest::newRow("opacities") << int(InstrumentValueData::OpacityRange);
    QTest::newRow("icons") << int(InstrumentValueData::IconSelectRange);
}

void tst_InstrumentValueData::shortListsGiveNothing()
{
    QFETCH(int, rangeType);
    InstrumentValueData* cell = _cell();
    cell->setRangeType(InstrumentValueData::RangeType(rangeType));
    // Above both thresholds, so the cell asks for entry 2 of lists that are about to hold entry 0
    // alone.
    cell->fact()->setRawValue(500);
    // One entry for three ranges, as a hand-edited settings file may have it.
    cell->setRangeColors({ QColor(Qt::red) });
    cell->setRangeOpacities({ 0.3 });
    cell->setRangeIcons({ "a.svg" });
    // A missing entry counts as no range: no colour, full opacity and no icon, whichever type is
    // set.
    QVERIFY(!cell->currentColor().isValid());
    QCOMPARE(cell->currentOpacity(), 1.0);
    QVERIFY(cell->currentIcon().isEmpty());
    // An empty list and a value in the first range still work.
    cell->fact()->setRawValue(-1);
    cell->setRangeValues({});
    cell->removeRangeValue(0);
    // With no thresholds left every value is in the first range, so entry 0 is used. Its 0.3 shows
    // only while the type is OpacityRange.
    QCOMPARE(cell->currentOpacity(), rangeType == InstrumentValueData::OpacityRange ? 0.3 : 1.0);
}

void tst_InstrumentValueData::followsActiveVehicle()
{
    InstrumentValueData* cell = _cell();
    Vehicle* offline = MultiVehicleManager::instance()->offlineEditingVehicle();
    cell->setFact(QStringLiteral("Vehicle"), QStringLiteral("GroundSpeed"));
    QCOMPARE(cell->fact(), offline->groundSpeed());

    // Declared outside the block so that the scripted vehicle outlives the links, which are closed
    // at the end of the block.
    TestVehicle testVehicle;
    {
        VehicleTest::Links links;
        Vehicle* vehicle = QmlSupportTest::connectVehicle(testVehicle, links);
        QVERIFY(vehicle);
        // The cell was given only names. It looks them up again when the active vehicle changes,
        // so the same GroundSpeed now leads to another vehicle's fact.
        QCOMPARE(cell->fact(), vehicle->groundSpeed());
        QCOMPARE(cell->factName(), QStringLiteral("GroundSpeed"));
    }
    // The vehicle does not go away at the moment its links do, so the test waits until the cell
    // has returned to the offline-editing vehicle.
    QTRY_COMPARE(cell->fact(), offline->groundSpeed());
}

void tst_InstrumentValueData::clearFact()
{
    InstrumentValueData* cell = _cell();
    cell->setIcon(QStringLiteral("timer.svg"));
    cell->setShowUnits(false);
    cell->setRangeType(InstrumentValueData::ColorRange);
    // Clears what belongs to the fact, namely its name, the text and the icon, and turns the units
    // back on. The group and the range settings stay, as the last two comparisons show.
    cell->clearFact();
    QVERIFY(!cell->fact());
    QVERIFY(cell->factName().isEmpty());
    QVERIFY(cell->text().isEmpty());
    QVERIFY(cell->icon().isEmpty());
    QVERIFY(cell->showUnits());
    QCOMPARE(cell->factGroupName(), QStringLiteral("Vehicle"));
    QCOMPARE(cell->rangeValues().count(), 2);
}

QTEST_MAIN(tst_InstrumentValueData)
#include "tst_InstrumentValueData.moc"
