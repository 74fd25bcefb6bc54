/*
 * Runs the firmware upgrade thread through its controller against scripted bootloaders and checks
 * the signals that come back. Each test fills a port list that the worker polls every 10 ms,
 * starts the search and waits for signals with spies. A board is opened only if the search has
 * first seen the ports without it, so tests that need an open board wait for an empty pass before
 * they list it. Flashing then goes on with the board that was found.
 */
#include "FirmwareFixtures.h"
#include "FirmwareImage.h"
#include "FirmwareTestSupport.h"
#include "PX4FirmwareUpgradeThreadController.h"
#include "ScriptedBootloader.h"
#include "TestPortList.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace FirmwareFixtures;

class tst_PX4FirmwareUpgradeThread : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void boardPresentBeforeSearch();
    void firstOfTwoBoards();
    void noBoardReportedOnce();
    void failedIdentificationStopsSearch();
    void flashSequence();
    void eraseFailure();

private:
    // The timeout is how long the bootloader code waits for an answer. Only the test with a silent
    // board shortens it.
    std::unique_ptr<PX4FirmwareUpgradeThreadController> _makeController(int statusTimeoutMs = 3000);
    std::unique_ptr<FirmwareImage> _image(int size);

    TestPortList _ports;
    std::unique_ptr<QTemporaryDir> _dir;
};

void tst_PX4FirmwareUpgradeThread::initTestCase()
{
    FirmwareTest::initProcess(QStringLiteral("TalvenkoUpgradeThreadTest"));
}

void tst_PX4FirmwareUpgradeThread::init()
{
    // A new list starts without ports and with its pass count at zero, which the tests that wait
    // for a first pass rely on.
    _ports = TestPortList();
    _dir = std::make_unique<QTemporaryDir>();
}

// The lister ties the worker to _ports, so a later setPorts is seen on the next pass, about 10 ms
// on.
std::unique_ptr<PX4FirmwareUpgradeThreadController> tst_PX4FirmwareUpgradeThread::_makeController(int statusTimeoutMs)
{
    PX4FirmwareUpgradeThreadWorker::Config config;
    config.portLister = _ports.lister();
    config.bootloader = FirmwareTest::fastSettings(statusTimeoutMs);
    config.retryMs = 10;
    return std::make_unique<PX4FirmwareUpgradeThreadController>(config);
}

// The image is loaded for board ID 50, the one the default script reports. flash gets a bare
// pointer, so the caller has to keep the returned image until the outcome signal has arrived.
std::unique_ptr<FirmwareImage> tst_PX4FirmwareUpgradeThread::_image(int size)
{
    const QString path = _dir->filePath(QStringLiteral("fw.bin"));
    writeFile(path, pattern(size));
    auto image = std::make_unique<FirmwareImage>();
    image->load(path, 50);
    return image;
}

void tst_PX4FirmwareUpgradeThread::boardPresentBeforeSearch()
{
    ScriptedBootloader board({});
    _ports.setPorts({ board.portInfo() });
    auto controller = _makeController();
    QSignalSpy found(controller.get(), &PX4FirmwareUpgradeThreadController::foundBoard);
    QSignalSpy info(controller.get(), &PX4FirmwareUpgradeThreadController::foundBoardInfo);
    QSignalSpy gone(controller.get(), &PX4FirmwareUpgradeThreadController::boardGone);
    controller->startFindBoardLoop();
    // The first value is true for a board found at the start of a search and false for one that
    // appears later, as the second report below shows.
    QTRY_COMPARE(found.count(), 1);
    QCOMPARE(found.at(0).at(0).toBool(), true);
    QCOMPARE(found.at(0).at(2).toInt(), int(KVXSerialPortInfo::Pixhawk));
    QCOMPARE(found.at(0).at(3).toString(), QStringLiteral("PX4 FMU V5"));
    // The search goes on without opening the board.
    const int passes = _ports.passes();
    // At least three more passes have to go by, for example from 4 to 7, before the missing board
    // info and the empty command list prove anything.
    QTRY_VERIFY(_ports.passes() > passes + 2);
    QCOMPARE(info.count(), 0);
    QVERIFY(board.commands().isEmpty());

    // Removal and return stand for replugging. The ports must be seen empty in between, so the
    // board is listed again only after boardGone.
    _ports.setPorts({});
    QTRY_COMPARE(gone.count(), 1);
    _ports.setPorts({ board.portInfo() });
    QTRY_COMPARE(info.count(), 1);
    QCOMPARE(found.count(), 2);
    QCOMPARE(found.at(1).at(0).toBool(), false);
    // The middle value is the board ID, and the last is the flash size, 2097152 bytes.
    QCOMPARE(info.at(0), (QList<QVariant> { 5, 50, 2 * 1024 * 1024 }));
}

void tst_PX4FirmwareUpgradeThread::firstOfTwoBoards()
{
    ScriptedBootloader::Script second;
    second.boardId = 11;
    ScriptedBootloader boardA({});
    ScriptedBootloader boardB(second);
    auto controller = _makeController();
    QSignalSpy info(controller.get(), &PX4FirmwareUpgradeThreadController::foundBoardInfo);
    QSignalSpy none(controller.get(), &PX4FirmwareUpgradeThreadController::noBoardFound);
    controller->startFindBoardLoop();
    // Once the empty list has been reported, boards that appear are opened. Both are listed in one
    // step, so only their order decides: the one with ID 11 comes first, and the other must not
    // receive a single command.
    QTRY_COMPARE(none.count(), 1);
    _ports.setPorts({ boardB.portInfo(), boardA.portInfo() });
    QTRY_COMPARE(info.count(), 1);
    QCOMPARE(info.at(0).at(1).toInt(), 11);
    QVERIFY(boardA.commands().isEmpty());
}

