/*
 * Reads an .xlsx package for the tests: Archive opens the zip through libzip and hands its parts
 * to pugixml, and the package's relationship parts lead from one part to the next. readXlsx turns
 * the workbook into an XlsxBook. It reads shared strings first, then styles from fonts and number
 * formats, then each sheet's view, columns, rows, cells and hyperlinks in the workbook's order.
 * readXlsxPivotTables follows each sheet's pivot table relationships and checks content types and
 * cache ids along the way. It must read a table's cache before its definition, because the
 * definition's indexes are checked against the cache's shared items. Any malformed or missing
 * piece is thrown as std::runtime_error.
 */
#include "XlsxReader.h"

#include <algorithm>
#include <stdexcept>

#include <QDir>
#include <QFile>

#include <pugixml.hpp>
#include <zip.h>

#include "platform/excel/R1C1Formula.h"

using namespace Qt::StringLiterals;

namespace test {

namespace {

QString text(const char* value)
{
    // pugixml gives an empty string for a missing attribute or text, so absent values come back as
    // an empty QString rather than a null pointer.
    return QString::fromUtf8(value);
}

// A number attribute read with "." as the decimal mark whatever the C locale says (pugixml's own
// reading follows it).
double number(const pugi::xml_attribute& attribute)
{
    return QString::fromUtf8(attribute.value()).toDouble();
}

bool isHexDigit(QChar c)
{
    // Only ASCII digits and letters count; other Unicode digits are refused.
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

// Strings keep control characters as "_xHHHH_", with exactly four hexadecimal digits: a reader takes
// no sign, blank or "0x" among them.
QString unescape(QString value)
{
    // The search goes on from at + 1, past the character just put in, so a decoded underscore
    // never starts a new escape: "_x005F_x0041_" becomes "_x0041_" and stays that way.
    for (qsizetype at = value.indexOf(u"_x"_s); at >= 0; at = value.indexOf(u"_x"_s, at + 1)) {
        // An escape needs seven characters, "_x", four digits and a closing "_"; a shorter tail or
        // a missing underscore such as "_x41_" is kept as text.
        if (at + 7 > value.size() || value[at + 6] != u'_')
            continue;
        const QStringView digits = QStringView(value).sliced(at + 2, 4);
        // Four hexadecimal digits always parse and fit one UTF-16 unit, so "_x000D_" becomes a
        // carriage return.
        if (std::all_of(digits.begin(), digits.end(), isHexDigit))
            value.replace(at, 7, QChar(char16_t(digits.toUInt(nullptr, 16))));
    }
    return value;
}

class Archive
{
public:
    // The file name goes through the local 8-bit encoding for libzip, and libzip's error code is
    // dropped; any failure to open becomes one exception.
    explicit Archive(const QString& fileName)
    {
        int error = 0;
        m_zip = zip_open(QFile::encodeName(fileName).constData(), ZIP_RDONLY, &error);
        if (!m_zip)
            throw std::runtime_error("not a zip archive");
    }
    // Copying is deleted, so exactly one Archive closes each handle.
    ~Archive() { zip_close(m_zip); }
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    // libzip answers -1 for a name it cannot find; the name must match the entry exactly.
    bool has(const char* name) const { return zip_name_locate(m_zip, name, 0) >= 0; }

    // The stat gives the uncompressed size, so the buffer is sized once and a single read must
    // fill it; a short read throws.
    QByteArray bytes(const QString& name) const
    {
        const QByteArray entry = name.toUtf8();
        zip_stat_t stat;
        if (zip_stat(m_zip, entry.constData(), 0, &stat) != 0)
            throw std::runtime_error("missing entry " + entry.toStdString());
        QByteArray bytes(static_cast<qsizetype>(stat.size), Qt::Uninitialized);
        zip_file_t* file = zip_fopen(m_zip, entry.constData(), 0);
        if (!file || zip_fread(file, bytes.data(), stat.size) != static_cast<zip_int64_t>(stat.size))
            throw std::runtime_error("cannot read " + entry.toStdString());
        zip_fclose(file);
        return bytes;
    }

    pugi::xml_document xml(const QString& name) const
    {
        const QByteArray bytes = this->bytes(name);
        const QByteArray entry = name.toUtf8();
        pugi::xml_document document;
        // A text of blanks alone is a cell's whole text, not the layout between elements.
        if (!document.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()),
                                  pugi::parse_default | pugi::parse_ws_pcdata_single))
            throw std::runtime_error("bad xml in " + entry.toStdString());
        return document;
    }

private:
    // Owned handle, opened read-only by the constructor and closed by the destructor.
    zip_t* m_zip = nullptr;
};

[[noreturn]] void fail(const QString& what)
{
    throw std::runtime_error(what.toStdString());
}

// A target starting with "/" is taken from the package root; any other is relative to the source
// part's folder. For example, "xl/pivotTables/pivotTable1.xml" with
// "../pivotCache/pivotCacheDefinition1.xml" resolves to "xl/pivotCache/pivotCacheDefinition1.xml".
QString resolved(const QString& part, const QString& target)
{
    if (target.startsWith(u'/'))
        return target.mid(1);
    return QDir::cleanPath(part.section(u'/', 0, -2) + u'/' + target);
}

// "xl/worksheets/sheet1.xml" maps to "xl/worksheets/_rels/sheet1.xml.rels".
QString relationshipsPart(const QString& part)
{
    return part.section(u'/', 0, -2) + u"/_rels/"_s + part.section(u'/', -1) + u".rels"_s;
}

// The relationships of a part: Id -> (type, part it leads to).
std::map<QString, std::pair<QString, QString>> relationshipsOf(const Archive& archive, const QString& part)
{
    std::map<QString, std::pair<QString, QString>> result;
    // An empty part stands for the package itself, whose relationships sit at the root.
    const QString rels = part.isEmpty() ? u"_rels/.rels"_s : relationshipsPart(part);
    // A part without a relationships part simply has none; that is not an error.
    if (!archive.has(rels.toUtf8().constData()))
        return result;
    const pugi::xml_document document = archive.xml(rels);
    for (const pugi::xml_node r : document.child("Relationships").children("Relationship")) {
        // Targets are stored resolved to package paths. A repeated Id keeps the last one.
        result[text(r.attribute("Id").value())] = {text(r.attribute("Type").value()),
                                                   resolved(part, text(r.attribute("Target").value()))};
    }
    return result;
}

// The one part that a part leads to by a relationship of the given type.
QString relatedPart(const Archive& archive, const QString& part, const QString& type)
{
    // Only the last segment of the relationship type is compared, so any namespace before it
    // matches. Exactly one match is required: none and two both fail.
    QString found;
    for (const auto& [id, relation] : relationshipsOf(archive, part)) {
        if (relation.first.endsWith(u'/' + type)) {
            if (!found.isEmpty())
                fail(part + u" leads to two "_s + type);
            found = relation.second;
        }
    }
    if (found.isEmpty())
        fail(part + u" leads to no "_s + type);
    return found;
}

// Only an Override entry for "/part" counts. A part covered only by a Default extension entry
// reads an empty content type and fails.
void checkContentType(const pugi::xml_document& types, const QString& part, const QString& kind)
{
    const pugi::xml_node override =
        types.child("Types").find_child_by_attribute("Override", "PartName", ('/' + part).toUtf8().constData());
    if (!text(override.attribute("ContentType").value()).endsWith(u".spreadsheetml."_s + kind + u"+xml"_s))
        fail(part + u" has no content type "_s + kind);
}

// The element name decides: "m" is a missing value and gives empty, "s" is a string and is
// unescaped, and any other kind keeps its raw "v" attribute.
QString itemText(const pugi::xml_node item)
{
    if (QByteArrayView(item.name()) == "m")
        return {};
    const QString value = text(item.attribute("v").value());
    return QByteArrayView(item.name()) == "s" ? unescape(value) : value;
}

// Field names and shared items are filled in parallel, one entry per cacheField. Each record is
// then turned into plain values: an "x" element indexes its own field's shared items, and any
// other element carries the value inline. For example, if field 0 shares {"АО Василёк", "ООО
// Ромашка"}, a leading <x v="1"/> reads as "ООО Ромашка".
void readPivotCache(const Archive& archive, const QString& definitionPart, const pugi::xml_document& types,
                    XlsxPivotTable& table)
{
    checkContentType(types, definitionPart, u"pivotCacheDefinition"_s);
    const pugi::xml_document definition = archive.xml(definitionPart);
    const pugi::xml_node root = definition.child("pivotCacheDefinition");
    const pugi::xml_node source = root.child("cacheSource").child("worksheetSource");
    table.sourceSheet = text(source.attribute("sheet").value());
    table.sourceRef = text(source.attribute("ref").value());
    for (const pugi::xml_node field : root.child("cacheFields").children("cacheField")) {
        table.cacheFieldNames.push_back(text(field.attribute("name").value()));
        std::vector<QString> items;
        for (const pugi::xml_node item : field.child("sharedItems").children())
            items.push_back(itemText(item));
        table.sharedItems.push_back(std::move(items));
    }

    const auto relations = relationshipsOf(archive, definitionPart);
    // pugixml does no namespace processing, so the attribute is looked up by its qualified name
    // "r:id".
    const auto records = relations.find(text(root.attribute("r:id").value()));
    if (records == relations.end() || !records->second.first.endsWith(u"/pivotCacheRecords"_s))
        fail(definitionPart + u" names no records part"_s);
    checkContentType(types, records->second.second, u"pivotCacheRecords"_s);
    const pugi::xml_document recordsDocument = archive.xml(records->second.second);
    for (const pugi::xml_node r : recordsDocument.child("pivotCacheRecords").children("r")) {
        std::vector<QString> values;
        for (const pugi::xml_node value : r.children()) {
            // The value's position in the record is its field's index.
            const std::size_t field = values.size();
            if (field >= table.sharedItems.size())
                fail(u"a record with more values than the cache has fields"_s);
            if (QByteArrayView(value.name()) == "x") {
                // A missing "v" reads as 0, the first shared item.
                const std::size_t index = value.attribute("v").as_uint();
                if (index >= table.sharedItems[field].size())
                    fail(u"a record's index outside its shared items"_s);
                values.push_back(table.sharedItems[field][index]);
            } else {
                values.push_back(itemText(value));
            }
        }
        if (values.size() != table.sharedItems.size())
            fail(u"a record with fewer values than the cache has fields"_s);
        table.records.push_back(std::move(values));
    }
}

// This needs table.sharedItems already filled by readPivotCache, since each field's items are
// checked against it.
void readPivotDefinition(const pugi::xml_node root, XlsxPivotTable& table)
{
    table.name = text(root.attribute("name").value());
    table.dataCaption = text(root.attribute("dataCaption").value());
    table.rowHeaderCaption = text(root.attribute("rowHeaderCaption").value());
    table.grandTotalCaption = text(root.attribute("grandTotalCaption").value());
    table.location = text(root.child("location").attribute("ref").value());
    for (const pugi::xml_node field : root.child("pivotFields").children("pivotField")) {
        XlsxPivotField read;
        read.axis = text(field.attribute("axis").value());
        read.sortType = text(field.attribute("sortType").value());
        read.dataField = field.attribute("dataField").as_bool();
        const std::size_t index = table.fields.size();
        for (const pugi::xml_node item : field.child("items").children("item")) {
            // Items with a "t" attribute, such as a subtotal item, are not members and are
            // skipped.
            if (item.attribute("t"))
                continue;
            read.items.push_back(item.attribute("x").as_int());
            if (index >= table.sharedItems.size() || std::size_t(read.items.back()) >= table.sharedItems[index].size())
                fail(u"a pivot field's item outside its shared items"_s);
        }
        table.fields.push_back(std::move(read));
    }
    for (const pugi::xml_node field : root.child("rowFields").children("field"))
        table.rowFields.push_back(field.attribute("x").as_int());
    for (const pugi::xml_node field : root.child("colFields").children("field"))
        table.columnFields.push_back(field.attribute("x").as_int());
    // Row items are compressed: "r" says how many leading members repeat from the previous row
    // item, and the "x" children add the rest. For example, previous {0, 2} with r="1" and <x
    // v="3"/> gives {0, 3}. A grand total row is stored empty and leaves previous as it was.
    std::vector<int> previous;
    for (const pugi::xml_node i : root.child("rowItems").children("i")) {
        if (text(i.attribute("t").value()) == u"grand"_s) {
            table.rowItems.emplace_back();
            continue;
        }
        std::vector<int> members(previous.begin(), previous.begin() + i.attribute("r").as_int());
        for (const pugi::xml_node x : i.children("x")) {
            const std::size_t level = members.size();
            if (level >= table.rowFields.size())
                fail(u"a row item deeper than the row fields"_s);
            const int place = x.attribute("v").as_int();
            // A member is checked against the items of the field that its level's row field names.
            // If the row field names no field, at() throws std::out_of_range.
            if (std::size_t(place) >= table.fields.at(std::size_t(table.rowFields[level])).items.size())
                fail(u"a row item outside its field's items"_s);
            members.push_back(place);
        }
        previous = members;
        table.rowItems.push_back(std::move(members));
    }
    // Column items are only counted, not decoded.
    for (const pugi::xml_node i : root.child("colItems").children("i")) {
        static_cast<void>(i);
        ++table.columnItems;
    }
    // Only the first data field is read; "fld" reads as -1 when it is absent.
    const pugi::xml_node data = root.child("dataFields").child("dataField");
    table.dataFieldName = text(data.attribute("name").value());
    table.dataFieldIndex = data.attribute("fld").as_int(-1);
    table.dataFieldSubtotal = text(data.attribute("subtotal").value());
}

} // namespace

