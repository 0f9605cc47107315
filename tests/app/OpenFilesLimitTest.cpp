#include <gtest/gtest.h>

#include <algorithm>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/OpenFilesLimit.h"

namespace {

// A hard limit of 0 stands for the test process's own, which may be any; the soft limit then
// rises to what a run wants or to that hard limit, whichever is lower.
struct LimitCase
{
    rlim_t soft;
    rlim_t hard;
    rlim_t expected;
};

class OpenFilesLimitTest : public ::testing::TestWithParam<LimitCase>
{
};

// Each case changes the limits of a child of its own, so that the test process keeps its own.
TEST_P(OpenFilesLimitTest, TheSoftLimitRisesTowardsWhatARunNeedsWithinTheHardOne)
{
    LimitCase c = GetParam();
    rlimit current{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &current), 0);
    if (c.hard == 0) {
        c.hard = current.rlim_max;
        c.expected = current.rlim_max == RLIM_INFINITY ? app::OpenFilesLimit::kWanted
                                                       : std::min<rlim_t>(app::OpenFilesLimit::kWanted, c.hard);
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit start{c.soft, c.hard};
        if (::setrlimit(RLIMIT_NOFILE, &start) != 0)
            ::_exit(10);
        const unsigned long reported = app::OpenFilesLimit::raise();
        rlimit after{};
        if (::getrlimit(RLIMIT_NOFILE, &after) != 0)
            ::_exit(11);
        if (after.rlim_cur != c.expected || reported != c.expected)
            ::_exit(12);
        ::_exit(after.rlim_max == c.hard ? 0 : 13);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

INSTANTIATE_TEST_SUITE_P(Limits, OpenFilesLimitTest,
                         ::testing::Values(LimitCase{32, 1000, 1000}, LimitCase{64, 64, 64}, LimitCase{32, 0, 0}));

} // namespace
