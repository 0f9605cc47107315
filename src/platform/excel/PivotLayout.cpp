#include "PivotLayout.h"

#include <algorithm>
#include <numeric>

#include <QHash>

#include "ExcelError.h"
#include "PivotTableSpec.h"
#include "Worksheet.h"
#include "base/PrintableText.h"

using namespace Qt::StringLiterals;

namespace platform::excel {

namespace {

[[noreturn]] void raiseField(const QString& what)
{
    error::raise(error::kApplicationDefined, what);
}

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

    int add(const QString& text)
    {
        const QString key = text.toCaseFolded();
        const auto found = m_indexOf.constFind(key);
        if (found != m_indexOf.cend())
            return found.value();
        const int index = static_cast<int>(m_field.items.size());
        m_field.items.push_back(text);
        m_folded.push_back(key);
        m_indexOf.insert(key, index);
        return index;
    }

    // The field with its items in the order shown: blank last, the others by their folded texts.
    PivotLayout::Field sorted(bool descending)
    {
        std::vector<int>& shown = m_field.shown;
        shown.resize(m_field.items.size());
        std::iota(shown.begin(), shown.end(), 0);
        std::sort(shown.begin(), shown.end(), [&](int a, int b) {
            const bool blankA = m_field.items[std::size_t(a)].isEmpty();
            const bool blankB = m_field.items[std::size_t(b)].isEmpty();
            if (blankA != blankB)
                return blankB;
            const int order = m_folded[std::size_t(a)].compare(m_folded[std::size_t(b)]);
            return descending ? order > 0 : order < 0;
        });
        return std::move(m_field);
    }

private:
    PivotLayout::Field m_field;
    std::vector<QString> m_folded;
    QHash<QString, int> m_indexOf;
};

} // namespace

QString PivotLayout::text(const CellValue* value)
{
    if (!value)
        return {};
    if (const auto* text = std::get_if<QString>(value))
        return core::PrintableText::cleaned(*text);
    if (const auto* number = std::get_if<double>(value))
        return QString::number(*number, 'g', 15);
    if (const auto* flag = std::get_if<bool>(value))
        return *flag ? u"ИСТИНА"_s : u"ЛОЖЬ"_s;
    if (const auto* dateTime = std::get_if<QDateTime>(value))
        return dateTime->toString(u"dd.MM.yyyy hh:mm:ss"_s);
    if (const auto* formula = std::get_if<Formula>(value))
        return core::PrintableText::cleaned(formula->r1c1);
    return {};
}

PivotLayout::PivotLayout(const Worksheet& source, const PivotTableSpec& spec)
    : m_recordCount(std::max(spec.sourceRows - 1, 0))
{
    for (int column = 1; column <= spec.sourceColumns; ++column) {
        m_headers.append(text(source.value(1, column)));
        if (m_headers.last().isEmpty())
            raiseField(u"The PivotTable field name is not valid."_s);
    }
    std::vector<FieldItems> fields;
    for (const QString& name : spec.rowFields)
        fields.emplace_back(fieldColumn(m_headers, name));
    fields.emplace_back(fieldColumn(m_headers, spec.columnField));
    // Every source row counts once, whether or not its cell of the counted field is filled in.
    m_countColumn = fieldColumn(m_headers, spec.countField);

    const std::size_t axes = fields.size();
    m_items.reserve(std::size_t(m_recordCount) * axes);
    for (int row = 2; row <= m_recordCount + 1; ++row) {
        for (FieldItems& field : fields)
            m_items.push_back(field.add(text(source.value(row, field.column()))));
    }
    for (std::size_t i = 0; i < axes; ++i) {
        const bool last = i + 1 == axes;
        Field field = fields[i].sorted(last && spec.columnDescending);
        std::vector<int> position(field.items.size());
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
    std::stable_sort(records.begin(), records.end(), [&](int a, int b) {
        for (std::size_t level = 0; level < m_rowFields.size(); ++level) {
            const int left = m_position[level][std::size_t(itemOf(a, level))];
            const int right = m_position[level][std::size_t(itemOf(b, level))];
            if (left != right)
                return left < right;
        }
        return false;
    });
    if (!m_rowFields.empty())
        addGroups(records, 0, records.size(), 0);
    m_rows.push_back({0, -1, counts(records, 0, records.size())});
}

void PivotLayout::addGroups(const std::vector<int>& records, std::size_t begin, std::size_t end, std::size_t level)
{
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

std::vector<int> PivotLayout::counts(const std::vector<int>& records, std::size_t begin, std::size_t end) const
{
    const std::size_t columns = m_columnField.items.size();
    const std::vector<int>& position = m_position.back();
    std::vector<int> result(columns + 1, 0);
    for (std::size_t i = begin; i < end; ++i)
        ++result[std::size_t(position[std::size_t(itemOf(records[i], m_rowFields.size()))])];
    result[columns] = static_cast<int>(end - begin);
    return result;
}

} // namespace platform::excel
