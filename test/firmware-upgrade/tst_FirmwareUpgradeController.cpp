/*
 * Drives FirmwareUpgradeController through whole upgrades: a scripted bootloader appears in the
 * rig's port list, the rig's server supplies the firmware, and the cases check signals, log lines,
 * progress and the bytes that end up in the board's flash. Most cases go through _plugIn, which
 * leaves the controller connected and waiting for a firmware choice, and then start a flash. Each
 * case gets a new rig and directory, but LinkManager is a single shared instance, so init allows
 * connections again before each case and the cases check that an upgrade gives them back however
 * it ends.
 */
#include "ControllerTestRig.h"
#include "FirmwareFixtures.h"
#include "LinkManager.h"
#include "ScriptedBootloader.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace FirmwareFixtures;

// The firmware page's controller against scripted boards on pseudo-terminals and firmware served
// over HTTPS from 127.0.0.1.
class tst_FirmwareUpgradeController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void flashFromCatalogue();
    void boardPresentBeforeSearch();
    void unplugDuringProgramming();
    void failures_data();
    void failures();
    void flashRequestedBeforeBootloader();
    void sikRadioFlashedWithoutAsking();
    void userCancelAllowsLinks();
    void vehicleTypeFromIndex_data();
    void vehicleTypeFromIndex();
    void flashedFromOneAddress_data();
    void flashedFromOneAddress();

private:
    // Starts the search with no board, then plugs this one in; true once the bootloader reported.
    bool _plugIn(FirmwareUpgradeController& controller, const ScriptedBootloader& board);
    void _serve(const QString& path, const QByteArray& body);

    std::unique_ptr<ControllerTestRig> _rig;
    // Holds the local firmware file of the failures cases; the other cases get their images from
    // the server.
    std::unique_ptr<QTemporaryDir> _dir;
};

void tst_FirmwareUpgradeController::initTestCase()
{
    FirmwareTest::initProcess(QStringLiteral("TalvenkoFirmwareControllerTest"));
    ControllerTestRig::trustTestCertificate();
}

void tst_FirmwareUpgradeController::init()
{
    // The pattern matches a warning with any text, so an unexpected warning fails a case even if
    // its own checks pass. It is set again for each case because the setting lasts for one test
    // function only.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    _rig = std::make_unique<ControllerTestRig>();
    _dir = std::make_unique<QTemporaryDir>();
    // The instance outlives the rig, so a case that stopped halfway could leave connections
    // suspended and spoil the checks of the next one.
    LinkManager::instance()->setConnectionsAllowed();
}

void tst_FirmwareUpgradeController::cleanup()
{
    // The controllers are locals of the test functions and are gone by now, also after a failed
    // check, which returns early. Only then is it right to take down the ports and the server they
    // use.
    _rig.reset();
}

void tst_FirmwareUpgradeController::_serve(const QString& path, const QByteArray& body)
{
    // A path that was not set here is answered as not found, which the "download fails" row relies
    // on.
    _rig->server.setResponse(path, { 200, body, {} });
}

// The board may appear only after the search has reported an empty port list. One that is there
// from the start is announced but not opened, as boardPresentBeforeSearch shows, and the wait for
// the selection dialog would then run out.
bool tst_FirmwareUpgradeController::_plugIn(FirmwareUpgradeController& controller, const ScriptedBootloader& board)
{
    // Both spies are made before the search starts, so neither signal can slip by between the
    // start and the wait.
    QSignalSpy select(&controller, &FirmwareUpgradeController::showFirmwareSelectDlg);
    QSignalSpy none(&controller, &FirmwareUpgradeController::noBoardFound);
    controller.startBoardSearch();
    if (!none.wait()) {
        return false;
    }
    _rig->ports.setPorts({ board.portInfo() });
    return select.wait(10000);
}

