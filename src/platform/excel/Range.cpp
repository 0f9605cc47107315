/*
 * Lets a script read and write one cell, a run of rows or a run of columns of a worksheet, and
 * turns each property into calls on that sheet. Every access first checks that the sheet is open;
 * value and formula properties work on single cells only. Text writes decide here whether the text
 * becomes a number, an empty cell or a shortened text, and formulas are checked before being kept
 * in their R1C1 form.
 */
#include "Range.h"

#include <cmath>

#include <QRegularExpression>

#include "CellText.h"
#include "ExcelError.h"
#include "Font.h"
#include "R1C1Formula.h"
#include "Workbook.h"
#include "Worksheet.h"

using namespace Qt::StringLiterals;

namespace platform::excel {

namespace {

[[noreturn]] void unableToSet(QStringView property)
{
    error::raise(error::kApplicationDefined, u"Unable to set the "_s + property + u" property of the Range class"_s);
}

// Typing a plain whole number into a cell that is not formatted as text gives a number; longer
// digit strings would lose digits, so they stay text.
bool readsAsWholeNumber(const QString& text)
{
    // One to fifteen digits with an optional sign: "-042" matches and becomes -42, while a
    // 16-digit string or "1.5" stays text.
    static const QRegularExpression pattern(u"^[+-]?[0-9]{1,15}$"_s);
    return pattern.match(text).hasMatch();
}

} // namespace

Range::Range(excel::Worksheet& sheet, Kind kind, int first, int last, int column)
    : m_sheet(&sheet)
    , m_kind(kind)
    , m_first(first)
    , m_last(last)
    , m_column(column)
{
}

// A column range starts on row 1; a cell or a row range starts on its first row.
int Range::Row() const
{
    return m_kind == Kind::Columns ? 1 : m_first;
}

int Range::Column() const
{
    switch (m_kind) {
    case Kind::Cell:
        return m_column;
    case Kind::Columns:
        return m_first;
    case Kind::Rows:
        break;
    }
    return 1;
}

// Value and formula access needs a single cell; a row or column range raises the
// application-defined error.
void Range::checkCell() const
{
    m_sheet->checkOpen();
    if (m_kind != Kind::Cell)
        error::raiseApplicationDefined();
}

CellValue Range::Value() const
{
    checkCell();
    const CellValue* value = m_sheet->value(m_first, m_column);
    return value ? *value : CellValue{};
}

void Range::setValue(const CellValue& value)
{
    checkCell();
    // Formulas go through setFormulaR1C1, so they are checked before being stored.
    if (const auto* formula = std::get_if<Formula>(&value)) {
        setFormulaR1C1(formula->r1c1);
        return;
    }
    // Infinite and NaN numbers and invalid date-times are refused before anything is written.
    if (const auto* number = std::get_if<double>(&value); number && !std::isfinite(*number))
        error::raiseApplicationDefined();
    if (const auto* dateTime = std::get_if<QDateTime>(&value); dateTime && !dateTime->isValid())
        error::raiseApplicationDefined();
    const auto* text = std::get_if<QString>(&value);
    if (!text) {
        m_sheet->setValue(m_first, m_column, value);
        return;
    }
    if (text->isEmpty()) {
        m_sheet->setValue(m_first, m_column, Empty{});
        return;
    }
    // Only a cell whose resolved number format is the text format keeps digit strings as text.
    const bool asText = m_sheet->formatAt(m_first, m_column).numberFormat == QStringView(kTextFormat);
    if (!asText && readsAsWholeNumber(*text)) {
        m_sheet->setValue(m_first, m_column, text->toDouble());
        return;
    }
    QString kept = *text;
    // When the last character kept would be the first half of a surrogate pair, it is dropped too,
    // leaving one character fewer than the limit.
    if (kept.size() > kMaxTextLength) {
        // A cell holds at most 32,767 characters; never cut a surrogate pair in two.
        const qsizetype cut = kept[kMaxTextLength - 1].isHighSurrogate() ? kMaxTextLength - 1 : kMaxTextLength;
        kept.truncate(cut);
    }
    m_sheet->setValue(m_first, m_column, std::move(kept));
}

// Goes through Value, so it keeps the same single-cell check; a formula reads back as its R1C1
// text, anything else as the cell's shown text.
QString Range::FormulaR1C1() const
{
    const CellValue value = Value();
    if (const auto* formula = std::get_if<Formula>(&value))
        return formula->r1c1;
    return CellText::shown(value);
}

void Range::setFormulaR1C1(const QString& formula)
{
    checkCell();
    // A text without a leading '=' is an ordinary value, so "123" written here can still become a
    // number.
    if (!formula.startsWith(u'=')) {
        setValue(formula);
        return;
    }
    // A formula that does not convert relative to this cell raises; the R1C1 text itself is what
    // the sheet stores.
    if (!r1c1ToA1(formula, m_first, m_column))
        error::raiseApplicationDefined();
    m_sheet->setValue(m_first, m_column, Formula{formula});
}

void Range::Select()
{
    m_sheet->checkOpen();
    // Selecting works only on the active sheet, and the selection is placed at the range's first
    // row and column.
    if (m_sheet->Parent().activeSheet() != m_sheet)
        error::raise(error::kApplicationDefined, u"Select method of Range class failed"_s);
    m_sheet->setSelection(Row(), Column());
}

double Range::ColumnWidth() const
{
    m_sheet->checkOpen();
    // A row range has no width of its own and reports the standard one; a column range reports its
    // first column's width, or the standard one when none is set.
    if (m_kind == Kind::Rows)
        return kStandardColumnWidth;
    const auto& columns = m_sheet->columnFormats();
    const auto it = columns.find(Column());
    return it != columns.end() && it->second.width ? *it->second.width : kStandardColumnWidth;
}

void Range::setColumnWidth(double width)
{
    m_sheet->checkOpen();
    // The negated bounds check also refuses NaN, since every comparison with it is false.
    if (m_kind == Kind::Rows || !(width >= 0 && width <= kMaxColumnWidth))
        unableToSet(u"ColumnWidth");
    // A cell sets only its own column; a column range sets each column from first to last.
    const int first = m_kind == Kind::Cell ? m_column : m_first;
    const int last = m_kind == Kind::Cell ? m_column : m_last;
    for (int column = first; column <= last; ++column)
        m_sheet->setColumnWidth(column, width);
}

double Range::RowHeight() const
{
    m_sheet->checkOpen();
    if (m_kind == Kind::Columns)
        return kStandardRowHeight;
    return m_sheet->rowHeight(m_first).value_or(kStandardRowHeight);
}

void Range::setRowHeight(double height)
{
    m_sheet->checkOpen();
    if (m_kind == Kind::Columns || !(height >= 0 && height <= kMaxRowHeight))
        unableToSet(u"RowHeight");
    for (int row = m_first; row <= m_last; ++row)
        m_sheet->setRowHeight(row, height);
}

CellFormat Range::format() const
{
    m_sheet->checkOpen();
    switch (m_kind) {
    case Kind::Cell:
        return m_sheet->formatAt(m_first, m_column);
    case Kind::Rows:
        return m_sheet->formatAt(m_first, 0); // no column 0: the row's own format
    case Kind::Columns:
        break;
    }
    return m_sheet->formatAt(0, m_first); // no row 0: the column's own format
}

template <typename Apply> void Range::applyFormat(Apply apply)
{
    m_sheet->checkOpen();
    // A single stamp for the whole call, shared by every layer this call touches.
    const std::uint32_t stamp = m_sheet->nextStamp();
    switch (m_kind) {
    case Kind::Cell:
        apply(m_sheet->cellLayer(m_first, m_column), stamp);
        return;
    case Kind::Rows:
        for (int row = m_first; row <= m_last; ++row)
            apply(m_sheet->rowLayer(row), stamp);
        return;
    case Kind::Columns:
        for (int column = m_first; column <= m_last; ++column)
            apply(m_sheet->columnLayer(column), stamp);
        return;
    }
}

XlHAlign Range::HorizontalAlignment() const
{
    return format().horizontal;
}

void Range::setHorizontalAlignment(XlHAlign alignment)
{
    applyFormat([&](FormatLayer& layer, std::uint32_t stamp) { layer.horizontal.set(alignment, stamp); });
}

XlVAlign Range::VerticalAlignment() const
{
    return format().vertical;
}

void Range::setVerticalAlignment(XlVAlign alignment)
{
    applyFormat([&](FormatLayer& layer, std::uint32_t stamp) { layer.vertical.set(alignment, stamp); });
}

bool Range::WrapText() const
{
    return format().wrapText;
}

void Range::setWrapText(bool wrap)
{
    applyFormat([&](FormatLayer& layer, std::uint32_t stamp) { layer.wrapText.set(wrap, stamp); });
}

QString Range::NumberFormat() const
{
    return format().numberFormat;
}

void Range::setNumberFormat(const QString& format)
{
    const QString code = format.isEmpty() ? QString::fromUtf16(kGeneralFormat) : format;
    applyFormat([&](FormatLayer& layer, std::uint32_t stamp) { layer.numberFormat.set(code, stamp); });
}

void Range::setFontBold(bool bold)
{
    applyFormat([&](FormatLayer& layer, std::uint32_t stamp) { layer.bold.set(bold, stamp); });
}

excel::Font Range::Font() const
{
    m_sheet->checkOpen();
    return excel::Font(*this);
}

} // namespace platform::excel
