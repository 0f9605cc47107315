#include <QFile>

#include <gtest/gtest.h>

#include "mainwindow/WindowRunFixture.h"
#include "run/StartSequence.h"

using namespace Qt::StringLiterals;

namespace {

using mainwindow::MainWindowControls;

// The system asks the program to end (SIGTERM or SIGINT reach the window so): the run stops as at
// the Stop answer, without its question, and the window closes without a box.
class WindowStopTest : public mainwindow::test::WindowRunFixture
{
protected:
    bool lockLeft() const { return QFile::exists(out() + u".N7_Fetchling.lock"_s); }
};

TEST_F(WindowStopTest, ARunUnderWayStopsWithoutItsQuestionAndTheWindowClosesWithoutBoxes)
{
    options.Set_LastDateEnd(u"15.06.2024"_s);
    const auto window = load();
    window->show();
    const MainWindowControls& c = window->controls();
    bool stopped = false;
    ui.onProcessEvents = [&] {
        if (!stopped && window->busyMode() == 2 && c.theMaxDocsCountInOneList->text() != u"0"_s) {
            stopped = true;
            window->stopAndClose();
        }
    };
    window->controls().theButtonExecute->click();
    ui.onProcessEvents = {};

    ASSERT_TRUE(stopped);
    EXPECT_TRUE(ui.boxes.empty()) << ui.boxes.front().prompt.toStdString();
    ASSERT_EQ(listener.ended.size(), 1U);
    EXPECT_TRUE(listener.ended.at(0).stopped);
    EXPECT_EQ(protocols().size(), 3) << "the protocols of what was done are written";
    EXPECT_FALSE(lockLeft());
    EXPECT_FALSE(window->isVisible()) << "the window closes";
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(options.GetDefault_LastDateEnd(), u"15.06.2024"_s) << "a stopped run stores no end date";
}

TEST_F(WindowStopTest, ProtocolsBeingWrittenAreFinishedAndTheWindowClosesWithoutBoxes)
{
    const auto window = load();
    window->show();
    bool stopped = false;
    ui.onProcessEvents = [&] {
        if (!stopped && window->busyMode() == 3) {
            stopped = true;
            window->stopAndClose();
        }
    };
    window->controls().theButtonExecute->click();
    ui.onProcessEvents = {};

    ASSERT_TRUE(stopped);
    EXPECT_TRUE(ui.boxes.empty()) << ui.boxes.front().prompt.toStdString();
    ASSERT_EQ(listener.ended.size(), 1U);
    EXPECT_FALSE(listener.ended.at(0).stopped);
    EXPECT_EQ(protocols().size(), 3);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(WindowStopTest, AnUnattendedStartStoppedBeforeItsRunNeverRuns)
{
    ui.unattended = true;
    const auto window = load(u"/AUTOSTART"_s);
    window->show();
    ASSERT_TRUE(window->controls().theStartingTimer->isActive());

    window->stopAndClose();

    EXPECT_FALSE(window->controls().theStartingTimer->isActive());
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(listener.ended.empty());
    EXPECT_EQ(window->autoStartExitCode(), run::StartSequence::kExitRefused);
    EXPECT_TRUE(protocols().isEmpty());
}

} // namespace
