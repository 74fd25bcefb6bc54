// The MAVLink console: commands sent as SERIAL_CONTROL to the shell of the scripted test vehicle
// over UDP, the shell's output laid out as rows with its escape sequences, and the history.

#include "KVXPalette.h"
#include "LogDownloadTestSupport.h"
#include "MAVLinkConsoleController.h"
#include "TestVehicleShell.h"
#include "msgs/serial_control.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QtTest>

#include <memory>

namespace {

// One SERIAL_CONTROL as the vehicle received it, copied out of the frame so that tests can compare
// plain values.
struct SentControl {
    uint8_t device = 0;
    uint8_t flags = 0;
    uint8_t count = 0;
    QByteArray data; // all 70 bytes
    uint8_t targetSystem = 0;
    uint8_t targetComponent = 0;
    // Comes from the frame's header, while the target ids are part of the payload.
    uint8_t senderComponent = 0;
};

// Decodes the recorded SERIAL_CONTROL frames in the order receivedOf() gives them. The data is
// copied at its full length rather than up to count, which lets a test check the bytes after the
// used part as well.
QList<SentControl> sentControls(const TestVehicle& vehicle)
{
    QList<SentControl> controls;
    for (const TestVehicle::Frame& frame : vehicle.receivedOf(MAVLINK_MSG_ID_SERIAL_CONTROL)) {
        mavlink_serial_control_t control {};
        mavlink_decode_serial_control(&frame.message, &control);
        controls.append(
            { control.device, control.flags, control.count, QByteArray(reinterpret_cast<const char*>(control.data), 70),
                control.target_system, control.target_component, frame.message.compid });
    }
    return controls;
}

// Output of the shell straight into the controller, as the vehicle's signal delivers it.
void receive(MAVLinkConsoleController& console, const QByteArray& bytes, uint8_t device = 10)
{
    // The slot is found by name and argument types at run time, so a changed signature shows up as
    // a failed QVERIFY and not as a build error.
    QVERIFY(QMetaObject::invokeMethod(&console, "_receiveData", Q_ARG(uint8_t, device), Q_ARG(uint8_t, 1),
        Q_ARG(uint16_t, 0), Q_ARG(uint32_t, 0), Q_ARG(QByteArray, bytes)));
}

// Reads the colour from the palette, so the expected markup follows the palette's current values.
// The result has the form #rrggbb.
QString colorName(const char* name)
{
    KVXPalette palette;
    return palette.property(name).value<QColor>().name();
}

} // namespace

// Tests of what is sent, and of the link to a vehicle, use a TestVehicle whose scripted shell
// receives the commands and sends output back. Tests of the screen need no vehicle: they pass
// bytes to receive() and compare the rows, which stringList() gives as plain text and text() as
// HTML. Output that ends in a newline leaves an empty row open after it, hence the empty string at
// the end of many expected lists.
class tst_MAVLinkConsoleController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sendsCommandsInPieces_data();
    void sendsCommandsInPieces();
    void releasesTheShellWhenDestroyed();
    void showsShellOutputSplitAcrossMessages();
    void saysWhenTheShellDoesNotAnswer_data();
    void saysWhenTheShellDoesNotAnswer();
    void ignoresOtherDevicesAndOversizedData();
    void vehicleLeavingKeepsTheScreen();
    void changeOfVehicleEmptiesTheScreen();
    void keepsHistoryWithoutRepeats();
    void browsesHistory();
    void pastesCompleteLinesAsCommands();
    void colorsWarningAndErrorRows_data();
    void colorsWarningAndErrorRows();
    void dropsOldestRowsAndMovesHome();
    void homeAndClearScreen();
    void passesUnknownEscapesThrough_data();
    void passesUnknownEscapesThrough();
    void waitsForCutEscapeSequence();
    void erasesToEndOfLine();

private:
    std::unique_ptr<TestVehicle> _testVehicle;
};

void tst_MAVLinkConsoleController::initTestCase()
{
    LogDownloadTest::initProcess(QStringLiteral("tst_MAVLinkConsoleController"));
}

