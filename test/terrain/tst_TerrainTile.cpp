// The binary terrain tile as read from outside: every refusal with its text, the cell lookup at
// the edges, coordinates far outside, and that a written tile reads back the same.

#include "TerrainTile.h"

#include <QtCore/QtEndian>
#include <QtPositioning/QGeoCoordinate>
#include <QtTest/QtTest>

#include <cmath>
#include <limits>

namespace {

// A box of 0.01 by 0.01 degrees; with 3 rows and 4 columns a cell is 0.01 / 3 degrees high and
// 0.0025 wide. The statistics 100 to 200 enclose the samples of the small grids used here, so
// lookups give no warning unless a test narrows them.
TerrainTile::TileInfo_s header(int rows, int columns)
{
    TerrainTile::TileInfo_s info;
    info.swLat = 45.00;
    info.swLon = 7.00;
    info.neLat = 45.01;
    info.neLon = 7.01;
    info.minElevation = 100;
    info.maxElevation = 200;
    info.avgElevation = 150.5;
    info.gridSizeLat = int16_t(rows);
    info.gridSizeLon = int16_t(columns);
    return info;
}

// Sample of row r, column c: 100 + 10 r + c.
QByteArray tileBytes(const TerrainTile::TileInfo_s& info, int gridBytes = -1)
{
    QByteArray bytes = TerrainTile::serializeHeader(info);
    const int rows = qMax(0, int(info.gridSizeLat));
    const int columns = qMax(0, int(info.gridSizeLon));
    for (int r = 0; r < rows; r++) {
        for (int c = 0; c < columns; c++) {
            // Written low byte first whatever the host's byte order, row after row behind the
            // header, as the reader expects it.
            char sample[2];
            qToLittleEndian<qint16>(qint16(100 + 10 * r + c), sample);
            bytes.append(sample, 2);
        }
    }
    // A negative gridBytes keeps the whole grid. Otherwise the grid is cut to that many bytes: 3 x
    // 3 samples take 18, so 10 leaves the tile 8 bytes short with an intact header.
    if (gridBytes >= 0) {
        bytes.truncate(TerrainTile::headerSize + gridBytes);
    }
    return bytes;
}

} // namespace

class tst_TerrainTile : public QObject
{
    Q_OBJECT

private slots:
    // Any warning not announced by a test fails it, so the lookups that expect no ignoreMessage
    // also prove that the reader stayed silent.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("."))); }
    void refused_data();
    void refused();
    void headerLayout();
    void lookup_data();
    void lookup();
    void outside_data();
    void outside();
    void valuesOutsideStatistics();
    void emptyGrid();
    void writeThenRead();
};

void tst_TerrainTile::refused_data()
{
    // Each row pairs a tile with the exact text of its refusal; a plain string given to
    // ignoreMessage must match the whole message.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("warning");

    // One byte short of the 56 byte header.
    QTest::newRow("55 bytes") << QByteArray(55, '\0') << "Terrain tile binary data too small for TileInfo_s header";
    QTest::newRow("3 x 3 with 10 grid bytes")
        << tileBytes(header(3, 3), 10) << "Terrain tile binary data too small for tile data";
    // The grid is complete in this row and the next ones, so the extent alone is to blame: here
    // 7.00 to 6.99 is a width of -0.01.
    TerrainTile::TileInfo_s west = header(2, 2);
    west.neLon = 6.99;
    QTest::newRow("east edge west of the west edge") << tileBytes(west) << "Tile extent is infeasible";
    TerrainTile::TileInfo_s south = header(2, 2);
    south.neLat = 44.99;
    QTest::newRow("north edge south of the south edge") << tileBytes(south) << "Tile extent is infeasible";
    // Each ordered comparison with NaN is false, so a test for "north below south" alone would not
    // catch this corner.
    TerrainTile::TileInfo_s nan = header(2, 2);
    nan.swLat = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("corner not a number") << tileBytes(nan) << "Tile extent is infeasible";
    // Infinite cells: every coordinate south or west of such a tile would read row or column 0.
    constexpr double infinity = std::numeric_limits<double>::infinity();
    TerrainTile::TileInfo_s infiniteNorthEast = header(2, 2);
    infiniteNorthEast.neLat = infinity;
    infiniteNorthEast.neLon = infinity;
    QTest::newRow("north-east corner infinite") << tileBytes(infiniteNorthEast) << "Tile extent is infeasible";
    TerrainTile::TileInfo_s infiniteSouthWest = header(2, 2);
    // One infinite value out of the four is enough for a refusal.
    infiniteSouthWest.swLat = -infinity;
    QTest::newRow("south-west corner infinite") << tileBytes(infiniteSouthWest) << "Tile extent is infeasible";
    // -3 x -3 would pass a length check as 9 samples.
    QByteArray negative = tileBytes(header(0, 0)) + QByteArray(18, '\0');
    // Offsets 48 and 50 hold the rows and columns, as headerLayout() pins down. They are patched
    // in the finished bytes, and the 18 bytes appended above are the 9 samples of 2 bytes.
    qToLittleEndian<qint16>(-3, negative.data() + 48);
    qToLittleEndian<qint16>(-3, negative.data() + 50);
    QTest::newRow("negative grid sizes") << negative << "Terrain tile grid size is negative -3 -3";
    QByteArray oneNegative = tileBytes(header(0, 0));
    // With no columns the product of the sizes is 0, so a check of the product would not notice
    // the -1.
    qToLittleEndian<qint16>(-1, oneNegative.data() + 48);
    QTest::newRow("negative rows, no columns") << oneNegative << "Terrain tile grid size is negative -1 0";
}

