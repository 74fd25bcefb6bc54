/*
 * Checks the host side of the upgrade protocol: reading a board's identity, erasing, programming,
 * verifying and rebooting, and the error text when a step fails. A test fills in a Script that
 * fixes how the fake board behaves, and _open() turns it into a Rig of board and connected
 * Bootloader. The test calls getBoardInfo() first and the flashing steps after it, then compares
 * both the results and what the board recorded, such as command bytes, chunk sizes and reboots.
 * Functions ending in _data supply the rows for the test of the same name. Images go through real
 * files in a temporary directory that init() renews.
 */
#include "Bootloader.h"
#include "FirmwareFixtures.h"
#include "FirmwareImage.h"
#include "FirmwareTestSupport.h"
#include "KVXNumericHelpers.h"
#include "ScriptedBootloader.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace FirmwareFixtures;

// The bootloader against a scripted board on a pseudo-terminal, driven from the test's own thread
// (in the product only the upgrade worker's thread calls it).
class tst_Bootloader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void crc32OfAbc();
    void boardInfo_data();
    void boardInfo();
    void syncOnThirdAttempt();
    void silentBoard();
    void unsupportedRevision_data();
    void unsupportedRevision();
    void statusFaults_data();
    void statusFaults();
    void programChunks_data();
    void programChunks();
    void verifyByRevision_data();
    void verifyByRevision();
    void verifyMismatchStillReboots_data();
    void verifyMismatchStillReboots();
    void radioCommandMode();
    void radioBoardIdNotANumber();
    void radioInBootloader();

private:
    // Members are destroyed in reverse order, so the bootloader goes first, while the board that
    // owns the other end of its port still exists. Keep the board declared first.
    struct Rig {
        std::unique_ptr<ScriptedBootloader> board;
        std::unique_ptr<Bootloader> bootloader;
    };
    Rig _open(const ScriptedBootloader::Script& script, int statusTimeoutMs = 3000);
    std::unique_ptr<FirmwareImage> _binImage(const QByteArray& bytes, uint32_t boardId);

    // Replaced by init() before each test function and data row; destroying the old object removes
    // the image files it held.
    std::unique_ptr<QTemporaryDir> _dir;
};

void tst_Bootloader::initTestCase()
{
    FirmwareTest::initProcess(QStringLiteral("TalvenkoBootloaderTest"));
}

void tst_Bootloader::init()
{
    _dir = std::make_unique<QTemporaryDir>();
}

// Builds the board first because the bootloader opens the path the board provides. On failure the
// returned rig has a null bootloader, so a caller must check it before using it. Tests that wait
// for missing replies pass a short timeout in place of the 3000 ms default.
tst_Bootloader::Rig tst_Bootloader::_open(const ScriptedBootloader::Script& script, int statusTimeoutMs)
{
    Rig rig;
    rig.board = std::make_unique<ScriptedBootloader>(script);
    rig.bootloader = std::make_unique<Bootloader>(script.sikRadio);
    rig.bootloader->setSettings(FirmwareTest::fastSettings(statusTimeoutMs));
    // The board is checked first, so its path is asked for only when its pseudo-terminal exists.
    if (!rig.board->isOpen() || !rig.bootloader->open(rig.board->slavePath())) {
        qWarning() << "could not open the scripted board" << rig.bootloader->errorString();
        rig.bootloader.reset();
    }
    return rig;
}

// Sends the bytes through a .bin file and the real loader. The file is named after its size, so a
// second image of the same size in one test would overwrite the first. Returns null when the
// loader refuses the file for this board id.
std::unique_ptr<FirmwareImage> tst_Bootloader::_binImage(const QByteArray& bytes, uint32_t boardId)
{
    const QString path = _dir->filePath(QStringLiteral("image%1.bin").arg(bytes.size()));
    writeFile(path, bytes);
    auto image = std::make_unique<FirmwareImage>();
    if (!image->load(path, boardId)) {
        return nullptr;
    }
    return image;
}

// Pins the product's CRC and the fake board's own CRC to one constant, with a starting value of 0.
// The verify tests compare the two with each other, so an error common to both would go unnoticed
// there.
void tst_Bootloader::crc32OfAbc()
{
    const QByteArray abc("abc");
    QCOMPARE(crc32Update(reinterpret_cast<const uint8_t*>(abc.constData()), 3, 0), 0xCA6598D0u);
    QCOMPARE(ScriptedBootloader::crc32(abc), 0xCA6598D0u);
}

