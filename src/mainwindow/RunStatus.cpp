/*
 * Builds the texts the main window shows for a run: keyed tab captions of the form prefix, count
 * and closing parenthesis, the run's time span, and the status panel messages. Every count goes
 * through `countText`, so digits are formatted in one place.
 */
#include "RunStatus.h"

#include "core/mSystem.h"
#include "run/Run.h"
#include "run/RunObserver.h"

using namespace Qt::StringLiterals;

namespace mainwindow {

namespace {

RunStatus::TabCaption tab(const QString& key, const QString& prefix, int count)
{
    // The prefix ends with "(", so prefix "X (" and count 12 give "X (12)".
    return {key, prefix + RunStatus::countText(count) + u')'};
}

} // namespace

QList<RunStatus::TabCaption> RunStatus::taskTabs(const run::TaskCounts& counts)
{
    // Each list is built in the fixed order the tabs are written in, each caption paired with its
    // tab's data key.
    return {tab(u"MainQueue"_s, u"На запуск ("_s, counts.waiting),
            tab(u"SecondaryQueue"_s, u"На повторный запуск ("_s, counts.retrying),
            tab(u"ExecutingList"_s, u"Выполняются ("_s, counts.executing),
            tab(u"ExecutedList"_s, u"Выполнены ("_s, counts.executed)};
}

QList<RunStatus::TabCaption> RunStatus::docTabs(const run::DocCounts& counts)
{
    return {tab(u"MainQueue"_s, u"На выгрузку ("_s, counts.waiting),
            tab(u"SecondaryQueue"_s, u"На повтор попытки выгрузки ("_s, counts.retrying),
            tab(u"UnloadingList"_s, u"Выгружаются ("_s, counts.unloading),
            tab(u"UnloadedList"_s, u"Выгружены ("_s, counts.unloaded),
            tab(u"IgnoredList"_s, u"Не выгружены ("_s, counts.ignored)};
}

QString RunStatus::countText(int count)
{
    // QString::number never groups digits nor follows the locale.
    return QString::number(count);
}

QString RunStatus::timeSpan(const QTime& start, const QTime& last)
{
    // Both ends use the run's own time format, so panel 1 matches the times the run reports.
    return run::Run::timeText(start) + u" - "_s + run::Run::timeText(last);
}

QString RunStatus::folderRemovals(int count)
{
    // The leading and trailing spaces pad the text inside its status panel.
    return u" Счётчик удалений неудачно созданных папок: "_s + countText(count) + u' ';
}

QString RunStatus::memoryText(const core::ProcessMemoryCounters& memory)
{
    // Byte counts are converted to double for `MemCStr`.
    return u"Используется "_s + core::mSystem::MemCStr(double(memory.WorkingSetSize), true) + u" ОЗУ (пик "_s
           + core::mSystem::MemCStr(double(memory.PeakWorkingSetSize), true) + u") "_s;
}

QString RunStatus::awaitingLastDownloads(int seconds)
{
    return u" Ожидание окончания загрузок предыдущей выгрузки (не более "_s + countText(seconds) + u" с)... "_s;
}

} // namespace mainwindow
