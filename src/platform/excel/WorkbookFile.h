#pragma once

#include <QString>

namespace platform::excel {

class Workbook;

// Puts a workbook under its file name: renders it into a hidden scratch folder beside the file (in
// the temporary folder for a device), removed on every way out, then copies the result into the
// file, replacing it only once the copy is complete.
class WorkbookFile final
{
public:
    // A full disk raises "Disk full", any other failure the write error naming the file.
    static void save(Workbook& workbook, const QString& fileName);

    // Copies a file's bytes into another, with the same failure mapping as save.
    static void copy(const QString& source, const QString& destination);
};

} // namespace platform::excel
