#pragma once

// The thread of one video receiver: runs queued tasks one at a time, in queue order.
//
// Threading: dispatch and shutdown may be called from any thread but the worker's own (shutdown
// from the worker would wait for itself). The queue's mutex is held only to add or take a task.

#include <QtCore/QMutex>
#include <QtCore/QQueue>
#include <QtCore/QThread>
#include <QtCore/QWaitCondition>

#include <functional>

namespace GStreamer {

class Worker : public QThread
{
    Q_OBJECT

public:
    using Task = std::function<void()>;

    explicit Worker(QObject* parent = nullptr);

    void dispatch(Task task);
    // Queues the end behind every task already queued and waits until the thread has finished.
    void shutdown();

protected:
    void run() override;

private:
    QQueue<Task> _taskQueue;
    QMutex _taskQueueSync;
    QWaitCondition _taskQueueUpdate;
    bool _shutdown = false; // worker thread only
};

} // namespace GStreamer