// cacheParts maps each cacheId the workbook lists to its definition part. Tables are then gathered
// per sheet in workbook order, and within a sheet in std::map order of relationship Ids, so
// "rId10" comes before "rId2".
std::vector<XlsxPivotTable> readXlsxPivotTables(const QString& fileName)
{
    const Archive archive(fileName);
    const pugi::xml_document types = archive.xml(u"[Content_Types].xml"_s);
    const pugi::xml_document workbook = archive.xml(u"xl/workbook.xml"_s);
    const auto workbookRelations = relationshipsOf(archive, u"xl/workbook.xml"_s);
    std::map<int, QString> cacheParts;
    for (const pugi::xml_node cache : workbook.child("workbook").child("pivotCaches").children("pivotCache")) {
        const auto relation = workbookRelations.find(text(cache.attribute("r:id").value()));
        if (relation == workbookRelations.end() || !relation->second.first.endsWith(u"/pivotCacheDefinition"_s))
            fail(u"the workbook lists a pivot cache without its part"_s);
        cacheParts[cache.attribute("cacheId").as_int()] = relation->second.second;
    }

    std::vector<XlsxPivotTable> tables;
    for (const pugi::xml_node sheet : workbook.child("workbook").child("sheets").children("sheet")) {
        // at() throws std::out_of_range for a sheet whose r:id the workbook relationships lack.
        const QString sheetPart = workbookRelations.at(text(sheet.attribute("r:id").value())).second;
        for (const auto& [id, relation] : relationshipsOf(archive, sheetPart)) {
            if (!relation.first.endsWith(u"/pivotTable"_s))
                continue;
            XlsxPivotTable table;
            table.sheet = text(sheet.attribute("name").value());
            checkContentType(types, relation.second, u"pivotTable"_s);
            const pugi::xml_document definition = archive.xml(relation.second);
            const pugi::xml_node root = definition.child("pivotTableDefinition");
            const QString cachePart = relatedPart(archive, relation.second, u"pivotCacheDefinition"_s);
            const auto listed = cacheParts.find(root.attribute("cacheId").as_int());
            // The cache a table reaches through its own relationship must be the same part the
            // workbook lists under the table's cacheId.
            if (listed == cacheParts.end() || listed->second != cachePart)
                fail(u"the table's cacheId is not its cache's in the workbook"_s);
            readPivotCache(archive, cachePart, types, table);
            readPivotDefinition(root, table);
            tables.push_back(std::move(table));
        }
    }
    return tables;
}

