#pragma once

// The signals whose queued deliveries the application object compresses, by declaring class and
// signal number (the signal's position among all signals of its class, inherited ones included,
// which is the number a queued delivery carries).
//
// Threading: filled on the GUI thread, consulted on whatever thread posts an event (while Qt holds
// the receiver's posted-event lock), hence the mutex; it nests inside no other lock of ours.

#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtCore/QSet>

class QMetaMethod;
struct QMetaObject;

class CompressedSignalList
{
public:
    // Returns false (and logs) when the method is not a signal.
    bool add(const QMetaMethod& signal);

    // Whether the signal number is registered for exactly that class.
    bool contains(const QMetaObject* metaObject, int signalNumber) const;

    // Whether the signal number is registered for the class or one of its base classes. A signal
    // keeps its number in derived classes, so a signal registered by the class that declares it is
    // found for senders of every subclass.
    bool containsForSender(const QMetaObject* senderClass, int signalNumber) const;

    static int _signalIndex(const QMetaMethod& method);

private:
    mutable QMutex _mutex;
    QHash<const QMetaObject*, QSet<int>> _signals;
};
