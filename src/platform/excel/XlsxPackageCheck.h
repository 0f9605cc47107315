#pragma once

#include <vector>

#include <QString>

namespace platform::excel {

// Reads back the package libxlsxwriter saved and checks that each part is whole. The library
// writes every part into a scratch file without a check and packs what the file holds: a disk that
// ran full meanwhile leaves a part cut short (a sheet that stops in the middle of a cell), and the
// library reports success once the room is free again. A part is whole when it ends with the end
// of its root element; a sheet, besides, when it holds between <sheetData> and </sheetData> exactly
// the bytes of rows that its scratch file of rows held.
class XlsxPackageCheck final
{
public:
    // `sheetDataBytes` per sheet in order: the bytes of its rows, or -1 where they are not known.
    // Raises "Disk full" naming the part that is not whole, or the write error of a package that
    // cannot be read.
    static void check(const QString& path, const std::vector<qint64>& sheetDataBytes);
};

} // namespace platform::excel
