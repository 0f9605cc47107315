#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "UnattendedChild.h"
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

} // namespace
