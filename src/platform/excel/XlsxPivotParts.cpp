/*
 * Writes the package parts of each pivot table into files of the temporary folder, along with the
 * changes they need in the workbook, its relationships and content types. The constructor makes
 * one TableWriter per sheet that has a pivot table and opens that table's records file straight
 * away. While the renderer writes the sheets, sourceRows feeds each source row to the writers that
 * use that sheet, and they stream cache records out in row order. finish then closes the records
 * and writes the cache definition, the table and their relationship parts. It returns the list of
 * part files and the workbook rewrites, all numbered by the table's place among the tables.
 */
#include "XlsxPivotParts.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <vector>

#include <QDir>
#include <QFile>
#include <QSet>

#include "CellText.h"
#include "ExcelError.h"
#include "PivotLayout.h"
#include "PivotTableSpec.h"
#include "R1C1Formula.h"
#include "SheetLinks.h"
#include "SheetRow.h"
#include "Sheets.h"
#include "Workbook.h"
#include "Worksheet.h"
#include "XlsxWriteFailure.h"
#include "XmlAttribute.h"
#include "base/WholeWrite.h"

using namespace Qt::StringLiterals;

namespace platform::excel {

namespace {

// Every part, including the one-relationship parts, starts with this declaration; PartFile writes
// it before anything else.
constexpr char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr char kMain[] = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr char kRelationshipsNs[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr char kPackageRelationshipsNs[] = "http://schemas.openxmlformats.org/package/2006/relationships";
// Only a prefix: finish appends the "pivotCacheDefinition+xml", "pivotCacheRecords+xml" or
// "pivotTable+xml" suffix to it.
constexpr char kContentType[] = "application/vnd.openxmlformats-officedocument.spreadsheetml.";
// Buffered text goes to disk once it reaches 256 KiB, so a large records part never sits whole in
// memory.
constexpr qint64 kFlushAt = 256 * 1024;
// The version of the pivot table that the automation's pivot caches create (Excel 2010).
constexpr char kVersion[] = "4";

// A short helper for writing counts and indices as decimal text.
QByteArray number(qsizetype value)
{
    return QByteArray::number(value);
}

// One part written into a file through a buffer.
class PartFile final
{
public:
    // Opens and truncates the file at once, so a file that cannot be written fails before any text
    // is made for it.
    explicit PartFile(const QString& fileName)
        : m_file(fileName)
    {
        // errno is cleared first so that the raised failure reports this open's error and not an
        // older one.
        errno = 0;
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            XlsxWriteFailure::raise(m_file, errno);
        // The extra 4096 bytes leave room for the last append before a flush, so the buffer does
        // not grow past its reserve.
        m_buffer.reserve(kFlushAt + 4096);
        m_buffer += kDeclaration;
    }

    // Appends to the buffer and writes it out once it holds at least kFlushAt bytes; a write
    // failure raises from inside the append.
    PartFile& operator<<(const QByteArray& text)
    {
        m_buffer += text;
        if (m_buffer.size() >= kFlushAt)
            flush();
        return *this;
    }
    PartFile& operator<<(const char* text) { return *this << QByteArray(text); }

    // Must be called for the part to be complete: the buffered tail is written, then
    // WholeWrite::flush is called, and only then is the file closed.
    void close()
    {
        flush();
        errno = 0;
        if (!core::WholeWrite::flush(m_file))
            XlsxWriteFailure::raise(m_file, errno);
        m_file.close();
    }

private:
    void flush()
    {
        errno = 0;
        if (!core::WholeWrite::write(m_file, m_buffer.constData(), m_buffer.size()))
            XlsxWriteFailure::raise(m_file, errno);
        m_buffer.clear();
    }

    QFile m_file;
    QByteArray m_buffer;
};

// Makes a whole relationships part with one relationship, rId1; the cache definition points to its
// records through that id (r:id="rId1").
QByteArray relationships(const char* type, const QString& target)
{
    return QByteArray(kDeclaration) + "<Relationships xmlns=\"" + kPackageRelationshipsNs
           + "\"><Relationship Id=\"rId1\" Type=\"" + kRelationshipsNs + '/' + type + "\" Target=\""
           + xmlAttribute(target.toUtf8()) + "\"/></Relationships>";
}

// Writes a small part in one go; a failure to open, write or flush raises with the errno of the
// step that failed.
void writeFile(const QString& fileName, const QByteArray& bytes)
{
    QFile file(fileName);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || !core::WholeWrite::write(file, bytes.constData(), bytes.size()) || !core::WholeWrite::flush(file))
        XlsxWriteFailure::raise(file, errno);
}

// The cache's field names: the source's headers cut to the length a field name may have (never
// between the halves of a surrogate pair), each once (a repeated name gets a number, as the
// application numbers it).
QStringList fieldNames(const QStringList& headers)
{
    QStringList names;
    QSet<QString> taken;
    for (const QString& header : headers) {
        QString name = header;
        if (name.size() > XlsxPivotParts::kMaxFieldNameLength) {
            const qsizetype cut = XlsxPivotParts::kMaxFieldNameLength;
            // For example, a 300-character header is cut to 255 characters, or to 254 when its
            // 255th character is a high surrogate, so the pair stays whole.
            name.truncate(name[cut - 1].isHighSurrogate() ? cut - 1 : cut);
        }
        QString unique = name;
        // Names are compared case-folded, so "Name" and "name" collide and the second becomes
        // "name2". The name is cut to 251 characters before the number is added, which keeps names
        // with up to four-digit numbers within the limit.
        for (int n = 2; taken.contains(unique.toCaseFolded()); ++n)
            unique = name.left(XlsxPivotParts::kMaxFieldNameLength - 4) + QString::number(n);
        taken.insert(unique.toCaseFolded());
        names.append(unique);
    }
    return names;
}

// What the values of a field not on an axis hold, for its cache field's description.
struct ValueKinds
{
    bool blank = false;
    bool text = false;
    bool longText = false;