// The rows around board id 9 mark the limit of a correction: at revision 5 a flash of 0xFC001
// bytes, one above 0xFC000, turns the id into 255, while 0xFC000 itself leaves it at 9. Revision 4
// keeps 9 even with 0x200000 bytes.
void tst_Bootloader::boardInfo_data()
{
    QTest::addColumn<uint32_t>("revision");
    QTest::addColumn<uint32_t>("boardId");
    QTest::addColumn<uint32_t>("flashSize");
    QTest::addColumn<uint32_t>("reportedId");
    QTest::newRow("fmu-v5") << 5u << 50u << 2097152u << 50u;
    QTest::newRow("fmu-v2 with more flash, revision 5") << 5u << 9u << 0xFC001u << 255u;
    QTest::newRow("fmu-v2 at its flash size") << 5u << 9u << 0xFC000u << 9u;
    QTest::newRow("fmu-v2 with more flash, revision 4") << 4u << 9u << 0x200000u << 9u;
    QTest::newRow("revision 2") << 2u << 11u << 1032192u << 11u;
}

void tst_Bootloader::boardInfo()
{
    QFETCH(uint32_t, revision);
    QFETCH(uint32_t, boardId);
    QFETCH(uint32_t, flashSize);
    QFETCH(uint32_t, reportedId);
    ScriptedBootloader::Script script;
    script.bootloaderRevision = revision;
    script.boardId = boardId;
    script.flashSize = flashSize;
    Rig rig = _open(script);
    QVERIFY(rig.bootloader);
    uint32_t version = 0, id = 0, flash = 0;
    QVERIFY2(rig.bootloader->getBoardInfo(version, id, flash), qPrintable(rig.bootloader->errorString()));
    QCOMPARE(version, revision);
    QCOMPARE(id, reportedId);
    QCOMPARE(flash, flashSize);
    QVERIFY(rig.bootloader->inBootloaderMode());
    // Sync, then the three device queries.
    QCOMPARE(rig.board->commands(), (QList<uint8_t> { 0x21, 0x22, 0x22, 0x22 }));

    QVERIFY(rig.bootloader->reboot());
    // Polled, since the board may count the reboot only after reboot() has returned.
    QTRY_COMPARE(rig.board->rebootCount(), 1);
}

// The first two syncs get no reply and the third does, so getBoardInfo() has to repeat the sync
// itself. The id 50 is the script's default, which the .bin images in the other tests are also
// loaded for.
void tst_Bootloader::syncOnThirdAttempt()
{
    ScriptedBootloader::Script script;
    script.ignoredSyncs = 2;
    Rig rig = _open(script, 200);
    QVERIFY(rig.bootloader);
    uint32_t version = 0, id = 0, flash = 0;
    QVERIFY(rig.bootloader->getBoardInfo(version, id, flash));
    QCOMPARE(id, 50u);
}

void tst_Bootloader::silentBoard()
{
    ScriptedBootloader::Script script;
    script.silent = true;
    Rig rig = _open(script, 100);
    QVERIFY(rig.bootloader);
    uint32_t version = 0, id = 0, flash = 0;
    QVERIFY(!rig.bootloader->getBoardInfo(version, id, flash));
    // Each layer puts its own name in front of the error from the layer below, so the text shows
    // the call path: board info, sync, command, response. Renaming a step changes this string.
    QCOMPARE(rig.bootloader->errorString(),
        QStringLiteral("Get Board Info: Sync: Send Command: Get Command Response: Timeout waiting for bytes to be "
                       "available"));
    QVERIFY(!rig.bootloader->inBootloaderMode());
}

// 1 and 6 lie just outside the range; the other tests get through with revisions 2 to 5.
void tst_Bootloader::unsupportedRevision_data()
{
    QTest::addColumn<uint32_t>("revision");
    QTest::newRow("1") << 1u;
    QTest::newRow("6") << 6u;
}

void tst_Bootloader::unsupportedRevision()
{
    QFETCH(uint32_t, revision);
    ScriptedBootloader::Script script;
    script.bootloaderRevision = revision;
    Rig rig = _open(script);
    QVERIFY(rig.bootloader);
    uint32_t version = 0, id = 0, flash = 0;
    QVERIFY(!rig.bootloader->getBoardInfo(version, id, flash));
    QCOMPARE(rig.bootloader->errorString(),
        QStringLiteral("Get Board Info: Found unsupported bootloader version: %1").arg(revision));
}

