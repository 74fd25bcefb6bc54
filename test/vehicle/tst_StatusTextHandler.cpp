// The status text handler on its own: chunk reassembly per component (gaps, a new sequence, the
// lone-chunk timeout), the formatted list with its component tags, counters and levels, the bound
// on the list and the error signal.

#include "StatusTextHandler.h"
#include "msgs/statustext.h"

#include <QtCore/QRegularExpression>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

namespace {

// Cycles through the lower-case alphabet from first on: letters(50, 'a') passes z once and stops
// at x, since 49 % 26 is 23. The modulo works on the distance from 'a', so first must be a
// lower-case letter; from 'n' the text wraps to a after 13 letters.
QString letters(int count, char first)
{
    QString text;
    for (int i = 0; i < count; i++) {
        text += QChar('a' + (first - 'a' + i) % 26);
    }
    return text;
}

// Packs a STATUSTEXT as if system 1 had sent it. In MAVLink an id of 0 marks a text that is
// complete in one message; another id makes it a chunk of a sequence, placed by chunkSeq. The
// default severity 6 is MAV_SEVERITY_INFO.
mavlink_message_t statusText(
    uint8_t componentId, const QByteArray& text, uint16_t id = 0, uint8_t chunkSeq = 0, uint8_t severity = 6)
{
    // The zero fill terminates a text shorter than 50 bytes. A text of exactly 50 leaves no zero
    // byte, which the chunk tests rely on, and a longer one is cut at 50 without notice.
    char buffer[50] = {};
    std::memcpy(buffer, text.constData(), size_t(std::min<qsizetype>(text.size(), 50)));
    mavlink_message_t message {};
    mavlink_pack_statustext(1, componentId, 0, &message, severity, buffer, id, chunkSeq);
    return message;
}

} // namespace

// Drives a handler from two entry points. Packed messages go through handleMessage(), and
// reassembly is observed on textMessageReceived; ready texts go straight to
// handleHTMLEscapedTextMessage(), and formatting, counters and the stored list are observed. Tests
// that need a handler build their own, because the list, the unread counts and the components
// heard so far live in it and would change later results.
class tst_StatusTextHandler : public QObject
{
    Q_OBJECT

private slots:
    void chunkReassembly_data();
    void chunkReassembly();
    void loneChunkCompletesAfterTimeout();
    void chunksOfTwoComponentsStayApart();
    void fullChunkOfMultiByteTextDoesNotEndSequence();
    void statusTextToString();
    void lineFormat();
    void componentTagsAfterSecondComponent();
    void descriptionAndLineBreaks();
    void severities_data();
    void severities();
    void countersAndReset();
    void formattedMessagesNewestFirst();
    void listIsBounded();
};

// A length of 50 leaves a sequence open and a shorter chunk ends it, so the lengths decide when a
// text is complete. Missing parts show up in the expected text as " ... ".
void tst_StatusTextHandler::chunkReassembly_data()
{
    // Each step: (component, text length, id, chunk_seq); the expected texts in order.
    QTest::addColumn<QList<QList<int>>>("steps");
    QTest::addColumn<QStringList>("expected");
    const QString a = letters(50, 'a');
    QTest::newRow("not chunked") << QList<QList<int>> { { 1, 12, 0, 0 } } << QStringList { letters(12, 'a') };
    // The letters restart at 'a' in each chunk, so the joined text is 50 + 50 + 20 = 120
    // characters with visible seams. The 20-letter chunk has a terminator and completes it.
    QTest::newRow("three chunks") << QList<QList<int>> { { 1, 50, 7, 0 }, { 1, 50, 7, 1 }, { 1, 20, 7, 2 } }
                                  << QStringList { a + letters(50, 'a') + letters(20, 'a') };
    QTest::newRow("missing middle chunk") << QList<QList<int>> { { 1, 50, 7, 0 }, { 1, 10, 7, 2 } }
                                          << QStringList { a + QStringLiteral(" ... ") + letters(10, 'a') };
    // An unchunked text from the same component flushes the open sequence first, so two texts come
    // out: the cut one with its end marked as missing, then the new one.
    QTest::newRow("new text ends a sequence") << QList<QList<int>> { { 1, 50, 7, 0 }, { 1, 12, 0, 0 } }
                                              << QStringList { a + QStringLiteral(" ... "), letters(12, 'a') };
    // Here the flush comes from id 8 replacing id 7. The five letters are short enough to complete
    // their own sequence at once.
    QTest::newRow("new sequence id ends a sequence") << QList<QList<int>> { { 1, 50, 7, 0 }, { 1, 5, 8, 0 } }
                                                     << QStringList { a + QStringLiteral(" ... "), letters(5, 'a') };
    // Chunk 2 arrives first and its text leads the result although 0 and 1 never came. Two gap
    // markers follow it, hence the double space where they meet, then the ten letters of chunk 3.
    QTest::newRow("first chunk received is stored first") << QList<QList<int>> { { 1, 50, 7, 2 },
        { 1, 10, 7, 3 } } << QStringList { a + QStringLiteral(" ...  ... ") + letters(10, 'a') };
}

