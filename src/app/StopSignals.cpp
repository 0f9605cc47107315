#include "StopSignals.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>

namespace app {

namespace {

// The pipe's end that the handler writes to: a handler is a plain function and can reach nothing
// else. Set before the handlers are installed and cleared after they are taken back.
volatile std::sig_atomic_t g_wakeFd = -1;
// Set by the first signal. Another thread may take a second signal before the first one's handler
// has put the default back: that one finds this set and ends the program itself.
std::atomic_flag g_stopping = ATOMIC_FLAG_INIT;

extern "C" void onStopSignal(int signal)
{
    const int savedErrno = errno;
    struct sigaction fallback
    {
    };
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(SIGTERM, &fallback, nullptr);
    ::sigaction(SIGINT, &fallback, nullptr);
    if (g_stopping.test_and_set()) {
        // Held back until this handler returns, then ends the program by the default.
        ::raise(signal);
    } else {
        const auto number = static_cast<unsigned char>(signal);
        // A full pipe already holds a stop: losing this byte loses nothing.
        [[maybe_unused]] const ssize_t written = ::write(g_wakeFd, &number, 1);
    }
    errno = savedErrno;
}

} // namespace

StopSignals::StopSignals(std::function<void(int signal)> stop)
    : m_stop(std::move(stop))
{
    if (::pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        // Without the pipe the signals keep their default: they end the program at once.
        m_pipe[0] = m_pipe[1] = -1;
        return;
    }
    g_wakeFd = m_pipe[1];
    g_stopping.clear();
    m_notifier = std::make_unique<QSocketNotifier>(m_pipe[0], QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] { readPipe(); });
    struct sigaction handler
    {
    };
    handler.sa_handler = &onStopSignal;
    // Both are held back while the handler runs: one that arrives meanwhile finds the default
    // already in place and ends the program, instead of being taken for the first.
    sigemptyset(&handler.sa_mask);
    sigaddset(&handler.sa_mask, SIGTERM);
    sigaddset(&handler.sa_mask, SIGINT);
    // A system call that the signal interrupts goes on: the stop happens on the main loop.
    handler.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &handler, &m_previousTerm);
    ::sigaction(SIGINT, &handler, &m_previousInt);
}

StopSignals::~StopSignals()
{
    if (m_pipe[0] < 0)
        return;
    ::sigaction(SIGTERM, &m_previousTerm, nullptr);
    ::sigaction(SIGINT, &m_previousInt, nullptr);
    g_wakeFd = -1;
    m_notifier.reset();
    ::close(m_pipe[0]);
    ::close(m_pipe[1]);
}

void StopSignals::readPipe()
{
    unsigned char number = 0;
    while (::read(m_pipe[0], &number, 1) == 1) {
        if (m_received != 0)
            continue;
        m_received = number;
        m_stop(number);
    }
}

} // namespace app
