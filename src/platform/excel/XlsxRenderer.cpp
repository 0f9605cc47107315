#include "XlsxRenderer.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <new>
#include <vector>

#include <locale.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include "Application.h"
#include "ExcelError.h"
#include "R1C1Formula.h"
#include "ScratchSpace.h"
#include "SheetLinks.h"
#include "Sheets.h"
#include "Workbook.h"
#include "Worksheet.h"
#include "XlConstants.h"
#include "XlsxPackageLinks.h"
#include "XlsxPivotParts.h"
#include "base/Error.h"
#include "base/FailureTexts.h"
#include "base/LinkAddress.h"
#include "base/LocalPath.h"
#include "base/PrintableText.h"
#include "base/SystemErrorText.h"
#include "base/SystemFailure.h"

using namespace Qt::StringLiterals;

namespace platform::excel {

namespace {

// The link style that adding a hyperlink gives a cell.
constexpr lxw_color_t kHyperlinkColour = 0x0563C1;
// Excel's limit on one text inside a formula.
constexpr qsizetype kMaxFormulaTextLength = 255;
// A character named in a text, "_xHHHH_", and what writing a literal one as "_x005F_xHHHH_" adds.
constexpr qsizetype kEscapeLength = 7;
constexpr qsizetype kEscapeGrowth = 6;

[[noreturn]] void raiseDiskFull()
{
    throw core::Error(core::failure::kDiskFullNumber, QString::fromUtf16(core::failure::kDiskFull));
}

bool isDiskFull(int errorNumber, const QString& errorText)
{
    return core::SystemFailure::isDiskFull(errorNumber != 0 ? errorNumber
                                                            : core::SystemFailure::errorNumberOfText(errorText));
}

[[noreturn]] void raiseWriteFailure(const QString& fileName, int errorNumber, const QString& detail)
{
    if (isDiskFull(errorNumber, detail))
        raiseDiskFull();
    throw core::Error(core::failure::kPathFileAccessNumber, QString::fromUtf16(core::failure::kFileWriteError),
                      fileName + (detail.isEmpty() ? QString() : u": "_s + detail));
}

void check(lxw_error result)
{
    if (result == LXW_NO_ERROR)
        return;
    if (result == LXW_ERROR_MEMORY_MALLOC_FAILED)
        throw std::bad_alloc();
    error::raise(error::kApplicationDefined, QString::fromUtf8(lxw_strerror(result)));
}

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

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

// Whether the character after "_xHHHH" ends a sequence as the reader meets it: a "_", or a control
// character, which libxlsxwriter writes as a sequence of its own that starts with "_".
bool closesEscape(QChar character)
{
    return character == u'_' || character.category() == QChar::Other_Control;
}

// A workbook's text holds a character as "_xHHHH_" (libxlsxwriter writes control characters so):
// a text that itself holds such a sequence gets its "_" written as "_x005F_", or a reader would
// show the character the sequence names instead of the sequence. Where such sequences start.
std::vector<qsizetype> literalEscapes(QStringView text)
{
    std::vector<qsizetype> starts;
    for (qsizetype at = text.indexOf(u"_x"_s); at >= 0; at = text.indexOf(u"_x"_s, at + 1)) {
        if (at + kEscapeLength - 1 >= text.size() || !closesEscape(text.at(at + kEscapeLength - 1)))
            continue;
        const QStringView digits = text.sliced(at + 2, 4);
        if (std::all_of(digits.begin(), digits.end(), isHexDigit))
            starts.push_back(at);
    }
    return starts;
}

// How much of a text a cell takes once its literal escapes are written out: libxlsxwriter refuses
// a text longer than a cell holds, and with it the whole workbook. The cut never falls inside an
// escape-like sequence, which would show half of it, nor between the halves of a surrogate pair.
qsizetype keptLength(QStringView text, const std::vector<qsizetype>& escapes)
{
    const auto grown = [](std::size_t escaped) { return qsizetype(escaped) * kEscapeGrowth; };
    if (text.size() + grown(escapes.size()) <= kMaxTextLength)
        return text.size();
    qsizetype fitting = 0;
    std::size_t started = 0;  // escapes starting before the cut
    std::size_t complete = 0; // escapes wholly before it
    for (qsizetype cut = 1; cut <= text.size(); ++cut) {
        while (started < escapes.size() && escapes[started] < cut)
            ++started;
        while (complete < escapes.size() && escapes[complete] + kEscapeLength <= cut)
            ++complete;
        if (cut + grown(complete) > kMaxTextLength)
            break;
        const bool inPair = cut < text.size() && text[cut - 1].isHighSurrogate() && text[cut].isLowSurrogate();
        if (started == complete && !inPair)
            fitting = cut;
    }
    return fitting;
}

// A text as a cell can hold it: libxlsxwriter takes a zero-terminated text, so a NUL would cut the
// cell short, and other control characters are no text a reader expects to see.
QByteArray cellText(const QString& text)
{
    const QString printable = core::PrintableText::cleaned(text);
    const std::vector<qsizetype> escapes = literalEscapes(printable);
    const QStringView kept = QStringView(printable).first(keptLength(printable, escapes));
    if (escapes.empty())
        return kept.toUtf8();
    QString result;
    result.reserve(kept.size() + qsizetype(escapes.size()) * kEscapeGrowth);
    qsizetype copied = 0;
    for (const qsizetype at : escapes) {
        if (at + kEscapeLength > kept.size())
            break;
        result += kept.sliced(copied, at - copied);
        result += u"_x005F"_s;
        copied = at;
    }
    result += kept.sliced(copied);
    return result.toUtf8();
}

QString quotedFormulaText(const QString& text)
{
    QString quoted = text;
    quoted.replace(u'"', u"\"\""_s);
    return u'"' + quoted + u'"';
}

QString displayText(const CellValue& value)
{
    if (const auto* text = std::get_if<QString>(&value))
        return *text;
    if (const auto* number = std::get_if<double>(&value))
        return QString::number(*number, 'g', 15);
    if (const auto* flag = std::get_if<bool>(&value))
        return *flag ? u"TRUE"_s : u"FALSE"_s;
    if (const auto* dateTime = std::get_if<QDateTime>(&value))
        return dateTime->toString(u"dd.MM.yyyy hh:mm:ss"_s);
    return {};
}

// The format objects of one render: one per distinct resolved format.
class FormatCache final
{
public:
    explicit FormatCache(lxw_workbook* workbook)
        : m_workbook(workbook)
    {
    }

