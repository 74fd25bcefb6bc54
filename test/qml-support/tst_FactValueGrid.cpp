// The telemetry bar's value grid made by a real QML engine, against the settings file: the default
// layout of the first start, the move to the user group on the first write, refused versions, the
// 5 x 7 caps, reading without writing, the offline-editing vehicle's class, resets, damaged layouts,
// and the subtitle writer's way of reading a grid it never shows.

#include "AppSettings.h"
#include "Fact.h"
#include "QmlSupportTestFixture.h"
#include "SettingsManager.h"

#include <QtCore/QFile>
#include <QtCore/QSet>
#include <QtCore/QSettings>
#include <QtGui/QImage>
#include <QtTest/QtTest>

namespace {

// Both names are bases: the group in the file also carries the vehicle class behind a dash, so
// class 2 gives TelemetryBarUserSettings-2. The tests add that suffix themselves, while the
// refusal message in unsupportedVersionResets quotes the bare base.
const QString userBase = QStringLiteral("TelemetryBarUserSettings");
const QString defaultBase = QStringLiteral("TelemetryBarDefaultSettings");

// The two group properties are bound to names the grid offers itself.
// gridWithoutParentReadsDirectly makes the same two assignments by hand, so the two places must
// stay in step.
const QByteArray gridQml = "import Korvane.Templates\n"
                           "HorizontalFactValueGrid {\n"
                           "    userSettingsGroup: telemetryBarUserSettingsGroup\n"
                           "    defaultSettingsGroup: telemetryBarDefaultSettingsGroup\n"
                           "}";

// Looks at the top level only, through a new QSettings on each call. Objects on the same file
// within one process see each other's changes at once, so a write by the grid shows up here
// without a sync. A group exists only while it holds a key.
bool hasGroup(const QString& name)
{
    return QSettings().childGroups().contains(name);
}

// Column by column, top to bottom.
QStringList cellFactNames(FactValueGrid* grid)
{
    QStringList names;
    // With three columns of two rows, indexes 0 and 1 are the first column's cells and 4 and 5 the
    // third's, so comparing the whole list also checks which column a fact sits in.
    for (int c = 0; c < grid->columns()->count(); c++) {
        auto* column = grid->columns()->objectAt<QmlObjectListModel*>(c);
        for (int r = 0; r < column->count(); r++) {
            names << column->objectAt<InstrumentValueData*>(r)->factName();
        }
    }
    return names;
}

// The column comes first: cell(grid, 4, 6) is the seventh cell of the fifth column. Neither index
// is checked here, so a test establishes the size of the grid before it asks for a cell.
InstrumentValueData* cell(FactValueGrid* grid, int column, int row)
{
    return grid->columns()->objectAt<QmlObjectListModel*>(column)->objectAt<InstrumentValueData*>(row);
}

// A user layout of the given size, every cell naming the fact.
void writeUserLayout(const QString& group, int version, int columns, int rows, const QString& factName)
{
    QSettings settings;
    settings.beginGroup(group);
    settings.setValue("version", version);
    // storedSizesCapped expects this as SmallFontSize. The default layout has LargeFontSize, so a
    // grid that passed over the file would be noticed.
    settings.setValue("fontSize", 1);
    // The row count is a key of its own beside the size of each column's array, so
    // damagedLayoutsLoad can spoil one and leave the other intact.
    settings.setValue("rowCount", rows);
    // No size is passed, so QSettings derives it from the highest index used and stores it as
    // columns/size at endArray. Its array keys count from 1: the cell written with indexes 0 and 0
    // lies under columns/1/rows/1.
    settings.beginWriteArray("columns");
    for (int c = 0; c < columns; c++) {
        settings.setArrayIndex(c);
        settings.beginWriteArray("rows");
        for (int r = 0; r < rows; r++) {
            settings.setArrayIndex(r);
            settings.setValue("factGroupName", "Vehicle");
            settings.setValue("factName", factName);
            // The text records where the cell was written, for example c4r6, so that a test can
            // tell which cells survived a cap.
            settings.setValue("text", QStringLiteral("c%1r%2").arg(c).arg(r));
            settings.setValue("showUnits", false);
            settings.setValue("icon", "");
            settings.setValue("rangeType", 0);
        }
        // The inner array has to be closed before the outer index moves on, or the next column
        // would be nested inside this one's rows.
        settings.endArray();
    }
    settings.endArray();
    settings.endGroup();
}

// QSettings holds changes in memory for a while. The sync brings the file up to date, so that the
// bytes read include whatever has been set until now.
QByteArray settingsFileBytes()
{
    QSettings settings;
    settings.sync();
    QFile file(settings.fileName());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Each test, and each row of a data-driven one, starts with its own backend and QML engine and
// with no telemetry bar group in the settings. It prepares the file where needed, makes a grid and
// compares the grid with the file. Grids are locals of the tests, so they are gone before
// cleanup() takes the engine away.
class tst_FactValueGrid : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void firstStartShowsDefaultLayout();
    void firstWriteMovesToUserGroup();
    void unsupportedVersionResets_data();
    void unsupportedVersionResets();
    void storedSizesCapped();
    void editsStopAtTheCaps();
    void readingWritesNothing();
    void followsOfflineVehicleClass();
    void resetToDefaults();
    void damagedLayoutsLoad_data();
    void damagedLayoutsLoad();
    void gridWithoutParentReadsDirectly();
    void iconsOffered();

private:
    std::unique_ptr<FactValueGrid> _makeGrid();

    // Collects the messages and titles raised during one test. An empty message list is the proof
    // that a layout was loaded without a word to the user.
    std::unique_ptr<TitledTestBackend> _backend;
    std::unique_ptr<QQmlEngine> _engine;
};

void tst_FactValueGrid::initTestCase()
{
    QmlSupportTest::initProcess(QStringLiteral("TalvenkoFactValueGridTest"));
}

void tst_FactValueGrid::init()
{
    _backend = std::make_unique<TitledTestBackend>();
    _engine = std::make_unique<QQmlEngine>();
    // The "-2" in the group names all through the tests depends on this class. It is set before
    // every test because followsOfflineVehicleClass leaves the setting at 1.
    SettingsManager::instance()->appSettings()->offlineEditingVehicleClass()->setRawValue(2);
    QSettings settings;
    // The list of groups is fetched once before the loop, so removing groups on the way does not
    // disturb it. The prefix covers both bases with any class suffix.
    for (const QString& group : settings.childGroups()) {
        if (group.startsWith(QLatin1String("TelemetryBar"))) {
            settings.remove(group);
        }
    }
}

void tst_FactValueGrid::cleanup()
{
    // The order matters: the engine goes first, then the objects waiting for a deferred delete,
    // and the backend last, so that it outlives whatever those deletions still run.
    _engine.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    _backend.reset();
}

// Makes the grid on the test's engine and hands it to the caller, who owns it. A failure in the
// QML gives null with the errors in the log, which is why each test verifies the pointer before
// using it.
std::unique_ptr<FactValueGrid> tst_FactValueGrid::_makeGrid()
{
    QString errors;
    std::unique_ptr<QObject> object = QmlSupportTest::create(*_engine, gridQml, errors);
    if (!object) {
        qWarning() << errors;
        return nullptr;
    }
    return std::unique_ptr<FactValueGrid>(qobject_cast<FactValueGrid*>(object.release()));
}

// No group is stored at this point, so what the grid shows can only be the default layout of class
// 2.
void tst_FactValueGrid::firstStartShowsDefaultLayout()
{
    const std::unique_ptr<FactValueGrid> grid = _makeGrid();
    QVERIFY(grid);
    QCOMPARE(grid->columns()->count(), 3);
    QCOMPARE(grid->rowCount(), 2);
    QCOMPARE(grid->fontSize(), FactValueGrid::LargeFontSize);
    // Read in pairs: AltitudeRelative above DistanceToHome, then ClimbRate above GroundSpeed, then
    // FlightTime above FlightDistance.
    QCOMPARE(cellFactNames(grid.get()),
        QStringList(
            { "AltitudeRelative", "DistanceToHome", "ClimbRate", "GroundSpeed", "FlightTime", "FlightDistance" }));
    // The cells found their facts on the offline-editing vehicle.
    QVERIFY(cell(grid.get(), 0, 0)->fact());
    QCOMPARE(cell(grid.get(), 0, 0)->icon(), QStringLiteral("arrow-thick-up.svg"));
    // The expected text is taken from the fact and not written out here, so a reworded description
    // does not break the test.
    QCOMPARE(cell(grid.get(), 0, 0)->text(), cell(grid.get(), 0, 0)->fact()->shortDescription());
    // Showing the defaults already stores them, but in the default group. The user group has to
    // wait for a change.
    QVERIFY(hasGroup(defaultBase + "-2"));
    QVERIFY(!hasGroup(userBase + "-2"));
    QVERIFY(_backend->messages.isEmpty());
}

// A change by the user makes the layout the user's own: the default group disappears and the whole
// layout, not just the new row, is found in the user group.
void tst_FactValueGrid::firstWriteMovesToUserGroup()
{
    const std::unique_ptr<FactValueGrid> grid = _makeGrid();
    QVERIFY(grid);
    grid->appendRow();
    QVERIFY(!hasGroup(defaultBase + "-2"));
    QSettings settings;
    settings.beginGroup(userBase + "-2");
    QCOMPARE(settings.value("version").toInt(), 1);
    QCOMPARE(settings.value("rowCount").toInt(), 3);
    QCOMPARE(settings.value("fontSize").toInt(), int(FactValueGrid::LargeFontSize));
    // beginReadArray returns the stored size, so this both enters the array and checks that the
    // three default columns were written.
    QCOMPARE(settings.beginReadArray("columns"), 3);
    // Index 2 here and index 1 below lead to the third column's second row, the last cell of the
    // default layout. The inner size of 3 is its two default rows plus the appended one.
    settings.setArrayIndex(2);
    QCOMPARE(settings.beginReadArray("rows"), 3);
    settings.setArrayIndex(1);
    QCOMPARE(settings.value("factName").toString(), QStringLiteral("FlightDistance"));
    QCOMPARE(settings.value("icon").toString(), QStringLiteral("travel-walk.svg"));
}

// The version is also the number the message has to quote. A missing key is reported as 0, so that
// row uses 0 although no such value is in the file.
void tst_FactValueGrid::unsupportedVersionResets_data()
{
    QTest::addColumn<int>("version");
    QTest::newRow("newer") << 2;
    QTest::newRow("missing") << 0;
}

void tst_FactValueGrid::unsupportedVersionResets()
{
    QFETCH(int, version);
    // Two columns of ClimbRate differ from the default layout in both the column count and the
    // first fact, so the comparisons at the end cannot pass on the refused layout.
    writeUserLayout(userBase + "-2", version, 2, 2, QStringLiteral("ClimbRate"));
    if (version == 0) {
        // The key is taken out altogether, so the grid meets a layout that has no version and not
        // one that says 0.
        QSettings().remove(userBase + "-2/version");
    }
    const std::unique_ptr<FactValueGrid> grid = _makeGrid();
    QVERIFY(grid);
    // Comparing the whole list also proves that the message came exactly once. It names the group
    // without its class suffix.
    QCOMPARE(_backend->messages,
        QStringList({ QStringLiteral("Settings version %1 for %2 is not supported. Setup will be reset to defaults.")
                          .arg(version)
                          .arg(userBase) }));
    QCOMPARE(_backend->titles, QStringList({ "Load Settings" }));
    // The refused layout is removed from the file, not merely passed over, so the next start does
    // not meet it again.
    QVERIFY(!hasGroup(userBase + "-2"));
    QCOMPARE(grid->columns()->count(), 3);
    QCOMPARE(cellFactNames(grid.get()).first(), QStringLiteral("AltitudeRelative"));
}

void tst_FactValueGrid::storedSizesCapped()
{
    // One column and two rows more than the caps of 5 and 7 allow.
    writeUserLayout(userBase + "-2", 1, 6, 9, QStringLiteral("ClimbRate"));
    const std::unique_ptr<FactValueGrid> grid = _makeGrid();
    QVERIFY(grid);
    QCOMPARE(grid->columns()->count(), 5);
    QCOMPARE(grid->rowCount(), 7);
    // Each column is counted by itself, because rowCount() alone would not show a column that kept
    // its nine cells.
    for (int c = 0; c < 5; c++) {
        QCOMPARE(grid->columns()->objectAt<QmlObjectListModel*>(c)->count(), 7);
    }
    // The text written for column 4 and row 6 is still in the last cell, so the cut took the end
    // of the layout and kept the positions of the rest.
    QCOMPARE(cell(grid.get(), 4, 6)->text(), QStringLiteral("c4r6"));
    QCOMPARE(cell(grid.get(), 4, 6)->factName(), QStringLiteral("ClimbRate"));
    QCOMPARE(cell(grid.get(), 4, 6)->showUnits(), false);
    QCOMPARE(grid->fontSize(), FactValueGrid::SmallFontSize);
}

void tst_FactValueGrid::editsStopAtTheCaps()
{
    writeUserLayout(userBase + "-2", 1, 5, 7, QStringLiteral("ClimbRate"));
    const std::unique_ptr<FactValueGrid> grid = _makeGrid();
    QVERIFY(grid);
    // The missing font size serves as a marker: writing the layout puts the key back, so its
    // presence tells whether an edit has written, without comparing the file.
    QSettings().remove(userBase + "-2/fontSize");

    grid->appendRow();
    QCOMPARE(grid->rowCount(), 7);
    // Nothing changed, so nothing was written.
    QVERIFY(!QSettings().contains(userBase + "-2/fontSize"));
    grid->appendColumn();
    QCOMPARE(grid->columns()->count(), 5);
    // A full grid's appendColumn still writes the layout.
    QVERIFY(QSettings().contains(userBase + "-2/fontSize"));

    // Four columns and then six rows are deleted, each deletion lowering the count by one. A
    // deletion that did nothing above the minimum would keep the loop running.
    while (grid->columns()->count() > 1) {
        grid->deleteLastColumn();
    }
    while (grid->rowCount() > 1) {
        grid->deleteLastRow();
    }
    QCOMPARE(QSettings().value(userBase + "-2/rowCount").toInt(), 1);
    // The deletions above have written the layout and the font size with it, so the marker must be
    // taken out again before the next check.
    QSettings().remove(userBase + "-2/fontSize");
    // At one column and one row both deletions are refused, and unlike appendColumn on a full grid
    // they write nothing.
    grid->deleteLastColumn();
    grid->deleteLastRow();
    QCOMPARE(grid->columns()->count(), 1);
    QCOMPARE(grid->rowCount(), 1);
    QVERIFY(!QSettings().contains(userBase + "-2/fontSize"));
}

void tst_FactValueGrid::readingWritesNothing()
{
    // Two columns of three rows, where the default layout has three of two: the counts below show
    // that the stored layout was read.
    writeUserLayout(userBase + "-2", 1, 2, 3, QStringLiteral("GroundSpeed"));
    const QByteArray before = settingsFileBytes();
    const std::unique_ptr<FactValueGrid> grid = _makeGrid();
    QVERIFY(grid);
    QCOMPARE(grid->columns()->count(), 2);
    QCOMPARE(grid->rowCount(), 3);
    // This second call syncs as well, so a write the grid had left pending would reach the file
    // and show as a difference.
    QCOMPARE(settingsFileBytes(), before);
}

void tst_FactValueGrid::followsOfflineVehicleClass()
{
    const std::unique_ptr<FactValueGrid> grid = _makeGrid();
    QVERIFY(grid);
    // Moves the class 2 layout to the user group with three rows, so that there is something the
    // change of class could spoil.
    grid->appendRow();
    const QByteArray multirotorLayout = QSettings().value(userBase + "-2/rowCount").toByteArray();

    QSignalSpy columnsSpy(grid.get(), &FactValueGrid::columnsChanged);
    // The grid is not told about the new class, it follows the setting by itself. The whole
    // exchange of the layout is announced by a single columnsChanged.
    SettingsManager::instance()->appSettings()->offlineEditingVehicleClass()->setRawValue(1);
    QCOMPARE(columnsSpy.count(), 1);
    QCOMPARE(grid->vehicleClass(), 1);
    // A fixed-wing vehicle's default layout has the air speed and throttle column.
    QCOMPARE(grid->columns()->count(), 4);
    QCOMPARE(cell(grid.get(), 2, 0)->text(), QStringLiteral("AirSpd"));
    // Each class has its own groups: class 1 starts from its own defaults, while the row count
    // stored for class 2 stays as it was.
    QVERIFY(hasGroup(defaultBase + "-1"));
    QCOMPARE(QSettings().value(userBase + "-2/rowCount").toByteArray(), multirotorLayout);
}

void tst_FactValueGrid::resetToDefaults()
{
    const std::unique_ptr<FactValueGrid> grid = _makeGrid();
    QVERIFY(grid);
    // The added column creates the user group. Without it the reset would have nothing to remove
    // and the test would show little.
    grid->appendColumn();
    QCOMPARE(grid->columns()->count(), 4);
    QVERIFY(hasGroup(userBase + "-2"));
    grid->resetToDefaults();
    QCOMPARE(grid->columns()->count(), 3);
    QVERIFY(!hasGroup(userBase + "-2"));
    QVERIFY(hasGroup(defaultBase + "-2"));
}

// Each row spoils one key of a sound layout of 2 x 2 and gives the column count and the range type
// the first cell should then have. The keys are paths below the group.
void tst_FactValueGrid::damagedLayoutsLoad_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rangeType");
    // A row count that is no positive number leaves no room for cells, and the grid then shows no
    // columns at all.
    QTest::newRow("row count not a number") << "rowCount" << QVariant("many") << 0 << 0;
    QTest::newRow("row count zero") << "rowCount" << QVariant(0) << 0 << 0;
    QTest::newRow("negative row count") << "rowCount" << QVariant(-3) << 0 << 0;
    // QSettings counts from 1, so this is the range type of cell 0, 0, the one the test looks at.
    // The unknown 9 has to end up as 0.
    QTest::newRow("unknown range type") << "columns/1/rows/1/rangeType" << QVariant(9) << 2 << 0;
    QTest::newRow("range type text") << "columns/1/rows/1/rangeType" << QVariant("colour") << 2 << 0;
    QTest::newRow("font size out of range") << "fontSize" << QVariant(17) << 2 << 0;
    // A hand-edited size of a billion: the grid stops at its caps at once instead of walking it.
    QTest::newRow("huge column count") << "columns/size" << QVariant(1000000000) << 5 << 0;
    QTest::newRow("huge row count of a column") << "columns/1/rows/size" << QVariant(1000000000) << 2 << 0;
}