void tst_MAVLinkConsoleController::sendsCommandsInPieces_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QList<int>>("counts");
    // The newline added to the command counts: two letters make three bytes.
    QTest::newRow("two letters") << QStringLiteral("ls") << QList<int> { 3 };
    // 151 bytes with the newline: 70 + 70 + 11.
    QTest::newRow("150 characters") << QString(150, QLatin1Char('x')) << QList<int> { 70, 70, 11 };
    // Exactly full with its newline, and no empty message may follow.
    QTest::newRow("69 characters fill one message") << QString(69, QLatin1Char('y')) << QList<int> { 70 };
    // Sending stops at the zero, so neither "cd" nor the newline goes out.
    QTest::newRow("cut at a zero") << QStringLiteral("ab") + QChar(0) + QStringLiteral("cd") << QList<int> { 2 };
}

void tst_MAVLinkConsoleController::sendsCommandsInPieces()
{
    QFETCH(QString, command);
    QFETCH(QList<int>, counts);
    TestVehicle testVehicle;
    // Declared after the test vehicle and so destroyed before it: the links never outlast the
    // vehicle they talk to.
    VehicleTest::Links links;
    Vehicle* const vehicle = LogDownloadTest::connectActiveVehicle(testVehicle, links);
    QVERIFY(vehicle);
    // Only the sending side is looked at here, so the shell is kept from answering.
    testVehicle.shell().setEnabled(false);
    {
        // The inner block destroys the console while the vehicle and its links still exist, since
        // its destructor sends a message too.
        MAVLinkConsoleController console;
        console.sendCommand(command);
        // The messages cross a real link, so their arrival has to be waited for.
        QTRY_COMPARE(sentControls(testVehicle).count(), counts.count());
        const QList<SentControl> sent = sentControls(testVehicle);
        QByteArray joined;
        for (int i = 0; i < sent.count(); i++) {
            QCOMPARE(sent[i].count, counts[i]);
            QCOMPARE(sent[i].device, uint8_t(10));
            QCOMPARE(sent[i].flags, uint8_t(22));
            QCOMPARE(sent[i].targetSystem, uint8_t(vehicle->id()));
            QCOMPARE(sent[i].targetComponent, uint8_t(vehicle->defaultComponentId()));
            QCOMPARE(sent[i].senderComponent, uint8_t(190));
            // The unused rest of the payload must be zeros, 67 of them after the three bytes of
            // "ls".
            QCOMPARE(sent[i].data.mid(sent[i].count), QByteArray(70 - sent[i].count, '\0'));
            joined += sent[i].data.left(sent[i].count);
        }
        const QByteArray expected = (command + QLatin1Char('\n')).toLocal8Bit();
        // Builds the expectation with the same cut at the first zero: "ab", zero, "cd" and newline
        // become "ab". Without a zero the newline stays in.
        QCOMPARE(joined, expected.left(expected.indexOf('\0') >= 0 ? expected.indexOf('\0') : expected.size()));
        testVehicle.clearReceived();
    }
}

// Destroying the console sends a single SERIAL_CONTROL with no data and no flags, and the shell
// counts it as a release. It is sent even though no command was ever given.
void tst_MAVLinkConsoleController::releasesTheShellWhenDestroyed()
{
    TestVehicle testVehicle;
    VehicleTest::Links links;
    QVERIFY(LogDownloadTest::connectActiveVehicle(testVehicle, links));
    auto console = std::make_unique<MAVLinkConsoleController>();
    // Nothing goes before the first command.
    QTest::qWait(50);
    QCOMPARE(sentControls(testVehicle).count(), 0);
    console.reset();
    QTRY_COMPARE(testVehicle.shell().releases(), 1);
    const QList<SentControl> sent = sentControls(testVehicle);
    QCOMPARE(sent.count(), 1);
    QCOMPARE(sent[0].count, uint8_t(0));
    QCOMPARE(sent[0].flags, uint8_t(0));
    QCOMPARE(sent[0].device, uint8_t(10));
}

void tst_MAVLinkConsoleController::showsShellOutputSplitAcrossMessages()
{
    TestVehicle testVehicle;
    VehicleTest::Links links;
    QVERIFY(LogDownloadTest::connectActiveVehicle(testVehicle, links));
    // Cuts the output into pieces of three bytes, so "abcdef" needs at least two messages and its
    // row has to be put together from them.
    testVehicle.shell().setChunkSize(3);
    // Without prompt and echo, the rows hold nothing but the output of the commands.
    testVehicle.shell().setPrompt(QByteArray());
    testVehicle.shell().setEcho(false);
    MAVLinkConsoleController console;
    console.sendCommand(QStringLiteral("echo abcdef"));
    QTRY_COMPARE(console.stringList(), (QStringList { QStringLiteral("abcdef"), QString() }));
    QCOMPARE(testVehicle.shell().commands(), QStringList { QStringLiteral("echo abcdef") });
    console.sendCommand(QStringLiteral("warn hot"));
    // The warning fills the row left open by the first command and its newline opens a third, so a
    // count of 3 means that the whole line has arrived.
    QTRY_COMPARE(console.rowCount(), 3);
    QCOMPARE(console.text(),
        QStringLiteral("abcdef<br><font color=\"%1\">WARN</font>&nbsp;&nbsp;[shell]&nbsp;hot<br>")
            .arg(colorName("colorOrange")));
}

