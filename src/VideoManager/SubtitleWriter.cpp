/*
 * Writes an ASS subtitle file while a recording runs. startCapture collects the telemetry bar's
 * facts, empties the file, writes the header and starts the timer. Each tick then turns the facts
 * that still exist into Dialogue lines, appends them and moves _startTime on by one interval,
 * until stopCapture stops the timer and closes the file. A change of the active vehicle during a
 * capture rebuilds the fact list without touching the file or the subtitle clock.
 */
#include "SubtitleWriter.h"

#include "Fact.h"
#include "FactValueGrid.h"
#include "InstrumentValueData.h"
#include "KVXLoggingCategory.h"
#include "MultiVehicleManager.h"
#include "QmlObjectListModel.h"
#include "Vehicle.h"

#include <QtCore/QDateTime>
#include <QtCore/QFileInfo>
#include <QtCore/QLocale>
#include <QtCore/QTextStream>

#include <cmath>
#include <memory>

KVX_LOGGING_CATEGORY(SubtitleWriterLog, "kvx.videomanager.subtitlewriter")

namespace {

// How long each line stays on screen and how far the subtitle clock moves per tick. The timer's
// own period is _tickIntervalMs, so the two can differ.
constexpr int intervalMs = 1000;

// PlayResX and PlayResY set the coordinate space for the positions in dialogueLines. The style's
// alignment of 1 anchors text at its bottom left corner, which the value and date lines rely on;
// the name lines override it.
const char* const header = "[Script Info]\n"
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
                           "Style: Default,Monospace,30,&H00FFFFFF,&H000000FF,&H00000000,&H00000000,0,0,0,0,100,"
                           "100,0,0,1,2,2,1,10,10,10,1\n"
                           "\n"
                           "[Events]\n"
                           "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n";

// "H:mm:ss.zzz" cut to tenths of a second.
QString assTime(const QTime& time)
{
    // 1.5 seconds reads "0:00:01.500" here and "0:00:01.5" after the cut.
    QString text = time.toString(QStringLiteral("H:mm:ss.zzz"));
    text.chop(2);
    return text;
}

} // namespace

SubtitleWriter::SubtitleWriter(QObject* parent)
    : QObject(parent)
    , _timer(this)
{
    connect(&_timer, &QTimer::timeout, this, &SubtitleWriter::_captureTelemetry);
}

QString SubtitleWriter::subtitleFileName(const QString& videoFile)
{
    const QFileInfo info(videoFile);
    return QStringLiteral("%1/%2.ass").arg(info.path(), info.completeBaseName());
}

void SubtitleWriter::_gatherFacts()
{
    // A vehicle change calls this again in mid-recording, and the previous vehicle's facts must
    // not stay in the list.
    _facts.clear();
    // The telemetry bar's layout, read from the settings by a grid that is never shown.
    auto grid = std::make_unique<FactValueGrid>();
    grid->setUserSettingsGroup(QStringLiteral("TelemetryBarUserSettings"));
    grid->setDefaultSettingsGroup(QStringLiteral("TelemetryBarDefaultSettings"));
    grid->_readSettings();
    QmlObjectListModel* const columns = grid->columns();
    for (int c = 0; columns && c < columns->count(); ++c) {
        auto* const column = qobject_cast<QmlObjectListModel*>(columns->get(c));
        for (int r = 0; column && r < column->count(); ++r) {
            auto* const cell = qobject_cast<InstrumentValueData*>(column->get(r));
            if (cell && cell->fact()) {
                // A cell without a fact takes no place in the columns. The grid and its cells go
                // when this method returns; only the pointers to the facts are kept.
                _facts.append(cell->fact());
            }
        }
    }
}

