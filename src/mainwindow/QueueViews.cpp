/*
 * Ties the two queue objects of a run to two tab strips and their grids: each strip selects one
 * list of its queue, and a TasksQueueModel or DocsQueueModel shows that list. Queue events arrive
 * through the listener overrides, which forward to the named handlers. Each handler runs guarded,
 * so an exception is reported and the queue goes on, and it acts only when its list's tab is
 * selected. Handlers note per strip what waits in a Pending (first changed row, captions due) and
 * call refreshed, which applies at once or arms the single-shot pace timer; applyPending then
 * resizes the model, repaints the changed rows and rewrites the captions. bind and unbind swap the
 * queue pointers and attachments, and a tab change rebuilds the shown list directly.
 */
#include "QueueViews.h"

#include "RunStatus.h"

#include <algorithm>
#include <utility>

#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QTableView>

#include "core/Clock.h"
#include "core/UiServices.h"
#include "core/mErrorHandling.h"
#include "diadoc/AsyncContents.h"
#include "diadoc/AsyncTasks.h"
#include "diadoc/RecordList.h"
#include "dialogs/UnboundBookmark.h"
#include "run/QueueCounts.h"

using namespace Qt::StringLiterals;

namespace mainwindow {

namespace {

// The module name passed to error reporting together with each procedure name.
constexpr char16_t kModule[] = u"frmDiadocUnloadDocs";

QString key(const char16_t* tabKey)
{
    return QString::fromUtf16(tabKey);
}

QString selectedKey(const QTabBar& tabs)
{
    // Tabs are known by the string in their tab data, not by their text. With no current tab the
    // index is -1, tabData gives an invalid variant, and the key is empty.
    return tabs.tabData(tabs.currentIndex()).toString();
}

void showCaptions(QTabBar& tabs, const QList<RunStatus::TabCaption>& captions)
{
    // Sets the text of each tab whose data matches the key, leaving equal texts alone; keys
    // without a tab are ignored.
    for (const auto& [tabKey, caption] : captions)
        for (int i = 0; i < tabs.count(); ++i)
            if (tabs.tabData(i).toString() == tabKey && tabs.tabText(i) != caption)
                tabs.setTabText(i, caption);
}

// The tabs of a queue strip drawn on their own colours; the labels are drawn over them as usual.
class QueueTabStyle final : public QProxyStyle
{
public:
    // Half the style's room beside a caption: the captions with their counts share the pane's width.
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        const int value = QProxyStyle::pixelMetric(metric, option, widget);
        return metric == PM_TabBarTabHSpace ? value / 2 : value;
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        // The base style draws the tab first, then its colour is filled over the shape with a
        // 2-pixel inset. A selected tab is filled down to its bottom edge and others stop one
        // pixel short. Tabs whose key has no colour keep the style's look.
        QProxyStyle::drawControl(element, option, painter, widget);
        if (element != CE_TabBarTabShape)
            return;
        const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option);
        const auto* bar = qobject_cast<const QTabBar*>(widget);
        // Only tabs of a QTabBar are coloured; other options and widgets pass through untouched.
        if (tab == nullptr || bar == nullptr)
            return;
        const QColor colour = QueueViews::tabColour(bar->tabData(tab->tabIndex).toString());
        if (colour.isValid())
            painter->fillRect(tab->rect.adjusted(2, 2, -2, (tab->state & State_Selected) ? 0 : -1), colour);
    }
};

// Where an added record stands: at the end as a rule, else looked for from the front.
template <typename List, typename Rec> int positionOf(const List& list, const Rec* rec)
{
    const int count = list.Count();
    // The result is a 0-based row. Item counts from 1, so Item(count) is the last record, checked
    // before the scan. A record not found gives 0, so the refresh repaints from the first row.
    if (count > 0 && list.Item(count).get() == rec)
        return count - 1;
    int position = 0;
    for (const auto& item : list) {
        if (item.get() == rec)
            return position;
        ++position;
    }
    return 0;
}

