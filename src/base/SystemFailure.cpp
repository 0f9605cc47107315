/*
 * Maps a system errno to the program's failure kind, error number and text through one fixed
 * table, so every layer reports the same failure for the same errno. kindOf, numberOf and textOf
 * each look the errno up, and errorOf builds the program's Error from numberOf and textOf. An
 * errno not in the table falls to Kind::Other with the path/file access number and text. For
 * example, EDQUOT gives DiskFull with the disk-full number and text, while EBADF, which is not
 * listed, gives Other.
 */
#include "SystemFailure.h"

#include <array>
#include <cerrno>

#include "Error.h"
#include "FailureTexts.h"

using namespace Qt::StringLiterals;

namespace core {

namespace {

// One row of the table: the errno, the kind it stands for, and the program's number and text for
// it.
struct Mapping
{
    int code;
    SystemFailure::Kind kind;
    int number;
    const char16_t* text;
};

using Kind = SystemFailure::Kind;

// Several errnos share one row's kind, number and text, such as ENOSPC and EDQUOT for a full disk.
constexpr std::array kMappings = {
    Mapping{ENOSPC, Kind::DiskFull, failure::kDiskFullNumber, failure::kDiskFull},
    Mapping{EDQUOT, Kind::DiskFull, failure::kDiskFullNumber, failure::kDiskFull},
    Mapping{ENOMEM, Kind::OutOfMemory, failure::kOutOfMemoryNumber, failure::kBadAllocation},
    Mapping{EMFILE, Kind::TooManyFiles, failure::kTooManyFilesNumber, failure::kTooManyFiles},
    Mapping{ENFILE, Kind::TooManyFiles, failure::kTooManyFilesNumber, failure::kTooManyFiles},
    Mapping{EACCES, Kind::PermissionDenied, failure::kPermissionDeniedNumber, failure::kPermissionDenied},
    Mapping{EPERM, Kind::PermissionDenied, failure::kPermissionDeniedNumber, failure::kPermissionDenied},
    Mapping{EROFS, Kind::PermissionDenied, failure::kPermissionDeniedNumber, failure::kPermissionDenied},
    Mapping{ENOENT, Kind::PathNotFound, 76, u"Path not found"},
    Mapping{ENOTDIR, Kind::PathNotFound, 76, u"Path not found"},
    Mapping{EIO, Kind::DeviceIo, 57, u"Device I/O error"},
    Mapping{ENAMETOOLONG, Kind::BadName, 52, u"Bad file name or number"},
};

// Linear scan over the table's twelve rows; its codes are distinct, so the first match is the only
// one.
const Mapping* mappingOf(int errorNumber)
{
    for (const Mapping& mapping : kMappings) {
        if (mapping.code == errorNumber)
            return &mapping;
    }
    // Null for 0 and for any errno not listed; each caller then picks its own fallback.
    return nullptr;
}

} // namespace

SystemFailure::Kind SystemFailure::kindOf(int errorNumber)
{
    const Mapping* mapping = mappingOf(errorNumber);
    return mapping ? mapping->kind : Kind::Other;
}

int SystemFailure::numberOf(int errorNumber)
{
    const Mapping* mapping = mappingOf(errorNumber);
    return mapping ? mapping->number : failure::kPathFileAccessNumber;
}

QString SystemFailure::textOf(int errorNumber)
{
    const Mapping* mapping = mappingOf(errorNumber);
    // The fallback text matches the number numberOf falls back to, so an unlisted errno's number
    // and text agree.
    return QString::fromUtf16(mapping ? mapping->text : failure::kPathFileAccess);
}

Error SystemFailure::errorOf(int errorNumber, const QString& source)
{
    return Error(numberOf(errorNumber), textOf(errorNumber), source);
}

} // namespace core