// Each status is two bytes, a sync marker and then a result code. With 0x12 in front the second
// byte selects the message; in the row with 0x13 in front the sync check fails and both bytes are
// quoted. The code 0x14 gets a sentence of advice and no number.
void tst_Bootloader::statusFaults_data()
{
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<QString>("expected");
    QTest::newRow("failed") << QByteArray("\x12\x11")
                            << "Erase failed: Send Command: Command failed: 0x11 (PROTO_FAILED)";
    QTest::newRow("invalid") << QByteArray("\x12\x13")
                             << "Erase failed: Send Command: Command failed: 0x13 (PROTO_INVALID)";
    QTest::newRow("unknown") << QByteArray("\x12\x15")
                             << "Erase failed: Send Command: Command failed: 0x15 (Unknown response code)";
    QTest::newRow("out of sync") << QByteArray("\x13\x10")
                                 << "Erase failed: Send Command: Invalid sync response: 0x13 0x10";
    QTest::newRow("bad silicon") << QByteArray("\x12\x14")
                                 << "Erase failed: Send Command: This board is using a microcontroller with faulty "
                                    "silicon and an incorrect configuration and should be put out of service.";
}

void tst_Bootloader::statusFaults()
{
    QFETCH(QByteArray, status);
    QFETCH(QString, expected);
    ScriptedBootloader::Script script;
    // Only the erase is answered with the fault, so getBoardInfo() before it still succeeds and
    // the error can only come from erase().
    script.faultCommand = Bootloader::PROTO_CHIP_ERASE;
    script.faultStatus = status;
    Rig rig = _open(script);
    QVERIFY(rig.bootloader);
    uint32_t version = 0, id = 0, flash = 0;
    QVERIFY(rig.bootloader->getBoardInfo(version, id, flash));
    QVERIFY(!rig.bootloader->erase());
    QCOMPARE(rig.bootloader->errorString(), expected);
}

// Data goes out in chunks of at most 64 bytes: 100 gives 64 and 36, and 128 gives 64 and 64 with
// no empty chunk after them. An empty image sends nothing and still counts as success.
void tst_Bootloader::programChunks_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QList<int>>("chunks");
    QTest::addColumn<bool>("singleWrite");
    QTest::newRow("100 bytes") << 100 << QList<int> { 64, 36 } << false;
    QTest::newRow("100 bytes, one write a chunk") << 100 << QList<int> { 64, 36 } << true;
    QTest::newRow("two whole chunks") << 128 << QList<int> { 64, 64 } << false;
    QTest::newRow("empty") << 0 << QList<int> {} << false;
}

void tst_Bootloader::programChunks()
{
    QFETCH(int, size);
    QFETCH(QList<int>, chunks);
    QFETCH(bool, singleWrite);
    ScriptedBootloader::Script script;
    script.flashSize = 2097152;
    Rig rig = _open(script);
    QVERIFY(rig.bootloader);
    Bootloader::Settings settings = FirmwareTest::fastSettings();
    settings.singleWritePerChunk = singleWrite;
    // Replaces the settings _open() applied; it has to come before program(), which is the step
    // they are meant to affect.
    rig.bootloader->setSettings(settings);
    auto image = _binImage(pattern(size), 50);
    QVERIFY(image);
    uint32_t version = 0, id = 0, flash = 0;
    QVERIFY(rig.bootloader->getBoardInfo(version, id, flash));
    QVERIFY(rig.bootloader->erase());
    // Attached after the erase, so the count covers only signals sent during programming, one for
    // each chunk.
    QSignalSpy progress(rig.bootloader.get(), &Bootloader::updateProgress);
    QVERIFY2(rig.bootloader->program(image.get()), qPrintable(rig.bootloader->errorString()));
    QCOMPARE(rig.board->programChunkSizes(), chunks);
    QCOMPARE(progress.count(), chunks.count());
    // An empty image emits no progress, and last() must not be called on an empty spy.
    if (!chunks.isEmpty()) {
        QCOMPARE(progress.last(), (QList<QVariant> { size, size }));
    }
    QCOMPARE(rig.board->flash().left(size), pattern(size));
    // The board's CRC covers the image and the erased rest of its 2 MiB; the check passes only when
    // the 0xFF fill was folded in up to the flash size.
    QVERIFY2(rig.bootloader->verify(image.get()), qPrintable(rig.bootloader->errorString()));
    QVERIFY(rig.board->commands().contains(Bootloader::PROTO_GET_CRC));
}

void tst_Bootloader::verifyByRevision_data()
{
    QTest::addColumn<uint32_t>("revision");
    QTest::addColumn<bool>("readBack");
    QTest::newRow("revision 2 reads back") << 2u << true;
    QTest::newRow("revision 3 asks the CRC") << 3u << false;
    QTest::newRow("revision 5 asks the CRC") << 5u << false;
}

