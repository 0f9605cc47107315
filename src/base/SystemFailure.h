#pragma once

#include <QString>

namespace core {

class Error;

// What kind of failure a system error number stands for, decided here for every layer: a full
// disk is ENOSPC or EDQUOT, and nothing else (too many open files is no full disk); each kind has
// the program's error number and text ("Disk full", "Too many files", ...), which the layers above
// recognise and the texts for the user name. Memory that runs out (ENOMEM) is the program's
// "bad allocation", as a failed allocation of its own is: the run stops for it. The number is the
// errno of the failing call, taken right after it: a Qt device keeps only a text of the cause.
class SystemFailure final
{
public:
    enum class Kind
    {
        DiskFull,
        OutOfMemory,
        TooManyFiles,
        PermissionDenied,
        PathNotFound,
        BadName,
        DeviceIo,
        Other,
    };

    static Kind kindOf(int errorNumber);
    static bool isDiskFull(int errorNumber) { return kindOf(errorNumber) == Kind::DiskFull; }
    // The program's error number and text of the failure ("Path/File access error" for any other).
    static int numberOf(int errorNumber);
    static QString textOf(int errorNumber);
    // The program's error of the failure, with the source given.
    static Error errorOf(int errorNumber, const QString& source = {});
};

} // namespace core
