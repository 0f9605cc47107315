/*
 * Starts a program under QProcess with resource limits and signal settings applied in the child
 * between fork and exec, then waits for it and reports how it ended. startLimited comes first: it
 * stores the start time on the QProcess, which awaitEnd reads to measure elapsed time.
 * waitWhileRunning may sit in between, polling a readiness check until the child ends or a
 * deadline passes. awaitEnd sorts the end into exited, signalled or hung, kills a hung child and
 * collects the merged output, which describe cuts to its tail.
 */
#include "LimitedChild.h"

#include <algorithm>
#include <csignal>

#include <sys/resource.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace testsupport {

namespace {

// The child's exit code when a limit could not be set: the program never ran.
constexpr int kLimitRefused = 126;
// describe keeps only this many characters from the end of the output, with an ellipsis in front
// when it cut any.
constexpr qsizetype kOutputTail = 4000;
// The child's start on the monotonic clock, kept on its QProcess: its outcome counts from there.
constexpr char kStartedAt[] = "testsupport.startedAt";

// Only differences between two readings mean anything; the steady clock ignores jumps of the wall
// clock.
qint64 steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Runs in the child between fork and exec: only calls that are safe there.
void applyLimit(int resource, qint64 bytes)
{
    // Zero or less means no limit, so a field of ProcessLimits left at 0 keeps what the child
    // inherited.
    if (bytes <= 0)
        return;
    const rlimit limit{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
    // A refused limit ends the child with 126 before exec, so the test sees kLimitRefused rather
    // than a run without the limit.
    if (::setrlimit(resource, &limit) != 0) {
        static constexpr char kMessage[] = "setrlimit refused the limit\n";
        [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
        ::_exit(kLimitRefused);
    }
}

// The same for a soft limit alone, below the hard one.
void applySoftLimit(int resource, qint64 value)
{
    rlimit limit{};
    if (value <= 0 || ::getrlimit(resource, &limit) != 0)
        return;
    // setrlimit rejects a soft value above the hard one, so it is clipped: 4096 against a hard
    // 1024 gives 1024.
    limit.rlim_cur = std::min(static_cast<rlim_t>(value), limit.rlim_max);
    if (::setrlimit(resource, &limit) != 0) {
        static constexpr char kMessage[] = "setrlimit refused the soft limit\n";
        [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
        ::_exit(kLimitRefused);
    }
}

} // namespace

std::string ChildOutcome::describe() const
{
    QString how;
    switch (end) {
    case End::NotStarted:
        how = QStringLiteral("did not start");
        break;
    case End::Exited:
        how = QStringLiteral("exited with %1").arg(exitCode);
        break;
    case End::Signalled:
        how = QStringLiteral("was ended by signal %1").arg(exitCode);
        break;
    case End::Hung:
        how = QStringLiteral("still ran at the deadline and was killed");
        break;
    }
    const QString tail = output.size() > kOutputTail ? u"…"_s + output.right(kOutputTail) : output;
    return QStringLiteral("the child %1 after %2 ms; its output:\n%3").arg(how).arg(elapsedMs).arg(tail).toStdString();
}

ChildOutcome runLimited(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
                        const ProcessLimits& limits, std::chrono::milliseconds deadline)
{
    QProcess process;
    startLimited(process, program, arguments, environment, limits);
    return awaitEnd(process, deadline);
}

bool startLimited(QProcess& process, const QString& program, const QStringList& arguments,
                  const QProcessEnvironment& environment, const ProcessLimits& limits)
{
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    // The lambda captures limits by value, so the child reads its own copy.
    process.setChildProcessModifier([limits] {
        applyLimit(RLIMIT_AS, limits.addressSpaceBytes);
        applyLimit(RLIMIT_STACK, limits.stackBytes);
        applyLimit(RLIMIT_NOFILE, limits.openFiles);
        applySoftLimit(RLIMIT_NOFILE, limits.openFilesSoft);
        if (limits.ignoredSignal != 0)
            ::signal(limits.ignoredSignal, SIG_IGN);
        // A blocked signal stays pending across exec, so the program finds it waiting once it
        // unblocks it.
        if (limits.waitingSignal != 0) {
            sigset_t held;
            sigemptyset(&held);
            sigaddset(&held, limits.waitingSignal);
            ::pthread_sigmask(SIG_BLOCK, &held, nullptr);
            ::raise(limits.waitingSignal);
        }
    });
    // Stored on the process so that awaitEnd can measure from here even after waitWhileRunning was
    // used.
    process.setProperty(kStartedAt, steadyMs());
    process.start(program, arguments);
    return process.waitForStarted();
}

bool waitWhileRunning(QProcess& process, const std::function<bool()>& ready, std::chrono::milliseconds deadline,
                      std::chrono::milliseconds every)
{
    QElapsedTimer waited;
    waited.start();
    // ready is tested before each wait, so a ready child returns true without waiting one more
    // interval.
    while (process.state() == QProcess::Running && !waited.hasExpired(deadline.count())) {
        if (ready())
            return true;
        // A child that ends here can no longer become ready; awaitEnd then finds it not running
        // and waits no more.
        if (process.waitForFinished(static_cast<int>(every.count())))
            return false;
    }
    return false;
}

ChildOutcome awaitEnd(QProcess& process, std::chrono::milliseconds deadline)
{
    ChildOutcome outcome;
    // A program that never started has no exit status; the outcome carries only the error text.
    if (process.error() == QProcess::FailedToStart) {
        outcome.output = process.errorString();
        return outcome;
    }
    // A child already seen to end (by waitWhileRunning) is not waited for again.
    if (process.state() == QProcess::NotRunning || process.waitForFinished(static_cast<int>(deadline.count()))) {
        outcome.end =
            process.exitStatus() == QProcess::NormalExit ? ChildOutcome::End::Exited : ChildOutcome::End::Signalled;
        // On Unix a crashed child's code is the signal that ended it.
        outcome.exitCode = process.exitCode();
    } else {
        // Past the deadline the child is killed and reaped, so none outlives the test; its exit
        // code is not read.
        outcome.end = ChildOutcome::End::Hung;
        process.kill();
        process.waitForFinished();
    }
    // Counts from the stored start, so time spent in waitWhileRunning is included.
    outcome.elapsedMs = steadyMs() - process.property(kStartedAt).toLongLong();
    outcome.output = QString::fromLocal8Bit(process.readAll());
    return outcome;
}

} // namespace testsupport
