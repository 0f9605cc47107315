/*
 * Runs the run machinery twice against the bundled sample service, with the window's grids bound
 * to each run through an observer, and checks that the grids follow each run. The fixture signs
 * in, builds the window's controls and a QueueViews over them, and gives each run a request for
 * all of 2024 into a temporary output folder. GridsObserver binds the views when a run starts and
 * unbinds them before the engine is released. On a failed download it refreshes the secondary
 * queue's grid first, then notes the row count, the last row, the failed id and the number of
 * boxes at that moment, which the test compares afterwards.
 */
#include <QDir>
#include <QMainWindow>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/ApplicationTitle.h"
#include "core/mAPI.h"
#include "core/mFetchlingOptions.h"
#include "core/mLogFile.h"
#include "core/mUnzipper.h"
#include "diadoc/AsyncContents.h"
#include "diadoc/AsyncDocRecord.h"
#include "diadoc/mDiadoc.h"
#include "engine/Fetchling.h"
#include "mainwindow/MainWindowControls.h"
#include "mainwindow/QueueViews.h"
#include "platform/diadoc/SandboxClientFactory.h"
#include "platform/diadoc/SandboxService.h"
#include "platform/shell/LinuxSpecialFolders.h"
#include "platform/zip/LibzipLibraries.h"
#include "run/Run.h"
#include "run/RunObserver.h"
#include "run/Services.h"
#include "run/SignIn.h"
#include "support/HeldFolderRun.h"
#include "support/ScriptedUiServices.h"
#include "support/TestRegistry.h"
#include "support/VirtualClock.h"

using namespace Qt::StringLiterals;

namespace mainwindow::test {

namespace {

// What a window's observer does for its grids: binds them to each run's queues, lets go of them
// before they go, and shows a failure's list before the failure is judged. It also notes what
// the grid showed at that moment and whether a box had been shown yet.
class GridsObserver final : public run::RunObserver
{
public:
    // Only references are kept, so the views, the scripted UI and the grid must outlive the
    // observer.
    GridsObserver(QueueViews& views, const testsupport::ScriptedUiServices& ui, const QTableView& gridDocs)
        : m_views(views)
        , m_ui(ui)
        , m_gridDocs(gridDocs)
    {
    }
    void runStarted(engine::Fetchling& engine) override
    {
        m_views.bind(engine.AsyncTasks(), engine.AsyncDocs());
        // Kept so that a later failure can read the secondary queue that the grid should mirror.
        m_docs = &engine.AsyncDocs();
    }
    void releasingEngine(engine::Fetchling&) override
    {
        // Unbinding before the engine goes keeps the grids from reading queues that are being
        // destroyed.
        m_views.unbind();
        m_docs = nullptr;
    }
    void failureListed(const std::shared_ptr<diadoc::AsyncTskRecord>& rec, int position) override
    {
        // A failed list request only refreshes the tasks grid; nothing is recorded for it.
        m_views.fAsyncTasks_OnAddedInSecondaryQueue(rec, position);
    }
    void failureListed(const std::shared_ptr<diadoc::AsyncDocRecord>& rec, bool ignored) override
    {
        // An ignored document goes to the ignored list's refresh and leaves the recorded values
        // untouched.
        if (ignored) {
            m_views.fAsyncDocs_OnAddedInПустыеЗапросы(rec);
            return;
        }
        m_views.fAsyncDocs_OnAddedInSecondaryQueue(rec);
        const auto& list = m_docs->SecondaryQueue();
        const QAbstractItemModel& model = *m_gridDocs.model();
        // Records the row count only when the grid matches the list, and -1 otherwise. For
        // example, a list of 3 with 3 rows records 3, but 2 rows records -1, which then fails the
        // test's check that the count is at least 1.
        rowsAtFailure.push_back(model.rowCount() == list.Count() ? model.rowCount() : -1);
        // On an empty grid the index is invalid, so this reads an empty string and can never equal
        // a document id.
        lastRowAtFailure = model.data(model.index(model.rowCount() - 1, 0)).toString();
        failedId = rec->DocumentId;
        // The test expects this to equal the count before the run, so no box may have been shown
        // before this refresh.
        boxesAtFailure.push_back(static_cast<int>(m_ui.boxes.size()));
    }

    std::vector<int> rowsAtFailure;
    std::vector<int> boxesAtFailure;
    QString lastRowAtFailure;
    QString failedId;

private:
    QueueViews& m_views;
    const testsupport::ScriptedUiServices& m_ui;
    const QTableView& m_gridDocs;
    const diadoc::AsyncContents* m_docs = nullptr;
};

// Sets each tab whose data matches, so the last match wins; a key that matches nothing leaves the
// selection as it was.
void selectTab(QTabBar& tabs, const QString& key)
{
    for (int i = 0; i < tabs.count(); ++i)
        if (tabs.tabData(i).toString() == key)
            tabs.setCurrentIndex(i);
}

// A run over the bundled sample service, its grids in the window's controls.
class QueueViewsRunTest : public ::testing::Test
{
protected:
    QueueViewsRunTest()
    {
        ui.unattended = true;
        // The absolute path of the sample folder is also the key the test later reads back to find
        // the service in the factory.
        options.Set_DiadocServerURL(QDir(QStringLiteral(FETCHLING_SAMPLE_SANDBOX)).absolutePath());
        options.Set_TypeDiadocAccount(1);
        options.Set_Login(u"buh@romashka.ru"_s);
        options.Set_Password(u"Ромашка2024"_s);
        options.Set_TimeOut(1);
        // Signing in happens in the constructor; the test asserts that persons are present and
        // prints signedIn.text when they are not.
        signedIn = run::SignIn(options, diadoc, ui).signIn();
        c = MainWindowControls::build(window);
        // The persons callback reads signedIn on every call instead of taking a copy at
        // construction.
        views = std::make_unique<QueueViews>(*c.theTabsTasks, *c.theGridTasks, *c.theTabsDocs, *c.theGridDocs, ui,
                                             clock, [this] { return signedIn.organisations.persons.get(); });
        // A pace of 0, so no change is held back for a later refresh the way a non-zero pace holds
        // it.
        views->setRefreshPace(0);
        QDir().mkpath(out());
    }

