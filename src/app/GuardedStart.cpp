#include "GuardedStart.h"

#include "core/mErrorHandling.h"

namespace app {

int guardedStart(core::UiServices& ui, const std::function<int()>& start)
{
    try {
        return start();
    } catch (...) {
        core::ReportError(ui, u"main", u"main");
        return 1;
    }
}

} // namespace app
