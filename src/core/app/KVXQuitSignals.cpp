/*
 * Carries a termination signal from its handler to the GUI thread as one byte through a socket
 * pair. The constructor makes the sockets and the notifier before it installs the handlers, and
 * the destructor undoes this in reverse. The sockets and the signal count are file-level state,
 * since a plain signal handler gets no object to work on.
 */
#include "KVXQuitSignals.h"

#include "KVXLoggingCategory.h"

#include <QtCore/QSocketNotifier>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#endif

KVX_DECLARE_LOGGING_CATEGORY(KVXApplicationLog)

#ifdef Q_OS_UNIX
namespace {

constexpr int handledSignals[] = { SIGTERM, SIGINT, SIGHUP };

// Written only before the handlers are installed and after they are removed.
int signalSockets[2] = { -1, -1 };
std::atomic<int> signalsSeen { 0 };

// Only async-signal-safe calls here.
extern "C" void onQuitSignal(int signalNumber)
{
    // The count covers all handled signals together: SIGINT followed by SIGTERM also takes this
    // branch.
    if (signalsSeen.fetch_add(1) > 0) {
        // The close path already runs and the operator insists.
        std::signal(signalNumber, SIG_DFL);
        // The signal is blocked while its own handler runs, so the raised one acts only on return.
        std::raise(signalNumber);
        return;
    }
    const char byte = char(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(signalSockets[0], &byte, 1);
}

} // namespace
#endif

KVXQuitSignals::KVXQuitSignals(QObject* parent)
    : QObject(parent)
{
#ifdef Q_OS_UNIX
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalSockets) != 0) {
        qCWarning(KVXApplicationLog) << "Termination signals are not handled: no socket pair";
        signalSockets[0] = signalSockets[1] = -1;
        return;
    }
    // Reset before the handlers exist, so a later object starts with a first signal again.
    signalsSeen = 0;
    _notifier = new QSocketNotifier(qintptr(signalSockets[1]), QSocketNotifier::Read, this);
    connect(_notifier, &QSocketNotifier::activated, this, &KVXQuitSignals::_readSignal);
    struct sigaction action = {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls that can be restarted resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : handledSignals) {
        ::sigaction(signalNumber, &action, nullptr);
    }
#endif
}

KVXQuitSignals::~KVXQuitSignals()
{
#ifdef Q_OS_UNIX
    // Without a notifier the constructor gave up early and changed no handler.
    if (!_notifier) {
        return;
    }
    // Handlers go first: one running after the closes would write to a dead or reused descriptor.
    for (const int signalNumber : handledSignals) {
        std::signal(signalNumber, SIG_DFL);
    }
    delete _notifier;
    _notifier = nullptr;
    ::close(signalSockets[0]);
    ::close(signalSockets[1]);
    signalSockets[0] = signalSockets[1] = -1;
#endif
}

void KVXQuitSignals::_readSignal()
{
#ifdef Q_OS_UNIX
    char byte = 0;
    if (::read(signalSockets[1], &byte, 1) != 1) {
        return;
    }
    qCDebug(KVXApplicationLog) << "Quit requested by signal" << int(byte);
    emit quitRequested(int(byte));
#endif
}
