#include "NoFreeDescriptor.h"

#include <unistd.h>

namespace testsupport {

NoFreeDescriptor::NoFreeDescriptor()
{
    ::getrlimit(RLIMIT_NOFILE, &m_saved);
    // The lowest free descriptor, and so the limit below which every one is taken.
    const int lowest = ::dup(0);
    ::close(lowest);
    rlimit lowered = m_saved;
    lowered.rlim_cur = rlim_t(lowest);
    m_lowered = ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
}

NoFreeDescriptor::~NoFreeDescriptor()
{
    ::setrlimit(RLIMIT_NOFILE, &m_saved);
}

} // namespace testsupport
