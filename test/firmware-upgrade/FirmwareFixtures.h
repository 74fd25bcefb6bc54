#pragma once

// Firmware files made by the tests: JSON images (".px4", ".apj") with a zlib-compressed, base64
// image and optional metadata, Intel HEX files from records, and raw binaries.

#include <QtCore/QByteArray>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>

namespace FirmwareFixtures {

// Bytes 0, 1, 2, … modulo 251, so that offsets are easy to recognise and no run is constant.
QByteArray pattern(int size);

// Base64 of the zlib stream of the bytes (no length header), as the JSON images carry them.
QString compressedBase64(const QByteArray& bytes);

// A JSON image object: "board_id", "image", "image_size" (the inflated length unless given).
QJsonObject jsonImage(uint32_t boardId, const QByteArray& image);
bool writeJson(const QString& path, const QJsonObject& image);
bool writeFile(const QString& path, const QByteArray& bytes);
// A gzip file's bytes (one member), as the manifest is served.
QByteArray gzip(const QByteArray& bytes);

struct IhxRecord {
    uint16_t address = 0;
    uint8_t type = 0;
    QByteArray data;
};
// One line per record with its checksum, then the end-of-file record unless told otherwise.
QByteArray ihxText(const QList<IhxRecord>& records, bool endOfFile = true);
QByteArray ihxLine(const IhxRecord& record);

} // namespace FirmwareFixtures
