/*
 * Runs one unattended unload and reports it. UnattendedRun signs in, refuses with error 5 when the
 * sign-in yields no persons, builds the run's choices from stored options and today's date, then
 * hands them to the start sequence. It returns the engine's last outcome, or refuses with error 5
 * and the start's refusal text when nothing ran. PrintingObserver turns a finished run's outcome
 * into summary lines and passes each to the print function it was built with.
 */
#include "UnattendedRun.h"

#include "base/Error.h"
#include "core/Clock.h"
#include "core/mErrorHandling.h"
#include "core/mFetchlingOptions.h"

using namespace Qt::StringLiterals;

namespace run {

namespace {
constexpr char16_t kModule[] = u"UnattendedRun";
// One code serves both refusals in run(): a sign-in with no persons and a start that did not run.
constexpr int kRunRefused = 5;
} // namespace

PrintingObserver::PrintingObserver(std::function<void(const QString&)> print)
    : m_print(std::move(print))
{
}

void PrintingObserver::runEnded(const RunOutcome& outcome)
{
    // Lines go out one by one, in the order summaryLines builds them.
    for (const QString& line : summaryLines(outcome))
        m_print(line);
}

QStringList PrintingObserver::summaryLines(const RunOutcome& outcome)
{
    QStringList lines;
    lines.append(outcome.endText);
    lines.append(u"Папка выгрузки: "_s + outcome.unloadFolder);
    lines.append(u"Период: с %1 по %2; выбрано узлов: %3"_s.arg(outcome.from, outcome.to).arg(outcome.ticked));
    lines.append(u"Списков: %1, документов в списках: %2, выгружено: %3, не выгружено: %4 (из них повторов: %5)"_s
                     .arg(outcome.listRequests)
                     .arg(outcome.found)
                     .arg(outcome.unloaded)
                     .arg(outcome.ignored)
                     .arg(outcome.repeats));
    lines.append(
        u"Неудачных попыток: списков %1, выгрузок %2"_s.arg(outcome.listFailures).arg(outcome.downloadFailures));
    lines.append(u"Не получено списков (все попытки неудачны): %1, не выгружено из-за ошибок выгрузки: %2"_s
                     .arg(outcome.listsFailed)
                     .arg(outcome.downloadsFailed));
    for (const QString& protocol : outcome.protocols)
        lines.append(u"Протокол: "_s + protocol);
    for (const QString& protocol : outcome.cutProtocols)
        lines.append(u"Протокол записан не полностью (запись остановлена): "_s + protocol);
    for (const QString& protocol : outcome.failedProtocols)
        lines.append(u"Протокол не записан: "_s + protocol);
    return lines;
}

UnattendedRun::UnattendedRun(const Services& services, RunObserver& observer, DiskSpaceProbe probe)
    : m_services(services)
    , m_start(services, observer, std::move(probe))
{
}

engine::Fetchling& UnattendedRun::fetchling()
{
    // The engine exists only once the start sequence has made one; before that this throws instead
    // of dereferencing null.
    if (m_start.run().engine() == nullptr)
        throw core::objectNotSet();
    return *m_start.run().engine();
}

RunOutcome UnattendedRun::run()
{
    try {
        const auto& options = m_services.options;
        SignIn signIn(options, m_services.diadoc, m_services.ui);
        auto signedIn = signIn.signIn();
        if (signedIn.organisations.persons->isEmpty())
            throw core::Error(kRunRefused, signedIn.text);
        // The organisations move into the member, which is what start is given below.
        m_organisations = std::move(signedIn.organisations);
        const RunRequest choices =
            StartSequence::storedChoices(options, m_services.clock.currentDateTime().date(), m_organisations.nodes);
        const StartSequence::Result result = m_start.start(choices, m_organisations);
        if (!result.ran)
            throw core::Error(kRunRefused, result.refusal);
        return m_start.run().lastOutcome();
    } catch (...) {
        // Every exception, the two refusals above included, goes to PropagateError with this
        // module's name and "run".
        core::PropagateError(kModule, u"run");
    }
}

} // namespace run
