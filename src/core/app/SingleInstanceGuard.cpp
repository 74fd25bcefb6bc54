/*
 * Turns a product name into a key, hashes the key with two suffixes into two lock names, and uses
 * them to let one process hold the instance mark. The short-lived lock surrounds each step that
 * takes, tests or drops the mark, while the mark itself stays held from a successful acquire() to
 * release(). Both platform branches offer the same methods, and the destructor releases whatever
 * is still held.
 */
#include "SingleInstanceGuard.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QStandardPaths>

namespace {

[[maybe_unused]] constexpr qsizetype segmentSize = 8;

QString inScope(const QString& scopeDirectory, const QString& name)
{
    return scopeDirectory.isEmpty() ? name : QDir(scopeDirectory).filePath(name);
}

} // namespace

#ifdef Q_OS_UNIX

// Members initialise in declaration order, so the hashes and the scope directory must stay
// declared before the lock files built from them. An empty scope falls back to the temporary
// directory.
SingleInstanceGuard::SingleInstanceGuard(const QString& key, const QString& scopeDirectory)
    : _key(key)
    , _memLockKey(makeKeyHash(key, QStringLiteral("_memLockKey")))
    , _sharedMemKey(makeKeyHash(key, QStringLiteral("_sharedmemKey")))
    , _scopeDirectory(scopeDirectory.isEmpty() ? QDir::tempPath() : scopeDirectory)
    , _memLock(inScope(_scopeDirectory, _memLockKey))
    , _instanceMark(inScope(_scopeDirectory, _sharedMemKey))
{
    // The mark is held for the whole run: only a dead owner makes it stale, never its age.
    _instanceMark.setStaleLockTime(0);
}

bool SingleInstanceGuard::_holdsMark() const
{
    return _instanceMark.isLocked();
}

bool SingleInstanceGuard::acquire()
{
    if (_holdsMark()) {
        release();
        return false;
    }
    // A mark left by a process that no longer runs is taken over; one of a running process is not.
    const bool lockedSteps = _memLock.lock();
    // Zero timeout: a start that finds a live owner is refused at once instead of waiting.
    const bool taken = _instanceMark.tryLock(0);
    // lock() can fail, for example in a directory without write access. The mark is tried all the
    // same, and only a lock that was really taken is given back.
    if (lockedSteps) {
        _memLock.unlock();
    }
    return taken;
}

void SingleInstanceGuard::release()
{
    const bool lockedSteps = _memLock.lock();
    // After a refused acquire() the mark belongs to another process, so it is left alone.
    if (_instanceMark.isLocked()) {
        _instanceMark.unlock();
    }
    if (lockedSteps) {
        _memLock.unlock();
    }
}

QString SingleInstanceGuard::instanceMarkFile() const
{
    return inScope(_scopeDirectory, _sharedMemKey);
}

#else

SingleInstanceGuard::SingleInstanceGuard(const QString& key, const QString& scopeDirectory)
    : _key(key)
    , _memLockKey(makeKeyHash(key, QStringLiteral("_memLockKey")))
    , _sharedMemKey(makeKeyHash(key, QStringLiteral("_sharedmemKey")))
    , _scopeDirectory(scopeDirectory)
    , _sharedMem(_sharedMemKey)
    , _memLock(_memLockKey, 1, QSystemSemaphore::Open)
{
    // Attaching and dropping a segment whose owner is gone lets the platform free it.
    _memLock.acquire();
    {
        QSharedMemory fix(_sharedMemKey);
        if (fix.attach()) {
            fix.detach();
        }
    }
    _memLock.release();
}

bool SingleInstanceGuard::_holdsMark() const
{
    return _sharedMem.isAttached();
}

bool SingleInstanceGuard::acquire()
{
    if (!_holdsMark()) {
        _memLock.acquire();
        // Attaching works only while the segment exists, which means another holder. It is dropped
        // at once so that this process does not keep the segment alive.
        const bool otherRunning = _sharedMem.attach();
        if (otherRunning) {
            _sharedMem.detach();
        }
        _memLock.release();
        if (otherRunning) {
            return false;
        }
    }

    _memLock.acquire();
    // Fails if another process created the segment since the check above, or if this object
    // already holds it. Both cases end in release() and a refusal.
    const bool created = _sharedMem.create(segmentSize);
    _memLock.release();
    if (created) {
        return true;
    }
    release();
    return false;
}

void SingleInstanceGuard::release()
{
    _memLock.acquire();
    if (_sharedMem.isAttached()) {
        _sharedMem.detach();
    }
    _memLock.release();
}

QString SingleInstanceGuard::instanceMarkFile() const
{
    return QString();
}

#endif

SingleInstanceGuard::~SingleInstanceGuard()
{
    // Harmless after an explicit release(): the mark is no longer held, so nothing is dropped
    // twice.
    release();
}

QString SingleInstanceGuard::makeKeyHash(const QString& key, const QString& salt)
{
    // The parts are joined without a separator, so the differing suffixes alone keep the two names
    // of one key apart.
    QByteArray data = key.toUtf8();
    data.append(salt.toUtf8());
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex());
}

QString SingleInstanceGuard::programKey(const QString& productName)
{
    return QStringLiteral("%1 RunGuardKey").arg(productName, 0, QLatin1Char(' '));
}

QString SingleInstanceGuard::defaultScopeDirectory()
{
#ifdef Q_OS_UNIX
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
#else
    return QString();
#endif
}
