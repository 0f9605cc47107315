#pragma once

namespace testsupport {

// The sanitizer build: address and undefined behaviour together, so the one tells of both.
constexpr bool sanitizedBuild()
{
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

// The sanitizer build checks an object's dynamic type through a pipe of its own the first time it
// meets the type: with no descriptor free it calls a sound object invalid and ends the program. The
// tests that leave a program no descriptor to spare run in the plain builds.
constexpr bool sanitizerNeedsFreeDescriptors()
{
    return sanitizedBuild();
}

} // namespace testsupport