void tst_PX4FirmwareUpgradeThread::noBoardReportedOnce()
{
    auto controller = _makeController();
    QSignalSpy none(controller.get(), &PX4FirmwareUpgradeThreadController::noBoardFound);
    controller->startFindBoardLoop();
    QTRY_VERIFY(_ports.passes() >= 5);
    QCOMPARE(none.count(), 1);
    // A new search reports again.
    controller->startFindBoardLoop();
    QTRY_COMPARE(none.count(), 2);
}

void tst_PX4FirmwareUpgradeThread::failedIdentificationStopsSearch()
{
    ScriptedBootloader::Script script;
    script.silent = true;
    ScriptedBootloader board(script);
    // The silent board never answers, so 50 ms instead of the default 3000 keeps the test short.
    auto controller = _makeController(50);
    QSignalSpy error(controller.get(), &PX4FirmwareUpgradeThreadController::error);
    controller->startFindBoardLoop();
    QTRY_VERIFY(_ports.passes() >= 1);
    _ports.setPorts({ board.portInfo() });
    QVERIFY(error.wait());
    // Each layer puts its own step in front of the message, from the outermost call down to the
    // read that timed out.
    QCOMPARE(error.at(0).at(0).toString(),
        QStringLiteral("Get Board Info: Sync: Send Command: Get Command Response: Timeout waiting for bytes to be "
                       "available"));
    const int passes = _ports.passes();
    // Twenty retry periods without a pass: the search does not resume by itself.
    QVERIFY(!error.wait(200));
    QCOMPARE(_ports.passes(), passes);
    QCOMPARE(error.count(), 1);
}

void tst_PX4FirmwareUpgradeThread::flashSequence()
{
    ScriptedBootloader board({});
    auto controller = _makeController();
    QSignalSpy info(controller.get(), &PX4FirmwareUpgradeThreadController::foundBoardInfo);
    QSignalSpy status(controller.get(), &PX4FirmwareUpgradeThreadController::status);
    QSignalSpy complete(controller.get(), &PX4FirmwareUpgradeThreadController::flashComplete);
    QSignalSpy progress(controller.get(), &PX4FirmwareUpgradeThreadController::updateProgress);
    QSignalSpy eraseStarted(controller.get(), &PX4FirmwareUpgradeThreadController::eraseStarted);
    QSignalSpy eraseComplete(controller.get(), &PX4FirmwareUpgradeThreadController::eraseComplete);
    controller->startFindBoardLoop();
    QTRY_VERIFY(_ports.passes() >= 1);
    _ports.setPorts({ board.portInfo() });
    QTRY_COMPARE(info.count(), 1);
    auto image = _image(1000);
    controller->flash(image.get());
    QCOMPARE(controller->image(), image.get());
    QTRY_COMPARE(complete.count(), 1);
    QStringList texts;
    for (const QList<QVariant>& args : std::as_const(status)) {
        texts.append(args.at(0).toString());
    }
    // Comparing the whole list checks the order of the steps and also that no other status text
    // came between them.
    QCOMPARE(texts,
        (QStringList { "Erasing previous program...", "Erase complete", "Programming new version...",
            "Program complete", "Verifying program...", "Verify complete", "Rebooting board" }));
    QCOMPARE(eraseStarted.count(), 1);
    QCOMPARE(eraseComplete.count(), 1);
    QCOMPARE(progress.last(), (QList<QVariant> { 1000, 1000 }));
    QCOMPARE(board.flash().left(1000), pattern(1000));
    // One reboot at the end of verify and one as the bootloader is released.
    QTRY_COMPARE(board.rebootCount(), 2);
}

void tst_PX4FirmwareUpgradeThread::eraseFailure()
{
    ScriptedBootloader::Script script;
    script.faultCommand = Bootloader::PROTO_CHIP_ERASE;
    // The second byte is the status that the expected error text shows as 0x11 (PROTO_FAILED).
    script.faultStatus = QByteArray("\x12\x11");
    ScriptedBootloader board(script);
    auto controller = _makeController();
    QSignalSpy info(controller.get(), &PX4FirmwareUpgradeThreadController::foundBoardInfo);
    QSignalSpy error(controller.get(), &PX4FirmwareUpgradeThreadController::error);
    QSignalSpy complete(controller.get(), &PX4FirmwareUpgradeThreadController::flashComplete);
    controller->startFindBoardLoop();
    QTRY_VERIFY(_ports.passes() >= 1);
    _ports.setPorts({ board.portInfo() });
    QTRY_COMPARE(info.count(), 1);
    auto image = _image(100);
    controller->flash(image.get());
    QVERIFY(error.wait());
    QCOMPARE(error.at(0).at(0).toString(),
        QStringLiteral("Erase failed: Send Command: Command failed: 0x11 (PROTO_FAILED)"));
    // A full flash reboots the board twice, at the end of verify and on release. Here verify is
    // never reached, so only the release remains, and no program chunk may have been sent.
    QTRY_COMPARE(board.rebootCount(), 1);
    QCOMPARE(complete.count(), 0);
    QVERIFY(board.programChunkSizes().isEmpty());
}

QTEST_GUILESS_MAIN(tst_PX4FirmwareUpgradeThread)
#include "tst_PX4FirmwareUpgradeThread.moc"
