/*
 * Turns the shell's byte stream into model rows and sends typed commands out in message-sized
 * pieces. Incoming bytes gather in _inputBuffer and are cut at newlines; _applyAnsiControls takes
 * out the escape sequences and acts on them, then _putLine writes what is left at the cursor.
 * These steps share the cursor row, the cursor column and the home row. _ensureRow renumbers all
 * rows when it drops the oldest, so a row number held across a call to it must be replaced by its
 * result. Sending a command starts a single-shot timer that the next shell output stops; if it
 * runs out, a notice is written into the rows.
 */
#include "MAVLinkConsoleController.h"

#include "GroundStationServices.h"
#include "KVXLoggingCategory.h"
#include "KVXPalette.h"
#include "LinkInterface.h"
#include "MultiVehicleManager.h"
#include "Vehicle.h"
#include "VehicleLinkManager.h"
#include "msgs/serial_control.h"

#include <QtGui/QClipboard>
#include <QtGui/QColor>
#include <QtGui/QGuiApplication>

#include <algorithm>
#include <array>
#include <utility>

KVX_LOGGING_CATEGORY(MAVLinkConsoleControllerLog, "kvx.analyzeview.mavlinkconsolecontroller")

namespace {

constexpr char escape = 27;

} // namespace

MAVLinkConsoleController::MAVLinkConsoleController(QObject* parent)
    : QStringListModel(parent)
    , _palette(new KVXPalette(this))
{
    _answerTimer.setSingleShot(true);
    _answerTimer.setInterval(defaultAnswerWaitMsecs);
    connect(&_answerTimer, &QTimer::timeout, this, &MAVLinkConsoleController::_noAnswer);
    MultiVehicleManager* const manager = MultiVehicleManager::instance();
    if (manager) {
        connect(
            manager, &MultiVehicleManager::activeVehicleChanged, this, &MAVLinkConsoleController::_setActiveVehicle);
        // The signal reports only later changes, so the vehicle that is already active is taken
        // over here.
        _setActiveVehicle(manager->activeVehicle());
    }
}

MAVLinkConsoleController::~MAVLinkConsoleController()
{
    if (_vehicle) {
        // Releases the shell, which the exclusive flag of every command held.
        _sendShellBytes(QByteArray(), true);
    }
}

void MAVLinkConsoleController::sendCommand(const QString& command)
{
    const QStringList pieces = command.split(QLatin1Char('\n'));
    for (const QString& piece : pieces) {
        if (piece.isEmpty()) {
            continue;
        }
        if (_history.isEmpty() || _history.last() != piece) {
            if (_history.count() >= maxHistory) {
                _history.removeFirst();
            }
            _history.append(piece);
        }
        // One past the newest entry, so the next historyUp gives the command just sent. Empty
        // pieces are skipped above, so sending a bare newline leaves the browsing position alone.
        _historyIndex = int(_history.count());
    }
    QByteArray bytes = (command + QLatin1Char('\n')).toLocal8Bit();
    // A NUL ends what is sent, whatever follows it in the command.
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0) {
        bytes.truncate(zero);
    }
    _sendShellBytes(bytes, false);
    // Forgets the home row, so the first cursor-home sequence after this command marks the row it
    // arrives on instead of jumping back into earlier output.
    _homeRow = -1;
}

void MAVLinkConsoleController::_noAnswer()
{
    // Said on a row of its own, where the shell's next output would have gone, so a late answer
    // still lands after it in order.
    if (_cursorColumn > 0) {
        _cursorRow = _ensureRow(_cursorRow + 1);
        _cursorColumn = 0;
    }
    _putLine(_cursorRow, tr("The vehicle did not answer.").toUtf8());
    _cursorRow = _ensureRow(_cursorRow + 1);
    _cursorColumn = 0;
}

// With "a" and "b" stored and the index at 2, successive calls give "b", then "a", and from then
// on return the current text unchanged.
QString MAVLinkConsoleController::historyUp(const QString& current)
{
    if (_historyIndex <= 0) {
        return current;
    }
    _historyIndex--;
    return _historyIndex < _history.count() ? _history.at(_historyIndex) : QString();
}

QString MAVLinkConsoleController::historyDown(const QString& current)
{
    if (_historyIndex >= _history.count()) {
        return current;
    }
    // The index may reach the entry count, one past the newest command, which gives an empty line;
    // a further call returns the current text unchanged.
    _historyIndex++;
    return _historyIndex < _history.count() ? _history.at(_historyIndex) : QString();
}

