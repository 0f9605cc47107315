/*
 * Watches the engine's list and download queues. It counts failed list requests and downloads,
 * reports each to the observer, and waits a delay set in the options before the next attempt. It
 * turns certain error texts into a stop of the run with a critical message. The static builders
 * match the error text against known failures and return an empty string when the run may go on. A
 * non-empty message goes to fatal, which sets the shared stop, and every cancel flag the engine
 * hands in is then set from that stop.
 */
#include "FailureWatch.h"

#include <algorithm>

#include <QStringList>

#include "base/FailureTexts.h"
#include "core/Clock.h"
#include "core/MsgBox.h"
#include "core/UiServices.h"
#include "core/mErrorHandling.h"
#include "core/mFetchlingOptions.h"
#include "core/mOther.h"
#include "diadoc/AsyncDocRecord.h"
#include "diadoc/AsyncTskRecord.h"
#include "run/RunObserver.h"

using namespace Qt::StringLiterals;

namespace run {

namespace {

constexpr char16_t kModule[] = u"FailureWatch";
const QString kCrLf = u"\r\n"_s;
const QString kTasksHead =
    u"Обращение к Диадок API (для запроса списка документов) завершилось с критической ошибкой: "_s;
const QString kContentHead =
    u"Обращение к Диадок API (для выгрузки контента документов) завершилось с критической ошибкой: "_s;
// The inline form opens the quotation itself: the error follows it directly.
const QString kContentHeadInline =
    u"Обращение к Диадок API (для выгрузки контента документов) завершилось с критической ошибкой \""_s;
const QString kStopLine = u"Процесс выгрузки документов будет остановлен."_s;
const QString kMemoryCause = QString::fromUtf16(core::failure::kOutOfMemoryCause);
const QString kMemoryAdvice = u"Рекомендуется: За один запуск программы выгружать меньшее количество документов. "
                              u"Например, выбирая меньший диапазон дат документов."_s;
const QString kServiceCause = u"Вероятно проблема с Diadoc (DiadocAPI)."_s;
const QString kServiceAdvice = u"Рекомендуется: Обратиться к разработчикам программы."_s;
const QString kDiskCause = u"Вероятно исчерпано свободное место на диске."_s;
const QString kDiskAdvice = u"Рекомендуется: Освободить место на диске или выгружать на другой диск."_s;
const QString kDiskFullTitle = u"Исчерпано свободное место на диске."_s;
// The server failures are matched by prefix with startsWith, so the text after the prefix may vary
// from one error to the next.
const QString kMissingBox = u"##100[Ошибка сервера Диадок]code:404, HTTP error: Unknown box:"_s;
const QString kBoxAccess = u"##100[Ошибка сервера Диадок]code:403, HTTP error: Access to Box"_s;
const QString kInvalidType = u"##100[Ошибка сервера Диадок]code:400, HTTP error: ReturnInventoryAcceptanceCertificate "
                             u"is not a valid document type"_s;

QString join(const QStringList& lines)
{
    return lines.join(kCrLf);
}

QString quoted(const QString& error)
{
    return u'"' + error + u"\"."_s;
}

bool isMemory(const QString& error)
{
    // Unlike the server failures, the allocation failure must match the whole error text exactly.
    return error == QString::fromUtf16(core::failure::kBadAllocation);
}

bool isServiceBox(const QString& error)
{
    return error.startsWith(kMissingBox) || error.startsWith(kBoxAccess);
}

} // namespace

FailureWatch::FailureWatch(const core::mFetchlingOptions& options, core::Clock& clock, core::UiServices& ui,
                           RunObserver& observer, DiskSpaceProbe probe, std::shared_ptr<RunStop> stop)
    : m_options(options)
    , m_clock(clock)
    , m_ui(ui)
    , m_observer(observer)
    , m_probe(std::move(probe))
    , m_stop(std::move(stop))
{
}

QString FailureWatch::diskFullReason()
{
    return kDiskFullTitle;
}

void FailureWatch::OnBadUnloadDoc(int& count, bool& rCancel)
{
    // Keeps the engine's latest count as given, replacing the old one rather than adding to it.
    m_badUnloadCount = count;
    rCancel = stopRequested();
}

void FailureWatch::OnExecutedTask(const std::shared_ptr<diadoc::AsyncTskRecord>& rec)
{
    // Only a new maximum reaches the observer. Since the field starts at -1, a first list of zero
    // documents is already reported.
    if (rec->DocumentsCount > m_maxDocsInOneList) {
        m_maxDocsInOneList = rec->DocumentsCount;
        m_observer.maxDocsInOneListChanged(m_maxDocsInOneList);
    }
}

QString FailureWatch::listFailureMessage(const QString& error)
{
    // The checks run in order: memory, then service box, then invalid document type. Any other
    // error gives an empty message, and the run goes on.
    if (isMemory(error))
        return join({kTasksHead, quoted(error), kStopLine, {}, kMemoryCause, kMemoryAdvice});
    if (isServiceBox(error))
        return join({kTasksHead, quoted(error), kStopLine, {}, kServiceCause, kServiceAdvice});
    // An invalid document type gets the advice line but no line naming a cause.
    if (error.startsWith(kInvalidType))
        return join({kTasksHead, quoted(error), kStopLine, {}, kServiceAdvice});
    return {};
}

QString FailureWatch::downloadFailureMessage(const QString& error, const QString& path, const DiskSpaceProbe& probe)
{
    if (isMemory(error))
        return join({kContentHead, quoted(error), kStopLine, {}, kMemoryCause, kMemoryAdvice});
    if (isServiceBox(error))
        return join({kContentHead, quoted(error), kStopLine, {}, kServiceCause, kServiceAdvice});
    if (error == QString::fromUtf16(core::failure::kFileWriteError)) {
        QString sentence;
        const QString first = kContentHeadInline + error + u"\"."_s;
        // The probe fills the sentence and returns the free bytes. For example, 30,000,000 free is
        // below 50,000,000, so the disk cause, the probe's sentence and the advice are added. At
        // 50,000,000 or more, only the head and the stop line remain.
        if (probe(path, sentence) < kLowDiskBytes)
            return join({first, kStopLine, {}, kDiskCause, sentence, kDiskAdvice});
        return join({first, kStopLine});
    }
    return {};
}

QString FailureWatch::ignoredMessage(const QString& error, const QString& path, const DiskSpaceProbe& probe)
{
    // Only the exact disk-full text counts, and only when the probe also finds less than
    // kLowDiskBytes free. Otherwise an ignored document never stops the run.
    if (error != QString::fromUtf16(core::failure::kDiskFull))
        return {};
    QString sentence;
    if (probe(path, sentence) >= kLowDiskBytes)
        return {};
    return join({kDiskFullTitle, kStopLine, sentence, u"Рекомендуется:"_s,
                 u"Освободить место на диске или выгружать на другой диск."_s});
}

// The three failure handlers are event procedures: an error inside one is shown and the queue
// goes on; a stop already set stays set.
void FailureWatch::OnAddedInSecondaryQueue(const AsyncTasksListener::Record& rec, int position)
{
    try {
        // The count is raised and reported before the pause, so the observer already shows it
        // while the delay runs.
        ++m_listFailures;
        m_observer.failuresCounted(m_listFailures, m_downloadFailures);
        pause();
        m_observer.failureListed(rec, position);
        if (const QString message = listFailureMessage(rec->ErrorDescription); !message.isEmpty())
            fatal(message, rec->ErrorDescription);
    } catch (...) {
        core::ReportError(m_ui, kModule, u"fAsyncTasks_OnAddedInSecondaryQueue");
    }
}

void FailureWatch::OnAddedInSecondaryQueue(const AsyncContentsListener::Record& rec)
{
    try {
        ++m_downloadFailures;
        m_observer.failuresCounted(m_listFailures, m_downloadFailures);
        pause();
        m_observer.failureListed(rec, false);
        if (const QString message = downloadFailureMessage(rec->ErrorDescription, rec->Path, m_probe);
            !message.isEmpty())
            fatal(message, rec->ErrorDescription);
    } catch (...) {
        core::ReportError(m_ui, kModule, u"fAsyncDocs_OnAddedInSecondaryQueue");
    }
}

void FailureWatch::OnAddedInПустыеЗапросы(const AsyncContentsListener::Record& rec)
{
    try {
        // Ignored documents are listed (true marks them) but are neither counted among the
        // failures nor paused for.
        m_observer.failureListed(rec, true);
        if (const QString message = ignoredMessage(rec->ErrorDescription, rec->Path, m_probe); !message.isEmpty())
            fatal(message, kDiskFullTitle);
    } catch (...) {
        core::ReportError(m_ui, kModule, u"fAsyncDocs_OnAddedInПустыеЗапросы");
    }
}

void FailureWatch::memoryStop(bool duringDownloads)
{
    const QString error = QString::fromUtf16(core::failure::kBadAllocation);
    // The path is empty, but the allocation text matches isMemory first, so the probe is never
    // reached.
    fatal(duringDownloads ? downloadFailureMessage(error, QString(), m_probe) : listFailureMessage(error), error);
}

void FailureWatch::pause()
{
    // Slept in slices, so that a stop asked meanwhile (the window answers its messages while the
    // clock sleeps) ends the pause: the run is not held up to ten seconds for nothing.
    const qint64 end = m_clock.nowMs() + qint64(m_options.Get_TimeOut()) * 10;
    // The end time is fixed once, and what is left is read again from the clock after each slice.
    // For example, a TimeOut of 150 gives 1500 ms, slept as at most fifteen slices of 100 ms, with
    // the last slice cut to the time remaining.
    for (qint64 left = end - m_clock.nowMs(); left > 0 && !stopRequested(); left = end - m_clock.nowMs())
        m_clock.sleep(static_cast<int>(std::min<qint64>(left, kPauseSliceMs)));
}

void FailureWatch::fatal(const QString& message, const QString& reason)
{
    // The stop comes before the box: a box that cannot be shown must not let the run go on.
    m_stop->request(reason);
    core::mOther::iMsgBox(m_ui, message, core::msgbox::vbOKOnly | core::msgbox::vbCritical);
}

} // namespace run
