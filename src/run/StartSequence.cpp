/*
 * Takes one start from the given choices to the program's exit code: start holds a
 * Run::StartScope, checks for a stop or a memory refusal, then lets refusalOf judge the unload
 * folder, the tree and the period, each refusal shown at once. Choices that pass get an
 * UnloadFolderLock on the judged folder, held while Run::execute goes. After the run,
 * dateStepAfterRun applies the date rules and reports what became of the end date, which exitCode
 * then reads. The stop flag is asked again after every message box, since a box may be closed by
 * the stop. Failures outside the date step go to core::PropagateError under this module's name.
 */
#include "StartSequence.h"

#include "base/Error.h"
#include "core/DateText.h"
#include "core/MsgBox.h"
#include "core/mErrorHandling.h"
#include "core/mFetchlingOptions.h"
#include "core/mLogFile.h"
#include "core/mOther.h"
#include "run/DateRules.h"
#include "run/RunObserver.h"
#include "run/UnloadFolderLock.h"

using namespace Qt::StringLiterals;

namespace run {

namespace {
constexpr char16_t kModule[] = u"StartSequence";
const QString kCrLf = u"\r\n"_s;
} // namespace

StartSequence::StartSequence(const Services& services, RunObserver& observer, DiskSpaceProbe probe)
    : m_services(services)
    , m_observer(observer)
    , m_run(services, observer, std::move(probe))
{
}

// Checked in order of weight: a stop gives 2 whatever else holds; a failed protocol or a refused
// end date gives 4 even for a complete outcome; only then does completeness pick 0 or 3.
int StartSequence::exitCode(const RunOutcome& outcome, EndDate endDate)
{
    if (outcome.stopped)
        return kExitStopped;
    if (!outcome.failedProtocols.isEmpty() || endDate == EndDate::Refused)
        return kExitProtocolsFailed;
    return outcome.complete() ? kExitDone : kExitIncomplete;
}

// Any failure of the date rules or of reading the store goes to PropagateError, so no half-filled
// request comes back.
RunRequest StartSequence::storedChoices(const core::mFetchlingOptions& options, const QDate& today,
                                        std::vector<OrgNode> nodes)
{
    try {
        const DateRules::Period period = DateRules::atStart(options, today);
        RunRequest request;
        request.unloadFolder = options.GetDefault_Path();
        request.from = period.from;
        request.to = period.to;
        request.replacedDates = period.replaced;
        request.flags = RunFlags::fromOptions(options);
        request.nodes = std::move(nodes);
        return request;
    } catch (...) {
        core::PropagateError(kModule, u"storedChoices");
    }
}

StartSequence::Result StartSequence::refuse()
{
    try {
        Result result;
        result.refusal = m_run.refusalText();
        core::mOther::iMsgBox(m_services.ui, result.refusal, core::msgbox::vbOKOnly | core::msgbox::vbInformation);
        result.nextFrom = dateStep(QDate(), false);
        return result;
    } catch (...) {
        core::PropagateError(kModule, u"refuse");
    }
}

StartSequence::Result StartSequence::start(const RunRequest& choices, const Organisations& organisations)
{
    try {
        // Held for the whole start, whichever of the returns below is taken.
        const Run::StartScope scope(m_run);
        if (m_run.stopRequested())
            return stoppedBeforeRun();
        if (refusesNewRuns())
            return refuse();
        // A copy, because refusalOf writes the normalised folder into it and choices stays as the
        // caller gave it.
        RunRequest request = choices;
        Result result;
        std::shared_ptr<const core::BeneathFolder> held;
        // held is set only when the folder passes its checks; otherwise it stays empty.
        result.refusal = refusalOf(request, held);
        // A box of the checks may have been closed by the stop: the start was stopped, not refused.
        if (m_run.stopRequested())
            return stoppedBeforeRun();
        if (result.refusal.isEmpty()) {
            // The last check, held to the run's end however it ends: a start into the folder
            // meanwhile, from another window or process, is refused as any other check refuses.
            const UnloadFolderLock folderLock(std::move(held));
            // The lock lives to the end of this block, so the run executes while holding it.
            if (!folderLock.isRefused() && !folderLock.isFailed()) {
                const RunOutcome outcome = m_run.execute(request, organisations, folderLock);
                result.ran = true;
                EndDate endDate = EndDate::NotKept;
                // endDate is filled here and read by exitCode on the next line, so the date step
                // must come first.
                result.nextFrom = dateStepAfterRun(request.to, DateRules::keepsEndDate(outcome), endDate);
                result.exitCode = exitCode(outcome, endDate);
                return result;
            }
            // Refused means another run holds the folder; any other failure of the lock gets its
            // own text.
            result.refusal = folderLock.isRefused() ? UnloadFolderLock::refusalText(request.unloadFolder)
                                                    : folderLock.failureText(request.unloadFolder);
            core::mOther::iMsgBox(m_services.ui, result.refusal, core::msgbox::vbOKOnly | core::msgbox::vbExclamation);
            if (m_run.stopRequested())
                return stoppedBeforeRun();
        }
        // A refused start takes the date step without keeping an end date.
        result.nextFrom = dateStep(QDate(), false);
        return result;
    } catch (...) {
        core::PropagateError(kModule, u"start");
    }
}

StartSequence::Result StartSequence::stoppedBeforeRun()
{
    Result result;
    // With ran left false, Result::stoppedBeforeRun() answers true for this result.
    result.exitCode = kExitStopped;
    result.nextFrom = dateStep(QDate(), false);
    return result;
}

QString StartSequence::refusalOf(RunRequest& request, std::shared_ptr<const core::BeneathFolder>& held)
{
    using namespace core::msgbox;
    core::UiServices& ui = m_services.ui;
    const UnloadFolder::Check folder = UnloadFolder::check(request.unloadFolder, m_services.folders, ui);
    // The folder is empty only when the text was empty, so a window sees the normalised folder
    // even when a later check refuses it.
    if (!folder.folder.isEmpty())
        m_observer.unloadFolderChecked(folder.folder);
    if (!folder.ok()) {
        // A declined question about a folder better avoided was the message.
        if (!folder.asked)
            core::mOther::iMsgBox(ui, folder.refusal, folder.style);
        return folder.refusal;
    }
    // From here the run and the lock see the folder with its closing "/".
    request.unloadFolder = folder.folder;
    held = folder.held;

    QString refusal;
    int style = vbOKOnly | vbInformation;
    bool periodRefused = false;
    // Only the first failing check is shown: an empty tree, then nothing ticked, then invalid
    // dates, then a start after the end.
    if (request.nodes.empty()) {
        refusal = u"Нет ни одной организации (ни одного подразделения)."_s;
    } else if (request.tickedCount() == 0) {
        refusal = u"Не выбрано ни одного подразделения."_s;
    } else if (!request.from.isValid() || !request.to.isValid()) {
        refusal = u"Период выгрузки задан неверно: с "_s + core::dateText(request.from) + u" по "_s
                  + core::dateText(request.to) + u'.';
        style = vbOKOnly | vbExclamation;
        periodRefused = true;
    } else if (request.from > request.to) {
        // Such a period lists nothing, and its run would still report an unloading done.
        refusal = u"Период выгрузки задан неверно: дата начала ("_s + core::dateText(request.from)
                  + u") позже даты окончания ("_s + core::dateText(request.to) + u")."_s + kCrLf
                  + u"Укажите период, который начинается не позже, чем заканчивается."_s;
        style = vbOKOnly | vbExclamation;
        periodRefused = true;
    }
    // A period refused over a date that was never stored names the stored text it stands in for.
    if (periodRefused) {
        for (const QString& sentence : DateRules::standIns(request.replacedDates, request.from, request.to))
            refusal += kCrLf + sentence;
    }
    if (!refusal.isEmpty())
        core::mOther::iMsgBox(ui, refusal, style);
    return refusal;
}

QDate StartSequence::dateStep(const QDate& endDate, bool keep)
{
    QList<StandIn> replaced;
    const QDate next = DateRules::afterRun(m_services.options, endDate, keep, &replaced);
    // Each stored date that named no real day gets one log line.
    for (const StandIn& standIn : replaced)
        m_services.log.WriteLogFile(standIn.logLine());
    return next;
}

QDate StartSequence::dateStepAfterRun(const QDate& endDate, bool keep, EndDate& result)
{
    // Set before the try so a failure while keep is false still answers NotKept; Stored is set
    // only after the step returned.
    result = EndDate::NotKept;
    try {
        const QDate next = dateStep(endDate, keep);
        if (keep)
            result = EndDate::Stored;
        return next;
    } catch (...) {
        const core::Error failure = core::currentError();
        // With a source, the cause reads "description: source"; without one, just the description.
        const QString cause =
            failure.source().isEmpty() ? failure.description() : failure.description() + u": "_s + failure.source();
        const QString text = (keep ? u"Дата окончания выгрузки для следующего запуска не сохранена."_s
                                   : u"Не удалось прочитать настройки дат для следующего запуска."_s)
                             + kCrLf + u"Произошла ошибка: "_s + cause;
        if (keep)
            result = EndDate::Refused;
        m_services.log.WriteLogFile(text);
        core::mOther::iMsgBox(m_services.ui, text, core::msgbox::vbOKOnly | core::msgbox::vbExclamation);
        // An invalid date tells the caller that the shown start stays as it is.
        return {};
    }
}

} // namespace run