    // An empty value only marks the field as having blanks; any other value marks it as text, and
    // as long text when it is over 255 characters.
    void add(const QString& value)
    {
        if (value.isEmpty()) {
            blank = true;
            return;
        }
        text = true;
        longText = longText || value.size() > XlsxPivotParts::kMaxFieldNameLength;
    }

    QByteArray attributes() const
    {
        QByteArray result;
        // A field that has no text at all (only blanks, or no values) is described as holding
        // neither strings nor non-dates.
        if (!text)
            result += " containsNonDate=\"0\" containsString=\"0\"";
        if (blank)
            result += " containsBlank=\"1\"";
        if (longText)
            result += " longText=\"1\"";
        return result;
    }
};

} // namespace

// The parts of one pivot table.
class XlsxPivotParts::TableWriter final
{
public:
    // m_axisOf maps each 0-based source column to its axis. Row fields get their index among the
    // row fields, and the column field gets the index just after them. For example, with two row
    // fields on columns 3 and 1 and the column field on column 5, the map is {1, -1, 0, -1, 2}.
    TableWriter(const Worksheet& source, const PivotTableSpec& spec, const PivotLayout& layout,
                const XlsxPivotParts::TextEncoding& encoding)
        : m_source(source)
        , m_spec(spec)
        , m_encoding(encoding)
        , m_layout(layout)
        , m_axisOf(std::size_t(m_layout.headers().size()), -1)
        , m_kinds(std::size_t(m_layout.headers().size()))
    {
        for (std::size_t i = 0; i < m_layout.rowFields().size(); ++i)
            m_axisOf[std::size_t(m_layout.rowFields()[i].column - 1)] = int(i);
        m_axisOf[std::size_t(m_layout.columnField().column - 1)] = int(m_layout.rowFields().size());
    }

    // An empty text is written as a missing item (<m/>); any other text becomes a string item in
    // the renderer's encoding, escaped as an attribute.
    QByteArray value(const QString& text) const
    {
        return text.isEmpty() ? QByteArray("<m/>") : QByteArray("<s v=\"" + xmlAttribute(m_encoding(text)) + "\"/>");
    }

    // Undoes the numbering in m_axisOf: an index below the row field count is a row field, and any
    // other index is the column field.
    const PivotLayout::Field& axis(int index) const
    {
        return std::size_t(index) < m_layout.rowFields().size() ? m_layout.rowFields()[std::size_t(index)]
                                                                : m_layout.columnField();
    }

    // sourceRows compares this reference's address with the sheet being written to decide which
    // writers to feed.
    const Worksheet& source() const { return m_source; }

    // The records part is written while the source's rows go by, in row order: the rows the
    // renderer writes anyway, so that the source is read once for the save.
    void startRecords(const QString& fileName)
    {
        // The record count comes from the layout before any row is read, so the count attribute
        // can go out first.
        m_records = std::make_unique<PartFile>(fileName);
        *m_records << "<pivotCacheRecords xmlns=\"" << kMain << "\" xmlns:r=\"" << kRelationshipsNs << "\" count=\""
                   << number(m_layout.recordCount()) << "\">";
    }

