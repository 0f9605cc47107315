#include "SandboxZipFailure.h"

#include <cerrno>

#include <zip.h>
#include <zlib.h>

#include "SandboxService.h"
#include "base/FailureTexts.h"
#include "base/SystemFailure.h"

namespace platform::diadoc {

SandboxZipFailure SandboxZipFailure::of(const zip_error* error)
{
    // libzip's getters take no const, though they only read.
    auto* readable = const_cast<zip_error*>(error);
    return {zip_error_code_zip(readable), zip_error_code_system(readable)};
}

bool SandboxZipFailure::outOfMemory() const
{
    // Behind ZIP_ER_ZLIB the system part is zlib's own return code, not an errno.
    return zip == ZIP_ER_MEMORY || (zip == ZIP_ER_ZLIB && system == Z_MEM_ERROR);
}

void SandboxZipFailure::raise() const
{
    if (outOfMemory())
        SandboxService::raise(core::SystemFailure::textOf(ENOMEM), core::SystemFailure::numberOf(ENOMEM));
    SandboxService::raise(QString::fromUtf16(sandboxtext::kCannotOpenFile), core::failure::kUnspecifiedNumber);
}

} // namespace platform::diadoc
