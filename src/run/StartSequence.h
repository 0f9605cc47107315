#pragma once

#include <vector>

#include <QDate>
#include <QString>

#include "run/Run.h"
#include "run/RunRequest.h"

namespace core {
class BeneathFolder;
class mFetchlingOptions;
} // namespace core

namespace run {

class RunObserver;

// The one way a run starts, from the window's Execute button and from /AUTOSTART alike: the
// checks of the unload folder, the tree and the period, each refused with its message; the run;
// the decision whether its end date is kept, the date rules after it and the program's exit
// code. The one who starts it only supplies the choices and shows what comes back.
class StartSequence final
{
public:
    // Exit codes of the program for an unattended start.
    static constexpr int kExitDone = 0;
    // The run could not start: no sign-in, a folder, tree or period refused, no new run after a
    // memory stop.
    static constexpr int kExitRefused = 1;
    // The run was stopped: by a failure after which it cannot go on, an allocation that failed
    // inside it among them.
    static constexpr int kExitStopped = 2;
    // The run went to its end, but some list requests or downloads failed for good.
    static constexpr int kExitIncomplete = 3;
    // The run ended, but a protocol it was to write, or the end date it was to keep, could not be
    // written.
    static constexpr int kExitProtocolsFailed = 4;

    // What the date step after a run did with the end date: decided by DateRules::keepsEndDate,
    // then tried.
    enum class EndDate
    {
        NotKept, // the run keeps no end date (nothing was written)
        Stored,  // kept for the next run
        Refused, // to be kept, but the settings store refused the write
    };

    struct Result
    {
        int exitCode = kExitRefused;
        bool ran = false;
        // The message of a start that was refused (already shown); empty when the run went.
        QString refusal;
        // The start the next run is offered; invalid when the shown start stays as it is.
        QDate nextFrom;
        // Stopped before its run began: nothing was unloaded, no protocol written.
        bool stoppedBeforeRun() const { return exitCode == kExitStopped && !ran; }
    };

    StartSequence(const Services& services, RunObserver& observer, DiskSpaceProbe probe = diskFreeSpace);

    // After a run stopped by "bad allocation", every start is refused until the program restarts.
    bool refusesNewRuns() const { return m_run.refusesNewRuns(); }
    // Shows why no new run can start and takes the date step without keeping an end date.
    Result refuse();
    // The whole start over the choices: the unload folder, the tree, the period and the folder's
    // lock (another run unloading into it) are checked in this order and a refusal is shown
    // through the ui; then the run goes to its end, holding the lock, and the date step keeps its
    // end date only after a run that went to its end with every list.
    // A stop asked at any instant of it is kept: before the run begins, no run begins; then the
    // run stops as soon as it can. Either way the start ends stopped and keeps no end date.
    // Raises core::Error for a failure of the run itself; the date step is then not taken.
    Result start(const RunRequest& choices, const Organisations& organisations);

    // The choices of a start without a person: the stored unload folder and filters, the period
    // by the date rules of a start on that day, and the nodes of the sign-in.
    static RunRequest storedChoices(const core::mFetchlingOptions& options, const QDate& today,
                                    std::vector<OrgNode> nodes);
    // The program's exit code for a run that went, from its outcome and from what became of its
    // end date: the one place that decides it.
    static int exitCode(const RunOutcome& outcome, EndDate endDate = EndDate::NotKept);

    Run& run() { return m_run; }
    const Run& run() const { return m_run; }

private:
    // The refusal of the choices, shown; empty when they pass. The request then holds the
    // normalised folder, and held the folder as it was judged.
    QString refusalOf(RunRequest& request, std::shared_ptr<const core::BeneathFolder>& held);
    // The start that a stop asked before its run ends: nothing more is shown.
    Result stoppedBeforeRun();
    QDate dateStep(const QDate& endDate, bool keep);
    // The date step after a run: an end date that cannot be kept (the settings store refuses the
    // write), or dates that cannot be read, are told; what became of the end date is answered in
    // endDate, the start the next run is offered returned.
    QDate dateStepAfterRun(const QDate& endDate, bool keep, EndDate& result);

    const Services& m_services;
    RunObserver& m_observer;
    Run m_run;
};

} // namespace run
