#pragma once

#include <functional>
#include <vector>

#include <QtGlobal>

#include "CellFormat.h"
#include "CellValue.h"

struct lxw_worksheet;

namespace platform::excel {

class SheetLinks;
struct SheetRow;
class Worksheet;
class XlsxFormats;

// Writes one sheet of the model into libxlsxwriter, row by row in row order as its constant-memory
// mode requires. Beyond the 65,530 hyperlinks a sheet can hold, further links are written as
// HYPERLINK formulas (plain values when their texts are too long for a formula).
class XlsxSheetWriter final
{
public:
    // Sees every row of the sheet as it is written.
    using RowObserver = std::function<void(int row, const SheetRow& data)>;

    // Links go to `ownLinks` when given, else to libxlsxwriter.
    XlsxSheetWriter(const Worksheet& sheet, lxw_worksheet* target, XlsxFormats& formats, SheetLinks* ownLinks);

    // Writes the columns and every row, then puts the library's last row into its scratch file
    // and checks that file: libxlsxwriter writes it without a check, and a row a full disk refused
    // would be missing from the sheet. Raises "Disk full" or the write error; answers the bytes of
    // rows the scratch file holds, which the sheet's part holds between <sheetData> and its end.
    qint64 write(const RowObserver& observer = {});

private:
    void writeColumns();
    void writeRow(int row, const SheetRow& data);
    void writeValue(int row, int column, const CellValue& value, const CellFormat& format);
    void writeDateTime(int row, int column, const QDateTime& dateTime, CellFormat format);
    void writeLinkedCell(int row, int column, const CellValue& value, const CellFormat& format, const QString& address);
    qint64 finishRows();

    const Worksheet& m_sheet;
    lxw_worksheet* m_target;
    XlsxFormats& m_formats;
    SheetLinks* m_ownLinks = nullptr;
    std::vector<int> m_formattedColumns;
    std::vector<int> m_columns;
    int m_links = 0;
};

} // namespace platform::excel