void tst_StatusTextHandler::chunkReassembly()
{
    QFETCH(QList<QList<int>>, steps);
    QFETCH(QStringList, expected);
    StatusTextHandler handler;
    QSignalSpy received(&handler, &StatusTextHandler::textMessageReceived);
    for (const QList<int>& step : steps) {
        handler.handleMessage(
            statusText(uint8_t(step[0]), letters(step[1], 'a').toLatin1(), uint16_t(step[2]), uint8_t(step[3])));
    }
    // Compared without running the event loop, so each row has to complete inside handleMessage()
    // and not through the timeout. A wrong count ends the test here, before at(i) could run past
    // the recorded signals.
    QCOMPARE(received.count(), expected.count());
    for (int i = 0; i < expected.count(); i++) {
        QCOMPARE(received.at(i).at(2).toString(), expected.at(i));
        QCOMPARE(received.at(i).at(3).toString(), QString());
    }
}

// Severity 4 is sent instead of the default 6 to show that the severity of the chunk survives
// until the timer completes the text.
void tst_StatusTextHandler::loneChunkCompletesAfterTimeout()
{
    StatusTextHandler handler;
    QSignalSpy received(&handler, &StatusTextHandler::textMessageReceived);
    QElapsedTimer clock;
    clock.start();
    handler.handleMessage(statusText(1, letters(50, 'a').toLatin1(), 7, 0, 4));
    // All 50 bytes are used, so the chunk has no terminator and the handler must hold it back.
    QCOMPARE(received.count(), 0);
    QVERIFY(received.wait(3000));
    // The clock started before the chunk was handled, so it cannot read less than the real delay.
    // The 50 ms of slack allow for a timer that fires a little early, as Qt's coarse timers may.
    // The wait above sets the upper limit: chunkTimeoutMsecs has to stay below 3000.
    QVERIFY(clock.elapsed() >= StatusTextHandler::chunkTimeoutMsecs - 50);
    QCOMPARE(received.first().at(1).value<MAV_SEVERITY>(), MAV_SEVERITY_WARNING);
    QCOMPARE(received.first().at(2).toString(), letters(50, 'a') + QStringLiteral(" ... "));
}

void tst_StatusTextHandler::chunksOfTwoComponentsStayApart()
{
    StatusTextHandler handler;
    QSignalSpy received(&handler, &StatusTextHandler::textMessageReceived);
    handler.handleMessage(statusText(1, letters(50, 'a').toLatin1(), 7, 0));
    // Starting at 'n' makes this text differ from that of component 1 at every position, so
    // mixed-up chunks would show in the comparison.
    handler.handleMessage(statusText(2, letters(50, 'n').toLatin1(), 9, 0));
    // Four bytes end the sequence of component 1. The open one of component 2 must neither be
    // flushed by this nor take the text, so exactly one signal is expected.
    handler.handleMessage(statusText(1, "end1", 7, 1));
    QCOMPARE(received.count(), 1);
    QCOMPARE(received.at(0).at(0).value<MAV_COMPONENT>(), MAV_COMPONENT(1));
    QCOMPARE(received.at(0).at(2).toString(), letters(50, 'a') + QStringLiteral("end1"));
    // The one timer completes what is left of the other component.
    QVERIFY(received.wait(3000));
    QCOMPARE(received.at(1).at(0).value<MAV_COMPONENT>(), MAV_COMPONENT(2));
    QCOMPARE(received.at(1).at(2).toString(), letters(50, 'n') + QStringLiteral(" ... "));
}

