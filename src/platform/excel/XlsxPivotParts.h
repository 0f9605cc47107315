#pragma once

#include <functional>

#include <QByteArray>
#include <QString>

#include "PackageAdditions.h"

namespace platform::excel {

class Workbook;

// The pivot tables of a workbook's sheets as parts of its package: for each, a pivot cache over the
// source range with the source's records (so the table works without its source being read again)
// and the pivot table as the sheet shows it, with their relationships, the workbook's list of
// pivot caches and the content types. libxlsxwriter writes none of these.
class XlsxPivotParts final
{
public:
    // How the renderer writes a cell's text into a part (UTF-8, before XML escaping): the cache
    // holds each text as the source's cell holds it.
    using TextEncoding = std::function<QByteArray(const QString&)>;

    // Excel's limit on the name of a pivot field.
    static constexpr qsizetype kMaxFieldNameLength = 255;

    // Writes the parts of every pivot table into files in the temporary folder. Raises the
    // application's error when a pivot table's source sheet or one of its fields is missing.
    XlsxPivotParts(Workbook& workbook, const QString& tempFolder, TextEncoding encoding);

    const PackageAdditions& additions() const { return m_additions; }

private:
    void addTable(int number, int sheet, const QString& tempFolder);

    Workbook& m_workbook;
    TextEncoding m_encoding;
    PackageAdditions m_additions;
};

} // namespace platform::excel
