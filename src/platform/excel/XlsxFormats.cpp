/*
 * Turns resolved cell formats into libxlsxwriter format objects for one render, making each
 * distinct format only once. get(format) searches the map of formats already made and calls make
 * only on a miss. get(column, format) first compares the format with the one last used in that
 * column, for the first 256 columns, and uses the map search for any other column. The default
 * format yields null, so such a cell is written without a format object.
 */
#include "XlsxFormats.h"

#include <new>

#include <xlsxwriter.h>

using namespace Qt::StringLiterals;

namespace platform::excel {

namespace {

// The link style that adding a hyperlink gives a cell.
constexpr lxw_color_t kHyperlinkColour = 0x0563C1;

// General maps to LXW_ALIGN_NONE, which make takes to mean that no horizontal alignment is set.
uint8_t horizontalAlignment(XlHAlign alignment)
{
    switch (alignment) {
    case XlHAlign::Left:
        return LXW_ALIGN_LEFT;
    case XlHAlign::Center:
        return LXW_ALIGN_CENTER;
    case XlHAlign::Right:
        return LXW_ALIGN_RIGHT;
    case XlHAlign::Fill:
        return LXW_ALIGN_FILL;
    case XlHAlign::Justify:
        return LXW_ALIGN_JUSTIFY;
    case XlHAlign::CenterAcrossSelection:
        return LXW_ALIGN_CENTER_ACROSS;
    case XlHAlign::Distributed:
        return LXW_ALIGN_DISTRIBUTED;
    case XlHAlign::General:
        break;
    }
    return LXW_ALIGN_NONE;
}

// Bottom maps to LXW_ALIGN_NONE, as General does above, so make leaves the vertical alignment
// unset for it.
uint8_t verticalAlignment(XlVAlign alignment)
{
    switch (alignment) {
    case XlVAlign::Top:
        return LXW_ALIGN_VERTICAL_TOP;
    case XlVAlign::Center:
        return LXW_ALIGN_VERTICAL_CENTER;
    case XlVAlign::Justify:
        return LXW_ALIGN_VERTICAL_JUSTIFY;
    case XlVAlign::Distributed:
        return LXW_ALIGN_VERTICAL_DISTRIBUTED;
    case XlVAlign::Bottom:
        break;
    }
    return LXW_ALIGN_NONE;
}

} // namespace

XlsxFormats::XlsxFormats(lxw_workbook* workbook)
    : m_workbook(workbook)
{
}

lxw_format* XlsxFormats::get(const CellFormat& format)
{
    // A default format is neither searched for nor made.
    if (format.isDefault())
        return nullptr;
    const auto found = m_formats.find(format);
    if (found != m_formats.end())
        return found->second;
    return make(format);
}

lxw_format* XlsxFormats::get(int column, const CellFormat& format)
{
    if (column < 1 || column > kRemembered)
        return get(format);
    // The cache grows to the highest column asked for. For example, column 40 on an empty cache
    // makes 40 empty slots, and slot 39 holds that column's format.
    if (std::size_t(column) > m_lastInColumn.size())
        m_lastInColumn.resize(std::size_t(column));
    auto& last = m_lastInColumn[std::size_t(column - 1)];
    // A mismatch replaces the remembered pair, so a column that alternates between two formats
    // searches the map on each call. A null result for the default format is remembered too.
    if (!last || last->first != format)
        last.emplace(format, get(format));
    return last->second;
}

lxw_format* XlsxFormats::make(const CellFormat& format)
{
    lxw_format* created = workbook_add_format(m_workbook);
    // A failed creation is treated as out of memory.
    if (!created)
        throw std::bad_alloc();
    if (const uint8_t align = horizontalAlignment(format.horizontal); align != LXW_ALIGN_NONE)
        format_set_align(created, align);
    if (const uint8_t align = verticalAlignment(format.vertical); align != LXW_ALIGN_NONE)
        format_set_align(created, align);
    if (format.wrapText)
        format_set_text_wrap(created);
    if (format.bold)
        format_set_bold(created);
    // The number format is set only when it differs from the general one, so the library's default
    // number format stays in place otherwise.
    if (format.numberFormat != QStringView(kGeneralFormat))
        format_set_num_format(created, format.numberFormat.toUtf8().constData());
    if (format.hyperlink) {
        format_set_underline(created, LXW_UNDERLINE_SINGLE);
        format_set_font_color(created, kHyperlinkColour);
    }
    m_formats.emplace(format, created);
    return created;
}

} // namespace platform::excel