void prepareGrid(QTableView& grid, QAbstractItemModel& model, const QList<int>& widths)
{
    QAbstractItemModel* built = grid.model();
    grid.setModel(&model);
    // A previous model parented to the grid is deleted later; a model owned elsewhere, such as the
    // queue models owned by QueueViews, is left to its owner.
    if (built != nullptr && built->parent() == &grid)
        built->deleteLater();
    QHeaderView* header = grid.horizontalHeader();
    // Captions of two lines: the styles pass the wrap flag on with the alignment.
    header->setDefaultAlignment(Qt::AlignCenter | Qt::Alignment(Qt::TextWordWrap));
    header->setSectionResizeMode(QHeaderView::Interactive);
    // Room for two lines of caption text, plus 8 pixels.
    header->setMinimumHeight(2 * QFontMetrics(header->font()).lineSpacing() + 8);
    // Widths are given per column in order; columns beyond the list keep the header's default
    // width.
    for (int column = 0; column < widths.size(); ++column)
        header->resizeSection(column, widths.at(column));
    grid.setSortingEnabled(false);
    grid.setWordWrap(false);
}

void colourTabs(QTabBar& tabs)
{
    auto* style = new QueueTabStyle;
    // QWidget::setStyle does not take ownership, so the style is parented to the tab bar and is
    // deleted with it.
    style->setParent(&tabs);
    tabs.setStyle(style);
}

} // namespace

QueueViews::QueueViews(QTabBar& tabsTasks, QTableView& gridTasks, QTabBar& tabsDocs, QTableView& gridDocs,
                       core::UiServices& ui, const core::Clock& clock, PersonsSource persons, CellLog log,
                       QObject* parent)
    : QObject(parent)
    , m_tabsTasks(tabsTasks)
    , m_gridTasks(gridTasks)
    , m_tabsDocs(tabsDocs)
    , m_gridDocs(gridDocs)
    , m_ui(ui)
    , m_clock(clock)
{
    // Both models are children of this object and go with it; the destructor detaches them from
    // the grids first.
    m_tasksModel = new TasksQueueModel(persons, log, this);
    m_tasksModel->setObjectName(u"theGridTasks"_s);
    m_docsModel = new DocsQueueModel(std::move(persons), std::move(log), this);
    m_docsModel->setObjectName(u"theGridDocs"_s);
    prepareGrid(m_gridTasks, *m_tasksModel, {90, 260, 220, 150, 200, 110, 130, 260});
    prepareGrid(m_gridDocs, *m_docsModel, {260, 260, 130, 220, 90, 90, 220, 200, 110, 220, 260});
    colourTabs(m_tabsTasks);
    colourTabs(m_tabsDocs);

    // The timer is armed by refreshed only when a change must wait, and only for the remainder of
    // the pace. At timeout the waiting changes are applied and the refresh time is noted.
    m_paceTimer.setSingleShot(true);
    connect(&m_paceTimer, &QTimer::timeout, this, [this] {
        guarded(u"theGridsRefresh", [this] {
            applyPending();
            m_lastRefreshMs = m_clock.nowMs();
        });
    });
    connect(&m_tabsTasks, &QTabBar::currentChanged, this,
            [this] { guarded(u"theTabsTasks_TabClick", [this] { TabsTasksUpdate(); }); });
    connect(&m_tabsDocs, &QTabBar::currentChanged, this,
            [this] { guarded(u"theTabsDocs_TabClick", [this] { TabsDocsUpdate(); }); });
    // Initial fill: with nothing bound the lists are null and the grids empty, but the selected
    // tabs' columns and captions are set.
    TabsTasksUpdate();
    TabsDocsUpdate();
}

QueueViews::~QueueViews()
{
    // The attachments let go of the queues that still stand. The grids outlive this: they must not
    // ask the models that go with it.
    m_gridTasks.setModel(nullptr);
    m_gridDocs.setModel(nullptr);
}

