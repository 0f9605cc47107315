#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "UnattendedChild.h"
#include "app/OpenFilesLimit.h"
#include "base/FailureTexts.h"
#include "support/SanitizerBuild.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using testsupport::ChildOutcome;

class FewDescriptorsChildTest : public testing::TestWithParam<int>
{
};

// An unattended run of the sample under an open-files limit (`ulimit -n`, which the program cannot
// raise) far below what a run needs: the program ends by itself with an exit code of its own,
// prints its end and names every protocol it could not write with the cause that ran out, never a
// wrong sheet name or a missing spreadsheet program alone; it reports no failure of its own (the
// settings it cannot store are told as such) and leaves no lock and no scratch file behind.
// A workbook whose sheet could get no descriptor for its scratch file used to be handed to the
// spreadsheet library's close, which crashed: no CSV, no end, the lock and the scratch left.
TEST_P(FewDescriptorsChildTest, TheRunEndsByItselfAndNamesWhatRanOut)
{
    if (testsupport::sanitizerNeedsFreeDescriptors())
        GTEST_SKIP() << "the sanitizer build needs free descriptors to check the types it meets";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const apptest::UnattendedChild child(dir.path());
    ASSERT_EQ(child.setupFailure(), "");

    const ChildOutcome outcome = child.run({.openFiles = GetParam()}, 120s);

    ASSERT_EQ(outcome.end, ChildOutcome::End::Exited) << outcome.describe();
    EXPECT_FALSE(outcome.output.contains(QString::fromUtf16(apptest::kCrash))) << outcome.describe();
    EXPECT_TRUE(outcome.output.contains(u"Выгрузка документов завершена"_s)
                || outcome.output.contains(u"Выгрузка документов прервана"_s))
        << outcome.describe();
    EXPECT_TRUE(outcome.output.contains(u"Протокол"_s)) << outcome.describe();
    EXPECT_FALSE(outcome.output.contains(u"Invalid sheet name"_s, Qt::CaseInsensitive)) << outcome.describe();
    // The box of a workbook that could not be begun names the cause on its third line.
    if (outcome.output.contains(u"Microsoft Excel"_s)) {
        EXPECT_TRUE(outcome.output.contains(u"Причина: не удалось создать временный файл, т.к. "_s
                                            + QString::fromUtf16(core::failure::kTooManyFilesCause)))
            << outcome.describe();
    }
    EXPECT_FALSE(outcome.output.contains(u"/proc/self/fd"_s)) << outcome.describe();
    if (outcome.output.contains(u"Протокол не записан"_s)) {
        EXPECT_TRUE(outcome.output.contains(QString::fromUtf16(core::failure::kTooManyFilesCause)))
            << outcome.describe();
    }
    // A run that unloaded documents is no start that failed.
    EXPECT_NE(outcome.exitCode, 1) << outcome.describe();
    EXPECT_FALSE(QFileInfo::exists(child.unloadFolder() + u"/.N7_Fetchling.lock"_s)) << outcome.describe();
    for (const QString& entry : apptest::everythingBelow(child.unloadFolder()))
        EXPECT_FALSE(entry.section(u'/', -1).startsWith(u".fetchling-"_s)) << entry.toStdString();
    EXPECT_EQ(apptest::everythingBelow(child.environment().value(u"TMPDIR"_s)), QStringList());
}

// A run needs about 10 descriptors before its first document; these leave it none to spare, a
// few, and some for the downloads but not for every protocol.
INSTANTIATE_TEST_SUITE_P(Limits, FewDescriptorsChildTest, testing::Values(12, 14, 28, 30),
                         [](const testing::TestParamInfo<int>& limit) {
                             return "Files" + std::to_string(limit.param);
                         });

