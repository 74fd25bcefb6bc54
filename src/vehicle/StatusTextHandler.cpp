/*
 * Joins the STATUSTEXT chunks of each component into whole texts and, separately, turns escaped
 * texts into a bounded HTML list with unread counters. A decoded chunk goes into _pending under
 * its component id and leaves it through _completeChunkedText, which emits textMessageReceived.
 * Nothing here carries that text on into the list: the receiver escapes it and hands it back
 * through handleHTMLEscapedTextMessage. One single-shot timer serves all pending sequences, and
 * both paths may be re-entered from the signals they emit.
 */
#include "StatusTextHandler.h"

#include "KVXLoggingCategory.h"
#include "msgs/statustext.h"

#include <QtCore/QDateTime>

#include <cstring>
#include <vector>

KVX_LOGGING_CATEGORY(StatusTextHandlerLog, "kvx.mavlink.statustexthandler")

namespace {

// How one severity is shown: the word in the line, the marker placed in the font tag's style
// attribute, and the level the message counts under.
struct SeverityStyle {
    QString name;
    const char* marker;
    StatusTextHandler::MessageType type;
};

} // namespace

StatusTextHandler::StatusTextHandler(QObject* parent)
    : QObject(parent)
{
    _chunkTimer.setSingleShot(true);
    _chunkTimer.setInterval(chunkTimeoutMsecs);
    connect(&_chunkTimer, &QTimer::timeout, this, &StatusTextHandler::_chunkedStatusTextTimeout);
}

StatusTextHandler::~StatusTextHandler()
{
    // Can still emit messageCountChanged and messageTypeChanged if there were unread messages.
    // Unfinished chunk sequences are then dropped without being emitted.
    clearMessages();
    _pending.clear();
}

QString StatusTextHandler::statusTextToString(const mavlink_message_t& message)
{
    mavlink_statustext_t statusText {};
    mavlink_decode_statustext(&message, &statusText);
    // A text that fills all 50 bytes has no terminator, so the length is bounded by the field
    // instead of being left to the NUL.
    return QString::fromLocal8Bit(statusText.text, qsizetype(strnlen(statusText.text, textLength)));
}

void StatusTextHandler::handleMessage(const mavlink_message_t& message)
{
    if (message.msgid == MAVLINK_MSG_ID_STATUSTEXT) {
        _processStatusText(message);
    }
}

void StatusTextHandler::_processStatusText(const mavlink_message_t& message)
{
    mavlink_statustext_t statusText {};
    mavlink_decode_statustext(&message, &statusText);
    const size_t byteCount = strnlen(statusText.text, textLength);
    const QString text = QString::fromLocal8Bit(statusText.text, qsizetype(byteCount));
    const int componentId = message.compid;
    const auto severity = static_cast<MAV_SEVERITY>(statusText.severity);

    auto pending = _pending.find(componentId);
    // A different id means the older sequence will get no more chunks. The empty chunk marks the
    // cut: with "abc" pending under id 7, a chunk with id 8 first emits "abc ... " and then starts
    // its own sequence. Completing erases the entry, so the iterator has to be reset.
    if (pending != _pending.end() && pending->second.chunkId != statusText.id) {
        pending->second.chunks.append(QString());
        _completeChunkedText(componentId);
        pending = _pending.end();
    }

    // Id 0 means a text that is whole in itself. It takes the same route as a sequence, with one
    // chunk, and is completed further down whatever its length.
    if (statusText.id == 0) {
        _pending[componentId] = ChunkedStatusText { 0, severity, { text } };
    } else {
        if (pending != _pending.end()) {
            QStringList& chunks = pending->second.chunks;
            // Fills the gap up to the received position: with one chunk held and chunk_seq 3, two
            // empty entries are added and the text lands at index 3.
            while (chunks.count() < statusText.chunk_seq) {
                chunks.append(QString());
            }
            chunks.append(text);
        } else {
            _pending[componentId] = ChunkedStatusText { statusText.id, severity, { text } };
        }
        _chunkTimer.start();
    }

    // The terminator is looked for in the bytes: a full chunk of multi-byte characters decodes to
    // fewer than 50 characters and still continues its sequence.
    if (statusText.id == 0 || byteCount < size_t(textLength)) {
        _chunkTimer.stop();
        _completeChunkedText(componentId);
        // The one timer serves every component: another's unfinished sequence must still end.
        if (!_pending.empty()) {
            _chunkTimer.start();
        }
    }
}

