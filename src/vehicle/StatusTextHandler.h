#pragma once

// The status texts of one vehicle: STATUSTEXT chunks joined per sending component into whole texts
// (textMessageReceived), and the vehicle's message list of formatted HTML lines with its unread
// counters and message level for the toolbar's message indicator.
//
// A chunk sequence ends with a chunk that carries its terminator (fewer than 50 bytes), a chunk of
// another sequence from the same component, or 1000 ms without any chunk; missing chunks show as
// " ... ". The list keeps the newest maxMessages lines; the newest-first text of them is kept up to
// date line by line instead of being joined again for every line.
//
// Threading: GUI thread only.

#include "mavlink_enums.h"
#include "mavlink_types.h"

#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QTimer>

#include <deque>
#include <map>

class StatusTextHandler : public QObject
{
    Q_OBJECT

public:
    enum MessageType {
        MessageNone = 0,
        MessageNormal = 1,
        MessageWarning = 2,
        MessageError = 3,
    };
    Q_ENUM(MessageType)

    struct StatusTextRecord {
        MAV_COMPONENT componentId = MAV_COMP_ID_ALL;
        MAV_SEVERITY severity = MAV_SEVERITY_INFO;
        QString text; // as handed to handleHTMLEscapedTextMessage
        QString formattedText; // the HTML line
    };

    explicit StatusTextHandler(QObject* parent = nullptr);
    ~StatusTextHandler() override;

    // Every message the vehicle accepts; acts on STATUSTEXT only.
    void handleMessage(const mavlink_message_t& message);
    // One line of the list; text is already HTML-escaped, description is taken as it stands apart
    // from its line breaks.
    void handleHTMLEscapedTextMessage(
        MAV_COMPONENT componentId, MAV_SEVERITY severity, const QString& text, const QString& description);

    uint32_t messageCount() const { return _messageCount; }
    MessageType messageType() const { return _messageType; }
    uint32_t errorCount() const { return _errorCount; }
    uint32_t errorCountTotal() const { return _errorCountTotal; }
    uint32_t warningCount() const { return _warningCount; }
    uint32_t normalCount() const { return _normalCount; }
    // Every held line, newest first, without separator.
    QString formattedMessages() const { return _formattedMessages; }
    const std::deque<StatusTextRecord>& messages() const { return _messages; }

    // Unread counters and level back to none; the lines stay.
    void resetAllMessages();
    void resetErrorLevelMessages();
    // Drops every line, then as resetAllMessages.
    void clearMessages();

    // The text field of a STATUSTEXT: up to the first NUL, at most 50 bytes, local 8-bit encoding.
    static QString statusTextToString(const mavlink_message_t& message);

    static constexpr int chunkTimeoutMsecs = 1000;
    static constexpr int maxMessages = 1000;
    static constexpr int textLength = 50; // bytes of STATUSTEXT's text field

signals:
    void newFormattedMessage(const QString& message);
    void textMessageReceived(
        MAV_COMPONENT componentid, MAV_SEVERITY severity, const QString& text, const QString& description);
    void messageCountChanged(uint32_t newCount);
    void messageTypeChanged();
    void newErrorMessage(const QString& message);

private slots:
    void _chunkedStatusTextTimeout();

private:
    struct ChunkedStatusText {
        uint16_t chunkId = 0;
        MAV_SEVERITY severity = MAV_SEVERITY_INFO;
        QStringList chunks; // an empty entry stands for a missing chunk
    };

    void _processStatusText(const mavlink_message_t& message);
    void _completeChunkedText(int componentId);
    void _handleTextMessage(uint32_t newCount, MessageType type);
    void _setMessageCount(uint32_t count);
    void _setMessageType(MessageType type);

    QTimer _chunkTimer;
    bool _showComponentId = false;
    int _lastComponentId = noComponentYet;
    uint32_t _errorCount = 0;
    uint32_t _errorCountTotal = 0;
    uint32_t _warningCount = 0;
    uint32_t _normalCount = 0;
    uint32_t _messageCount = 0;
    std::deque<StatusTextRecord> _messages; // oldest first
    QString _formattedMessages; // newest first
    MessageType _messageType = MessageNone;
    std::map<int, ChunkedStatusText> _pending; // by component id, ascending

    static constexpr int noComponentYet = 251;
};