// Runs one step and reports any exception through the UI under this module and the given procedure
// name; the exception goes no further than here.
void QueueViews::guarded(const char16_t* procedure, const std::function<void()>& step)
{
    try {
        step();
    } catch (...) {
        core::ReportError(m_ui, kModule, procedure);
    }
}

void QueueViews::bind(diadoc::AsyncTasks& tasks, diadoc::AsyncContents& docs)
{
    // unbind drops any earlier attachments, pointers and waiting changes first, so that a second
    // bind leaves one attachment per queue.
    unbind();
    m_tasks = &tasks;
    m_docs = &docs;
    // A queue that goes first takes both views with it: neither grid keeps a list of a run whose
    // queue is gone. Nothing here reaches back into the queue that goes.
    const auto gone = [this] { unbind(); };
    m_tasksAttachment = tasks.listeners().attachScoped(*this, gone);
    m_docsAttachment = docs.listeners().attachScoped(*this, gone);
    // The tab updates read the new lists and counts at once, without waiting for the pace.
    TabsTasksUpdate();
    TabsDocsUpdate();
}

void QueueViews::unbind()
{
    // Dropping the attachments and pointers first means the list lookups in showList and the
    // caption updates find no queue. The timer and the waiting changes are cleared so that nothing
    // is applied to queues that are gone. The models keep their tab key but show null lists, that
    // is, zero rows.
    m_tasksAttachment.release();
    m_docsAttachment.release();
    m_tasks = nullptr;
    m_docs = nullptr;
    m_paceTimer.stop();
    m_tasksPending = {};
    m_docsPending = {};
    m_tasksModel->showList(nullptr, m_tasksModel->tabKey());
    m_docsModel->showList(nullptr, m_docsModel->tabKey());
    showTasksCaptions({});
    showDocsCaptions({});
}

void QueueViews::tasksChanged(const run::TaskCounts& counts)
{
    // Unbound, the given counts go straight to the captions. Bound, only the captions are marked
    // due, re-counted from the queue at the refresh, which runs with pump false.
    if (m_tasks == nullptr) {
        showTasksCaptions(counts);
        return;
    }
    m_tasksPending.captions = true;
    refreshed(false);
}

void QueueViews::docsChanged(const run::DocCounts& counts)
{
    if (m_docs == nullptr) {
        showDocsCaptions(counts);
        return;
    }
    m_docsPending.captions = true;
    refreshed(false);
}

void QueueViews::catchUp()
{
    // Does nothing unless a strip has something waiting. refreshed then applies it if the pace has
    // passed, or leaves the timer running or arms it.
    const auto waiting = [](const Pending& pending) { return pending.due || pending.captions; };
    if (waiting(m_tasksPending) || waiting(m_docsPending))
        guarded(u"theGridsRefresh", [this] { refreshed(false); });
}

void QueueViews::flush()
{
    guarded(u"theGridsRefresh", [this] {
        // Both strips' captions are marked due even with no event waiting. The refresh time is
        // taken afterwards, so an event within the next pace still waits.
        m_paceTimer.stop();
        m_tasksPending.captions = true;
        m_docsPending.captions = true;
        applyPending();
        m_lastRefreshMs = m_clock.nowMs();
    });
}

void QueueViews::showTasksCaptions(const run::TaskCounts& counts)
{
    showCaptions(m_tabsTasks, RunStatus::taskTabs(counts));
}

void QueueViews::showDocsCaptions(const run::DocCounts& counts)
{
    showCaptions(m_tabsDocs, RunStatus::docTabs(counts));
}

void QueueViews::showBoundTasksCaptions()
{
    // Counts are read from the bound queue; unbound, the captions are left as they are.
    if (m_tasks != nullptr)
        showTasksCaptions(run::TaskCounts::of(*m_tasks));
}

void QueueViews::showBoundDocsCaptions()
{
    if (m_docs != nullptr)
        showDocsCaptions(run::DocCounts::of(*m_docs));
}

