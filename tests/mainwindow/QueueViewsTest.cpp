/*
 * Tests QueueViews by binding it to a task queue and a document queue built over a generated
 * ten-document sandbox, selecting tabs by their keys, queuing documents and checking the grids'
 * rows, captions, hidden columns, navigation, pace, colours and logging. Listeners attached to the
 * document queue shape each case. HoldDocs keeps documents where they were queued, FailureRefresh
 * stands in for the run's failure handlers, and RowsFollowTheList checks the grid after each move.
 * The fixture resets the views before any other member goes, and the last test checks the grids of
 * a loaded main window.
 */
#include <functional>
#include <memory>
#include <vector>

#include <QAbstractItemModelTester>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include "MainWindowFixture.h"
#include "core/ApplicationTitle.h"
#include "core/mFetchlingOptions.h"
#include "core/mLogFile.h"
#include "core/mUnzipper.h"
#include "diadoc/AsyncContents.h"
#include "diadoc/AsyncDocRecord.h"
#include "diadoc/AsyncTasks.h"
#include "diadoc/AsyncTskRecord.h"
#include "diadoc/FakeDiadoc.h"
#include "diadoc/PersonRecord.h"
#include "diadoc/RecordList.h"
#include "mainwindow/MainWindowControls.h"
#include "mainwindow/QueueViews.h"
#include "platform/diadoc/SandboxClientFactory.h"
#include "platform/diadoc/SandboxDocument.h"
#include "platform/diadoc/SandboxGenerator.h"
#include "platform/diadoc/SandboxService.h"
#include "platform/diadoc/Variant.h"
#include "platform/zip/LibzipLibraries.h"
#include "run/RunObserver.h"
#include "support/ScriptedUiServices.h"
#include "support/TestRegistry.h"
#include "support/VirtualClock.h"

using namespace Qt::StringLiterals;

