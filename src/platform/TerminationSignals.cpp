#include "TerminationSignals.h"

#include <QSocketNotifier>

#if defined(Q_OS_UNIX)
#include <array>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#if defined(Q_OS_UNIX)
// The handlers that were installed before ours, put back by the destructor.
struct TerminationSignals::PreviousHandlers
{
    std::array<struct sigaction, 3> actions = {};
};
#else
struct TerminationSignals::PreviousHandlers
{
};
#endif

#if defined(Q_OS_UNIX)
namespace {

constexpr std::array<int, 3> handled = {SIGTERM, SIGINT, SIGHUP};

// The write end of the socket pair while handlers are installed, else -1. The handler may only
// read it; it is set before the handlers go in and cleared after they are gone.
volatile sig_atomic_t writeEnd = -1;

extern "C" void onSignal(int number)
{
    const int savedErrno = errno;
    const int fd = writeEnd;
    if (fd >= 0) {
        const unsigned char byte = static_cast<unsigned char>(number);
        // A full socket already holds a byte that ends the program; this one may be dropped.
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

bool makeNonBlockingAndCloseOnExec(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL);
    return flags != -1 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != -1 &&
           ::fcntl(fd, F_SETFD, FD_CLOEXEC) != -1;
}

} // namespace
#endif

TerminationSignals::TerminationSignals(QObject *parent)
    : QObject(parent)
    , m_previous(std::make_unique<PreviousHandlers>())
{
#if defined(Q_OS_UNIX)
    if (writeEnd != -1) {
        return;
    }
    int pair[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) {
        return;
    }
    if (!makeNonBlockingAndCloseOnExec(pair[0]) || !makeNonBlockingAndCloseOnExec(pair[1])) {
        ::close(pair[0]);
        ::close(pair[1]);
        return;
    }
    m_readEnd = pair[1];
    writeEnd = pair[0];
    m_notifier = std::make_unique<QSocketNotifier>(m_readEnd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this,
            [this](QSocketDescriptor, QSocketNotifier::Type) { readPending(); });

    // The pair exists, so a signal arriving from now on has somewhere to go.
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < handled.size(); ++i) {
        ::sigaction(handled[i], &action, &m_previous->actions[i]);
    }
    m_installed = true;
#endif
}

TerminationSignals::~TerminationSignals()
{
#if defined(Q_OS_UNIX)
    if (!m_installed) {
        return;
    }
    for (std::size_t i = 0; i < handled.size(); ++i) {
        ::sigaction(handled[i], &m_previous->actions[i], nullptr);
    }
    const int fd = writeEnd;
    writeEnd = -1;
    m_notifier.reset();
    ::close(fd);
    ::close(m_readEnd);
#endif
}

void TerminationSignals::setEnabled(bool enabled)
{
    if (m_notifier) {
        m_notifier->setEnabled(enabled);
    }
}

void TerminationSignals::readPending()
{
#if defined(Q_OS_UNIX)
    unsigned char bytes[16];
    while (true) {
        const ssize_t count = ::read(m_readEnd, bytes, sizeof bytes);
        if (count <= 0) {
            // Empty (EAGAIN), closed or failed: nothing more to deliver now.
            if (count < 0 && errno == EINTR) {
                continue;
            }
            return;
        }
        for (ssize_t i = 0; i < count; ++i) {
            emit received(int(bytes[i]));
        }
    }
#endif
}