const diadoc::AsyncTskList* QueueViews::tasksList(const QString& tabKey) const
{
    if (m_tasks == nullptr)
        return nullptr;
    // Maps a tab key to one of the four task lists. Unbound or unknown keys give null, which the
    // model shows as no rows.
    if (tabKey == key(tabkey::kMainQueue))
        return &m_tasks->MainQueue();
    if (tabKey == key(tabkey::kSecondaryQueue))
        return &m_tasks->SecondaryQueue();
    if (tabKey == key(tabkey::kExecutingList))
        return &m_tasks->ExecutingList();
    if (tabKey == key(tabkey::kExecutedList))
        return &m_tasks->ExecutedList();
    return nullptr;
}

const diadoc::AsyncDocList* QueueViews::docsList(const QString& tabKey) const
{
    // Maps a tab key to one of the five document lists, null as for the tasks.
    if (m_docs == nullptr)
        return nullptr;
    if (tabKey == key(tabkey::kMainQueue))
        return &m_docs->MainQueue();
    if (tabKey == key(tabkey::kSecondaryQueue))
        return &m_docs->SecondaryQueue();
    if (tabKey == key(tabkey::kUnloadingList))
        return &m_docs->UnloadingList();
    if (tabKey == key(tabkey::kUnloadedList))
        return &m_docs->UnloadedList();
    if (tabKey == key(tabkey::kIgnoredList))
        return &m_docs->IgnoredList();
    return nullptr;
}

void QueueViews::TabsTasksUpdate()
{
    try {
        const QString tabKey = selectedKey(m_tabsTasks);
        // Column 0 is shown only on the executed list, column 1 only on the secondary queue (its
        // caption is blanked elsewhere), and column 7 only on the executing list.
        m_gridTasks.setColumnHidden(0, tabKey != key(tabkey::kExecutedList));
        const bool secondary = tabKey == key(tabkey::kSecondaryQueue);
        m_tasksModel->setColumnCaption(1,
                                       secondary ? u"Причина постановки в очередь на повторный запуск"_s : QString());
        m_gridTasks.setColumnHidden(1, !secondary);
        m_gridTasks.setColumnHidden(7, tabKey != key(tabkey::kExecutingList));
        // Waiting row changes are dropped because showList reads the whole new list; the captions
        // are then counted from the same queue.
        m_tasksPending = {};
        m_tasksModel->showList(tasksList(tabKey), tabKey);
        showBoundTasksCaptions();
        m_gridTasks.scrollToTop();
        m_gridTasks.viewport()->update();
    } catch (...) {
        core::PropagateError(kModule, u"TabsTasksUpdate");
    }
}

void QueueViews::TabsDocsUpdate()
{
    try {
        const QString tabKey = selectedKey(m_tabsDocs);
        QString reasonCaption;
        // Only the secondary queue and the ignored list get a reason caption. An empty caption
        // hides column 1, and column 10 shows only on the unloading list.
        if (tabKey == key(tabkey::kSecondaryQueue))
            reasonCaption = u"Причина постановки в очередь на повторную попытку выгрузки"_s;
        else if (tabKey == key(tabkey::kIgnoredList))
            reasonCaption = u"Причина невыгрузки"_s;
        m_docsModel->setColumnCaption(1, reasonCaption);
        m_gridDocs.setColumnHidden(1, reasonCaption.isEmpty());
        m_gridDocs.setColumnHidden(10, tabKey != key(tabkey::kUnloadingList));
        m_docsPending = {};
        m_docsModel->showList(docsList(tabKey), tabKey);
        showBoundDocsCaptions();
        m_gridDocs.scrollToTop();
        m_gridDocs.viewport()->update();
    } catch (...) {
        core::PropagateError(kModule, u"TabsDocsUpdate");
    }
}

