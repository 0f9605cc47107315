#include <csignal>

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

INSTANTIATE_TEST_SUITE_P(Signals, StopSignalChild, testing::Values(SIGTERM, SIGINT),
                         [](const testing::TestParamInfo<int>& signal) {
                             return std::string(signal.param == SIGTERM ? "SIGTERM" : "SIGINT");
                         });

// A job that a script started with "&" has SIGINT ignored: it stays ignored at every instant, and
// the run goes to its end.
TEST(StopSignalChildIgnored, ASigintThatTheStarterIgnoredStaysIgnored)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const apptest::UnattendedChild child(dir.path());
    ASSERT_TRUE(child.setupFailure().empty()) << child.setupFailure();

    QProcess process;
    ASSERT_TRUE(child.start(process, {.ignoredSignal = SIGINT}));
    // Again and again, from its first instant to its end: none may stop it.
    testsupport::waitWhileRunning(
        process,
        [&process] {
            ::kill(pid_t(process.processId()), SIGINT);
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

} // namespace