    void addRow(int row, const SheetRow& data)
    {
        // Row 1 of the source holds the headers, so sheet row 2 is record 0. For example, row 5 is
        // record 3. If m_nextRecord is 1 at that point, records 1 and 2 are written blank first.
        const int record = row - 2;
        // Rows before the records, rows past the layout's record count and rows already passed are
        // ignored.
        if (record < m_nextRecord || record >= m_layout.recordCount())
            return;
        // Rows that hold nothing are not met: their records are blank.
        while (m_nextRecord < record)
            writeRecord(m_nextRecord++, nullptr);
        writeRecord(m_nextRecord++, &data);
    }

    void finishRecords()
    {
        // Records after the last row that was met are written blank, so the part holds exactly
        // recordCount records.
        while (m_nextRecord < m_layout.recordCount())
            writeRecord(m_nextRecord++, nullptr);
        *m_records << "</pivotCacheRecords>";
        m_records->close();
        m_records.reset();
    }

    void writeDefinition(const QString& fileName)
    {
        PartFile part(fileName);
        // The source range runs from A1 to the last source column and row. A source with no rows
        // still gives a range ending at row 1.
        const QString range =
            u"A1:"_s + columnLetters(m_spec.sourceColumns) + QString::number(std::max(m_spec.sourceRows, 1));
        part << "<pivotCacheDefinition xmlns=\"" << kMain << "\" xmlns:r=\"" << kRelationshipsNs
             << "\" r:id=\"rId1\" createdVersion=\"" << kVersion << "\" refreshedVersion=\"" << kVersion
             << "\" minRefreshableVersion=\"3\" recordCount=\"" << number(m_layout.recordCount()) << "\">"
             << "<cacheSource type=\"worksheet\"><worksheetSource ref=\"" << range.toUtf8() << "\" sheet=\""
             << xmlAttribute(m_encoding(m_spec.sourceSheet)) << "\"/></cacheSource>";
        // Names are in header order, so index i is also the source column's index in m_axisOf and
        // m_kinds.
        const QStringList names = fieldNames(m_layout.headers());
        part << "<cacheFields count=\"" << number(names.size()) << "\">";
        for (qsizetype i = 0; i < names.size(); ++i) {
            part << "<cacheField name=\"" << xmlAttribute(m_encoding(names[i])) << "\" numFmtId=\"0\">";
            const int axisIndex = m_axisOf[std::size_t(i)];
            if (axisIndex < 0) {
                // A field that is not on an axis lists no items. Its description comes from what
                // writeRecord gathered, which is why the records must be finished before this part
                // is written.
                part << "<sharedItems" << m_kinds[std::size_t(i)].attributes() << "/></cacheField>";
                continue;
            }
            ValueKinds kinds;
            const std::vector<QString>& items = axis(axisIndex).items;
            for (const QString& item : items)
                kinds.add(item);
            // An axis field lists all of its items, and records point to them by index.
            part << "<sharedItems" << kinds.attributes() << " count=\"" << number(qsizetype(items.size())) << "\">";
            for (const QString& item : items)
                part << value(item);
            part << "</sharedItems></cacheField>";
        }
        part << "</cacheFields></pivotCacheDefinition>";
        part.close();
    }

