#include "XlsxWriteFailure.h"

#include <cerrno>

#include "base/Error.h"
#include "base/FailureTexts.h"
#include "base/SystemErrorText.h"

using namespace Qt::StringLiterals;

namespace platform::excel {

void XlsxWriteFailure::raiseDiskFull()
{
    throw core::Error(core::failure::kDiskFullNumber, QString::fromUtf16(core::failure::kDiskFull));
}

bool XlsxWriteFailure::isDiskFull(int errorNumber, const QString& errorText)
{
    if (errorNumber == ENOSPC || errorNumber == EDQUOT)
        return true;
    return errorText == core::systemErrorText(ENOSPC);
}

void XlsxWriteFailure::raise(const QString& fileName, int errorNumber, const QString& detail)
{
    if (isDiskFull(errorNumber, detail))
        raiseDiskFull();
    throw core::Error(core::failure::kPathFileAccessNumber, QString::fromUtf16(core::failure::kFileWriteError),
                      fileName + (detail.isEmpty() ? QString() : u": "_s + detail));
}

} // namespace platform::excel