    lxw_format* get(const CellFormat& format)
    {
        if (format.isDefault())
            return nullptr;
        const auto found = m_formats.find(format);
        if (found != m_formats.end())
            return found->second;
        return make(format);
    }

private:
    lxw_format* make(const CellFormat& format)
    {
        lxw_format* created = workbook_add_format(m_workbook);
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
        if (format.numberFormat != QStringView(kGeneralFormat))
            format_set_num_format(created, format.numberFormat.toUtf8().constData());
        if (format.hyperlink) {
            format_set_underline(created, LXW_UNDERLINE_SINGLE);
            format_set_font_color(created, kHyperlinkColour);
        }
        m_formats.emplace(format, created);
        return created;
    }

    lxw_workbook* m_workbook;
    std::map<CellFormat, lxw_format*> m_formats;
};

// The formats of one sheet's cells: a column's cells mostly share one format, so the format last
// used in a column is tried before the workbook's formats are searched.
class ColumnFormats final
{
public:
    explicit ColumnFormats(FormatCache& formats)
        : m_formats(formats)
    {
    }

    lxw_format* get(int column, const CellFormat& format)
    {
        if (column < 1 || column > kRemembered)
            return m_formats.get(format);
        if (std::size_t(column) > m_last.size())
            m_last.resize(std::size_t(column));
        auto& last = m_last[std::size_t(column - 1)];
        if (!last || last->first != format)
            last.emplace(format, m_formats.get(format));
        return last->second;
    }
    lxw_format* get(const CellFormat& format) { return m_formats.get(format); }

private:
    static constexpr int kRemembered = 256;
    FormatCache& m_formats;
    std::vector<std::optional<std::pair<CellFormat, lxw_format*>>> m_last;
};

// Writes one sheet of the model, row by row in row order as constant-memory mode requires.
class SheetWriter final
{
public:
    // Links go to `ownLinks` when given, else to libxlsxwriter.
    SheetWriter(const Worksheet& sheet, lxw_worksheet* target, FormatCache& formats, SheetLinks* ownLinks)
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

