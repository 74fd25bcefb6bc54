/*
 * Reads the capture time from a photograph's EXIF data and writes a position into its GPS tags,
 * with Exiv2 working on bytes in memory. Both readTime and write start with openImage. The writing
 * path changes a copy of the tags, lets Exiv2 rewrite the image, and replaces the caller's bytes
 * only after readsBack has compared the result. The helpers may throw Exiv2 errors, because both
 * entry points catch them.
 */
#include "ExifParser.h"

#include "KVXLoggingCategory.h"

#include <QtCore/QStringList>

#include <exiv2/exiv2.hpp>

#include <cmath>
#include <mutex>

KVX_LOGGING_CATEGORY(ExifParserLog, "kvx.analyzeview.exifparser")

namespace {

// Exiv2 writes its own warnings to stderr; they belong in the parser's category.
void routeExiv2Messages()
{
    // The handler is global to the process, so it is installed once even when several threads open
    // images together.
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setHandler([](int level, const char* message) {
            if (level >= Exiv2::LogMsg::warn) {
                qCWarning(ExifParserLog) << "Exiv2:" << QString::fromUtf8(message).trimmed();
            }
        });
    });
}

Exiv2::Image::AutoPtr openImage(const QByteArray& bytes)
{
    routeExiv2Messages();
    Exiv2::Image::AutoPtr image
        = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(bytes.constData()), long(bytes.size()));
    // Tags are empty until this call, and writing without it would lose the metadata already in
    // the photograph.
    image->readMetadata();
    return image;
}

// Sets a tag from its text form with the tag's standard EXIF type, whatever type an existing
// entry of that key has.
void setTag(Exiv2::ExifData& exif, const char* key, const std::string& text)
{
    const Exiv2::ExifKey exifKey(key);
    const auto existing = exif.findKey(exifKey);
    // ExifData::add appends without looking for the key, so an old entry left in place would give
    // the tag twice.
    if (existing != exif.end()) {
        exif.erase(existing);
    }
    Exiv2::Value::AutoPtr value = Exiv2::Value::create(exifKey.defaultTypeId());
    // Text that does not fit the type ends the whole write through the catch there, before the
    // caller's bytes change.
    if (value->read(text) != 0) {
        throw Exiv2::Error(Exiv2::kerInvalidTypeValue, key);
    }
    exif.add(exifKey, value.get());
}

// Whether the written photograph reads back with the capture time and position meant for it.
// Exiv2 replaces only the EXIF segment it read: another one in the same file (a damaged or
// twice-tagged photograph) can stand before it, and readers then see that one's tags instead.
bool readsBack(const Exiv2::DataBuf& written, const Exiv2::ExifData& intended)
{
    Exiv2::Image::AutoPtr copy = Exiv2::ImageFactory::open(written.pData_, written.size_);
    copy->readMetadata();
    const Exiv2::ExifData& exif = copy->exifData();
    for (const char* key : { "Exif.Photo.DateTimeOriginal", "Exif.GPSInfo.GPSLatitude", "Exif.GPSInfo.GPSLongitude",
             "Exif.GPSInfo.GPSAltitude" }) {
        const Exiv2::ExifKey exifKey(key);
        const auto meant = intended.findKey(exifKey);
        const auto found = exif.findKey(exifKey);
        // The key must be present in both or absent in both. A photograph without a capture time
        // therefore passes only if the written copy shows none either.
        if ((meant == intended.end()) != (found == exif.end())) {
            return false;
        }
        if (meant != intended.end() && meant->toString() != found->toString()) {
            return false;
        }
    }
    return true;
}

} // namespace

