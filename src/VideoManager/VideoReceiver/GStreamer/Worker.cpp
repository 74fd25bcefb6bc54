/*
 * Hands tasks from other threads to one loop through a mutex-guarded queue and a condition.
 */
#include "Worker.h"

namespace GStreamer {

Worker::Worker(QObject* parent) : QThread(parent) {}

void Worker::dispatch(Task task)
{
    QMutexLocker lock(&_taskQueueSync);
    _taskQueue.enqueue(std::move(task));
    _taskQueueUpdate.wakeOne();
}

void Worker::shutdown()
{
    // Sending the flag as a task also wakes a run that is waiting on an empty queue.
    dispatch([this] { _shutdown = true; });
    wait();
}

void Worker::run()
{
    while (!_shutdown) {
        Task task;
        {
            QMutexLocker lock(&_taskQueueSync);
            // Checked again after each wake-up, which may come with nothing queued.
            while (_taskQueue.isEmpty()) {
                _taskQueueUpdate.wait(&_taskQueueSync);
            }
            task = _taskQueue.dequeue();
        }
        task();
    }
}

} // namespace GStreamer