// The end of a sequence has to be judged by bytes: counted in characters, this chunk is 25 long
// and would pass for a short, final one.
void tst_StatusTextHandler::fullChunkOfMultiByteTextDoesNotEndSequence()
{
    // 25 two-byte characters fill the 50 bytes: no terminator, so the sequence goes on.
    const QByteArray utf8 = QString(25, QChar(0x00e9)).toUtf8();
    QCOMPARE(utf8.size(), 50);
    // Under a one-byte encoding the 50 bytes decode to 50 characters. The expected text below
    // assumes UTF-8 decoding, so such a system skips the test and does not fail it.
    if (QString::fromLocal8Bit(utf8).size() != 25) {
        QSKIP("the local 8-bit encoding is not UTF-8");
    }
    StatusTextHandler handler;
    QSignalSpy received(&handler, &StatusTextHandler::textMessageReceived);
    handler.handleMessage(statusText(1, utf8, 3, 0));
    QCOMPARE(received.count(), 0);
    handler.handleMessage(statusText(1, "tail", 3, 1));
    QCOMPARE(received.count(), 1);
    QCOMPARE(received.first().at(2).toString(), QString(25, QChar(0x00e9)) + QStringLiteral("tail"));
}

// The second text fills the whole field without a zero byte, so the conversion has to stop at 50
// by itself and not look for a terminator.
void tst_StatusTextHandler::statusTextToString()
{
    QCOMPARE(StatusTextHandler::statusTextToString(statusText(1, "short")), QStringLiteral("short"));
    QCOMPARE(StatusTextHandler::statusTextToString(statusText(1, letters(50, 'a').toLatin1())), letters(50, 'a'));
}

