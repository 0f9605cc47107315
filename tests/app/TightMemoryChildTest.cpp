#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "UnattendedChild.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using testsupport::ChildOutcome;

const QString kSample = QStringLiteral(FETCHLING_SAMPLE_SANDBOX);
const QString kBadAllocation = u"bad allocation"_s;
const QString kMemoryCause = QString::fromUtf16(apptest::kMemoryCause);

class TightMemoryChildTest : public testing::TestWithParam<qint64>
{
};

// Each chosen protocol (the demo chooses all three) is either written, where its line says, or
// named as not written; false with the lines when one is neither.
testing::AssertionResult everyProtocolAccountedFor(const ChildOutcome& outcome)
{
    const QRegularExpression line(uR"(^Протокол( не записан)?: (.+?)\r?$)"_s, QRegularExpression::MultilineOption);
    QStringList extensions;
    for (auto it = line.globalMatch(outcome.output); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString file = match.captured(2);
        if (match.captured(1).isEmpty() && !QFileInfo::exists(file))
            return testing::AssertionFailure() << "named as written but missing: " << file.toStdString();
        extensions.append(file.section(u'.', -1));
    }
    extensions.sort();
    if (extensions != QStringList{u"csv"_s, u"htm"_s, u"xlsx"_s})
        return testing::AssertionFailure() << "protocols named: " << extensions.join(u' ').toStdString();
    return testing::AssertionSuccess();
}

// An unattended run of the sample under an address space from the least that the README promises
// upwards, where the sign-in, the run or its protocols may still run out of memory: the program
// ends by itself, in time, with its own exit code and its own words (1 a start that failed, 2 the
// run's memory stop, 4 a protocol lost for want of memory, 0 a run that had enough), names every
// protocol that it could not write, and leaves no lock behind. It used to paint a window nobody saw
// into images it could not allocate, spin on it until killed, die inside the painting, the font
// loading, libxlsxwriter's escaping or the unpacking of an archive (its buffer on the stack), or
// lose the protocols after the first one without a word.
TEST_P(TightMemoryChildTest, TheUnattendedRunEndsByItselfWithItsOwnExitCode)
{
    if (!testsupport::addressSpaceLimitsWork())
        GTEST_SKIP() << "a sanitized program cannot start under an address-space limit";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const apptest::UnattendedChild child(dir.path(), kSample);
    ASSERT_EQ(child.setupFailure(), "");

    const ChildOutcome outcome = child.run({.addressSpaceBytes = GetParam() * 1024}, 60s);

    ASSERT_EQ(outcome.end, ChildOutcome::End::Exited) << outcome.describe();
    EXPECT_FALSE(QFileInfo::exists(child.unloadFolder() + u"/.N7_Fetchling.lock"_s)) << outcome.describe();
    switch (outcome.exitCode) {
    case 0:
        EXPECT_TRUE(everyProtocolAccountedFor(outcome)) << outcome.describe();
        break;
    case 1:
        EXPECT_TRUE(outcome.output.contains(kBadAllocation)) << outcome.describe();
        break;
    case 2:
        EXPECT_TRUE(outcome.output.contains(kMemoryCause)) << outcome.describe();
        EXPECT_TRUE(everyProtocolAccountedFor(outcome)) << outcome.describe();
        break;
    case 4:
        EXPECT_TRUE(outcome.output.contains(kBadAllocation)) << outcome.describe();
        EXPECT_TRUE(everyProtocolAccountedFor(outcome)) << outcome.describe();
        break;
    default:
        ADD_FAILURE() << "not an exit code of a run short of memory: " << outcome.describe();
    }
}

// In kilobytes, as `ulimit -v` takes them. Below the first, where the README promises no exit code,
// the toolkit's own font loading or window handling may end the program, and where exactly moves
// with every build of the program and of the toolkit.
INSTANTIATE_TEST_SUITE_P(Limits, TightMemoryChildTest,
                         testing::Values(110000, 111000, 112000, 114000, 116000, 120000, 140000),
                         [](const testing::TestParamInfo<qint64>& limit) {
                             return "Kb" + std::to_string(limit.param);
                         });

} // namespace
