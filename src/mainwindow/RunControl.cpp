/*
 * Connects the main window to a run: the Execute click either starts a run through the start
 * sequence or, by the window's busy mode, asks whether to stop the run or its protocols. While
 * `m_start.start` runs, the run calls this class's observer methods, which write counts, tabs,
 * status panels and progress into the `RunWindow`. Most of these callbacks go through `guarded`,
 * so a failure is reported under a procedure name and the run's callback returns normally. Three
 * members carry state between calls: `m_last` keeps the last start's result for `exitCode` and
 * `stoppedBeforeRun`, `m_starting` marks a start under way for `isWorking`, and `m_beforeWait`
 * keeps panel 4's text across the wait for downloads.
 */
#include "RunControl.h"

#include <utility>

#include <QScopedValueRollback>

#include "QueueViews.h"
#include "RunStatus.h"
#include "RunWindow.h"
#include "core/Clock.h"
#include "core/MsgBox.h"
#include "core/UiServices.h"
#include "core/mErrorHandling.h"
#include "core/mOther.h"
#include "core/widgets/DProgressBar.h"
#include "diadoc/AsyncContents.h"
#include "engine/Fetchling.h"
#include "run/Services.h"

using namespace Qt::StringLiterals;

namespace mainwindow {

namespace {

// The module name that every error reported from this file is shown under.
constexpr char16_t kModule[] = u"frmDiadocUnloadDocs";

// The run's events are answered by the window: an error in one is shown, and the run goes on.
template <typename Handler> void guarded(core::UiServices& ui, const char16_t* procedure, Handler handler)
{
    // `catch (...)` takes every exception type, so a failing handler is reported under the given
    // procedure name instead of leaving through the run's callback.
    try {
        handler();
    } catch (...) {
        core::ReportError(ui, kModule, procedure);
    }
}

} // namespace

RunControl::RunControl(RunWindow& window, const run::Services& services, run::RunObserver* listener,
                       std::function<bool(const QString&)> openFile)
    : m_window(window)
    , m_services(services)
    , m_listener(listener)
    , m_openFile(std::move(openFile))
    , m_start(services, *this)
    , m_progress(window.progressBar(), services.clock, services.ui)
{
}

int RunControl::lastRunUnloadedCount() const
{
    // Gives -1 while the run holds no engine; otherwise gives the unloaded count of its last
    // outcome.
    return m_start.run().engine() != nullptr ? m_start.run().lastOutcome().unloaded : -1;
}

void RunControl::releaseRun()
{
    m_start.run().release();
}

void RunControl::theButtonExecute_Click()
{
    // While a run or its protocols go on, a click comes from inside the run's own events (the
    // window lets its messages through there): it only asks whether to stop.
    const int mode = m_window.busyMode();
    // Busy mode 2 is unloading and 3 is writing protocols; any other mode, idle 0 included, starts
    // a run.
    if (mode == 2)
        askToStopRun();
    else if (mode == 3)
        askToStopProtocols();
    else
        startRun();
}

void RunControl::askToStopRun()
{
    // The button is disabled before the question opens, so a click let through while the box is
    // open cannot ask a second time.
    m_window.setExecuteEnabled(false);
    using namespace core::msgbox;
    const int answer =
        core::mOther::iMsgBox(m_services.ui, u"Вы действительно хотите прервать выгрузку документов из Диадок?"_s,
                              vbYesNo | vbQuestion | vbDefaultButton2);
    // The button stays disabled after Yes until the busy mode changes. The program's end asked
    // while the question was open has stopped the run already, whatever the answer.
    if (answer == vbYes || endRequested())
        m_start.run().requestStop();
    else
        m_window.setExecuteEnabled(true);
}

void RunControl::endRuns()
{
    // Only in mode 2 is the button disabled; in mode 3 it is left as it was, since protocol
    // writing goes on after the end request.
    m_start.run().requestEnd();
    if (m_window.busyMode() == 2)
        m_window.setExecuteEnabled(false);
}

int RunControl::exitCode() const
{
    // A finished start's own code wins; without one, an end request gives `kExitStopped` and
    // anything else gives `kExitRefused`.
    if (m_last)
        return m_last->exitCode;
    return endRequested() ? run::StartSequence::kExitStopped : run::StartSequence::kExitRefused;
}

bool RunControl::stoppedBeforeRun() const
{
    return m_last ? m_last->stoppedBeforeRun() : endRequested();
}

void RunControl::askToStopProtocols()
{
    m_window.setExecuteEnabled(false);
    using namespace core::msgbox;
    const int answer = core::mOther::iMsgBox(
        m_services.ui, u"Вы действительно хотите прервать формирование протокола выгрузки документов из Диадок?"_s,
        vbYesNo | vbQuestion | vbDefaultButton2);
    // Unlike the run's question, `endRequested` is not consulted here: only Yes stops the
    // protocols.
    if (answer == vbYes)
        m_start.run().requestProtocolStop();
    else
        m_window.setExecuteEnabled(true);
}

void RunControl::startRun()
{
    // The rollback restores `m_starting` on every return and on an exception, so `isWorking` is
    // true for exactly the span of this call.
    const QScopedValueRollback<bool> starting(m_starting, true);
    core::UiServices& ui = m_services.ui;
    // An empty result replaces the previous start's, so that a refused date below leaves
    // `exitCode` reading this attempt and not the last one.
    m_last = run::StartSequence::Result{};
    // While the program is ending, this branch is skipped even if new runs are refused.
    if (m_start.refusesNewRuns() && !endRequested()) {
        m_last = m_start.refuse();
        m_window.showNextStart(m_last->nextFrom);
        return;
    }
    // A refused date starts nothing; the box has already shown why and taken the focus.
    if (!m_window.takeTypedDates())
        return;
    // The pointer is saved so that both the normal path and the catch block can put it back.
    const core::MousePointer pointer = ui.mousePointer();
    try {
        m_window.SaveParameters();
        // Mode 2 is set before the start, so clicks let through during the run reach
        // `askToStopRun`.
        m_window.SetBusyMode(2);
        m_window.selectQueueTabs(u"ExecutingList"_s, u"UnloadingList"_s);
        ui.setMousePointer(core::MousePointer::Hourglass);
        // `start` returns only when the run is over; in between, the run's events call the
        // observer methods below, and `protocolsStarting` moves the mode to 3.
        m_last = m_start.start(m_window.runChoices(), m_window.signedIn());
        ui.setMousePointer(pointer);
        m_window.SetBusyMode(0);
        m_window.showNextStart(m_last->nextFrom);
    } catch (...) {
        // Shown with its trail; the end date is not stored.
        m_last = run::StartSequence::Result{};
        core::ReportError(ui, kModule, u"theButtonExecute_Click");
        ui.setMousePointer(pointer);
        // Guarded so that a second failure while leaving busy mode is reported instead of escaping
        // the catch block.
        guarded(ui, u"theButtonExecute_Click", [this] { m_window.SetBusyMode(0); });
    }
}

void RunControl::UpdateStatusBar1()
{
    const QTime start = m_start.run().startedAt().time();
    m_window.showStatusText(1, RunStatus::timeSpan(start, m_services.clock.currentDateTime().time()));
    // Lets the window repaint and lets its messages through between the run's steps.
    m_services.ui.processEvents();
}

void RunControl::runBegins(const QDateTime&)
{
    m_window.resetCounters();
}

void RunControl::unloadFolderChecked(const QString& folder)
{
    m_window.showUnloadFolder(folder);
}

void RunControl::runStarted(engine::Fetchling& engine)
{
    guarded(m_services.ui, u"DoUnloadExecute", [this, &engine] {
        m_window.queueViews().bind(engine.AsyncTasks(), engine.AsyncDocs());
        m_services.ui.processEvents();
    });
}

void RunControl::awaitingLastDownloads()
{
    guarded(m_services.ui, u"awaitingLastDownloads", [this] {
        // Only the first wait stores panel 4's text, so repeated waits keep the original text and
        // not the waiting message.
        if (!m_beforeWait)
            m_beforeWait = m_window.statusText(4);
        // Integer division truncates: a wait of 2500 ms would show 2 seconds.
        m_window.showStatusText(4, RunStatus::awaitingLastDownloads(diadoc::AsyncContents::kReleaseWaitMs / 1000));
        m_services.ui.processEvents();
    });
}

void RunControl::releasingEngine(engine::Fetchling&)
{
    m_window.queueViews().unbind();
    // `exchange` also clears the saved text, so the next wait stores panel 4 afresh.
    if (m_beforeWait)
        m_window.showStatusText(4, *std::exchange(m_beforeWait, std::nullopt));
}

void RunControl::failureListed(const std::shared_ptr<diadoc::AsyncTskRecord>& rec, int position)
{
    m_window.queueViews().fAsyncTasks_OnAddedInSecondaryQueue(rec, position);
}

void RunControl::failureListed(const std::shared_ptr<diadoc::AsyncDocRecord>& rec, bool ignored)
{
    // An ignored record goes to the empty-requests list, any other to the secondary queue.
    if (ignored)
        m_window.queueViews().fAsyncDocs_OnAddedInПустыеЗапросы(rec);
    else
        m_window.queueViews().fAsyncDocs_OnAddedInSecondaryQueue(rec);
}

void RunControl::tasksChanged(const run::TaskCounts& counts)
{
    guarded(m_services.ui, u"fFetchling_OnChangedTasks", [this, &counts] {
        m_window.queueViews().tasksChanged(counts);
        m_window.showTaskCounts(counts.empty, counts.documents);
        UpdateStatusBar1();
    });
}

void RunControl::docsChanged(const run::DocCounts& counts)
{
    guarded(m_services.ui, u"fFetchling_OnChangedDocs", [this, &counts] {
        m_window.queueViews().docsChanged(counts);
        UpdateStatusBar1();
    });
}

void RunControl::waiting()
{
    guarded(m_services.ui, u"fFetchling_OnWait", [this] {
        m_window.queueViews().catchUp();
        UpdateStatusBar1();
    });
}

void RunControl::folderRemovalsCounted(int count)
{
    guarded(m_services.ui, u"fFetchling_OnBadUnloadDoc", [this, count] {
        m_window.showStatusText(4, RunStatus::folderRemovals(count));
        UpdateStatusBar1();
    });
}

void RunControl::failuresCounted(int listFailures, int downloadFailures)
{
    guarded(m_services.ui, u"fAsyncTasks_OnAddedInSecondaryQueue",
            [this, listFailures, downloadFailures] { m_window.showFailureCounts(listFailures, downloadFailures); });
}

void RunControl::maxDocsInOneListChanged(int count)
{
    guarded(m_services.ui, u"fFetchling_OnExecutedTask",
            [this, count] { m_window.UpdateMaxDocsCountInOneList(count); });
}

void RunControl::protocolsStarting()
{
    // The queue work is over: the grids and their tabs show where it ended, with no pace to wait.
    m_window.queueViews().flush();
    // A stopped run leaves the tabs where the person last saw them.
    if (!m_start.run().lastOutcome().stopped)
        m_window.selectQueueTabs(u"ExecutedList"_s, u"UnloadedList"_s);
    UpdateStatusBar1();
    // Mode 3 is set last, so a click from here on asks about stopping the protocols.
    m_window.SetBusyMode(3);
}

void RunControl::protocolBegins(run::ProtocolKind kind)
{
    guarded(m_services.ui, u"fFetchling_OnBeginProtocol", [this, kind] { m_progress.begin(kind); });
}

void RunControl::protocolStep(run::ProtocolKind kind, int stepCount, int numberStep)
{
    guarded(m_services.ui, u"fFetchling_StepChangeProtocol",
            [this, kind, stepCount, numberStep] { m_progress.advance(kind, stepCount, numberStep); });
}

void RunControl::protocolsWritten()
{
    m_window.progressBar().hide();
}

void RunControl::runEnded(const run::RunOutcome& outcome)
{
    // With no listener, the outcome goes no further than this class.
    if (m_listener != nullptr)
        m_listener->runEnded(outcome);
}

// Gives false when no opener was given or when the opener reports a failure.
bool RunControl::openProtocol(const QString& file)
{
    // Handed to the desktop, which opens it in its own time: nothing here waits for it.
    return m_openFile && m_openFile(file);
}

} // namespace mainwindow
