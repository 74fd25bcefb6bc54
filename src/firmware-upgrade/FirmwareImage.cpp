/*
 * Turns a firmware file on disk into what the serial bootloader can write: a binary file with its
 * byte count, or a list of address blocks. load() drops the earlier result and picks a loader by
 * file extension. A JSON image passes the board check, the size check, inflating and writing to a
 * temporary file in that order, and refreshes the metadata caches last. An Intel HEX file is read
 * record by record, each one adding to _ihxBlocks and _imageSize. Texts go out through
 * statusMessage while load() runs, so a listener has to be connected before the call.
 */
#include "FirmwareImage.h"

#include "CompInfoParam.h"
#include "FirmwareUpgradeLog.h"
#include "JsonHelper.h"
#include "KVXTemporaryFile.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSaveFile>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>

#include <zlib.h>

#include <cmath>
#include <limits>

namespace {

// Keys of the JSON image formats. _jsonLoad() insists on the board id, the image and its size; the
// metadata pairs and the autopilot number may be absent.
const QString boardIdKey = QStringLiteral("board_id");
const QString imageKey = QStringLiteral("image");
const QString imageSizeKey = QStringLiteral("image_size");
const QString parameterXmlKey = QStringLiteral("parameter_xml");
const QString parameterXmlSizeKey = QStringLiteral("parameter_xml_size");
const QString airframeXmlKey = QStringLiteral("airframe_xml");
const QString airframeXmlSizeKey = QStringLiteral("airframe_xml_size");
const QString mavAutopilotKey = QStringLiteral("mav_autopilot");

// The board id a PX4 bootloader reports for an FMUv2 board with the larger flash of an FMUv3.
constexpr uint32_t fmuV3BoardId = 255;
constexpr uint32_t fmuV2BoardId = 9;

// Inflates a zlib stream, stopping one byte past limit so that a stream longer than declared is
// seen without inflating all of it. Returns what was inflated before the stream ended or broke.
QByteArray inflateBounded(const QByteArray& compressed, uint32_t limit)
{
    // The one spare byte tells a stream of exactly limit bytes from a longer one: with limit 1000
    // the buffer holds 1001, so a result of 1001 means too long. Widening before the addition
    // keeps the largest uint32_t from wrapping to 0.
    QByteArray out(qsizetype(limit) + 1, Qt::Uninitialized);
    z_stream stream {};
    if (inflateInit(&stream) != Z_OK) {
        return QByteArray();
    }
    // zlib declares its input pointer without const by default but does not write through it, so
    // the cast leaves the caller's bytes as they were.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.constData()));
    stream.avail_in = uInt(compressed.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    int result = Z_OK;
    // Ends when the stream is complete, when it is broken or cut short (inflate then returns
    // something other than Z_OK), or when the spare byte has been filled. The caller tells these
    // cases apart by the length alone.
    while (result == Z_OK && stream.avail_out > 0) {
        result = inflate(&stream, Z_NO_FLUSH);
    }
    const qsizetype produced = out.size() - qsizetype(stream.avail_out);
    inflateEnd(&stream);
    out.truncate(produced);
    return out;
}

// Reads a fixed-width hex field at pos. A field that runs past the end of the text fails before
// value is touched, which is how _ihxRecord() notices a record shorter than its count claims.
bool hexValue(const QByteArray& text, qsizetype pos, int digits, uint32_t& value)
{
    if (pos + digits > text.size()) {
        return false;
    }
    bool ok = false;
    value = text.mid(pos, digits).toUInt(&ok, 16);
    // toUInt accepts a sign or blanks; a record holds hex digits only.
    for (int i = 0; ok && i < digits; i++) {
        ok = isxdigit(static_cast<unsigned char>(text.at(pos + i)));
    }
    return ok;
}

} // namespace

FirmwareImage::FirmwareImage(QObject* parent)
    : QObject(parent)
{
}

// Defined here because the unique_ptr needs the complete QTemporaryDir type, which the header only
// declares. Destroying the object removes that directory and the binary file in it, so the image
// has to outlive the flashing that reads it.
FirmwareImage::~FirmwareImage() = default;

// A QSettings built without arguments uses the organisation and application names set on the
// application, so the path is only right once those are set.
QString FirmwareImage::parameterMetaDataCachePath()
{
    return QFileInfo(QSettings().fileName()).dir().filePath(QStringLiteral("ParameterFactMetaData.xml"));
}

QString FirmwareImage::airframeMetaDataCachePath()
{
    return QFileInfo(QSettings().fileName()).dir().filePath(QStringLiteral("PX4AirframeFactMetaData.xml"));
}

// The reset comes first so that a failed load leaves no size, file name or blocks of the previous
// image behind. _boardId must be stored before the JSON path runs, since _checkBoard() compares
// against it.
bool FirmwareImage::load(const QString& imageFilename, uint32_t boardId, uint32_t flashSize)
{
    _boardId = boardId;
    _imageSize = 0;
    _binFilename.clear();
    _ihxBlocks.clear();

    // Compared with letter case: the download server names its files in lower case.
    if (imageFilename.endsWith(QStringLiteral(".bin"))) {
        _imageIsBinFormat = true;
        return _binLoad(imageFilename);
    }
    if (imageFilename.endsWith(QStringLiteral(".px4")) || imageFilename.endsWith(QStringLiteral(".apj"))) {
        _imageIsBinFormat = true;
        return _jsonLoad(imageFilename, flashSize);
    }
    if (imageFilename.endsWith(QStringLiteral(".ihx"))) {
        _imageIsBinFormat = false;
        return _ihxLoad(imageFilename, flashSize);
    }
    emit statusMessage(tr("Unsupported file format"));
    return false;
}

// A plain binary declares neither a board nor a size, so nothing is compared here. The flash size
// is not passed in either; the caller compares imageSize() with it.
bool FirmwareImage::_binLoad(const QString& imageFilename)
{
    QFile binFile(imageFilename);
    if (!binFile.open(QIODevice::ReadOnly)) {
        emit statusMessage(tr("Unabled to open firmware file %1, %2").arg(imageFilename, binFile.errorString()));
        return false;
    }
    // Clamped rather than cast: a file of 4 GiB plus 1 byte would otherwise wrap to a size of 1
    // and pass a later comparison with the flash size.
    _imageSize = uint32_t(qMin<qint64>(binFile.size(), std::numeric_limits<uint32_t>::max()));
    _binFilename = imageFilename;
    return true;
}

bool FirmwareImage::_jsonLoad(const QString& imageFilename, uint32_t flashSize)
{
    QFile jsonFile(imageFilename);
    if (!jsonFile.open(QIODevice::ReadOnly | QIODevice::Text)) {
        emit statusMessage(tr("Unable to open firmware file %1, error: %2").arg(imageFilename, jsonFile.errorString()));
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(jsonFile.readAll(), &parseError);
    if (doc.isNull() || !doc.isObject()) {
        emit statusMessage(tr("Supplied file is not a valid JSON document"));
        return false;
    }
    const QJsonObject image = doc.object();

    QString errorString;
    if (!JsonHelper::checkRequiredKeys(image, { boardIdKey, imageKey, imageSizeKey }, errorString)) {
        emit statusMessage(tr("Firmware file missing required key: %1").arg(errorString));
        return false;
    }
    // The two lists are matched by position, so a key added to one needs its type at the same
    // index in the other.
    const QStringList keys = { boardIdKey, imageKey, imageSizeKey, parameterXmlKey, parameterXmlSizeKey, airframeXmlKey,
        airframeXmlSizeKey, mavAutopilotKey };
    const QList<QJsonValue::Type> types = { QJsonValue::Double, QJsonValue::String, QJsonValue::Double,
        QJsonValue::String, QJsonValue::Double, QJsonValue::String, QJsonValue::Double, QJsonValue::Double };
    if (!JsonHelper::checkKeyTypes(image, keys, types, errorString)) {
        emit statusMessage(tr("Firmware file has invalid key: %1").arg(errorString));
        return false;
    }
    if (!_checkBoard(image)) {
        return false;
    }
    // Only reported; no decision depends on it. 12 is printed when the key is absent.
    emit statusMessage(tr("MAV_AUTOPILOT = %1").arg(image.value(mavAutopilotKey).toInt(12)));

    // Converting a double outside the range of uint32_t is undefined in C++, so such a value
    // becomes the largest uint32_t instead. A declared size of -5 thus turns into 4294967295,
    // which _imageSizeAllowed() refuses as larger than maxImageSize.
    const double declaredSize = image.value(imageSizeKey).toDouble();
    const uint32_t imageSize = declaredSize >= 0 && declaredSize <= double(std::numeric_limits<uint32_t>::max())
        ? uint32_t(declaredSize)
        : std::numeric_limits<uint32_t>::max();
    if (!_imageSizeAllowed(imageSize, flashSize)) {
        return false;
    }
    QByteArray inflated;
    // The declared size, already checked against the flash, is also the bound for inflating. A
    // fractional size fails there: 1000.7 was cut to 1000 above, and _inflate() finds 1000.7
    // larger than that.
    if (!_inflate(image, imageSizeKey, imageKey, imageSize, inflated) || !_writeBinFile(inflated)) {
        return false;
    }
    // Set only after the file was written, so a failed load keeps reporting 0. It is the declared
    // size, without the padding _writeBinFile() may have added.
    _imageSize = imageSize;
    // Only an image that was built for this board and inflated whole may replace the caches.
    _storeMetadata(image);
    return true;
}

// Accepts the connected board's own id, and one pair besides: an image for board 9 may go on a
// board that reports 255. The reverse does not hold, so an image for 255 is refused on board 9. A
// value such as 9.5 is refused instead of being cut to 9.
bool FirmwareImage::_checkBoard(const QJsonObject& image)
{
    // Any JSON number may stand there: only a whole number a board can report converts.
    const double declaredBoardId = image.value(boardIdKey).toDouble();
    if (!(declaredBoardId >= 0 && declaredBoardId <= double(std::numeric_limits<uint32_t>::max()))
        || std::trunc(declaredBoardId) != declaredBoardId) {
        emit statusMessage(tr("Firmware file has invalid board id: %1").arg(declaredBoardId));
        return false;
    }
    const uint32_t fileBoardId = uint32_t(declaredBoardId);
    const bool matches = fileBoardId == _boardId || (fileBoardId == fmuV2BoardId && _boardId == fmuV3BoardId);
    if (!matches) {
        emit statusMessage(tr("Downloaded firmware board id does not match hardware board id: %1 != %2")
                               .arg(fileBoardId)
                               .arg(_boardId));
    }
    return matches;
}

// Runs before inflating, because the declared size decides how much memory inflateBounded()
// reserves. The flash comparison comes first, so where both limits are exceeded the operator reads
// the text that names the board's flash.
bool FirmwareImage::_imageSizeAllowed(uint32_t imageSize, uint32_t flashSize)
{
    if (flashSize != 0 && imageSize > flashSize) {
        emit statusMessage(tr("Image size of %1 is too large for board flash size %2").arg(imageSize).arg(flashSize));
        return false;
    }
    if (imageSize > maxImageSize) {
        emit statusMessage(tr("Firmware file has invalid decompressed size for %1").arg(imageSizeKey));
        return false;
    }
    return true;
}

// Takes the image by value, so the padding does not reach the caller's array. An image of 1002
// bytes gets two bytes of 0xFF and is written as 1004; one of 1004 is written unchanged.
bool FirmwareImage::_writeBinFile(QByteArray image)
{
    // The bootloader programs whole words.
    while (image.size() % 4 != 0) {
        image.append(char(0xFF));
    }
    // The pattern's X characters are replaced by a unique suffix, so two images loaded at once do
    // not share a file. Assigning the pointer deletes the directory of an earlier JSON load with
    // its contents.
    _binDir = std::make_unique<QTemporaryDir>(
        QDir(KVXTemporaryFile::temporaryDirectory()).filePath(QStringLiteral("firmware-XXXXXX")));
    const QString path = _binDir->filePath(QStringLiteral("PX4FlashUpgrade.bin"));
    QFile binFile(path);
    if (!_binDir->isValid() || !binFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        emit statusMessage(tr("Unable to open decompressed file %1 for writing, error: %2")
                               .arg(path, _binDir->isValid() ? binFile.errorString() : _binDir->errorString()));
        return false;
    }
    if (binFile.write(image) != image.size()) {
        emit statusMessage(tr("Write failed for decompressed image file, error: %1").arg(binFile.errorString()));
        return false;
    }
    _binFilename = path;
    return true;
}

// Decodes one base64 and zlib value of the JSON object and accepts it only if its length equals
// the declared one. inflated is empty after every failure, so a caller that reuses the array
// cannot pick up bytes of an earlier value.
bool FirmwareImage::_inflate(
    const QJsonObject& image, const QString& sizeKey, const QString& dataKey, uint32_t maxSize, QByteArray& inflated)
{
    inflated.clear();
    if (!image.contains(sizeKey)) {
        emit statusMessage(tr("Firmware file missing %1 key").arg(sizeKey));
        return false;
    }
    const double size = image.value(sizeKey).toDouble();
    if (size < 1 || size > maxSize) {
        emit statusMessage(tr("Firmware file has invalid decompressed size for %1").arg(sizeKey));
        return false;
    }
    const uint32_t expected = uint32_t(size);
    // From the parsed document: a text search of the file would also find the key inside a string.
    if (!image.value(dataKey).isString()) {
        emit statusMessage(tr("Could not find compressed bytes for %1 in Firmware file").arg(dataKey));
        return false;
    }
    const QByteArray compressed = QByteArray::fromBase64(image.value(dataKey).toString().toLatin1());
    inflated = inflateBounded(compressed, expected);
    if (inflated.isEmpty()) {
        emit statusMessage(tr("Firmware file has 0 length %1").arg(dataKey));
        return false;
    }
    // A stream longer than declared arrives here as expected + 1 bytes, a truncated or damaged one
    // usually as fewer.
    if (uint32_t(inflated.size()) != expected) {
        emit statusMessage(tr("Size for decompressed %1 does not match stored size: Expected(%2) Actual(%3)")
                               .arg(dataKey)
                               .arg(expected)
                               .arg(inflated.size()));
        inflated.clear();
        return false;
    }
    emit statusMessage(tr("Successfully decompressed %1").arg(dataKey));
    return true;
}

// The two metadata values are independent: trouble with the parameters does not keep the airframes
// from being stored. Nothing is returned, because an image without usable metadata can still be
// flashed; the operator only sees the messages.
void FirmwareImage::_storeMetadata(const QJsonObject& image)
{
    QByteArray xml;
    if (_inflate(image, parameterXmlSizeKey, parameterXmlKey, maxMetadataSize, xml)) {
        const QString path = parameterMetaDataCachePath();
        _writeMetadataFile(xml, path, tr("Unable to open parameter meta data file %1 for writing, error: %2"),
            tr("Write failed for parameter meta data file, error: %1"));
        if (QFileInfo::exists(path)) {
            CompInfoParam::cacheParameterMetaDataFile(path);
        }
    }
    if (_inflate(image, airframeXmlSizeKey, airframeXmlKey, maxMetadataSize, xml)) {
        _writeMetadataFile(xml, airframeMetaDataCachePath(),
            tr("Unable to open airframe meta data file %1 for writing, error: %2"),
            tr("Write failed for airframe meta data file, error: %1"));
    }
}

// openFailedText takes the path as %1 and the error as %2, writeFailedText only the error as %1.
void FirmwareImage::_writeMetadataFile(
    const QByteArray& xml, const QString& path, const QString& openFailedText, const QString& writeFailedText)
{
    // Through a save file: a failed write leaves the previous cache whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        emit statusMessage(openFailedText.arg(path, file.errorString()));
        return;
    }
    // commit() is what moves the new file over the old one. After a short write it is skipped, and
    // the destructor of QSaveFile throws the temporary file away.
    if (file.write(xml) != xml.size() || !file.commit()) {
        emit statusMessage(writeFailedText.arg(file.errorString()));
    }
}

// Succeeds only when an end-of-file record is reached. Every failure drops the blocks and the size
// gathered so far, so that a half-read image cannot be programmed. The size is counted up from the
// 0 that load() set.
bool FirmwareImage::_ihxLoad(const QString& imageFilename, uint32_t flashSize)
{
    _ihxBlocks.clear();
    QFile ihxFile(imageFilename);
    if (!ihxFile.open(QIODevice::ReadOnly | QIODevice::Text)) {
        emit statusMessage(tr("Unable to open firmware file %1, error: %2").arg(imageFilename, ihxFile.errorString()));
        return false;
    }
    // Records are read until the end-of-file record; whatever follows it is never looked at.
    const QList<QByteArray> lines = ihxFile.readAll().split('\n');
    // The smaller of flash and address space counts: a radio with 128 KiB of flash is still held
    // to 65536 bytes, and so is one whose flash size is not known.
    const uint32_t sizeLimit = flashSize != 0 ? qMin(flashSize, ihxAddressSpace) : ihxAddressSpace;
    for (const QByteArray& line : lines) {
        bool endOfFile = false;
        if (!_ihxRecord(line.endsWith('\r') ? line.chopped(1) : line, sizeLimit, endOfFile)) {
            _ihxBlocks.clear();
            _imageSize = 0;
            return false;
        }
        if (endOfFile) {
            return true;
        }
    }
    // Reached when the last line is a valid data record with no newline after it. With a trailing
    // newline, split() leaves an empty last piece, which _ihxRecord() refuses with the same text.
    _ihxBlocks.clear();
    _imageSize = 0;
    emit statusMessage(tr("Incorrectly formatted .ihx file, line does not begin with :"));
    return false;
}

// Field positions are fixed: count at 1, address at 3, type at 7, data from 9, then the checksum.
// In ":02001000AABB89" the count is 2, the address 0x0010, the type 0, the data AA BB, and the
// checksum 89 stands at 9 + 2 * 2 = 13.
bool FirmwareImage::_ihxRecord(const QByteArray& line, uint32_t sizeLimit, bool& endOfFile)
{
    if (!line.startsWith(':')) {
        emit statusMessage(tr("Incorrectly formatted .ihx file, line does not begin with :"));
        return false;
    }
    uint32_t count = 0;
    uint32_t address = 0;
    uint32_t type = 0;
    uint32_t checksum = 0;
    bool ok = hexValue(line, 1, 2, count) && hexValue(line, 3, 4, address) && hexValue(line, 7, 2, type);
    QByteArray data;
    // The checksum covers the single bytes of the record, so the 16-bit address goes in as its
    // high and low byte. For the record above: 0x02 + 0x00 + 0x10 + 0x00 + 0xAA + 0xBB = 0x177,
    // and adding 0x89 gives 0x200, whose low byte is 0.
    uint32_t sum = count + (address >> 8) + (address & 0xFF) + type;
    for (uint32_t i = 0; ok && i < count; i++) {
        uint32_t byte = 0;
        ok = hexValue(line, 9 + 2 * qsizetype(i), 2, byte);
        data.append(char(byte));
        sum += byte;
    }
    ok = ok && hexValue(line, 9 + 2 * qsizetype(count), 2, checksum);
    if (!ok) {
        emit statusMessage(tr("Incorrectly formatted line in .ihx file, line too short"));
        return false;
    }
    // A damaged record would otherwise be written to the radio as it stands.
    if (((sum + checksum) & 0xFF) != 0) {
        emit statusMessage(tr("Checksum mismatch in .ihx file at address 0x%1").arg(address, 4, 16, QLatin1Char('0')));
        return false;
    }
    // Tested after the checksum, so a damaged record cannot pass as the end of the file.
    if (type == 1) {
        endOfFile = true;
        return true;
    }
    // Only data records are taken. The types that shift the base address have no place here, since
    // a block's address is 16 bits wide.
    if (type != 0) {
        emit statusMessage(tr("Unsupported record type in file: %1").arg(type));
        return false;
    }
    // A record may end exactly at the top: 0x10 bytes at 0xFFF0 give 0x10000 and pass, 0x11 bytes
    // do not. The sum is formed in 32 bits and cannot wrap.
    if (address + count > ihxAddressSpace) {
        emit statusMessage(tr("Record at address 0x%1 in .ihx file ends past the address space")
                               .arg(address, 4, 16, QLatin1Char('0')));
        return false;
    }
    // Records that write the same addresses again add up past the flash: such a file is no image
    // of one board, and the blocks it makes would only be programmed in part.
    if (_imageSize + count > sizeLimit) {
        emit statusMessage(
            tr("Image size of %1 is too large for board flash size %2").arg(_imageSize + count).arg(sizeLimit));
        return false;
    }
    // Skipped so that no empty block enters the list, where it would also break the run of the
    // block before it.
    if (count == 0) {
        return true;
    }
    // A record that continues the last block is joined to it: after 16 bytes at 0x0400, a record
    // at 0x0410 extends the block and one at 0x0500 opens a new one. The 32-bit sum matters for a
    // block that ends at 0x10000, which must not match address 0. Only the last block is compared,
    // so blocks stay in file order.
    if (!_ihxBlocks.isEmpty()
        && address == uint32_t(_ihxBlocks.last().address) + uint32_t(_ihxBlocks.last().bytes.size())) {
        _ihxBlocks.last().bytes.append(data);
    } else {
        _ihxBlocks.append({ uint16_t(address), data });
    }
    _imageSize += count;
    return true;
}

bool FirmwareImage::ihxGetBlock(qsizetype index, uint16_t& address, QByteArray& bytes) const
{
    // The outputs are reset as well, so a caller that reuses its variables in a loop does not go
    // on with the previous block.
    if (index < 0 || index >= _ihxBlocks.size()) {
        address = 0;
        bytes.clear();
        return false;
    }
    address = _ihxBlocks.at(index).address;
    bytes = _ihxBlocks.at(index).bytes;
    return true;
}
