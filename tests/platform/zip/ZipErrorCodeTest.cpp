#include <zip.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include "platform/zip/ZipErrorCode.h"

namespace {

// The code the unzip tells a failure by: memory that ran out while an entry was inflated is
// memory (told as such, after which the run stops), whether libzip or zlib found it; zlib's other
// failures stay what they are (a damaged entry).
TEST(ZipErrorCodeTest, AnAllocationThatZlibCouldNotMakeIsMemory)
{
    struct Case
    {
        const char* name;
        int zip;
        int system;
        int code;
    } cases[] = {
        {"libzip's own allocation", ZIP_ER_MEMORY, 0, ZIP_ER_MEMORY},
        {"zlib's allocation while it inflates", ZIP_ER_ZLIB, Z_MEM_ERROR, ZIP_ER_MEMORY},
        {"a damaged deflate stream", ZIP_ER_ZLIB, Z_DATA_ERROR, ZIP_ER_ZLIB},
        {"zlib's buffer error is no memory", ZIP_ER_ZLIB, Z_BUF_ERROR, ZIP_ER_ZLIB},
        {"a read that failed", ZIP_ER_READ, 5, ZIP_ER_READ},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zip_error_t error;
        zip_error_init(&error);
        zip_error_set(&error, c.zip, c.system);
        EXPECT_EQ(platform::zip::zipErrorCode(&error), c.code);
        zip_error_fini(&error);
    }
}

} // namespace