void tst_FirmwareUpgradeController::flashFromCatalogue()
{
    // An empty script gives a board that reports bootloader version 5, board id 50 and 2097152
    // bytes of flash, as the log lines below show.
    ScriptedBootloader board({});
    _serve("/Firmware/stable/px4_fmu-v5_default.px4", QJsonDocument(jsonImage(50, pattern(3000))).toJson());
    auto controller = _rig->makeController();
    QSignalSpy complete(controller.get(), &FirmwareUpgradeController::flashComplete);
    QSignalSpy found(controller.get(), &FirmwareUpgradeController::boardFound);
    QVERIFY(_plugIn(*controller, board));
    // Connections are suspended from the moment the board is held, before any firmware has been
    // chosen.
    QVERIFY(LinkManager::instance()->connectionsSuspended());
    QCOMPARE(LinkManager::instance()->connectionsSuspendedReason(),
        QStringLiteral("Connect not allowed during Firmware Upgrade."));
    QCOMPARE(found.count(), 1);
    QCOMPARE(controller->property("boardType").toString(), QStringLiteral("PX4 FMU V5"));
    QCOMPARE(controller->boardPort(), board.slavePath());
    QVERIFY(controller->pixhawkBoard());

    // Only the stack is given; the default build type leads to the address below /Firmware/stable,
    // chosen by the board's id.
    controller->flash(FirmwareUpgradeController::AutoPilotStackPX4);
    QVERIFY(complete.wait(20000));
    const QStringList lines = _rig->lines();
    const QStringList expectedStart = { "Connected to bootloader:", "  Version: 5", "  Board ID: 50",
        "  Flash size: 2097152", "Downloading firmware...",
        " From: " + _rig->server.url("/Firmware/stable/px4_fmu-v5_default.px4"), "Download complete" };
    // Only the start and the end of the log are fixed. The lines between the download and the
    // erase are left open, so a new message there doesn't break this case.
    QCOMPARE(lines.mid(0, expectedStart.size()), expectedStart);
    const QStringList expectedEnd = { "Erasing previous program...", "Erase complete", "Programming new version...",
        "Program complete", "Verifying program...", "Verify complete", "Rebooting board",
        "<font color=\"yellow\">Upgrade complete</font>", QString(42, QLatin1Char('-')) };
    QCOMPARE(lines.mid(lines.size() - expectedEnd.size()), expectedEnd);
    // The flash holds more than the image, so only its first 3000 bytes are compared.
    QCOMPARE(board.flash().left(3000), pattern(3000));
    QCOMPARE(_rig->progress(), 1.0);
    QVERIFY(!LinkManager::instance()->connectionsSuspended());
}

void tst_FirmwareUpgradeController::flashedFromOneAddress_data()
{
    QTest::addColumn<bool>("singleFirmwareMode");
    QTest::addColumn<QString>("userInfo"); // put in the address; never in the log
    QTest::newRow("single-firmware mode") << true << QString();
    QTest::newRow("single-firmware address with credentials") << true << QStringLiteral("user:pass@");
    // The same address given through flashFirmwareUrl, outside single-firmware mode, so that both
    // ways in are held to the same rule about the log.
    QTest::newRow("address with credentials") << false << QStringLiteral("user:pass@");
}