void tst_MAVLinkConsoleController::saysWhenTheShellDoesNotAnswer_data()
{
    QTest::addColumn<bool>("answers");
    QTest::addColumn<QStringList>("rows"); // once the wait has passed
    // The notice closes its own row, which leaves an open one for whatever comes later.
    QTest::newRow("silent shell") << false << QStringList { QStringLiteral("The vehicle did not answer."), QString() };
    QTest::newRow("answering shell") << true << QStringList { QStringLiteral("ok"), QString() };
}

// A command the shell never answers ends with a word on it, on a row of its own; an answer that
// comes late goes after it.
void tst_MAVLinkConsoleController::saysWhenTheShellDoesNotAnswer()
{
    QFETCH(bool, answers);
    QFETCH(QStringList, rows);
    TestVehicle testVehicle;
    VehicleTest::Links links;
    QVERIFY(LogDownloadTest::connectActiveVehicle(testVehicle, links));
    testVehicle.shell().setEnabled(answers);
    testVehicle.shell().setScript([](const QString&) { return QByteArray("ok\n"); });
    testVehicle.shell().setPrompt(QByteArray());
    testVehicle.shell().setEcho(false);
    MAVLinkConsoleController console;
    // A short wait, set before the command is sent, keeps the silent case quick.
    console.setAnswerWaitMsecs(200);
    QSignalSpy changes(&console, &QAbstractItemModel::dataChanged);
    console.sendCommand(QStringLiteral("ver all"));
    QTRY_COMPARE(sentControls(testVehicle).count(), 1);
    QTRY_COMPARE(console.stringList(), rows);
    // Nothing more once the wait has long passed.
    changes.clear();
    // wait() returns false when no signal comes. 600 ms is three times the answer wait, long
    // enough for a second notice, or one after a proper answer, to show.
    QVERIFY(!changes.wait(600));
    QCOMPARE(console.stringList(), rows);
    if (!answers) {
        // Goes into the row left open under the notice and does not replace it.
        testVehicle.shell().sendOutput("late\n");
        QTRY_COMPARE(console.stringList(),
            (QStringList { QStringLiteral("The vehicle did not answer."), QStringLiteral("late"), QString() }));
    }
}

void tst_MAVLinkConsoleController::ignoresOtherDevicesAndOversizedData()
{
    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = LogDownloadTest::connectActiveVehicle(testVehicle, links);
    QVERIFY(vehicle);
    MAVLinkConsoleController console;
    QSignalSpy controls(vehicle, &Vehicle::mavlinkSerialControl);
    // Has to be set up before the message arrives; the test also fails if this warning never
    // comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Invalid count for SERIAL_CONTROL, discarding. 71"));
    // A count of 71 is more than the 70 data bytes of the message, so the vehicle drops it without
    // emitting its signal.
    testVehicle.shell().sendRaw(10, 71, QByteArray(70, 'z'));
    // A valid message for another device: the vehicle does emit it, and the console has to leave
    // it out.
    testVehicle.shell().sendRaw(7, 5, "other");
    testVehicle.shell().sendRaw(10, 3, "ok\n");
    // Two signals for three messages. Waiting for both makes sure that the one for device 7 was
    // delivered before the rows are compared.
    QTRY_COMPARE(controls.count(), 2);
    QTRY_COMPARE(console.stringList(), (QStringList { QStringLiteral("ok"), QString() }));
}

