/*
 * Moves each document of an unloading run through its lists. Added documents wait in the main
 * queue, are started into the unloading list, and a collection pass judges them into the unloaded
 * list, the ignored list or the secondary queue for another try. Nothing runs on a timer: adding a
 * document, asking for a result or a poll pass drives PushForwardProcess, which collects finished
 * downloads and then starts the next waiting one. Maps keyed by the record's address (attempts,
 * time-outs, start times, held folders) sit beside the lists and are erased when a record leaves
 * the unloading list or reaches its end. Each listener notice may set the cancel flag, after which
 * no further start is made.
 */
#include "AsyncContents.h"

#include <optional>

#include <QScopedValueRollback>

#include "AsyncContentsListener.h"
#include "AsyncDocRecord.h"
#include "AsyncTskRecord.h"
#include "OperationTimeOut.h"
#include "base/Error.h"
#include "core/BeneathFolder.h"
#include "core/Clock.h"
#include "core/mErrorHandling.h"
#include "core/mFetchlingOptions.h"
#include "mDiadocErrors.h"
#include "platform/diadoc/DiadocAsyncResult.h"
#include "platform/diadoc/DiadocDocument.h"

using namespace Qt::StringLiterals;

namespace diadoc {

namespace {

// Module name passed to PropagateError together with the failing method's name.
constexpr char16_t kModule[] = u"AsyncContents";
// Place text stored with the failure of a download that timed out.
constexpr char16_t kPlaceCompleted[] =
    u"AsyncContents.РазобратьРаботающиеЗапросы() - dDoc.AsyncResultContentDoc.IsCompleted";

} // namespace

// The polling helper reads the unloaded list and gets four callbacks: whether the run is
// cancelled, whether anything still waits or runs (main queue, unloading list, secondary queue),
// one pollPass, and the OnWait notice.
AsyncContents::AsyncContents(const core::mFetchlingOptions& options, core::Clock& clock, core::UiServices& ui,
                             core::mUnzipper& unzipper, core::mLogFile& log)
    : m_clock(clock)
    , m_ui(ui)
    , m_unzipper(unzipper)
    , m_log(log)
    , m_unloadFolder(std::make_shared<const core::BeneathFolder>())
    , m_results(m_unloadedList, clock, kPollPauseMs, m_statistics.pauses,
                {[this] { return m_cancel; },
                 [this] { return !m_mainQueue.isEmpty() || !m_unloadingList.isEmpty() || !m_secondaryQueue.isEmpty(); },
                 [this] { return pollPass(); }, [this] { raiseWait(); }})
{
    try {
        m_errors = std::make_unique<mDiadocErrors>(options.utility());
        m_docsLimit = options.Get_DocsLimit();
    } catch (...) {
        core::PropagateError(kModule, u"Class_Initialize");
    }
}

void AsyncContents::holdUnloadFolder(std::shared_ptr<const core::BeneathFolder> folder)
{
    // A null folder leaves the one already held, at first the default-built BeneathFolder made by
    // the constructor.
    if (folder)
        m_unloadFolder = std::move(folder);
}

AsyncContents::~AsyncContents()
{
    // The wait for downloads in flight is the owner's step before it lets the queue go: a waiting
    // clock may let a window's messages through, which must never run inside a destructor. Here
    // the operations are only let go, without a wait.
    try {
        // With a wait of 0 the deadline is the current time, so the running check is made once and
        // every operation is let go at once.
        FinishRunningDownloads(0);
    } catch (...) {
        // A queue that goes away has nobody left to tell; its records are released all the same.
    }
}

int AsyncContents::Count(int aSelect) const
{
    switch (aSelect) {
    case 1:
        return m_mainQueue.Count();
    case 2:
        return m_secondaryQueue.Count();
    case 3:
        return m_unloadingList.Count();
    case 4:
        return m_unloadedList.Count();
    case 5:
        return m_ignoredList.Count();
    // Any value outside 1 to 5, the default 0 included, gives the sum of all five lists.
    default:
        return m_mainQueue.Count() + m_secondaryQueue.Count() + m_unloadingList.Count() + m_unloadedList.Count()
               + m_ignoredList.Count();
    }
}

bool AsyncContents::AddNewDocInQueue(const AsyncTskRecord& aTaskRecord,
                                     const std::shared_ptr<platform::diadoc::DiadocDocument>& aDocument,
                                     const QString& aPath, bool aWithProtocol, bool aLoadContentByZip)
{
    try {
        // One document listed by two requests of the run (a node and its department, periods that
        // overlap) is downloaded once; the repeat is shown among the ignored with the reason.
        if (aDocument) {
            // Organization id and document id joined by a newline, e.g. "A" and "7" give "A\n7",
            // so equal document ids of different organizations stay apart.
            const QString key = aDocument->OrganizationId() + u'\n' + aDocument->DocumentId();
            // A document without an id is never taken for a repeat, though its key is still
            // recorded.
            if (!aDocument->DocumentId().isEmpty() && m_taken.contains(key))
                return AddDocInListIgnored(aTaskRecord, aDocument, QString::fromUtf16(kRepeatReason));
            m_taken.insert(key);
        }
        auto rec = std::make_shared<AsyncDocRecord>();
        rec->fillForDownload(aDocument, aTaskRecord, aWithProtocol, aPath, aLoadContentByZip);
        // Counted per cleaned path, so "a/b/" and "a/b" are one folder; a count above 1 marks the
        // download's folder as shared and keeps it from being moved aside.
        m_folderUsers[folderKey(rec->Path)] += 1;
        m_mainQueue.append(rec);
        raiseRecord(&AsyncContentsListener::OnAddedInMainQueue, rec);
        raiseChanged();
        // After a cancel the document stays in the main queue without being started.
        if (!m_cancel)
            PushForwardProcess();
        return true;
    } catch (...) {
        core::PropagateError(kModule, u"AddNewDocInQueue");
    }
}

bool AsyncContents::AddDocInListIgnored(const AsyncTskRecord& aTaskRecord,
                                        const std::shared_ptr<platform::diadoc::DiadocDocument>& aDocument,
                                        const QString& Reason)
{
    try {
        auto rec = std::make_shared<AsyncDocRecord>();
        // Without a document only the reason is kept; unlike toIgnoredList this neither counts
        // toward FailedCount nor clears attempt counts.
        if (aDocument)
            rec->fillAsIgnored(*aDocument, aTaskRecord, Reason);
        else
            rec->ErrorDescription = Reason;
        m_ignoredList.append(rec);
        raiseRecord(&AsyncContentsListener::OnAddedInПустыеЗапросы, rec);
        raiseChanged();
        if (!m_cancel)
            PushForwardProcess();
        return true;
    } catch (...) {
        core::PropagateError(kModule, u"AddDocInListIgnored");
    }
}

AsyncContents::Record AsyncContents::GetFirstResult()
{
    try {
        return m_results.first();
    } catch (...) {
        core::PropagateError(kModule, u"GetFirstResult");
    }
}

AsyncContents::Record AsyncContents::GetNextResult()
{
    try {
        return m_results.next();
    } catch (...) {
        core::PropagateError(kModule, u"GetNextResult");
    }
}

bool AsyncContents::pollPass()
{
    const bool accepted = PushForwardProcess();
    // Asks for a wait only while downloads are in flight and this pass accepted none: 3 running
    // and none unloaded gives true; one unloaded gives false.
    return !m_unloadingList.isEmpty() && !accepted;
}

bool AsyncContents::PushForwardProcess()
{
    try {
        // Collection comes first so slots freed by finished downloads count; then at most one
        // start, e.g. DocsLimit 30 with 29 running starts one, with 30 none.
        const bool result = РазобратьРаботающиеЗапросы();
        if (!m_cancel && m_unloadingList.Count() < m_docsLimit)
            ЗапуститьОчереднойЗапросИзОчередей();
        return result;
    } catch (...) {
        core::PropagateError(kModule, u"PushForwardProcess");
    }
}

void AsyncContents::ЗапуститьОчереднойЗапросИзОчередей()
{
    try {
        Record rec;
        // The main queue always goes first, so retries start only once no new document waits.
        if (!m_mainQueue.isEmpty()) {
            rec = m_mainQueue.takeFirst();
            raiseRecord(&AsyncContentsListener::OnRemovedFromMainQueue, rec);
        } else if (!m_secondaryQueue.isEmpty()) {
            rec = m_secondaryQueue.takeFirst();
            raiseRecord(&AsyncContentsListener::OnRemovedFromSecondaryQueue, rec);
        } else {
            return;
        }
        // 2 means the document's folder could not be entered or made: it is given up without
        // entering the unloading list. Any other result, a failed start included, enters the
        // unloading list and is judged by the next pass.
        if (ЗапуститьЗапрос(rec) == 2) {
            toIgnoredList(rec);
        } else {
            // Start time on the clock, read by timedOut.
            m_startedAt[rec.get()] = m_clock.nowMs();
            m_unloadingList.append(rec);
            raiseRecord(&AsyncContentsListener::OnAddedInUnloadingList, rec);
        }
        if (!m_cancel)
            raiseChanged();
    } catch (...) {
        core::PropagateError(kModule, u"ЗапуститьОчереднойЗапросИзОчередей");
    }
}

bool AsyncContents::РазобратьРаботающиеЗапросы()
{
    try {
        // A listener notice raised during a pass may call back into the queue; that nested call
        // answers false rather than walk the list being changed.
        if (m_busy)
            return false;
        // Restores m_busy on every exit, an exception included.
        const QScopedValueRollback<bool> guard(m_busy, true);
        bool result = false;
        std::size_t position = 0;
        // position moves on only past downloads still running; a judged record is removed, so the
        // same position then holds the next one. Records started inside the loop are appended and
        // visited in the same pass.
        while (position < m_unloadingList.size() && !m_cancel) {
            const Record rec = m_unloadingList.at(position);
            Verdict verdict = Verdict::Secondary;
            if (!rec->AsyncResultContentDoc) {
                // Its start failed: the start's error is its outcome, there is no download to ask.
                verdict = judgeFailedStart(rec);
            } else {
                // Counted only for records that have an operation to ask.
                ++m_statistics.polls;
                if (rec->AsyncResultContentDoc->IsCompleted())
                    verdict = judgeCompleted(rec);
                else if (timedOut(rec))
                    verdict = judgeTimedOut(rec);
                else {
                    ++position;
                    continue;
                }
            }
            switch (verdict) {
            case Verdict::Secondary:
                toSecondaryQueue(rec);
                break;
            case Verdict::Ignored:
                toIgnoredList(rec);
                break;
            case Verdict::Unloaded: {
                QString reason;
                // A listener refuses the document by filling in a reason: it then goes among the
                // ignored without its document and counts as failed.
                m_listeners.raise(&AsyncContentsListener::OnBeforeAddInUnloadedList, rec, reason);
                if (reason.isEmpty()) {
                    m_unloadedList.append(rec);
                    raiseRecord(&AsyncContentsListener::OnAddedInUnloadedList, rec);
                    result = true;
                } else {
                    rec->DiadocDocument.reset();
                    rec->ErrorDescription = reason;
                    ++m_failed;
                    m_ignoredList.append(rec);
                    raiseRecord(&AsyncContentsListener::OnAddedInПустыеЗапросы, rec);
                }
                // Counts are dropped only at an end; a record sent to the secondary queue keeps
                // them, so its retries add up toward the limits.
                forget(rec);
                break;
            }
            }
            // Start time and held folder go for every verdict; a retried record gets new ones at
            // its next start.
            m_startedAt.erase(rec.get());
            m_downloadFolders.erase(rec.get());
            m_unloadingList.remove(rec, position);
            raiseRecord(&AsyncContentsListener::OnRemovedFromUnloadingList, rec);
            raiseChanged();
            // Each removed record frees one slot, refilled at once from the queues.
            if (!m_cancel)
                ЗапуститьОчереднойЗапросИзОчередей();
        }
        return result;
    } catch (...) {
        core::PropagateError(kModule, u"РазобратьРаботающиеЗапросы");
    }
}

void AsyncContents::StartWhenNoneInFlight()
{
    try {
        // During a collection pass starting is left to that pass.
        if (m_busy)
            return;
        // Every start takes one document out of a queue, into the unloading list or among the
        // ignored, so the loop ends.
        while (!m_cancel && m_unloadingList.isEmpty() && (!m_mainQueue.isEmpty() || !m_secondaryQueue.isEmpty()))
            ЗапуститьОчереднойЗапросИзОчередей();
    } catch (...) {
        core::PropagateError(kModule, u"StartWhenNoneInFlight");
    }
}

void AsyncContents::FinishRunningDownloads(int maxWaitMs)
{
    try {
        // With the default 30000 ms and pauses of 250 ms this makes at most about 120 pauses.
        const qint64 deadline = m_clock.nowMs() + maxWaitMs;
        for (;;) {
            bool running = false;
            for (const Record& rec : m_unloadingList) {
                // Records without an operation (failed starts, time-outs already let go) do not
                // count as running.
                if (rec->AsyncResultContentDoc && !rec->AsyncResultContentDoc->IsCompleted())
                    running = true;
            }
            if (!running || m_clock.nowMs() >= deadline)
                break;
            m_clock.sleep(kPollPauseMs);
        }
        // Records stay in the unloading list; only their operations and the folder bookkeeping go.
        for (const Record& rec : m_unloadingList)
            rec->AsyncResultContentDoc.reset();
        m_contentAtStart.clear();
        m_downloadFolders.clear();
        m_inSharedFolder.clear();
        m_startedAt.clear();
    } catch (...) {
        core::PropagateError(kModule, u"FinishRunningDownloads");
    }
}

bool AsyncContents::timedOut(const Record& rec) const
{
    const auto found = m_startedAt.find(rec.get());
    // A record without a start time, e.g. after FinishRunningDownloads cleared the map, never
    // times out.
    return found != m_startedAt.end() && m_clock.nowMs() - found->second >= kOperationTimeOutMs;
}

AsyncContents::Verdict AsyncContents::judgeTimedOut(const Record& aRec)
{
    AsyncDocRecord& rec = *aRec;
    rec.beginAttempt();
    rec.storeFailure(QString::fromUtf16(kOperationTimeOutText), QString::fromUtf16(kPlaceCompleted), 9);
    // Time-outs are counted apart from attempts, so retryOrGiveUp can give up on them before
    // kMaxAttempts is reached.
    ++m_timeOuts[aRec.get()];
    // The operation is let go: whatever it may still write is not waited for nor judged.
    rec.AsyncResultContentDoc.reset();
    // The snapshot goes too, so the next start measures the folder afresh.
    m_contentAtStart.remove(aRec.get());
    return retryOrGiveUp(aRec);
}

void AsyncContents::toSecondaryQueue(const Record& rec)
{
    m_secondaryQueue.append(rec);
    raiseRecord(&AsyncContentsListener::OnAddedInSecondaryQueue, rec);
}

void AsyncContents::toIgnoredList(const Record& rec)
{
    // Only documents that were queued for download and then given up pass here, which is what
    // FailedCount counts.
    ++m_failed;
    m_ignoredList.append(rec);
    raiseRecord(&AsyncContentsListener::OnAddedInПустыеЗапросы, rec);
    forget(rec);
}

void AsyncContents::forget(const Record& rec)
{
    m_attempts.erase(rec.get());
    m_timeOuts.erase(rec.get());
}

void AsyncContents::raiseChanged()
{
    // The listeners' answer replaces the cancel flag, so the flag holds the answer to the latest
    // notice.
    m_cancel = m_listeners.raiseCancel(&AsyncContentsListener::OnChanged);
}

void AsyncContents::raiseWait()
{
    m_cancel = m_listeners.raiseCancel(&AsyncContentsListener::OnWait);
}

void AsyncContents::raiseBadUnloadDoc()
{
    m_cancel = m_listeners.raiseCancel(&AsyncContentsListener::OnBadUnloadDoc);
}

template <typename Method> void AsyncContents::raiseRecord(Method method, const Record& rec)
{
    // Forwards a per-record notice to each attached listener through the listener list.
    m_listeners.raise(method, rec);
}

} // namespace diadoc
