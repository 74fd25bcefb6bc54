/*
 * Answers each command line the host sends with its scripted reply and filters the recorded lines
 * by prefix.
 */
#include "TextReceiverModel.h"

void TextReceiverModel::line(const QByteArray& text)
{
    const QByteArray command = text.trimmed();
    QByteArray answer = fallbackReply;
    for (const auto& rule : replies) {
        if (command.startsWith(rule.first)) {
            answer = rule.second;
            break;
        }
    }
    // A blank line is never answered, not even with the fallback reply, but still reaches onLine
    // as an empty command.
    if (!answer.isEmpty() && !command.isEmpty()) {
        send(answer);
    }
    if (onLine) {
        onLine(command);
    }
}

QList<QByteArray> TextReceiverModel::linesStartingWith(const QByteArray& prefix) const
{
    QList<QByteArray> result;
    for (const QByteArray& text : lines) {
        if (text.trimmed().startsWith(prefix)) {
            result.append(text.trimmed());
        }
    }
    return result;
}
