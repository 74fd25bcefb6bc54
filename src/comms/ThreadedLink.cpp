#include "ThreadedLink.h"

ThreadedLink::ThreadedLink(const SharedLinkConfigurationPtr& config, const QString& threadName, LogCategory logCategory,
    const char* waitWarning, QObject* parent)
    : LinkInterface(config, parent)
    , _thread(new QThread(this))
    , _logCategory(logCategory)
    , _waitWarning(waitWarning)
{
    _thread->setObjectName(threadName);
}

ThreadedLink::~ThreadedLink()
{
    if (!_worker) {
        return;
    }
    // The disconnect and the end of the thread's loop are queued together, so the device is closed
    // before the loop stops; the worker's destructor closes it as well should the call be lost.
    QThread* const thread = _thread;
    const std::function<void()> disconnectCall = _disconnectOnShutdown;
    const bool queued = QMetaObject::invokeMethod(
        _worker,
        [disconnectCall, thread] {
            disconnectCall();
            thread->quit();
        },
        Qt::QueuedConnection);
    if (!queued) {
        _thread->quit();
    }
    if (_thread->wait(threadWaitMsecs)) {
        return;
    }
    qCWarning(_logCategory) << _waitWarning;
    // The worker holds nothing of the link, so the thread may finish on its own; it then deletes
    // itself instead of being destroyed here while it runs.
    _thread->quit();
    _thread->setParent(nullptr);
    QObject::connect(_thread, &QThread::finished, _thread, &QObject::deleteLater);
    if (_thread->isFinished()) {
        _thread->deleteLater();
    }
}

void ThreadedLink::_wireWorker()
{
    QObject::connect(_thread, &QThread::finished, _worker, &QObject::deleteLater);
    QObject::connect(_worker, &LinkWorker::connected, this, &ThreadedLink::_onConnected, Qt::QueuedConnection);
    QObject::connect(_worker, &LinkWorker::disconnected, this, &ThreadedLink::_onDisconnected, Qt::QueuedConnection);
    QObject::connect(_worker, &LinkWorker::errorOccurred, this, &ThreadedLink::_onErrorOccurred, Qt::QueuedConnection);
    QObject::connect(_worker, &LinkWorker::dataReceived, this, &ThreadedLink::_onDataReceived, Qt::QueuedConnection);
    QObject::connect(_worker, &LinkWorker::dataSent, this, &ThreadedLink::_onDataSent, Qt::QueuedConnection);
}

bool ThreadedLink::_invokeOnWorker(std::function<void()> call)
{
    if (!_worker) {
        return false;
    }
    return QMetaObject::invokeMethod(_worker, std::move(call), Qt::QueuedConnection);
}

void ThreadedLink::_onConnected()
{
    emit connected();
}

void ThreadedLink::_onDisconnected()
{
    emit disconnected();
}

void ThreadedLink::_onDataReceived(const QByteArray& data)
{
    emit bytesReceived(this, data);
}

void ThreadedLink::_onDataSent(const QByteArray& data)
{
    emit bytesSent(this, data);
}
