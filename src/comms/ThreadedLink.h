#pragma once

// The base of the links whose device lives on a worker thread of their own (serial, UDP, TCP,
// Bluetooth): it names and starts the thread at time-critical priority, moves the worker there,
// brings the worker's signals back to the GUI thread as the link's signals, and on destruction
// closes the device and ends the thread with a bounded wait.
//
// Threading: the link lives on the GUI thread and reaches its worker only through queued calls
// carrying values; the worker's signals arrive through queued connections. isConnected() reads a
// flag the worker publishes, never the worker's device.

#include "LinkInterface.h"
#include "LinkWorker.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QThread>

#include <functional>

class ThreadedLink : public LinkInterface
{
    Q_OBJECT

public:
    ~ThreadedLink() override;

    bool isConnected() const override { return _connectedFlag && _connectedFlag->load(); }

    // The worker's thread, named after the configuration; for diagnostics and tests.
    QThread* workerThread() const { return _thread; }

    // How long destruction waits for the worker's thread before it leaves the thread to finish alone.
    static constexpr int threadWaitMsecs = 3000;

protected:
    using LogCategory = const QLoggingCategory& (*)();

    // threadName is the finished name ("Serial_<configuration name>"); waitWarning is logged to the
    // link type's category when the thread does not end within threadWaitMsecs.
    ThreadedLink(const SharedLinkConfigurationPtr& config, const QString& threadName, LogCategory logCategory,
        const char* waitWarning, QObject* parent = nullptr);

    // Moves the worker to the thread, wires it and starts the thread. The set-up slot runs first on
    // the thread; the disconnect slot runs there when the link is destroyed.
    template <class Worker>
    void _startWorker(Worker* worker, void (Worker::*setupSlot)(), void (Worker::*disconnectSlot)())
    {
        _worker = worker;
        _connectedFlag = worker->connectedFlag();
        _disconnectOnShutdown = [worker, disconnectSlot] { (worker->*disconnectSlot)(); };
        worker->moveToThread(_thread);
        QObject::connect(_thread, &QThread::started, worker, setupSlot);
        _wireWorker();
        _thread->start(QThread::TimeCriticalPriority);
    }

    // Queues the call on the worker's thread; false when it could not be queued.
    bool _invokeOnWorker(std::function<void()> call);

    // Reports the error as the link type's communicationError.
    virtual void _onErrorOccurred(const QString& errorString) = 0;

    // Set by disconnect(), cleared by connect(): bytes handed over after a close was asked for are
    // dropped here, since a vehicle's periodic sends keep coming until the vehicle is removed and the
    // worker would report each one as a failed send on a link that is closing as asked.
    bool _closeRequested = false;

protected slots:
    void _onConnected();
    void _onDisconnected();
    void _onDataReceived(const QByteArray& data);
    void _onDataSent(const QByteArray& data);

private:
    void _wireWorker();

    QThread* _thread = nullptr; // child
    LinkWorker* _worker = nullptr; // lives on _thread, deleted there when it finishes
    LinkWorker::ConnectedFlag _connectedFlag;
    std::function<void()> _disconnectOnShutdown;
    LogCategory _logCategory;
    const char* _waitWarning;
};
