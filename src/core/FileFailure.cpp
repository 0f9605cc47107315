#include "FileFailure.h"

#include <QIODevice>

#include "base/FailureTexts.h"
#include "base/SystemFailure.h"

using namespace Qt::StringLiterals;

namespace core {

int FileFailure::numberOfErrno(int code)
{
    return SystemFailure::numberOf(code);
}

QString FileFailure::messageOfErrno(int code)
{
    return SystemFailure::textOf(code);
}

QString FileFailure::messageOfDevice(const QIODevice& device)
{
    return SystemFailure::textOf(errnoOfDevice(device));
}

int FileFailure::errnoOfDevice(const QIODevice& device)
{
    // Qt words a failed system call with the system's own text for its errno.
    return SystemFailure::errorNumberOfText(device.errorString());
}

QString FileFailure::unnamedMessage()
{
    return QString::fromUtf16(failure::kPathFileAccess);
}

} // namespace core