void tst_FactValueGrid::damagedLayoutsLoad()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QFETCH(int, columns);
    QFETCH(int, rangeType);
    writeUserLayout(userBase + "-2", 1, 2, 2, QStringLiteral("GroundSpeed"));
    // Overwrites one key after the layout has been written properly, as an edit of the file by
    // hand would.
    QSettings().setValue(userBase + "-2/" + key, value);
    const std::unique_ptr<FactValueGrid> grid = _makeGrid();
    QVERIFY(grid);
    QCOMPARE(grid->columns()->count(), columns);
    // The rows with a spoiled row count leave no cell to look at.
    if (columns > 0) {
        QCOMPARE(int(cell(grid.get(), 0, 0)->rangeType()), rangeType);
        QCOMPARE(grid->fontSize() <= FactValueGrid::LargeFontSize, true);
    }
    // Damage of this kind is taken without a message, in contrast to an unsupported version.
    QVERIFY(_backend->messages.isEmpty());
}

void tst_FactValueGrid::gridWithoutParentReadsDirectly()
{
    writeUserLayout(userBase + "-2", 1, 2, 2, QStringLiteral("GroundSpeed"));
    HorizontalFactValueGrid grid;
    grid.setUserSettingsGroup(grid.telemetryBarUserSettingsGroup());
    grid.setDefaultSettingsGroup(grid.telemetryBarDefaultSettingsGroup());
    // No QML engine is involved here, so the test calls the reading itself, and only after both
    // group names are set, as they say where to read.
    grid._readSettings();
    QList<Fact*> facts;
    for (int c = 0; c < grid.columns()->count(); c++) {
        auto* column = grid.columns()->objectAt<QmlObjectListModel*>(c);
        for (int r = 0; r < column->count(); r++) {
            // Cells without a fact are left out, so the count of 4 below means that every cell of
            // the 2 x 2 layout found its fact.
            if (Fact* fact = column->objectAt<InstrumentValueData*>(r)->fact()) {
                facts << fact;
            }
        }
    }
    QCOMPARE(facts.count(), 4);
    // The fact's own name begins with a small letter, while the cell stores it as GroundSpeed.
    QCOMPARE(facts.first()->name(), QStringLiteral("groundSpeed"));
}

