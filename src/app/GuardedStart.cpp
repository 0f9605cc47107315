/*
 * Runs the start and turns any exception that escapes it into a report through the ui and exit
 * code 1.
 */
#include "GuardedStart.h"

#include "core/mErrorHandling.h"

namespace app {

StartOutcome guardedStart(core::UiServices& ui, const std::function<int()>& start)
{
    try {
        return {start(), false};
    } catch (...) {
        core::ReportError(ui, u"main", u"main");
        return {1, true};
    }
}

} // namespace app
