#pragma once

// Lets one instance of the program run at a time. One lock marks the running instance, a second one
// serialises the check-and-take steps between processes; both are named by SHA-1 hashes of the key
// text with a suffix.
//
// Where the platform's named kernel objects vanish with their last user (Windows), the marks are an
// 8-byte shared-memory segment and a system semaphore. On Unix, System V segments outlive crashed
// owners and their keys (derived from file inode numbers) collide between unrelated files, which
// makes a start refuse itself; there the marks are lock files, which name their owner's process and
// are taken over once it is gone. On Unix they live in a scope directory, by default the user's
// runtime directory, so one user's instance does not block another's (and a test can use a scope
// of its own).
//
// Threading: main thread only.

#include <QtCore/QString>

#ifdef Q_OS_UNIX
#include <QtCore/QLockFile>
#else
#include <QtCore/QSharedMemory>
#include <QtCore/QSystemSemaphore>
#endif

class SingleInstanceGuard
{
public:
    explicit SingleInstanceGuard(const QString& key, const QString& scopeDirectory = defaultScopeDirectory());
    ~SingleInstanceGuard();

    SingleInstanceGuard(const SingleInstanceGuard&) = delete;
    SingleInstanceGuard& operator=(const SingleInstanceGuard&) = delete;

    // True when this process is the one instance and now holds the mark. Asking again while holding
    // it gives the mark up and returns false, as a second instance would.
    bool acquire();
    void release();

    // Lower-case hexadecimal SHA-1 of the UTF-8 bytes of key followed by those of salt.
    static QString makeKeyHash(const QString& key, const QString& salt);

    // "%1 RunGuardKey" with the product name.
    static QString programKey(const QString& productName);

    // The per-user runtime directory on Unix, empty elsewhere.
    static QString defaultScopeDirectory();

    QString memLockKey() const { return _memLockKey; }
    QString sharedMemKey() const { return _sharedMemKey; }
    // The file that marks the running instance (Unix only; empty elsewhere).
    QString instanceMarkFile() const;

private:
    bool _holdsMark() const;

    const QString _key;
    const QString _memLockKey;
    const QString _sharedMemKey;
    const QString _scopeDirectory;
#ifdef Q_OS_UNIX
    QLockFile _memLock;
    QLockFile _instanceMark;
#else
    QSharedMemory _sharedMem;
    QSystemSemaphore _memLock;
#endif
};
