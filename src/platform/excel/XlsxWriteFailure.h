#pragma once

#include <QString>

namespace platform::excel {

// The failures of writing a workbook's files, as the save raises them: a full disk as "Disk full",
// memory or descriptors that ran out as such ("bad allocation", "Too many files"), any other as the
// file write error naming the file.
class XlsxWriteFailure final
{
public:
    [[noreturn]] static void raise(const QString& fileName, int errorNumber, const QString& detail);
    [[noreturn]] static void raiseDiskFull();

    static bool isDiskFull(int errorNumber, const QString& errorText);
};

} // namespace platform::excel