// The one firmware of single-firmware mode is flashed from its address, and an address's user
// credentials stay out of the status log's " From: " line.
void tst_FirmwareUpgradeController::flashedFromOneAddress()
{
    QFETCH(bool, singleFirmwareMode);
    QFETCH(QString, userInfo);
    ScriptedBootloader board({});
    _serve("/single/fw.px4", QJsonDocument(jsonImage(50, pattern(2500))).toJson());
    const QString plain = _rig->server.url("/single/fw.px4");
    QString address = plain;
    address.replace(QStringLiteral("https://"), QStringLiteral("https://") + userInfo);
    auto controller = _rig->makeController(3000, singleFirmwareMode ? address : QString());
    // The mode follows from the address handed to makeController: an empty one leaves it off.
    QCOMPARE(controller->singleFirmwareMode(), singleFirmwareMode);
    QSignalSpy complete(controller.get(), &FirmwareUpgradeController::flashComplete);
    QVERIFY(_plugIn(*controller, board));
    if (singleFirmwareMode) {
        controller->flashSingleFirmwareMode(FirmwareUpgradeController::StableFirmware);
    } else {
        controller->flashFirmwareUrl(address);
    }
    QVERIFY2(complete.wait(20000), qPrintable(_rig->lines().join('\n')));
    QCOMPARE(board.flash().left(2500), pattern(2500));
    const QStringList lines = _rig->lines();
    // The log has to show the address without the credentials. Checking only that they are absent
    // would also pass if the line were missing altogether.
    QVERIFY2(lines.contains(" From: " + plain), qPrintable(lines.join('\n')));
    if (!userInfo.isEmpty()) {
        QVERIFY2(!lines.join('\n').contains(QStringLiteral("user:pass")), qPrintable(lines.join('\n')));
    }
}

void tst_FirmwareUpgradeController::boardPresentBeforeSearch()
{
    ScriptedBootloader board({});
    _rig->ports.setPorts({ board.portInfo() });
    auto controller = _rig->makeController();
    QSignalSpy found(controller.get(), &FirmwareUpgradeController::boardFound);
    QSignalSpy select(controller.get(), &FirmwareUpgradeController::showFirmwareSelectDlg);
    QSignalSpy gone(controller.get(), &FirmwareUpgradeController::boardGone);
    // _plugIn can't be used here, as it first waits for the report that no board was found.
    controller->startBoardSearch();
    QVERIFY(found.wait());
    QVERIFY(controller->pixhawkBoard());
    QCOMPARE(controller->availableBoardsName(), QStringList { "PX4 FMU V5" });
    _rig->ports.setPorts({});
    QVERIFY(gone.wait());
    // Checked after the wait for boardGone, so the controller had the board's whole stay to ask
    // for firmware and didn't. The empty command list shows that it never spoke to the bootloader
    // either.
    QCOMPARE(select.count(), 0);
    QVERIFY(board.commands().isEmpty());
}

void tst_FirmwareUpgradeController::unplugDuringProgramming()
{
    ScriptedBootloader::Script script;
    // The board vanishes in the middle of programming, after the erase, when its old firmware is
    // already gone.
    script.unplugAfterProgramChunks = 5;
    // Held by pointer so that the first board can be destroyed before the second one is made.
    auto first = std::make_unique<ScriptedBootloader>(script);
    const QString url = _rig->server.url("/fw.px4");
    _serve("/fw.px4", QJsonDocument(jsonImage(50, pattern(4000))).toJson());
    auto controller = _rig->makeController();
    QSignalSpy error(controller.get(), &FirmwareUpgradeController::error);
    QSignalSpy complete(controller.get(), &FirmwareUpgradeController::flashComplete);
    QSignalSpy found(controller.get(), &FirmwareUpgradeController::boardFound);
    // Made before _plugIn, so it also counts the dialog of the first board; that is why the second
    // one is awaited as a count of 2 further down.
    QSignalSpy select(controller.get(), &FirmwareUpgradeController::showFirmwareSelectDlg);
    QVERIFY(_plugIn(*controller, *first));
    controller->flashFirmwareUrl(url);
    QVERIFY(error.wait(20000));
    QStringList lines = _rig->lines();
    const qsizetype cancelled = lines.indexOf("<font color=\"yellow\">Upgrade cancelled</font>");
    // indexOf gives -1 for a missing line, and 0 would leave no line before it to read, so the
    // index has to be above 0.
    QVERIFY2(cancelled > 0, qPrintable(lines.join('\n')));
    QVERIFY2(lines.at(cancelled - 1).startsWith("Error: Flash failed: "), qPrintable(lines.at(cancelled - 1)));
    QCOMPARE(lines.at(cancelled + 1), QString(42, QLatin1Char('-')));
    QVERIFY(!LinkManager::instance()->connectionsSuspended());

    // Searching again: the board is plugged in anew and flashed to the end.
    QSignalSpy gone(controller.get(), &FirmwareUpgradeController::boardGone);
    QSignalSpy none(controller.get(), &FirmwareUpgradeController::noBoardFound);
    first.reset();
    _rig->ports.setPorts({});
    // Either signal proves that the controller has seen the empty port list. The second board must
    // not appear earlier, or it could be taken for the first one still being there.
    QTRY_VERIFY(gone.count() + none.count() > 0);
    ScriptedBootloader second({});
    _rig->ports.setPorts({ second.portInfo() });
    // The test doesn't call startBoardSearch again: after a failure the controller goes on
    // searching by itself.
    QTRY_COMPARE_WITH_TIMEOUT(select.count(), 2, 10000);
    controller->flashFirmwareUrl(url);
    QVERIFY(complete.wait(20000));
    QCOMPARE(second.flash().left(4000), pattern(4000));
    // Still the one error of the first attempt; the second run adds none.
    QCOMPARE(error.count(), 1);
}

