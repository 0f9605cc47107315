#pragma once

#include <cstddef>
#include <vector>

#include <QString>
#include <QStringList>

#include "CellValue.h"

namespace platform::excel {

struct PivotTableSpec;
class Worksheet;

// What a pivot table shows, in its compact form: the source's records grouped by the row fields,
// outermost first, each group with its count above its inner groups, split into the column field's
// items, with the grand totals last. Items that differ only in case are one item, named as first
// met in the source; the blank item (an empty cell) comes after all others. A record counts where
// its cell of the counted field is filled in, as a spreadsheet counts.
class PivotLayout final
{
public:
    // An axis field: its column in the source (from 1), its items in the order first met in the
    // source ("" is the blank item), and the items' indices in the order shown.
    struct Field
    {
        int column = 0;
        std::vector<QString> items;
        std::vector<int> shown;
    };
    // A row of the table below its headings: its level among the row fields (0 outermost), the
    // index of its item in that field, and its counts per shown column item, its total last. The
    // grand total row has level 0 and item -1.
    struct Row
    {
        int level = 0;
        int item = 0;
        std::vector<int> counts;
    };

    // Reads the header row and the records of the source range. Raises the application's error when
    // a header is blank or a field is not among them.
    PivotLayout(const Worksheet& source, const PivotTableSpec& spec);

    // The source's header texts, column 1 first.
    const QStringList& headers() const { return m_headers; }
    const std::vector<Field>& rowFields() const { return m_rowFields; }
    const Field& columnField() const { return m_columnField; }
    int countColumn() const { return m_countColumn; }
    int recordCount() const { return m_recordCount; }
    // The item of a record (from 0, in source order) in an axis field: the row fields by their
    // level, then the column field.
    int itemOf(int record, std::size_t field) const { return m_items[std::size_t(record) * axisCount() + field]; }
    const std::vector<Row>& rows() const { return m_rows; }

private:
    std::size_t axisCount() const { return m_rowFields.size() + 1; }
    void addGroups(const std::vector<int>& records, std::size_t begin, std::size_t end, std::size_t level);
    std::vector<int> counts(const std::vector<int>& records, std::size_t begin, std::size_t end) const;

    QStringList m_headers;
    std::vector<Field> m_rowFields;
    Field m_columnField;
    int m_countColumn = 0;
    int m_recordCount = 0;
    std::vector<int> m_items;                 // per record, one item per axis field
    std::vector<bool> m_counted;              // per record, whether its counted cell is filled in
    std::vector<std::vector<int>> m_position; // per axis field, each item's place in the shown order
    std::vector<Row> m_rows;
};

} // namespace platform::excel
