/*
 * Raises the open-file soft limit and judges whether the result lets the toolkit start. main calls
 * raise first and passes its value to refusal.
 */
#include "OpenFilesLimit.h"

#include <algorithm>

#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace app {

unsigned long OpenFilesLimit::raise()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 0;
    // A hard limit of 4096 gives 4096. An unlimited hard limit gives kWanted, 16384.
    const rlim_t wanted = limit.rlim_max == RLIM_INFINITY ? rlim_t(kWanted) : std::min(rlim_t(kWanted), limit.rlim_max);
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < wanted) {
        rlimit raised = limit;
        raised.rlim_cur = wanted;
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
    }
    return static_cast<unsigned long>(limit.rlim_cur);
}

QString OpenFilesLimit::refusal(unsigned long limit, bool offscreen)
{
    const unsigned long needed = floor(offscreen);
    // 0 means the limit could not be read, and an unknown limit refuses nothing.
    if (limit == 0 || limit >= needed)
        return {};
    return u"Программа не запущена: ей позволено открыть не более %1 файлов (предел открытых файлов, ulimit -n), "
           u"а для запуска нужно не менее %2."_s.arg(limit)
               .arg(needed);
}

} // namespace app
