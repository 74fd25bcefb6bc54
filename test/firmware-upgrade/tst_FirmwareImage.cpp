/*
 * Feeds small firmware files to FirmwareImage and checks the result, the reported texts and what
 * is left on disk. A case writes its file into a temporary directory, loads it through _load with
 * a board id and perhaps a flash size, and compares the collected status texts with the expected
 * wording. JSON images, raw .bin files and Intel HEX .ihx files have separate cases. init hands
 * each case, and each data row, a new directory and removes both metadata caches, so a check that
 * a file is absent can't be upset by an earlier case.
 */
#include "FirmwareFixtures.h"
#include "FirmwareImage.h"
#include "FirmwareTestSupport.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace FirmwareFixtures;

// Qt Test runs the private slots in the order they are declared. It picks out initTestCase, init
// and the _data suffix by name, so renaming one of those, or only one half of a data pair, changes
// what runs.
class tst_FirmwareImage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void boardCheck_data();
    void boardCheck();
    void imagePaddedToWords();
    void fileEndings_data();
    void fileEndings();
    void missingMetadataStillLoads();
    void badJsonImages_data();
    void badJsonImages();
    void payloadFromParsedDocument();
    void metadataOnlyFromCheckedImages();
    void metadataSizeMismatch();
    void binImage();
    void ihxBlocks();
    void badIhx_data();
    void badIhx();
    void ihxManyBlocks();
    void ihxLargerThanAddressSpace_data();
    void ihxLargerThanAddressSpace();

private:
    QStringList _load(FirmwareImage& image, const QString& file, uint32_t boardId, bool& ok, uint32_t flashSize = 0);
    // Valid only after init has created the directory. It only joins names, so it also serves for
    // a file that is meant to be missing.
    QString _path(const QString& name) const { return _dir->filePath(name); }

    // Replaced before each case and each data row; letting go of the old object deletes the files
    // of the case before.
    std::unique_ptr<QTemporaryDir> _dir;
};

void tst_FirmwareImage::initTestCase()
{
    FirmwareTest::initProcess(QStringLiteral("TalvenkoFirmwareImageTest"));
}

void tst_FirmwareImage::init()
{
    // A binFilename can point into this directory, as it does for .bin files, so an image must not
    // be kept from one case to the next.
    _dir = std::make_unique<QTemporaryDir>();
    // The cache paths come from static functions that know nothing of _dir, so a new directory
    // doesn't clear them. Without the removal, a cache written by one case would break the checks
    // that a refused image wrote none.
    QFile::remove(FirmwareImage::parameterMetaDataCachePath());
    QFile::remove(FirmwareImage::airframeMetaDataCachePath());
}

// Loads the file and returns the status texts in the order they were emitted, while the result
// goes to ok. A flash size of 0, the default, stands for a board whose flash size isn't given.
QStringList tst_FirmwareImage::_load(
    FirmwareImage& image, const QString& file, uint32_t boardId, bool& ok, uint32_t flashSize)
{
    // The spy has to exist before load is called, because it records only what is emitted after it
    // was connected.
    QSignalSpy status(&image, &FirmwareImage::statusMessage);
    ok = image.load(file, boardId, flashSize);
    QStringList texts;
    // Iterating over a const view keeps the range loop from detaching the spy's list.
    for (const QList<QVariant>& args : std::as_const(status)) {
        texts.append(args.at(0).toString());
    }
    return texts;
}

void tst_FirmwareImage::boardCheck_data()
{
    QTest::addColumn<uint32_t>("fileBoard");
    QTest::addColumn<uint32_t>("hardwareBoard");
    QTest::addColumn<bool>("loads");
    QTest::newRow("same board") << 50u << 50u << true;
    // The match is one-way: hardware reporting 255 takes an image built for 9, but hardware
    // reporting 9 refuses an image built for 255, as the next row shows.
    QTest::newRow("fmu-v2 image on fmu-v3") << 9u << 255u << true;
    QTest::newRow("fmu-v3 image on fmu-v2") << 255u << 9u << false;
    QTest::newRow("other board") << 50u << 51u << false;
}