void SubtitleWriter::startCapture(const QString& videoFile)
{
    // Ends a capture that is still running: the file must be closed before it gets a new name, and
    // the old vehicle connection would otherwise be doubled.
    stopCapture();
    _gatherFacts();
    // Another vehicle taking over (the active one removed, say) brings its own facts.
    if (MultiVehicleManager* const vehicles = MultiVehicleManager::instance()) {
        _activeVehicleConnection = connect(
            vehicles, &MultiVehicleManager::activeVehicleChanged, this, &SubtitleWriter::_activeVehicleChanged);
    }
    // A default QTime is invalid and stays so under addMSecs, so the clock needs a real midnight
    // to count from.
    _startTime = QTime(0, 0);
    _file.setFileName(subtitleFileName(videoFile));
    // Truncated: a leftover file of the same name must not keep lines beyond the new ones.
    if (!_file.open(QIODevice::ReadWrite | QIODevice::Truncate | QIODevice::Text)) {
        qCWarning(SubtitleWriterLog) << "Unable to write subtitle data to file" << _file.fileName();
        return;
    }
    QTextStream stream(&_file);
    stream << header;
    stream.flush();
    // Reached only with an open file and a written header; after a failed open the timer stays
    // idle and no tick comes.
    _timer.start(_tickIntervalMs);
}

void SubtitleWriter::_activeVehicleChanged()
{
    if (_timer.isActive()) {
        _gatherFacts();
    }
}

void SubtitleWriter::stopCapture()
{
    // Each step also works when no capture is running, so startCapture can call this without
    // asking first.
    disconnect(_activeVehicleConnection);
    _timer.stop();
    if (_file.isOpen()) {
        _file.close();
    }
}

QString SubtitleWriter::dialogueLines(const QList<Fact*>& facts, const QTime& start, const QString& date)
{
    QStringList names;
    QStringList values;
    for (Fact* fact : facts) {
        values.append(QStringLiteral("%2 %3").arg(fact->cookedValueString(), fact->cookedUnits()));
        names.append(QStringLiteral("%1:").arg(fact->shortDescription()));
    }
    const QString from = assTime(start);
    const QString to = assTime(start.addMSecs(intervalMs));
    // Rounded up so that three columns hold all the facts: 7 facts give 3 per column, split 3, 3
    // and 1; 4 give 2, split 2, 2 and 0.
    const int perColumn = int(std::ceil(float(facts.count()) / 3.0f));
    QString lines;
    for (int k = 0; k < 3; ++k) {
        // The columns meet at x = 305, 960 and 1615. Names end 10 units left of that,
        // right-aligned by \an3, and values begin on it, so a name and its value share a row.
        const int x = 305 + 655 * k;
        const QStringList columnNames = names.mid(k * perColumn, perColumn);
        const QStringList columnValues = values.mid(k * perColumn, perColumn);
        // The first arg call fills %1 with the position; the second fills %2 to %4 in a single
        // pass, so a percent sign and digit inside a name are not taken for a marker.
        lines += QStringLiteral("Dialogue: 0,%2,%3,Default,,0,0,0,,{\\an3\\pos(%1,1075)}%4\n")
                     .arg(x - 10)
                     .arg(from, to, columnNames.join(QStringLiteral("\\N")));
        lines += QStringLiteral("Dialogue: 0,%2,%3,Default,,0,0,0,,{\\pos(%1,1075)}%4\n")
                     .arg(x)
                     .arg(from, to, columnValues.join(QStringLiteral("\\N")));
    }
    lines += QStringLiteral("Dialogue: 0,%1,%2,Default,,0,0,0,,{\\pos(10,35)}%3\n").arg(from, to, date);
    return lines;
}

void SubtitleWriter::_captureTelemetry()
{
    const bool vehicle = _hasActiveVehicle
        ? _hasActiveVehicle()
        : (MultiVehicleManager::instance() && MultiVehicleManager::instance()->activeVehicle());
    if (!vehicle) {
        qCWarning(SubtitleWriterLog) << "Attempting to capture fact data with no active vehicle!";
        return;
    }
    const QString date = QDateTime::currentDateTime().toString(QLocale::system().dateFormat(QLocale::ShortFormat));
    QList<Fact*> facts;
    for (const QPointer<Fact>& fact : std::as_const(_facts)) {
        if (fact) {
            facts.append(fact.data());
        }
    }
    QTextStream stream(&_file);
    stream << dialogueLines(facts, _startTime, date);
    stream.flush();
    _startTime = _startTime.addMSecs(intervalMs);
}
