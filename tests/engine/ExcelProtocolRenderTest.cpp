/*
 * Tests that the engine's protocol workbook, filled from a run and saved, reads back with the
 * expected sheet names, cell texts, hyperlinks, column widths, number formats and frozen panes,
 * and that its statistics sheet carries a pivot table over the unloaded sheet. The fixture class
 * fills the source lists and saves the workbook with the summary sheet active, while the pivot
 * tests build their own ProtocolRun for each case. Saved files are read back with the test's XLSX
 * reader. When soffice is on the path, they are also converted by LibreOffice to ODS or CSV and
 * checked there; without it those tests are skipped.
 */
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

#include <pugixml.hpp>

#include "ExcelProtocolTestFixture.h"
#include "XlsxReader.h"
#include "engine/ExcelProtocolDocuments.h"
#include "engine/WebAddresses.h"
#include "support/Office.h"

using namespace Qt::StringLiterals;
using engine::ExcelProtocolDocuments;
using exceltest::ExcelProtocolTest;

namespace {

// The value of a cell of a sheet in an OpenDocument spreadsheet's content, by its row and column
// from 1, with repeated rows and cells counted out.
QString odsCell(const pugi::xml_node table, int row, int column)
{
    // r counts the rows up to and including the current row node. A node repeated 3 times after
    // row 2 covers rows 3 to 5, so asking for row 4 stops at that node. Only the first node whose
    // range reaches the wanted row is examined.
    int r = 0;
    for (const pugi::xml_node rowNode : table.children("table:table-row")) {
        // A row without the repeat attribute counts as one, through as_int's default of 1.
        r += rowNode.attribute("table:number-rows-repeated").as_int(1);
        if (r < row)
            continue;
        int c = 0;
        for (const pugi::xml_node cell : rowNode.children("table:table-cell")) {
            // Cells are counted the same way: the first cell whose repeated span reaches the
            // column answers for it. A cell repeated over columns 2 to 4 is the value of column 3.
            c += cell.attribute("table:number-columns-repeated").as_int(1);
            if (c >= column)
                return QString::fromUtf8(cell.attribute("office:value").value());
        }
        // The row was reached but has fewer cells than the column, so the value is empty.
        return {};
    }
    // The table has fewer rows than asked, so the value is empty as well.
    return {};
}

// Every expected hyperlink target in these tests starts with this address, followed by the
// document's path and id.
const QString kWeb = QString::fromUtf16(engine::kDiadocWebAddress);

// Builds on ExcelProtocolTest, from which source, book, m_dir, base, document() and run() come.
class ExcelProtocolRenderTest : public ExcelProtocolTest
{
protected:
    // Fills and saves the workbook as the main window does: the summary sheet active, then SaveAs.
    QString fillAndSave(const QString& name)
    {
        // run() gives the engine's error text, empty on success. EXPECT rather than ASSERT lets
        // the workbook still be saved and read, so a failing run also shows how its sheets differ.
        EXPECT_EQ(run(), QString());
        // Sheet 1 is activated before SaveAs, which the first test checks as activeTab 0 once the
        // file is read back.
        book->Sheets().Item(1).Activate();
        const QString file = m_dir.path() + u"/"_s + name;
        book->SaveAs(file);
        return file;
    }

