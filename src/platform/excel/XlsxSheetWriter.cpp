#include "XlsxSheetWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include <xlsxwriter.h>

#include "CellText.h"
#include "R1C1Formula.h"
#include "SheetLinks.h"
#include "SheetRow.h"
#include "Worksheet.h"
#include "XlsxFormats.h"
#include "XlsxLibrary.h"
#include "XlsxWriteFailure.h"
#include "base/LinkAddress.h"
#include "base/SystemErrorText.h"

using namespace Qt::StringLiterals;

namespace platform::excel {

namespace {

// Excel's limit on one text inside a formula.
constexpr qsizetype kMaxFormulaTextLength = 255;

// libxlsxwriter's address forms: web and mail addresses, "#Sheet!A1" inside the workbook,
// anything else a file. An address outside the workbook goes into the relationships part, which
// takes no control character and folds a line end: it is percent-encoded as a shortcut holds it.
QByteArray linkTarget(const QString& address)
{
    if (address.startsWith(u"internal:"_s, Qt::CaseInsensitive))
        return address.toUtf8();
    if (address.startsWith(u'#'))
        return (u"internal:"_s + address.mid(1)).toUtf8();
    static const QString schemes[] = {u"http://"_s, u"https://"_s, u"ftp://"_s, u"mailto:"_s, u"external:"_s};
    for (const QString& scheme : schemes) {
        if (address.startsWith(scheme, Qt::CaseInsensitive))
            return core::LinkAddress::encoded(address).toUtf8();
    }
    return (u"external:"_s + core::LinkAddress::encoded(address)).toUtf8();
}

QString quotedFormulaText(const QString& text)
{
    QString quoted = text;
    quoted.replace(u'"', u"\"\""_s);
    return u'"' + quoted + u'"';
}

lxw_row_t rowIndex(int row)
{
    return static_cast<lxw_row_t>(row - 1);
}

lxw_col_t columnIndex(int column)
{
    return static_cast<lxw_col_t>(column - 1);
}

} // namespace

XlsxSheetWriter::XlsxSheetWriter(const Worksheet& sheet, lxw_worksheet* target, XlsxFormats& formats,
                                 SheetLinks* ownLinks)
    : m_sheet(sheet)
    , m_target(target)
    , m_formats(formats)
    , m_ownLinks(ownLinks)
{
    for (const auto& [column, columnFormat] : m_sheet.columnFormats()) {
        if (!columnFormat.layer.isEmpty())
            m_formattedColumns.push_back(column);
    }
}

qint64 XlsxSheetWriter::write(const RowObserver& observer)
{
    writeColumns();
    m_sheet.forEachRow([&](int row, const SheetRow& data) {
        writeRow(row, data);
        if (observer)
            observer(row, data);
    });
    return finishRows();
}

qint64 XlsxSheetWriter::finishRows()
{
    FILE* scratch = m_target->optimize_tmpfile;
    if (!scratch)
        return -1;
    if (m_target->optimize_row)
        lxw_worksheet_write_single_row(m_target);
    errno = 0;
    const bool flushed = std::fflush(scratch) == 0;
    const int errorNumber = errno;
    if (!flushed || std::ferror(scratch)) {
        // The error flag stays once a write failed, and with it the number of that failure is gone:
        // what fails to write a file the disk took until then is the disk running full.
        const int cause = errorNumber != 0 ? errorNumber : ENOSPC;
        XlsxWriteFailure::raise(m_sheet.Name(), cause, core::systemErrorText(cause));
    }
    return qint64(std::ftell(scratch));
}

void XlsxSheetWriter::writeColumns()
{
    for (const auto& [column, columnFormat] : m_sheet.columnFormats()) {
        const CellFormat format = resolveFormat(&columnFormat.layer, nullptr, nullptr);
        const lxw_col_t index = columnIndex(column);
        XlsxLibrary::check(worksheet_set_column(m_target, index, index, columnFormat.width.value_or(LXW_DEF_COL_WIDTH),
                                                m_formats.get(format)));
    }
}

void XlsxSheetWriter::writeRow(int row, const SheetRow& data)
{
    const FormatLayer* rowLayer = data.formatted && !data.layer.isEmpty() ? &data.layer : nullptr;
    if (data.formatted) {
        const CellFormat format = resolveFormat(nullptr, rowLayer, nullptr);
        XlsxLibrary::check(worksheet_set_row(m_target, rowIndex(row), data.height.value_or(LXW_DEF_ROW_HEIGHT),
                                             m_formats.get(format)));
    }

    // Every column of the row that shows something: its cells, its formatted cells and, under a
    // row format, the formatted columns whose format meets the row's.
    m_columns.clear();
    for (const auto& cell : data.cells)
        m_columns.push_back(cell.first);
    for (const auto& cellFormat : data.cellFormats)
        m_columns.push_back(cellFormat.first);
    for (const auto& link : data.links)
        m_columns.push_back(link.first);
    if (rowLayer)
        m_columns.insert(m_columns.end(), m_formattedColumns.begin(), m_formattedColumns.end());
    std::sort(m_columns.begin(), m_columns.end());
    m_columns.erase(std::unique(m_columns.begin(), m_columns.end()), m_columns.end());

    const auto& columnFormats = m_sheet.columnFormats();
    for (const int column : m_columns) {
        const auto columnIt = columnFormats.find(column);
        const FormatLayer* columnLayer = columnIt != columnFormats.end() ? &columnIt->second.layer : nullptr;
        const FormatLayer* cellLayer = SheetRow::find(data.cellFormats, column);
        const CellFormat format = resolveFormat(columnLayer, rowLayer, cellLayer);
        const CellValue* value = SheetRow::find(data.cells, column);
        // A link stays on a cell emptied after it was given one, as the model keeps it.
        if (const QString* link = SheetRow::find(data.links, column)) {
            writeLinkedCell(row, column, value ? *value : CellValue{}, format, *link);
            continue;
        }
        if (!value || std::holds_alternative<Empty>(*value)) {
            // An empty cell shows its row's format, or else its column's: write it only when it differs.
            const CellFormat shown =
                rowLayer ? resolveFormat(nullptr, rowLayer, nullptr) : resolveFormat(columnLayer, nullptr, nullptr);
            if (format != shown) {
                XlsxLibrary::check(
                    worksheet_write_blank(m_target, rowIndex(row), columnIndex(column), m_formats.get(column, format)));
            }
            continue;
        }
        writeValue(row, column, *value, format);
    }
}

void XlsxSheetWriter::writeValue(int row, int column, const CellValue& value, const CellFormat& format)
{
    const lxw_row_t r = rowIndex(row);
    const lxw_col_t c = columnIndex(column);
    // One branch for each kind of value; they only look alike. NOLINTNEXTLINE(bugprone-branch-clone)
    if (const auto* text = std::get_if<QString>(&value)) {
        XlsxLibrary::check(worksheet_write_string(m_target, r, c, CellText::encoded(*text).constData(),
                                                  m_formats.get(column, format)));
    } else if (const auto* number = std::get_if<double>(&value)) {
        XlsxLibrary::check(worksheet_write_number(m_target, r, c, *number, m_formats.get(column, format)));
    } else if (const auto* flag = std::get_if<bool>(&value)) {
        XlsxLibrary::check(worksheet_write_boolean(m_target, r, c, *flag ? 1 : 0, m_formats.get(column, format)));
    } else if (const auto* dateTime = std::get_if<QDateTime>(&value)) {
        writeDateTime(row, column, *dateTime, format);
    } else if (const auto* formula = std::get_if<Formula>(&value)) {
        const std::optional<QString> a1 = r1c1ToA1(formula->r1c1, row, column);
        if (a1) {
            XlsxLibrary::check(
                worksheet_write_formula(m_target, r, c, a1->toUtf8().constData(), m_formats.get(column, format)));
        } else {
            XlsxLibrary::check(worksheet_write_string(m_target, r, c, CellText::encoded(formula->r1c1).constData(),
                                                      m_formats.get(column, format)));
        }
    }
}

void XlsxSheetWriter::writeDateTime(int row, int column, const QDateTime& dateTime, CellFormat format)
{
    const lxw_row_t r = rowIndex(row);
    const lxw_col_t c = columnIndex(column);
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    if (date.year() < 1900 || date.year() > 9999) {
        // Outside the spreadsheet's calendar: kept readable as text.
        XlsxLibrary::check(worksheet_write_string(m_target, r, c, CellText::dateTime(dateTime).toUtf8().constData(),
                                                  m_formats.get(column, format)));
        return;
    }
    if (format.numberFormat == QStringView(kGeneralFormat))
        format.numberFormat = time == QTime(0, 0) ? u"dd.mm.yyyy"_s : u"dd.mm.yyyy hh:mm:ss"_s;
    lxw_datetime value{date.year(), date.month(),  date.day(),
                       time.hour(), time.minute(), time.second() + time.msec() / 1000.0};
    XlsxLibrary::check(worksheet_write_datetime(m_target, r, c, &value, m_formats.get(column, format)));
}

void XlsxSheetWriter::writeLinkedCell(int row, int column, const CellValue& value, const CellFormat& format,
                                      const QString& address)
{
    const lxw_row_t r = rowIndex(row);
    const lxw_col_t c = columnIndex(column);
    const QString text = CellText::shown(value);
    const bool empty = std::holds_alternative<Empty>(value);
    if (m_ownLinks && m_links < LXW_MAX_NUMBER_URLS) {
        m_ownLinks->add(row, column, address);
        ++m_links;
        // The blank cell libxlsxwriter writes under a link without a text.
        if (empty)
            XlsxLibrary::check(worksheet_write_blank(m_target, r, c, m_formats.get(column, format)));
        else
            writeValue(row, column, value, format);
        return;
    }
    if (!m_ownLinks && m_links < LXW_MAX_NUMBER_URLS) {
        const lxw_error result =
            worksheet_write_url_opt(m_target, r, c, linkTarget(address).constData(), m_formats.get(column, format),
                                    CellText::encoded(text).constData(), nullptr);
        if (result == LXW_NO_ERROR) {
            ++m_links;
            if (!std::holds_alternative<QString>(value))
                writeValue(row, column, value, format);
            return;
        }
        if (result == LXW_ERROR_MEMORY_MALLOC_FAILED)
            throw std::bad_alloc();
    }
    // Past the sheet's link limit (or refused as a link): a HYPERLINK formula still opens the
    // address; texts too long for a formula leave the plain value, and an empty cell stays empty.
    if (empty) {
        XlsxLibrary::check(worksheet_write_blank(m_target, r, c, m_formats.get(column, format)));
        return;
    }
    if (const QString target = core::LinkAddress::encoded(address);
        target.size() <= kMaxFormulaTextLength && text.size() <= kMaxFormulaTextLength) {
        const QString formula = u"=HYPERLINK("_s + quotedFormulaText(target) + u',' + quotedFormulaText(text) + u')';
        XlsxLibrary::check(worksheet_write_formula_str(m_target, r, c, formula.toUtf8().constData(),
                                                       m_formats.get(column, format),
                                                       CellText::encoded(text).constData()));
        return;
    }
    writeValue(row, column, value, format);
}

} // namespace platform::excel