void tst_TerrainTile::refused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, warning);
    QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    const TerrainTile tile(bytes);
    QVERIFY(!tile.isValid());
    // The second warning comes from the lookup, not from the constructor.
    QTest::ignoreMessage(QtWarningMsg, "Request for elevation, but tile is invalid.");
    // Inside the box that header() writes, so for the rows that keep it the NaN comes from the
    // tile being invalid and not from the position.
    QVERIFY(std::isnan(tile.elevation(QGeoCoordinate(45.005, 7.005))));
}

void tst_TerrainTile::headerLayout()
{
    // Pins the byte offsets of stored tiles; moving a field would make tiles already written
    // unreadable. Rows and columns differ, so swapping them would show.
    const QByteArray bytes = TerrainTile::serializeHeader(header(3, 4));
    QCOMPARE(bytes.size(), 56);
    QCOMPARE(qFromLittleEndian<qint16>(bytes.constData() + 32), qint16(100));
    QCOMPARE(qFromLittleEndian<qint16>(bytes.constData() + 34), qint16(200));
    QCOMPARE(qFromLittleEndian<qint16>(bytes.constData() + 48), qint16(3));
    QCOMPARE(qFromLittleEndian<qint16>(bytes.constData() + 50), qint16(4));
    // The gaps before the average and at the end must be zero, so that equal headers give equal
    // bytes.
    QCOMPARE(bytes.mid(36, 4), QByteArray(4, '\0'));
    QCOMPARE(bytes.mid(52, 4), QByteArray(4, '\0'));
    double avg;
    // The byte order is undone on a 64 bit integer, and the bits are then copied into the double,
    // which avoids reading it through a pointer of another type.
    const quint64 bits = qFromLittleEndian<quint64>(bytes.constData() + 40);
    std::memcpy(&avg, &bits, sizeof avg);
    QCOMPARE(avg, 150.5);
}

void tst_TerrainTile::lookup_data()
{
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lon");
    QTest::addColumn<double>("expected");
    // The sample value names its cell: 123 is 100 + 10 * 2 + 3. For the last row 0.0050 / 0.00333
    // is 1.5 and 0.0074 / 0.0025 is 2.96, which are cut to row 1 and column 2; rounding would give
    // column 3.
    QTest::newRow("south-west corner: row 0, column 0") << 45.0000 << 7.0000 << 100.0;
    QTest::newRow("near north-east: row 2, column 3") << 45.0099 << 7.0099 << 123.0;
    QTest::newRow("inside a cell takes the cell: row 1, column 2") << 45.0050 << 7.0074 << 112.0;
}

void tst_TerrainTile::lookup()
{
    QFETCH(double, lat);
    QFETCH(double, lon);
    QFETCH(double, expected);
    // Bytes after the grid are ignored.
    const TerrainTile tile(tileBytes(header(3, 4)) + QByteArray("trailing"));
    QVERIFY(tile.isValid());
    // 45.01 - 45.00 is not exactly 0.01 in binary, so the cell sizes are compared with a relative
    // tolerance.
    QCOMPARE(tile.cellSizeLon(), 0.0025);
    QVERIFY(qFuzzyCompare(tile.cellSizeLat(), 0.01 / 3));
    QCOMPARE(tile.elevation(QGeoCoordinate(lat, lon)), expected);
}

