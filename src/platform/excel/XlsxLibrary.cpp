/*
 * Turns libxlsxwriter results into exceptions, and probes for free memory before the library
 * allocates.
 */
#include "XlsxLibrary.h"

#include <cstdlib>
#include <new>

#include "ExcelError.h"

namespace platform::excel {

void XlsxLibrary::check(lxw_error result)
{
    if (result == LXW_NO_ERROR)
        return;
    if (result == LXW_ERROR_MEMORY_MALLOC_FAILED)
        throw std::bad_alloc();
    error::raise(error::kApplicationDefined, QString::fromUtf8(lxw_strerror(result)));
}

void XlsxLibrary::ensureRoom()
{
    // Two mebibytes are allocated and freed at once, and only a failure matters.
    constexpr std::size_t kRoom = std::size_t(2) << 20;
    void* room = std::malloc(kRoom);
    if (!room)
        throw std::bad_alloc();
    std::free(room);
}

} // namespace platform::excel