void StatusTextHandler::_completeChunkedText(int componentId)
{
    const auto pending = _pending.find(componentId);
    if (pending == _pending.end()) {
        return;
    }
    QString joined;
    for (const QString& chunk : pending->second.chunks) {
        //: Indicates missing chunk from chunked STATUS_TEXT
        joined += chunk.isEmpty() ? tr(" ... ") : chunk;
    }
    // The severity is that of the first chunk received. The entry is erased before the signal, so
    // a receiver that hands in another text of this component starts a new sequence instead of
    // adding to the finished one.
    const MAV_SEVERITY severity = pending->second.severity;
    _pending.erase(pending);
    emit textMessageReceived(static_cast<MAV_COMPONENT>(componentId), severity, joined, QString());
}

void StatusTextHandler::_chunkedStatusTextTimeout()
{
    // Completing emits, and a receiver may hand in more texts: take the ids first.
    std::vector<int> componentIds;
    for (const auto& entry : _pending) {
        componentIds.push_back(entry.first);
    }
    for (const int componentId : componentIds) {
        const auto pending = _pending.find(componentId);
        // A receiver of an earlier text in this loop may have caused this sequence to complete
        // already.
        if (pending == _pending.end()) {
            continue;
        }
        // The empty entry shows as " ... " at the end, so the reader sees that the text was cut
        // short.
        pending->second.chunks.append(QString());
        _completeChunkedText(componentId);
    }
}

void StatusTextHandler::handleHTMLEscapedTextMessage(
    MAV_COMPONENT componentId, MAV_SEVERITY severity, const QString& text, const QString& description)
{
    QString html = text;
    html.replace(QLatin1Char('\n'), QStringLiteral("<br/>"));
    if (!description.isEmpty()) {
        QString small = description;
        small.replace(QLatin1Char('\n'), QStringLiteral("<br/>"));
        html += QStringLiteral("<br/><small><small>") + small + QStringLiteral("</small></small>");
    }

    // The first component seen is remembered and its lines carry no tag. Once another component
    // reports, that line and all later ones are tagged: components 1, 1, 100, 1 give no tag, no
    // tag, COMP:100, COMP:1. Clearing the messages does not turn this off.
    if (_lastComponentId == noComponentYet) {
        _lastComponentId = componentId;
    } else if (_lastComponentId != int(componentId)) {
        _showComponentId = true;
    }
    const QString componentTag = _showComponentId ? QStringLiteral("COMP:%1").arg(int(componentId)) : QString();

    // An unknown severity keeps this style: the line is still listed, with an empty severity name,
    // and counts as normal.
    SeverityStyle style { QString(), "<#N>", MessageNormal };
    switch (severity) {
    case MAV_SEVERITY_EMERGENCY:
        style = { tr("EMERGENCY"), "<#E>", MessageError };
        break;
    case MAV_SEVERITY_ALERT:
        style = { tr("ALERT"), "<#E>", MessageError };
        break;
    case MAV_SEVERITY_CRITICAL:
        style = { tr("Critical"), "<#E>", MessageError };
        break;
    case MAV_SEVERITY_ERROR:
        style = { tr("Error"), "<#E>", MessageError };
        break;
    case MAV_SEVERITY_WARNING:
        style = { tr("Warning"), "<#I>", MessageWarning };
        break;
    case MAV_SEVERITY_NOTICE:
        style = { tr("Notice"), "<#I>", MessageWarning };
        break;
    case MAV_SEVERITY_INFO:
        style = { tr("Info"), "<#N>", MessageNormal };
        break;
    case MAV_SEVERITY_DEBUG:
        style = { tr("Debug"), "<#N>", MessageNormal };
        break;
    default:
        qCWarning(StatusTextHandlerLog) << "Invalid MAV_SEVERITY" << int(severity);
        break;
    }

    const QString time = QDateTime::currentDateTime().toString(QStringLiteral("hh:mm:ss.zzz"));
    // All five values go into one arg() call, which replaces them in a single pass. With chained
    // calls a "%1" inside the message text would be taken for a placeholder.
    const QString formatted = QStringLiteral("<font style=\"%1\">[%2 %3] %4: %5</font><br/>")
                                  .arg(QLatin1String(style.marker), time, componentTag, style.name, html);

    // Emitted before the line is stored: a receiver that reads formattedMessages() now does not
    // find it there yet.
    emit newFormattedMessage(formatted);
    _messages.push_back(StatusTextRecord { componentId, severity, text, formatted });
    _formattedMessages.prepend(formatted);
    // The oldest line is at the front of _messages but at the end of the newest-first text, so
    // chopping its length removes exactly that line. This holds only while both containers get the
    // identical string.
    while (_messages.size() > size_t(maxMessages)) {
        _formattedMessages.chop(_messages.front().formattedText.size());
        _messages.pop_front();
    }

    _handleTextMessage(uint32_t(_messages.size()), style.type);

    // MAVLink severities count downwards in urgency: EMERGENCY is 0 and ERROR is 3, so this covers
    // the four error levels.
    if (severity <= MAV_SEVERITY_ERROR) {
        emit newErrorMessage(text);
    }
}

