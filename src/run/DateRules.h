#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace core {
class mFetchlingOptions;
}

namespace run {

struct RunOutcome;

// A stored date that named no real day, and what took its place: the run log tells it, and a
// refused period names it.
struct StandIn
{
    QString name;   // the stored value's name: "FromDate", "ToDate", "LastDateEnd"
    QString stored; // its text as stored
    QDate instead;  // the day that took its place; invalid when none did (the value is not used)

    // The run log's line.
    QString logLine() const;
    bool operator==(const StandIn&) const = default;
};

// The dates a run is offered and the end date kept for the next run, the same for the window and
// the unattended start. A stored date that names no real day counts as not stored: the setting's
// default takes its place (today for the period, nothing for the last end date), and the period
// says which value was replaced, so that the run log can tell it.
class DateRules final
{
public:
    struct Period
    {
        QDate from;
        QDate to;
        // "(ранее по …)" with the end date that the end-yesterday rule replaced; empty when that
        // rule is off (the label is then hidden).
        QString oldEnd;
        // Each stored value that was no date, with what took its place.
        QList<StandIn> replaced;
    };

    // The three rules of a start: the stored period; then, when DateBeginMove is on and an end
    // date was kept, the start moves to it; then, when DateEndYesterday is on, the end becomes
    // yesterday and the replaced end is kept in oldEnd.
    static Period atStart(const core::mFetchlingOptions& options, const QDate& today);
    // The last two rules again over the dates shown, as after the options were changed.
    static Period moved(const core::mFetchlingOptions& options, const Period& shown, const QDate& today);

    // For a refused period: a sentence for each stored start or end among the replaced values (of
    // atStart or moved, as a window hands them to its start) whose stand-in is still the period's
    // start or end, with the stored text and that day.
    static QStringList standIns(const QList<StandIn>& replaced, const QDate& from, const QDate& to);

    // Whether the run's end date is kept for the next run: only when the run went to its end, every
    // list of its period came and every document it was to unload was unloaded. After a stop (by
    // the person, of the run or of its protocols, or by a failure), a list given up or a document
    // given up (its download, its folder or its metadata file failed for good), the next run
    // starts where this one started, so that no part of the period is skipped and a schedule asks
    // for that document again. Documents that the options or the run's filters leave out, and
    // repeats, are no failures and do not hold it back.
    static bool keepsEndDate(const RunOutcome& outcome);

    // The date step after a run: when keep is true, the end date is stored as LastDateEnd; then,
    // when DateBeginMove is on and an end date is stored, that date is the start the next run is
    // offered. An invalid date when the start stays as it is.
    static QDate afterRun(core::mFetchlingOptions& options, const QDate& endDate, bool keep,
                          QList<StandIn>* replaced = nullptr);
};

} // namespace run