namespace mainwindow::test {

namespace {

// The one person is added under this key and the task names it, so queued records resolve to ООО
// «Ромашка».
const QString kOrg = u"box-romashka"_s;

using DocRecord = diadoc::AsyncContentsListener::Record;

// Holds every download back: the documents stay where they were queued.
class HoldDocs final : public diadoc::AsyncContentsListener
{
public:
    // Setting the cancel flag on each change keeps row counts fixed for the tests that only look
    // at queuing.
    void OnChanged(bool& rCancel) override { rCancel = true; }
};

// Holds every list request back in the main queue.
class HoldTasks final : public diadoc::AsyncTasksListener
{
public:
    // Refusing each start keeps added requests in the main queue, where the test reads their
    // cells.
    void OnAllowNextTaskStart(bool& rAllow) override { rAllow = false; }
};

// What the run does for the window at a failure: the list refresh of the failure handlers.
class FailureRefresh final : public diadoc::AsyncContentsListener
{
public:
    explicit FailureRefresh(QueueViews& views)
        : m_views(views)
    {
    }
    // Forwards to the same refresh methods the run's observer calls, so secondary and ignored
    // grids update as in a run.
    void OnAddedInSecondaryQueue(const DocRecord& rec) override { m_views.fAsyncDocs_OnAddedInSecondaryQueue(rec); }
    void OnAddedInПустыеЗапросы(const DocRecord& rec) override { m_views.fAsyncDocs_OnAddedInПустыеЗапросы(rec); }

private:
    QueueViews& m_views;
};

// After every move of a record, the grid must show as many rows as its list holds.
class RowsFollowTheList final : public diadoc::AsyncContentsListener
{
public:
    // The check is called from each of the eight overrides below, once per reported move.
    explicit RowsFollowTheList(std::function<void()> check)
        : m_check(std::move(check))
    {
    }
    void OnAddedInMainQueue(const DocRecord&) override { m_check(); }
    void OnRemovedFromMainQueue(const DocRecord&) override { m_check(); }
    void OnAddedInSecondaryQueue(const DocRecord&) override { m_check(); }
    void OnRemovedFromSecondaryQueue(const DocRecord&) override { m_check(); }
    void OnAddedInUnloadingList(const DocRecord&) override { m_check(); }
    void OnRemovedFromUnloadingList(const DocRecord&) override { m_check(); }
    void OnAddedInUnloadedList(const DocRecord&) override { m_check(); }
    void OnAddedInПустыеЗапросы(const DocRecord&) override { m_check(); }

private:
    std::function<void()> m_check;
};

// Sets each tab whose data matches, so the last match wins; an unknown key changes nothing.
void selectTab(QTabBar& tabs, const QString& key)
{
    for (int i = 0; i < tabs.count(); ++i)
        if (tabs.tabData(i).toString() == key)
            tabs.setCurrentIndex(i);
}

// The window's queue controls as built, the views over them, a generated sample service and the
// two queues of a run on a virtual clock.
class QueueViewsTest : public ::testing::Test
{
protected:
    QueueViewsTest()
    {
        c = MainWindowControls::build(window);
        // The window is made large enough for the grids.
        window.resize(1400, 800);

        auto organisation = std::make_shared<fakediadoc::FakeOrganization>();
        // Maps type codes to captions; the tasks grid later shows Договор for Contract.
        organisation->types = {{u"Contract"_s, u"Договор"_s}, {u"Nonformalized"_s, u"Неформализованный"_s}};
        auto person = std::make_shared<diadoc::PersonRecord>(ui);
        person->Name = u"ООО «Ромашка»"_s;
        person->DiadocOrganization = organisation;
        persons.Add(person, kOrg);

        platform::diadoc::SandboxGenerator::Settings settings;
        settings.documents = 10;
        settings.polls = 1;
        const QString sandbox = dir.filePath(u"sandbox"_s);
        platform::diadoc::SandboxGenerator::write(sandbox, settings);
        // The service is found by the file URL of the generated folder.
        service = factory.service(QUrl::fromLocalFile(sandbox).toString());
        // Each document keeps a pointer into the service's document data, so that data must stay
        // in place while they are used.
        for (const auto& data : service->data().documents)
            documents.push_back(std::make_shared<platform::diadoc::SandboxDocument>(service, &data));
        // Queued documents take their organisation from this task's key.
        task.KeyОрганизацииВКоллекции = kOrg;
        QDir().mkpath(dir.filePath(u"out"_s));
        options.Set_DocsLimit(2);

        // Persons are read through shownPersons on each call, so a test can swap in another
        // collection after construction; log lines are collected for checks.
        views = std::make_unique<QueueViews>(
            *c.theTabsTasks, *c.theGridTasks, *c.theTabsDocs, *c.theGridDocs, ui, clock,
            [this] { return shownPersons; }, [this](const QString& line) { logLines.append(line); });
        views->setRefreshPace(0);
    }

    // Resetting here runs before any member is destroyed, so the views let go while the queues,
    // controls and window still exist.
    ~QueueViewsTest() override { views.reset(); }

    // Queues document n (from 0) into its own folder.
    void add(int n)
    {
        // Each document gets its own folder under out.
        const QString folder = dir.filePath(u"out/doc"_s + QString::number(n));
        docs.AddNewDocInQueue(task, documents.at(static_cast<std::size_t>(n)), folder, false, false);
    }

    void fault(int n, const QString& operation, platform::diadoc::FaultEffect effect, int firstAttempts)
    {
        platform::diadoc::FaultRule rule;
        rule.operation = operation;
        // The rule targets one document by its generated id; the effect and first attempts are
        // passed as given.
        rule.document = service->data().documents.at(static_cast<std::size_t>(n)).documentId;
        rule.effect = effect;
        rule.firstAttempts = firstAttempts;
        service->addFault(rule);
    }

    // Maps a tab key to the document list it shows; any other key falls through to the ignored
    // list.
    const diadoc::AsyncDocList& docsList(const QString& key) const
    {
        if (key == u"MainQueue")
            return docs.MainQueue();
        if (key == u"SecondaryQueue")
            return docs.SecondaryQueue();
        if (key == u"UnloadingList")
            return docs.UnloadingList();
        if (key == u"UnloadedList")
            return docs.UnloadedList();
        return docs.IgnoredList();
    }