    void writeTable(const QString& fileName, int cacheId)
    {
        const std::vector<PivotLayout::Row>& rows = m_layout.rows();
        const std::size_t columnItems = m_layout.columnField().items.size();
        // The table spans a label column, one column per column item and a grand total column. Its
        // rows are two header rows plus one per layout row. For example, 3 column items and 5 rows
        // give A1:E7.
        const QString location = u"A1:"_s + columnLetters(int(columnItems) + 2) + QString::number(rows.size() + 2);
        // countColumn is 1-based; pivot field indices are 0-based.
        const int countField = m_layout.countColumn() - 1;

        PartFile part(fileName);
        part << "<pivotTableDefinition xmlns=\"" << kMain << "\" name=\"" << xmlAttribute(m_encoding(m_spec.name))
             << "\" cacheId=\"" << number(cacheId)
             << "\" applyNumberFormats=\"0\" applyBorderFormats=\"0\" applyFontFormats=\"0\""
                " applyPatternFormats=\"0\" applyAlignmentFormats=\"0\" applyWidthHeightFormats=\"1\""
                " dataCaption=\"Значения\" updatedVersion=\""
             << kVersion << "\" minRefreshableVersion=\"3\" useAutoFormatting=\"1\" itemPrintTitles=\"1\""
             << " createdVersion=\"" << kVersion << "\" outline=\"1\" outlineData=\"1\" multipleFieldFilters=\"0\"";
        // The captions are written only when the spec gives them, leaving the application's
        // default otherwise.
        if (!m_spec.rowHeaderCaption.isEmpty())
            part << " rowHeaderCaption=\"" << xmlAttribute(m_encoding(m_spec.rowHeaderCaption)) << "\"";
        if (!m_spec.grandTotalCaption.isEmpty())
            part << " grandTotalCaption=\"" << xmlAttribute(m_encoding(m_spec.grandTotalCaption)) << "\"";
        part << "><location ref=\"" << location.toUtf8()
             << "\" firstHeaderRow=\"1\" firstDataRow=\"2\" firstDataCol=\"1\"/>";

        part << "<pivotFields count=\"" << number(m_layout.headers().size()) << "\">";
        // One pivotField per source column, in column order, so that a field's position is its
        // index in the cache.
        for (std::size_t i = 0; i < m_axisOf.size(); ++i) {
            part << "<pivotField";
            const int axisIndex = m_axisOf[i];
            const bool columnAxis = axisIndex == int(m_layout.rowFields().size());
            if (axisIndex >= 0)
                part << (columnAxis ? " axis=\"axisCol\"" : " axis=\"axisRow\"");
            if (int(i) == countField)
                part << " dataField=\"1\"";
            part << " showAll=\"0\"";
            if (columnAxis && m_spec.columnDescending)
                part << " sortType=\"descending\"";
            if (axisIndex < 0) {
                part << "/>";
                continue;
            }
            const std::vector<int>& shown = axis(axisIndex).shown;
            // The count includes the closing default (subtotal) item written after the shown ones.
            part << "><items count=\"" << number(qsizetype(shown.size()) + 1) << "\">";
            for (const int item : shown)
                part << "<item x=\"" << number(item) << "\"/>";
            part << "<item t=\"default\"/></items></pivotField>";
        }
        part << "</pivotFields>";

        part << "<rowFields count=\"" << number(qsizetype(m_layout.rowFields().size())) << "\">";
        for (const PivotLayout::Field& field : m_layout.rowFields())
            part << "<field x=\"" << number(field.column - 1) << "\"/>";
        part << "</rowFields><rowItems count=\"" << number(qsizetype(rows.size())) << "\">";
        for (const PivotLayout::Row& row : rows) {
            // A row with a negative item is the grand total row.
            if (row.item < 0) {
                part << "<i t=\"grand\"><x/></i>";
                continue;
            }
            // Rows below the first level carry their level in r, and their item is looked up in
            // the row field of that level.
            part << (row.level > 0 ? QByteArray("<i r=\"" + number(row.level) + "\">") : QByteArray("<i>"))
                 << item(m_layout.rowFields()[std::size_t(row.level)], row.item) << "</i>";
        }
        part << "</rowItems><colFields count=\"1\"><field x=\"" << number(m_layout.columnField().column - 1)
             << "\"/></colFields><colItems count=\"" << number(qsizetype(columnItems) + 1) << "\">";
        // Each column item is referred to by its position; position 0 is written as a bare <x/>,
        // since v defaults to 0.
        for (std::size_t at = 0; at < columnItems; ++at)
            part << "<i>" << (at > 0 ? QByteArray("<x v=\"" + number(qsizetype(at)) + "\"/>") : QByteArray("<x/>"))
                 << "</i>";
        part << "<i t=\"grand\"><x/></i></colItems>";

        // The only data field counts the values of the count column under the spec's caption.
        part << "<dataFields count=\"1\"><dataField name=\"" << xmlAttribute(m_encoding(m_spec.countCaption))
             << "\" fld=\"" << number(countField) << "\" subtotal=\"count\" baseField=\"0\" baseItem=\"0\"/>"
             << "</dataFields><pivotTableStyleInfo name=\"PivotStyleLight16\" showRowHeaders=\"1\""
                " showColHeaders=\"1\" showRowStripes=\"0\" showColStripes=\"0\" showLastColumn=\"1\"/>"
             << "</pivotTableDefinition>";
        part.close();
    }

private:
    // A row item: the place of the item among its field's items as shown.
    static QByteArray item(const PivotLayout::Field& field, int index)
    {
        // The result is the item's position in the field's shown order, not its index in the
        // cache's item list.
        const auto at = std::find(field.shown.begin(), field.shown.end(), index) - field.shown.begin();
        return at > 0 ? QByteArray("<x v=\"" + number(at) + "\"/>") : QByteArray("<x/>");
    }

