#pragma once

// EXIF capture time and GPS tags of a JPEG photograph held in memory, through Exiv2. Failures
// are warnings in "kvx.analyzeview.exifparser" and an invalid time or a false result; nothing
// is thrown.

#include "CameraCaptureRecord.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>

namespace ExifParser {

// "Exif.Photo.DateTimeOriginal" as a local time; invalid when the photograph has none or it does
// not parse.
QDateTime readTime(const QByteArray& bytes);

// Replaces bytes by the whole photograph with the record's position in its GPS tags, every other
// tag kept. False leaves bytes unchanged; so does a record without a valid position.
bool write(QByteArray& bytes, const CameraCaptureRecord& record);

// The three rationals "D/1 M/1 S/1000" of an absolute angle in degrees; empty for an angle that is
// not finite or outside 0 to 180.
QString degreesMinutesSeconds(double angle);

} // namespace ExifParser