// The program started under every open-files limit from the three standard streams up to some
// above the floor it demands, with no runtime folder set (it makes its own): it never dies by a
// signal. Below the floor it says that it does not start, naming the limit it found and the one
// it needs, exits with 1 and leaves nothing; from the floor up, the unattended run goes to its own
// end, and the usage is printed at every limit. With 5 to 9 the toolkit's start used to die by
// SIGTRAP or SIGABRT and leave the runtime folder behind. At the lowest limits (3, or 4 when the
// starter left a descriptor open) the system cannot even load the program's libraries: it says so
// itself and ends with its own exit code.
TEST(FewDescriptorsFloorTest, NoLimitEndsTheProgramByASignal)
{
    if (testsupport::sanitizerNeedsFreeDescriptors())
        GTEST_SKIP() << "the sanitizer build needs free descriptors to check the types it meets";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    apptest::UnattendedChild child(dir.path());
    ASSERT_EQ(child.setupFailure(), "");
    child.environment().remove(u"XDG_RUNTIME_DIR"_s);
    const QString temporary = child.environment().value(u"TMPDIR"_s);
    const int floor = int(app::OpenFilesLimit::kFloorOffscreen);
    const QString program = QStringLiteral(FETCHLING_PROGRAM);
    // The system's loader, before any of the program runs.
    const QString kNotLoaded = u"error while loading shared libraries"_s;

    for (int limit = 3; limit <= floor + 4; ++limit) {
        SCOPED_TRACE("open files: " + std::to_string(limit));
        const ChildOutcome run = child.run({.openFiles = limit}, 120s);
        ASSERT_EQ(run.end, ChildOutcome::End::Exited) << run.describe();
        if (run.output.contains(kNotLoaded)) {
            EXPECT_LT(limit, floor) << run.describe();
        } else if (limit < floor) {
            EXPECT_EQ(run.exitCode, 1) << run.describe();
            EXPECT_TRUE(run.output.contains(
                u"Программа не запущена: ей позволено открыть не более %1 файлов"_s.arg(limit)
                + u" (предел открытых файлов, ulimit -n), а для запуска нужно не менее %1."_s.arg(floor)))
                << run.describe();
        } else if (limit >= floor) {
            EXPECT_NE(run.exitCode, 1) << run.describe();
            EXPECT_TRUE(run.output.contains(u"Выгрузка документов завершена"_s)
                        || run.output.contains(u"Выгрузка документов прервана"_s))
                << run.describe();
        }
        EXPECT_EQ(apptest::everythingBelow(temporary), QStringList()) << run.describe();

        const ChildOutcome help =
            testsupport::runLimited(program, {u"--help"_s}, child.environment(), {.openFiles = limit}, 60s);
        ASSERT_EQ(help.end, ChildOutcome::End::Exited) << help.describe();
        if (help.output.contains(kNotLoaded)) {
            EXPECT_LT(limit, floor) << help.describe();
        } else {
            EXPECT_EQ(help.exitCode, 0) << help.describe();
            EXPECT_TRUE(help.output.startsWith(u"Использование: N7_Fetchling"_s)) << help.describe();
        }
    }
}

// A window on a screen takes more descriptors than one off screen: under the off-screen floor it
// is refused before the toolkit starts, with the higher floor named, and no screen is reached.
TEST(FewDescriptorsFloorTest, AWindowOnAScreenDemandsItsOwnFloor)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    apptest::UnattendedChild child(dir.path());
    ASSERT_EQ(child.setupFailure(), "");
    child.environment().insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    child.environment().insert(u"DISPLAY"_s, u":n7-no-such-display"_s);
    const int limit = int(app::OpenFilesLimit::kFloorOnScreen) - 1;

    const ChildOutcome outcome =
        testsupport::runLimited(QStringLiteral(FETCHLING_PROGRAM), {}, child.environment(), {.openFiles = limit}, 60s);

    ASSERT_EQ(outcome.end, ChildOutcome::End::Exited) << outcome.describe();
    EXPECT_EQ(outcome.exitCode, 1) << outcome.describe();
    EXPECT_TRUE(outcome.output.contains(u"а для запуска нужно не менее %1."_s.arg(app::OpenFilesLimit::kFloorOnScreen)))
        << outcome.describe();
}

} // namespace
