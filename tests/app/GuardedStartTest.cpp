#include <new>
#include <vector>

#include <QWidget>

#include <gtest/gtest.h>

#include "app/GuardedStart.h"
#include "app/UiScopes.h"

using namespace Qt::StringLiterals;

namespace {

// What reached the sink, and whether the object the sink writes into was still there then.
struct SinkRecord
{
    bool ownerAlive = false;
    std::vector<bool> writesWhileAlive;
};

// The object of the start that the sink writes into (the run log): gone when the start is left.
class SinkOwner
{
public:
    explicit SinkOwner(SinkRecord& record)
        : m_record(record)
    {
        m_record.ownerAlive = true;
    }
    ~SinkOwner() { m_record.ownerAlive = false; }
    SinkOwner(const SinkOwner&) = delete;
    SinkOwner& operator=(const SinkOwner&) = delete;

private:
    SinkRecord& m_record;
};

// A window start that fails after it has hooked the ui into its own objects, as one that runs out
// of memory does: the failure is reported, and ends the program with 1, without reaching them.
TEST(GuardedStartTest, AFailedStartIsReportedAfterItsObjectsAreGoneAndEndsWithOne)
{
    core::QtUiServices ui(true);
    SinkRecord record;
    testing::internal::CaptureStderr();
    const app::StartOutcome outcome = app::guardedStart(ui, [&]() -> int {
        const SinkOwner owner(record);
        const app::ScopedUnattendedSink sink(
            ui, [&record](const QString&) { record.writesWhileAlive.push_back(record.ownerAlive); });
        QWidget window;
        const app::ScopedParentWindow parent(ui, &window);
        ui.msgBox(u"before the failure"_s, 0, u"title"_s);
        throw std::bad_alloc();
    });
    const std::string printed = testing::internal::GetCapturedStderr();

    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(outcome.failed);
    EXPECT_EQ(record.writesWhileAlive, std::vector<bool>{true})
        << "the report reached the sink of a start that is gone";
    EXPECT_NE(printed.find("[N7_Fetchling::main.main]"), std::string::npos) << printed;
    EXPECT_NE(printed.find("bad allocation"), std::string::npos) << printed;
}

TEST(GuardedStartTest, AStartThatEndsGivesItsOwnCode)
{
    core::QtUiServices ui(true);
    const app::StartOutcome outcome = app::guardedStart(ui, [] { return 3; });
    EXPECT_EQ(outcome.exitCode, 3);
    EXPECT_FALSE(outcome.failed);
}

} // namespace
