/*
 * Turns the errno of a failed write into the error the save raises: a full disk becomes the fixed
 * disk-full error, exhausted memory or descriptors become the system failure's own error, and any
 * other cause becomes the file write error naming the file. The device overload takes the name and
 * detail from the QFileDevice.
 */
#include "XlsxWriteFailure.h"

#include <QFileDevice>

#include "base/Error.h"
#include "base/FailureTexts.h"
#include "base/SystemFailure.h"

using namespace Qt::StringLiterals;

namespace platform::excel {

void XlsxWriteFailure::raiseDiskFull()
{
    throw core::Error(core::failure::kDiskFullNumber, QString::fromUtf16(core::failure::kDiskFull));
}

void XlsxWriteFailure::raise(const QString& fileName, int errorNumber, const QString& detail)
{
    switch (core::SystemFailure::kindOf(errorNumber)) {
    case core::SystemFailure::Kind::DiskFull:
        // raiseDiskFull never returns, so this case cannot fall into the next one.
        raiseDiskFull();
    case core::SystemFailure::Kind::OutOfMemory:
    case core::SystemFailure::Kind::TooManyFiles:
        // Named as what ran out, whichever file was being written when it did.
        throw core::SystemFailure::errorOf(errorNumber, fileName);
    default:
        throw core::Error(core::failure::kPathFileAccessNumber, QString::fromUtf16(core::failure::kFileWriteError),
                          fileName + (detail.isEmpty() ? QString() : u": "_s + detail));
    }
}

void XlsxWriteFailure::raise(const QFileDevice& file, int errorNumber)
{
    raise(file.fileName(), errorNumber, file.errorString());
}

} // namespace platform::excel
