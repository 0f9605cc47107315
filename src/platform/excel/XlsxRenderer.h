#pragma once

#include <QString>

namespace platform::excel {

class Workbook;

// Renders a workbook of the model as an .xlsx file with libxlsxwriter. Sheets are written row by
// row in libxlsxwriter's constant-memory mode (XlsxSheetWriter), so the renderer's memory stays
// bounded whatever the number of rows. The links of a sheet with many of them are written by the
// renderer itself (SheetLinks), as libxlsxwriter would write them, since libxlsxwriter keeps all
// of them in memory; they and the pivot tables (XlsxPivotParts) go into the package afterwards
// (XlsxPackageLinks). The package is read back before anything is added (XlsxPackageCheck).
class XlsxRenderer final
{
public:
    // From this many hyperlinks in a sheet on, the renderer writes them itself.
    static constexpr int kOwnLinksFrom = 1000;

    // `ownLinksFrom` other than the default is for comparing the two ways of writing links.
    explicit XlsxRenderer(Workbook& workbook, int ownLinksFrom = kOwnLinksFrom);

    // Renders straight into the path, with the library's scratch files in tempFolder, a folder of
    // this render's own. A failure leaves no file of the render open.
    void render(const QString& path, const QString& tempFolder) const;

private:
    void renderInto(const QString& path, const QString& tempFolder) const;

    Workbook& m_workbook;
    int m_ownLinksFrom = kOwnLinksFrom;
};

} // namespace platform::excel
