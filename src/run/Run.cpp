/*
 * Drives one unloading run. execute opens a StartScope and checks the start, and go then lets the
 * last session's downloads finish and builds a new Session. runEngine makes that session's relay,
 * failure watch and engine, queues list requests for each ticked node, then queues and processes
 * the downloads. collect freezes the queues' counts and the stop into m_outcome, and finish writes
 * the protocols (whose summary rows read that outcome), shows the end box and tells the observer.
 * m_busy covers a whole run or release, m_starting a whole start, and m_stop is replaced at each
 * start. takeMemoryFailure turns a failed allocation inside a run into a stop and refuses later
 * runs.
 */
#include "Run.h"

#include <algorithm>

#include <QDateTime>
#include <QFileInfo>
#include <QScopedValueRollback>

#include "base/Error.h"
#include "base/FailureTexts.h"
#include "core/ApplicationTitle.h"
#include "core/BeneathFolder.h"
#include "core/Clock.h"
#include "core/DateText.h"
#include "core/DocTypesProvider.h"
#include "core/MsgBox.h"
#include "core/UiServices.h"
#include "core/mErrorHandling.h"
#include "core/mFetchlingOptions.h"
#include "core/mLogFile.h"
#include "core/mOther.h"
#include "diadoc/AsyncContents.h"
#include "diadoc/AsyncDocRecord.h"
#include "diadoc/AsyncTasks.h"
#include "diadoc/AsyncTskRecord.h"
#include "diadoc/PersonRecord.h"
#include "engine/Fetchling.h"
#include "engine/FetchlingListener.h"
#include "platform/diadoc/Variant.h"
#include "run/FailureWatch.h"
#include "run/Protocols.h"
#include "run/RunObserver.h"
#include "run/RunStop.h"
#include "run/UnloadFolderLock.h"

using namespace Qt::StringLiterals;

namespace run {

namespace {

constexpr char16_t kModule[] = u"Run";
// The error number of every refusal raised here: a run already going, runs refused after a memory
// failure, a period without its days.
constexpr int kRunRefused = 5;
const QString kCrLf = u"\r\n"_s;

QString yesNo(bool on)
{
    // The summary rows' answer for each of the run's choices.
    return on ? u"Да"_s : u"Нет"_s;
}

// Whether the error being handled is a failed allocation: the platform's own, or one that a
// lower layer mapped onto the program's error and passed on. Call only inside a catch block.
bool isMemoryFailure()
{
    return core::currentError().number() == core::failure::kOutOfMemoryNumber;
}

} // namespace

// Hands the engine's events on to the observer, and the person's stop of the protocols to their
// writers. Attached before the watch, so that a stop asked while the observer lets the window's
// messages through is handed back by the same event.
class Run::Relay final : public engine::FetchlingListener
{
public:
    Relay(Run& run, Protocols::Stop& protocolStop)
        : m_run(run)
        , m_protocolStop(protocolStop)
    {
    }

