#include "ZipErrorCode.h"

#include <zip.h>
#include <zlib.h>

namespace platform::zip {

int zipErrorCode(const zip_error* error)
{
    // libzip's getters take no const, though they only read.
    auto* readable = const_cast<zip_error*>(error);
    const int code = zip_error_code_zip(readable);
    // Behind ZIP_ER_ZLIB the system part is zlib's own return code, not an errno.
    if (code == ZIP_ER_ZLIB && zip_error_code_system(readable) == Z_MEM_ERROR)
        return ZIP_ER_MEMORY;
    return code;
}

} // namespace platform::zip
