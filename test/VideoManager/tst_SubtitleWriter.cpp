// The ".ass" track beside a recording: its file name, the header byte for byte, the three columns
// of telemetry with the date line, the interval times, and a leftover file of the same name.

#include "Fact.h"
#include "FactMetaData.h"
#include "SubtitleWriter.h"

#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>

#include <memory>
#include <vector>

namespace {

// Checks the writer at two levels. The static functions are called directly with fixed input and
// compared as text, while the capture tests run a real writer into a temporary folder and read the
// file back from disk. Those use a very short tick interval and poll until enough Dialogue lines
// have arrived. The header text below is shared: it is compared whole, and its size is also the
// offset at which the first event line is expected.
const QByteArray expectedHeader = "[Script Info]\n"
                                  "Title: Korvane Subtitle Telemetry file\n"
                                  "ScriptType: v4.00+\n"
                                  "WrapStyle: 0\n"
                                  "ScaledBorderAndShadow: yes\n"
                                  "YCbCr Matrix: TV.601\n"
                                  "PlayResX: 1920\n"
                                  "PlayResY: 1080\n"
                                  "\n"
                                  "[V4+ Styles]\n"
                                  "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, "
                                  "BackColour, Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, "
                                  "BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, MarginV, Encoding\n"
                                  "Style: Default,Monospace,30,&H00FFFFFF,&H000000FF,&H00000000,&H00000000,0,0,0,0,"
                                  "100,100,0,0,1,2,2,1,10,10,10,1\n"
                                  "\n"
                                  "[Events]\n"
                                  "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n";

// A missing or unreadable file reads as empty, so a polling test counts zero lines and tries again
// instead of failing.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class tst_SubtitleWriter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // These three calls keep the run away from the user's own folders and settings. They must
        // come before any QSettings object is created, since setPath does not affect existing
        // ones.
        QStandardPaths::setTestModeEnabled(true);
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, _settings.path());
    }

    void init()
    {
        QVERIFY(_dir.isValid());
        // Qt drops this pattern when a test function ends, so it is set again here. Any warning
        // not announced with ignoreMessage then fails the test.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    }

    void subtitleFileName_data()
    {
        QTest::addColumn<QString>("video");
        QTest::addColumn<QString>("subtitles");
        QTest::newRow("mkv") << QStringLiteral("/videos/flight.mkv") << QStringLiteral("/videos/flight.ass");
        // Only the text after the last dot is replaced, so "flight.part" survives.
        QTest::newRow("two extensions") << QStringLiteral("/videos/flight.part.mkv")
                                        << QStringLiteral("/videos/flight.part.ass");
        QTest::newRow("thermal mp4") << QStringLiteral("/v/2025-03-03_14.05.09.2.mp4")
                                     << QStringLiteral("/v/2025-03-03_14.05.09.2.ass");
    }

    void subtitleFileName()
    {
        QFETCH(QString, video);
        QFETCH(QString, subtitles);
        QCOMPARE(SubtitleWriter::subtitleFileName(video), subtitles);
    }

    // Seven facts make columns of three, three and one; four facts leave the third column empty.
    void columns_data()
    {
        QTest::addColumn<int>("factCount");
        QTest::addColumn<QStringList>("columnNames");
        QTest::newRow("seven") << 7
                               << QStringList { QStringLiteral("F1:\\NF2:\\NF3:"), QStringLiteral("F4:\\NF5:\\NF6:"),
                                      QStringLiteral("F7:") };
        QTest::newRow("four") << 4
                              << QStringList { QStringLiteral("F1:\\NF2:"), QStringLiteral("F3:\\NF4:"), QString() };
        // With no facts the column lines are still expected, with nothing after the position tag.
        QTest::newRow("none") << 0 << QStringList { QString(), QString(), QString() };
    }

    void columns()
    {
        QFETCH(int, factCount);
        QFETCH(QStringList, columnNames);
        // This vector owns the facts and the list only borrows them. Growing the vector moves the
        // unique_ptrs, not the facts, so the pointers in the list stay valid.
        std::vector<std::unique_ptr<Fact>> facts;
        QList<Fact*> list;
        for (int i = 1; i <= factCount; ++i) {
            auto* meta = new FactMetaData(FactMetaData::valueTypeDouble, QStringLiteral("f%1").arg(i));
            meta->setShortDescription(QStringLiteral("F%1").arg(i));
            meta->setRawUnits(QStringLiteral("V"));
            meta->setDecimalPlaces(1);
            facts.push_back(std::make_unique<Fact>(0, QStringLiteral("f%1").arg(i), FactMetaData::valueTypeDouble));
            // The fact becomes the parent of its metadata and deletes it along with itself.
            meta->setParent(facts.back().get());
            facts.back()->setMetaData(meta);
            // Fact i holds i + 0.5, so with one decimal and the unit the third one reads "3.5 V".
            facts.back()->setRawValue(i + 0.5);
            list.append(facts.back().get());
        }
        const QStringList lines
            = SubtitleWriter::dialogueLines(list, QTime(0, 0), QStringLiteral("03/03/2025")).split(QLatin1Char('\n'));
        QCOMPARE(lines.count(), 8); // seven lines, each ending in a line feed
        QCOMPARE(lines.last(), QString());
        // Each pair is the x of a column's names and of its values. The names carry \an3 and end
        // at the first x; the values keep the style's alignment 1 and start at the second, leaving
        // a gap of 10. The next column lies 655 further right: 295, 950, 1605.
        const int positions[3][2] = { { 295, 305 }, { 950, 960 }, { 1605, 1615 } };
        for (int k = 0; k < 3; ++k) {
            QCOMPARE(lines.at(2 * k),
                QStringLiteral("Dialogue: 0,0:00:00.0,0:00:01.0,Default,,0,0,0,,{\\an3\\pos(%1,1075)}%2")
                    .arg(positions[k][0])
                    .arg(columnNames.at(k)));
            QVERIFY2(lines.at(2 * k + 1).startsWith(
                         QStringLiteral("Dialogue: 0,0:00:00.0,0:00:01.0,Default,,0,0,0,,{\\pos(%1,1075)}")
                             .arg(positions[k][1])),
                qPrintable(lines.at(2 * k + 1)));
        }
        if (factCount == 7) {
            // Values follow their names, so column k has its values at index 2k + 1: index 5 is
            // the third column, holding only the seventh fact.
            QVERIFY2(lines.at(5).endsWith(QStringLiteral("}7.5 V")), qPrintable(lines.at(5)));
            QVERIFY2(lines.at(1).endsWith(QStringLiteral("}1.5 V\\N2.5 V\\N3.5 V")), qPrintable(lines.at(1)));
        }
        QCOMPARE(
            lines.at(6), QStringLiteral("Dialogue: 0,0:00:00.0,0:00:01.0,Default,,0,0,0,,{\\pos(10,35)}03/03/2025"));
    }

    void headerAndTicks()
    {
        SubtitleWriter writer;
        writer.setTickInterval(5);
        // Stands in for a connected vehicle, as this test has none.
        writer.setActiveVehicleCheck([] { return true; });
        const QString video = _dir.filePath(QStringLiteral("flight.mkv"));
        writer.startCapture(video);
        QVERIFY(writer.capturing());
        const QString subtitles = _dir.filePath(QStringLiteral("flight.ass"));
        // Two ticks of seven lines, so that index 7 below, the first line of the second tick,
        // exists.
        QTRY_VERIFY(readAll(subtitles).count("Dialogue:") >= 14);
        writer.stopCapture();
        QVERIFY(!writer.capturing());

        const QByteArray content = readAll(subtitles);
        QVERIFY(content.startsWith(expectedHeader));
        const QList<QByteArray> lines = content.mid(expectedHeader.size()).split('\n');
        QVERIFY(lines.at(0).startsWith("Dialogue: 0,0:00:00.0,0:00:01.0,Default,"));
        QVERIFY(lines.at(6).startsWith("Dialogue: 0,0:00:00.0,0:00:01.0,Default,,0,0,0,,{\\pos(10,35)}"));
        // The second tick starts at one second although the timer interval is 5: written times
        // advance by a second per tick, not by the time elapsed.
        QVERIFY(lines.at(7).startsWith("Dialogue: 0,0:00:01.0,0:00:02.0,Default,"));
    }

    // Without a vehicle a tick writes nothing and the next one starts where it would have.
    void tickWithoutVehicle()
    {
        SubtitleWriter writer;
        writer.setTickInterval(5);
        int checks = 0;
        // Refuses the first check and accepts every later one, so exactly one warning is expected.
        writer.setActiveVehicleCheck([&checks] { return ++checks > 1; });
        QTest::ignoreMessage(QtWarningMsg, "Attempting to capture fact data with no active vehicle!");
        writer.startCapture(_dir.filePath(QStringLiteral("novehicle.mkv")));
        const QString subtitles = _dir.filePath(QStringLiteral("novehicle.ass"));
        QTRY_VERIFY(readAll(subtitles).count("Dialogue:") >= 7);
        writer.stopCapture();
        QVERIFY(readAll(subtitles).mid(expectedHeader.size()).startsWith("Dialogue: 0,0:00:00.0,0:00:01.0,"));
    }

    // A leftover file of the same name keeps none of its lines.
    void leftoverFileIsTruncated()
    {
        const QString subtitles = _dir.filePath(QStringLiteral("again.ass"));
        {
            // The inner scope closes the file before the writer opens it. Its 8000 bytes are far
            // longer than the header, so without truncation a tail of x would remain.
            QFile stale(subtitles);
            QVERIFY(stale.open(QIODevice::WriteOnly));
            stale.write(QByteArray(8000, 'x'));
        }
        SubtitleWriter writer;
        writer.startCapture(_dir.filePath(QStringLiteral("again.mp4")));
        // No event loop runs between start and stop, so no timed tick adds lines and the file must
        // equal the header alone.
        writer.stopCapture();
        QCOMPARE(readAll(subtitles), expectedHeader);
    }

    void unwritableFile()
    {
        SubtitleWriter writer;
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(QStringLiteral("^Unable to write subtitle data to file")));
        // The folder "missing" is never created, so the file cannot be opened and capturing must
        // stay off.
        writer.startCapture(_dir.filePath(QStringLiteral("missing/flight.mkv")));
        QVERIFY(!writer.capturing());
    }

private:
    QTemporaryDir _settings;
    // Shared by the capture tests, so each uses its own file name.
    QTemporaryDir _dir;
};

QTEST_MAIN(tst_SubtitleWriter)
#include "tst_SubtitleWriter.moc"
