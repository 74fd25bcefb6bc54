// Capture time and GPS tags of real JPEG photographs through Exiv2.

#include "ExifParser.h"
#include "GeoTagFixtures.h"

#include <QtTest/QtTest>

#include <cmath>
#include <limits>

using namespace GeoTagFixtures;

// The tests drive ExifParser through photographs held in memory. Writing changes the given bytes
// in place, so the refusal tests keep a copy and check that a refused write left them as they
// were.
class tst_ExifParser : public QObject
{
    Q_OBJECT

private slots:
    void readTime_data();
    void readTime();
    void writeGpsTags_data();
    void writeGpsTags();
    void writeRefusesWhatIsNoImage_data();
    void writeRefusesWhatIsNoImage();
    void writeRefusesInvalidPositions_data();
    void writeRefusesInvalidPositions();
    void degreesMinutesSecondsOutOfRange();
    void writeRefusesCopyThatHidesItsTags();
};

// An empty warning text sets up no expectation, a star accepts any text, and anything else must
// match exactly. Rows without a usable time expect an invalid QDateTime.
void tst_ExifParser::readTime_data()
{
    QTest::addColumn<QByteArray>("jpeg");
    QTest::addColumn<QDateTime>("expected");
    QTest::addColumn<QString>("warning"); // "*": some warning

    const QString key = QStringLiteral("Exif.Photo.DateTimeOriginal");
    QTest::newRow("capture time") << jpegWithTags({ { key, "2024:05:17 10:31:07" } })
                                  << QDateTime(QDate(2024, 5, 17), QTime(10, 31, 7), Qt::LocalTime) << "";
    QTest::newRow("no EXIF") << plainJpeg() << QDateTime() << "No EXIF data found in the image.";
    // Has EXIF data but not the wanted tag, so the warning must differ from that of a file with no
    // EXIF at all.
    QTest::newRow("no DateTimeOriginal") << jpegWithTags({ { "Exif.Image.Make", "cam" } }) << QDateTime()
                                         << "No DateTimeOriginal found.";
    QTest::newRow("date only") << jpegWithTags({ { key, "2024:05:17" } }) << QDateTime() << "*";
    QTest::newRow("two date parts") << jpegWithTags({ { key, "2024:05 10:31:07" } }) << QDateTime() << "*";
    // The text has the right number of parts, so it gets through the splitting. Month 13 and day
    // 40 then make the date invalid, and no warning is expected.
    QTest::newRow("impossible date") << jpegWithTags({ { key, "2024:13:40 10:31:07" } }) << QDateTime() << "";
    QTest::newRow("not an image") << QByteArray("not a jpeg at all") << QDateTime() << "*";
}

void tst_ExifParser::readTime()
{
    QFETCH(QByteArray, jpeg);
    QFETCH(QDateTime, expected);
    QFETCH(QString, warning);
    // Expected messages have to be registered before the call that prints them. Qt Test also fails
    // the row if a registered message does not appear.
    if (warning == QLatin1String("*")) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("."));
    } else if (!warning.isEmpty()) {
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    }
    const QDateTime time = ExifParser::readTime(jpeg);
    QCOMPARE(time.isValid(), expected.isValid());
    if (expected.isValid()) {
        QCOMPARE(time, expected);
        // Comparing two QDateTime values compares the moment, which a UTC value could match as
        // well, so the time spec is checked separately.
        QCOMPARE(time.timeSpec(), Qt::LocalTime);
    }
}

void tst_ExifParser::writeGpsTags_data()
{
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<float>("altitude");
    QTest::addColumn<QString>("latitudeRef");
    QTest::addColumn<QString>("latitudeText");
    QTest::addColumn<QString>("longitudeRef");
    QTest::addColumn<QString>("longitudeText");
    QTest::addColumn<QString>("altitudeRef");
    QTest::addColumn<QString>("altitudeText");

    // For 47.3977418 the fraction gives 23.864508 minutes, and its fraction 51.87048 seconds,
    // written as 51870/1000. Thousandths are cut, not rounded: 8.5455938 leaves 44.13768 seconds
    // and gives 44137, not 44138. The signs move to the reference tags, so -12.5 becomes reference
    // 1 with 1250/100.
    QTest::newRow("south, east, below sea level") << -47.3977418 << 8.5455938 << -12.5f << "S"
                                                  << "47/1 23/1 51870/1000"
                                                  << "E"
                                                  << "8/1 32/1 44137/1000"
                                                  << "1"
                                                  << "1250/100";
    // As a float, 488.21 is stored slightly below that value and must still give 48821 hundredths,
    // not 48820.
    QTest::newRow("north, west, above") << 47.3977418 << -122.0 << 488.21f << "N"
                                        << "47/1 23/1 51870/1000"
                                        << "W"
                                        << "122/1 0/1 0/1000"
                                        << "0"
                                        << "48821/100";
    // Zero counts as south and west, since just values above zero get N and E, while an altitude
    // of zero gets the reference for above sea level.
    QTest::newRow("null island") << 0.0 << 0.0 << 0.0f << "S"
                                 << "0/1 0/1 0/1000"
                                 << "W"
                                 << "0/1 0/1 0/1000"
                                 << "0"
                                 << "0/100";
}

