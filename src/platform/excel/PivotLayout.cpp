/*
 * Reads the source range once into item indices per record, then orders each axis field's items,
 * sorts the records by their row-field places and walks them to build the table's rows. FieldItems
 * gathers one field's distinct items during the read and is consumed by sorted(); m_position, the
 * inverse of each shown order, is what both the record sort and the counts index by. Rows come out
 * depth first, each group before its inner groups, with the grand total last.
 */
#include "PivotLayout.h"

#include <algorithm>
#include <numeric>

#include <QHash>

#include "CellText.h"
#include "ExcelError.h"
#include "PivotItemOrder.h"
#include "PivotTableSpec.h"
#include "Worksheet.h"

using namespace Qt::StringLiterals;

namespace platform::excel {

namespace {

[[noreturn]] void raiseField(const QString& what)
{
    error::raise(error::kApplicationDefined, what);
}

// Columns are numbered from 1, as in the source; with duplicate headers the first one wins, and a
// name not found raises the application's error.
int fieldColumn(const QStringList& headers, const QString& name)
{
    const qsizetype index = headers.indexOf(name);
    if (index < 0)
        raiseField(u"Unable to get the PivotFields property of the PivotTable class"_s);
    return static_cast<int>(index) + 1;
}

// The items of one axis field while the records are read: each folded text once.
class FieldItems
{
public:
    explicit FieldItems(int column) { m_field.column = column; }

    int column() const { return m_field.column; }

    // Items are matched by their case-folded text but stored as first met: reading "Москва" and
    // then "МОСКВА" gives both index 0 and keeps "Москва". New items take the next index, in
    // source order.
    int add(const QString& text)
    {
        const QString key = text.toCaseFolded();
        const auto found = m_indexOf.constFind(key);
        if (found != m_indexOf.cend())
            return found.value();
        const int index = static_cast<int>(m_field.items.size());
        m_field.items.push_back(text);
        m_indexOf.insert(key, index);
        return index;
    }

    // The field with its items in the order shown: blank last, the others in the items' order.
    PivotLayout::Field sorted(const PivotItemOrder& order, bool descending)
    {
        std::vector<int>& shown = m_field.shown;
        shown.resize(m_field.items.size());
        std::iota(shown.begin(), shown.end(), 0);
        std::sort(shown.begin(), shown.end(), [&](int a, int b) {
            const bool blankA = m_field.items[std::size_t(a)].isEmpty();
            const bool blankB = m_field.items[std::size_t(b)].isEmpty();
            // Exactly one of the two is blank: a comes first only when b is the blank one, so the
            // blank item ends up last in either direction.
            if (blankA != blankB)
                return blankB;
            const int compared = order.compare(m_field.items[std::size_t(a)], m_field.items[std::size_t(b)]);
            return descending ? compared > 0 : compared < 0;
        });
        // Moves the field out and leaves this object empty, so it is called once, after every
        // record has been added.
        return std::move(m_field);
    }

private:
    PivotLayout::Field m_field;
    QHash<QString, int> m_indexOf;
};

} // namespace

// A source of only the header row, or of no rows, has zero records rather than a negative count.
PivotLayout::PivotLayout(const Worksheet& source, const PivotTableSpec& spec)
    : m_recordCount(std::max(spec.sourceRows - 1, 0))
{
    for (int column = 1; column <= spec.sourceColumns; ++column) {
        m_headers.append(CellText::shown(source.value(1, column)));
        if (m_headers.last().isEmpty())
            raiseField(u"The PivotTable field name is not valid."_s);
    }
    std::vector<FieldItems> fields;
    for (const QString& name : spec.rowFields)
        fields.emplace_back(fieldColumn(m_headers, name));
    fields.emplace_back(fieldColumn(m_headers, spec.columnField));
    // A row counts where its cell of the counted field is filled in, as a spreadsheet's count
    // counts: what the sheet shows is then what the spreadsheet shows when it computes the table.
    m_countColumn = fieldColumn(m_headers, spec.countField);

    const PivotItemOrder order;
    const std::size_t axes = fields.size();
    // m_items holds one entry per axis for each record, record by record: with two row fields and
    // the column field, record 3's column item sits at 3 * 3 + 2 = 11.
    m_items.reserve(std::size_t(m_recordCount) * axes);
    m_counted.reserve(std::size_t(m_recordCount));
    for (int row = 2; row <= m_recordCount + 1; ++row) {
        for (FieldItems& field : fields)
            m_items.push_back(field.add(CellText::shown(source.value(row, field.column()))));
        m_counted.push_back(!CellText::shown(source.value(row, m_countColumn)).isEmpty());
    }
    for (std::size_t i = 0; i < axes; ++i) {
        const bool last = i + 1 == axes;
        Field field = fields[i].sorted(order, last && spec.columnDescending);
        std::vector<int> position(field.items.size());
        // Inverts the shown order: shown [2, 0, 1] gives position [1, 2, 0], so item 2 is placed
        // first.
        for (std::size_t at = 0; at < field.shown.size(); ++at)
            position[std::size_t(field.shown[at])] = static_cast<int>(at);
        m_position.push_back(std::move(position));
        if (last)
            m_columnField = std::move(field);
        else
            m_rowFields.push_back(std::move(field));
    }

    // The records in the order of their rows: by the shown places of their items, outermost first.
    std::vector<int> records(static_cast<std::size_t>(m_recordCount));
    std::iota(records.begin(), records.end(), 0);
    // Stable, so records equal in every row field keep their source order; the column field plays
    // no part in this sort.
    std::stable_sort(records.begin(), records.end(), [&](int a, int b) {
        for (std::size_t level = 0; level < m_rowFields.size(); ++level) {
            const int left = m_position[level][std::size_t(itemOf(a, level))];
            const int right = m_position[level][std::size_t(itemOf(b, level))];
            if (left != right)
                return left < right;
        }
        return false;
    });
    // With no row fields the table has only its grand total row.
    if (!m_rowFields.empty())
        addGroups(records, 0, records.size(), 0);
    m_rows.push_back({0, -1, counts(records, 0, records.size())});
}

void PivotLayout::addGroups(const std::vector<int>& records, std::size_t begin, std::size_t end, std::size_t level)
{
    // Relies on the records in [begin, end) being sorted by this level: each run of equal items is
    // one group, whose row is added before its inner groups are built from the same run.
    std::size_t groupBegin = begin;
    while (groupBegin < end) {
        const int item = itemOf(records[groupBegin], level);
        std::size_t groupEnd = groupBegin + 1;
        while (groupEnd < end && itemOf(records[groupEnd], level) == item)
            ++groupEnd;
        m_rows.push_back({static_cast<int>(level), item, counts(records, groupBegin, groupEnd)});
        if (level + 1 < m_rowFields.size())
            addGroups(records, groupBegin, groupEnd, level + 1);
        groupBegin = groupEnd;
    }
}

// One slot per column item in shown order, plus the total; a record whose counted cell is empty
// adds nothing, so a total can be lower than the group's record count.
std::vector<int> PivotLayout::counts(const std::vector<int>& records, std::size_t begin, std::size_t end) const
{
    const std::size_t columns = m_columnField.items.size();
    const std::vector<int>& position = m_position.back();
    std::vector<int> result(columns + 1, 0);
    for (std::size_t i = begin; i < end; ++i) {
        if (!m_counted[std::size_t(records[i])])
            continue;
        ++result[std::size_t(position[std::size_t(itemOf(records[i], m_rowFields.size()))])];
        ++result[columns];
    }
    return result;
}

} // namespace platform::excel
