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
    if (isDiskFull(errorNumber, detail))
        raiseDiskFull();
    throw core::Error(core::failure::kPathFileAccessNumber, QString::fromUtf16(core::failure::kFileWriteError),
                      fileName + (detail.isEmpty() ? QString() : u": "_s + detail));
}

} // namespace platform::excel
