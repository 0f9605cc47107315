#include <algorithm>
#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "UnattendedChild.h"
#include "support/ChildProcess.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using testsupport::ChildOutcome;

// The wanted soft limit of open files, as the program raises it (app::OpenFilesLimit::kWanted).
constexpr rlim_t kWantedOpenFiles = 16384;
constexpr qint64 kLoweredSoftLimit = 256;

// The soft limit of open files of a running process, as the system reports it; 0 when unread.
rlim_t softOpenFilesOf(qint64 pid)
{
    QFile limits(u"/proc/%1/limits"_s.arg(pid));
    if (!limits.open(QIODevice::ReadOnly))
        return 0;
    const QRegularExpression line(uR"(^Max open files\s+(\d+)\s)"_s, QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(QString::fromLatin1(limits.readAll()));
    return match.hasMatch() ? match.captured(1).toULongLong() : 0;
}

// A run holds a descriptor for every download in flight: the program raises its soft limit of
// open files at its start, whatever limit a scheduler or a login gave it, as far as the hard limit
// allows. Read from the running program, as the system sees it.
TEST(ProgramEnvironmentChild, TheRunningProgramRaisesItsSoftLimitOfOpenFiles)
{
    rlimit own{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &own), 0);
    ASSERT_GT(own.rlim_max, rlim_t(kLoweredSoftLimit)) << "the hard limit leaves nothing to raise";
    const rlim_t expected = own.rlim_max == RLIM_INFINITY ? kWantedOpenFiles : std::min(kWantedOpenFiles, own.rlim_max);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const apptest::UnattendedChild child(dir.path());
    ASSERT_TRUE(child.setupFailure().empty()) << child.setupFailure();

    QProcess process;
    ASSERT_TRUE(child.start(process, {.openFilesSoft = kLoweredSoftLimit}));
    rlim_t seen = 0;
    // Read again and again from the program's first instant until it shows another limit than
    // the one it was started with: the start-up timer alone keeps it running for a second.
    const bool raised = testsupport::waitWhileRunning(
        process,
        [&] {
            const rlim_t soft = softOpenFilesOf(process.processId());
            if (soft != 0)
                seen = soft;
            return soft != 0 && soft != rlim_t(kLoweredSoftLimit);
        },
        60s, 1ms);
    const ChildOutcome outcome = testsupport::awaitEnd(process, 60s);
    EXPECT_TRUE(raised) << "the limit stayed " << seen << "; " << outcome.describe();
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.describe();
}

// A run started by cron or sudo has no runtime folder set: the program leaves nothing behind in
// the temporary folder, where the toolkit used to leave an empty "runtime-<user>" after each run.
TEST(ProgramEnvironmentChild, ARunWithoutARuntimeFolderLeavesNothingInTheTemporaryFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    apptest::UnattendedChild child(dir.path());
    ASSERT_TRUE(child.setupFailure().empty()) << child.setupFailure();
    child.environment().remove(u"XDG_RUNTIME_DIR"_s);
    const QString temporary = child.environment().value(u"TMPDIR"_s);
    ASSERT_FALSE(temporary.isEmpty());
    const auto left = [&temporary] {
        return QDir(temporary).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    };
    ASSERT_TRUE(left().isEmpty());

    const ChildOutcome outcome = child.run({}, 60s);

    ASSERT_EQ(outcome.end, ChildOutcome::End::Exited) << outcome.describe();
    EXPECT_EQ(outcome.exitCode, 0) << outcome.describe();
    EXPECT_TRUE(QDir(child.unloadFolder()).exists(u"Ромашка"_s)) << "the run unloaded the sample";
    EXPECT_EQ(left(), QStringList()) << outcome.describe();
}

// A run without a runtime folder set that is killed (SIGKILL: nothing of it runs on) leaves its
// private runtime folder in the temporary folder; the next start removes it, while the folder of
// a program that still runs (here held stopped, SIGSTOP) stays. Such folders used to pile up, one
// more after every crash, kill or second signal.
TEST(ProgramEnvironmentChild, AStartRemovesTheRuntimeFolderThatAKilledRunLeft)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    apptest::UnattendedChild child(dir.path());
    ASSERT_TRUE(child.setupFailure().empty()) << child.setupFailure();
    child.environment().remove(u"XDG_RUNTIME_DIR"_s);
    const QString temporary = child.environment().value(u"TMPDIR"_s);
    const auto runtimeFolders = [&temporary] {
        return QDir(temporary).entryList({u"N7_Fetchling-runtime-*"_s}, QDir::Dirs | QDir::Hidden);
    };
    // A start that goes on to the toolkit (--version and --help are answered before any clean-up):
    // the demo's set-up again, which writes the same settings.
    const auto startAnother = [&child] {
        return testsupport::runLimited(QStringLiteral(FETCHLING_PROGRAM),
                                       {u"--configure-demo"_s, apptest::sampleSandbox(), child.unloadFolder()},
                                       child.environment(), {}, 60s);
    };

    QProcess process;
    ASSERT_TRUE(child.start(process));
    const bool made = testsupport::waitWhileRunning(
        process, [&] { return !runtimeFolders().isEmpty(); }, 60s);
    ::kill(static_cast<pid_t>(process.processId()), SIGSTOP);
    ASSERT_TRUE(made) << "the run made no runtime folder of its own";
    const QStringList ofTheRun = runtimeFolders();

    EXPECT_EQ(startAnother().exitCode, 0);
    EXPECT_EQ(runtimeFolders(), ofTheRun) << "the folder of a program that still runs stays";

    ::kill(static_cast<pid_t>(process.processId()), SIGKILL);
    const ChildOutcome killed = testsupport::awaitEnd(process, 60s);
    ASSERT_EQ(killed.end, ChildOutcome::End::Signalled) << killed.describe();
    ASSERT_EQ(runtimeFolders(), ofTheRun) << "a killed program removes nothing itself";

    const ChildOutcome next = startAnother();
    EXPECT_EQ(next.exitCode, 0) << next.describe();
    EXPECT_EQ(runtimeFolders(), QStringList());
}