void tst_TerrainTile::outside_data()
{
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lon");
    // The box is half open: its south and west edges belong to it, the north and east edges do
    // not, as 45.01 would already be row 3 of rows 0 to 2.
    QTest::newRow("northern edge") << 45.0100 << 7.0050;
    QTest::newRow("eastern edge") << 45.0050 << 7.0100;
    // 0.0001 degrees south is row -0.03, which a cast to int would turn into row 0. The check
    // therefore has to come before the cast; the same holds for the west.
    QTest::newRow("south") << 44.9999 << 7.0050;
    QTest::newRow("west") << 45.0050 << 6.9999;
    // Far enough that the index would wrap if cast before the comparison.
    QTest::newRow("far north") << 45.0 + 3.0e9 * 0.01 / 3 << 7.0050;
    QTest::newRow("far west") << 45.0050 << -179.0;
}

void tst_TerrainTile::outside()
{
    QFETCH(double, lat);
    QFETCH(double, lon);
    // The tile is valid, so the NaN and the warning are due to the position alone.
    const TerrainTile tile(tileBytes(header(3, 4)));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("outside tile bounds$")));
    QVERIFY(std::isnan(tile.elevation(QGeoCoordinate(lat, lon))));
}

void tst_TerrainTile::valuesOutsideStatistics()
{
    // Statistics of 105 to 110 around samples from 100 to 123. The reader warns about a sample
    // beyond them but returns it unchanged, not clamped.
    TerrainTile::TileInfo_s info = header(3, 4);
    info.maxElevation = 110;
    info.minElevation = 105;
    const TerrainTile tile(tileBytes(info));
    QTest::ignoreMessage(QtWarningMsg, "Warning: elevation read is above max elevation in tile: 123 > 110");
    QCOMPARE(tile.elevation(QGeoCoordinate(45.0099, 7.0099)), 123.0);
    QTest::ignoreMessage(QtWarningMsg, "Warning: elevation read is below min elevation in tile: 100 < 105");
    QCOMPARE(tile.elevation(QGeoCoordinate(45.0, 7.0)), 100.0);
}

void tst_TerrainTile::emptyGrid()
{
    // The header alone makes a valid tile of 56 bytes. The coordinate lies within the box, but
    // with no cells it still counts as outside.
    const TerrainTile tile(tileBytes(header(0, 0)));
    QVERIFY(tile.isValid());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("outside tile bounds$")));
    QVERIFY(std::isnan(tile.elevation(QGeoCoordinate(45.005, 7.005))));
}

void tst_TerrainTile::writeThenRead()
{
    // Rows and columns differ so that a mix-up shows, and the statistics take the whole int16
    // range, which also keeps the lookups below free of warnings.
    TerrainTile::TileInfo_s info = header(5, 7);
    info.minElevation = -32768;
    info.maxElevation = 32767;
    info.avgElevation = -0.25;
    const QByteArray bytes = tileBytes(info);
    QCOMPARE(bytes.size(), 56 + 2 * 5 * 7);
    const TerrainTile tile(bytes);
    QVERIFY(tile.isValid());
    const TerrainTile::TileInfo_s read = tile.tileInfo();
    QCOMPARE(read.swLat, info.swLat);
    QCOMPARE(read.swLon, info.swLon);
    QCOMPARE(read.neLat, info.neLat);
    QCOMPARE(read.neLon, info.neLon);
    QCOMPARE(read.minElevation, info.minElevation);
    QCOMPARE(read.maxElevation, info.maxElevation);
    QCOMPARE(read.avgElevation, info.avgElevation);
    QCOMPARE(read.gridSizeLat, info.gridSizeLat);
    QCOMPARE(read.gridSizeLon, info.gridSizeLon);
    // Writing the header that was read must give the same bytes again.
    QCOMPARE(TerrainTile::serializeHeader(read), bytes.left(56));
    for (int r = 0; r < 5; r++) {
        for (int c = 0; c < 7; c++) {
            // Half a cell away from every border, so rounding cannot slip into a neighbour. Row 4,
            // column 6 gives 146.
            const QGeoCoordinate centre(45.0 + (r + 0.5) * 0.01 / 5, 7.0 + (c + 0.5) * 0.01 / 7);
            QCOMPARE(tile.elevation(centre), double(100 + 10 * r + c));
        }
    }
}

QTEST_GUILESS_MAIN(tst_TerrainTile)
#include "tst_TerrainTile.moc"