void tst_FirmwareImage::boardCheck()
{
    QFETCH(uint32_t, fileBoard);
    QFETCH(uint32_t, hardwareBoard);
    QFETCH(bool, loads);
    QVERIFY(writeJson(_path("fw.px4"), jsonImage(fileBoard, pattern(256))));
    FirmwareImage image;
    bool ok = false;
    const QStringList texts = _load(image, _path("fw.px4"), hardwareBoard, ok);
    QCOMPARE(ok, loads);
    const QString mismatch = QStringLiteral("Downloaded firmware board id does not match hardware board id: %1 != %2")
                                 .arg(fileBoard)
                                 .arg(hardwareBoard);
    // Checks both directions: a refusal must name both ids, file first, and the accepted 9 on 255
    // pair must not report a mismatch although its ids differ.
    QCOMPARE(texts.contains(mismatch), !loads);
    // Holds for the refused rows too, so the format is known even when load returns false.
    QCOMPARE(image.imageIsBinFormat(), true);
}

void tst_FirmwareImage::imagePaddedToWords()
{
    // 1001 is one more than 250 words of four bytes, so the written file needs three more bytes to
    // reach 1004.
    QVERIFY(writeJson(_path("fw.apj"), jsonImage(50, pattern(1001))));
    FirmwareImage image;
    bool ok = false;
    const QStringList texts = _load(image, _path("fw.apj"), 50, ok);
    QVERIFY2(ok, qPrintable(texts.join('\n')));
    // The reported size stays that of the payload, 1001, while the file on disk has 1004 bytes.
    // Code that reads the file must not take imageSize for its length.
    QCOMPARE(image.imageSize(), 1001u);
    QFile bin(image.binFilename());
    QVERIFY(bin.open(QIODevice::ReadOnly));
    const QByteArray written = bin.readAll();
    QCOMPARE(written.size(), 1004);
    QCOMPARE(written.left(1001), pattern(1001));
    // The filler is 0xFF in each of the three bytes after the payload.
    QCOMPARE(written.mid(1001), QByteArray(3, char(0xFF)));
    // Never a fixed name beside the downloaded file, where another process could plant one.
    QVERIFY(QFileInfo(image.binFilename()).absolutePath() != QFileInfo(_path("fw.apj")).absolutePath());
    QVERIFY(texts.contains(QStringLiteral("MAV_AUTOPILOT = 12")));
    QVERIFY(texts.contains(QStringLiteral("Successfully decompressed image")));
}

void tst_FirmwareImage::fileEndings_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("supported");
    QTest::newRow("px4") << "fw.px4" << true;
    // The ending is compared with its case, so fw.PX4 is refused where fw.px4 loads.
    QTest::newRow("upper-case PX4") << "fw.PX4" << false;
    QTest::newRow("txt") << "fw.txt" << false;
    QTest::newRow("hex") << "fw.hex" << false;
}

void tst_FirmwareImage::fileEndings()
{
    QFETCH(QString, name);
    QFETCH(bool, supported);
    // The content is the same valid JSON image in each row, so only the file name can decide the
    // outcome.
    QVERIFY(writeJson(_path(name), jsonImage(50, pattern(64))));
    FirmwareImage image;
    bool ok = false;
    const QStringList texts = _load(image, _path(name), 50, ok);
    QCOMPARE(ok, supported);
    QCOMPARE(texts.contains(QStringLiteral("Unsupported file format")), !supported);
}

void tst_FirmwareImage::missingMetadataStillLoads()
{
    QVERIFY(writeJson(_path("fw.px4"), jsonImage(50, pattern(128))));
    FirmwareImage image;
    bool ok = false;
    const QStringList texts = _load(image, _path("fw.px4"), 50, ok);
    QVERIFY(ok);
    // Each missing key is reported exactly once, and neither report turns the load into a failure.
    QCOMPARE(texts.count(QStringLiteral("Firmware file missing parameter_xml_size key")), 1);
    QCOMPARE(texts.count(QStringLiteral("Firmware file missing airframe_xml_size key")), 1);
}