QString MAVLinkConsoleController::handleClipboard(const QString& command_pre)
{
    const QClipboard* const clipboard = QGuiApplication::clipboard();
    const QString text = command_pre + (clipboard ? clipboard->text() : QString());
    const qsizetype lastLineEnd = text.lastIndexOf(QLatin1Char('\n'));
    if (lastLineEnd < 0) {
        return text;
    }
    // Typed "ab" followed by a clipboard of "c\nd\ne" sends "abc\nd" in one call and returns "e"
    // for further editing. sendCommand puts back the newline cut off here.
    sendCommand(text.left(lastLineEnd));
    return text.mid(lastLineEnd + 1);
}

void MAVLinkConsoleController::_setActiveVehicle(Vehicle* vehicle)
{
    // Output of the previous vehicle must not reach the rows of the next one, so its connections
    // go before the new vehicle is taken.
    for (const QMetaObject::Connection& connection : std::as_const(_vehicleConnections)) {
        disconnect(connection);
    }
    _vehicleConnections.clear();
    _vehicle = vehicle;
    _answerTimer.stop();
    // Without a vehicle the old rows stay readable; they are cleared when the next vehicle becomes
    // active.
    if (!vehicle) {
        return;
    }
    _inputBuffer.clear();
    setStringList(QStringList());
    _cursorRow = 0;
    _cursorColumn = 0;
    _homeRow = -1;
    _vehicleConnections.append(
        connect(vehicle, &Vehicle::mavlinkSerialControl, this, &MAVLinkConsoleController::_receiveData));
}

void MAVLinkConsoleController::_sendShellBytes(const QByteArray& bytes, bool close)
{
    if (!_vehicle) {
        qCWarning(MAVLinkConsoleControllerLog) << "Internal error";
        return;
    }
    const SharedLinkInterfacePtr link = _vehicle->vehicleLinkManager()->primaryLink();
    if (!link) {
        return;
    }
    const uint8_t flags = close ? 0 : commandFlags;
    qsizetype offset = 0;
    // The body runs at least once, so the empty release message from the destructor still goes
    // out, with a count of 0. A command of 150 bytes goes as 70, 70 and 10.
    do {
        const qsizetype count = std::min<qsizetype>(maxDataBytes, bytes.size() - offset);
        std::array<uint8_t, maxDataBytes> data {};
        std::copy_n(reinterpret_cast<const uint8_t*>(bytes.constData()) + offset, count, data.begin());
        mavlink_message_t message {};
        mavlink_pack_serial_control(uint8_t(_vehicle->services().systemId()),
            uint8_t(GroundStationServices::componentId()), link->mavlinkChannel(), &message, shellDevice, flags, 0, 0,
            uint8_t(count), data.data(), uint8_t(_vehicle->id()), uint8_t(_vehicle->defaultComponentId()));
        _vehicle->transmitOnLink(link.get(), message);
        offset += count;
    } while (offset < bytes.size());
    // A release expects no answer. A command restarts the wait, even when an earlier one is still
    // running.
    if (!close) {
        _answerTimer.start();
    }
}

void MAVLinkConsoleController::_receiveData(uint8_t device, uint8_t, uint16_t, uint32_t, QByteArray data)
{
    if (device != shellDevice) {
        return;
    }
    _answerTimer.stop();
    _inputBuffer.append(data);
    while (!_inputBuffer.isEmpty()) {
        const qsizetype lineEnd = _inputBuffer.indexOf('\n');
        const bool complete = lineEnd >= 0;
        // Measured on the raw bytes, newline included, because line gets shorter as its sequences
        // are taken out.
        const qsizetype used = complete ? lineEnd + 1 : _inputBuffer.size();
        QByteArray line = _inputBuffer.left(complete ? lineEnd : _inputBuffer.size());
        if (!_applyAnsiControls(line, complete)) {
            // The buffer keeps the whole line, so the cut sequence is joined by its remaining
            // bytes when the next message arrives.
            break;
        }
        _putLine(_cursorRow, line);
        if (complete) {
            _cursorRow++;
            _cursorColumn = 0;
            _cursorRow = _ensureRow(_cursorRow);
        }
        _inputBuffer.remove(0, used);
    }
}

