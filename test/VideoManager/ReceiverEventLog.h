#pragma once

// Every signal of one video receiver, in the order it reached the test's thread, as short texts:
// "start:OK", "stop:OK", "timeout", "streaming:true", "recordingStarted", … Completion statuses are
// written by their enumerator name without the "STATUS_" prefix.

#include "VideoReceiver.h"

#include <QtCore/QObject>
#include <QtCore/QSize>
#include <QtCore/QStringList>

class ReceiverEventLog : public QObject
{
    Q_OBJECT

public:
    explicit ReceiverEventLog(VideoReceiver* receiver, QObject* parent = nullptr);

    QStringList events() const { return _events; }
    // The events whose text starts with prefix.
    QStringList eventsStartingWith(const QString& prefix) const;
    int count(const QString& event) const { return static_cast<int>(_events.count(event)); }
    QSize lastVideoSize() const { return _lastVideoSize; }
    void clear() { _events.clear(); }

private:
    void _add(const QString& event) { _events.append(event); }
    void _addStatus(const char* operation, VideoReceiver::STATUS status);

    QStringList _events;
    QSize _lastVideoSize;
};
