#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "UnattendedChild.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using testsupport::ChildOutcome;

const QString kSample = QStringLiteral(FETCHLING_SAMPLE_SANDBOX);
// The report of a failure that left the window's start: its place and the allocation's words.
const QString kStartFailure = u"[N7_Fetchling::main.main]"_s;
const QString kBadAllocation = u"bad allocation"_s;

// An unattended run so short of address space that building the window itself fails: where the
// failure leaves the window's start, the program reports it and ends as a start that failed (1).
// The report used to reach services already destroyed and the program died of a segmentation
// fault right after printing it. In this range the toolkit may also abort on its own, before our
// report (its font and painting code), so every limit that brings our report is checked and the
// others are passed over.
TEST(StartFailureChildTest, AFailureThatLeavesTheWindowsStartEndsWithItsReportAndExitCodeOne)
{
    if (!testsupport::addressSpaceLimitsWork())
        GTEST_SKIP() << "a sanitized program cannot start under an address-space limit";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const apptest::UnattendedChild child(dir.path(), kSample);
    ASSERT_EQ(child.setupFailure(), "");

    int reported = 0;
    for (qint64 limitKb = 90000; limitKb <= 140000 && reported < 3; limitKb += 2000) {
        SCOPED_TRACE(limitKb);
        const ChildOutcome outcome = child.run({.addressSpaceBytes = limitKb * 1024}, 60s);
        ASSERT_NE(outcome.end, ChildOutcome::End::Hung) << outcome.describe();
        if (!outcome.output.contains(kStartFailure))
            continue;
        ++reported;
        EXPECT_EQ(outcome.end, ChildOutcome::End::Exited) << outcome.describe();
        EXPECT_EQ(outcome.exitCode, 1) << outcome.describe();
        EXPECT_TRUE(outcome.output.contains(kBadAllocation)) << outcome.describe();
    }
    if (reported == 0)
        GTEST_SKIP() << "no limit from 90 to 140 MB made the window's start fail in this build";
}

} // namespace
