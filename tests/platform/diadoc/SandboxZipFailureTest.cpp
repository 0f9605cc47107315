#include <cerrno>

#include <zip.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include "base/Error.h"
#include "base/FailureTexts.h"
#include "platform/diadoc/SandboxService.h"
#include "platform/diadoc/SandboxZipFailure.h"

using namespace Qt::StringLiterals;
using platform::diadoc::SandboxZipFailure;

namespace {

// What the client raises for a failure of the archive's packing, as libzip reports it: the memory
// that ran out, whether libzip or zlib found it, is "bad allocation", after which the run stops;
// any other failure the client's text for a file it could not open.
TEST(SandboxZipFailureTest, AnAllocationThatFailedInsideThePackingIsToldAsMemory)
{
    struct Case
    {
        const char* name;
        int zip;
        int system;
        bool memory;
    } cases[] = {
        {"libzip's own allocation", ZIP_ER_MEMORY, 0, true},
        {"zlib's allocation while it packs", ZIP_ER_ZLIB, Z_MEM_ERROR, true},
        {"zlib's other failure", ZIP_ER_ZLIB, Z_STREAM_ERROR, false},
        {"zlib's buffer error is no memory", ZIP_ER_ZLIB, Z_BUF_ERROR, false},
        {"an internal error", ZIP_ER_INTERNAL, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zip_error_t error;
        zip_error_init(&error);
        zip_error_set(&error, c.zip, c.system);
        const SandboxZipFailure failure = SandboxZipFailure::of(&error);
        zip_error_fini(&error);
        EXPECT_EQ(failure.outOfMemory(), c.memory);
        try {
            failure.raise();
        } catch (const core::Error& e) {
            if (c.memory) {
                EXPECT_EQ(e.description(), QString::fromUtf16(core::failure::kBadAllocation));
                EXPECT_EQ(e.number(), core::failure::kOutOfMemoryNumber);
            } else {
                EXPECT_EQ(e.description(), QString::fromUtf16(platform::diadoc::sandboxtext::kCannotOpenFile));
            }
        }
    }
}

} // namespace