void tst_MAVLinkConsoleController::vehicleLeavingKeepsTheScreen()
{
    TestVehicle testVehicle;
    // Held by pointer so that the connection can be taken down in the middle of the test.
    auto links = std::make_unique<VehicleTest::Links>();
    QVERIFY(LogDownloadTest::connectActiveVehicle(testVehicle, *links));
    auto console = std::make_unique<MAVLinkConsoleController>();
    testVehicle.shell().sendOutput("still here\n");
    QTRY_COMPARE(console->rowCount(), 2);
    links.reset();
    QCOMPARE(console->stringList().first(), QStringLiteral("still here"));
    // From here on any warning fails the test: with its vehicle gone, the console must be
    // destroyed without the "Internal error" that a command without a vehicle logs.
    QTest::failOnWarning(QRegularExpression(".*"));
    console.reset();
}

void tst_MAVLinkConsoleController::changeOfVehicleEmptiesTheScreen()
{
    TestVehicle first;
    VehicleTest::Links links;
    Vehicle* const firstVehicle = LogDownloadTest::connectActiveVehicle(first, links);
    QVERIFY(firstVehicle);
    MAVLinkConsoleController console;
    console.sendCommand(QStringLiteral("echo one"));
    QTRY_VERIFY(console.stringList().contains(QStringLiteral("one")));

    TestVehicle second;
    // Set before linking, as a different system id is what makes this a second vehicle.
    second.setSystemId(2);
    Vehicle* const secondVehicle = VehicleTest::linkVehicle(second, links);
    QVERIFY(secondVehicle);
    MultiVehicleManager::instance()->setActiveVehicle(secondVehicle);
    QTRY_COMPARE(console.rowCount(), 0);
    // The history belongs to the console and not to the vehicle, so it survives the change.
    QCOMPARE(console.history(), QStringList { QStringLiteral("echo one") });

    // The vehicle no longer active is not heard.
    QSignalSpy firstOutput(firstVehicle, &Vehicle::mavlinkSerialControl);
    first.shell().sendOutput("old\n");
    // Waits until the old vehicle has really emitted its output. Otherwise the missing "old" row
    // could just mean that the message was still on its way.
    QVERIFY(firstOutput.wait(2000));
    second.shell().sendOutput("new\n");
    QTRY_COMPARE(console.stringList(), (QStringList { QStringLiteral("new"), QString() }));
}

void tst_MAVLinkConsoleController::keepsHistoryWithoutRepeats()
{
    MAVLinkConsoleController console;
    // With no vehicle each command logs this warning but still enters the history. One call covers
    // one message, so it is repeated before each command.
    QTest::ignoreMessage(QtWarningMsg, "Internal error");
    console.sendCommand(QStringLiteral("ls"));
    QTest::ignoreMessage(QtWarningMsg, "Internal error");
    console.sendCommand(QStringLiteral("ls"));
    QCOMPARE(console.history(), QStringList { QStringLiteral("ls") });
    // With "ls" this makes 101 entries. The limit of 100 pushes out the oldest, so the list starts
    // at "cmd 0".
    for (int i = 0; i < 100; i++) {
        QTest::ignoreMessage(QtWarningMsg, "Internal error");
        console.sendCommand(QStringLiteral("cmd %1").arg(i));
    }
    QCOMPARE(console.history().count(), 100);
    QCOMPARE(console.history().first(), QStringLiteral("cmd 0"));
    QCOMPARE(console.history().last(), QStringLiteral("cmd 99"));
}

// After a command the position is just past the newest entry. Up and down return the neighbouring
// entry; where there is none, the text passed in comes back, so typed input is not lost. The one
// exception is the step down from the newest entry, which gives an empty line.
void tst_MAVLinkConsoleController::browsesHistory()
{
    MAVLinkConsoleController console;
    QCOMPARE(console.historyUp(QStringLiteral("typed")), QStringLiteral("typed"));
    QTest::ignoreMessage(QtWarningMsg, "Internal error");
    console.sendCommand(QStringLiteral("first"));
    QTest::ignoreMessage(QtWarningMsg, "Internal error");
    console.sendCommand(QStringLiteral("second"));
    QCOMPARE(console.historyDown(QStringLiteral("typed")), QStringLiteral("typed"));
    QCOMPARE(console.historyUp(QStringLiteral("typed")), QStringLiteral("second"));
    QCOMPARE(console.historyUp(QStringLiteral("x")), QStringLiteral("first"));
    // Already at the oldest entry: the argument comes back and the position stays, as the next
    // step down gives "second".
    QCOMPARE(console.historyUp(QStringLiteral("x")), QStringLiteral("x"));
    QCOMPARE(console.historyDown(QStringLiteral("x")), QStringLiteral("second"));
    // Leaves the history. The "typed" passed in when browsing began was not kept, so the line is
    // empty.
    QCOMPARE(console.historyDown(QStringLiteral("x")), QString());
    QCOMPARE(console.historyDown(QStringLiteral("typed")), QStringLiteral("typed"));
}

