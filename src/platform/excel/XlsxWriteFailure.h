#pragma once

#include <QString>

class QFileDevice;

namespace platform::excel {

// The failures of writing a workbook's files, as the save raises them: a full disk as "Disk full",
// memory or descriptors that ran out as such ("bad allocation", "Too many files"), any other as the
// file write error naming the file. The system's cause is the errno of the failing call, taken
// right where it failed: Qt's devices keep only a text of it.
class XlsxWriteFailure final
{
public:
    [[noreturn]] static void raise(const QString& fileName, int errorNumber, const QString& detail);
    // The failure of a file's device, with the errno its failing call left.
    [[noreturn]] static void raise(const QFileDevice& file, int errorNumber);
    [[noreturn]] static void raiseDiskFull();
};

} // namespace platform::excel
