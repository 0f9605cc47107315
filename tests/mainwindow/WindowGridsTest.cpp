#include <QApplication>
#include <QTabBar>
#include <QTableView>

#include "WindowRunFixture.h"
#include "mainwindow/QueueModels.h"
#include "run/PumpingClock.h"
#include "run/Run.h"

using namespace Qt::StringLiterals;
using namespace core::msgbox;

namespace mainwindow::test {

namespace {

QString selectedKey(const QTabBar* tabs)
{
    return tabs->tabData(tabs->currentIndex()).toString();
}

// The count in the caption of the selected tab.
int selectedCount(const QTabBar* tabs)
{
    const QString caption = tabs->tabText(tabs->currentIndex());
    return caption.mid(caption.lastIndexOf(u'(') + 1).chopped(1).toInt();
}

// What Qt's message handler is given while it is installed, as the program's stderr would show it.
class MessageCapture final
{
public:
    MessageCapture()
    {
        lines().clear();
        m_previous = qInstallMessageHandler(&MessageCapture::handle);
    }
    ~MessageCapture() { qInstallMessageHandler(m_previous); }
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    static QStringList& lines()
    {
        static QStringList captured;
        return captured;
    }

private:
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message) { lines().append(message); }

    QtMessageHandler m_previous = nullptr;
};

using WindowGridsTest = WindowRunFixture;

// Through the Execute button: while the run goes on the grid of the selected tab never shows more
// rows than its tab caption counts, and after a run to its end the grids show what it unloaded and
// which lists it received, read from the window's organisations.
TEST_F(WindowGridsTest, TheGridsFollowARunOfTheWindowAndShowItsListsAtTheEnd)
{
    const auto window = load();
    const MainWindowControls& c = window->controls();
    int checks = 0;
    ui.onProcessEvents = [&] {
        if (window->busyMode() != 2 || selectedKey(c.theTabsDocs) != u"UnloadingList"_s)
            return;
        const QString caption = tabCaption(c.theTabsDocs, u"UnloadingList"_s);
        const int counted = caption.mid(caption.indexOf(u'(') + 1).chopped(1).toInt();
        EXPECT_LE(c.theGridDocs->model()->rowCount(), std::max(counted, options.Get_DocsLimit()));
        ++checks;
    };
    ui.expectBox(vbNo);
    execute(*window);
    ui.onProcessEvents = {};
    ASSERT_EQ(listener.ended.size(), 1u);
    const run::RunOutcome& outcome = listener.ended.front();
    ASSERT_FALSE(outcome.stopped);
    EXPECT_GT(checks, 0);

    EXPECT_EQ(selectedKey(c.theTabsDocs), u"UnloadedList"_s);
    EXPECT_EQ(selectedKey(c.theTabsTasks), u"ExecutedList"_s);
    const QAbstractItemModel& docs = *c.theGridDocs->model();
    ASSERT_EQ(docs.rowCount(), outcome.unloaded);
    ASSERT_GT(docs.rowCount(), 0);
    for (const int row : {0, docs.rowCount() - 1}) {
        EXPECT_FALSE(docs.data(docs.index(row, 0)).toString().isEmpty());
        EXPECT_FALSE(docs.data(docs.index(row, 3)).toString().isEmpty()) << "the organisation is found";
        EXPECT_FALSE(docs.data(docs.index(row, 7)).toString().isEmpty()) << "so is its type";
    }
    const QAbstractItemModel& tasks = *c.theGridTasks->model();
    EXPECT_EQ(tasks.rowCount(), outcome.listRequests);
    EXPECT_FALSE(c.theGridTasks->isColumnHidden(0)) << "the executed requests show their document counts";
    EXPECT_NE(tasks.data(tasks.index(0, 0)).toString().toInt(), 0);
    EXPECT_TRUE(ui.errorDialogCalls.empty());
}

// Whenever the window lets its messages through during a run, each strip's selected tab counts
// exactly the rows its grid shows: the count and the rows come from the same refresh.
TEST_F(WindowGridsTest, TheSelectedTabCountsTheRowsOfItsGridThroughoutARun)
{
    const auto window = load();
    window->show();
    const MainWindowControls& c = window->controls();
    int checks = 0;
    int withRows = 0;
    ui.onProcessEvents = [&] {
        // Qt's own turn too, as the program's message pump gives it: the paced refresh's timer.
        QApplication::processEvents();
        if (window->busyMode() != 2)
            return;
        for (const auto& [tabs, grid] : {std::pair{c.theTabsTasks, c.theGridTasks}, {c.theTabsDocs, c.theGridDocs}}) {
            const int rows = grid->model()->rowCount();
            EXPECT_EQ(selectedCount(tabs), rows) << tabs->tabText(tabs->currentIndex()).toStdString();
            withRows += rows > 0 ? 1 : 0;
        }
        ++checks;
    };
    ui.expectBox(vbNo);
    execute(*window);
    ui.onProcessEvents = {};
    ASSERT_EQ(listener.ended.size(), 1u);
    EXPECT_GT(checks, 10);
    EXPECT_GT(withRows, 0) << "the grids showed rows while the run went on";
    for (const QTabBar* tabs : {c.theTabsTasks, c.theTabsDocs})
        EXPECT_EQ(selectedCount(tabs), (tabs == c.theTabsTasks ? c.theGridTasks : c.theGridDocs)->model()->rowCount());
}

// Closing after a run stopped with downloads in flight: the close waits for them and the window
// paints meanwhile. Its grids read no record of the run that goes: nothing is logged, reported
// or asked about a cell. Repeated with other delays of the downloads and other moments of the stop.
class StopThenCloseTest : public WindowRunFixture, public testing::WithParamInterface<int>
{
protected:
    StopThenCloseTest() { options.Set_TimeOut(30); }

