/*
 * Turns the asynchronous jobs of QtKeychain into blocking calls. Reading, writing and removing all
 * go through _run, which queues a lambda to an object living in one worker thread and then waits
 * on a future. The job's finished handler runs on that worker thread and sets the promise behind
 * the future, which carries the answer back to the caller. The QtKeychain error is then reduced to
 * Ok, NotFound or Unavailable.
 */
#include "KVXKeychainCredentialBackend.h"

#include "KVXLoggingCategory.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>

#include <qt6keychain/keychain.h>

#include <future>
#include <memory>

KVX_LOGGING_CATEGORY(KVXKeychainLog, "kvx.settings.keychain")

namespace {

// QtKeychain queues its jobs in a process-wide executor that lives in the thread of the first job,
// so every job must come from one thread that outlives them all: this one, stopped at process exit.
class KeychainThread
{
public:
    KeychainThread()
    {
        _thread.setObjectName(QStringLiteral("KVXKeychain"));
        _context = new QObject(); // deleted in the destructor, after the thread stopped
        // Only an object without a parent can be moved, and only from the thread it currently
        // lives in. After the move, lambdas queued to it run in the worker's event loop.
        _context->moveToThread(&_thread);
        _thread.start();
    }

    ~KeychainThread()
    {
        _thread.quit();
        if (!_thread.wait(2000)) {
            qCWarning(KVXKeychainLog) << "Credential store thread did not stop in time";
            return;
        }
        delete _context;
    }

    QObject* context() const { return _context; }

private:
    QThread _thread;
    QObject* _context = nullptr;
};

QObject* keychainContext()
{
    // Built by the first credential call and destroyed at process exit; the language guarantees a
    // single initialisation.
    static KeychainThread theThread;
    return theThread.context();
}

struct JobResult {
    // Starts as an error, so a result that was never filled in cannot pass for success.
    QKeychain::Error error = QKeychain::OtherError;
    QString errorString;
    QString text;
};

} // namespace

KVXKeychainCredentialBackend::KVXKeychainCredentialBackend(int timeoutMs)
    : _timeoutMs(timeoutMs)
{
}

// Joins both names with a slash, so "Org" and "App" give "Org/App". The names are read again on
// each call: they have to be set before the first access and stay the same, or existing entries
// are looked up under another service.
QString KVXKeychainCredentialBackend::serviceName()
{
    return QCoreApplication::organizationName() + QLatin1Char('/') + QCoreApplication::applicationName();
}

KVXCredentialBackend::Result KVXKeychainCredentialBackend::read(const QString& key, QString& value)
{
    return _run(Operation::Read, key, QString(), &value);
}

KVXCredentialBackend::Result KVXKeychainCredentialBackend::write(const QString& key, const QString& value)
{
    return _run(Operation::Write, key, value, nullptr);
}

KVXCredentialBackend::Result KVXKeychainCredentialBackend::remove(const QString& key)
{
    return _run(Operation::Remove, key, QString(), nullptr);
}

KVXCredentialBackend::Result KVXKeychainCredentialBackend::_run(
    Operation operation, const QString& key, const QString& value, QString* readValue)
{
    // Shared with the lambdas because the caller may give up first: after a timeout the job goes
    // on and its handler still needs a live promise to set. A write reported as Unavailable can
    // therefore still reach the store later.
    auto promise = std::make_shared<std::promise<JobResult>>();
    std::future<JobResult> future = promise->get_future();
    const QString service = serviceName();

    QMetaObject::invokeMethod(
        keychainContext(),
        [promise, operation, key, value, service] {
            QKeychain::Job* job = nullptr;
            switch (operation) {
            case Operation::Read:
                job = new QKeychain::ReadPasswordJob(service);
                break;
            case Operation::Write: {
                auto* writeJob = new QKeychain::WritePasswordJob(service);
                writeJob->setTextData(value);
                job = writeJob;
                break;
            }
            case Operation::Remove:
                job = new QKeychain::DeletePasswordJob(service);
                break;
            }
            // The job deletes itself once it has finished.
            job->setAutoDelete(true);
            job->setInsecureFallback(false);
            job->setKey(key);
            // Connected before start() so that the end of the job cannot be missed. The job is
            // also the context object, which makes the handler run in the job's thread.
            QObject::connect(job, &QKeychain::Job::finished, job, [promise, operation](QKeychain::Job* finished) {
                JobResult result;
                result.error = finished->error();
                result.errorString = finished->errorString();
                if (operation == Operation::Read && result.error == QKeychain::NoError) {
                    result.text = static_cast<QKeychain::ReadPasswordJob*>(finished)->textData();
                }
                promise->set_value(result);
            });
            job->start();
        },
        Qt::QueuedConnection);

    if (future.wait_for(std::chrono::milliseconds(_timeoutMs)) != std::future_status::ready) {
        qCWarning(KVXKeychainLog) << "Credential store did not answer within" << _timeoutMs << "ms";
        return Result::Unavailable;
    }
    const JobResult result = future.get();
    switch (result.error) {
    case QKeychain::NoError:
        // Null for writes and removals. The caller's string is assigned on success only and keeps
        // its content on NotFound or Unavailable.
        if (readValue) {
            *readValue = result.text;
        }
        return Result::Ok;
    case QKeychain::EntryNotFound:
        return Result::NotFound;
    default:
        qCWarning(KVXKeychainLog).noquote()
            << "Credential store refused the request for" << key << "-" << result.errorString;
        return Result::Unavailable;
    }
}