void QueueViews::refreshTasks(const char16_t* tabKey, const diadoc::AsyncTskRecord* added, int changedFrom)
{
    // Returns before anything is marked, so events of unselected lists cost no refresh here.
    if (selectedKey(m_tabsTasks) != key(tabKey))
        return;
    const diadoc::AsyncTskList* list = tasksList(key(tabKey));
    // A given row wins; otherwise the added record's row; otherwise, for a removal, 0, which
    // repaints every row still there. firstChanged keeps the lowest row of the events waiting for
    // one refresh: rows 7 and then 3 leave 3.
    int first = changedFrom;
    if (first < 0)
        first = list != nullptr && added != nullptr ? positionOf(*list, added) : 0;
    m_tasksPending.due = true;
    m_tasksPending.firstChanged = std::min(m_tasksPending.firstChanged, first);
    refreshed();
}

void QueueViews::refreshDocs(const char16_t* tabKey, const diadoc::AsyncDocRecord* added)
{
    if (selectedKey(m_tabsDocs) != key(tabKey))
        return;
    const diadoc::AsyncDocList* list = docsList(key(tabKey));
    // Document events carry no row, so document removals always repaint from row 0.
    const int first = list != nullptr && added != nullptr ? positionOf(*list, added) : 0;
    m_docsPending.due = true;
    m_docsPending.firstChanged = std::min(m_docsPending.firstChanged, first);
    refreshed();
}

void QueueViews::refreshed(bool pump)
{
    const qint64 now = m_clock.nowMs();
    // Applies at once on the first refresh, once at least m_paceMs has passed, or when the clock
    // went back; otherwise the timer is armed once for the remainder. Example: with pace 40, a
    // last refresh at 1000 and an event at 1015, the timer gets 25 ms, and later events find it
    // active and only add to the pending state. With pace 0 every event applies at once.
    if (m_lastRefreshMs < 0 || now - m_lastRefreshMs >= m_paceMs || now < m_lastRefreshMs) {
        m_paceTimer.stop();
        applyPending();
        m_lastRefreshMs = now;
        // Only event-driven refreshes pump; tasksChanged, docsChanged and catchUp pass false.
        if (pump)
            m_ui.processEvents();
    } else if (!m_paceTimer.isActive()) {
        m_paceTimer.start(static_cast<int>(m_paceMs - (now - m_lastRefreshMs)));
    }
}

void QueueViews::applyPending()
{
    // The rows and the counts of a strip from the same reading of its lists.
    const auto apply = [](QueueTableModel& model, Pending& pending, const std::function<void()>& showCaptions) {
        // A strip with captions due but no rows due only rewrites its captions. Added rows arrive
        // through setRowCount's insert, and the kept rows from firstChanged on are repainted.
        // Example: 10 rows before, 12 now and firstChanged 4 inserts rows 10..11 and repaints
        // 4..9. Clearing pending returns firstChanged to its maximum.
        if (!pending.due && !pending.captions)
            return;
        if (pending.due) {
            const int before = model.rowCount();
            model.setRowCount(model.listCount());
            model.rowsChanged(pending.firstChanged, std::min(before, model.rowCount()) - 1);
        }
        showCaptions();
        pending = {};
    };
    apply(*m_tasksModel, m_tasksPending, [this] { showBoundTasksCaptions(); });
    apply(*m_docsModel, m_docsPending, [this] { showBoundDocsCaptions(); });
}

void QueueViews::theGridTasks_UnboundGetRelativeBookmark(const std::optional<int>& StartLocation, int offset,
                                                         std::optional<int>& NewLocation,
                                                         int& ApproximatePosition) const
{
    // Uses the list's current count, not the model's row count, so navigation may already see rows
    // that a waiting refresh has not inserted.
    dialogs::TDBGridArrayed_OnUnboundGetRelativeBookmark(m_tasksModel->listCount(), StartLocation, offset, NewLocation,
                                                         ApproximatePosition, 1);
}

void QueueViews::theGridDocs_UnboundGetRelativeBookmark(const std::optional<int>& StartLocation, int offset,
                                                        std::optional<int>& NewLocation, int& ApproximatePosition) const
{
    dialogs::TDBGridArrayed_OnUnboundGetRelativeBookmark(m_docsModel->listCount(), StartLocation, offset, NewLocation,
                                                         ApproximatePosition, 1);
}

