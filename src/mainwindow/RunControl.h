#pragma once

#include <functional>
#include <optional>

#include "ProtocolProgress.h"
#include "run/RunObserver.h"
#include "run/StartSequence.h"

namespace run {
struct Services;
}

namespace mainwindow {

class RunWindow;

// The Execute button of the main window and the window's side of a run: it hands the window's
// choices to the start sequence, asks whether to stop the run while it goes on, and shows what
// the run reports in the window's tabs, counters, status bar and progress bar. The start, the run
// and their decisions are run::StartSequence's; nothing of them happens here.
class RunControl final : public run::RunObserver
{
public:
    RunControl(RunWindow& window, const run::Services& services, run::RunObserver* listener,
               std::function<bool(const QString&)> openFile);
    RunControl(const RunControl&) = delete;
    RunControl& operator=(const RunControl&) = delete;

    // The click of theButtonExecute: a new run when the window is idle, else the stop question.
    // Idle, nothing lets the messages through while a start is under way; the release that does
    // is the close's, which lets no click through to here.
    void theButtonExecute_Click();

    // The program is ending (the system asked it to): the start under way stops as after Yes to
    // its question, without asking, and no start begins any more. Protocols being written go on;
    // the run's end then shows no message, as the program ends after it.
    void endRuns();
    bool endRequested() const { return m_start.run().endRequested(); }

    // How many documents the last run unloaded; -1 before the first.
    int lastRunUnloadedCount() const;
    // Waits for the last run's downloads in flight, then releases its engine and its queues; the
    // run stays busy meanwhile.
    void releaseRun();
    // A start, a run or a release is under way: the window is not to close.
    bool isWorking() const { return m_starting || m_start.run().isBusy(); }
    // The exit code of an unattended start: that of the last start; without one, stopped when the
    // program is ending, else refused.
    int exitCode() const;
    // The program ends stopped, and no run began.
    bool stoppedBeforeRun() const;
    // Inside a catch block of a window handler (a timer) that may tick inside a run: a failed
    // allocation there stops the start under way as a memory failure; true when it was one and
    // a start was under way (already told), false when the handler is to report it.
    bool takeMemoryFailure() { return m_start.run().takeMemoryFailure(); }
    const run::Run& currentRun() const { return m_start.run(); }

    void unloadFolderChecked(const QString& folder) override;
    void runBegins(const QDateTime& start) override;
    void runStarted(engine::Fetchling& engine) override;
    void awaitingLastDownloads() override;
    void releasingEngine(engine::Fetchling& engine) override;
    void failureListed(const std::shared_ptr<diadoc::AsyncTskRecord>& rec, int position) override;
    void failureListed(const std::shared_ptr<diadoc::AsyncDocRecord>& rec, bool ignored) override;
    void tasksChanged(const run::TaskCounts& counts) override;
    void docsChanged(const run::DocCounts& counts) override;
    void waiting() override;
    void folderRemovalsCounted(int count) override;
    void failuresCounted(int listFailures, int downloadFailures) override;
    void maxDocsInOneListChanged(int count) override;
    void protocolsStarting() override;
    void protocolBegins(run::ProtocolKind kind) override;
    void protocolStep(run::ProtocolKind kind, int stepCount, int numberStep) override;
    void protocolsWritten() override;
    void runEnded(const run::RunOutcome& outcome) override;
    bool openProtocol(const QString& file) override;

private:
    void askToStopRun();
    void askToStopProtocols();
    void startRun();
    void UpdateStatusBar1();

    RunWindow& m_window;
    const run::Services& m_services;
    run::RunObserver* m_listener;
    std::function<bool(const QString&)> m_openFile;
    run::StartSequence m_start;
    ProtocolProgress m_progress;
    // How the last start went; nothing before the first.
    std::optional<run::StartSequence::Result> m_last;
    bool m_starting = false;
    // What panel 4 showed before the wait for the last run's downloads wrote over it.
    std::optional<QString> m_beforeWait;
};

} // namespace mainwindow
