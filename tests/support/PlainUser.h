#pragma once

#include <functional>
#include <optional>

namespace testsupport {

// The value of a copy that could not give up the administrator's rights: no check ran.
inline constexpr int kRightsKept = 124;

// Runs the check in a forked copy of the test (as inChildProcess does) in which a file's mode binds
// this process as it binds any user: a copy of the administrator first gives up the capabilities
// that let it read, write, search and change files past their mode, for itself and for every
// program it starts. So a file or folder that the test made read-only refuses the check on every
// machine, the administrator's included. Answers the check's value (0 for success), kRightsKept
// when the copy kept its rights (it says why on standard error), nothing when no copy could be
// made. The check reports through its value and standard error, not through gtest.
std::optional<int> asPlainUser(const std::function<int()>& check);

} // namespace testsupport