// About 300 icons for the cells: the repository's twenty under the names cells already store, and
// the icon theme's, each one a picture.
void tst_FactValueGrid::iconsOffered()
{
    const QStringList names = FactValueGrid::iconNames();
    // A lower bound and not an exact number, so that a few icons more or less in the theme do not
    // fail the test.
    QVERIFY2(names.count() >= 280, qPrintable(QString::number(names.count())));
    for (const char* stored : { "arrow-simple-down.svg", "arrow-simple-left.svg", "arrow-simple-right.svg",
             "arrow-simple-up.svg", "arrow-thick-down.svg", "arrow-thick-up.svg", "battery.svg", "bookmark copy 3.svg",
             "compass.svg", "gauge.svg", "home.svg", "lock-closed.svg", "lock-open.svg", "satellite.svg", "signal.svg",
             "thermometer.svg", "timer.svg", "travel-walk.svg", "warning.svg", "wind.svg" }) {
        QVERIFY2(names.contains(QLatin1String(stored)), stored);
    }
    // A set drops repeated names, so equal counts mean that no icon is offered twice.
    QCOMPARE(QSet<QString>(names.cbegin(), names.cend()).count(), names.count());
    for (const QString& name : names) {
        QVERIFY2(name.endsWith(QLatin1String(".svg")) && !name.contains(QLatin1String("-symbolic")), qPrintable(name));
        // Loading the picture proves more than finding the name: the image is null if the resource
        // is absent or cannot be decoded.
        const QImage picture(QStringLiteral(":/InstrumentValueIcons/") + name);
        QVERIFY2(!picture.isNull(), qPrintable(name));
    }
    // The theme's licence travels with its icons.
    QFile licence(QStringLiteral(":/licenses/adwaita-icon-theme.txt"));
    QVERIFY(licence.open(QIODevice::ReadOnly));
    QVERIFY(licence.readAll().contains("CC-BY-SA-3.0 or LGPL-3"));
}

QTEST_MAIN(tst_FactValueGrid)
#include "tst_FactValueGrid.moc"