namespace ExifParser {

QDateTime readTime(const QByteArray& bytes)
{
    try {
        Exiv2::Image::AutoPtr image = openImage(bytes);
        Exiv2::ExifData& exif = image->exifData();
        if (exif.empty()) {
            qCWarning(ExifParserLog) << "No EXIF data found in the image.";
            return QDateTime();
        }
        const auto entry = exif.findKey(Exiv2::ExifKey("Exif.Photo.DateTimeOriginal"));
        if (entry == exif.end()) {
            qCWarning(ExifParserLog) << "No DateTimeOriginal found.";
            return QDateTime();
        }
        const QStringList parts = QString::fromStdString(entry->toString()).split(QLatin1Char(' '));
        if (parts.size() < 2) {
            qCWarning(ExifParserLog) << "Invalid date/time format: " << parts;
            return QDateTime();
        }
        const QStringList date = parts.at(0).split(QLatin1Char(':'));
        const QStringList time = parts.at(1).split(QLatin1Char(':'));
        // Needs at least three parts on each side, as in "YYYY:MM:DD HH:MM:SS"; indexing below
        // would otherwise run past the list.
        if (date.size() <= 2 || time.size() <= 2) {
            qCWarning(ExifParserLog) << "Could not parse creation date/time: " << date << " " << time;
            return QDateTime();
        }
        // toInt gives 0 for text that is not a number, which makes the date invalid but counts as
        // zero in the time. The tag itself names no time zone.
        return QDateTime(QDate(date.at(0).toInt(), date.at(1).toInt(), date.at(2).toInt()),
            QTime(time.at(0).toInt(), time.at(1).toInt(), time.at(2).toInt()), Qt::LocalTime);
    } catch (const Exiv2::AnyError& error) {
        qCWarning(ExifParserLog) << "Error reading EXIF data:" << error.what();
    }
    return QDateTime();
}

QString degreesMinutesSeconds(double angle)
{
    // Written as a negation so that NaN, which fails every comparison, is refused too.
    if (!(angle >= 0.0 && angle <= 180.0)) {
        return QString();
    }
    const int degrees = int(angle);
    // 47.5078125 gives 47 degrees, then 0.5078125 * 60 = 30.46875, so 30 minutes, then 0.0078125 *
    // 3600 = 28.125 seconds: "47/1 30/1 28125/1000". Digits beyond a thousandth of a second are
    // cut off.
    const int minutes = int((angle - degrees) * 60);
    const double seconds = (angle - degrees - minutes / 60.0) * 3600;
    return QStringLiteral("%1/1 %2/1 %3/1000").arg(degrees).arg(minutes).arg(qint64(seconds * 1000));
}

bool write(QByteArray& bytes, const CameraCaptureRecord& record)
{
    // This check also keeps both angles within what degreesMinutesSeconds accepts, so it cannot
    // return an empty text below.
    if (!record.hasValidPosition()) {
        qCWarning(ExifParserLog) << "No valid position to write:" << record.latitude << record.longitude
                                 << record.altitude;
        return false;
    }
    try {
        Exiv2::Image::AutoPtr image = openImage(bytes);
        Exiv2::ExifData exif = image->exifData();
        setTag(exif, "Exif.GPSInfo.GPSVersionID", "2 2 0 0");
        setTag(exif, "Exif.GPSInfo.GPSMapDatum", "WGS-84");
        // The GPS rationals are unsigned, so the sign goes into the reference tag and the value is
        // written as an absolute. Exactly 0 gets "S" or "W", which is the same place.
        setTag(exif, "Exif.GPSInfo.GPSLatitudeRef", record.latitude > 0 ? "N" : "S");
        setTag(exif, "Exif.GPSInfo.GPSLatitude", degreesMinutesSeconds(std::fabs(record.latitude)).toStdString());
        setTag(exif, "Exif.GPSInfo.GPSLongitudeRef", record.longitude > 0 ? "E" : "W");
        setTag(exif, "Exif.GPSInfo.GPSLongitude", degreesMinutesSeconds(std::fabs(record.longitude)).toStdString());
        // An unsigned byte, as readers of the tag expect; 1 means below sea level.
        setTag(exif, "Exif.GPSInfo.GPSAltitudeRef", record.altitude < 0 ? "1" : "0");
        // An altitude of -12.5 m gives reference 1 and "1250/100". The limit in hasValidPosition
        // keeps the numerator within 32 bits.
        const float centimetres = std::fabs(record.altitude) * 100.0f;
        setTag(exif, "Exif.GPSInfo.GPSAltitude", QStringLiteral("%1/100").arg(qint64(centimetres)).toStdString());
        image->setExifData(exif);
        image->writeMetadata();

        Exiv2::BasicIo& io = image->io();
        // The read must start at the beginning to take in the whole rewritten image.
        io.seek(0, Exiv2::BasicIo::beg);
        const Exiv2::DataBuf written = io.read(long(io.size()));
        if (!readsBack(written, exif)) {
            qCWarning(ExifParserLog) << "The written image does not read back with its capture time and position";
            return false;
        }
        // Copies the data, since the buffer is freed at the end of this block.
        bytes = QByteArray(reinterpret_cast<const char*>(written.pData_), int(written.size_));
        return true;
    } catch (const Exiv2::AnyError& error) {
        qCWarning(ExifParserLog) << "Error writing EXIF GPS data:" << error.what();
    }
    return false;
}

} // namespace ExifParser