// Shows which check verify() picks. Revision 2 sends PROTO_CHIP_VERIFY and reads the image back
// with PROTO_READ_MULTI, while 3 and 5 ask only for the CRC. The row's flag is therefore expected
// as it stands for the read commands and inverted for the CRC command.
void tst_Bootloader::verifyByRevision()
{
    QFETCH(uint32_t, revision);
    QFETCH(bool, readBack);
    ScriptedBootloader::Script script;
    script.bootloaderRevision = revision;
    script.flashSize = 65536;
    Rig rig = _open(script);
    QVERIFY(rig.bootloader);
    auto image = _binImage(pattern(100), 50);
    uint32_t version = 0, id = 0, flash = 0;
    QVERIFY(rig.bootloader->getBoardInfo(version, id, flash));
    QVERIFY(rig.bootloader->erase());
    QVERIFY(rig.bootloader->program(image.get()));
    QVERIFY2(rig.bootloader->verify(image.get()), qPrintable(rig.bootloader->errorString()));
    const QList<uint8_t> commands = rig.board->commands();
    QCOMPARE(commands.contains(Bootloader::PROTO_GET_CRC), !readBack);
    QCOMPARE(commands.contains(Bootloader::PROTO_READ_MULTI), readBack);
    QCOMPARE(commands.contains(Bootloader::PROTO_CHIP_VERIFY), readBack);
    if (readBack) {
        // Reads are limited to 40 bytes, so 100 bytes come back as 40, 40 and 20, unlike the
        // 64-byte chunks used for programming.
        QCOMPARE(rig.board->readChunkSizes(), (QList<int> { 40, 40, 20 }));
    }
    // No reboot() is called here: verify() restarts the board itself.
    QTRY_COMPARE(rig.board->rebootCount(), 1);
}

// Each row switches on one fault and leaves the other at 0 or -1. In the read-back row byte 45 is
// damaged, which is 0x2d both as offset and as pattern value, and arrives inverted as 0xd2. It
// lies in the second 40-byte read at index 5, so the message must give the address in flash, not
// the one in the chunk.
void tst_Bootloader::verifyMismatchStillReboots_data()
{
    QTest::addColumn<uint32_t>("revision");
    QTest::addColumn<uint32_t>("crcOffset");
    QTest::addColumn<int>("corruptOffset");
    QTest::addColumn<QString>("expected");
    // The file's CRC runs over the 100 image bytes and then 3996 bytes of 0xFF, up to the
    // 4096-byte flash set in the test. The inner call's result is passed on as the starting value
    // of the outer one. With a crcOffset of 1 the board reports this value plus one.
    const uint32_t fileCrc
        = ScriptedBootloader::crc32(QByteArray(4096 - 100, char(0xFF)), ScriptedBootloader::crc32(pattern(100)));
    QTest::newRow("CRC mismatch") << 5u << 1u << -1
                                  << QStringLiteral("CRC mismatch: board(0x%1) file(0x%2)")
                                         .arg(fileCrc + 1, 4, 16, QLatin1Char('0'))
                                         .arg(fileCrc, 4, 16, QLatin1Char('0'));
    QTest::newRow("read-back mismatch") << 2u << 0u << 45
                                        << QStringLiteral(
                                               "Compare failed: expected(0x2d) actual(0xd2) at address: 0x0000002d");
}

void tst_Bootloader::verifyMismatchStillReboots()
{
    QFETCH(uint32_t, revision);
    QFETCH(uint32_t, crcOffset);
    QFETCH(int, corruptOffset);
    QFETCH(QString, expected);
    ScriptedBootloader::Script script;
    script.bootloaderRevision = revision;
    script.flashSize = 4096;
    script.crcOffset = crcOffset;
    script.readMultiCorruptOffset = corruptOffset;
    Rig rig = _open(script);
    QVERIFY(rig.bootloader);
    auto image = _binImage(pattern(100), 50);
    uint32_t version = 0, id = 0, flash = 0;
    QVERIFY(rig.bootloader->getBoardInfo(version, id, flash));
    // Programs without an erase. The CRC row's expected text holds only because a new scripted
    // board already reads 0xFF outside the image.
    QVERIFY(rig.bootloader->program(image.get()));
    QVERIFY(!rig.bootloader->verify(image.get()));
    QCOMPARE(rig.bootloader->errorString(), expected);
    // A failed verify() must still restart the board, or it would be left waiting in its
    // bootloader.
    QTRY_COMPARE(rig.board->rebootCount(), 1);
}