    void writeRecord(int record, const SheetRow* data)
    {
        // Requires startRecords to have run and finishRecords not yet: m_records is dereferenced
        // directly.
        PartFile& part = *m_records;
        part << "<r>";
        const int columns = int(m_layout.headers().size());
        for (int column = 1; column <= columns; ++column) {
            if (const int axisIndex = m_axisOf[std::size_t(column - 1)]; axisIndex >= 0) {
                // Axis fields store the index of the record's item, as the layout gives it, among
                // the cache field's shared items.
                part << "<x v=\"" << number(m_layout.itemOf(record, std::size_t(axisIndex))) << "\"/>";
                continue;
            }
            // A missing row (null data) gives empty text, so every non-axis field of a blank
            // record counts as blank.
            const QString text = data ? CellText::shown(SheetRow::find(data->cells, column)) : QString();
            m_kinds[std::size_t(column - 1)].add(text);
            part << value(text);
        }
        part << "</r>";
    }

    const Worksheet& m_source;
    const PivotTableSpec& m_spec;
    const XlsxPivotParts::TextEncoding& m_encoding;
    const PivotLayout& m_layout;
    // Filled in the constructor from the layout's row and column fields.
    std::vector<int> m_axisOf; // per source column, its axis field or -1
    // One entry per source column, filled only for non-axis columns while records are written.
    std::vector<ValueKinds> m_kinds;
    std::unique_ptr<PartFile> m_records;
    int m_nextRecord = 0;
};

namespace {

// Inserts before the last occurrence of the closing tag and raises the application's error when
// the part has no such tag.
QByteArray insertedBefore(const QByteArray& part, const char* end, const QByteArray& inserted)
{
    const qsizetype at = part.lastIndexOf(end);
    if (at < 0)
        error::raise(error::kApplicationDefined, u"The package's part has no place for the pivot tables"_s);
    QByteArray result = part;
    result.insert(at, inserted);
    return result;
}

} // namespace

XlsxPivotParts::XlsxPivotParts(Workbook& workbook, const QString& tempFolder, TextEncoding encoding)
    : m_workbook(workbook)
    , m_folder(tempFolder)
    , m_encoding(std::move(encoding))
{
    // Sheets are numbered from 1; the same index later names the pivot sheet's relationships part.
    Sheets& sheets = m_workbook.Sheets();
    for (int index = 1; index <= sheets.Count(); ++index) {
        const Worksheet& target = sheets.Item(index);
        if (!target.pivotTable())
            continue;
        const PivotTableSpec& spec = *target.pivotTable();
        // The layout the sheet's cells were written from, computed once; the source is looked up
        // before anything is rendered, so that a table without one fails the save at once.
        const PivotLayout& layout = *target.pivotLayout();
        auto writer = std::make_unique<TableWriter>(sheets.Item(spec.sourceSheet), spec, layout, m_encoding);
        // n is the table's 1-based number among the pivot tables; finish numbers the tables by the
        // same order.
        const int n = int(m_tables.size()) + 1;
        writer->startRecords(addPart(u"xl/pivotCache/pivotCacheRecords"_s + QString::number(n) + u".xml"_s,
                                     u"pivotCacheRecords"_s + QString::number(n)));
        // The sheet index is kept for the relationships part of the sheet that shows the table.
        m_tables.push_back({index, std::move(writer)});
    }
}

XlsxPivotParts::~XlsxPivotParts() = default;

// The observer holds raw pointers to the writers, which stay valid only until finish clears
// m_tables.
XlsxSheetWriter::RowObserver XlsxPivotParts::sourceRows(const Worksheet& sheet)
{
    std::vector<TableWriter*> fed;
    for (const Table& table : m_tables) {
        if (&table.writer->source() == &sheet)
            fed.push_back(table.writer.get());
    }
    if (fed.empty())
        return {};
    return [fed](int row, const SheetRow& data) {
        for (TableWriter* writer : fed)
            writer->addRow(row, data);
    };
}

// Records which package part the file in the temporary folder becomes and returns that file's
// path.
QString XlsxPivotParts::addPart(const QString& part, const QString& file)
{
    const QString path = QDir(m_folder).filePath(file);
    m_additions.parts.emplace_back(part, path);
    return path;
}

const PackageAdditions& XlsxPivotParts::finish()
{
    // Tables are finished in construction order, so table n's parts and the cacheId written into
    // it match the entries built below.
    const int tables = int(m_tables.size());
    for (int n = 1; n <= tables; ++n)
        finishTable(n, m_tables[std::size_t(n - 1)]);
    // Freeing the writers here closes nothing further: each part was already closed in
    // finishTable.
    m_tables.clear();
    // With no pivot tables the workbook parts stay untouched, and only the part list, which is
    // empty, is returned.
    if (tables == 0)
        return m_additions;

    QByteArray caches = "<pivotCaches>";
    QByteArray workbookRelationships;
    QByteArray contentTypes;
    for (int n = 1; n <= tables; ++n) {
        // The id pairs the workbook's pivotCache entry with its relationship to definition n.
        const QByteArray id = "rIdPivotCache" + number(n);
        caches += "<pivotCache cacheId=\"" + number(n) + "\" r:id=\"" + id + "\"/>";
        workbookRelationships += "<Relationship Id=\"" + id + "\" Type=\"" + kRelationshipsNs
                                 + "/pivotCacheDefinition\" Target=\"pivotCache/pivotCacheDefinition" + number(n)
                                 + ".xml\"/>";
        contentTypes += "<Override PartName=\"/xl/pivotCache/pivotCacheDefinition" + number(n) + ".xml\" ContentType=\""
                        + kContentType + "pivotCacheDefinition+xml\"/>"
                        + "<Override PartName=\"/xl/pivotCache/pivotCacheRecords" + number(n) + ".xml\" ContentType=\""
                        + kContentType + "pivotCacheRecords+xml\"/>" + "<Override PartName=\"/xl/pivotTables/pivotTable"
                        + number(n) + ".xml\" ContentType=\"" + kContentType + "pivotTable+xml\"/>";
    }
    caches += "</pivotCaches>";
    // The workbook's pivot caches come last among what libxlsxwriter writes into it.
    m_additions.rewrites[u"xl/workbook.xml"_s] = [caches](const QByteArray& part) {
        return insertedBefore(part, "</workbook>", caches);
    };
    // Each rewrite captures its text by value, because it runs later, on the part's bytes, when
    // the package is rewritten.
    m_additions.rewrites[u"xl/_rels/workbook.xml.rels"_s] = [workbookRelationships](const QByteArray& part) {
        return insertedBefore(part, "</Relationships>", workbookRelationships);
    };
    m_additions.rewrites[u"[Content_Types].xml"_s] = [contentTypes](const QByteArray& part) {
        return insertedBefore(part, "</Types>", contentTypes);
    };
    return m_additions;
}

// Writes the records, the cache definition and its relationships, the table and its relationships,
// and the sheet's relationship to the table. The definition and table parts are each registered
// through addPart before they are written.
void XlsxPivotParts::finishTable(int number, Table& table)
{
    TableWriter& writer = *table.writer;
    const QString n = QString::number(number);
    // The records first: reading them told what the fields not on an axis hold.
    writer.finishRecords();
    writer.writeDefinition(
        addPart(u"xl/pivotCache/pivotCacheDefinition"_s + n + u".xml"_s, u"pivotCacheDefinition"_s + n));
    writeFile(addPart(u"xl/pivotCache/_rels/pivotCacheDefinition"_s + n + u".xml.rels"_s,
                      u"pivotCacheDefinition"_s + n + u".rels"_s),
              relationships("pivotCacheRecords", u"pivotCacheRecords"_s + n + u".xml"_s));
    writer.writeTable(addPart(u"xl/pivotTables/pivotTable"_s + n + u".xml"_s, u"pivotTable"_s + n), number);
    writeFile(addPart(u"xl/pivotTables/_rels/pivotTable"_s + n + u".xml.rels"_s, u"pivotTable"_s + n + u".rels"_s),
              relationships("pivotCacheDefinition", u"../pivotCache/pivotCacheDefinition"_s + n + u".xml"_s));
    // The relationships part of the sheet that shows table n points it to its pivot table.
    writeFile(addPart(SheetLinks::relationshipsPart(table.sheet), u"pivotSheet"_s + n + u".rels"_s),
              relationships("pivotTable", u"../pivotTables/pivotTable"_s + n + u".xml"_s));
}

} // namespace platform::excel
