#pragma once

#include <map>
#include <vector>

#include <QByteArray>
#include <QString>

namespace test {

// Reads back what a rendered .xlsx file holds, as far as the tests look: sheets in order, cells with
// their texts and styles, column widths, row heights and styles, frozen panes and hyperlinks.
struct XlsxCell
{
    QString type; // "s", "inlineStr", "n", "b", "str" (formula) or "" for a blank
    QString text; // the text, the number as written, or the formula's cached result
    QString formula;
    int style = 0;
};

struct XlsxStyle
{
    bool bold = false;
    bool underline = false;
    QString horizontal;
    QString vertical;
    bool wrap = false;
    QString numberFormat; // the format code, "General" when none
};

struct XlsxRow
{
    double height = 0; // 0 when not set
    int style = -1;    // -1 when the row has no format
};

struct XlsxSheet
{
    QString name;
    std::map<QString, XlsxCell> cells;  // by A1 reference
    std::map<int, double> columnWidths; // by column number from 1
    std::map<int, int> columnStyles;
    std::map<int, XlsxRow> rows; // by row number from 1
    QString paneTopLeft;         // empty without frozen panes
    int frozenRows = 0;
    int frozenColumns = 0;
    bool tabSelected = false;
    std::map<QString, QString> hyperlinks; // A1 reference -> target
};

struct XlsxBook
{
    std::vector<XlsxSheet> sheets;
    std::vector<XlsxStyle> styles;
    int activeTab = 0;
    bool hasSharedStrings = false;

    const XlsxSheet& sheet(const QString& name) const;
    const XlsxStyle& styleOf(const XlsxSheet& sheet, const QString& cell) const;
};

// A pivot table of a workbook with its cache, read by following the package's relationships from
// the sheet that holds it and from the workbook's list of pivot caches.
struct XlsxPivotField
{
    QString axis;     // "axisRow", "axisCol" or ""
    QString sortType; // "" for none
    bool dataField = false;
    std::vector<int> items; // the shared items' indices in the order shown, without the subtotal
};

struct XlsxPivotTable
{
    QString sheet; // the sheet whose relationships hold the table
    QString name;
    QString location;
    QString dataCaption;
    QString rowHeaderCaption;
    QString grandTotalCaption;
    QString sourceSheet;
    QString sourceRef;
    std::vector<QString> cacheFieldNames;
    std::vector<std::vector<QString>> sharedItems; // per cache field; "" for a blank item
    std::vector<std::vector<QString>> records;     // per record, each field's value as text, "" for blank
    std::vector<XlsxPivotField> fields;
    std::vector<int> rowFields;
    std::vector<int> columnFields;
    // Each row item as the places of its members among their fields' items, the grand total as {}.
    std::vector<std::vector<int>> rowItems;
    int columnItems = 0;
    QString dataFieldName;
    int dataFieldIndex = -1;
    QString dataFieldSubtotal;
};

// The texts of a sheet's cells from row `first` to row `last` and from column 1 to `columns`, row by
// row, "" for an empty cell.
std::vector<std::vector<QString>> cellTexts(const XlsxSheet& sheet, int first, int last, int columns);

// Raises std::runtime_error when the file is not a readable workbook.
XlsxBook readXlsx(const QString& fileName);
// Raises std::runtime_error when a pivot table's parts do not agree: a cache that the workbook does
// not list under the table's cacheId, a part without its content type, an index outside its items.
std::vector<XlsxPivotTable> readXlsxPivotTables(const QString& fileName);
// The bytes of one part of the package as written; empty when there is no such part.
QByteArray readXlsxPart(const QString& fileName, const QString& part);

} // namespace test