void tst_FirmwareUpgradeController::failures_data()
{
    QTest::addColumn<QString>("action"); // "url:<path>", "file:<name>", "stack:<build type>"
    QTest::addColumn<uint32_t>("boardId");
    QTest::addColumn<uint32_t>("flashSize");
    QTest::addColumn<QString>("expected"); // the line before "Upgrade cancelled"
    QTest::addColumn<QString>("imageLine"); // a line the image reported, or empty

    // The markup in the file name is there for the log check in failures. The 2000000 bytes exceed
    // the 1032192 this board reports.
    QTest::newRow("image larger than the flash")
        << "file:big<b>.bin" << 50u << 1032192u << "Image size of 2000000 is too large for board flash size 1032192"
        << "";
    QTest::newRow("download fails") << "url:/missing.px4" << 50u << 2097152u << "Error: File Not Found"
                                    << "";
    QTest::newRow("custom build without a file")
        << "stack:3" << 50u << 2097152u << "Custom firmware selected but no filename given."
        << "";
    // The board connects normally with its id of 4242, so the failure comes from the choice of
    // firmware and not from the search.
    QTest::newRow("board not in the catalogue")
        << "stack:0" << 4242u << 2097152u << "Unable to find specified firmware for board type"
        << "";
    QTest::newRow("plain http") << "http:/fw.px4" << 50u << 2097152u
                                << "Firmware address refused, only https is allowed: http://127.0.0.1/fw.px4"
                                << "";
    QTest::newRow("local path from outside the file dialog")
        << "path:/etc/passwd.px4" << 50u << 2097152u
        << "Firmware address refused, only https is allowed: /etc/passwd.px4"
        << "";
    // Here the reason comes from the image and the controller adds its own closing line, so the
    // row checks both texts.
    QTest::newRow("image for another board")
        << "url:/other.px4" << 50u << 2097152u << "Image load failed"
        << "Downloaded firmware board id does not match hardware board id: 51 != 50";
    QTest::newRow("garbage from the server") << "url:/garbage.px4" << 50u << 2097152u << "Image load failed"
                                             << "Supplied file is not a valid JSON document";
}

