#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QByteArray>
#include <QString>

#include "PackageAdditions.h"
#include "XlsxSheetWriter.h"

namespace platform::excel {

class Workbook;
class Worksheet;

// The pivot tables of a workbook's sheets as parts of its package: for each, a pivot cache over the
// source range with the source's records (so the table works without its source being read again)
// and the pivot table as the sheet shows it, with their relationships, the workbook's list of
// pivot caches and the content types. libxlsxwriter writes none of these. The records are taken
// from the source's rows as the renderer writes them (sourceRows), the table from the layout the
// sheet keeps.
class XlsxPivotParts final
{
public:
    // How the renderer writes a cell's text into a part (UTF-8, before XML escaping): the cache
    // holds each text as the source's cell holds it.
    using TextEncoding = std::function<QByteArray(const QString&)>;

    // Excel's limit on the name of a pivot field.
    static constexpr qsizetype kMaxFieldNameLength = 255;

    // Starts the parts of every pivot table in files of the temporary folder. Raises the
    // application's error when a pivot table's source sheet or one of its fields is missing.
    XlsxPivotParts(Workbook& workbook, const QString& tempFolder, TextEncoding encoding);
    ~XlsxPivotParts();
    XlsxPivotParts(const XlsxPivotParts&) = delete;
    XlsxPivotParts& operator=(const XlsxPivotParts&) = delete;

    // What takes the sheet's rows as they are written, when the sheet is a source; empty else.
    XlsxSheetWriter::RowObserver sourceRows(const Worksheet& sheet);
    // Completes every part, once the rows of every sheet went by.
    const PackageAdditions& finish();

private:
    class TableWriter;
    struct Table
    {
        int sheet = 0;
        std::unique_ptr<TableWriter> writer;
    };

    QString addPart(const QString& part, const QString& file);
    void finishTable(int number, Table& table);

    Workbook& m_workbook;
    QString m_folder;
    TextEncoding m_encoding;
    std::vector<Table> m_tables;
    PackageAdditions m_additions;
};

} // namespace platform::excel