void tst_MAVLinkConsoleController::pastesCompleteLinesAsCommands()
{
    TestVehicle testVehicle;
    VehicleTest::Links links;
    QVERIFY(LogDownloadTest::connectActiveVehicle(testVehicle, links));
    MAVLinkConsoleController console;
    QGuiApplication::clipboard()->setText(QStringLiteral("one\ntwo\nthr"));
    // The typed text goes in front of the first pasted line only, so "echo one" and "two" are
    // sent. "thr" has no newline and comes back as the new input line.
    QCOMPARE(console.handleClipboard(QStringLiteral("echo ")), QStringLiteral("thr"));
    QCOMPARE(console.history(), (QStringList { QStringLiteral("echo one"), QStringLiteral("two") }));
    QTRY_COMPARE(testVehicle.shell().commands(), (QStringList { QStringLiteral("echo one"), QStringLiteral("two") }));
    QGuiApplication::clipboard()->setText(QStringLiteral("plain"));
    // Without a newline nothing is sent; the text is just joined to the input.
    QCOMPARE(console.handleClipboard(QStringLiteral("a ")), QStringLiteral("a plain"));
}

void tst_MAVLinkConsoleController::colorsWarningAndErrorRows_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QString>("html");
    const QString orange = colorName("colorOrange");
    const QString red = colorName("colorRed");
    QTest::newRow("warning") << QByteArray("WARN x")
                             << QStringLiteral("<font color=\"%1\">WARN</font>&nbsp;x").arg(orange);
    // A tab becomes four spaces wherever it stands. Moving to the next multiple of eight would
    // give three here, after the five letters of ERROR.
    QTest::newRow("error") << QByteArray("ERROR\ty")
                           << QStringLiteral("<font color=\"%1\">ERROR</font>&nbsp;&nbsp;&nbsp;&nbsp;y").arg(red);
    QTest::newRow("lower case") << QByteArray("warn x") << QStringLiteral("warn&nbsp;x");
    QTest::newRow("not at the start") << QByteArray(" ERROR") << QStringLiteral("&nbsp;ERROR");
    QTest::newRow("markup escaped") << QByteArray("<b>&\"</b>") << QStringLiteral("&lt;b&gt;&amp;&quot;&lt;/b&gt;");
    // No space is needed after the word. The rest of the row is escaped on its own, so the font
    // tag stays real markup.
    QTest::newRow("markup after a warning")
        << QByteArray("WARN<i>") << QStringLiteral("<font color=\"%1\">WARN</font>&lt;i&gt;").arg(orange);
}

void tst_MAVLinkConsoleController::colorsWarningAndErrorRows()
{
    QFETCH(QByteArray, output);
    QFETCH(QString, html);
    MAVLinkConsoleController console;
    receive(console, output);
    QCOMPARE(console.text(), html);
    QVERIFY(QRegularExpression(QStringLiteral("^#[0-9a-f]{6}$")).match(colorName("colorRed")).hasMatch());
}

// The screen keeps 500 rows, and the home row is held as a position that must move up with each
// row dropped from the top.
void tst_MAVLinkConsoleController::dropsOldestRowsAndMovesHome()
{
    MAVLinkConsoleController console;
    QByteArray lines;
    for (int i = 0; i < 10; i++) {
        lines += "row " + QByteArray::number(i) + '\n';
    }
    // Ten finished rows leave the cursor on the empty row 10, and the first ESC[H makes that row
    // home.
    receive(console, lines + "\x1b[H");
    lines.clear();
    for (int i = 10; i < 505; i++) {
        lines += "row " + QByteArray::number(i) + '\n';
    }
    receive(console, lines);
    QCOMPARE(console.rowCount(), 500);
    // Rows 0 to 504 and the open one make 506, so the six oldest are dropped.
    QCOMPARE(console.stringList().first(), QStringLiteral("row 6"));
    // The home row was row 10, now the fifth row from the top.
    receive(console, "\x1b[Hhom");
    // Home has moved from 10 to 10 - 6 = 4. Writing there replaces characters one by one, so "hom"
    // covers "row" and " 10" stays.
    QCOMPARE(console.stringList().at(4), QStringLiteral("hom 10"));

    // A home row that falls off the top is forgotten: the next ESC[H sets it anew.
    lines.clear();
    // Written from the home row at 4, the first 496 lines fill rows 4 to 499. Five newlines at the
    // bottom then drop five rows, one more than the four above home.
    for (int i = 0; i < 500; i++) {
        lines += "more\n";
    }
    receive(console, lines);
    receive(console, "\x1b[Hmark\n\x1b[H");
    QCOMPARE(console.rowCount(), 500);
    // Home was set on the last row, so "mark" was written there and its newline moved it up to
    // 498. A stale home would have put it near the top.
    QCOMPARE(console.stringList().at(498), QStringLiteral("mark"));
    QCOMPARE(console.stringList().at(499), QString());
}