void tst_FirmwareImage::badJsonImages_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<uint32_t>("flashSize");
    QTest::addColumn<QString>("expected");

    // Each row starts from an image that would load and spoils one thing, so the expected text can
    // only come from that one check.
    auto json = [](const QJsonObject& object) { return QJsonDocument(object).toJson(); };
    // The stream unpacks to 99 bytes where image_size claims 100. longStream is the opposite case,
    // with 101 bytes, so a stream that has too much data is refused as well as one that ends
    // early.
    QJsonObject shortStream = jsonImage(50, pattern(99));
    shortStream["image_size"] = 100;
    QJsonObject longStream = jsonImage(50, pattern(101));
    longStream["image_size"] = 100;
    QJsonObject zeroSize = jsonImage(50, pattern(10));
    zeroSize["image_size"] = 0;
    QJsonObject huge = jsonImage(50, pattern(10));
    // This is 67108864 bytes. The row passes a flash size of 0, so the refusal has to come from a
    // limit that doesn't depend on the board.
    huge["image_size"] = 64.0 * 1024 * 1024;
    QJsonObject garbage = jsonImage(50, pattern(10));
    garbage["image"] = QStringLiteral("bm90IGEgemxpYiBzdHJlYW0=");
    QJsonObject noImage = jsonImage(50, pattern(10));
    noImage.remove("image");
    QJsonObject textBoard = jsonImage(50, pattern(10));
    // The text "50" would match the hardware id if it were converted; a wrong JSON type has to be
    // refused instead.
    textBoard["board_id"] = QStringLiteral("50");

    // Board ids no board reports must not be converted, let alone matched.
    const QList<std::pair<const char*, double>> badBoards = { { "negative board id", -1.0 },
        { "board id of 2^32", 4294967296.0 }, { "fractional board id", 50.5 }, { "huge board id", 1e300 } };
    // JSON numbers are doubles, and a cast could turn a bad one into a usable id: 50.5 would be
    // cut to 50, the very id badJsonImages loads with. 4294967296 is one more than a uint32_t can
    // hold, and casting -1 or 1e300 to an unsigned type is undefined in C++.
    for (const auto& [row, board] : badBoards) {
        QJsonObject object = jsonImage(50, pattern(10));
        object["board_id"] = board;
        // The expected text is formatted from the double, so the fractional row asks for 50.5 in
        // the message and not for a rounded id.
        QTest::newRow(row) << json(object) << 0u << QStringLiteral("Firmware file has invalid board id: %1").arg(board);
    }

    QTest::newRow("not json") << QByteArray("{ not json") << 0u << "Supplied file is not a valid JSON document";
    QTest::newRow("array") << QByteArray("[1, 2]") << 0u << "Supplied file is not a valid JSON document";
    QTest::newRow("missing image") << json(
        noImage) << 0u << "Firmware file missing required key: The following required keys are missing: image";
    QTest::newRow("board id as text") << json(textBoard) << 0u
                                      << "Firmware file has invalid key: Incorrect value type - key:type:expected "
                                         "board_id:String:Double";
    QTest::newRow("stream shorter than stored size") << json(
        shortStream) << 0u << "Size for decompressed image does not match stored size: Expected(100) Actual(99)";
    QTest::newRow("stream longer than stored size") << json(
        longStream) << 0u << "Size for decompressed image does not match stored size: Expected(100) Actual(101)";
    QTest::newRow("zero size") << json(zeroSize) << 0u << "Firmware file has invalid decompressed size for image_size";
    QTest::newRow("above the ceiling") << json(huge) << 0u
                                       << "Firmware file has invalid decompressed size for image_size";
    // The image itself is sound and its 4096 bytes match the stored size; only the 2048 bytes of
    // flash given in this row make it fail.
    QTest::newRow("above the flash") << json(jsonImage(50, pattern(4096))) << 2048u
                                     << "Image size of 4096 is too large for board flash size 2048";
    QTest::newRow("not a zlib stream") << json(garbage) << 0u << "Firmware file has 0 length image";
}

void tst_FirmwareImage::badJsonImages()
{
    QFETCH(QByteArray, content);
    QFETCH(uint32_t, flashSize);
    QFETCH(QString, expected);
    QVERIFY(writeFile(_path("fw.px4"), content));
    FirmwareImage image;
    bool ok = true;
    // The hardware id is 50 in each row, equal to the id jsonImage was given, so a row that leaves
    // the id alone can't fail on a board mismatch.
    const QStringList texts = _load(image, _path("fw.px4"), 50, ok, flashSize);
    QVERIFY(!ok);
    QVERIFY2(texts.contains(expected), qPrintable(texts.join('\n')));
    // After a failed load there is no file name to hand on, so a caller can't flash a partly
    // written image by mistake.
    QVERIFY(image.binFilename().isEmpty());
}