    // Looks the controls up by object name, which checks that the built window gives them those
    // names.
    QTableView& gridDocs() { return *window.findChild<QTableView*>(u"theGridDocs"_s); }
    QTableView& gridTasks() { return *window.findChild<QTableView*>(u"theGridTasks"_s); }
    QTabBar& tabsDocs() { return *window.findChild<QTabBar*>(u"theTabsDocs"_s); }
    QTabBar& tabsTasks() { return *window.findChild<QTabBar*>(u"theTabsTasks"_s); }
    QString cell(QTableView& grid, int row, int column) const
    {
        return grid.model()->data(grid.model()->index(row, column)).toString();
    }

    QTemporaryDir dir;
    QMainWindow window;
    MainWindowControls c;
    testsupport::ScriptedUiServices ui;
    testsupport::VirtualClock clock;
    diadoc::PersonsCollection persons;
    const diadoc::PersonsCollection* shownPersons = &persons;
    QStringList logLines;

    platform::diadoc::SandboxClientFactory factory{[this] { return clock.nowMs(); }};
    std::shared_ptr<platform::diadoc::SandboxService> service;
    std::vector<std::shared_ptr<platform::diadoc::SandboxDocument>> documents;
    diadoc::AsyncTskRecord task;
    testsupport::TestRegistry registry;
    core::mFetchlingOptions options{registry.utility};
    platform::zip::LibzipLibraries libraries;
    core::mUnzipper unzipper{libraries, ui, QString::fromUtf16(core::kApplicationTitle)};
    core::mLogFile log{ui, [this] { return clock.currentDateTime(); }};
    diadoc::AsyncTasks tasks{options, clock, ui};
    diadoc::AsyncContents docs{options, clock, ui, unzipper, log};
    std::unique_ptr<QueueViews> views;
};

// Documents are held, and the unloading tab is shown while documents go to the main queue.
TEST_F(QueueViewsTest, AnEventOfAListWhoseTabIsNotSelectedChangesNothing)
{
    HoldDocs hold;
    docs.attach(&hold);
    views->bind(tasks, docs);
    selectTab(tabsDocs(), u"UnloadingList"_s);
    QAbstractItemModel& model = *gridDocs().model();
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    // Baseline for the UI's processEvents calls, which count the window pumps.
    const int pumped = ui.processEventsCalls;

    for (int n = 0; n < 3; ++n)
        add(n);
    ASSERT_EQ(docs.MainQueue().Count(), 3);
    // None of the model's four change signals may fire for a list that is not shown.
    EXPECT_EQ(inserted.size() + removed.size() + changed.size() + reset.size(), 0);
    EXPECT_EQ(ui.processEventsCalls, pumped) << "no messages are processed for a list not shown";
    EXPECT_EQ(model.rowCount(), 0);

    // Selecting the tab later shows the current rows.
    selectTab(tabsDocs(), u"MainQueue"_s);
    EXPECT_EQ(model.rowCount(), 3);
    // Row 2 is the third record, Item(3), since lists count from 1.
    EXPECT_EQ(cell(gridDocs(), 2, 0), docs.MainQueue().Item(3)->DocumentId);

    // Now the list is shown: a document more is one row more at the end, and the window is pumped.
    inserted.clear();
    add(3);
    ASSERT_EQ(inserted.size(), 1);
    // rowsInserted carries parent, first and last, so first and last both 3 mean one row appended
    // after the three.
    EXPECT_EQ(inserted[0][1].toInt(), 3);
    EXPECT_EQ(inserted[0][2].toInt(), 3);
    // Exactly one pump for the one shown change.
    EXPECT_EQ(ui.processEventsCalls, pumped + 1);
    docs.detach(&hold);
}

class GridThroughARun : public QueueViewsTest, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(GridThroughARun, TheRowsFollowTheirListAtEveryMoveAndShowItInOrder)
{
    // Runs once for each docs tab key listed in the instantiation below.
    const QString key = QString::fromLatin1(GetParam());
    // A fault on document 1's save. The test still expects six unloaded documents, so it only
    // delays that document, sending it through the secondary queue.
    fault(1, u"SaveContentResult"_s, platform::diadoc::FaultEffect::False, 1);
    views->bind(tasks, docs);
    selectTab(tabsDocs(), key);
    QAbstractItemModel& model = *gridDocs().model();
    // The Fatal mode aborts on any inconsistency in the model's signals or structure while the
    // rows change.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    FailureRefresh failures(*views);
    docs.attach(&failures);
    int checks = 0;
    RowsFollowTheList follow([&] {
        ++checks;
        // An ASSERT in the lambda returns only from the lambda, but the failure still fails the
        // test and names the event number.
        ASSERT_EQ(model.rowCount(), docsList(key).Count()) << "after event " << checks;
    });
    docs.attach(&follow);