    // The cancel flag is left as it is: here only the protocol steps ever set it.
    void OnChangedTasks(diadoc::AsyncTasks& aTasks, bool&) override
    {
        m_run.m_observer.tasksChanged(TaskCounts::of(aTasks));
    }
    void OnChangedDocs(diadoc::AsyncContents& aDocs, bool&) override
    {
        m_run.m_observer.docsChanged(DocCounts::of(aDocs));
    }
    void OnWait(bool&) override { m_run.m_observer.waiting(); }
    void OnBadUnloadDoc(int& count, bool&) override
    {
        // Kept on the Run and not on the session, so collect reports the last count even in a run
        // whose own engine never reported one.
        m_run.m_folderRemovals = count;
        m_run.m_observer.folderRemovalsCounted(count);
    }
    void OnBeginHtmlProtocol() override { m_run.m_observer.protocolBegins(ProtocolKind::Html); }
    void StepChangeHtmlProtocol(int StepCount, int NumberStep, bool& rCancel) override
    {
        step(ProtocolKind::Html, StepCount, NumberStep, rCancel);
    }
    void OnEndHtmlProtocol() override { m_run.m_observer.protocolEnds(ProtocolKind::Html); }
    void OnBeginExcelProtocol() override { m_run.m_observer.protocolBegins(ProtocolKind::Excel); }
    void StepChangeExcelProtocol(int StepCount, int NumberStep, bool& rCancel) override
    {
        step(ProtocolKind::Excel, StepCount, NumberStep, rCancel);
    }
    void OnEndExcelProtocol() override { m_run.m_observer.protocolEnds(ProtocolKind::Excel); }
    void OnBeginCsvProtocol() override { m_run.m_observer.protocolBegins(ProtocolKind::Csv); }
    void StepChangeCsvProtocol(int StepCount, int NumberStep, bool& rCancel) override
    {
        step(ProtocolKind::Csv, StepCount, NumberStep, rCancel);
    }
    void OnEndCsvProtocol() override { m_run.m_observer.protocolEnds(ProtocolKind::Csv); }

private:
    // The stop is only ever handed over, never taken back.
    void step(ProtocolKind kind, int stepCount, int numberStep, bool& rCancel)
    {
        // The observer hears of the step before the stop is looked at, so the last row written
        // before a stop is still shown.
        m_run.m_observer.protocolStep(kind, stepCount, numberStep);
        // rCancel is only ever set to true, never cleared, so a cancel that another listener set
        // for the same step still holds.
        if (m_protocolStop.handOver(kind, stepCount, numberStep))
            rCancel = true;
    }

    Run& m_run;
    Protocols::Stop& m_protocolStop;
};

// One run's engine with its listeners and what it was asked. The engine is declared last so that
// it goes first: its queues call the watch and the relay until they are gone.
struct Run::Session
{
    RunRequest request;
    // The unload folder as the start judged it, held open to the run's end.
    std::shared_ptr<const core::BeneathFolder> folder;
    std::shared_ptr<engine::PersonsCollection> persons;
    // A fresh stop comes with each session, which is why a protocol stop lasts only until the next
    // run replaces the session.
    Protocols::Stop protocolStop;
    std::unique_ptr<Relay> relay;
    std::unique_ptr<FailureWatch> watch;
    std::unique_ptr<engine::Fetchling> engine;
    QDateTime start;
    QDateTime end; // when the queue work was over; invalid before

