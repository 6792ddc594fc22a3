/*
 * Turns termination signals into an orderly quit through a socket pair that is made once per
 * process. The constructor creates the pair, watches its read end with a socket notifier and
 * installs one handler for all three signals. The handler only writes the signal's number as one
 * byte into the other end. Back in the event loop, onReadable drains the pair and quits the
 * application. The destructor puts the default actions back.
 */
#include "core/desktop/termination_signals.h"

#include "core/helper/log_categories.h"

#include <sys/socket.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDebug>
#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace {

// The constructor and the destructor both walk this list, so the set of signals restored is always
// the set installed.
constexpr std::array kSignals{SIGTERM, SIGHUP, SIGINT};
// The handler's end and the event loop's end. One pair per process.
int s_pair[2] = {-1, -1};

}  // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("terminationSignals"));
    // Only the first object makes the pair; a later one reuses it. On failure neither a notifier
    // nor any handler is installed, so the signals keep their default actions.
    if (s_pair[0] < 0 &&
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, s_pair) != 0) {
        qCWarning(lcDesktop).noquote()
            << "Cannot watch for the end of the session:" << std::strerror(errno);
        return;
    }
    m_notifier = new QSocketNotifier(s_pair[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::onReadable);

    struct sigaction action {};
    action.sa_handler = &TerminationSignals::handle;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls resume; a second signal of the kind gets the default action.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (const int signal : kSignals) {
        ::sigaction(signal, &action, nullptr);
    }
}

TerminationSignals::~TerminationSignals() {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int signal : kSignals) {
        ::sigaction(signal, &action, nullptr);
    }
}

void TerminationSignals::handle(int signal) {
    // Only async-signal-safe calls here.
    const int saved = errno;
    // The three signal numbers are small enough to fit in one byte. The socket is non-blocking, so
    // a full buffer drops the byte instead of stalling the handler.
    const auto byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(s_pair[0], &byte, 1);
    errno = saved;
}

void TerminationSignals::onReadable() {
    unsigned char byte = 0;
    // The loop reads until the non-blocking socket has nothing left and read stops returning 1.
    // When several signals came at once, only the last one is kept.
    while (::read(s_pair[1], &byte, 1) == 1) {
        m_received = byte;
    }
    // A wakeup before any byte has arrived leaves the value at 0 and does not quit.
    if (m_received == 0) {
        return;
    }
    qCInfo(lcDesktop).noquote() << QStringLiteral("Signal %1 received: quitting").arg(m_received);
    QCoreApplication::quit();
}