// Linear search; the first sheet with that name wins, and a missing name throws.
const XlsxSheet& XlsxBook::sheet(const QString& name) const
{
    for (const XlsxSheet& s : sheets) {
        if (s.name == name)
            return s;
    }
    throw std::runtime_error("no sheet " + name.toStdString());
}

const XlsxStyle& XlsxBook::styleOf(const XlsxSheet& s, const QString& cell) const
{
    // A cell without "s" was read with style 0. Both a missing cell and an out-of-range style
    // throw std::out_of_range.
    return styles.at(static_cast<size_t>(s.cells.at(cell).style));
}

// Builds a grid for rows first..last and columns 1..columns. Keys are column letters plus the row
// number, such as "A2", matching what readXlsx stores. Absent cells give an empty QString.
std::vector<std::vector<QString>> cellTexts(const XlsxSheet& sheet, int first, int last, int columns)
{
    std::vector<std::vector<QString>> result;
    for (int row = first; row <= last; ++row) {
        std::vector<QString> values;
        for (int column = 1; column <= columns; ++column) {
            const auto cell = sheet.cells.find(platform::excel::columnLetters(column) + QString::number(row));
            values.push_back(cell == sheet.cells.end() ? QString() : cell->second.text);
        }
        result.push_back(std::move(values));
    }
    return result;
}