    void sampleRun()
    {
        // Starts from every list filled, then adds a second unloaded document of org2, so the
        // unloaded sheet has data rows 2 and 3 and links in M2 and M3.
        fillEveryList();
        source.unloadedList.append(document(u"u2"_s, u"org2"_s));
        // The path is set under base, and J2 of the unloaded sheet is expected to show only the
        // part after base.
        source.unloadedList[0]->PathForDownload = base + u"Ромашка/2024"_s;
        // Expected back in J2 of the ignored sheet.
        source.ignoredList[0]->ErrorDescription = u"Документ удалён"_s;
    }
};

TEST_F(ExcelProtocolRenderTest, ASavedProtocolReadsBackWithItsSheetsTextsLinksAndPanes)
{
    sampleRun();
    const test::XlsxBook read = test::readXlsx(fillAndSave(u"protocol.xlsx"_s));

    QStringList names;
    for (const test::XlsxSheet& s : read.sheets)
        names.append(s.name);
    // The saved order of the sheets must be exactly the order sheetNames() gives.
    EXPECT_EQ(names, sheetNames());
    EXPECT_EQ(read.activeTab, 0);

    const test::XlsxSheet& summarySheet = read.sheet(u"Итоги"_s);
    EXPECT_EQ(summarySheet.cells.at(u"A3"_s).text, u"Запрошены документы по датам:"_s);

    const test::XlsxSheet& unloaded = read.sheet(u"Выгружены"_s);
    // A header's line break is stored as CR LF inside the cell text.
    EXPECT_EQ(unloaded.cells.at(u"B1"_s).text, u"Получен /\r\nотправлен"_s);
    // The leading zeros survive because E2 is stored as text, as its "@" number format checked
    // below shows.
    EXPECT_EQ(unloaded.cells.at(u"E2"_s).text, u"00123"_s);
    EXPECT_EQ(unloaded.cells.at(u"J2"_s).text, u"Ромашка/2024"_s);
    EXPECT_EQ(unloaded.cells.at(u"K2"_s).text, u"2024/03"_s);
    // The year and month in K2 are a written value, not a formula the spreadsheet computes.
    EXPECT_TRUE(unloaded.cells.at(u"K2"_s).formula.isEmpty());
    // Each unloaded row links its own document by id: row 2 gets u1 and row 3 the added u2.
    EXPECT_EQ(unloaded.hyperlinks.at(u"M2"_s), kWeb + u"/Box/Document?id=u1"_s);
    EXPECT_EQ(unloaded.hyperlinks.at(u"M3"_s), kWeb + u"/Box/Document?id=u2"_s);
    // Column index 1 is expected about 35 wide, within a tolerance of 1.
    EXPECT_NEAR(unloaded.columnWidths.at(1), 35, 1);
    EXPECT_EQ(read.styleOf(unloaded, u"E2"_s).numberFormat, u"@"_s);

    const test::XlsxSheet& ignored = read.sheet(u"Не выгружены"_s);
    EXPECT_EQ(ignored.cells.at(u"J2"_s).text, u"Документ удалён"_s);
    EXPECT_EQ(ignored.hyperlinks.at(u"K2"_s), kWeb + u"/Box/Document?id=i1"_s);

    const test::XlsxSheet& statistics = read.sheet(u"Статистика"_s);
    EXPECT_EQ(statistics.cells.at(u"A1"_s).text, u"Статистика выгрузки за период с 01.03.2024 по 31.03.2024."_s);
    EXPECT_EQ(statistics.cells.at(u"A2"_s).text, u"Количество выгруженных документов по:"_s);
    // The statistics sheet freezes its two heading rows and no columns.
    EXPECT_EQ(statistics.frozenRows, 2);
    EXPECT_EQ(statistics.frozenColumns, 0);
    EXPECT_NEAR(statistics.columnWidths.at(2), 11, 1);

    // The request-list sheet carries no hyperlinks at all.
    EXPECT_TRUE(read.sheet(u"Запросы списков На запуск"_s).hyperlinks.empty());
}

TEST_F(ExcelProtocolRenderTest, MoreLinksThanASheetHoldsStillGiveAProtocol)
{
    // Six records more than the 65530 hyperlinks the sheet is expected to keep, so the links run
    // out before the list does.
    constexpr int kRecords = 65530 + 6;
    source.ignoredList.reserve(kRecords);
    for (int i = 1; i <= kRecords; ++i)
        source.ignoredList.append(document(u"i"_s + QString::number(i)));

    const test::XlsxBook read = test::readXlsx(fillAndSave(u"links.xlsx"_s));

    const test::XlsxSheet& ignored = read.sheet(u"Не выгружены"_s);
    // Only 65530 real hyperlinks are kept. Row 1 is the header, so the last one sits in K65531 and
    // points to i65530.
    EXPECT_EQ(ignored.hyperlinks.size(), 65530u);
    EXPECT_EQ(ignored.hyperlinks.at(u"K65531"_s), kWeb + u"/Box/Document?id=i65530"_s);
    // Record 65536 lands in row 65537. Instead of a hyperlink it gets a HYPERLINK formula whose
    // shown text is the id.
    const test::XlsxCell& beyond = ignored.cells.at(u"K"_s + QString::number(kRecords + 1));
    EXPECT_EQ(beyond.formula, u"HYPERLINK(\""_s + kWeb + u"/Box/Document?id=i65536\",\"i65536\")"_s);
    EXPECT_EQ(beyond.text, u"i65536"_s);
}

// The statistics sheet holds a pivot table over the unloaded sheet: its fields by the headers'
// texts, its cache with the unloaded sheet's rows, and as many row items as the sheet shows rows.
TEST(ExcelProtocolPivotTest, TheStatisticsSheetHoldsAPivotTableOverTheUnloadedSheet)
{
    // Each case gives the pivot's source range and row fields for a run with or without a second
    // organisation.
    struct Case
    {
        bool departments;
        QString sourceRef;
        std::vector<QString> rowFields;
    };
    // The plain case covers 11 columns over two data rows (A1:K3). Adding a document of org2 adds
    // an Организация column and a row (A1:L4), and the row fields start with that column.
    const Case cases[] = {
        {false, u"A1:K3"_s, {u"Организация,\r\nподразделение"_s, u"Контрагент"_s, u"Год /\r\nмесяц"_s}},
        {true,
         u"A1:L4"_s,
         {u"Организация"_s, u"Организация,\r\nподразделение"_s, u"Контрагент"_s, u"Год /\r\nмесяц"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.departments);
        exceltest::ProtocolRun run;
        // Two documents of the default organisation. The departments case adds a third one of
        // org2.
        run.source.unloadedList = {run.document(u"u1"_s), run.document(u"u2"_s)};
        // A document without a title counts as any other.
        run.source.unloadedList[0]->DocumentName.clear();
        // The second document differs in direction and counteragent, so the column field and the
        // counteragent row field each get more than one value.
        run.source.unloadedList[1]->Direction = u"Outbound"_s;
        run.source.unloadedList[1]->Counteragent = u"7702000002-770201001 | ООО Клевер"_s;
        if (c.departments)
            run.source.unloadedList.append(run.document(u"u3"_s, u"org2"_s));
        // ASSERT ends this case on an engine error, since there would be no pivot table to read.
        ASSERT_EQ(run.run(), QString());
        const QString file = run.m_dir.filePath(u"pivot.xlsx"_s);
        run.book->SaveAs(file);

        const std::vector<test::XlsxPivotTable> tables = test::readXlsxPivotTables(file);
        ASSERT_EQ(tables.size(), 1u);
        const test::XlsxPivotTable& table = tables[0];
        EXPECT_EQ(table.sheet, u"Статистика"_s);
        EXPECT_EQ(table.name, u"СводнаяТаблица1"_s);
        EXPECT_EQ(table.sourceSheet, u"Выгружены"_s);
        EXPECT_EQ(table.sourceRef, c.sourceRef);
        // Maps a pivot field index to the name of its cache field.
        const auto name = [&](int field) { return table.cacheFieldNames.at(std::size_t(field)); };
        std::vector<QString> rowFields;
        for (const int field : table.rowFields)
            rowFields.push_back(name(field));
        EXPECT_EQ(rowFields, c.rowFields);
        ASSERT_EQ(table.columnFields.size(), 1u);
        EXPECT_EQ(name(table.columnFields[0]), u"Вх. / исх. /\r\nвнутренний"_s);
        // The column field is sorted descending.
        EXPECT_EQ(table.fields.at(std::size_t(table.columnFields[0])).sortType, u"descending"_s);
        // A spreadsheet's count skips a blank cell: the counted field is one that is never blank.
        EXPECT_EQ(name(table.dataFieldIndex), u"Год /\r\nмесяц"_s);
        EXPECT_EQ(table.dataFieldSubtotal, u"count"_s);
        // Added with its caption, the data field is renamed by the title written into its caption cell.
        EXPECT_EQ(table.dataFieldName, u"Статистика выгрузки за период с 01.03.2024 по 31.03.2024."_s);
        EXPECT_EQ(table.grandTotalCaption, u"Общий итог"_s);

        const test::XlsxBook read = test::readXlsx(file);
        const test::XlsxSheet& unloaded = read.sheet(u"Выгружены"_s);
        const int columns = c.departments ? 12 : 11;
        // The cache records must equal the unloaded sheet's data rows, from row 2 to row count +
        // 1, across 11 or 12 columns.
        EXPECT_EQ(table.records, test::cellTexts(unloaded, 2, int(run.source.unloadedList.size()) + 1, columns));
        for (const auto& record : table.records)
            EXPECT_FALSE(record.at(std::size_t(table.dataFieldIndex)).isEmpty());
        // The rows below the two heading rows, the grand total last.
        const test::XlsxSheet& statistics = read.sheet(u"Статистика"_s);
        // The last used row of the statistics sheet, minus the two heading rows, is the number of
        // pivot row items.
        EXPECT_EQ(statistics.rows.rbegin()->first - 2, int(table.rowItems.size()));
    }
}

// LibreOffice reads the statistics sheet's pivot table and computes it from the unloaded sheet:
// its grand total is the number of unloaded documents, with and without departments; a run that
// unloaded nothing has neither the sheet nor a pivot table.
TEST(ExcelProtocolPivotTest, ThePivotTableOpensInLibreOfficeWithTheUnloadedCounts)
{
    const QString office = QStandardPaths::findExecutable(u"soffice"_s);
    if (office.isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    struct Case
    {
        QString name;
        int unloaded;
        bool departments;
        QString sourceRange;
        QStringList rowFields;
    };
    // The departments case has six documents, the last three of org2, so its range gains a column
    // and a row. The none case unloads nothing and has no range or fields.
    const QList<Case> cases{
        {u"plain"_s,
         5,
         false,
         u"Выгружены.A1:Выгружены.K6"_s,
         {u"Организация,\nподразделение"_s, u"Контрагент"_s, u"Год /\nмесяц"_s}},
        {u"departments"_s,
         6,
         true,
         u"Выгружены.A1:Выгружены.L7"_s,
         {u"Организация"_s, u"Организация,\nподразделение"_s, u"Контрагент"_s, u"Год /\nмесяц"_s}},
        {u"none"_s, 0, false, {}, {}},
    };
    QTemporaryDir dir;
    // One LibreOffice call converts every case; each saved file is appended to these arguments.
    QStringList arguments{u"--convert-to"_s, u"ods"_s, u"--outdir"_s, dir.filePath(u"converted"_s)};
    for (const Case& c : cases) {
        exceltest::ProtocolRun run;
        for (int i = 1; i <= c.unloaded; ++i) {
            // In the departments case only documents 4 to 6 belong to org2, and of those only 5
            // gets a department name.
            const bool department = c.departments && i > 3;
            auto record = run.document(u"u"_s + QString::number(i), department ? u"org2"_s : u"org1"_s);
            // Odd numbers are inbound and even numbers outbound, so the column field has two
            // values.
            record->Direction = i % 2 ? u"Inbound"_s : u"Outbound"_s;
            record->Counteragent = i % 3 ? u"7701000001-770101001 | АО Василёк"_s : u"ООО Клевер"_s;
            // The month is i % 3 + 1, so documents 1, 2 and 3 fall in months 2, 3 and 1, and the
            // year/month row field gets several values.
            record->Timestamp =
                u"0"_s + QString::number(i) + u".0"_s + QString::number(i % 3 + 1) + u".2024 10:00:00"_s;
            record->DepartmentName = department && i % 2 ? u"Склад"_s : QString();
            // Documents without a title count as any other when LibreOffice computes the table.
            if (i % 4 == 1)
                record->DocumentName.clear();
            run.source.unloadedList.append(record);
        }
        // One ignored document as well, so the ignored sheet is not empty.
        run.source.ignoredList = {run.document(u"i1"_s)};
        ASSERT_EQ(run.run(), QString());
        // The summary sheet is made active before saving, as the main window does.
        run.book->Sheets().Item(1).Activate();
        const QString file = dir.filePath(c.name + u".xlsx"_s);
        run.book->SaveAs(file);
        arguments.append(file);
    }

    const testsupport::OfficeRun converted =
        testsupport::convertWithOffice(office, arguments, dir.filePath(u"office-profile"_s));
    ASSERT_TRUE(converted.finished) << "LibreOffice did not finish";
    ASSERT_EQ(converted.exitCode, 0) << converted.output.toStdString();

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QByteArray content =
            test::readXlsxPart(dir.filePath(u"converted/"_s + c.name + u".ods"_s), u"content.xml"_s);
        pugi::xml_document document;
        ASSERT_TRUE(document.load_buffer(content.constData(), std::size_t(content.size())))
            << converted.output.toStdString();
        const pugi::xml_node spreadsheet =
            document.child("office:document-content").child("office:body").child("office:spreadsheet");
        const pugi::xml_node statistics =
            spreadsheet.find_child_by_attribute("table:table", "table:name", "Статистика");
        const pugi::xml_node pivots = spreadsheet.child("table:data-pilot-tables");
        // A run that unloaded nothing must produce neither the statistics sheet nor a
        // data-pilot-tables element.
        if (c.unloaded == 0) {
            EXPECT_FALSE(statistics);
            EXPECT_FALSE(pivots);
            continue;
        }
        ASSERT_TRUE(statistics);
        // Exactly one pivot table in the whole document.
        ASSERT_EQ(std::distance(pivots.children().begin(), pivots.children().end()), 1);
        const pugi::xml_node pivot = pivots.child("table:data-pilot-table");
        EXPECT_EQ(QString::fromUtf8(pivot.attribute("table:name").value()), u"СводнаяТаблица1"_s);
        EXPECT_EQ(
            QString::fromUtf8(pivot.child("table:source-cell-range").attribute("table:cell-range-address").value()),
            c.sourceRange);
        QStringList rowFields;
        QString columnField;
        QString counted;
        // Fields are sorted by their orientation. Only a data field whose function is count is
        // taken as the counted one.
        for (const pugi::xml_node field : pivot.children("table:data-pilot-field")) {
            const QString name = QString::fromUtf8(field.attribute("table:source-field-name").value());
            const QString orientation = QString::fromUtf8(field.attribute("table:orientation").value());
            if (orientation == u"row"_s)
                rowFields.append(name);
            else if (orientation == u"column"_s)
                columnField = name;
            else if (orientation == u"data"_s && QByteArrayView(field.attribute("table:function").value()) == "count")
                counted = name;
        }
        EXPECT_EQ(rowFields, c.rowFields);
        // LibreOffice's field names break lines with LF alone, where the saved workbook used CR
        // LF.
        EXPECT_EQ(columnField, u"Вх. / исх. /\nвнутренний"_s);
        EXPECT_EQ(counted, u"Год /\nмесяц"_s);

        // The grand total stands in the last cell of the table LibreOffice computed.
        const QString target = QString::fromUtf8(pivot.attribute("table:target-range-address").value());
        // The end cell of the target range is the text after its last dot, so an address ending in
        // ".C9" gives "C9".
        const QString last = target.section(u'.', -1);
        // The first digit splits the column letters from the row number.
        const qsizetype digits = last.indexOf(QRegularExpression(u"[0-9]"_s));
        int column = 0;
        const QString letters = last.left(digits);
        for (const QChar letter : letters)
            column = column * 26 + (letter.unicode() - u'A' + 1);
        // The grand total in that last cell must equal the number of unloaded documents.
        EXPECT_EQ(odsCell(statistics, last.mid(digits).toInt(), column), QString::number(c.unloaded))
            << target.toStdString();
    }
}

// A protocol that LibreOffice opens and converts, when LibreOffice is installed.
TEST_F(ExcelProtocolRenderTest, ASampleProtocolOpensInLibreOffice)
{
    const QString office = QStandardPaths::findExecutable(u"soffice"_s);
    if (office.isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    sampleRun();
    const QString file = fillAndSave(u"sample.xlsx"_s);

    // Converts the sample to CSV with the given filter options, writing the results into the
    // converted folder.
    const testsupport::OfficeRun converted = testsupport::convertWithOffice(
        office,
        {u"--convert-to"_s, u"csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1"_s,
         u"--outdir"_s, m_dir.path() + u"/converted"_s, file},
        m_dir.path() + u"/office-profile"_s);
    ASSERT_TRUE(converted.finished) << "LibreOffice did not finish";
    ASSERT_EQ(converted.exitCode, 0) << converted.output.toStdString();

    // With every sheet exported, each sheet gets its own file named after it.
    QFile statistics(m_dir.path() + u"/converted/sample-Статистика.csv"_s);
    ASSERT_TRUE(statistics.open(QIODevice::ReadOnly)) << converted.output.toStdString();
    // The statistics CSV is read as UTF-8.
    const QString csv = QString::fromUtf8(statistics.readAll());
    EXPECT_TRUE(csv.contains(u"Статистика выгрузки за период с 01.03.2024 по 31.03.2024."_s)) << csv.toStdString();
    // LibreOffice computes the pivot table itself and names its grand total in its own language:
    // the last row holds the grand total of the two unloaded documents.
    EXPECT_TRUE(csv.trimmed().section(u'\n', -1).endsWith(u",2"_s)) << csv.toStdString();

    QFile unloaded(m_dir.path() + u"/converted/sample-Выгружены.csv"_s);
    ASSERT_TRUE(unloaded.open(QIODevice::ReadOnly));
    const QString unloadedCsv = QString::fromUtf8(unloaded.readAll());
    // The unloaded sheet's CSV keeps the year/month text and the leading zeros of the document
    // number.
    EXPECT_TRUE(unloadedCsv.contains(u"2024/03"_s));
    EXPECT_TRUE(unloadedCsv.contains(u"00123"_s));
}

} // namespace