QColor QueueViews::tabColour(const QString& tabKey)
{
    // A fixed colour per list key; the executing and unloading tabs share one, as do the executed
    // and unloaded tabs. Unknown keys give an invalid colour, which the style leaves unpainted.
    if (tabKey == key(tabkey::kMainQueue))
        return QColor(213, 234, 255);
    if (tabKey == key(tabkey::kSecondaryQueue))
        return QColor(255, 230, 230);
    if (tabKey == key(tabkey::kExecutingList) || tabKey == key(tabkey::kUnloadingList))
        return QColor(255, 255, 204);
    if (tabKey == key(tabkey::kExecutedList) || tabKey == key(tabkey::kUnloadedList))
        return QColor(215, 255, 215);
    if (tabKey == key(tabkey::kIgnoredList))
        return QColor(255, 231, 206);
    return {};
}

// The handlers are event procedures: an error inside one is shown, and the queue goes on.
void QueueViews::fAsyncTasks_OnAddedInMainQueue(const AsyncTasksListener::Record& rec)
{
    // The record's address is used only to find its row in the selected list.
    guarded(u"fAsyncTasks_OnAddedInMainQueue", [&] { refreshTasks(tabkey::kMainQueue, rec.get()); });
}

void QueueViews::fAsyncTasks_OnRemovedFromMainQueue(const AsyncTasksListener::Record&)
{
    guarded(u"fAsyncTasks_OnRemovedFromMainQueue", [&] { refreshTasks(tabkey::kMainQueue, nullptr); });
}

void QueueViews::fAsyncTasks_OnRemovedFromSecondaryQueue(const AsyncTasksListener::Record&, int aPosition)
{
    // The queue's position counts from 1 and the grid's rows from 0; the clamp turns position 0 or
    // below into row 0. Example: position 5 repaints from row 4.
    guarded(u"fAsyncTasks_OnRemovedFromSecondaryQueue",
            [&] { refreshTasks(tabkey::kSecondaryQueue, nullptr, std::max(0, aPosition - 1)); });
}

void QueueViews::fAsyncTasks_OnAddedInExecutingList(const AsyncTasksListener::Record& rec)
{
    guarded(u"fAsyncTasks_OnAddedInExecutingList", [&] { refreshTasks(tabkey::kExecutingList, rec.get()); });
}

void QueueViews::fAsyncTasks_OnRemovedFromExecutingList(const AsyncTasksListener::Record&)
{
    guarded(u"fAsyncTasks_OnRemovedFromExecutingList", [&] { refreshTasks(tabkey::kExecutingList, nullptr); });
}

void QueueViews::fAsyncTasks_OnAddedInExecutedList(const AsyncTasksListener::Record& rec)
{
    guarded(u"fAsyncTasks_OnAddedInExecutedList", [&] { refreshTasks(tabkey::kExecutedList, rec.get()); });
}

void QueueViews::fAsyncTasks_OnAddedInSecondaryQueue(const AsyncTasksListener::Record& rec, int aPosition)
{
    guarded(u"fAsyncTasks_OnAddedInSecondaryQueue",
            [&] { refreshTasks(tabkey::kSecondaryQueue, rec.get(), std::max(0, aPosition - 1)); });
}

void QueueViews::fAsyncDocs_OnAddedInMainQueue(const AsyncContentsListener::Record& rec)
{
    guarded(u"fAsyncDocs_OnAddedInMainQueue", [&] { refreshDocs(tabkey::kMainQueue, rec.get()); });
}

void QueueViews::fAsyncDocs_OnRemovedFromMainQueue(const AsyncContentsListener::Record&)
{
    guarded(u"fAsyncDocs_OnRemovedFromMainQueue", [&] { refreshDocs(tabkey::kMainQueue, nullptr); });
}