void tst_FirmwareUpgradeController::failures()
{
    QFETCH(QString, action);
    QFETCH(uint32_t, boardId);
    QFETCH(uint32_t, flashSize);
    QFETCH(QString, expected);
    QFETCH(QString, imageLine);
    ScriptedBootloader::Script script;
    script.boardId = boardId;
    script.flashSize = flashSize;
    ScriptedBootloader board(script);
    _serve("/other.px4", QJsonDocument(jsonImage(51, pattern(100))).toJson());
    _serve("/garbage.px4", QByteArray(5000, 'x'));
    // Both server files and the local file are prepared for each row, though a row uses one of
    // them at most.
    QVERIFY(writeFile(_dir->filePath("big<b>.bin"), QByteArray(2000000, char(0x5A))));

    auto controller = _rig->makeController();
    QSignalSpy error(controller.get(), &FirmwareUpgradeController::error);
    QVERIFY(_plugIn(*controller, board));
    const QString kind = action.section(':', 0, 0);
    // Takes the rest after the first colon, later colons included: "path:/etc/passwd.px4" gives
    // the kind "path" and the argument "/etc/passwd.px4".
    const QString argument = action.section(':', 1);
    if (kind == "url") {
        controller->flashFirmwareUrl(_rig->server.url(argument));
    } else if (kind == "http") {
        controller->flashFirmwareUrl("http://127.0.0.1" + argument);
    } else if (kind == "path") {
        controller->flashFirmwareUrl(argument);
    } else if (kind == "file") {
        controller->flashFirmwareFile(QUrl::fromLocalFile(_dir->filePath(argument)).toString());
    } else {
        controller->flash(FirmwareUpgradeController::AutoPilotStackPX4, argument.toInt());
    }
    // Some rows fail inside the call above, before it returns. QSignalSpy::wait would miss such a
    // signal, so the count is polled instead.
    QTRY_COMPARE_WITH_TIMEOUT(error.count(), 1, 10000);
    const QStringList lines = _rig->lines();
    const qsizetype cancelled = lines.indexOf("<font color=\"yellow\">Upgrade cancelled</font>");
    QVERIFY2(cancelled > 0, qPrintable(lines.join('\n')));
    QCOMPARE(lines.at(cancelled - 1), expected);
    if (kind == "file") {
        // The log shows rich text: a name from outside is shown, never taken as markup.
        QVERIFY(lines.contains(" From: " + _dir->filePath(argument).toHtmlEscaped()));
    }
    if (!imageLine.isEmpty()) {
        QVERIFY2(lines.contains(imageLine), qPrintable(lines.join('\n')));
    }
    QVERIFY(!LinkManager::instance()->connectionsSuspended());
    // Nothing reached the board's flash, and the board was let go.
    QVERIFY(board.programChunkSizes().isEmpty());
    // The checks have to come before the erase, so a refused firmware leaves the board with the
    // program it had.
    QVERIFY(!board.commands().contains(Bootloader::PROTO_CHIP_ERASE));
    // The reboot may reach the board after the error was signalled, so this one is polled too.
    QTRY_COMPARE(board.rebootCount(), 1);
}

void tst_FirmwareUpgradeController::flashRequestedBeforeBootloader()
{
    auto controller = _rig->makeController();
    QSignalSpy error(controller.get(), &FirmwareUpgradeController::error);
    QSignalSpy select(controller.get(), &FirmwareUpgradeController::showFirmwareSelectDlg);
    KVXSerialPortInfo::Description port;
    port.portName = QStringLiteral("/dev/ttyACM7");
    port.description = QStringLiteral("PX4 BL FMU v5.x");
    // Plays the part of the board search by calling the slots by name, without a port or
    // bootloader behind them. The names are plain text, so renaming a slot shows up only when the
    // test runs. The controller lives in this thread, so each call is finished when it returns.
    QMetaObject::invokeMethod(controller.get(), "_foundBoard", Q_ARG(bool, false),
        Q_ARG(KVXSerialPortInfo, KVXSerialPortInfo(port)), Q_ARG(int, 0), Q_ARG(QString, QStringLiteral("PX4 FMU V5")));
    // Asked for between the board's arrival and its bootloader's report: it starts by itself.
    controller->flash(FirmwareUpgradeController::AutoPilotStackPX4, FirmwareUpgradeController::CustomFirmware);
    QCOMPARE(error.count(), 0);
    // The same version, board id and flash size that the default scripted board reports. This
    // report releases the waiting request, hence one error right afterwards.
    QMetaObject::invokeMethod(controller.get(), "_foundBoardInfo", Q_ARG(int, 5), Q_ARG(int, 50), Q_ARG(int, 2097152));
    QCOMPARE(error.count(), 1);
    // The choice was already made, so the dialog must not be shown.
    QCOMPARE(select.count(), 0);
    QVERIFY(_rig->lines().contains("Custom firmware selected but no filename given."));
}

