#pragma once

#include <QString>

namespace platform::excel {

class Workbook;

// Puts a workbook under its file name: renders it into a hidden scratch folder beside the file,
// removed on every way out, then gives the result the file's name: the name itself is replaced,
// never what a link at it leads to. A folder, a FIFO, a socket or a device at the name is refused,
// never opened nor replaced.
class WorkbookFile final
{
public:
    // A full disk raises "Disk full", any other failure the write error naming the file.
    static void save(Workbook& workbook, const QString& fileName);

    // Copies a file's bytes into another, with the same failure mapping as save.
    // The name is replaced only once the copy is complete.
    static void copy(const QString& source, const QString& destination);

private:
    // Gives a file of the same folder another's name, raising the failure as save does.
    static void replaceName(const QString& source, const QString& destination);
};

} // namespace platform::excel
