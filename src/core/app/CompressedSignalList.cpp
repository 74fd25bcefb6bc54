/*
 * Records signal numbers per class and looks them up under one mutex. add turns a method into its
 * number through _signalIndex before taking the lock, contains consults a single class, and
 * containsForSender climbs from the sender's class to its bases until one has the number
 * registered.
 */
#include "CompressedSignalList.h"

#include "KVXLoggingCategory.h"

#include <QtCore/QMetaMethod>

KVX_DECLARE_LOGGING_CATEGORY(KVXApplicationLog)

bool CompressedSignalList::add(const QMetaMethod& signal)
{
    const int signalNumber = _signalIndex(signal);
    if (signalNumber < 0) {
        return false;
    }
    const QMutexLocker locker(&_mutex);
    // The first signal of a class creates its set; adding the same signal again changes nothing.
    _signals[signal.enclosingMetaObject()].insert(signalNumber);
    return true;
}

bool CompressedSignalList::contains(const QMetaObject* metaObject, int signalNumber) const
{
    const QMutexLocker locker(&_mutex);
    const auto it = _signals.constFind(metaObject);
    return it != _signals.constEnd() && it->contains(signalNumber);
}

bool CompressedSignalList::containsForSender(const QMetaObject* senderClass, int signalNumber) const
{
    const QMutexLocker locker(&_mutex);
    if (_signals.isEmpty()) {
        return false;
    }
    for (const QMetaObject* metaObject = senderClass; metaObject; metaObject = metaObject->superClass()) {
        const auto it = _signals.constFind(metaObject);
        if (it != _signals.constEnd() && it->contains(signalNumber)) {
            return true;
        }
    }
    return false;
}

int CompressedSignalList::_signalIndex(const QMetaMethod& method)
{
    if (method.methodType() != QMetaMethod::Signal) {
        qCWarning(KVXApplicationLog) << "Internal error:" << Q_FUNC_INFO << "not a signal" << method.methodType();
        return -1;
    }

    const QMetaObject* metaObject = method.enclosingMetaObject();
    int signalCount = 0;
    // Method indexes count slots and other methods too, starting with the inherited ones. If
    // methods 0, 1 and 3 are signals and 2 is a slot, method 3 is the third signal and gets number
    // 2.
    for (int i = 0; i <= method.methodIndex(); ++i) {
        if (metaObject->method(i).methodType() == QMetaMethod::Signal) {
            ++signalCount;
        }
    }
    return signalCount - 1;
}