void tst_StatusTextHandler::lineFormat()
{
    StatusTextHandler handler;
    QSignalSpy lines(&handler, &StatusTextHandler::newFormattedMessage);
    handler.handleHTMLEscapedTextMessage(MAV_COMPONENT(1), MAV_SEVERITY_WARNING, QStringLiteral("Low battery"), {});
    QCOMPARE(lines.count(), 1);
    // The anchors pin the whole line, so nothing may be added around it. The time varies and is
    // matched by digits alone. The space before the bracket is where a component tag would follow,
    // and with one component heard there is none.
    const QRegularExpression format(
        QStringLiteral(R"(^<font style="<#I>">\[\d\d:\d\d:\d\d\.\d\d\d \] Warning: Low battery</font><br/>$)"));
    QVERIFY2(format.match(lines.first().first().toString()).hasMatch(), qPrintable(lines.first().first().toString()));
}

// The tag depends on how many components were heard when a line is formatted. The first line from
// component 25 already carries one, and from then on component 1 gets one too, while the two
// earlier lines went out without.
void tst_StatusTextHandler::componentTagsAfterSecondComponent()
{
    StatusTextHandler handler;
    QSignalSpy lines(&handler, &StatusTextHandler::newFormattedMessage);
    handler.handleHTMLEscapedTextMessage(MAV_COMPONENT(1), MAV_SEVERITY_INFO, QStringLiteral("one"), {});
    handler.handleHTMLEscapedTextMessage(MAV_COMPONENT(1), MAV_SEVERITY_INFO, QStringLiteral("two"), {});
    handler.handleHTMLEscapedTextMessage(MAV_COMPONENT(25), MAV_SEVERITY_INFO, QStringLiteral("three"), {});
    handler.handleHTMLEscapedTextMessage(MAV_COMPONENT(1), MAV_SEVERITY_INFO, QStringLiteral("four"), {});
    QCOMPARE(lines.count(), 4);
    QVERIFY(lines.at(0).first().toString().contains(QStringLiteral(" ] Info: one")));
    QVERIFY(lines.at(1).first().toString().contains(QStringLiteral(" ] Info: two")));
    QVERIFY(lines.at(2).first().toString().contains(QStringLiteral(" COMP:25] Info: three")));
    QVERIFY(lines.at(3).first().toString().contains(QStringLiteral(" COMP:1] Info: four")));
}

void tst_StatusTextHandler::descriptionAndLineBreaks()
{
    StatusTextHandler handler;
    QSignalSpy lines(&handler, &StatusTextHandler::newFormattedMessage);
    handler.handleHTMLEscapedTextMessage(
        MAV_COMPONENT(1), MAV_SEVERITY_INFO, QStringLiteral("a\nb"), QStringLiteral("c\nd"));
    // Line feeds become <br/> in both parts, and the description follows on its own line inside
    // two small elements.
    QVERIFY(lines.first().first().toString().endsWith(
        QStringLiteral("Info: a<br/>b<br/><small><small>c<br/>d</small></small></font><br/>")));
    // The stored entry keeps the text as it was passed in; the line feed is replaced in the
    // formatted line, not here.
    QCOMPARE(handler.messages().back().text, QStringLiteral("a\nb"));
}

// Three groups: 0 to 3 are errors with type 3 and an error signal, 4 and 5 give type 2, and 6 and
// 7 give type 1. An out-of-range value is treated like the last group, but with an empty name.
void tst_StatusTextHandler::severities_data()
{
    QTest::addColumn<int>("severity");
    QTest::addColumn<QString>("marker");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("error");
    QTest::newRow("emergency") << 0 << "<#E>"
                               << "EMERGENCY" << 3 << true;
    QTest::newRow("alert") << 1 << "<#E>"
                           << "ALERT" << 3 << true;
    QTest::newRow("critical") << 2 << "<#E>"
                              << "Critical" << 3 << true;
    QTest::newRow("error") << 3 << "<#E>"
                           << "Error" << 3 << true;
    QTest::newRow("warning") << 4 << "<#I>"
                             << "Warning" << 2 << false;
    QTest::newRow("notice") << 5 << "<#I>"
                            << "Notice" << 2 << false;
    QTest::newRow("info") << 6 << "<#N>"
                          << "Info" << 1 << false;
    QTest::newRow("debug") << 7 << "<#N>"
                           << "Debug" << 1 << false;
    QTest::newRow("invalid") << 9 << "<#N>"
                             << "" << 1 << false;
}

void tst_StatusTextHandler::severities()
{
    QFETCH(int, severity);
    QFETCH(QString, marker);
    QFETCH(QString, name);
    QFETCH(int, type);
    QFETCH(bool, error);
    StatusTextHandler handler;
    QSignalSpy lines(&handler, &StatusTextHandler::newFormattedMessage);
    QSignalSpy errors(&handler, &StatusTextHandler::newErrorMessage);
    // The expected warning must be announced before the call that logs it. If it never comes,
    // QtTest fails the row, so this also proves that the warning is given.
    if (severity > 7) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Invalid MAV_SEVERITY")));
    }
    handler.handleHTMLEscapedTextMessage(MAV_COMPONENT(1), MAV_SEVERITY(severity), QStringLiteral("text"), {});
    const QString line = lines.first().first().toString();
    QVERIFY(line.startsWith(QStringLiteral("<font style=\"%1\">").arg(marker)));
    // For severity 9 the name is empty and the line is expected to contain "] : text".
    QVERIFY2(line.contains(QStringLiteral("] %1: text").arg(name)), qPrintable(line));
    QCOMPARE(int(handler.messageType()), type);
    QCOMPARE(errors.count(), error ? 1 : 0);
    if (error) {
        // The error signal carries the text as passed in, without time, tag or markup.
        QCOMPARE(errors.first().first().toString(), QStringLiteral("text"));
        QCOMPARE(handler.errorCountTotal(), 1u);
    }
}

void tst_StatusTextHandler::countersAndReset()
{
    StatusTextHandler handler;
    QSignalSpy count(&handler, &StatusTextHandler::messageCountChanged);
    QSignalSpy type(&handler, &StatusTextHandler::messageTypeChanged);
    handler.handleHTMLEscapedTextMessage(MAV_COMPONENT(1), MAV_SEVERITY_WARNING, QStringLiteral("w"), {});
    handler.handleHTMLEscapedTextMessage(MAV_COMPONENT(1), MAV_SEVERITY_INFO, QStringLiteral("i"), {});
    // The level is that of the latest line, not the highest unread one.
    QCOMPARE(handler.messageType(), StatusTextHandler::MessageNormal);
    QCOMPARE(handler.messageCount(), 2u);
    QCOMPARE(count.count(), 2);
    // The type went from none to warning and from there to normal, so both lines changed it.
    QCOMPARE(type.count(), 2);

    // No error is unread, so the count stays at 2. The level is worked out anew from what is
    // unread, and the warning among it lifts the level from normal back to warning.
    handler.resetErrorLevelMessages();
    QCOMPARE(handler.messageCount(), 2u);
    QCOMPARE(handler.messageType(), StatusTextHandler::MessageWarning);

    handler.handleHTMLEscapedTextMessage(MAV_COMPONENT(1), MAV_SEVERITY_ERROR, QStringLiteral("e"), {});
    QCOMPARE(handler.messageCount(), 3u);
    // Takes the one unread error off the count, 3 - 1 = 2, while errorCountTotal keeps it.
    handler.resetErrorLevelMessages();
    QCOMPARE(handler.messageCount(), 2u);
    QCOMPARE(handler.errorCount(), 0u);
    QCOMPARE(handler.errorCountTotal(), 1u);

    // Emptying the spy makes the count of 1 below belong to resetAllMessages() alone.
    count.clear();
    handler.resetAllMessages();
    QCOMPARE(handler.messageCount(), 0u);
    QCOMPARE(handler.messageType(), StatusTextHandler::MessageNone);
    QCOMPARE(count.count(), 1);
    // Resetting marks the messages as read but drops none: the warning, the info and the error are
    // still listed until clearMessages().
    QCOMPARE(int(handler.messages().size()), 3);

    handler.clearMessages();
    QCOMPARE(int(handler.messages().size()), 0);
    QCOMPARE(handler.formattedMessages(), QString());
}

void tst_StatusTextHandler::formattedMessagesNewestFirst()
{
    StatusTextHandler handler;
    QStringList lines;
    connect(&handler, &StatusTextHandler::newFormattedMessage, this, [&lines](const QString& line) { lines << line; });
    for (const char* text : { "A", "B", "C" }) {
        handler.handleHTMLEscapedTextMessage(MAV_COMPONENT(1), MAV_SEVERITY_INFO, QLatin1String(text), {});
    }
    // The lines are joined without a separator, because each one already ends in <br/>.
    QCOMPARE(handler.formattedMessages(), lines[2] + lines[1] + lines[0]);
}

void tst_StatusTextHandler::listIsBounded()
{
    StatusTextHandler handler;
    QString newest;
    connect(&handler, &StatusTextHandler::newFormattedMessage, this, [&newest](const QString& line) { newest = line; });
    // Five more than fit: texts 0 to 4 are dropped from the front, so the oldest one kept is "5"
    // and the newest is total - 1.
    const int total = StatusTextHandler::maxMessages + 5;
    QString lastKept;
    for (int i = 0; i < total; i++) {
        handler.handleHTMLEscapedTextMessage(MAV_COMPONENT(1), MAV_SEVERITY_INFO, QString::number(i), {});
    }
    QCOMPARE(int(handler.messages().size()), StatusTextHandler::maxMessages);
    QCOMPARE(handler.messages().front().text, QString::number(5));
    QCOMPARE(handler.messages().back().text, QString::number(total - 1));
    // The list runs from oldest to newest and the joined text the other way round, so the newest
    // line opens it and the front entry closes it.
    QVERIFY(handler.formattedMessages().startsWith(newest));
    QVERIFY(handler.formattedMessages().endsWith(handler.messages().front().formattedText));
    // Each line has one opening font tag, and the closing tag does not match "<font", so this
    // counts lines.
    QCOMPARE(handler.formattedMessages().count(QStringLiteral("<font")), StatusTextHandler::maxMessages);
    // The unread counters go on counting what arrived.
    QCOMPARE(handler.messageCount(), uint32_t(total));
}

// Creates a QCoreApplication without a GUI; its event loop is what the timeout tests wait on. The
// moc include below is needed because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(tst_StatusTextHandler)
#include "tst_StatusTextHandler.moc"
