/*
 * Builds the statistics sheet of the protocol workbook: a pivot table over the unloaded sheet,
 * plus the cells that table shows. spec describes the pivot table in one place, so compute (a
 * layout over a given source sheet) and write (a table on a new sheet) count with the same fields.
 * table turns a PivotLayout into column labels and rows of counts. write sets the pivot table
 * twice: first with the plain data caption, to get the layout it writes into cells, then with the
 * period title as that caption, after which it relabels the heading cells and freezes the panes.
 */
#include "ExcelProtocolStatistics.h"

#include <algorithm>

#include "base/Error.h"
#include "platform/excel/Application.h"
#include "platform/excel/Font.h"
#include "platform/excel/PivotLayout.h"
#include "platform/excel/PivotTableSpec.h"
#include "platform/excel/Range.h"
#include "platform/excel/Sheets.h"
#include "platform/excel/Window.h"
#include "platform/excel/Workbook.h"
#include "platform/excel/Worksheet.h"

using namespace Qt::StringLiterals;
using platform::excel::Worksheet;

namespace engine {

namespace {

constexpr char16_t kDataCaption[] = u"Количество выгруженных документов";
constexpr char16_t kColumnLabels[] = u"Названия столбцов";
constexpr char16_t kRowLabels[] = u"Названия строк";
constexpr char16_t kTitle[] = u"Статистика выгрузки за период ";
constexpr char16_t kRowsCaption[] = u"Количество выгруженных документов по:";
constexpr char16_t kTableName[] = u"СводнаяТаблица1";

// Blank items are shown as kBlankItem, so a row or column with an empty organisation, counterparty
// or class still gets a visible label.
QString label(const QString& item)
{
    return item.isEmpty() ? QString::fromUtf16(ExcelProtocolStatistics::kBlankItem) : item;
}

} // namespace

platform::excel::PivotTableSpec ExcelProtocolStatistics::spec(int recordCount, bool withDepartments)
{
    platform::excel::PivotTableSpec result;
    result.name = QString::fromUtf16(kTableName);
    result.sourceSheet = QString::fromUtf16(kSourceSheetName);
    // The header row is a source row too: 100 records give a source of 101 rows.
    result.sourceRows = recordCount + 1;
    // With departments the source has one more column, and "Организация" becomes the outermost row
    // field.
    result.sourceColumns = withDepartments ? 12 : 11;
    if (withDepartments)
        result.rowFields.append(u"Организация"_s);
    // The order of the row fields sets the row levels. Without departments, level 0 is
    // organisation-and-department, 1 is counterparty and 2 is year/month; with departments each
    // moves one level down.
    result.rowFields.append({u"Организация,\r\nподразделение"_s, u"Контрагент"_s, u"Год /\r\nмесяц"_s});
    result.columnField = u"Вх. / исх. /\r\nвнутренний"_s;
    result.columnDescending = true;
    // The year and month are never blank ("0000/00" without a date), so every document counts;
    // a spreadsheet's count skips a blank cell, and a document's title may be empty.
    result.countField = u"Год /\r\nмесяц"_s;
    result.countCaption = QString::fromUtf16(kDataCaption);
    result.rowHeaderCaption = QString::fromUtf16(kRowsCaption);
    result.grandTotalCaption = QString::fromUtf16(kGrandTotal);
    return result;
}

ExcelProtocolStatistics::Table ExcelProtocolStatistics::compute(Worksheet& source, int recordCount,
                                                                bool withDepartments)
{
    return table(platform::excel::PivotLayout(source, spec(recordCount, withDepartments)));
}

ExcelProtocolStatistics::Table ExcelProtocolStatistics::table(const platform::excel::PivotLayout& layout)
{
    Table table;
    const platform::excel::PivotLayout::Field& columns = layout.columnField();
    // shown holds indexes into items in display order, and only those items become columns.
    for (const int item : columns.shown)
        table.columns.append(label(columns.items[std::size_t(item)]));
    for (const platform::excel::PivotLayout::Row& row : layout.rows()) {
        // A negative item marks the grand total row; otherwise the row's level picks the row field
        // whose items hold its label.
        const QString text = row.item < 0
                                 ? QString::fromUtf16(kGrandTotal)
                                 : label(layout.rowFields()[std::size_t(row.level)].items[std::size_t(row.item)]);
        table.rows.append({row.level, text, QList<int>(row.counts.begin(), row.counts.end())});
    }
    return table;
}

void ExcelProtocolStatistics::write(platform::excel::Workbook& book, const SummaryRows& summary, int recordCount,
                                    bool withDepartments)
{
    platform::excel::Sheets& sheets = book.Sheets();
    // The new sheet goes right after the first sheet of the book.
    Worksheet& sheet = sheets.Add(platform::excel::After{sheets.Item(1)});
    sheet.setName(QString::fromUtf16(kSheetName));

    platform::excel::PivotTableSpec pivot = spec(recordCount, withDepartments);
    sheet.setPivotTable(pivot);
    // The table the pivot table is saved with: its cells and the saved table are one computation.
    const Table table = ExcelProtocolStatistics::table(*sheet.pivotLayout());
    const int columnCount = static_cast<int>(table.columns.size());

    sheet.Cells(1, 1).setValue(QString::fromUtf16(kDataCaption));
    sheet.Cells(1, 2).setValue(QString::fromUtf16(kColumnLabels));
    sheet.Cells(2, 1).setValue(QString::fromUtf16(kRowLabels));
    // Row 2 holds the headings from column B on: with 3 column items they fill B to D, and the
    // grand total heading goes to E (columnCount + 2 = 5).
    for (int column = 0; column < columnCount; ++column)
        sheet.Cells(2, column + 2).setValue(table.columns[column]);
    sheet.Cells(2, columnCount + 2).setValue(QString::fromUtf16(kGrandTotal));
    sheet.Rows(2).Font().setBold(true);

    qsizetype widest = 0;
    int row = 2;
    for (const Row& item : table.rows) {
        ++row;
        // The label is indented by level: a level 2 row gets 8 blanks in front.
        const QString label = QString(qsizetype{item.level} * kIndentPerLevel, u' ') + item.label;
        widest = std::max(widest, label.size());
        // Items are written as texts, so that an item such as "2024/03" or "123" is never read as a number.
        sheet.Cells(row, 1).setNumberFormat(u"@"_s);
        sheet.Cells(row, 1).setValue(label);
        // The index runs to columnCount inclusive, so the row's total is written in the last
        // column; each counts list must hold columnCount + 1 values. Zero counts leave their cell
        // empty.
        for (int column = 0; column <= columnCount; ++column) {
            if (const int count = item.counts[column]; count > 0)
                sheet.Cells(row, column + 2).setValue(count);
        }
        if (item.level == 0)
            sheet.Rows(row).Font().setBold(true);
    }
    // Column A gets the widest label plus 2, kept within 20 to 100: a 30-character label gives 32,
    // a 5-character one gives 20.
    sheet.Columns(1).setColumnWidth(std::clamp(static_cast<double>(widest) + 2, 20.0, 100.0));
    for (int column = 0; column <= columnCount; ++column) {
        // The total column is sized as if its heading had 10 characters, which gives 12. Item
        // columns get their heading length plus 2, kept within 11 to 30.
        const qsizetype header = column < columnCount ? table.columns[column].size() : 10;
        sheet.Columns(column + 2).setColumnWidth(std::clamp(static_cast<double>(header) + 2, 11.0, 30.0));
    }

    // The period comes from the third summary row. With fewer than three rows, error 9 is raised
    // after the table and its cells are already on the sheet.
    if (summary.size() < 3)
        throw core::Error(9, u"Subscript out of range"_s);
    const QString title = QString::fromUtf16(kTitle) + summary[2].value + u"."_s;
    sheet.Cells(1, 1).setValue(title);
    // The title stands in the data field's caption cell, which renames the data field: the table
    // keeps showing it when a spreadsheet computes the table again.
    pivot.countCaption = title;
    sheet.setPivotTable(pivot);
    sheet.Cells(1, 2).setValue(QString());
    sheet.Cells(2, 1).setValue(QString::fromUtf16(kRowsCaption));
    // This resets column B to 11, whatever width the loop above gave it.
    sheet.Columns(u"B:B").setColumnWidth(11);
    // With A3 selected, freezing the panes fixes the rows above it, which are the two heading
    // rows.
    sheet.Cells(3, 1).Select();
    sheet.Activate();
    sheet.Application().ActiveWindow().setFreezePanes(true);
}

} // namespace engine