QByteArray readXlsxPart(const QString& fileName, const QString& part)
{
    const Archive archive(fileName);
    // A missing part gives an empty array, but a file that is not a zip still throws.
    return archive.has(part.toUtf8().constData()) ? archive.bytes(part) : QByteArray();
}

XlsxBook readXlsx(const QString& fileName)
{
    const Archive archive(fileName);
    XlsxBook book;

    // Rich-text runs are joined by collecting every "t" below the item, and the joined text is
    // unescaped afterwards.
    std::vector<QString> shared;
    book.hasSharedStrings = archive.has("xl/sharedStrings.xml");
    if (book.hasSharedStrings) {
        const pugi::xml_document strings = archive.xml(u"xl/sharedStrings.xml"_s);
        for (const pugi::xml_node si : strings.child("sst").children("si")) {
            QString value;
            for (const pugi::xpath_node t : si.select_nodes(".//t"))
                value += text(t.node().text().get());
            shared.push_back(unescape(value));
        }
    }

    const pugi::xml_document styles = archive.xml(u"xl/styles.xml"_s);
    const pugi::xml_node styleSheet = styles.child("styleSheet");
    // Only built-in formats 0 and 49 are named. Another built-in id stays its number, so numFmtId
    // 14 reads as "14".
    std::map<int, QString> numberFormats = {{0, u"General"_s}, {49, u"@"_s}};
    for (const pugi::xml_node format : styleSheet.child("numFmts").children("numFmt"))
        numberFormats[format.attribute("numFmtId").as_int()] = text(format.attribute("formatCode").value());
    std::vector<std::pair<bool, bool>> fonts;
    // Bold and underline are taken from whether the font has a "b" or "u" child at all.
    for (const pugi::xml_node font : styleSheet.child("fonts").children("font"))
        fonts.emplace_back(bool(font.child("b")), bool(font.child("u")));
    for (const pugi::xml_node xf : styleSheet.child("cellXfs").children("xf")) {
        XlsxStyle style;
        // A fontId past the fonts read throws std::out_of_range.
        const auto font = fonts.at(xf.attribute("fontId").as_uint());
        style.bold = font.first;
        style.underline = font.second;
        const pugi::xml_node alignment = xf.child("alignment");
        style.horizontal = text(alignment.attribute("horizontal").value());
        style.vertical = text(alignment.attribute("vertical").value());
        style.wrap = alignment.attribute("wrapText").as_bool();
        const int id = xf.attribute("numFmtId").as_int();
        style.numberFormat = numberFormats.count(id) ? numberFormats[id] : QString::number(id);
        book.styles.push_back(style);
    }

    const pugi::xml_document workbook = archive.xml(u"xl/workbook.xml"_s);
    // A missing activeTab reads as 0, the first sheet.
    book.activeTab =
        workbook.child("workbook").child("bookViews").child("workbookView").attribute("activeTab").as_int();
    const pugi::xml_document relations = archive.xml(u"xl/_rels/workbook.xml.rels"_s);
    for (const pugi::xml_node sheetNode : workbook.child("workbook").child("sheets").children("sheet")) {
        XlsxSheet sheet;
        sheet.name = text(sheetNode.attribute("name").value());
        const char* id = sheetNode.attribute("r:id").value();
        // An unknown id finds an empty node. The path then becomes "xl/", and reading it throws as
        // a missing entry.
        const pugi::xml_node relation = relations.child("Relationships").find_child_by_attribute("Id", id);
        const QString path = u"xl/"_s + text(relation.attribute("Target").value());
        const pugi::xml_document data = archive.xml(path);
        const pugi::xml_node worksheet = data.child("worksheet");

        const pugi::xml_node view = worksheet.child("sheetViews").child("sheetView");
        sheet.tabSelected = view.attribute("tabSelected").as_bool();
        const pugi::xml_node pane = view.child("pane");
        // Only frozen panes are recorded; other pane states leave the frozen fields untouched.
        if (pane && text(pane.attribute("state").value()) == u"frozen"_s) {
            sheet.paneTopLeft = text(pane.attribute("topLeftCell").value());
            sheet.frozenRows = pane.attribute("ySplit").as_int();
            sheet.frozenColumns = pane.attribute("xSplit").as_int();
        }
        for (const pugi::xml_node col : worksheet.child("cols").children("col")) {
            // One col element covers columns min..max, and each gets the width. A style is kept
            // only where the element has one.
            for (int c = col.attribute("min").as_int(); c <= col.attribute("max").as_int(); ++c) {
                sheet.columnWidths[c] = number(col.attribute("width"));
                if (col.attribute("style"))
                    sheet.columnStyles[c] = col.attribute("style").as_int();
            }
        }
        for (const pugi::xml_node row : worksheet.child("sheetData").children("row")) {
            XlsxRow rowInfo;
            // Height and style are kept only when the row marks them custom; otherwise the XlsxRow
            // defaults stay.
            if (row.attribute("customHeight").as_bool())
                rowInfo.height = number(row.attribute("ht"));
            if (row.attribute("customFormat").as_bool())
                rowInfo.style = row.attribute("s").as_int();
            // Rows are keyed by their "r" attribute, so a row without it lands at 0.
            sheet.rows[row.attribute("r").as_int()] = rowInfo;
            for (const pugi::xml_node c : row.children("c")) {
                XlsxCell cell;
                cell.type = text(c.attribute("t").value());
                cell.style = c.attribute("s").as_int();
                cell.formula = text(c.child("f").text().get());
                // A shared-string cell indexes the table read above, and a bad index throws. An
                // inline string reads its single "t". Every other type keeps the raw "v" text.
                if (cell.type == u"s"_s)
                    cell.text = shared.at(c.child("v").text().as_uint());
                else if (cell.type == u"inlineStr"_s)
                    cell.text = unescape(text(c.child("is").child("t").text().get()));
                else
                    cell.text = text(c.child("v").text().get());
                sheet.cells[text(c.attribute("r").value())] = cell;
            }
        }
        // Same layout as relationshipsPart, e.g. "xl/worksheets/_rels/sheet1.xml.rels".
        const QString relationsPath = path.section(u'/', 0, -2) + u"/_rels/"_s + path.section(u'/', -1) + u".rels"_s;
        std::map<QString, QString> targets;
        if (archive.has(relationsPath.toUtf8().constData())) {
            const pugi::xml_document links = archive.xml(relationsPath);
            for (const pugi::xml_node r : links.child("Relationships").children("Relationship"))
                targets[text(r.attribute("Id").value())] = text(r.attribute("Target").value());
        }
        for (const pugi::xml_node link : worksheet.child("hyperlinks").children("hyperlink"))
            sheet.hyperlinks[text(link.attribute("ref").value())] = targets[text(link.attribute("r:id").value())];
        book.sheets.push_back(std::move(sheet));
    }
    return book;
}

} // namespace test
