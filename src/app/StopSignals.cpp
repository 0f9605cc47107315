#include "StopSignals.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>

namespace app {

namespace {

// What the handler reaches: a handler is a plain function and can reach nothing else. Set before
// the handlers are installed and cleared after they are taken back.
volatile std::sig_atomic_t g_wakeFd = -1;
// Which signals the handler puts back to their default: those it caught, in the order of kSignals.
volatile std::sig_atomic_t g_caught[StopSignals::kSignals.size()] = {};
// The first signal, 0 before it.
std::atomic<int> g_received{0};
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
    for (std::size_t i = 0; i < StopSignals::kSignals.size(); ++i) {
        if (g_caught[i] != 0)
            ::sigaction(StopSignals::kSignals[i], &fallback, nullptr);
    }
    if (g_stopping.test_and_set()) {
        // Held back until this handler returns, then ends the program by the default.
        ::raise(signal);
    } else {
        g_received.store(signal);
        const auto number = static_cast<unsigned char>(signal);
        // A full pipe already holds a stop: losing this byte loses nothing.
        [[maybe_unused]] const ssize_t written = ::write(g_wakeFd, &number, 1);
    }
    errno = savedErrno;
}

// Installs the handler for a signal unless it was set to be ignored; true when it was installed.
bool catchSignal(int signal, const struct sigaction& handler, struct sigaction& previous)
{
    if (::sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN)
        return false;
    return ::sigaction(signal, &handler, nullptr) == 0;
}

} // namespace

StopSignals::StopSignals()
{
    if (::pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        // Without the pipe the signals keep their default: they end the program at once.
        m_pipe[0] = m_pipe[1] = -1;
        return;
    }
    g_wakeFd = m_pipe[1];
    g_received.store(0);
    g_stopping.clear();
    struct sigaction handler
    {
    };
    handler.sa_handler = &onStopSignal;
    // All are held back while the handler runs: one that arrives meanwhile finds the default
    // already in place and ends the program, instead of being taken for the first.
    sigset_t stops;
    sigemptyset(&stops);
    for (const int signal : kSignals)
        sigaddset(&stops, signal);
    handler.sa_mask = stops;
    // A system call that the signal interrupts goes on: the stop happens on the main loop.
    handler.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        m_caught[i] = catchSignal(kSignals[i], handler, m_previous[i]);
        g_caught[i] = m_caught[i] ? 1 : 0;
    }
    // A mask inherited from the starter would hold the stop back for the whole run: the signals
    // are let through from here on, and one already waiting arrives now.
    ::pthread_sigmask(SIG_UNBLOCK, &stops, nullptr);
}

StopSignals::~StopSignals()
{
    restore();
    if (m_pipe[0] < 0)
        return;
    g_wakeFd = -1;
    m_notifier.reset();
    ::close(m_pipe[0]);
    ::close(m_pipe[1]);
}

int StopSignals::received() const
{
    return g_received.load();
}

void StopSignals::listen(std::function<void(int signal)> stop)
{
    if (m_pipe[0] < 0)
        return;
    m_stop = std::move(stop);
    m_notifier = std::make_unique<QSocketNotifier>(m_pipe[0], QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] { readPipe(); });
}

void StopSignals::stopListening()
{
    m_notifier.reset();
    m_stop = {};
}

void StopSignals::release()
{
    restore();
    if (const int signal = received(); signal != 0 && !m_delivered) {
        m_delivered = true;
        ::raise(signal);
    }
}

void StopSignals::restore()
{
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        if (m_caught[i])
            ::sigaction(kSignals[i], &m_previous[i], nullptr);
        m_caught[i] = false;
        g_caught[i] = 0;
    }
    m_notifier.reset();
}

void StopSignals::readPipe()
{
    unsigned char number = 0;
    while (::read(m_pipe[0], &number, 1) == 1) {
        if (m_delivered)
            continue;
        m_delivered = true;
        m_stop(number);
    }
}

} // namespace app