void tst_FirmwareImage::payloadFromParsedDocument()
{
    // A compact document (no blank after the colons) and a nested "image" after the real one: a
    // search of the raw text would find nothing in the first and the wrong bytes in the second.
    QJsonObject object = jsonImage(50, pattern(300));
    QJsonObject nested;
    nested["image"] = compressedBase64(pattern(7));
    // QJsonObject keeps its keys sorted, so the zz prefix puts the nested object behind the real
    // "image" key in the written text.
    object["zz_extra"] = nested;
    QVERIFY(writeFile(_path("fw.px4"), QJsonDocument(object).toJson(QJsonDocument::Compact)));
    FirmwareImage image;
    bool ok = false;
    const QStringList texts = _load(image, _path("fw.px4"), 50, ok);
    QVERIFY2(ok, qPrintable(texts.join('\n')));
    QFile bin(image.binFilename());
    QVERIFY(bin.open(QIODevice::ReadOnly));
    // Only the first 300 bytes are compared, which keeps the check independent of any padding
    // behind the payload.
    QCOMPARE(bin.readAll().left(300), pattern(300));
}

void tst_FirmwareImage::metadataOnlyFromCheckedImages()
{
    const QByteArray parameterXml = "<parameters version=\"3\"/>";
    const QByteArray airframeXml = "<airframes version=\"1\"/>";
    QJsonObject object = jsonImage(50, pattern(64));
    object["parameter_xml"] = compressedBase64(parameterXml);
    object["parameter_xml_size"] = parameterXml.size();
    object["airframe_xml"] = compressedBase64(airframeXml);
    object["airframe_xml_size"] = airframeXml.size();
    QVERIFY(writeJson(_path("fw.px4"), object));

    // Built for another board: the caches stay as they were.
    QVERIFY(writeFile(FirmwareImage::airframeMetaDataCachePath(), "previous"));
    {
        FirmwareImage image;
        bool ok = true;
        _load(image, _path("fw.px4"), 51, ok);
        QVERIFY(!ok);
        QVERIFY(!QFileInfo::exists(FirmwareImage::parameterMetaDataCachePath()));
        QFile cache(FirmwareImage::airframeMetaDataCachePath());
        QVERIFY(cache.open(QIODevice::ReadOnly));
        QCOMPARE(cache.readAll(), QByteArray("previous"));
    }
    // A broken image does not write them either.
    QJsonObject broken = object;
    // The payload has 64 bytes, so a stored size of 65 fails the size check while the board id
    // still matches. This shows that the metadata has to wait for the image itself, not just for
    // the board check.
    broken["image_size"] = 65;
    QVERIFY(writeJson(_path("broken.px4"), broken));
    {
        FirmwareImage image;
        bool ok = true;
        _load(image, _path("broken.px4"), 50, ok);
        QVERIFY(!ok);
        QVERIFY(!QFileInfo::exists(FirmwareImage::parameterMetaDataCachePath()));
    }
    FirmwareImage image;
    bool ok = false;
    const QStringList texts = _load(image, _path("fw.px4"), 50, ok);
    QVERIFY(ok);
    QVERIFY(texts.contains(QStringLiteral("Successfully decompressed parameter_xml")));
    QFile parameters(FirmwareImage::parameterMetaDataCachePath());
    QVERIFY(parameters.open(QIODevice::ReadOnly));
    // Both caches hold the unpacked XML. The airframe cache below must equal the new text exactly,
    // so "previous" has to be replaced and not appended to.
    QCOMPARE(parameters.readAll(), parameterXml);
    QFile airframes(FirmwareImage::airframeMetaDataCachePath());
    QVERIFY(airframes.open(QIODevice::ReadOnly));
    QCOMPARE(airframes.readAll(), airframeXml);
}

void tst_FirmwareImage::metadataSizeMismatch()
{
    QJsonObject object = jsonImage(50, pattern(64));
    object["airframe_xml"] = compressedBase64("<airframes/>");
    // The XML has 12 bytes and the stored size says 5. The expected message gives 6 as the actual
    // size, one more than the stored size, so that number shows an overrun and not the full
    // length.
    object["airframe_xml_size"] = 5;
    QVERIFY(writeJson(_path("fw.px4"), object));
    FirmwareImage image;
    bool ok = false;
    const QStringList texts = _load(image, _path("fw.px4"), 50, ok);
    // Metadata problems never stop the flash.
    QVERIFY(ok);
    QVERIFY2(texts.contains(QStringLiteral(
                 "Size for decompressed airframe_xml does not match stored size: Expected(5) Actual(6)")),
        qPrintable(texts.join('\n')));
    // The parameter metadata is simply absent here; the airframe metadata is present but wrong,
    // and it must not reach the cache even though the load succeeds.
    QVERIFY(!QFileInfo::exists(FirmwareImage::airframeMetaDataCachePath()));
}