void QueueViews::fAsyncDocs_OnRemovedFromSecondaryQueue(const AsyncContentsListener::Record&)
{
    guarded(u"fAsyncDocs_OnRemovedFromSecondaryQueue", [&] { refreshDocs(tabkey::kSecondaryQueue, nullptr); });
}

void QueueViews::fAsyncDocs_OnAddedInUnloadingList(const AsyncContentsListener::Record& rec)
{
    guarded(u"fAsyncDocs_OnAddedInUnloadingList", [&] { refreshDocs(tabkey::kUnloadingList, rec.get()); });
}

void QueueViews::fAsyncDocs_OnRemovedFromUnloadingList(const AsyncContentsListener::Record&)
{
    guarded(u"fAsyncDocs_OnRemovedFromUnloadingList", [&] { refreshDocs(tabkey::kUnloadingList, nullptr); });
}

void QueueViews::fAsyncDocs_OnAddedInUnloadedList(const AsyncContentsListener::Record& rec)
{
    guarded(u"fAsyncDocs_OnAddedInUnloadedList", [&] { refreshDocs(tabkey::kUnloadedList, rec.get()); });
}

void QueueViews::fAsyncDocs_OnAddedInSecondaryQueue(const AsyncContentsListener::Record& rec)
{
    guarded(u"fAsyncDocs_OnAddedInSecondaryQueue", [&] { refreshDocs(tabkey::kSecondaryQueue, rec.get()); });
}

void QueueViews::fAsyncDocs_OnAddedInПустыеЗапросы(const AsyncContentsListener::Record& rec)
{
    guarded(u"fAsyncDocs_OnAddedInПустыеЗапросы", [&] { refreshDocs(tabkey::kIgnoredList, rec.get()); });
}

void QueueViews::OnAddedInMainQueue(const AsyncTasksListener::Record& rec)
{
    // Each listener override only forwards to its handler, which adds the guard.
    fAsyncTasks_OnAddedInMainQueue(rec);
}

void QueueViews::OnRemovedFromMainQueue(const AsyncTasksListener::Record& rec)
{
    fAsyncTasks_OnRemovedFromMainQueue(rec);
}

void QueueViews::OnRemovedFromSecondaryQueue(const AsyncTasksListener::Record& rec, int position)
{
    fAsyncTasks_OnRemovedFromSecondaryQueue(rec, position);
}

void QueueViews::OnAddedInExecutingList(const AsyncTasksListener::Record& rec)
{
    fAsyncTasks_OnAddedInExecutingList(rec);
}

void QueueViews::OnRemovedFromExecutingList(const AsyncTasksListener::Record& rec)
{
    fAsyncTasks_OnRemovedFromExecutingList(rec);
}

void QueueViews::OnAddedInExecutedList(const AsyncTasksListener::Record& rec)
{
    fAsyncTasks_OnAddedInExecutedList(rec);
}

void QueueViews::OnAddedInMainQueue(const AsyncContentsListener::Record& rec)
{
    fAsyncDocs_OnAddedInMainQueue(rec);
}

void QueueViews::OnRemovedFromMainQueue(const AsyncContentsListener::Record& rec)
{
    fAsyncDocs_OnRemovedFromMainQueue(rec);
}

void QueueViews::OnRemovedFromSecondaryQueue(const AsyncContentsListener::Record& rec)
{
    // This event carries no position, so its refresh repaints from row 0.
    fAsyncDocs_OnRemovedFromSecondaryQueue(rec);
}

void QueueViews::OnAddedInUnloadingList(const AsyncContentsListener::Record& rec)
{
    fAsyncDocs_OnAddedInUnloadingList(rec);
}

void QueueViews::OnRemovedFromUnloadingList(const AsyncContentsListener::Record& rec)
{
    fAsyncDocs_OnRemovedFromUnloadingList(rec);
}

void QueueViews::OnAddedInUnloadedList(const AsyncContentsListener::Record& rec)
{
    fAsyncDocs_OnAddedInUnloadedList(rec);
}

} // namespace mainwindow
