#include <csignal>

#include <sys/syscall.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "UnattendedChild.h"
#include "core/mFetchlingOptions.h"
#include "platform/family/GlobalUtility.h"
#include "platform/registry/JsonRegistry.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using testsupport::ChildOutcome;

const QString kNotBegun = u"Выгрузка не начата: программа остановлена сигналом."_s;

std::string signalName(int signal)
{
    switch (signal) {
    case SIGTERM:
        return "SIGTERM";
    case SIGINT:
        return "SIGINT";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "Signal" + std::to_string(signal);
    }
}

std::string nameOf(const testing::TestParamInfo<int>& signal)
{
    return signalName(signal.param);
}

QString storedLastDateEnd(const QString& folder)
{
    platform::registry::JsonRegistry registry(folder + u"/registry"_s);
    platform::family::GlobalUtility utility(registry);
    const core::mFetchlingOptions options(utility);
    return options.GetDefault_LastDateEnd();
}

class StopSignalChild : public testing::TestWithParam<int>
{
};

// A scheduler's stop that is already there when the program starts (sent before its first
// instant, held until the program lets it through) ends the unattended program with 2 and the
// line that nothing was unloaded: no run, no protocol, no end date kept.
TEST_P(StopSignalChild, ASignalAtTheFirstInstantEndsTheProgramWithTwoBeforeAnyRun)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const apptest::UnattendedChild child(dir.path());
    ASSERT_TRUE(child.setupFailure().empty()) << child.setupFailure();
    const QString endBefore = storedLastDateEnd(dir.path());

    const ChildOutcome outcome = child.run({.waitingSignal = GetParam()}, 60s);

    ASSERT_EQ(outcome.end, ChildOutcome::End::Exited) << outcome.describe();
    EXPECT_EQ(outcome.exitCode, 2) << outcome.describe();
    EXPECT_TRUE(outcome.output.contains(kNotBegun)) << outcome.describe();
    EXPECT_FALSE(QDir(child.unloadFolder()).exists(u"Ромашка"_s)) << "nothing was unloaded";
    EXPECT_TRUE(QDir(child.unloadFolder()).entryList({u"Протокол*"_s}, QDir::Files).isEmpty());
    EXPECT_EQ(storedLastDateEnd(dir.path()), endBefore);
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignalChild, testing::Values(SIGTERM, SIGINT, SIGHUP), nameOf);

class StopSignalChildIgnored : public testing::TestWithParam<int>
{
};

// A job that a script started with "&" has SIGINT ignored, one started under nohup SIGHUP: it
// stays ignored at every instant, and the run goes to its end.
TEST_P(StopSignalChildIgnored, ASignalThatTheStarterIgnoredStaysIgnored)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const apptest::UnattendedChild child(dir.path());
    ASSERT_TRUE(child.setupFailure().empty()) << child.setupFailure();
    const int signal = GetParam();

    QProcess process;
    ASSERT_TRUE(child.start(process, {.ignoredSignal = signal}));
    // Again and again, from its first instant to its end: none may stop it.
    testsupport::waitWhileRunning(
        process,
        [&process, signal] {
            ::kill(pid_t(process.processId()), signal);
            return false;
        },
        60s, 5ms);
    const ChildOutcome outcome = testsupport::awaitEnd(process, 0ms);
    const std::string output = outcome.describe();
    ASSERT_NE(outcome.end, ChildOutcome::End::Hung) << output;
    ASSERT_EQ(outcome.end, ChildOutcome::End::Exited) << output;
    EXPECT_EQ(outcome.exitCode, 0) << output;
    EXPECT_TRUE(outcome.output.contains(u"Выгрузка документов завершена."_s)) << output;
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignalChildIgnored, testing::Values(SIGINT, SIGHUP), nameOf);

// The program's main thread waits in its event loop: the system shows it blocked in poll or ppoll,
// which the program reaches only once its window is up and listens for a stop.
bool waitsInItsEventLoop(qint64 pid)
{
    QFile call(u"/proc/%1/syscall"_s.arg(pid));
    if (!call.open(QIODevice::ReadOnly))
        return false;
    bool blocked = false;
    const long number = call.readAll().split(' ').value(0).trimmed().toLong(&blocked);
#ifdef SYS_poll
    if (blocked && number == SYS_poll)
        return true;
#endif
    return blocked && number == SYS_ppoll;
}

// The window placement that the window stores at its close, -1 while none is stored.
int storedPaneTasksHeight(const QString& folder)
{
    platform::registry::JsonRegistry registry(folder + u"/registry"_s);
    const platform::family::GlobalUtility utility(registry);
    return utility.RegistryGetLong(u"Software\\Quorvel Labs\\N7_Fetchling\\frmDiadocUnloadDocs"_s, u"PaneTasksHeight"_s,
                                   -1);
}

class WindowSignalChild : public testing::TestWithParam<int>
{
};

// The window, off screen, over the settings store, with no runtime folder set (the program makes
// its own): a stop asked by the system closes it as a person's close does, saving what the close
// saves, and the program ends with 2, leaving no runtime folder behind. A terminal that closed
// under the window (SIGHUP) used to end it on the spot, and what the close saves was lost.
TEST_P(WindowSignalChild, TheWindowClosesSavingWhatTheCloseSaves)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    apptest::UnattendedChild child(dir.path());
    ASSERT_TRUE(child.setupFailure().empty()) << child.setupFailure();
    child.environment().insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    child.environment().remove(u"XDG_RUNTIME_DIR"_s);
    ASSERT_EQ(storedPaneTasksHeight(dir.path()), -1);

    QProcess process;
    ASSERT_TRUE(testsupport::startLimited(process, QStringLiteral(FETCHLING_PROGRAM), {}, child.environment(), {}));
    const bool waiting = testsupport::waitWhileRunning(
        process, [&process] { return waitsInItsEventLoop(process.processId()); }, 60s);
    if (waiting)
        ::kill(pid_t(process.processId()), GetParam());
    const ChildOutcome outcome = testsupport::awaitEnd(process, 60s);
    ASSERT_TRUE(waiting) << "the window never waited in its event loop: " << outcome.describe();

    ASSERT_EQ(outcome.end, ChildOutcome::End::Exited) << outcome.describe();
    EXPECT_EQ(outcome.exitCode, 2) << outcome.describe();
    EXPECT_FALSE(outcome.output.contains(QString::fromUtf16(apptest::kCrash))) << outcome.describe();
    EXPECT_GT(storedPaneTasksHeight(dir.path()), 0) << "the close stored no placement";
    EXPECT_EQ(apptest::everythingBelow(child.environment().value(u"TMPDIR"_s)), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Signals, WindowSignalChild, testing::Values(SIGTERM, SIGHUP), nameOf);

} // namespace
