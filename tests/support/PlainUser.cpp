#include "PlainUser.h"

#include <array>
#include <cerrno>
#include <cstdio>

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "ChildProcess.h"

namespace testsupport {

namespace {

// What lets the administrator past a file's mode: reading and writing any file, searching and
// listing any folder, and acting as the owner of any file (changing its mode among others).
constexpr std::array kOverridingRights = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER};

using Capabilities = std::array<__user_cap_data_struct, _LINUX_CAPABILITY_U32S_3>;

// The raw calls: the C library has no wrapper, and the test links no libcap.
bool readCapabilities(Capabilities& data)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capget, &header, data.data()) == 0;
}

bool writeCapabilities(Capabilities& data)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capset, &header, data.data()) == 0;
}

bool holdsAny(const Capabilities& data)
{
    for (const int right : kOverridingRights) {
        const auto& word = data.at(CAP_TO_INDEX(right));
        if (((word.effective | word.permitted | word.inheritable) & CAP_TO_MASK(right)) != 0)
            return true;
    }
    return false;
}

bool giveUpOverridingRights()
{
    // A program that a process of user 0 starts is given every right the bounding set still
    // holds: the rights leave that set first, while this process may still change it.
    if (::getuid() == 0 || ::geteuid() == 0) {
        for (const int right : kOverridingRights) {
            if (::prctl(PR_CAPBSET_READ, right) == 1 && ::prctl(PR_CAPBSET_DROP, right) != 0) {
                std::fprintf(stderr, "the bounding set keeps capability %d: error %d\n", right, errno);
                return false;
            }
        }
    }
    // The permitted set goes too, not only the effective one: access() of a process whose real
    // user is 0 checks with the permitted set.
    Capabilities data{};
    if (!readCapabilities(data)) {
        std::fprintf(stderr, "capget: error %d\n", errno);
        return false;
    }
    for (const int right : kOverridingRights) {
        auto& word = data.at(CAP_TO_INDEX(right));
        word.effective &= ~CAP_TO_MASK(right);
        word.permitted &= ~CAP_TO_MASK(right);
        word.inheritable &= ~CAP_TO_MASK(right);
    }
    if (!writeCapabilities(data)) {
        std::fprintf(stderr, "capset: error %d\n", errno);
        return false;
    }
    Capabilities left{};
    if (!readCapabilities(left) || holdsAny(left)) {
        std::fprintf(stderr, "the rights past a file's mode are still held\n");
        return false;
    }
    return true;
}

} // namespace

std::optional<int> asPlainUser(const std::function<int()>& check)
{
    return inChildProcess([&]() -> int {
        if (!giveUpOverridingRights())
            return kRightsKept;
        return check();
    });
}

} // namespace testsupport
