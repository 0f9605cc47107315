#include "XlsxRenderer.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <new>
#include <vector>

#include <xlsxwriter.h>

#include "CNumbersOnThisThread.h"
#include "CellText.h"
#include "ExcelError.h"
#include "LeftOpenFiles.h"
#include "PackageAdditions.h"
#include "SheetLinks.h"
#include "Sheets.h"
#include "Workbook.h"
#include "Worksheet.h"
#include "XlsxFormats.h"
#include "XlsxLibrary.h"
#include "XlsxPackageCheck.h"
#include "XlsxPackageLinks.h"
#include "XlsxPivotParts.h"
#include "XlsxSheetWriter.h"
#include "XlsxWriteFailure.h"
#include "base/LocalPath.h"

namespace platform::excel {

namespace {

// A workbook given up half made is only freed: the library's close would write it, and a workbook
// whose sheet could not be made (no scratch file for it, for want of descriptors) crashes it. The
// sheets' scratch files, which only the close would end, are closed first.
struct HalfMadeWorkbook
{
    void operator()(lxw_workbook* workbook) const
    {
        lxw_worksheet* sheet = nullptr;
        LXW_FOREACH_WORKSHEET(sheet, workbook)
        {
            if (sheet->optimize_tmpfile) {
                std::fclose(sheet->optimize_tmpfile);
                sheet->optimize_tmpfile = nullptr;
            }
        }
        lxw_workbook_free(workbook);
    }
};

} // namespace

XlsxRenderer::XlsxRenderer(Workbook& workbook, int ownLinksFrom)
    : m_workbook(workbook)
    , m_ownLinksFrom(ownLinksFrom)
{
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
    XlsxLibrary::ensureRoom();
    errno = 0;
    std::unique_ptr<lxw_workbook, HalfMadeWorkbook> target(
        workbook_new_opt(core::LocalPath::encoded(path).constData(), &options));
    if (!target)
        XlsxWriteFailure::raise(path, errno, {});

    XlsxFormats formats(target.get());
    // Before the sheets: the pivot tables' caches take their sources' rows as they are written.
    XlsxPivotParts pivots(m_workbook, tempFolder, CellText::encoded);
    std::vector<std::unique_ptr<SheetLinks>> keptLinks;
    std::vector<const SheetLinks*> ownLinks;
    std::vector<qint64> sheetDataBytes;
    Sheets& sheets = m_workbook.Sheets();
    for (int index = 1; index <= sheets.Count(); ++index) {
        const Worksheet& sheet = sheets.Item(index);
        XlsxLibrary::ensureRoom();
        errno = 0;
        lxw_worksheet* written = workbook_add_worksheet(target.get(), sheet.Name().toUtf8().constData());
        // A sheet's scratch file that could not be made is the system's failure, not its name's.
        if (!written && errno != 0)
            XlsxWriteFailure::raise(path, errno, {});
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
        if (sheet.hyperlinkCount() >= m_ownLinksFrom && sheet.unusualHyperlinkCount() == 0)
            links = std::make_unique<SheetLinks>(tempFolder, index);
        sheetDataBytes.push_back(XlsxSheetWriter(sheet, written, formats, links.get()).write(pivots.sourceRows(sheet)));
        if (links) {
            links->finish();
            // A <hyperlinks> element without a link is no valid sheet.
            if (links->count() > 0) {
                ownLinks.push_back(links.get());
                keptLinks.push_back(std::move(links));
            }
        }
    }

    XlsxLibrary::ensureRoom();
    errno = 0;
    const lxw_error result = workbook_close(target.release());
    if (result == LXW_ERROR_MEMORY_MALLOC_FAILED)
        throw std::bad_alloc();
    if (result != LXW_NO_ERROR)
        XlsxWriteFailure::raise(path, errno, QString::fromUtf8(lxw_strerror(result)));
    XlsxPackageCheck::check(path, sheetDataBytes);
    const PackageAdditions& additions = pivots.finish();
    if (!ownLinks.empty() || !additions.empty())
        XlsxPackageLinks::insert(path, tempFolder, ownLinks, additions);
}

} // namespace platform::excel