class LeftoverFifoChild : public testing::TestWithParam<const char*>
{
};

// Runtime folders of an ended program whose lock is a FIFO, or a link to one: no start waits at
// them, whatever it was asked, and it ends by itself as it would without them. They were not
// left by the program, so they stay. Such a lock used to hold every start in its open for ever,
// --version and --help too, and a SIGTERM did not end it.
TEST_P(LeftoverFifoChild, TheStartEndsByItself)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    apptest::UnattendedChild child(dir.path());
    ASSERT_TRUE(child.setupFailure().empty()) << child.setupFailure();
    child.environment().remove(u"XDG_RUNTIME_DIR"_s);
    const QString temporary = child.environment().value(u"TMPDIR"_s);
    const qint64 ended = testsupport::endedProcessId();
    ASSERT_NE(ended, 0);
    const QString withFifo = temporary + u"/N7_Fetchling-runtime-%1-Fifo00"_s.arg(ended);
    const QString withLink = temporary + u"/N7_Fetchling-runtime-%1-Link00"_s.arg(ended);
    const QString fifo = dir.filePath(u"fifo"_s);
    ASSERT_TRUE(QDir().mkpath(withFifo));
    ASSERT_TRUE(QDir().mkpath(withLink));
    ASSERT_EQ(::mkfifo(QFile::encodeName(withFifo + u"/.lock"_s).constData(), 0600), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(fifo, withLink + u"/.lock"_s));

    const QString argument = QString::fromLatin1(GetParam());
    const ChildOutcome outcome =
        testsupport::runLimited(QStringLiteral(FETCHLING_PROGRAM), {argument}, child.environment(), {}, 60s);

    ASSERT_NE(outcome.end, ChildOutcome::End::Hung) << "the start waited at the FIFO: " << outcome.describe();
    ASSERT_EQ(outcome.end, ChildOutcome::End::Exited) << outcome.describe();
    EXPECT_EQ(outcome.exitCode, 0) << outcome.describe();
    EXPECT_TRUE(QFileInfo::exists(withFifo + u"/.lock"_s));
    EXPECT_TRUE(QFileInfo(withLink + u"/.lock"_s).isSymLink());
}

INSTANTIATE_TEST_SUITE_P(Arguments, LeftoverFifoChild, testing::Values("--version", "--help", "/AUTOSTART"),
                         [](const testing::TestParamInfo<const char*>& argument) {
                             const std::string text = argument.param;
                             return text == "--version" ? std::string("Version")
                                    : text == "--help"  ? std::string("Help")
                                                        : std::string("Autostart");
                         });

} // namespace

namespace {

// A chroot or a bare container without /proc, as a mount namespace of the child's own gives it
// (/proc covered by an empty folder): the program cannot hold its unload folder, and says that
// /proc is missing, where it used to call every folder a system folder, and says nothing else, where
// the status bar's memory timer used to report a failure of the program before the refusal.
TEST(ProgramEnvironmentChild, WithoutProcTheStartIsRefusedNamingTheMissingProc)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const apptest::UnattendedChild child(dir.path());
    ASSERT_TRUE(child.setupFailure().empty()) << child.setupFailure();
    // As root a mount namespace of its own; otherwise a user namespace too, where the user maps to
    // root and may mount there.
    QStringList arguments = {u"--mount"_s};
    if (::geteuid() != 0)
        arguments.append(u"--map-root-user"_s);
    arguments += {u"sh"_s, u"-c"_s, u"mount -t tmpfs no-proc /proc && exec \"$0\" /AUTOSTART"_s,
                  QStringLiteral(FETCHLING_PROGRAM)};

    const ChildOutcome outcome = testsupport::runLimited(u"unshare"_s, arguments, child.environment(), {}, 60s);

    ASSERT_EQ(outcome.end, ChildOutcome::End::Exited) << outcome.describe();
    EXPECT_EQ(outcome.exitCode, 1) << outcome.describe();
    EXPECT_TRUE(outcome.output.contains(u"не подключена файловая система /proc"_s)) << outcome.describe();
    EXPECT_FALSE(outcome.output.contains(u"В системные папки выгрузка запрещена."_s)) << outcome.describe();
    // The refusal alone: the status bar's memory, which /proc tells, is not a failure of its own.
    EXPECT_FALSE(outcome.output.contains(QString::fromUtf16(apptest::kCrash))) << outcome.describe();
    EXPECT_FALSE(QDir(child.unloadFolder()).exists(u"Ромашка"_s)) << "nothing was unloaded";
}

} // namespace
