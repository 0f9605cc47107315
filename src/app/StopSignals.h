#pragma once

#include <csignal>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace app {

// SIGTERM and SIGINT, as a scheduler or a person at the terminal sends them, become a call on the
// main loop: the handler itself only writes the signal's number into a pipe that the loop
// watches, and nothing else happens inside it. The first signal asks for an orderly stop; the
// handler puts both signals back to their default at once, so that a second one ends the program
// there and then, whatever the first stop is doing. The previous handling returns when this ends.
class StopSignals final
{
public:
    explicit StopSignals(std::function<void(int signal)> stop);
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The first signal received, 0 while there was none.
    int received() const { return m_received; }

private:
    void readPipe();

    std::function<void(int)> m_stop;
    int m_pipe[2] = {-1, -1};
    struct sigaction m_previousTerm
    {
    };
    struct sigaction m_previousInt
    {
    };
    std::unique_ptr<QSocketNotifier> m_notifier;
    int m_received = 0;
};

} // namespace app