// Counts one unread message. The level becomes that of the latest message and not the worst one:
// an info text after an error sets it to MessageNormal, while the error counter keeps its value.
void StatusTextHandler::_handleTextMessage(uint32_t newCount, MessageType type)
{
    if (newCount == 0) {
        resetAllMessages();
        return;
    }
    switch (type) {
    case MessageNormal:
        _normalCount++;
        break;
    case MessageWarning:
        _warningCount++;
        break;
    case MessageError:
        _errorCount++;
        // The total is left alone by every reset, unlike the unread counter above it.
        _errorCountTotal++;
        break;
    default:
        qCWarning(StatusTextHandlerLog) << "Invalid MessageType" << int(type);
        break;
    }
    _setMessageCount(_errorCount + _warningCount + _normalCount);
    _setMessageType(type);
}

void StatusTextHandler::_setMessageCount(uint32_t count)
{
    if (count != _messageCount) {
        _messageCount = count;
        emit messageCountChanged(_messageCount);
    }
}

void StatusTextHandler::_setMessageType(MessageType type)
{
    if (type != _messageType) {
        _messageType = type;
        emit messageTypeChanged();
    }
}

void StatusTextHandler::resetAllMessages()
{
    _errorCount = 0;
    _warningCount = 0;
    _normalCount = 0;
    _setMessageCount(0);
    _setMessageType(MessageNone);
}

void StatusTextHandler::resetErrorLevelMessages()
{
    // Taken before the error counter is cleared. With 2 errors, 3 warnings and 1 normal message
    // the count goes from 6 to 4, and the level falls to MessageWarning, the highest one that
    // still has messages.
    const uint32_t count = _messageCount - _errorCount;
    _errorCount = 0;
    MessageType type = MessageNone;
    if (_warningCount > 0) {
        type = MessageWarning;
    } else if (_normalCount > 0) {
        type = MessageNormal;
    }
    _setMessageCount(count);
    _setMessageType(type);
}

void StatusTextHandler::clearMessages()
{
    _messages.clear();
    _formattedMessages.clear();
    resetAllMessages();
}
