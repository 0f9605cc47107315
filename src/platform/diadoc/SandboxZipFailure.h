#pragma once

struct zip_error;

namespace platform::diadoc {

// What libzip told of a failed packing of a download's archive, read as values before the archive
// that holds the error goes.
struct SandboxZipFailure
{
    int zip = 0;    // libzip's own code (ZIP_ER_…)
    int system = 0; // its system part: an errno, or zlib's code behind ZIP_ER_ZLIB

    static SandboxZipFailure of(const zip_error* error);
    // A failed allocation, libzip's own or one that zlib reported to it (Z_MEM_ERROR while it
    // packs): the memory ran out, whichever library found it.
    bool outOfMemory() const;
    // Raises what the client tells of it: "bad allocation" for memory, so that the run stops as
    // on any other allocation that failed; the client's text for a file it could not open for any
    // other failure.
    [[noreturn]] void raise() const;
};

} // namespace platform::diadoc