    // The trailing slash is part of the unload folder the request passes on.
    QString out() const { return dir.filePath(u"out"_s) + u'/'; }

    run::RunRequest request() const
    {
        run::RunRequest r;
        r.unloadFolder = out();
        r.from = QDate(2024, 1, 1);
        // Covers the whole of 2024 and every node the sign-in returned.
        r.to = QDate(2024, 12, 31);
        r.nodes = signedIn.organisations.nodes;
        return r;
    }

    // Members are built in declaration order and destroyed in reverse. The clock and options
    // therefore exist before the factory, diadoc and services that refer to them, and the views,
    // declared last, go first.
    QTemporaryDir dir;
    testsupport::TestRegistry registry;
    core::mFetchlingOptions options{registry.utility};
    testsupport::VirtualClock clock;
    platform::diadoc::SandboxClientFactory factory{[this] { return clock.nowMs(); }};
    testsupport::ScriptedUiServices ui;
    diadoc::mDiadoc diadoc{factory, options};
    platform::zip::LibzipLibraries zipLibraries;
    core::mUnzipper unzipper{zipLibraries, ui, QString::fromUtf16(core::kApplicationTitle)};
    core::mLogFile log{ui, [this] { return clock.currentDateTime(); }};
    platform::shell::LinuxSpecialFolders folders{dir.filePath(u"home"_s), dir.filePath(u"home/.config"_s)};
    core::mAPI api{folders};
    run::Services services{options, clock, ui, diadoc, unzipper, log, api};
    run::SignIn::Outcome signedIn;
    QMainWindow window;
    MainWindowControls c;
    std::unique_ptr<QueueViews> views;
};

TEST_F(QueueViewsRunTest, AFailuresListIsShownBeforeItsBoxAndTheGridsFollowEachRun)
{
    ASSERT_FALSE(signedIn.organisations.persons->isEmpty()) << signedIn.text.toStdString();
    GridsObserver observer(*views, ui, *c.theGridDocs);
    run::Run runner(services, observer);

    // A first run to its end: the grid of the unloaded documents shows them all, in order.
    selectTab(*c.theTabsDocs, u"UnloadedList"_s);
    // The first run has no faults and must finish without being stopped.
    const auto first = testsupport::executeHoldingFolder(runner, request(), signedIn.organisations);
    ASSERT_FALSE(first.stopped);
    QAbstractItemModel& docs = *c.theGridDocs->model();
    // The unloaded tab was selected before the run, so the grid's rows are the unloaded documents.
    ASSERT_EQ(docs.rowCount(), first.unloaded);
    const auto& unloaded = runner.engine()->AsyncDocs().UnloadedList();
    for (int row = 0; row < unloaded.Count(); ++row)
        ASSERT_EQ(docs.data(docs.index(row, 0)).toString(), unloaded.Item(row + 1)->DocumentId);
    selectTab(*c.theTabsTasks, u"ExecutedList"_s);
    // After the tab switch, the tasks grid shows the executed list, one row per list request of
    // the first run.
    EXPECT_EQ(c.theGridTasks->model()->rowCount(), first.listRequests);

    // A second run whose downloads fail with a write error: it lets go of the first run's queues,
    // shows the failed download in the secondary queue's grid before the box, and stops.
    platform::diadoc::FaultRule rule;
    rule.operation = u"SaveContentResult"_s;
    rule.text = u"Ошибка записи в файл"_s;
    // The rule names only an operation and a text, and is added to the same service the options
    // point at.
    factory.service(options.Get_DiadocServerURL())->addFault(rule);
    selectTab(*c.theTabsDocs, u"SecondaryQueue"_s);
    // The box count before the second run, which the observer's note is compared with.
    const std::size_t boxesBefore = ui.boxes.size();
    const auto second = testsupport::executeHoldingFolder(runner, request(), signedIn.organisations);
    EXPECT_TRUE(second.stopped);
    EXPECT_EQ(second.stopReason, u"Ошибка записи в файл"_s);
    ASSERT_FALSE(observer.rowsAtFailure.empty());
    // Only the first failure is checked; later ones may find the grid in another state.
    EXPECT_GE(observer.rowsAtFailure.front(), 1) << "the grid showed the secondary queue as it was";
    EXPECT_EQ(observer.lastRowAtFailure, observer.failedId);
    EXPECT_EQ(observer.boxesAtFailure.front(), static_cast<int>(boxesBefore)) << "no box before the refresh";
    EXPECT_GT(ui.boxes.size(), boxesBefore);
    // After the stop, the grid still shows the second engine's secondary queue, not the first
    // run's lists.
    EXPECT_EQ(docs.rowCount(), runner.engine()->AsyncDocs().SecondaryQueue().Count());

    // The views go before the run and its queues, as in the window, which declares them after it.
    views.reset();
}

} // namespace

} // namespace mainwindow::test