    Session() = default;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    // The engine is let go explicitly before any member, so the order holds whatever the
    // declaration order is.
    ~Session() { engine.reset(); }
};

Run::Run(const Services& services, RunObserver& observer, DiskSpaceProbe probe)
    : m_services(services)
    , m_observer(observer)
    , m_probe(std::move(probe))
    , m_stop(std::make_shared<RunStop>())
{
}

Run::~Run() = default;

Run::StartScope::StartScope(Run& run)
    : m_run(run)
    , m_opened(!run.m_starting)
{
    if (!m_opened)
        return;
    m_run.m_starting = true;
    // A new stop for each start: the last run's watch holds the old one and can no longer reach
    // this run.
    m_run.m_stop = std::make_shared<RunStop>();
    // The program's end stops every start.
    if (m_run.m_ending)
        m_run.m_stop->request();
}

Run::StartScope::~StartScope()
{
    // Only the scope that opened the start closes it; an inner scope's end leaves the start under
    // way.
    if (m_opened)
        m_run.m_starting = false;
}

engine::Fetchling* Run::engine()
{
    return m_session ? m_session->engine.get() : nullptr;
}

const engine::Fetchling* Run::engine() const
{
    return m_session ? m_session->engine.get() : nullptr;
}

const FailureWatch* Run::watch() const
{
    return m_session ? m_session->watch.get() : nullptr;
}

QDateTime Run::startedAt() const
{
    return m_session ? m_session->start : QDateTime();
}

void Run::requestStop()
{
    // A stop pressed while no start is under way is dropped; the next start gets a fresh stop
    // anyway.
    if (m_starting)
        m_stop->request();
}

bool Run::stopRequested() const
{
    return m_stop->requested();
}

void Run::requestProtocolStop()
{
    // Only during a run of go or release with a live session; otherwise there are no protocols
    // being written to stop.
    if (m_busy && m_session)
        m_session->protocolStop.request();
}

void Run::requestEnd()
{
    // Set before the stop, so any start that opens later is stopped by its StartScope at once.
    m_ending = true;
    requestStop();
}

bool Run::protocolStopRequested() const
{
    return m_session && m_session->protocolStop.requested();
}

void Run::release()
{
    try {
        // Thrown inside the try, so the refusal goes out through PropagateError like any other
        // failure of release.
        if (m_busy)
            throw core::Error(kRunRefused, u"Выгрузка документов уже идёт."_s);
        // The rollback clears m_busy even when the wait or the release throws.
        const QScopedValueRollback<bool> busy(m_busy, true);
        replaceSession();
    } catch (...) {
        core::PropagateError(kModule, u"release");
    }
}

void Run::replaceSession()
{
    // The wait lets the window's messages through: the run is busy meanwhile.
    if (m_session && m_session->engine) {
        // Count(3) is the unloading list: the observer is told of the wait only when downloads are
        // actually in flight.
        if (m_session->engine->AsyncDocs().Count(3) > 0)
            m_observer.awaitingLastDownloads();
        m_session->engine->AsyncDocs().FinishRunningDownloads();
    }
    releaseSession();
}

void Run::releaseSession()
{
    // The observer hears of the engine while it still exists, before the session is reset.
    if (m_session && m_session->engine)
        m_observer.releasingEngine(*m_session->engine);
    m_session.reset();
}

QString Run::timeText(const QTime& time)
{
    // For example a time of five past nine and three seconds gives "9:05:03"; an invalid time
    // gives an empty string.
    return time.isValid() ? time.toString(u"H:mm:ss"_s) : QString();
}

QString Run::stopReason() const
{
    return m_stop->reason();
}

QString Run::refusalText() const
{
    return u"Последняя выгрузка документов была прервана в связи с критической ошибкой (\""_s + m_refusalReason
           + u"\")."_s + kCrLf + kCrLf
           + u"Чтобы начать новую выгрузку, необходимо выйти из программы, и запустить её снова."_s;
}

void Run::checkStart(const RunRequest& request) const
{
    // Checked in this order, so a start during another run is told that a run is going even after
    // a memory failure.
    if (m_busy)
        throw core::Error(kRunRefused, u"Выгрузка документов уже идёт."_s);
    if (m_refuseNewRuns)
        throw core::Error(kRunRefused, refusalText());
    // The start sequence checks the period; a run is never asked for one without its days.
    if (!request.from.isValid() || !request.to.isValid())
        throw core::Error(kRunRefused, u"Период выгрузки не задан."_s);
}

RunOutcome Run::execute(const RunRequest& request, const Organisations& organisations,
                        const UnloadFolderLock& folderLock)
{
    try {
        // The scope opens before the checks, so a stop asked while they run, or while the last
        // downloads are awaited, is kept for this run.
        const StartScope start(*this);
        checkStart(request);
        return go(request, organisations, folderLock.folder());
    } catch (...) {
        core::PropagateError(kModule, u"execute");
    }
}

RunOutcome Run::go(const RunRequest& request, const Organisations& organisations,
                   std::shared_ptr<const core::BeneathFolder> folder)
{
    // Busy for the whole of go, the wait for the last run's downloads included, so nothing let
    // through by that wait can start another run.
    const QScopedValueRollback<bool> busy(m_busy, true);

    // The old engine goes before its listeners, and all of them before the new ones are made.
    replaceSession();
    // Reset only after the old session is gone, so during the wait lastOutcome and the summary
    // still tell the previous run.
    m_outcome = RunOutcome{};
    auto session = std::make_unique<Session>();
    session->request = request;
    session->folder = std::move(folder);
    session->persons = organisations.persons;
    // The session is in place before the engine runs, so the relay and takeMemoryFailure see it.
    m_session = std::move(session);
    try {
        runEngine(*m_session);
    } catch (...) {
        // Before the watch there is no run to stop: the start fails.
        if (!m_session->watch || !takeMemoryFailure())
            throw;
    }
    collect(*m_session);
    finish(*m_session);
    return m_outcome;
}

void Run::runEngine(Session& session)
{
    const auto& options = m_services.options;
    const RunRequest& request = session.request;
    session.start = m_services.clock.currentDateTime();
    m_observer.runBegins(session.start);
    // The run log goes into the unload folder only when the option asks for it; otherwise an empty
    // path is passed.
    m_services.log.StartLogFile(options.Get_CreateLogFile() != 0 ? request.unloadFolder : QString(), QString(),
                                session.folder);
    for (const StandIn& standIn : request.replacedDates)
        m_services.log.WriteLogFile(standIn.logLine());
    // Relay and watch are made before the engine so that they outlive it in the session, as the
    // engine's queues call them.
    session.relay = std::make_unique<Relay>(*this, session.protocolStop);
    session.watch =
        std::make_unique<FailureWatch>(options, m_services.clock, m_services.ui, m_observer, m_probe, m_stop);
    session.engine = std::make_unique<engine::Fetchling>(options, m_services.clock, m_services.ui, m_services.unzipper,
                                                         m_services.log, m_services.diadoc);
    auto& engine = *session.engine;
    auto& watch = *session.watch;
    engine.holdUnloadFolder(session.folder);
    engine.attach(session.relay.get());
    engine.attach(&watch);
    const RunFlags& flags = request.flags;
    engine.ПодготовкаНовойВыгрузки(*session.persons, request.dateType, flags.withProtocol, flags.withNoSended,
                                   flags.withDeleted, flags.withRevoked, flags.withInternal,
                                   flags.withSignatureRejected, flags.onlyFinished);
    engine.AsyncTasks().attach(&watch);
    engine.AsyncDocs().attach(&watch);
    m_observer.runStarted(engine);

    // Both ends of the period are passed as midnight of their days.
    const platform::diadoc::Variant dateFrom(QDateTime(request.from, QTime(0, 0)));
    const platform::diadoc::Variant dateTo(QDateTime(request.to, QTime(0, 0)));
    const int daysCount = options.Get_DaysCountLimit();
    for (const OrgNode& node : request.nodes) {
        // Checked before each node, so a stop ends the queuing of list requests at the next node.
        if (watch.stopRequested())
            break;
        if (node.ticked) {
            // Lets the window's messages through before each ticked node; unticked nodes are
            // skipped without it.
            m_services.ui.processEvents();
            engine.MainДобавлениеЗапросовВОчередь(node.key.text(), node.text, request.unloadFolder, daysCount, dateFrom,
                                                  dateTo);
        }
    }
    // Each later stage is skipped once a stop has been asked, so a stopped run goes straight to
    // collect.
    if (!watch.stopRequested())
        engine.ПостановкаДокументовВОчередьНаЗагрузку();
    if (!watch.stopRequested())
        engine.ОбработкаВыгруженныхДокументов();
    // Reached only when nothing threw; after a memory failure memoryStop sets the end instead.
    session.end = m_services.clock.currentDateTime();
}

bool Run::takeMemoryFailure()
{
    // Outside a start, or for any other error, the caller reports the error as its own.
    if (!isMemoryFailure() || !m_starting)
        return false;
    const bool running = m_busy && m_session;
    // Three cases: a run with its watch whose queue work is not over is stopped through the watch;
    // a start with no session yet, or with no watch yet, is stopped through m_stop; a run whose
    // queue work is over keeps its outcome and only refuses new runs.
    if (running && m_session->watch && !m_session->end.isValid()) {
        memoryStop(*m_session);
    } else if (!running || !m_session->end.isValid()) {
        // The checks of the start or the wait for the last run's downloads (no run begins), or a
        // run being made ready (it stops before its first list), with the same reason.
        m_stop->request(QString::fromUtf16(core::failure::kBadAllocation));
    }
    // New runs are refused in every memory case, the one whose outcome stands included.
    refuseNewRuns();
    return true;
}

void Run::memoryStop(Session& session)
{
    // Told as a queue tells a memory failure; the box may itself fail for want of memory, and the
    // stop stands all the same.
    try {
        // Lists and downloads run by turns: the downloads' message once a document was queued.
        session.watch->memoryStop(session.engine && session.engine->AsyncDocs().Count(0) > 0);
    } catch (...) {
        // The fallback stops with the same "bad allocation" reason that collect looks for to
        // refuse new runs.
        session.watch->requestStop(QString::fromUtf16(core::failure::kBadAllocation));
    }
    // So the outcome has an end time even though runEngine never reached its own.
    if (!session.end.isValid())
        session.end = m_services.clock.currentDateTime();
}

void Run::collect(Session& session)
{
    const auto& engine = *session.engine;
    const auto& watch = *session.watch;
    auto& tasks = session.engine->AsyncTasks();
    auto& docs = session.engine->AsyncDocs();
    RunOutcome& outcome = m_outcome;
    outcome.unloadFolder = session.request.unloadFolder;
    outcome.from = core::dateText(session.request.from);
    outcome.to = core::dateText(session.request.to);
    outcome.ticked = session.request.tickedCount();
    outcome.listRequests = tasks.Count(4);
    outcome.unloaded = docs.Count(4);
    outcome.ignored = docs.Count(5);
    // Documents still waiting, retrying or unloading: for example 2 waiting, 1 retrying and 3
    // unloading leave 6.
    outcome.left = docs.Count(1) + docs.Count(2) + docs.Count(3);
    // Repeats are told apart from other ignored documents only by their error text.
    for (const auto& rec : docs.IgnoredList())
        if (rec->ErrorDescription == QString::fromUtf16(diadoc::AsyncContents::kRepeatReason))
            ++outcome.repeats;
    outcome.listsFailed = tasks.FailedCount();
    outcome.downloadsFailed = docs.FailedCount();
    outcome.listFailures = watch.listFailures();
    outcome.downloadFailures = watch.downloadFailures();
    outcome.folderRemovals = watch.badUnloadCount();
    outcome.found = docs.Count(0);
    // Clamped at zero, so a negative count from the watch never reaches the summary.
    outcome.maxDocsInOneList = std::max(0, watch.maxDocsInOneList());
    // The count as last reported, which can come from an earlier run when this run's engine
    // reported none.
    outcome.folderRemovalsCounted = m_folderRemovals;
    outcome.started = session.start;
    outcome.ended = session.end;
    // The one place that says whether the run was stopped: a stop asked after this, while the
    // protocols are written, does not make the run a stopped one.
    outcome.stopped = watch.stopRequested() || engine.isStopped();
    outcome.stopReason = watch.stopReason();
    outcome.endText = endText(outcome.stopped, outcome.listsFailed, outcome.downloadsFailed);
    // A stored date that was no date, and what the run took instead: said with the run's end, where
    // its other messages go, and not only in the run log, which is off unless asked for.
    for (const StandIn& standIn : session.request.replacedDates)
        outcome.endText += kCrLf + standIn.logLine();
    // Covers a memory failure that a queue reported through the watch, which ended the run without
    // takeMemoryFailure.
    if (outcome.stopReason == QString::fromUtf16(core::failure::kBadAllocation))
        refuseNewRuns();
}

void Run::refuseNewRuns()
{
    m_refuseNewRuns = true;
    m_refusalReason = QString::fromUtf16(core::failure::kBadAllocation);
}

void Run::finish(Session& session)
{
    auto& ui = m_services.ui;
    // The observer is told before the writer is made, so the window can show the protocols being
    // written.
    m_observer.protocolsStarting();
    Protocols protocols(m_services);
    Protocols::Written written;
    try {
        // The summary rows come from m_outcome as collect left it, so every protocol tells the
        // same end.
        protocols.write(
            *session.engine, session.request.unloadFolder, session.protocolStop,
            [this](const QString& kind) { return summaryRows(kind); }, written);
    } catch (...) {
        // Any other failure leaves finish unfinished: no end message, box or runEnded.
        if (!isMemoryFailure())
            throw;
        // Outside any one protocol: those not yet written are given up. The run's outcome stands.
        written.outOfMemory = true;
    }
    m_observer.protocolsWritten();
    RunOutcome& outcome = m_outcome;
    // Read after the writing, so a protocol stop asked at any time during it counts.
    outcome.protocolsStopped = session.protocolStop.requested();
    outcome.protocols = written.files;
    outcome.cutProtocols = written.cut;
    outcome.failedProtocols = written.failed;
    if (written.outOfMemory)
        refuseNewRuns();
    outcome.endMessage = Protocols::endMessage(outcome.endText, written);
    // Written to the run log before any box, so the message is kept even when no box is shown.
    m_services.log.WriteLogFile(outcome.endMessage, true, true);

    using namespace core::msgbox;
    if (m_ending) {
        // The end message is in the run log; nobody is left to answer a box.
    } else if (!written.excelFilled) {
        core::mOther::iMsgBox(ui, outcome.endMessage, vbOKOnly | vbInformation);
    } else if (!written.excelSaved) {
        core::mOther::iMsgBox(ui, outcome.endMessage + kCrLf + Protocols::unsavedWorkbookText(written),
                              vbOKOnly | vbInformation);
    } else if (!ui.isUnattended()) {
        // Unattended, a saved Excel protocol ends the run without a message.
        const int answer = core::mOther::iMsgBox(
            ui, outcome.endMessage + kCrLf + u"Открыть Ms Excel с протоколом выгрузки?"_s, vbYesNo | vbQuestion);
        // The protocol is opened only on an explicit yes.
        if (answer == vbYes)
            openProtocol(written.excelFile);
    }
    // Told in every case that reaches here, the program's end included.
    m_observer.runEnded(outcome);
}

void Run::openProtocol(const QString& file)
{
    // A file removed since it was written gets its own message before any program is asked to open
    // it.
    if (!QFileInfo::exists(file))
        core::mOther::iMsgBox(m_services.ui,
                              u"Файл "_s + file + u" не найден."_s + kCrLf + u"Вероятно он уже удалён."_s,
                              core::msgbox::vbOKOnly | core::msgbox::vbInformation);
    else if (!m_observer.openProtocol(file))
        core::mOther::iMsgBox(m_services.ui, noProgramText(file), core::msgbox::vbOKOnly | core::msgbox::vbExclamation);
}

QString Run::noProgramText(const QString& file)
{
    return u"Не удалось открыть файл "_s + file + u"."_s + kCrLf
           + u"На компьютере не найдена программа, которая открывает такие файлы."_s;
}

QString Run::endText(bool stopped, int listsFailed, int downloadsFailed)
{
    // For example stopped false, listsFailed 2 and downloadsFailed 0 give the "with errors" line
    // followed by a line with 2 failed lists.
    QString text = stopped ? u"Выгрузка документов прервана."_s
                   : listsFailed > 0 || downloadsFailed > 0 ? u"Выгрузка документов завершена с ошибками."_s
                                                            : u"Выгрузка документов завершена."_s;
    if (listsFailed > 0)
        text += kCrLf + u"Не получено списков документов (все попытки запроса неудачны): "_s
                + QString::number(listsFailed) + u'.';
    if (downloadsFailed > 0)
        text += kCrLf + u"Не выгружено документов из-за ошибок выгрузки: "_s + QString::number(downloadsFailed) + u'.';
    return text;
}

QString Run::caption() const
{
    const auto& options = m_services.options;
    // A caption given with the request replaces the whole built one.
    if (m_session && !m_session->request.programCaption.isEmpty())
        return m_session->request.programCaption;
    QString text = QString::fromUtf16(core::kApplicationTitle);
    if (const auto* current = engine())
        text += u' ' + current->versionText();
    // The zip mark shows only together with the log mark: with both options on, the caption reads
    // "+Zip/+Log/ " followed by the title and version.
    if (options.Get_CreateLogFile() != 0) {
        text = u"+Log/ "_s + text;
        if (options.Get_LoadContentByZip() != 0)
            text = u"+Zip/"_s + text;
    }
    return text;
}

engine::SummaryRows Run::summaryRows(const QString& kind) const
{
    try {
        const auto& options = m_services.options;
        const bool xls = kind == u"xls";
        const QDateTime now = m_services.clock.currentDateTime();
        const Session* session = m_session.get();
        // Before the first run a default request stands in, so the summary still has every row,
        // with empty times.
        const RunRequest request = session ? session->request : RunRequest{};
        const RunFlags& flags = request.flags;
        // The run's outcome as decided at its end, never asked again: a stop asked while the
        // protocols are written leaves every protocol telling the same end.
        const RunOutcome& outcome = m_outcome;
        const auto sheet = [xls](const QString& name) {
            // Only the Excel form points each count at its sheet; the HTML form gets nothing after
            // the number.
            return xls ? u" (cм. лист \""_s + name + u"\")"_s : QString();
        };
        const int executed = outcome.listRequests;
        const int found = outcome.found;
        const int unloaded = outcome.unloaded;
        const int ignored = outcome.ignored;
        const int listsFailed = outcome.listsFailed;
        const int downloadsFailed = outcome.downloadsFailed;
        const int listFailures = outcome.listFailures;
        const int downloadFailures = outcome.downloadFailures;
        const int badUnloads = outcome.folderRemovalsCounted;
        const int maxDocs = outcome.maxDocsInOneList;
        const bool stopped = outcome.stopped;
        const QString& stopReason = outcome.stopReason;
        const QString endTime = session ? timeText(outcome.ended.time()) : QString();

        engine::SummaryRows rows;
        rows.append({u"Протокол выгрузки документов из Диадок от "_s,
                     now.toString(u"yyyy.MM.dd"_s) + u' ' + now.toString(u"HH:mm:ss"_s)});
        rows.append({u"Программа:"_s, caption()});
        rows.append({u"Запрошены документы по датам:"_s,
                     u"с "_s + core::dateText(request.from) + u" по "_s + core::dateText(request.to)});
        rows.append({u"Выгружать только документы с законченным документооборотом:"_s, yesNo(flags.onlyFinished)});
        rows.append({u"Выгружать документы из папки Внутренние:"_s, yesNo(flags.withInternal)});
        rows.append({u"Выгружать аннулированные документы:"_s, yesNo(flags.withRevoked)});
        // The signature-rejected choice is shown only when not only finished documents were asked
        // for.
        if (!flags.onlyFinished)
            rows.append({u"Выгружать документы с отказом ответной подписи:"_s, yesNo(flags.withSignatureRejected)});
        rows.append({u"Выгружать файлы протоколов и их подписей:"_s, yesNo(flags.withProtocol)});
        rows.append({u"Выгружать документы только указанных типов:"_s, yesNo(options.Get_SelectiveDocTypes() != 0)});
        rows.append({u"Сохранять файлы МЧД в составе файлов документов (иначе сохранять только ссылки):"_s,
                     yesNo(options.Get_ExcludeMHD() == 0)});
        rows.append({u"Скачивать документы в виде zip-файлов с последующей распаковкой:"_s,
                     yesNo(options.Get_LoadContentByZip() != 0)});
        rows.append({u"Записывать Log-файлы:"_s, yesNo(options.Get_CreateLogFile() != 0)});
        rows.append({u"Путь выгрузки:"_s, request.unloadFolder});
        rows.append({u"Выгрузка начата:"_s, session ? timeText(outcome.started.time()) : QString()});
        // Three endings: stopped with no reason is the person's stop, stopped with a reason shows
        // the failure, otherwise the run finished.
        if (stopped && stopReason.isEmpty())
            rows.append({u"Выгрузка остановлена пользователем:"_s, endTime});
        else if (stopped)
            rows.append({u"Выгрузка остановлена:"_s, endTime + u" (прервана в связи с \""_s + stopReason + u"\")"_s});
        else
            rows.append({u"Выгрузка завершена:"_s, endTime});
        rows.append({u"Количество полученных непустых списков документов:"_s, QString::number(executed)});
        if (listsFailed > 0)
            rows.append({u"Количество запросов списков документов, не выполненных после всех попыток:"_s,
                         QString::number(listsFailed)});
        rows.append({u"Максимальное количество документов в одном списке:"_s, QString::number(maxDocs)});
        rows.append({u"Обнаружено документов в полученных списках всего:"_s, QString::number(found)});
        rows.append(
            {u"Количество успешно выгруженных документов:"_s, QString::number(unloaded) + sheet(u"Выгружены"_s)});
        if (ignored > 0)
            rows.append(
                {u"Количество не выгруженных документов:"_s, QString::number(ignored) + sheet(u"Не выгружены"_s)});
        if (downloadsFailed > 0)
            rows.append({u"Из них не выгружено из-за ошибок выгрузки:"_s,
                         QString::number(downloadsFailed) + sheet(u"Не выгружены"_s)});
        if (listFailures != 0)
            rows.append({u"Справочно: Счетчик неудачных попыток запросов списков документов:"_s,
                         QString::number(listFailures)});
        if (downloadFailures != 0)
            rows.append(
                {u"Справочно: Счетчик неудачных попыток выгрузок документов:"_s, QString::number(downloadFailures)});
        if (badUnloads > 0)
            rows.append({u"Справочно: Счетчик удалений папок:"_s, QString::number(badUnloads)});
        rows.append({QString(), QString()});
        rows.append({u"Организации и подразделения, выбранные для выгрузки документов:"_s, QString()});
        for (const OrgNode& node : request.nodes) {
            if (!node.ticked)
                continue;
            QString value;
            // Only organisations of the run's persons are looked up; a person without API access
            // gets the reason beside its path.
            if (node.isOrganisation() && session && session->persons) {
                const auto& person = session->persons->Item(node.key.text());
                if (!person->APIPayed())
                    value = u"Нет доступа к Диадок API: "_s + person->GetDocumentTypesError();
            }
            rows.append({u"    "_s + node.fullPath, value});
        }
        if (options.Get_SelectiveDocTypes() != 0) {
            rows.append({QString(), QString()});
            rows.append({u"Типы документов, выбранные для выгрузки документов:"_s, QString()});
            QList<core::DocTypesProvider*> providers;
            // The document types are read through every person of the run; with no session the
            // list of providers stays empty.
            if (session && session->persons)
                for (const auto& person : *session->persons)
                    providers.append(person.get());
            for (const auto& type : options.Get_DocTypes(providers, true))
                rows.append({u"    "_s + type.Name, QString()});
        }
        return rows;
    } catch (...) {
        // The failure is passed on under its own module, as every failure here is.
        core::PropagateError(kModule, u"GetReportItogToArray");
    }
}

} // namespace run
