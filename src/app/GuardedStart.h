#pragma once

#include <functional>

namespace core {
class UiServices;
}

namespace app {

struct StartOutcome
{
    int exitCode = 0;
    // A failure escaped the start: it was reported, and the exit code is 1.
    bool failed = false;
};

// The program's start (the window, or the demo's set-up) with its last guard: a failure that
// escapes it is reported through the ui, with its trail, once every object of the start is gone,
// and the program ends with 1.
StartOutcome guardedStart(core::UiServices& ui, const std::function<int()>& start);

} // namespace app