void tst_FirmwareUpgradeController::sikRadioFlashedWithoutAsking()
{
    ScriptedBootloader::Script script;
    script.sikRadio = true;
    script.startInCommandMode = true;
    script.boardId = 78;
    ScriptedBootloader radio(script);
    _serve("/SiK/stable/radio~hm_trp.ihx",
        ihxText({ { 0x0000, 0, pattern(48) }, { 0x0030, 0, pattern(48) }, { 0x4000, 0, pattern(20) } }));
    auto controller = _rig->makeController(300);
    QSignalSpy complete(controller.get(), &FirmwareUpgradeController::flashComplete);
    QSignalSpy select(controller.get(), &FirmwareUpgradeController::showFirmwareSelectDlg);
    QSignalSpy none(controller.get(), &FirmwareUpgradeController::noBoardFound);
    // Follows the order of _plugIn but waits for flashComplete at the end, since _plugIn would
    // wait for a dialog that must not appear here.
    controller->startBoardSearch();
    QVERIFY(none.wait());
    _rig->ports.setPorts({ radio.portInfo() });
    QVERIFY(complete.wait(20000));
    QCOMPARE(select.count(), 0);
    QVERIFY(!controller->pixhawkBoard());
    QVERIFY(_rig->lines().contains(" From: " + _rig->server.url("/SiK/stable/radio~hm_trp.ihx")));
    QCOMPARE(radio.flash().left(96), pattern(48) + pattern(48));
    // Reading at offset 0x4000 shows that the second block was placed by its address and not
    // simply written behind the first.
    QCOMPARE(radio.flash().mid(0x4000, 20), pattern(20));
}

void tst_FirmwareUpgradeController::userCancelAllowsLinks()
{
    ScriptedBootloader board({});
    auto controller = _rig->makeController();
    QSignalSpy cancelled(controller.get(), &FirmwareUpgradeController::flashCancelled);
    QVERIFY(_plugIn(*controller, board));
    QVERIFY(LinkManager::instance()->connectionsSuspended());
    controller->cancel();
    // cancel signals before it returns, so the count needs no wait, while the reboot at the end
    // travels to the board and is polled.
    QCOMPARE(cancelled.count(), 1);
    QVERIFY(!LinkManager::instance()->connectionsSuspended());
    QTRY_COMPARE(board.rebootCount(), 1);
}

void tst_FirmwareUpgradeController::vehicleTypeFromIndex_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("vehicleType");
    QTest::addColumn<bool>("warns");
    // Five entries, 0 to 4, are valid. The values next to either end, -1 and 5, fall back to the
    // copter type and warn, so a bad index still gives a usable type.
    QTest::newRow("first") << 0 << int(FirmwareUpgradeController::CopterFirmware) << false;
    QTest::newRow("helicopter") << 1 << int(FirmwareUpgradeController::HeliFirmware) << false;
    QTest::newRow("sub") << 4 << int(FirmwareUpgradeController::SubFirmware) << false;
    QTest::newRow("before the list") << -1 << int(FirmwareUpgradeController::CopterFirmware) << true;
    QTest::newRow("past the list") << 5 << int(FirmwareUpgradeController::CopterFirmware) << true;
}

void tst_FirmwareUpgradeController::vehicleTypeFromIndex()
{
    QFETCH(int, index);
    QFETCH(int, vehicleType);
    QFETCH(bool, warns);
    auto controller = _rig->makeController();
    if (warns) {
        // Has to be set before the call. It exempts this one warning from the rule set in init,
        // and the case also fails if the announced warning doesn't come.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Invalid index, index:count"));
    }
    QCOMPARE(int(controller->vehicleTypeFromFirmwareSelectionIndex(index)), vehicleType);
}

QTEST_MAIN(tst_FirmwareUpgradeController)
#include "tst_FirmwareUpgradeController.moc"
