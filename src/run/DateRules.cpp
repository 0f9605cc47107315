/*
 * Works out the period a run is offered and the end date kept for the next one, from the stored
 * options. storedDate reads each stored date and records, as a StandIn, any text that names no
 * real day. atStart builds the period from FromDate and ToDate and then applies moved, which moves
 * the start to the kept LastDateEnd and the end to yesterday as the options say. afterRun stores
 * the end date and reads it back as the next start. standIns and logLine turn the StandIn records
 * into the Russian texts shown to the person.
 */
#include "DateRules.h"

#include "core/DateText.h"
#include "core/mErrorHandling.h"
#include "core/mFetchlingOptions.h"
#include "run/Run.h"

using namespace Qt::StringLiterals;

namespace run {

namespace {

// Module name handed to PropagateError with the failing method's name.
constexpr char16_t kModule[] = u"DateRules";

const QString kFromDate = u"FromDate"_s;
const QString kToDate = u"ToDate"_s;
// The day a stored text names; the fallback when the text names no real day, noted as its
// stand-in. An empty text is no date and needs no note.
QDate storedDate(const QString& name, const QString& text, const QDate& fallback, QList<StandIn>* replaced)
{
    // A valid date is returned as is; a blank text gives the fallback silently; any other text
    // gives the fallback and a note.
    const QDate date = core::readDate(text);
    if (date.isValid() || text.trimmed().isEmpty())
        return date.isValid() ? date : fallback;
    if (replaced != nullptr) {
        const StandIn standIn{name, text, fallback};
        // Repeated calls, as moved after atStart, add each note only once.
        if (!replaced->contains(standIn))
            replaced->append(standIn);
    }
    return fallback;
}

QDate lastDateEnd(const core::mFetchlingOptions& options, QList<StandIn>* replaced)
{
    // The fallback is an invalid date, so an unreadable LastDateEnd is simply not used, and
    // logLine says so.
    return storedDate(u"LastDateEnd"_s, options.GetDefault_LastDateEnd(), QDate(), replaced);
}

} // namespace

QString StandIn::logLine() const
{
    const QString replacement =
        instead.isValid() ? u"заменено значением по умолчанию "_s + core::dateText(instead) : u"не используется"_s;
    return u"Сохранённое значение "_s + name + u" \""_s + stored + u"\" не является датой и "_s + replacement + u'.';
}

DateRules::Period DateRules::atStart(const core::mFetchlingOptions& options, const QDate& today)
{
    try {
        Period stored;
        // Both ends fall back to today when their stored text is no date.
        stored.from = storedDate(kFromDate, options.Get_FromDate(), today, &stored.replaced);
        stored.to = storedDate(kToDate, options.GetDefault_ToDate(), today, &stored.replaced);
        return moved(options, stored, today);
    } catch (...) {
        core::PropagateError(kModule, u"atStart");
    }
}

DateRules::Period DateRules::moved(const core::mFetchlingOptions& options, const Period& shown, const QDate& today)
{
    try {
        Period period = shown;
        const QDate lastEnd = lastDateEnd(options, &period.replaced);
        if (options.Get_DateBeginMove() != 0 && lastEnd.isValid())
            period.from = lastEnd;
        if (options.Get_DateEndYesterday() == 0) {
            // An empty oldEnd hides the label.
            period.oldEnd.clear();
        } else {
            period.oldEnd = u"(ранее по "_s + core::dateText(period.to) + u')';
            // With today 2024-05-10 and a shown end 2024-06-01, oldEnd names 2024-06-01 and the
            // end becomes 2024-05-09.
            period.to = today.addDays(-1);
        }
        return period;
    } catch (...) {
        core::PropagateError(kModule, u"moved");
    }
}

QStringList DateRules::standIns(const QList<StandIn>& replaced, const QDate& from, const QDate& to)
{
    QStringList sentences;
    for (const StandIn& standIn : replaced) {
        // Only while that day is still the period's own: a start moved to the last end, an end
        // moved to yesterday or a day the person chose is no stand-in.
        const bool isFrom = standIn.name == kFromDate && standIn.instead == from;
        const bool isTo = standIn.name == kToDate && standIn.instead == to;
        if (isFrom || isTo)
            sentences.append(u"Сохранённая дата "_s + (isFrom ? u"начала"_s : u"окончания"_s) + u" \""_s
                             + standIn.stored + u"\" не является датой, вместо неё взята текущая дата ("_s
                             + core::dateText(standIn.instead) + u")."_s);
    }
    return sentences;
}

bool DateRules::keepsEndDate(const RunOutcome& outcome)
{
    return outcome.complete() && !outcome.protocolsStopped;
}

QDate DateRules::afterRun(core::mFetchlingOptions& options, const QDate& endDate, bool keep, QList<StandIn>* replaced)
{
    try {
        // Stored before it is read back, so the value just written is the one the next start moves
        // to.
        if (keep)
            options.Set_LastDateEnd(core::dateText(endDate));
        const QDate lastEnd = lastDateEnd(options, replaced);
        if (options.Get_DateBeginMove() != 0 && lastEnd.isValid())
            return lastEnd;
        return {};
    } catch (...) {
        core::PropagateError(kModule, u"afterRun");
    }
}

} // namespace run
