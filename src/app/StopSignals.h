#pragma once

#include <array>
#include <csignal>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace app {

// SIGTERM, SIGINT and SIGHUP, as a scheduler, a person at the terminal or a terminal that closes
// (a dropped ssh session) sends them, all three alike, caught from the first instant of main: the
// handler itself only notes the signal and writes its number into a pipe, and nothing else
// happens inside it. Until the main loop listens, the program asks received(); once it listens,
// the signal (also one received before) becomes a call on the main loop. The first signal asks
// for an orderly stop; the handler puts the caught signals back to their default at once, so that
// a second one ends the program there and then, whatever the first stop is doing. A signal that
// the program was started with set to be ignored (SIGINT in a job that a script started with "&",
// SIGHUP under nohup) stays ignored. The previous handling returns when this ends.
class StopSignals final
{
public:
    static constexpr std::array<int, 3> kSignals{SIGTERM, SIGINT, SIGHUP};

    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The first signal received, 0 while there was none.
    int received() const;
    // From now on the first signal calls stop on the main loop, one received before included.
    // Needs the application.
    void listen(std::function<void(int signal)> stop);
    // The one that listened is going: no call any more.
    void stopListening();
    // The program will not listen (it only prints or writes settings): the signals get their
    // previous handling back, and one received meanwhile ends the program as it would have.
    void release();

private:
    // The previous handling back.
    void restore();
    void readPipe();

    std::function<void(int)> m_stop;
    int m_pipe[2] = {-1, -1};
    // For each signal of kSignals: caught, and its handling before.
    std::array<bool, kSignals.size()> m_caught{};
    std::array<struct sigaction, kSignals.size()> m_previous{};
    std::unique_ptr<QSocketNotifier> m_notifier;
    bool m_delivered = false;
};

} // namespace app
