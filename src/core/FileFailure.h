#pragma once

#include <QString>

namespace core {

// The system's run-time messages for failures of file operations, as core::SystemFailure decides
// them, so that every writer answers the same texts ("Disk full" above all). The errno is the one
// the failing call left, taken right after it: a Qt device keeps only a text of it.
class FileFailure final
{
public:
    // The error number and message for an errno value.
    static int numberOfErrno(int code);
    static QString messageOfErrno(int code);
    // The message of a failure whose cause the system did not name.
    static QString unnamedMessage();
};

} // namespace core