    for (int n = 0; n < 6; ++n)
        add(n);
    // Document 2 again; the test expects exactly one ignored record.
    add(2); // listed twice: the repeat is ignored
    // Steps the queue until it yields no more results, which drives every download to its end.
    for (auto rec = docs.GetFirstResult(); rec; rec = docs.GetNextResult()) {
    }

    // Seven additions plus the moves from queue to unloading to unloaded add up to more than
    // twenty events.
    EXPECT_GT(checks, 20);
    EXPECT_EQ(docs.UnloadedList().Count(), 6);
    EXPECT_EQ(docs.IgnoredList().Count(), 1);
    const diadoc::AsyncDocList& list = docsList(key);
    ASSERT_EQ(model.rowCount(), list.Count());
    for (int row = 0; row < list.Count(); ++row) {
        const auto& rec = *list.Item(row + 1);
        EXPECT_EQ(cell(gridDocs(), row, 0), rec.DocumentId);
        const QString organisation =
            rec.DepartmentName.isEmpty() ? u"ООО «Ромашка»"_s : u"ООО «Ромашка», "_s + rec.DepartmentName;
        EXPECT_EQ(cell(gridDocs(), row, 3), organisation);
    }
    // An empty log means every row's organisation was resolved.
    EXPECT_TRUE(logLines.isEmpty()) << logLines.join(u'\n').toStdString();
    docs.detach(&follow);
    docs.detach(&failures);
}

INSTANTIATE_TEST_SUITE_P(Tabs, GridThroughARun,
                         ::testing::Values("MainQueue", "SecondaryQueue", "UnloadingList", "UnloadedList",
                                           "IgnoredList"));

// A tab key, the columns it hides in ascending order, and the caption of column 1, which is empty
// where the column is hidden.
struct TabColumns
{
    const char* key;
    std::vector<int> hidden;
    QString reasonCaption;
};

class TasksTabColumns : public QueueViewsTest, public ::testing::WithParamInterface<TabColumns>
{
};

TEST_P(TasksTabColumns, EachTabShowsItsColumns)
{
    const TabColumns& t = GetParam();
    selectTab(tabsTasks(), QString::fromLatin1(t.key));
    std::vector<int> hidden;
    // Columns are collected in ascending order and compared as a vector, so the set must match
    // exactly.
    for (int column = 0; column < TasksQueueModel::kColumnCount; ++column)
        if (gridTasks().isColumnHidden(column))
            hidden.push_back(column);
    EXPECT_EQ(hidden, t.hidden);
    EXPECT_EQ(gridTasks().model()->headerData(1, Qt::Horizontal).toString(), t.reasonCaption);
    // Hiding columns does not change the model, which keeps 8 columns on each tab.
    EXPECT_EQ(gridTasks().model()->columnCount(), 8);
}

INSTANTIATE_TEST_SUITE_P(
    Tabs, TasksTabColumns,
    ::testing::Values(TabColumns{"MainQueue", {0, 1, 7}, {}},
                      TabColumns{"SecondaryQueue", {0, 7}, u"Причина постановки в очередь на повторный запуск"_s},
                      TabColumns{"ExecutingList", {0, 1}, {}}, TabColumns{"ExecutedList", {1, 7}, {}}));

class DocsTabColumns : public QueueViewsTest, public ::testing::WithParamInterface<TabColumns>
{
};

TEST_P(DocsTabColumns, EachTabShowsItsColumns)
{
    const TabColumns& t = GetParam();
    selectTab(tabsDocs(), QString::fromLatin1(t.key));
    std::vector<int> hidden;
    for (int column = 0; column < DocsQueueModel::kColumnCount; ++column)
        if (gridDocs().isColumnHidden(column))
            hidden.push_back(column);
    EXPECT_EQ(hidden, t.hidden);
    EXPECT_EQ(gridDocs().model()->headerData(1, Qt::Horizontal).toString(), t.reasonCaption);
    // The docs model keeps 11 columns on each tab.
    EXPECT_EQ(gridDocs().model()->columnCount(), 11);
}

INSTANTIATE_TEST_SUITE_P(Tabs, DocsTabColumns,
                         ::testing::Values(TabColumns{"MainQueue", {1, 10}, {}},
                                           TabColumns{"SecondaryQueue",
                                                      {10},
                                                      u"Причина постановки в очередь на повторную попытку выгрузки"_s},
                                           TabColumns{"UnloadingList", {1}, {}},
                                           TabColumns{"UnloadedList", {1, 10}, {}},
                                           TabColumns{"IgnoredList", {10}, u"Причина невыгрузки"_s}));

TEST_F(QueueViewsTest, TheGridsNavigateOverTheListOfTheSelectedTab)
{
    HoldDocs hold;
    docs.attach(&hold);
    views->bind(tasks, docs);
    for (int n = 0; n < 3; ++n)
        add(n);
    std::optional<int> row;
    int place = -1;
    selectTab(tabsDocs(), u"MainQueue"_s);
    // From no row, moving back by one lands on the last of the three rows, row 3 and place 3,
    // counted from 1.
    views->theGridDocs_UnboundGetRelativeBookmark(std::nullopt, -1, row, place);
    EXPECT_EQ(row, 3);
    EXPECT_EQ(place, 3);
    // Moving forward from the last row gives no row, while the place still reads 3.
    views->theGridDocs_UnboundGetRelativeBookmark(3, 1, row, place);
    EXPECT_EQ(row, std::nullopt);
    EXPECT_EQ(place, 3);
    selectTab(tabsDocs(), u"UnloadedList"_s);
    views->theGridDocs_UnboundGetRelativeBookmark(std::nullopt, 1, row, place);
    EXPECT_EQ(row, std::nullopt) << "the unloaded list is empty";
    // Nothing was added to the task queue, so the tasks grid yields no row either.
    views->theGridTasks_UnboundGetRelativeBookmark(std::nullopt, 1, row, place);
    EXPECT_EQ(row, std::nullopt);
    docs.detach(&hold);
}

TEST_F(QueueViewsTest, TheReasonCaptionFollowsTheTab)
{
    selectTab(tabsDocs(), u"IgnoredList"_s);
    EXPECT_EQ(gridDocs().model()->headerData(1, Qt::Horizontal).toString(), u"Причина невыгрузки"_s);
    selectTab(tabsDocs(), u"SecondaryQueue"_s);
    EXPECT_EQ(gridDocs().model()->headerData(1, Qt::Horizontal).toString(),
              u"Причина постановки в очередь на повторную попытку выгрузки"_s);
}

TEST_F(QueueViewsTest, RequestsHeldInTheMainQueueShowWithTheirPeriods)
{
    HoldTasks hold;
    tasks.attach(&hold);
    // The task queue gets the same persons collection, keyed by kOrg.
    tasks.SetOrg(persons);
    views->bind(tasks, docs);
    selectTab(tabsTasks(), u"MainQueue"_s);
    using platform::diadoc::Variant;
    // A January 2024 period for contracts, inbound, with no department.
    tasks.ДобавлениеЗапросовВОчередьByDates(kOrg, {}, {}, u"Contract"_s, u"Inbound"_s, {}, 0,
                                            Variant(QDateTime(QDate(2024, 1, 1), QTime())),
                                            Variant(QDateTime(QDate(2024, 1, 31), QTime())), false, false);
    tasks.ДобавлениеЗапросовВОчередьByDates(kOrg, u"dep-sklad"_s, u"Склад"_s, u"Nonformalized"_s, u"Outbound"_s, {}, 0,
                                            Variant(QDateTime(QDate(2024, 2, 1), QTime())),
                                            Variant(QDateTime(QDate(2024, 2, 1), QTime())), false, false);
    ASSERT_EQ(tasks.MainQueue().Count(), 2);
    ASSERT_EQ(gridTasks().model()->rowCount(), 2);
    EXPECT_EQ(cell(gridTasks(), 0, 2), u"ООО «Ромашка»"_s);
    // The period shows both ends as dd.MM.yyyy joined by " - ".
    EXPECT_EQ(cell(gridTasks(), 0, 3), u"01.01.2024 - 31.01.2024"_s);
    EXPECT_EQ(cell(gridTasks(), 0, 4), u"Договор"_s);
    EXPECT_EQ(cell(gridTasks(), 0, 5), u"Входящий"_s);
    EXPECT_EQ(cell(gridTasks(), 0, 6), u"любой"_s);
    EXPECT_EQ(cell(gridTasks(), 1, 2), u"ООО «Ромашка», Склад"_s);
    // A period whose start and end are the same day shows that one date.
    EXPECT_EQ(cell(gridTasks(), 1, 3), u"01.02.2024"_s);

    selectTab(tabsTasks(), u"ExecutingList"_s);
    // The requests are held in the main queue, so the executing tab shows none.
    EXPECT_EQ(gridTasks().model()->rowCount(), 0);
    tasks.detach(&hold);
}

TEST_F(QueueViewsTest, WithinThePaceTheGridCatchesUpByTimer)
{
    HoldDocs hold;
    docs.attach(&hold);
    views->bind(tasks, docs);
    // A pace of 30 on the virtual clock, which stands still until it is advanced.
    views->setRefreshPace(30);
    selectTab(tabsDocs(), u"MainQueue"_s);
    QAbstractItemModel& model = *gridDocs().model();
    const int pumped = ui.processEventsCalls;

    add(0);
    EXPECT_EQ(model.rowCount(), 1) << "the first change is shown at once";
    add(1);
    add(2);
    // The second and third changes fall within the pace, so the grid still shows one row and only
    // the first change pumped.
    EXPECT_EQ(model.rowCount(), 1) << "the virtual clock stands: the next ones wait for the pace";
    EXPECT_EQ(ui.processEventsCalls, pumped + 1);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    // The catch-up comes from a timer, so the spy spins the event loop for up to 1000 ms of real
    // time.
    ASSERT_TRUE(inserted.wait(1000));
    EXPECT_EQ(model.rowCount(), 3);
    // Both held documents arrive in one rowsInserted signal.
    EXPECT_EQ(inserted.size(), 1) << "two documents, one signal";

    // Once the clock has advanced by the full pace, the next change is shown at once.
    clock.advance(30);
    add(3);
    EXPECT_EQ(model.rowCount(), 4) << "a pace later a change is shown at once";
    docs.detach(&hold);
}

// The tab captions count what the grids show: before the queues are bound, the sizes a change
// reports; once bound, the lists, read by the refresh that sets the rows, so that a change within
// the pace moves the count and the rows together, when the pace has passed.
TEST_F(QueueViewsTest, TheTabCountsAndTheRowsMoveTogetherWithinThePace)
{
    HoldDocs hold;
    docs.attach(&hold);
    const auto unloadingCaption = [this] { return tabsDocs().tabText(2); };
    run::DocCounts reported;
    // Reports 7 documents unloading, although the list itself is empty.
    reported.unloading = 7;
    views->docsChanged(reported);
    // Unbound, the caption takes the reported size at once.
    EXPECT_EQ(unloadingCaption(), u"Выгружаются (7)"_s) << "unbound: the reported sizes, at once";

    views->bind(tasks, docs);
    // Bound, the caption reads the empty unloading list, and the reported 7 is ignored.
    EXPECT_EQ(unloadingCaption(), u"Выгружаются (0)"_s) << "bound: the lists";
    views->setRefreshPace(30);
    selectTab(tabsDocs(), u"MainQueue"_s);
    QAbstractItemModel& model = *gridDocs().model();
    add(0);
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(tabsDocs().tabText(0), u"На выгрузку (1)"_s);

    add(1);
    add(2);
    // A report within the pace moves neither the rows nor the count.
    views->docsChanged(reported);
    EXPECT_EQ(model.rowCount(), 1) << "within the pace";
    EXPECT_EQ(tabsDocs().tabText(0), u"На выгрузку (1)"_s) << "the count waits with the rows";
    // catchUp does nothing while the pace has not passed since the last shown change.
    views->catchUp();
    EXPECT_EQ(model.rowCount(), 1) << "the pace has not passed";

    clock.advance(30);
    // After 30 units, catchUp shows all three rows and the count 3 together.
    views->catchUp();
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(tabsDocs().tabText(0), u"На выгрузку (3)"_s);
    EXPECT_EQ(unloadingCaption(), u"Выгружаются (0)"_s) << "the lists, not the reported sizes";

    views->unbind();
    // Unbinding empties the grid and resets the captions' counts to zero.
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(tabsDocs().tabText(0), u"На выгрузку (0)"_s) << "unbound grids are empty, and their tabs count none";
    docs.detach(&hold);
}

TEST_F(QueueViewsTest, ACellOfAnUnknownOrganisationIsEmptyLoggedOnceAndOpensNoDialog)
{
    HoldDocs hold;
    docs.attach(&hold);
    diadoc::PersonsCollection nobody;
    // An empty collection, so no row's organisation can be found.
    shownPersons = &nobody;
    views->bind(tasks, docs);
    selectTab(tabsDocs(), u"MainQueue"_s);
    for (int n = 0; n < 4; ++n)
        add(n);
    window.show();
    // Grabbing the window paints the grid, which reads every cell.
    const QImage shot = window.grab().toImage();
    EXPECT_FALSE(shot.isNull());
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(cell(gridDocs(), row, 3), QString());
        EXPECT_EQ(cell(gridDocs(), row, 0), docs.MainQueue().Item(row + 1)->DocumentId);
    }
    // Four rows fail to resolve, but only one line is logged.
    ASSERT_EQ(logLines.size(), 1) << logLines.join(u'\n').toStdString();
    EXPECT_TRUE(logLines.front().startsWith(u"theGridDocs: строка "_s)) << logLines.front().toStdString();
    EXPECT_TRUE(ui.errorDialogCalls.empty());
    EXPECT_TRUE(ui.boxes.empty());
    docs.detach(&hold);
}

TEST_F(QueueViewsTest, UnboundGridsAreEmptyAndHearNoMore)
{
    HoldDocs hold;
    docs.attach(&hold);
    views->bind(tasks, docs);
    selectTab(tabsDocs(), u"MainQueue"_s);
    add(0);
    add(1);
    EXPECT_EQ(gridDocs().model()->rowCount(), 2);
    views->unbind();
    EXPECT_EQ(gridDocs().model()->rowCount(), 0);
    const int pumped = ui.processEventsCalls;
    // After unbinding, a new document neither adds a row nor pumps the window.
    add(2);
    EXPECT_EQ(gridDocs().model()->rowCount(), 0);
    EXPECT_EQ(ui.processEventsCalls, pumped);
    docs.detach(&hold);
}

// The views attach through attachments that let go by themselves, so the queues of a run and the
// views may go in either order: a queue that goes while bound leaves both grids empty (painting
// them then reads nothing of it), and views that go first hear nothing more. Under the sanitizers a
// read of what went first fails the test.
TEST_F(QueueViewsTest, TheQueuesAndTheViewsMayGoInEitherOrder)
{
    HoldDocs hold;
    window.show();
    // Like add, but into the given queue.
    const auto queueOf = [this](diadoc::AsyncContents& queue, int n) {
        queue.AddNewDocInQueue(task, documents.at(static_cast<std::size_t>(n)),
                               dir.filePath(u"out/doc"_s + QString::number(n)), false, false);
    };
    {
        auto ownTasks = std::make_unique<diadoc::AsyncTasks>(options, clock, ui);
        auto ownDocs = std::make_unique<diadoc::AsyncContents>(options, clock, ui, unzipper, log);
        ownDocs->attach(&hold);
        views->bind(*ownTasks, *ownDocs);
        selectTab(tabsDocs(), u"MainQueue"_s);
        queueOf(*ownDocs, 0);
        queueOf(*ownDocs, 1);
        ASSERT_EQ(gridDocs().model()->rowCount(), 2);

        // Destroying the bound document queue unbinds the views and empties both grids.
        ownDocs.reset();
        EXPECT_FALSE(views->isBound());
        EXPECT_EQ(gridDocs().model()->rowCount(), 0);
        EXPECT_EQ(gridTasks().model()->rowCount(), 0);
        // Painting and switching tabs after the queue has gone must not read it.
        static_cast<void>(window.grab());
        selectTab(tabsTasks(), u"ExecutedList"_s);
        selectTab(tabsDocs(), u"UnloadedList"_s);
        static_cast<void>(window.grab());
        ownTasks.reset();
    }
    {
        auto ownTasks = std::make_unique<diadoc::AsyncTasks>(options, clock, ui);
        auto ownDocs = std::make_unique<diadoc::AsyncContents>(options, clock, ui, unzipper, log);
        ownDocs->attach(&hold);
        views->bind(*ownTasks, *ownDocs);
        selectTab(tabsDocs(), u"MainQueue"_s);
        queueOf(*ownDocs, 2);
        // Here the views go first, and the queue keeps working without them.
        views.reset();
        const int pumped = ui.processEventsCalls;
        queueOf(*ownDocs, 3);
        EXPECT_EQ(ownDocs->Count(1), 2);
        // No pump happens, since no view is left to hear the change.
        EXPECT_EQ(ui.processEventsCalls, pumped) << "no view is left to refresh";
    }
    EXPECT_TRUE(ui.errorDialogCalls.empty());
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(QueueViewsTest, EveryTabHasItsOwnColour)
{
    window.show();
    for (QTabBar* tabs : {&tabsTasks(), &tabsDocs()}) {
        const QImage shot = tabs->grab().toImage();
        for (int i = 0; i < tabs->count(); ++i) {
            const QString key = tabs->tabData(i).toString();
            const QRect rect = tabs->tabRect(i);
            // Samples a pixel 5 in from the tab's top-left corner, inside the tab's fill.
            const QColor seen = shot.pixelColor(rect.left() + 5, rect.top() + 5);
            EXPECT_EQ(seen, QueueViews::tabColour(key)) << key.toStdString();
        }
    }
    EXPECT_EQ(QueueViews::tabColour(u"IgnoredList"_s), QColor(255, 231, 206));
    // The executing and unloading tabs share one colour.
    EXPECT_EQ(QueueViews::tabColour(u"ExecutingList"_s), QueueViews::tabColour(u"UnloadingList"_s));
}

// The main window's own grids are the queue views, with the tabs its load selects.
class QueueViewsInTheWindowTest : public MainWindowFixture
{
};

TEST_F(QueueViewsInTheWindowTest, TheWindowsGridsShowTheQueuesOfItsTabs)
{
    const auto window = load();
    const MainWindowControls& wc = window->controls();
    // The casts prove the grids use the queue models rather than another model.
    EXPECT_NE(dynamic_cast<TasksQueueModel*>(wc.theGridTasks->model()), nullptr);
    EXPECT_NE(dynamic_cast<DocsQueueModel*>(wc.theGridDocs->model()), nullptr);
    EXPECT_EQ(wc.theGridTasks->model()->rowCount(), 0);
    // Column 7 shown and column 0 hidden match only the executing tab's set, which hides {0, 1}.
    // Likewise, column 10 shown and column 1 hidden match only the unloading tab's {1}, so the
    // load selects those two tabs.
    EXPECT_FALSE(wc.theGridTasks->isColumnHidden(7));
    EXPECT_TRUE(wc.theGridTasks->isColumnHidden(0));
    EXPECT_FALSE(wc.theGridDocs->isColumnHidden(10));
    EXPECT_TRUE(wc.theGridDocs->isColumnHidden(1));
    EXPECT_EQ(wc.theGridDocs->model()->headerData(0, Qt::Horizontal).toString(), u"Id документа"_s);
    // Sorting stays off, so rows keep the order of their list.
    EXPECT_FALSE(wc.theGridDocs->isSortingEnabled());
}

} // namespace

} // namespace mainwindow::test
