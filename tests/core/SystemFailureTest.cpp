#include <cerrno>
#include <string>

#include <QFile>

#include <gtest/gtest.h>

#include "base/Error.h"
#include "base/FailureTexts.h"
#include "base/SystemFailure.h"

using namespace Qt::StringLiterals;

namespace {

using Kind = core::SystemFailure::Kind;

// One decision for every layer: a full disk is ENOSPC or EDQUOT and nothing else; memory that runs
// out is the program's "bad allocation", which stops a run; too many open files, a refused
// permission and a missing path each keep their own kind, number and text.
TEST(SystemFailureTest, EachErrorNumberHasItsOwnKindNumberAndText)
{
    struct Case
    {
        int code;
        Kind kind;
        int number;
        QString text;
    } cases[] = {
        {ENOSPC, Kind::DiskFull, core::failure::kDiskFullNumber, u"Disk full"_s},
        {EDQUOT, Kind::DiskFull, core::failure::kDiskFullNumber, u"Disk full"_s},
        {ENOMEM, Kind::OutOfMemory, core::failure::kOutOfMemoryNumber, u"bad allocation"_s},
        {EMFILE, Kind::TooManyFiles, core::failure::kTooManyFilesNumber, u"Too many files"_s},
        {ENFILE, Kind::TooManyFiles, core::failure::kTooManyFilesNumber, u"Too many files"_s},
        {EACCES, Kind::PermissionDenied, core::failure::kPermissionDeniedNumber, u"Permission denied"_s},
        {EPERM, Kind::PermissionDenied, core::failure::kPermissionDeniedNumber, u"Permission denied"_s},
        {ENOENT, Kind::PathNotFound, 76, u"Path not found"_s},
        {EFBIG, Kind::Other, core::failure::kPathFileAccessNumber, u"Path/File access error"_s},
        {0, Kind::Other, core::failure::kPathFileAccessNumber, u"Path/File access error"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(core::SystemFailure::kindOf(c.code), c.kind);
        EXPECT_EQ(core::SystemFailure::isDiskFull(c.code), c.kind == Kind::DiskFull);
        const core::Error error = core::SystemFailure::errorOf(c.code);
        EXPECT_EQ(error.number(), c.number);
        EXPECT_EQ(error.description(), c.text);
    }
}

// A device keeps only a text of its failure: the layers take the system's number from errno right
// after the failing call. The toolkit leaves that errno as the system call set it, for a file that
// cannot be opened and for a buffered write that the disk refuses.
TEST(SystemFailureTest, AFailedCallOfAFileLeavesTheSystemsCauseInErrno)
{
    QFile missing(u"/nonexistent-folder-of-the-test/file"_s);
    errno = 0;
    ASSERT_FALSE(missing.open(QIODevice::ReadOnly));
    EXPECT_EQ(errno, ENOENT);

    QFile full(u"/dev/full"_s);
    ASSERT_TRUE(full.open(QIODevice::WriteOnly));
    ASSERT_EQ(full.write(QByteArray(100, 'x')), 100) << "buffered";
    errno = 0;
    EXPECT_FALSE(full.flush());
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_TRUE(core::SystemFailure::isDiskFull(errno));
}

} // namespace