// Follows a radio from its normal firmware into the bootloader and through a whole flash. It is
// identified at 57600 baud by the reply to ATI2, then AT&UPDATE moves it to the bootloader at
// 115200.
void tst_Bootloader::radioCommandMode()
{
    ScriptedBootloader::Script script;
    script.sikRadio = true;
    script.startInCommandMode = true;
    script.boardId = 78;
    Rig rig = _open(script, 150);
    QVERIFY(rig.bootloader);
    // version and flash start at 1, so the zeros expected below prove that getBoardInfo() wrote
    // them; a radio reports only its id.
    uint32_t version = 1, id = 0, flash = 1;
    QVERIFY2(rig.bootloader->getBoardInfo(version, id, flash), qPrintable(rig.bootloader->errorString()));
    QCOMPARE(id, 78u);
    QCOMPARE(version, 0u);
    QCOMPARE(flash, 0u);
    QVERIFY(!rig.bootloader->inBootloaderMode());
    QCOMPARE(rig.board->lastLineBaud(), 57600u);

    rig.bootloader->setSettings(FirmwareTest::fastSettings(3000));
    QVERIFY2(rig.bootloader->initFlashSequence(), qPrintable(rig.bootloader->errorString()));
    QVERIFY(rig.bootloader->inBootloaderMode());
    QCOMPARE(rig.board->atLines(), (QList<QByteArray> { "ATI2", "AT&UPDATE" }));
    QCOMPARE(rig.board->lastLineBaud(), 115200u);

    const QString path = _dir->filePath(QStringLiteral("radio.ihx"));
    // The first two records touch, 16 bytes at 0 and 80 at 0x10, and must be joined into one block
    // of 96. It is programmed as 64 and 32 bytes; left apart, the records would give 16, 64 and
    // 16. The record at 0x1000 stays a block of its own with 3 bytes.
    QVERIFY(writeFile(path, ihxText({ { 0x0000, 0, pattern(16) }, { 0x0010, 0, pattern(80) }, { 0x1000, 0, "end" } })));
    FirmwareImage image;
    QVERIFY(image.load(path, 78));
    QVERIFY(rig.bootloader->erase());
    QVERIFY2(rig.bootloader->program(&image), qPrintable(rig.bootloader->errorString()));
    QCOMPARE(rig.board->programChunkSizes(), (QList<int> { 64, 32, 3 }));
    QVERIFY2(rig.bootloader->verify(&image), qPrintable(rig.bootloader->errorString()));
    QCOMPARE(rig.board->readChunkSizes(), (QList<int> { 40, 40, 16, 3 }));
    // One address load for each block, first while programming and then again while verifying. The
    // gap between the blocks is neither written nor read.
    QCOMPARE(rig.board->loadAddresses(), (QList<uint16_t> { 0x0000, 0x1000, 0x0000, 0x1000 }));
    QCOMPARE(rig.board->flash().left(96), pattern(16) + pattern(80));
    QCOMPARE(rig.board->flash().mid(0x1000, 3), QByteArray("end"));
}

void tst_Bootloader::radioBoardIdNotANumber()
{
    ScriptedBootloader::Script script;
    script.sikRadio = true;
    script.startInCommandMode = true;
    // The id line must be a number; a name in its place makes getBoardInfo() fail instead of
    // returning id 0.
    script.radioBoardIdLine = "HM-TRP";
    Rig rig = _open(script, 150);
    QVERIFY(rig.bootloader);
    uint32_t version = 0, id = 0, flash = 0;
    QVERIFY(!rig.bootloader->getBoardInfo(version, id, flash));
    QCOMPARE(rig.bootloader->errorString(), QStringLiteral("Get Board Info: Radio did not return board id"));
}

void tst_Bootloader::radioInBootloader()
{
    ScriptedBootloader::Script script;
    script.sikRadio = true;
    script.boardId = 80;
    Rig rig = _open(script);
    QVERIFY(rig.bootloader);
    uint32_t version = 1, id = 0, flash = 1;
    QVERIFY(rig.bootloader->getBoardInfo(version, id, flash));
    QCOMPARE(id, 80u);
    QVERIFY(rig.bootloader->initFlashSequence());
    QVERIFY(rig.board->atLines().isEmpty());
    // One sync and one device query, where a flight board gets three queries. initFlashSequence()
    // adds neither a command nor an AT line, since the radio is already in its bootloader.
    QCOMPARE(rig.board->commands(), (QList<uint8_t> { 0x21, 0x22 }));
}

// Needs no GUI, only an event loop. The .moc include after it is required because the Q_OBJECT
// class is defined in a source file.
QTEST_GUILESS_MAIN(tst_Bootloader)
#include "tst_Bootloader.moc"
