#pragma once

struct zip_error;

namespace platform::zip {

// libzip's code of a failure, with a failed allocation that zlib reported to it (Z_MEM_ERROR
// behind ZIP_ER_ZLIB while an entry is inflated) read as libzip's own ZIP_ER_MEMORY: the memory ran
// out, whichever library found it, and the unzip tells it as such.
int zipErrorCode(const zip_error* error);

} // namespace platform::zip