    void write()
    {
        writeColumns();
        m_sheet.forEachRow([this](int row, const SheetRow& data) { writeRow(row, data); });
    }

private:
    void writeColumns()
    {
        for (const auto& [column, columnFormat] : m_sheet.columnFormats()) {
            const CellFormat format = resolveFormat(&columnFormat.layer, nullptr, nullptr);
            const lxw_col_t index = static_cast<lxw_col_t>(column - 1);
            check(worksheet_set_column(m_target, index, index, columnFormat.width.value_or(LXW_DEF_COL_WIDTH),
                                       m_formats.get(format)));
        }
    }

    void writeRow(int row, const SheetRow& data)
    {
        const FormatLayer* rowLayer = data.formatted && !data.layer.isEmpty() ? &data.layer : nullptr;
        const lxw_row_t rowIndex = static_cast<lxw_row_t>(row - 1);
        if (data.formatted) {
            const CellFormat format = resolveFormat(nullptr, rowLayer, nullptr);
            check(
                worksheet_set_row(m_target, rowIndex, data.height.value_or(LXW_DEF_ROW_HEIGHT), m_formats.get(format)));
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
            const lxw_col_t columnIndex = static_cast<lxw_col_t>(column - 1);
            // A link stays on a cell emptied after it was given one, as the model keeps it.
            if (const QString* link = SheetRow::find(data.links, column)) {
                writeLinkedCell(row, column, value ? *value : CellValue{}, format, *link);
                continue;
            }
            if (!value || std::holds_alternative<Empty>(*value)) {
                // An empty cell shows its row's format, or else its column's: write it only when it differs.
                const CellFormat shown =
                    rowLayer ? resolveFormat(nullptr, rowLayer, nullptr) : resolveFormat(columnLayer, nullptr, nullptr);
                if (format != shown)
                    check(worksheet_write_blank(m_target, rowIndex, columnIndex, m_formats.get(column, format)));
                continue;
            }
            writeValue(row, column, *value, format);
        }
    }

    void writeValue(int row, int column, const CellValue& value, const CellFormat& format)
    {
        const lxw_row_t r = static_cast<lxw_row_t>(row - 1);
        const lxw_col_t c = static_cast<lxw_col_t>(column - 1);
        // One branch for each kind of value; they only look alike. NOLINTNEXTLINE(bugprone-branch-clone)
        if (const auto* text = std::get_if<QString>(&value)) {
            check(worksheet_write_string(m_target, r, c, cellText(*text).constData(), m_formats.get(column, format)));
        } else if (const auto* number = std::get_if<double>(&value)) {
            check(worksheet_write_number(m_target, r, c, *number, m_formats.get(column, format)));
        } else if (const auto* flag = std::get_if<bool>(&value)) {
            check(worksheet_write_boolean(m_target, r, c, *flag ? 1 : 0, m_formats.get(column, format)));
        } else if (const auto* dateTime = std::get_if<QDateTime>(&value)) {
            writeDateTime(r, c, *dateTime, format);
        } else if (const auto* formula = std::get_if<Formula>(&value)) {
            const std::optional<QString> a1 = r1c1ToA1(formula->r1c1, row, column);
            if (a1)
                check(worksheet_write_formula(m_target, r, c, a1->toUtf8().constData(), m_formats.get(column, format)));
            else
                check(worksheet_write_string(m_target, r, c, cellText(formula->r1c1).constData(),
                                             m_formats.get(column, format)));
        }
    }