    run::PumpingClock pumping{clock, ui};
    run::Services pumped{options, pumping, ui, diadoc, unzipper, log, api};
};

TEST_P(StopThenCloseTest, TheGridsReadNoRecordThatIsGone)
{
    const int round = GetParam();
    slowDownloads(3000 + 1700 * round);
    const MessageCapture capture;
    const auto window = load({}, &pumped);
    window->show();
    const MainWindowControls& c = window->controls();
    int passesInFlight = 0;
    bool closing = false;
    int paintedInTheWait = 0;
    ui.onProcessEvents = [&] {
        QApplication::processEvents();
        if (closing) {
            for (QTableView* grid : {c.theGridTasks, c.theGridDocs})
                grid->viewport()->repaint();
            ++paintedInTheWait;
        }
    };
    ASSERT_NO_FATAL_FAILURE(executeAndStop(*window, [&] {
        return window->busyMode() == 2 && selectedKey(c.theTabsDocs) == u"UnloadingList"_s
               && c.theGridDocs->model()->rowCount() > 0 && ++passesInFlight > round;
    }));
    ASSERT_TRUE(listener.ended.front().stopped);
    ASSERT_GT(c.theGridDocs->model()->rowCount(), 0) << "downloads are in flight";
    for (QTableView* grid : {c.theGridTasks, c.theGridDocs})
        grid->viewport()->repaint();
    if (listener.ended.front().unloaded > 0)
        ui.expectBox(vbNo); // the viewer question

    closing = true;
    EXPECT_TRUE(window->close());
    closing = false;
    ui.onProcessEvents = {};

    EXPECT_GT(paintedInTheWait, 0) << "the close waited for the downloads in flight";
    for (const QString& line : MessageCapture::lines()) {
        EXPECT_FALSE(line.contains(u"Object variable"_s)) << line.toStdString();
        EXPECT_FALSE(line.startsWith(u"theGrid"_s)) << line.toStdString();
    }
    EXPECT_TRUE(ui.errorDialogCalls.empty());
    for (const auto& box : ui.boxes)
        EXPECT_FALSE(box.prompt.contains(u"Object variable"_s)) << box.prompt.toStdString();
    EXPECT_TRUE(ui.allScriptedAnswersUsed());
    EXPECT_FALSE(window->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Rounds, StopThenCloseTest, testing::Range(0, 10));

} // namespace

} // namespace mainwindow::test
