/*
 * Builds the tests' input in memory and reads results back. Photographs start as a plain encoded
 * image, and Exiv2 then rewrites them with the wanted tags; a matching reader fetches a single tag
 * from finished bytes. For ULogs, each capture becomes a packed sample whose byte order must agree
 * with the format text, and the samples are wrapped in a stream with header and subscription. PX4
 * logs come from a chained writer whose format records announce the record lengths used by the
 * others.
 */
#pragma once

// Real photographs and flight logs for the geotagging tests: JPEGs written by QImage with their
// capture time set through Exiv2, ULogs from the test-side writer, PX4 logs byte by byte.

#include "../ULogTestWriter.h"

#include <QtCore/QBuffer>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QImage>

#include <exiv2/exiv2.hpp>

namespace GeoTagFixtures {

// The picture is one flat colour and carries no EXIF data, which the test for images without EXIF
// relies on.
inline QByteArray plainJpeg(int width = 64, int height = 48)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 80);
    return bytes;
}

// A JPEG with the given EXIF text tags ("Exif.Photo.DateTimeOriginal" and any others).
inline QByteArray jpegWithTags(const QList<QPair<QString, QString>>& tags, int width = 64, int height = 48)
{
    // Exiv2 reads from this memory without taking a copy, so the array has to outlive the image
    // object.
    const QByteArray plain = plainJpeg(width, height);
    auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(plain.constData()), long(plain.size()));
    image->readMetadata();
    Exiv2::ExifData exif;
    for (const auto& [key, value] : tags) {
        // Indexing adds a missing tag, so a key listed twice keeps its last value.
        exif[key.toStdString()] = value.toStdString();
    }
    image->setExifData(exif);
    image->writeMetadata();
    Exiv2::BasicIo& io = image->io();
    // The position has to go back to the start, or the read would not return the whole file.
    io.seek(0, Exiv2::BasicIo::beg);
    const Exiv2::DataBuf data = io.read(long(io.size()));
    return QByteArray(reinterpret_cast<const char*>(data.pData_), int(data.size_));
}

// EXIF separates the date with colons too: 17 May 2024, 10:31:07 becomes "2024:05:17 10:31:07".
// Milliseconds and time zone are lost, so tests compare whole seconds in local time.
inline QString exifTime(const QDateTime& time)
{
    return time.toString(QStringLiteral("yyyy:MM:dd HH:mm:ss"));
}

inline QByteArray photo(const QDateTime& captured, int width = 64, int height = 48)
{
    return jpegWithTags({ { QStringLiteral("Exif.Photo.DateTimeOriginal"), exifTime(captured) },
                            { QStringLiteral("Exif.Image.Make"), QStringLiteral("Talvenko test camera") } },
        width, height);
}

// An existing file is replaced. A short write counts as a failure, just like a file that does not
// open.
inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file that cannot be opened and an empty file both give an empty array.
inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The tag's value as text and its EXIF type name, read back with Exiv2.
inline QPair<QString, QString> readTag(const QByteArray& bytes, const char* key)
{
    auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(bytes.constData()), long(bytes.size()));
    image->readMetadata();
    const auto& exif = image->exifData();
    const auto it = exif.findKey(Exiv2::ExifKey(key));
    // A missing tag gives two empty texts, so a test comparing it fails with a readable
    // difference.
    if (it == exif.end()) {
        return {};
    }
    return { QString::fromStdString(it->toString()), QString::fromLatin1(it->typeName()) };
}

// Tests fill this by position, as in { 10.5, 47.1, 8.2, 480.5f, 1 }, so the order of the members
// must stay.
struct Capture {
    double seconds = 0; // vehicle clock
    double lat = 0;
    double lon = 0;
    float alt = 0;
    uint32_t seq = 0;
};

// Has to list the fields in the order and width in which captureSample writes them, 63 bytes in
// all; a change to one needs the same change in the other.
inline const char* cameraCaptureFormat()
{
    return "camera_capture:uint64_t timestamp;uint64_t timestamp_utc;uint32_t seq;double lat;double lon;float alt;"
           "float ground_distance;float[4] q;int8_t result;uint8_t[2] _padding0;";
}

inline QByteArray captureSample(const Capture& c)
{
    using W = ULogTestWriter;
    // Seconds become whole microseconds, 10.5 giving 10500000. UTC time and ground distance are
    // the same in every sample, and the tests expect them back as 1700000000.0 and 12.5.
    QByteArray s = W::le<uint64_t>(uint64_t(c.seconds * 1e6)) + W::le<uint64_t>(1700000000000000ull)
        + W::le<uint32_t>(c.seq) + W::le<double>(c.lat) + W::le<double>(c.lon) + W::le<float>(c.alt)
        + W::le<float>(12.5f);
    for (int i = 0; i < 4; ++i) {
        s += W::le<float>(0);
    }
    return s + W::le<int8_t>(1) + QByteArray(2, '\0');
}

// A ULog with the camera_capture topic (instance multiId) holding the captures.
inline QByteArray ulogWithCaptures(
    const QList<Capture>& captures, const char* format = cameraCaptureFormat(), uint8_t multiId = 0)
{
    ULogTestWriter log;
    // The format has to come before the subscription that names it, and the subscription before
    // its data. A test may pass another format, but the samples keep the default layout.
    log.fileHeader(1000).flagBits().format(format).info("char[3] sys_name", "PX4");
    // The id 3 links the subscription to the samples below. With no captures the log still has the
    // subscription, but no data.
    log.addLogged(3, "camera_capture", multiId);
    for (const Capture& capture : captures) {
        log.data(3, captureSample(capture));
    }
    return log.bytes;
}

// PX4 log records: A3 95, type, fields.
struct PX4LogWriter {
    QByteArray bytes;
    // Counts the whole record: 3 start bytes, 8 for the time and 4 for the sequence. A position
    // comes to 15 as well, with three 4-byte fields.
    static constexpr int kTriggerLength = 15;
    static constexpr int kPositionLength = 15;

    PX4LogWriter& formats()
    {
        // Has to come first in a usable log: without these lengths the parser is expected to find
        // no events.
        bytes += formatRecord(0x10, kPositionLength) + formatRecord(0x37, kTriggerLength);
        return *this;
    }
    static QByteArray formatRecord(uint8_t type, uint8_t length)
    {
        QByteArray record("\xA3\x95\x80", 3);
        record += char(type);
        record += char(length);
        // The filler holds no 0xA3, so it cannot look like the start of another record.
        record += QByteArray(80, 'f');
        return record;
    }
    PX4LogWriter& trigger(uint64_t micros, int32_t sequence)
    {
        bytes += QByteArray("\xA3\x95\x37", 3) + ULogTestWriter::le(micros) + ULogTestWriter::le(sequence);
        return *this;
    }
    // Latitude and longitude are in units of 1e-7 degree: 473977418 stands for 47.3977418.
    PX4LogWriter& position(int32_t lat, int32_t lon, float alt)
    {
        bytes += QByteArray("\xA3\x95\x10", 3) + ULogTestWriter::le(lat) + ULogTestWriter::le(lon)
            + ULogTestWriter::le(alt);
        return *this;
    }
    PX4LogWriter& raw(const QByteArray& raw)
    {
        bytes += raw;
        return *this;
    }
    // Another record, so the last one before it counts as complete.
    PX4LogWriter& other()
    {
        // This type is not among those that formats() announces, so the parser meets a record of
        // unknown length.
        bytes += QByteArray("\xA3\x95\x22", 3) + QByteArray(6, 'o');
        return *this;
    }
};

} // namespace GeoTagFixtures