void tst_MAVLinkConsoleController::homeAndClearScreen()
{
    MAVLinkConsoleController console;
    // The first ESC[H sets home on the row below "before"; it does not move to the top of the
    // screen.
    receive(console, "before\n\x1b[Hone\ntwo\nthree\n");
    // Back home, clear from there on, and write again.
    receive(console, "\x1b[H\x1b[2Jnew\n");
    QCOMPARE(console.stringList(),
        (QStringList { QStringLiteral("before"), QStringLiteral("new"), QString(), QString(), QString() }));
    // Without a home row the clear does nothing.
    MAVLinkConsoleController other;
    receive(other, "keep\n\x1b[2J");
    QCOMPARE(other.stringList(), (QStringList { QStringLiteral("keep"), QString() }));
}

void tst_MAVLinkConsoleController::passesUnknownEscapesThrough_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QStringList>("rows");
    // Just the ESC byte is lost; the characters after it are shown as text.
    QTest::newRow("ESC without [") << QByteArray("a\x1bXb\nnext\n")
                                   << QStringList { QStringLiteral("aXb"), QStringLiteral("next"), QString() };
    QTest::newRow("unknown sequence") << QByteArray("\x1b[31mred\nnext\n")
                                      << QStringList { QStringLiteral("[31mred"), QStringLiteral("next"), QString() };
    QTest::newRow("ESC ends a line") << QByteArray("tail\x1b\nnext\n")
                                     << QStringList { QStringLiteral("tail"), QStringLiteral("next"), QString() };
    // The newline shows that the sequence will not be completed, so its start is shown and the
    // line ends as usual.
    QTest::newRow("ESC [ 2 ends a line") << QByteArray("x\x1b[2\nnext\n")
                                         << QStringList { QStringLiteral("x[2"), QStringLiteral("next"), QString() };
}

// The "next" row in each case shows that a broken sequence does not hold back the output after it.
void tst_MAVLinkConsoleController::passesUnknownEscapesThrough()
{
    QFETCH(QByteArray, output);
    QFETCH(QStringList, rows);
    MAVLinkConsoleController console;
    receive(console, output);
    QCOMPARE(console.stringList(), rows);
}

void tst_MAVLinkConsoleController::waitsForCutEscapeSequence()
{
    MAVLinkConsoleController console;
    receive(console, "ab\x1b[");
    // The output ends inside a sequence, so all of it is held back, even the "ab" in front.
    QCOMPARE(console.rowCount(), 0);
    receive(console, "Hcd\n");
    // The H completes the sequence, and "cd" goes on behind "ab" because the first ESC[H only
    // marks the row.
    QCOMPARE(console.stringList(), (QStringList { QStringLiteral("abcd"), QString() }));
    receive(console, "x\x1b[2");
    // Still the finished row and the open one: the cut sequence has added nothing.
    QCOMPARE(console.rowCount(), 2);
    receive(console, "Jy\n");
    QCOMPARE(console.stringList().at(1), QStringLiteral("xy"));
}

void tst_MAVLinkConsoleController::erasesToEndOfLine()
{
    MAVLinkConsoleController console;
    receive(console, "abcdef");
    receive(console, "\x1b[H");
    // The first ESC[H marks the row as home, and this one goes back to its start.
    receive(console, "\x1b[H");
    // "XY" covers "ab", and ESC[K removes the "cdef" that would otherwise remain behind it.
    receive(console, "XY\x1b[K\n");
    QCOMPARE(console.stringList(), (QStringList { QStringLiteral("XY"), QString() }));
}

// Also creates the application object that the clipboard test depends on.
QTEST_MAIN(tst_MAVLinkConsoleController)
#include "tst_MAVLinkConsoleController.moc"
