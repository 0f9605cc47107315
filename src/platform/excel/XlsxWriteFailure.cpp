#include "XlsxWriteFailure.h"

#include "base/Error.h"
#include "base/FailureTexts.h"
#include "base/SystemFailure.h"

using namespace Qt::StringLiterals;

namespace platform::excel {

void XlsxWriteFailure::raiseDiskFull()
{
    throw core::Error(core::failure::kDiskFullNumber, QString::fromUtf16(core::failure::kDiskFull));
}

bool XlsxWriteFailure::isDiskFull(int errorNumber, const QString& errorText)
{
    return core::SystemFailure::isDiskFull(errorNumber != 0 ? errorNumber
                                                            : core::SystemFailure::errorNumberOfText(errorText));
}

void XlsxWriteFailure::raise(const QString& fileName, int errorNumber, const QString& detail)
{
    const int cause = errorNumber != 0 ? errorNumber : core::SystemFailure::errorNumberOfText(detail);
    switch (core::SystemFailure::kindOf(cause)) {
    case core::SystemFailure::Kind::DiskFull:
        raiseDiskFull();
    case core::SystemFailure::Kind::OutOfMemory:
    case core::SystemFailure::Kind::TooManyFiles:
        // Named as what ran out, whichever file was being written when it did.
        throw core::SystemFailure::errorOf(cause, fileName);
    default:
        throw core::Error(core::failure::kPathFileAccessNumber, QString::fromUtf16(core::failure::kFileWriteError),
                          fileName + (detail.isEmpty() ? QString() : u": "_s + detail));
    }
}

} // namespace platform::excel
