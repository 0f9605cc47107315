#pragma once

#include <chrono>
#include <functional>

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include "support/SanitizerBuild.h"

class QProcess;

namespace testsupport {

// Real resource limits for a child process, set between its fork and its exec; 0 leaves a limit
// as the test's own.
struct ProcessLimits
{
    qint64 addressSpaceBytes = 0; // RLIMIT_AS, what `ulimit -v` sets
    qint64 stackBytes = 0;        // RLIMIT_STACK, also the stack every new thread reserves
    // RLIMIT_NOFILE's soft limit, what `ulimit -Sn` sets; the hard limit stays the test's own.
    qint64 openFilesSoft = 0;
    // RLIMIT_NOFILE's soft and hard limits, what `ulimit -n` sets: a program cannot raise it.
    qint64 openFiles = 0;
    // A signal sent to the child before its program starts, held blocked so that it waits there:
    // it arrives at the program's first instant, as soon as the program lets it through.
    int waitingSignal = 0;
    // A signal that the child's starter set to be ignored, as a shell does for a job started
    // with "&".
    int ignoredSignal = 0;
};

// How a child ended.
struct ChildOutcome
{
    enum class End
    {
        NotStarted,
        Exited,
        Signalled,
        Hung, // still running at the deadline: killed
    };
    End end = End::NotStarted;
    int exitCode = -1; // the exit code, or the signal that ended it
    QString output;    // standard output and standard error, in the order written
    qint64 elapsedMs = 0;

    // One paragraph for a failure message: how it ended, and the tail of its output.
    std::string describe() const;
};

// A program run to its end in a child process under real limits, within a deadline: a run that
// does not end in time is killed, so a hang fails the test instead of holding it.
ChildOutcome runLimited(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
                        const ProcessLimits& limits, std::chrono::milliseconds deadline);

// The same in steps, for a test that acts on the child while it runs. Starts the program under the
// limits, its output and errors merged; false when it could not start.
bool startLimited(QProcess& process, const QString& program, const QStringList& arguments,
                  const QProcessEnvironment& environment, const ProcessLimits& limits);

// Asks `ready` again and again, every `every`, while the started child runs: true once it holds,
// false when the child ended first or the deadline passed. The child is reaped only when it is
// seen to end, so its process number stays its own for every call of `ready`.
bool waitWhileRunning(QProcess& process, const std::function<bool()>& ready, std::chrono::milliseconds deadline,
                      std::chrono::milliseconds every = std::chrono::milliseconds(50));

// Waits for the started child to end; one still running at the deadline is killed and called hung.
ChildOutcome awaitEnd(QProcess& process, std::chrono::milliseconds deadline);

// AddressSanitizer reserves terabytes of address space for its shadow memory: under any real
// address-space limit a sanitized program cannot even start, so such a test skips.
constexpr bool addressSpaceLimitsWork()
{
    return !sanitizedBuild();
}

} // namespace testsupport