void tst_FirmwareImage::binImage()
{
    QVERIFY(writeFile(_path("fw.bin"), pattern(777)));
    FirmwareImage image;
    bool ok = false;
    _load(image, _path("fw.bin"), 1, ok);
    QVERIFY(ok);
    QCOMPARE(image.imageSize(), 777u);
    // A raw .bin is used where it lies, under its own name, unlike the JSON images, whose unpacked
    // payload gets a new file elsewhere.
    QCOMPARE(image.binFilename(), _path("fw.bin"));

    FirmwareImage missing;
    const QStringList texts = _load(missing, _path("none.bin"), 1, ok);
    QVERIFY(!ok);
    // value(0) gives an empty string when nothing was reported, so a missing message fails the
    // check instead of reading outside the list.
    QVERIFY(texts.value(0).startsWith(QStringLiteral("Unabled to open firmware file ")));
}

void tst_FirmwareImage::ihxBlocks()
{
    // The first record covers 0x0000 to 0x000F and the second starts at 0x0010 with 13 + 3 bytes,
    // so the two join into one block of 32. The third leaves a gap and starts a second block of 4
    // bytes, which makes 36 bytes in all.
    const QByteArray text = ihxText({ { 0x0000, 0, pattern(16) }, { 0x0010, 0, pattern(16).mid(3) + "abc" },
                                { 0x0040, 0, QByteArray("tail") } })
        + "garbage after the end is never read\n";
    QVERIFY(writeFile(_path("radio.ihx"), text));
    FirmwareImage image;
    bool ok = false;
    const QStringList texts = _load(image, _path("radio.ihx"), 78, ok);
    QVERIFY2(ok, qPrintable(texts.join('\n')));
    QVERIFY(!image.imageIsBinFormat());
    QCOMPARE(image.ihxBlockCount(), qsizetype(2));
    QCOMPARE(image.imageSize(), 36u);
    // Starts at a value the first block doesn't have, so the 0 read back shows that ihxGetBlock
    // wrote it.
    uint16_t address = 0xFFFF;
    QByteArray bytes;
    QVERIFY(image.ihxGetBlock(0, address, bytes));
    QCOMPARE(address, uint16_t(0));
    QCOMPARE(bytes, pattern(16) + pattern(16).mid(3) + "abc");
    QVERIFY(image.ihxGetBlock(1, address, bytes));
    QCOMPARE(address, uint16_t(0x40));
    QCOMPARE(bytes, QByteArray("tail"));
    QVERIFY(!image.ihxGetBlock(2, address, bytes));
    // An index past the end returns false and also clears both outputs, so the address and bytes
    // of the block before don't linger.
    QCOMPARE(address, uint16_t(0));
    QVERIFY(bytes.isEmpty());
}

void tst_FirmwareImage::badIhx_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("expected");
    const QByteArray good = ihxLine({ 0x0000, 0, pattern(8) }) + "\n";
    QByteArray badChecksum = ihxLine({ 0x0000, 0, pattern(8) });
    // Changes the last checksum digit to one that surely differs: a 0 becomes 1 and any other
    // digit becomes 0. The data stays intact, so only the checksum can be at fault.
    badChecksum[badChecksum.size() - 1] = badChecksum.endsWith('0') ? '1' : '0';
    const QString notColon = QStringLiteral("Incorrectly formatted .ihx file, line does not begin with :");

    // Without an end record the reader runs off the end of the file, and what it gets there is
    // refused like a line without a colon.
    QTest::newRow("no end record") << good << notColon;
    QTest::newRow("empty line") << good + "\n" + ":00000001FF\n" << notColon;
    QTest::newRow("extended segment address")
        << ihxText({ { 0, 2, QByteArray(2, 0) } }) << "Unsupported record type in file: 2";
    QTest::newRow("extended linear address")
        << ihxText({ { 0, 4, QByteArray(2, 0) } }) << "Unsupported record type in file: 4";
    QTest::newRow("checksum") << badChecksum + "\n:00000001FF\n"
                              << "Checksum mismatch in .ihx file at address 0x0000";
    // The length byte 10 is hexadecimal and promises 16 data bytes, but the line stops long before
    // that.
    QTest::newRow("short line") << QByteArray(":1000000001\n")
                                << "Incorrectly formatted line in .ihx file, line too short";
    QTest::newRow("not hex") << QByteArray(":0Z000000FF\n")
                             << "Incorrectly formatted line in .ihx file, line too short";
}