bool MAVLinkConsoleController::_applyAnsiControls(QByteArray& line, bool lineComplete)
{
    qsizetype position = 0;
    while ((position = line.indexOf(escape, position)) >= 0) {
        const qsizetype remaining = line.size() - position;
        // A sequence cut by the end of what arrived so far may be completed by the next bytes. In a
        // complete line it never will be, so its bytes are shown as text (without the ESC itself)
        // rather than holding back every later line.
        const bool cut = remaining < 3 || (line.at(position + 2) == '2' && remaining < 4);
        if (cut && !lineComplete && (remaining < 2 || line.at(position + 1) == '[')) {
            return false;
        }
        if (cut || line.at(position + 1) != '[') {
            line.remove(position, 1);
            continue;
        }
        const char selector = line.at(position + 2);
        if (selector == 'K') {
            if (_cursorRow < rowCount()) {
                // The text before the sequence is not in the row yet, so its length is added to
                // the cursor column. With "abcdef" in the row, the cursor at 0 and "xy" before the
                // sequence, the row is cut to "ab" and _putLine then makes it "xy".
                const int from = _cursorColumn + int(QString::fromUtf8(line.left(position)).size());
                const QModelIndex rowIndex = index(_cursorRow);
                const QString rowText = rowIndex.data(Qt::EditRole).toString();
                if (from < rowText.size()) {
                    setData(rowIndex, rowText.left(from), Qt::EditRole);
                }
            }
        } else if (selector == 'H') {
            // The first cursor-home after a command only marks the current row as home; later ones
            // move the cursor back there, so a program that redraws its screen overwrites its own
            // rows and not the output above them.
            if (_homeRow == -1) {
                _homeRow = _cursorRow;
            } else {
                _cursorRow = _homeRow;
                _cursorColumn = 0;
            }
        } else if (selector == '2') {
            if (line.at(position + 3) == 'J' && _homeRow != -1) {
                _clearFromHome();
            }
            line.remove(position + 3, 1);
        } else {
            // Not one of ours: shown as text, without the ESC.
            line.remove(position, 1);
            continue;
        }
        // The position stays as it is, since the byte after the sequence has now moved there.
        line.remove(position, 3);
    }
    return true;
}

void MAVLinkConsoleController::_clearFromHome()
{
    const int last = rowCount() - 1;
    {
        // setData would signal a change for each row, and the page would rebuild the whole text
        // each time. The inner scope ends the blocking before the single signal below is emitted.
        const QSignalBlocker blocker(this);
        for (int row = _homeRow; row <= last; row++) {
            setData(index(row), QString(), Qt::EditRole);
        }
    }
    if (_cursorRow <= last) {
        emit dataChanged(index(_cursorRow), index(last), { Qt::DisplayRole, Qt::EditRole });
    }
}

int MAVLinkConsoleController::_ensureRow(int row)
{
    const int count = rowCount();
    if (row >= count) {
        insertRows(count, row - count + 1);
    }
    // With 500 rows present, asking for row 500 adds one row and drops the oldest: 499 is
    // returned, and a home row of 10 becomes 9. A home row that was itself dropped becomes -1,
    // which means unset.
    const int excess = rowCount() - maxRows;
    if (excess > 0) {
        removeRows(0, excess);
        _cursorRow -= excess;
        row -= excess;
        _homeRow = _homeRow - excess < 0 ? -1 : _homeRow - excess;
    }
    return row;
}

void MAVLinkConsoleController::_putLine(int row, const QByteArray& line)
{
    row = _ensureRow(row);
    const QString text = QString::fromUtf8(line);
    const QModelIndex rowIndex = index(row);
    QString rowText = rowIndex.data(Qt::EditRole).toString();
    // A cursor beyond the row's end (after a screen clear) is reached with blanks.
    if (rowText.size() < _cursorColumn) {
        rowText.append(QString(_cursorColumn - rowText.size(), QLatin1Char(' ')));
    }
    // Overwrites rather than inserts, as a terminal does: "XY" at column 2 of "abcdef" gives
    // "abXYef" and leaves the cursor at 4.
    rowText.replace(_cursorColumn, text.size(), text);
    setData(rowIndex, rowText, Qt::EditRole);
    _cursorColumn += int(text.size());
}

QString MAVLinkConsoleController::text() const
{
    QStringList rows;
    const QStringList lines = stringList();
    rows.reserve(lines.size());
    for (const QString& line : lines) {
        rows.append(_formatRow(line));
    }
    return rows.join(QStringLiteral("<br>"));
}

QString MAVLinkConsoleController::_formatRow(const QString& row) const
{
    // Escaping comes first, or it would also escape the ampersands of the blanks put in below. The
    // colour tag comes last, because the blank inside the tag must stay a real one.
    QString html = row.toHtmlEscaped();
    html.replace(QLatin1Char(' '), QStringLiteral("&nbsp;"));
    html.replace(QLatin1Char('\t'), QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;"));
    const auto mark = [&html](const QString& word, const QColor& color) {
        html.replace(0, word.size(), QStringLiteral("<font color=\"%1\">%2</font>").arg(color.name(), word));
    };
    if (html.startsWith(QLatin1String("WARN"))) {
        mark(QStringLiteral("WARN"), _palette->colorOrange());
    } else if (html.startsWith(QLatin1String("ERROR"))) {
        mark(QStringLiteral("ERROR"), _palette->colorRed());
    }
    return html;
}