    void writeDateTime(lxw_row_t r, lxw_col_t c, const QDateTime& dateTime, CellFormat format)
    {
        const QDate date = dateTime.date();
        const QTime time = dateTime.time();
        if (date.year() < 1900 || date.year() > 9999) {
            // Outside the spreadsheet's calendar: kept readable as text.
            const QString text = dateTime.toString(u"dd.MM.yyyy hh:mm:ss"_s);
            check(worksheet_write_string(m_target, r, c, text.toUtf8().constData(), m_formats.get(int(c) + 1, format)));
            return;
        }
        if (format.numberFormat == QStringView(kGeneralFormat))
            format.numberFormat = time == QTime(0, 0) ? u"dd.mm.yyyy"_s : u"dd.mm.yyyy hh:mm:ss"_s;
        lxw_datetime value{date.year(), date.month(),  date.day(),
                           time.hour(), time.minute(), time.second() + time.msec() / 1000.0};
        check(worksheet_write_datetime(m_target, r, c, &value, m_formats.get(int(c) + 1, format)));
    }

    void writeLinkedCell(int row, int column, const CellValue& value, const CellFormat& format, const QString& address)
    {
        const lxw_row_t r = static_cast<lxw_row_t>(row - 1);
        const lxw_col_t c = static_cast<lxw_col_t>(column - 1);
        const QString text = core::PrintableText::cleaned(displayText(value));
        const bool empty = std::holds_alternative<Empty>(value);
        if (m_ownLinks && m_links < LXW_MAX_NUMBER_URLS) {
            m_ownLinks->add(row, column, address);
            ++m_links;
            // The blank cell libxlsxwriter writes under a link without a text.
            if (empty)
                check(worksheet_write_blank(m_target, r, c, m_formats.get(column, format)));
            else
                writeValue(row, column, value, format);
            return;
        }
        if (!m_ownLinks && m_links < LXW_MAX_NUMBER_URLS) {
            const lxw_error result =
                worksheet_write_url_opt(m_target, r, c, linkTarget(address).constData(), m_formats.get(column, format),
                                        cellText(text).constData(), nullptr);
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
            check(worksheet_write_blank(m_target, r, c, m_formats.get(column, format)));
            return;
        }
        if (const QString target = core::LinkAddress::encoded(address);
            target.size() <= kMaxFormulaTextLength && text.size() <= kMaxFormulaTextLength) {
            const QString formula =
                u"=HYPERLINK("_s + quotedFormulaText(target) + u',' + quotedFormulaText(text) + u')';
            check(worksheet_write_formula_str(m_target, r, c, formula.toUtf8().constData(),
                                              m_formats.get(column, format), cellText(text).constData()));
            return;
        }
        writeValue(row, column, value, format);
    }

    const Worksheet& m_sheet;
    lxw_worksheet* m_target;
    ColumnFormats m_formats;
    SheetLinks* m_ownLinks = nullptr;
    std::vector<int> m_formattedColumns;
    std::vector<int> m_columns;
    int m_links = 0;
};

// libxlsxwriter does not survive every allocation that fails inside it: a sheet half made is freed
// twice. Before the library makes something of its own, the room it may need is asked for here,
// and a process without that room fails as out of memory while the library still stands whole.
void ensureRoomForTheLibrary()
{
    constexpr std::size_t kRoom = std::size_t(2) << 20;
    void* room = std::malloc(kRoom);
    if (!room)
        throw std::bad_alloc();
    std::free(room);
}

struct WorkbookCloser
{
    void operator()(lxw_workbook* workbook) const { workbook_close(workbook); }
};

// libxlsxwriter prints numbers with printf, which takes the decimal mark from the C locale: under
// Russian settings a cell would read "3,25". While a workbook is rendered, this thread formats
// numbers the C way; every other category of the locale stays.
class CNumbersOnThisThread final
{
public:
    CNumbersOnThisThread()
    {
        if (const locale_t current = duplocale(LC_GLOBAL_LOCALE)) {
            m_locale = newlocale(LC_NUMERIC_MASK, "C", current);
            if (!m_locale)
                freelocale(current);
        }
        if (m_locale)
            m_previous = uselocale(m_locale);
    }
    ~CNumbersOnThisThread()
    {
        if (!m_locale)
            return;
        uselocale(m_previous);
        freelocale(m_locale);
    }
    CNumbersOnThisThread(const CNumbersOnThisThread&) = delete;
    CNumbersOnThisThread& operator=(const CNumbersOnThisThread&) = delete;

private:
    locale_t m_locale = nullptr;
    locale_t m_previous = nullptr;
};

// libxlsxwriter leaves the files of a failed save open: its scratch files (already deleted) and the
// package it was writing. Their room on the disk would stay taken until the program ends, and the
// protocols after this one would meet a full disk. Once the library and the render are done with
// the folder, every descriptor still leading into it is closed: nothing else opens files there.
class LeftOpenFiles final
{
public:
    LeftOpenFiles(const QString& folder, const QString& path)
        : m_folder(core::LocalPath::encoded(QFileInfo(folder).canonicalFilePath()) + '/')
        , m_path(core::LocalPath::encoded(QFileInfo(path).absoluteFilePath()))
    {
    }

