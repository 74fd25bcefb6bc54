/*
 * Builds firmware data in memory and, where asked, writes it to disk. A JSON image passes from
 * jsonImage(), which compresses and encodes the bytes, through writeJson() to writeFile(); Intel
 * HEX text is joined from single ihxLine() records. The functions share no state and can be called
 * in any order.
 */
#include "FirmwareFixtures.h"

#include <QtCore/QFile>
#include <QtCore/QJsonDocument>

#include <zlib.h>

namespace FirmwareFixtures {

QByteArray pattern(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; i++) {
        // 251 is prime, so the pattern does not line up with power-of-two blocks: offset 256 holds
        // 5, not 0, and a misplaced block shows.
        bytes[i] = char(i % 251);
    }
    return bytes;
}

QString compressedBase64(const QByteArray& bytes)
{
    // qCompress puts a four-byte length in front of the zlib stream; the images carry the stream alone.
    return QString::fromLatin1(qCompress(bytes).mid(4).toBase64());
}

QJsonObject jsonImage(uint32_t boardId, const QByteArray& image)
{
    QJsonObject object;
    // A double holds every 32-bit unsigned value exactly.
    object[QStringLiteral("board_id")] = double(boardId);
    object[QStringLiteral("image")] = compressedBase64(image);
    object[QStringLiteral("image_size")] = double(image.size());
    return object;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A short write counts as failure too.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

bool writeJson(const QString& path, const QJsonObject& image)
{
    return writeFile(path, QJsonDocument(image).toJson());
}

QByteArray gzip(const QByteArray& bytes)
{
    z_stream stream {};
    // 16 + 15 window bits: a gzip header and trailer around the deflate stream.
    deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 16 + 15, 8, Z_DEFAULT_STRATEGY);
    // The output has room for the worst case, so a single deflate() call with Z_FINISH can
    // complete the stream.
    QByteArray out(qsizetype(deflateBound(&stream, uLong(bytes.size())) + 32), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.truncate(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

QByteArray ihxLine(const IhxRecord& record)
{
    QByteArray bytes;
    // The length field is one byte, so a record can carry at most 255 data bytes.
    bytes.append(char(record.data.size()));
    bytes.append(char(record.address >> 8));
    bytes.append(char(record.address & 0xFF));
    bytes.append(char(record.type));
    bytes.append(record.data);
    uint8_t sum = 0;
    for (const char c : std::as_const(bytes)) {
        sum = uint8_t(sum + uint8_t(c));
    }
    // The checksum brings the sum of all bytes to 0 modulo 256: the end record 00 00 00 01 sums to
    // 1 and gets FF. For a sum of 0 the cast turns 0x100 into 0.
    bytes.append(char(uint8_t(0x100 - sum)));
    return ":" + bytes.toHex().toUpper();
}

QByteArray ihxText(const QList<IhxRecord>& records, bool endOfFile)
{
    QByteArray text;
    for (const IhxRecord& record : records) {
        text += ihxLine(record) + "\n";
    }
    if (endOfFile) {
        text += ":00000001FF\n";
    }
    return text;
}

} // namespace FirmwareFixtures