void tst_ExifParser::writeGpsTags()
{
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(float, altitude);
    // Carries two tags of its own, so the test can also see that writing the position keeps what
    // was there.
    const QByteArray source
        = jpegWithTags({ { "Exif.Photo.DateTimeOriginal", "2024:05:17 10:31:07" }, { "Exif.Image.Make", "Talvenko" } });
    QByteArray bytes = source;
    CameraCaptureRecord record;
    record.latitude = latitude;
    record.longitude = longitude;
    record.altitude = altitude;
    QVERIFY(ExifParser::write(bytes, record));
    // Shows that the result arrived in the caller's array; the tag checks below read from that
    // array.
    QVERIFY(bytes != source);

    QTEST(readTag(bytes, "Exif.GPSInfo.GPSLatitudeRef").first, "latitudeRef");
    QTEST(readTag(bytes, "Exif.GPSInfo.GPSLatitude").first, "latitudeText");
    QTEST(readTag(bytes, "Exif.GPSInfo.GPSLongitudeRef").first, "longitudeRef");
    QTEST(readTag(bytes, "Exif.GPSInfo.GPSLongitude").first, "longitudeText");
    QTEST(readTag(bytes, "Exif.GPSInfo.GPSAltitudeRef").first, "altitudeRef");
    // Other readers look for an unsigned byte here.
    QCOMPARE(readTag(bytes, "Exif.GPSInfo.GPSAltitudeRef").second, QStringLiteral("Byte"));
    QTEST(readTag(bytes, "Exif.GPSInfo.GPSAltitude").first, "altitudeText");
    QCOMPARE(readTag(bytes, "Exif.GPSInfo.GPSVersionID").first, QStringLiteral("2 2 0 0"));
    QCOMPARE(readTag(bytes, "Exif.GPSInfo.GPSMapDatum").first, QStringLiteral("WGS-84"));
    // The source's own tags stay, and the image still decodes.
    QCOMPARE(readTag(bytes, "Exif.Image.Make").first, QStringLiteral("Talvenko"));
    QCOMPARE(readTag(bytes, "Exif.Photo.DateTimeOriginal").first, QStringLiteral("2024:05:17 10:31:07"));
    // Tags that read back do not prove that the picture survived, so it is decoded again and
    // compared with the default size of the fixture.
    QImage decoded;
    QVERIFY(decoded.loadFromData(bytes, "JPG"));
    QCOMPARE(decoded.size(), QSize(64, 48));
}

void tst_ExifParser::writeRefusesWhatIsNoImage_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("text") << QByteArray("plain text, no image");
    QTest::newRow("empty") << QByteArray();
    // Begins like a proper JPEG but breaks off after 200 bytes, so a look at the first bytes would
    // not be enough to refuse it.
    QTest::newRow("truncated JPEG") << plainJpeg().left(200);
}

void tst_ExifParser::writeRefusesWhatIsNoImage()
{
    QFETCH(QByteArray, bytes);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("."));
    const QByteArray before = bytes;
    QVERIFY(!ExifParser::write(bytes, CameraCaptureRecord()));
    // A refusal must leave the caller's bytes exactly as they were, including the empty array.
    QCOMPARE(bytes, before);
}

void tst_ExifParser::writeRefusesInvalidPositions_data()
{
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<float>("altitude");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("NaN latitude") << nan << 8.0 << 500.0f;
    QTest::newRow("infinite longitude") << 47.0 << -inf << 500.0f;
    QTest::newRow("NaN altitude") << 47.0 << 8.0 << std::numeric_limits<float>::quiet_NaN();
    QTest::newRow("infinite altitude") << 47.0 << 8.0 << std::numeric_limits<float>::infinity();
    // The value is finite, but its hundredths do not fit the 32-bit numerator of an EXIF rational,
    // so a test for NaN and infinity alone would let it through.
    QTest::newRow("altitude beyond the tag") << 47.0 << 8.0 << 1e30f;
    QTest::newRow("huge latitude") << 1e300 << 8.0 << 500.0f;
    // 90.5 would be a valid longitude and converts to degrees without trouble, so latitude needs a
    // limit of its own.
    QTest::newRow("latitude past the pole") << 90.5 << 8.0 << 500.0f;
    QTest::newRow("longitude past the antimeridian") << 47.0 << 180.5 << 500.0f;
}