void tst_FirmwareImage::badIhx()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, expected);
    QVERIFY(writeFile(_path("radio.ihx"), text));
    FirmwareImage image;
    bool ok = true;
    const QStringList texts = _load(image, _path("radio.ihx"), 78, ok);
    QVERIFY(!ok);
    // The reason must be the last text reported. For an empty list the index is -1, for which
    // value returns an empty string.
    QCOMPARE(texts.value(texts.size() - 1), expected);
}

// One-byte records alternating between two addresses: no record continues the one before, so
// each is a block of its own.
static QByteArray scatteredIhx(int records)
{
    QList<IhxRecord> list;
    list.reserve(records);
    for (int i = 0; i < records; i++) {
        // Even records are one byte at 0 and odd ones one byte at 2. A record at 0 ends at 1 and
        // one at 2 ends at 3, so the next never starts where the last one stopped.
        list.append({ uint16_t(i % 2 == 0 ? 0x0000 : 0x0002), 0, QByteArray(1, char(i)) });
    }
    return ihxText(list);
}

void tst_FirmwareImage::ihxManyBlocks()
{
    // As many blocks as a 16-bit count can not hold, still within the radio's address space.
    QVERIFY(writeFile(_path("radio.ihx"), scatteredIhx(65536)));
    FirmwareImage image;
    bool ok = false;
    const QStringList texts = _load(image, _path("radio.ihx"), 78, ok);
    QVERIFY2(ok, qPrintable(texts.join('\n')));
    // The limit counts bytes, not distinct addresses: 65536 one-byte records are accepted although
    // they touch only two addresses.
    QCOMPARE(image.ihxBlockCount(), qsizetype(65536));
    QCOMPARE(image.imageSize(), 65536u);
    uint16_t address = 0;
    QByteArray bytes;
    QVERIFY(image.ihxGetBlock(65535, address, bytes));
    // Record 65535 is odd, so it lies at address 2, and its byte is the low eight bits of the
    // number, 0xFF.
    QCOMPARE(address, uint16_t(0x0002));
    QCOMPARE(bytes, QByteArray(1, char(65535)));
    QVERIFY(!image.ihxGetBlock(65536, address, bytes));
    // A negative index is refused like one past the end.
    QVERIFY(!image.ihxGetBlock(-1, address, bytes));
}

void tst_FirmwareImage::ihxLargerThanAddressSpace_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<uint32_t>("flashSize");
    QTest::addColumn<QString>("expected");
    // One record more than ihxManyBlocks loads. With a flash size of 0 the limit falls back to
    // 65536 bytes, and the message names that number.
    QTest::newRow("65537 scattered records")
        << scatteredIhx(65537) << 0u << "Image size of 65537 is too large for board flash size 65536";
    // Each record alone would fit into 256 bytes; it is the sum of 200 and 100 that is refused.
    QTest::newRow("above a known flash") << ihxText({ { 0x0000, 0, pattern(200) }, { 0x0100, 0, pattern(100) } })
                                         << 256u << "Image size of 300 is too large for board flash size 256";
    // 0xFFF8 plus 16 bytes ends at 0x10008, eight bytes past the 16-bit range, although the image
    // has only 16 bytes in all.
    QTest::newRow("record past 0xFFFF") << ihxText({ { 0xFFF8, 0, pattern(16) } }) << 0u
                                        << "Record at address 0xfff8 in .ihx file ends past the address space";
}

void tst_FirmwareImage::ihxLargerThanAddressSpace()
{
    QFETCH(QByteArray, text);
    QFETCH(uint32_t, flashSize);
    QFETCH(QString, expected);
    QVERIFY(writeFile(_path("radio.ihx"), text));
    FirmwareImage image;
    bool ok = true;
    const QStringList texts = _load(image, _path("radio.ihx"), 78, ok, flashSize);
    QVERIFY(!ok);
    QCOMPARE(texts.value(texts.size() - 1), expected);
    // Nothing of a refused image is left to program.
    QCOMPARE(image.ihxBlockCount(), qsizetype(0));
    QCOMPARE(image.imageSize(), 0u);
}

QTEST_GUILESS_MAIN(tst_FirmwareImage)
#include "tst_FirmwareImage.moc"
