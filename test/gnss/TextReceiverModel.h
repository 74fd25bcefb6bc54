#pragma once

// A scripted receiver of a text command language (Septentrio, Ashtech, Femtomes): each command line
// the host sends is answered with the reply of the first rule whose prefix it starts with
// (surrounding white space ignored); a rule with an empty reply stays silent. onLine runs after
// the rule, for what a rule cannot say (a speed change, a second answer).

#include "ReceiverModel.h"

#include <QtCore/QPair>

class TextReceiverModel : public LineReceiverModel
{
public:
    QList<QPair<QByteArray, QByteArray>> replies;
    QByteArray fallbackReply; // for lines no rule matches
    std::function<void(const QByteArray& command)> onLine;

    void reply(const QByteArray& bytes) { send(bytes); }
    // The lines (trimmed) that start with the prefix.
    QList<QByteArray> linesStartingWith(const QByteArray& prefix) const;

protected:
    void line(const QByteArray& text) override;
};