    void close() const
    {
        // Collected first and closed after: closing while the listing reads would change it.
        namespace fs = std::filesystem;
        std::error_code error;
        std::vector<int> leftOpen;
        char target[4096];
        for (fs::directory_iterator it("/proc/self/fd", error), end; !error && it != end; it.increment(error)) {
            const std::string name = it->path().filename().string();
            const int descriptor = std::atoi(name.c_str());
            if (descriptor <= 2)
                continue;
            // The listing's own descriptor leads to the listing, never to the save's files.
            const ssize_t length = ::readlink(it->path().c_str(), target, sizeof target);
            if (length <= 0 || std::size_t(length) >= sizeof target)
                continue;
            const QByteArrayView opened(target, length);
            if ((m_folder.size() > 1 && opened.startsWith(m_folder)) || opened == m_path
                || opened == QByteArray(m_path + " (deleted)"))
                leftOpen.push_back(descriptor);
        }
        for (const int descriptor : leftOpen)
            ::close(descriptor);
    }

private:
    QByteArray m_folder;
    QByteArray m_path;
};

} // namespace

XlsxRenderer::XlsxRenderer(Workbook& workbook, int ownLinksFrom)
    : m_workbook(workbook)
    , m_ownLinksFrom(ownLinksFrom)
{
}

void XlsxRenderer::save(const QString& fileName) const
{
    // The rendering goes beside the file it becomes: a folder that takes the file takes its scratch
    // too, whatever the temporary folder allows. A device is written in place; its folder is no
    // place for scratch.
    const QFileInfo target(fileName);
    const bool device = target.exists() && !target.isFile() && !target.isDir();
    const ScratchSpace temporary(m_workbook.Application().options().tempPath);
    temporary.removeLeftovers();
    const ScratchSpace scratch = device ? temporary : ScratchSpace(target.absolutePath(), ScratchSpace::Names::Hidden);
    if (!device)
        scratch.removeLeftovers();
    if (scratch.folder().isEmpty())
        raiseWriteFailure(fileName, ENOENT, core::systemErrorText(ENOENT));
    errno = 0;
    QTemporaryDir folder(scratch.nameTemplate(u"xlsx"));
    if (!folder.isValid())
        raiseWriteFailure(device ? scratch.folder() : fileName, errno, folder.errorString());
    const QString rendered = folder.filePath(u"workbook.xlsx"_s);
    render(rendered, folder.path());
    copyFile(rendered, fileName);
}

void XlsxRenderer::render(const QString& path, const QString& tempFolder) const
{
    const LeftOpenFiles leftOpen(tempFolder, path);
    try {
        renderInto(path, tempFolder);
    } catch (...) {
        leftOpen.close();
        throw;
    }
}

void XlsxRenderer::renderInto(const QString& path, const QString& tempFolder) const
{
    const CNumbersOnThisThread numbers;
    QByteArray tempFolderName = core::LocalPath::encoded(tempFolder);
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = tempFolderName.data();
    ensureRoomForTheLibrary();
    errno = 0;
    std::unique_ptr<lxw_workbook, WorkbookCloser> target(
        workbook_new_opt(core::LocalPath::encoded(path).constData(), &options));
    if (!target)
        raiseWriteFailure(path, errno, {});

    FormatCache formats(target.get());
    std::vector<std::unique_ptr<SheetLinks>> keptLinks;
    std::vector<const SheetLinks*> ownLinks;
    Sheets& sheets = m_workbook.Sheets();
    for (int index = 1; index <= sheets.Count(); ++index) {
        const Worksheet& sheet = sheets.Item(index);
        ensureRoomForTheLibrary();
        lxw_worksheet* written = workbook_add_worksheet(target.get(), sheet.Name().toUtf8().constData());
        if (!written)
            error::raise(error::kApplicationDefined, QString::fromUtf16(error::kInvalidSheetNameText));
        if (sheet.frozenRows() > 0 || sheet.frozenColumns() > 0) {
            worksheet_freeze_panes(written, static_cast<lxw_row_t>(sheet.frozenRows()),
                                   static_cast<lxw_col_t>(sheet.frozenColumns()));
        }
        if (const auto [row, column] = sheet.selection(); row != 1 || column != 1) {
            const lxw_row_t r = static_cast<lxw_row_t>(row - 1);
            const lxw_col_t c = static_cast<lxw_col_t>(column - 1);
            worksheet_set_selection(written, r, c, r, c);
        }
        if (m_workbook.activeSheet() == &sheet)
            worksheet_activate(written);
        std::unique_ptr<SheetLinks> links;
        if (sheet.hyperlinkCount() >= m_ownLinksFrom && sheet.unusualHyperlinkCount() == 0) {
            links = std::make_unique<SheetLinks>(tempFolder, index);
        }
        SheetWriter(sheet, written, formats, links.get()).write();
        if (links) {
            links->finish();
            // A <hyperlinks> element without a link is no valid sheet.
            if (links->count() > 0) {
                ownLinks.push_back(links.get());
                keptLinks.push_back(std::move(links));
            }
        }
    }

    ensureRoomForTheLibrary();
    errno = 0;
    const lxw_error result = workbook_close(target.release());
    if (result == LXW_ERROR_MEMORY_MALLOC_FAILED)
        throw std::bad_alloc();
    if (result != LXW_NO_ERROR)
        raiseWriteFailure(path, errno, QString::fromUtf8(lxw_strerror(result)));
    const XlsxPivotParts pivots(m_workbook, tempFolder, cellText);
    if (!ownLinks.empty() || !pivots.additions().empty())
        XlsxPackageLinks::insert(path, tempFolder, ownLinks, pivots.additions());
}

void XlsxRenderer::copyFile(const QString& source, const QString& destination)
{
    const QFileInfo target(destination);
    if (QFileInfo(source).absoluteFilePath() == target.absoluteFilePath())
        return;
    QFile input(source);
    if (!input.open(QIODevice::ReadOnly))
        raiseWriteFailure(source, 0, input.errorString());

    // A regular file is replaced only once the copy is complete; a device such as /dev/null is
    // written in place.
    std::unique_ptr<QFileDevice> output;
    if (target.exists() && !target.isFile() && !target.isDir())
        output = std::make_unique<QFile>(destination);
    else
        output = std::make_unique<QSaveFile>(destination);
    errno = 0;
    if (!output->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        raiseWriteFailure(destination, errno, output->errorString());

    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 read = input.read(chunk.data(), chunk.size());
        if (read < 0)
            raiseWriteFailure(source, 0, input.errorString());
        if (read == 0)
            break;
        errno = 0;
        if (output->write(chunk.constData(), read) != read)
            raiseWriteFailure(destination, errno, output->errorString());
    }
    errno = 0;
    // A saved file is committed, any other device flushed: the branches only look alike.
    if (auto* saveFile = dynamic_cast<QSaveFile*>(output.get())) { // NOLINT(bugprone-branch-clone)
        if (!saveFile->commit())
            raiseWriteFailure(destination, errno, saveFile->errorString());
    } else if (!output->flush() || output->error() != QFileDevice::NoError) {
        raiseWriteFailure(destination, errno, output->errorString());
    }
}

} // namespace platform::excel
