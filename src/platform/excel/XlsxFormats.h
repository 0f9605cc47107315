#pragma once

#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "CellFormat.h"

struct lxw_format;
struct lxw_workbook;

namespace platform::excel {

// The format objects of one render, one per distinct resolved format. A column's cells mostly
// share one format, so the format last used in a column is tried before the others are searched.
class XlsxFormats final
{
public:
    explicit XlsxFormats(lxw_workbook* workbook);

    // Null for the default format.
    lxw_format* get(const CellFormat& format);
    // The same, for a cell of the column (from 1).
    lxw_format* get(int column, const CellFormat& format);

private:
    lxw_format* make(const CellFormat& format);

    static constexpr int kRemembered = 256;
    lxw_workbook* m_workbook;
    std::map<CellFormat, lxw_format*> m_formats;
    std::vector<std::optional<std::pair<CellFormat, lxw_format*>>> m_lastInColumn;
};

} // namespace platform::excel
