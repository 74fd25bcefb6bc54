#pragma once

// Turns the operating system's termination signals (SIGTERM, SIGINT and SIGHUP: shutdown, logout,
// Ctrl-C in a terminal) into a quit request on the GUI thread, so the normal close path runs (close
// checks, link shutdown, the telemetry log saved). A second signal while that runs ends the process
// at once, by the signal's own default action.
//
// On POSIX the signal handler only writes the signal's number into one end of a socket pair; a
// notifier on the other end reads it in the event loop. Elsewhere nothing is installed.
//
// Threading: construct, use and destroy on the GUI thread; one object per process at a time.

#include <QtCore/QObject>

class QSocketNotifier;

class KVXQuitSignals : public QObject
{
    Q_OBJECT

public:
    explicit KVXQuitSignals(QObject* parent = nullptr);
    // Puts the default actions back.
    ~KVXQuitSignals() override;

    // False where the platform has no such signals or the socket pair could not be made.
    bool isInstalled() const { return _notifier != nullptr; }

signals:
    // Once, for the first signal; its number is given for the log.
    void quitRequested(int signalNumber);

private slots:
    void _readSignal();

private:
    QSocketNotifier* _notifier = nullptr; // child
};
