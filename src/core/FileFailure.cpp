/*
 * Forwards errno lookups to SystemFailure, and gives the same path/file access text for a failure
 * with no named cause.
 */
#include "FileFailure.h"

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

QString FileFailure::unnamedMessage()
{
    return QString::fromUtf16(failure::kPathFileAccess);
}

} // namespace core
