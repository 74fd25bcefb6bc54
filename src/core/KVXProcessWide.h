#pragma once

// The life of a process-wide manager: created by the first call of its accessor, under a mutex of its
// own and without QObject parent; destroyed when the application object is destroyed, after which the
// accessor starts afresh (a later call creates a new object); destroyed at process exit if it still
// exists, after which the accessor returns null. Callers tolerate null during shutdown.
//
//     MultiVehicleManager* MultiVehicleManager::instance() { return KVXProcessWide<MultiVehicleManager>::instance(); }
//
// Threading: instance() and destroy() may be called from any thread; the object itself belongs to the
// thread that created it (the GUI thread, as a rule).

#include <QtCore/QBasicMutex>
#include <QtCore/QCoreApplication>
#include <QtCore/QMutexLocker>

template <typename T> class KVXProcessWide
{
public:
    static T* instance()
    {
        // Naming the guard makes it exist, so its destructor runs at process exit.
        (void)&_exitGuard;
        const QMutexLocker locker(&_mutex);
        if (!_object && !_exiting) {
            _object = new T();
            if (QCoreApplication::instance()) {
                // Runs in the application object's destructor.
                qAddPostRoutine(&KVXProcessWide::destroy);
            }
        }
        return _object;
    }

    // The object if it exists; never creates one.
    static T* existing()
    {
        const QMutexLocker locker(&_mutex);
        return _object;
    }

    // Puts the given object in place of the current one, which is destroyed. The object is owned from
    // here on; null leaves none.
    static void replace(T* object)
    {
        (void)&_exitGuard;
        T* previous = nullptr;
        {
            const QMutexLocker locker(&_mutex);
            if (object == _object) {
                return;
            }
            previous = _object;
            _object = object;
            if (object && !previous && QCoreApplication::instance()) {
                qAddPostRoutine(&KVXProcessWide::destroy);
            }
        }
        delete previous;
    }

    static void destroy()
    {
        T* object = nullptr;
        {
            const QMutexLocker locker(&_mutex);
            object = _object;
            _object = nullptr;
        }
        // Outside the lock: the destructor may ask other managers for their instances.
        delete object;
    }

private:
    struct ExitGuard {
        ~ExitGuard()
        {
            destroy();
            const QMutexLocker locker(&_mutex);
            _exiting = true;
        }
    };

    // Constant-initialised and trivially destructible, so they are usable before and after any
    // static constructor or destructor of the program runs.
    inline static QBasicMutex _mutex;
    inline static T* _object = nullptr;
    inline static bool _exiting = false;
    inline static ExitGuard _exitGuard;
};
