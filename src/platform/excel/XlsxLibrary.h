#pragma once

#include <xlsxwriter.h>

namespace platform::excel {

// How the renderer meets libxlsxwriter's failures.
class XlsxLibrary final
{
public:
    // Raises for a result other than success: out of memory as such, anything else as the
    // application's error with the library's text.
    static void check(lxw_error result);

    // libxlsxwriter does not survive every allocation that fails inside it: a sheet half made is
    // freed twice. Before the library makes something of its own, the room it may need is asked
    // for here, and a process without that room fails as out of memory while the library still
    // stands whole.
    static void ensureRoom();
};

} // namespace platform::excel
