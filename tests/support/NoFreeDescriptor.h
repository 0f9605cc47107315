#pragma once

#include <sys/resource.h>

namespace testsupport {

// The soft limit of open files lowered, for the life of a scope, to the descriptors already open:
// the next descriptor the process asks for is refused with "too many open files".
class NoFreeDescriptor final
{
public:
    NoFreeDescriptor();
    ~NoFreeDescriptor();
    NoFreeDescriptor(const NoFreeDescriptor&) = delete;
    NoFreeDescriptor& operator=(const NoFreeDescriptor&) = delete;
    bool lowered() const { return m_lowered; }

private:
    rlimit m_saved{};
    bool m_lowered = false;
};

} // namespace testsupport