void tst_ExifParser::writeRefusesInvalidPositions()
{
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(float, altitude);
    // The pattern ties the refusal to the position. The photograph is valid, so a warning about
    // the image would mean that the wrong check answered.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("No valid position to write"));
    const QByteArray source = jpegWithTags({ { "Exif.Photo.DateTimeOriginal", "2024:05:17 10:31:07" } });
    QByteArray bytes = source;
    CameraCaptureRecord record;
    record.latitude = latitude;
    record.longitude = longitude;
    record.altitude = altitude;
    QVERIFY(!ExifParser::write(bytes, record));
    QCOMPARE(bytes, source);
}

// An angle outside 0 to 180 gives an empty text. Negative angles are refused because the sign
// belongs in the reference tag, so callers pass the magnitude.
void tst_ExifParser::degreesMinutesSecondsOutOfRange()
{
    for (const double angle :
        { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), -1.0, 180.5, 1e300 }) {
        // The loop runs within one test, so the message names the angle that failed.
        QVERIFY2(ExifParser::degreesMinutesSeconds(angle).isEmpty(), qPrintable(QString::number(angle)));
    }
    // The upper limit itself is still valid.
    QCOMPARE(ExifParser::degreesMinutesSeconds(180.0), QStringLiteral("180/1 0/1 0/1000"));
}

// A photograph whose EXIF segment is followed by a second, empty one and then by a whole JPEG of
// its own (as a damaged or concatenated file holds): Exiv2 writes the new tags inside the inner
// image and drops the first segment, so every reader of the copy finds the empty one, with no
// capture time and no position. Such a copy is refused, never handed on as tagged.
void tst_ExifParser::writeRefusesCopyThatHidesItsTags()
{
    const QDateTime captured(QDate(2024, 5, 17), QTime(10, 31, 7));
    // Starts from a photograph with a capture time, so the first EXIF segment has something to
    // lose.
    const QByteArray tagged = photo(captured);
    // The end of the first APP1 segment, the one Exiv2 wrote.
    qsizetype end = 2;
    // A JPEG opens with two bytes, then come segments of FF, a marker byte and a two-byte length
    // with the high byte first. The check for four bytes keeps both length bytes inside the array.
    while (end + 4 <= tagged.size() && uchar(tagged[end]) == 0xFF) {
        const qsizetype length = uchar(tagged[end + 2]) << 8 | uchar(tagged[end + 3]);
        const bool app1 = uchar(tagged[end + 1]) == 0xE1;
        // The length counts its own two bytes but not the two of the marker, hence the extra 2.
        // This runs before the break, so end lies behind the segment that was found.
        end += 2 + length;
        if (app1) {
            break;
        }
    }
    // Stops here if the walk used up the file, since the second half of the source below would
    // then be empty.
    QVERIFY(end < tagged.size());
    // The length field says 0x16, or 22: 2 for itself, then 6, 8 and 6 bytes. If it did not match,
    // readers would look for the next segment in the wrong place.
    const QByteArray emptyExif
        = QByteArray::fromHex("ffe10016457869660000") + QByteArray::fromHex("49492a0008000000") + QByteArray(6, '\0');
    // The order makes the case: the tagged segment, the empty one, a whole JPEG, then the rest of
    // the outer photograph.
    const QByteArray source = tagged.left(end) + emptyExif + plainJpeg() + tagged.mid(end);
    // The capture time can still be read before writing, so the refusal below concerns the copy
    // that writing would produce and not the source.
    QCOMPARE(ExifParser::readTime(source), captured);

    // The position below is valid and the source readable, so this warning shows that the refusal
    // comes from checking the written copy.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("does not read back"));
    QByteArray bytes = source;
    CameraCaptureRecord record;
    record.latitude = 47.39;
    record.longitude = 8.54;
    record.altitude = 500;
    QVERIFY(!ExifParser::write(bytes, record));
    QCOMPARE(bytes, source);
}

// Runs with a core application and no window system; encoding and decoding with QImage needs
// neither a screen nor a GUI application.
QTEST_GUILESS_MAIN(tst_ExifParser)
#include "tst_ExifParser.moc"
