/*
 * Builds workbooks through the spreadsheet object model, saves them as .xlsx, and checks what a
 * reader finds in the file: sheet order, texts, formats, styles, links, panes, rows spilled to
 * temporary files, and how link addresses and escape-like texts are written. The fixture gives
 * each test one temporary folder, which is both the application's temporary path and the place for
 * saved files, and records every file the application asks to show. Tests read files back with
 * readXlsx, or unpack raw parts with partsOf, and compare them with what was put in. Failure tests
 * cover devices, FIFOs, links, missing folders, full disks and capped memory. The disk and memory
 * tests run their save inside a small mounted disk or a child process, which hands back a code,
 * and skip where the machine allows neither.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>
#include <map>

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <pugixml.hpp>
#include <zip.h>

#include "XlsxReader.h"
#include "base/Error.h"
#include "base/FailureTexts.h"
#include "platform/excel/Application.h"
#include "platform/excel/Font.h"
#include "platform/excel/Hyperlinks.h"
#include "platform/excel/Range.h"
#include "platform/excel/SheetLinks.h"
#include "platform/excel/Sheets.h"
#include "platform/excel/Window.h"
#include "platform/excel/Workbook.h"
#include "platform/excel/Workbooks.h"
#include "platform/excel/Worksheet.h"
#include "platform/excel/XlsxRenderer.h"
#include "support/ChildProcess.h"
#include "support/LimitedChild.h"
#include "support/Office.h"
#include "support/RussianLocale.h"
#include "support/SmallDisk.h"

using namespace Qt::StringLiterals;
using namespace platform::excel;

namespace {

// The header holds a CR LF pair, and the read-back must return it unchanged, not folded to a
// single line end.
const QString kDocumentHeader = u"Получен /\r\nотправлен"_s;

// Each test gets a fresh folder, an application whose temporary files land in that folder, and the
// list of files it was asked to show, so leftover checks see every scratch file.
class ExcelRenderTest : public ::testing::Test
{
protected:
    // Joins the name under the test's folder; two saves under one name in a test replace each
    // other.
    QString path(const QString& name) const { return QDir(m_dir.path()).filePath(name); }

    // A small protocol workbook, built with the calls the protocol writer makes.
    Workbook& protocolBook()
    {
        // Each call adds another workbook to m_app, so a test that calls this twice gets two
        // separate books.
        Workbook& book = m_app.Workbooks().Add();
        Sheets& sheets = book.Sheets();
        // After{Item(Count())} puts each new sheet after the last one, so whatever a new book
        // starts with, sheets 1 to 3 stay in the order they were made.
        while (sheets.Count() < 3)
            sheets.Add(After{sheets.Item(sheets.Count())});
        sheets.Item(1).setName(u"Итоги"_s);
        sheets.Item(2).setName(u"Выгружены"_s);
        sheets.Item(3).setName(u"Не выгружены"_s);

        // Row 1 is bold and column 2 is bold, so A1 is bold through its row, B2 through its
        // column, and A2 through neither.
        Worksheet& summary = sheets.Item(1);
        summary.Columns(1).setColumnWidth(61);
        summary.Columns(2).setColumnWidth(65);
        summary.Columns(2).setHorizontalAlignment(XlHAlign::Left);
        summary.Columns(2).Font().setBold(true);
        summary.Rows(1).Font().setBold(true);
        summary.Cells(1, 1).setValue(u"Протокол выгрузки документов из Диадок от "_s);
        summary.Cells(1, 2).setValue(u"2024.05.17 13:45:00"_s);
        summary.Cells(2, 1).setValue(u"Количество успешно выгруженных документов:"_s);
        // The number is passed as text into a general-format cell, and the saved file is expected
        // to hold it as a number.
        summary.Cells(2, 2).setValue(u"42"_s);

        Worksheet& unloaded = sheets.Item(2);
        unloaded.Cells(1, 1).setValue(u"Документ"_s);
        unloaded.Cells(1, 2).setValue(kDocumentHeader);
        unloaded.Columns(1).setColumnWidth(35);
        unloaded.Columns(2).setColumnWidth(11);
        unloaded.Columns(2).setHorizontalAlignment(XlHAlign::Center);
        // The text format "@" on columns 1 and 2 is what keeps "007" a string with its leading
        // zeros.
        unloaded.Columns(1).setNumberFormat(u"@"_s);
        unloaded.Columns(2).setNumberFormat(u"@"_s);
        unloaded.Rows(1).setWrapText(true);
        unloaded.Rows(1).setHorizontalAlignment(XlHAlign::Center);
        unloaded.Rows(1).setVerticalAlignment(XlVAlign::Center);
        unloaded.Rows(1).setRowHeight(30);
        unloaded.Rows(1).Font().setBold(true);
        unloaded.Rows(2).setWrapText(true);
        unloaded.Rows(2).setRowHeight(30);
        unloaded.Rows(2).setVerticalAlignment(XlVAlign::Center);
        unloaded.Cells(2, 1).setValue(u"007"_s);
        // The R1C1 reference RC[-1] means the cell one column to the left, so it is read back as
        // B2, while the "RC" inside the string literal must stay as it is.
        unloaded.Cells(2, 3).setFormulaR1C1(u"=RC[-1]&\"RC\""_s);
        unloaded.Cells(2, 13).setValue(u"a1b2c3"_s);
        // This link should come back both as a hyperlink entry and as an underlined style on M2.
        unloaded.Hyperlinks().Add(unloaded.Cells(2, 13), u"https://diadoc.example/Box/doc?id=a1b2c3"_s);

        // Inserted after the first sheet, so the saved order becomes Итоги, Статистика, Выгружены,
        // Не выгружены, and Sheets().Item(3) now means Выгружены.
        Worksheet& statistics = sheets.Add(After{sheets.Item(1)});
        statistics.setName(u"Статистика"_s);
        statistics.Cells(1, 1).setValue(u"Статистика выгрузки за период с 01.05.2024 по 17.05.2024."_s);
        // Setting an empty text must leave no B1 cell in the saved sheet.
        statistics.Cells(1, 2).setValue(QString());
        statistics.Cells(2, 1).setValue(u"Количество выгруженных документов по:"_s);
        // A fractional value, which must be written with a point whatever the process locale.
        statistics.Cells(3, 4).setValue(3.25);
        // The width is set by a column address instead of an index; it is stored as 11.71 with the
        // padding added.
        statistics.Columns(u"B:B").setColumnWidth(11);
        // With A3 selected on the activated sheet, the freeze should split above row 3: two rows
        // frozen, no columns, top-left pane cell A3. The activation also makes this sheet the
        // active tab.
        statistics.Cells(3, 1).Select();
        statistics.Activate();
        m_app.ActiveWindow().setFreezePanes(true);
        return book;
    }

    // Temporary files go into the test's folder so they are cleaned up and caught by the leftover
    // checks; showFile only records the request instead of opening anything.
    ApplicationOptions options()
    {
        ApplicationOptions result;
        result.tempPath = m_dir.path();
        result.showFile = [this](const QString& file) { m_shown << file; };
        return result;
    }

    QTemporaryDir m_dir;
    QStringList m_shown;
    // Declared after m_dir and m_shown because members are built in declaration order and
    // options() reads m_dir.path() and captures this.
    Application m_app{options()};
};

TEST_F(ExcelRenderTest, SavedWorkbookReadsBackWithSheetsTextsFormatsLinksAndPanes)
{
    Workbook& book = protocolBook();
    const QString file = path(u"Протокол.xlsx"_s);
    book.SaveAs(file);
    // After SaveAs, FullName is the absolute path and Name only the file name.
    EXPECT_EQ(book.FullName(), QFileInfo(file).absoluteFilePath());
    EXPECT_EQ(book.Name(), u"Протокол.xlsx"_s);

    const test::XlsxBook read = test::readXlsx(file);
    ASSERT_EQ(read.sheets.size(), 4u);
    EXPECT_EQ(read.sheets[0].name, u"Итоги"_s);
    EXPECT_EQ(read.sheets[1].name, u"Статистика"_s);
    EXPECT_EQ(read.sheets[2].name, u"Выгружены"_s);
    EXPECT_EQ(read.sheets[3].name, u"Не выгружены"_s);
    // activeTab counts from zero over the saved order, so 1 is Статистика, the sheet activated
    // last in protocolBook.
    EXPECT_EQ(read.activeTab, 1);

    const test::XlsxSheet& summary = read.sheet(u"Итоги"_s);
    EXPECT_EQ(summary.cells.at(u"A1"_s).text, u"Протокол выгрузки документов из Диадок от "_s);
    EXPECT_TRUE(summary.cells.at(u"B2"_s).type.isEmpty()) << "a whole number in a general cell is a number";
    EXPECT_EQ(summary.cells.at(u"B2"_s).text, u"42"_s);
    // The requested width of 61 is stored as 61.71.
    EXPECT_NEAR(summary.columnWidths.at(1), 61.71, 0.01) << "the stored width holds the cell padding";
    EXPECT_TRUE(read.styleOf(summary, u"A1"_s).bold) << "row 1 bold";
    EXPECT_TRUE(read.styleOf(summary, u"B2"_s).bold) << "column 2 bold";
    EXPECT_EQ(read.styleOf(summary, u"B2"_s).horizontal, u"left"_s);
    EXPECT_FALSE(read.styleOf(summary, u"A2"_s).bold);

    const test::XlsxSheet& unloaded = read.sheet(u"Выгружены"_s);
    EXPECT_EQ(unloaded.cells.at(u"B1"_s).text, kDocumentHeader) << "the line break stays CR LF";
    const test::XlsxStyle header = read.styleOf(unloaded, u"B1"_s);
    EXPECT_TRUE(header.bold);
    EXPECT_TRUE(header.wrap);
    EXPECT_EQ(header.horizontal, u"center"_s);
    EXPECT_EQ(header.vertical, u"center"_s);
    EXPECT_EQ(header.numberFormat, u"@"_s);
    EXPECT_EQ(unloaded.rows.at(1).height, 30);
    EXPECT_EQ(unloaded.cells.at(u"A2"_s).text, u"007"_s) << "text format keeps the leading zeros";
    EXPECT_FALSE(unloaded.cells.at(u"A2"_s).type.isEmpty()) << "a string, not a number";
    EXPECT_EQ(unloaded.cells.at(u"C2"_s).formula, u"B2&\"RC\""_s);
    EXPECT_EQ(unloaded.hyperlinks.at(u"M2"_s), u"https://diadoc.example/Box/doc?id=a1b2c3"_s);
    EXPECT_EQ(unloaded.cells.at(u"M2"_s).text, u"a1b2c3"_s);
    EXPECT_TRUE(read.styleOf(unloaded, u"M2"_s).underline);
    // The empty cell where the formatted row 2 meets the centred text column 2 keeps both formats.
    ASSERT_EQ(unloaded.cells.count(u"B2"_s), 1u);
    EXPECT_EQ(read.styleOf(unloaded, u"B2"_s).horizontal, u"center"_s);
    EXPECT_EQ(read.styleOf(unloaded, u"B2"_s).vertical, u"center"_s);

    const test::XlsxSheet& statistics = read.sheet(u"Статистика"_s);
    EXPECT_TRUE(statistics.tabSelected);
    EXPECT_EQ(statistics.frozenRows, 2);
    EXPECT_EQ(statistics.frozenColumns, 0);
    EXPECT_EQ(statistics.paneTopLeft, u"A3"_s);
    EXPECT_EQ(statistics.cells.count(u"B1"_s), 0u) << "an empty text leaves no cell";
    EXPECT_EQ(statistics.cells.at(u"D3"_s).text, u"3.25"_s);
    EXPECT_NEAR(statistics.columnWidths.at(2), 11.71, 0.01);
}

TEST_F(ExcelRenderTest, NumbersAndSizesKeepThePointUnderRussianSettings)
{
    Workbook& book = protocolBook();
    const QString file = path(u"Протокол.xlsx"_s);
    {
        // The locale applies only inside this block, during SaveAs; reading back happens after it
        // is lifted. GTEST_SKIP inside the block leaves the whole test.
        const testsupport::RussianLocale russian;
        if (!russian.available())
            GTEST_SKIP() << "the ru_RU.UTF-8 locale is not generated here (scripts/setup.sh does it)";
        book.SaveAs(file);
    }
    const test::XlsxBook read = test::readXlsx(file);
    const test::XlsxSheet& statistics = read.sheet(u"Статистика"_s);
    EXPECT_EQ(statistics.cells.at(u"D3"_s).text, u"3.25"_s);
    EXPECT_NEAR(statistics.columnWidths.at(2), 11.71, 0.01);
    EXPECT_EQ(read.sheet(u"Выгружены"_s).rows.at(1).height, 30);
}

// libxlsxwriter takes zero-terminated texts, so a NUL would cut a cell short; it and the other
// control characters are dropped from every cell text, tab and line ends kept.
TEST_F(ExcelRenderTest, CellsLoseWhatNoProtocolHoldsAndKeepTheRest)
{
    Workbook& book = m_app.Workbooks().Add();
    Worksheet& sheet = book.ActiveSheet();
    const struct
    {
        QString value;
        QString read;
    } cases[] = {
        {u"Акт"_s + QChar(0) + u" 12 и дальше"_s, u"Акт 12 и дальше"_s},
        {u"\x01\x02А\x1F\x7F\u0085Б\x1B"_s, u"АБ"_s},
        {u"А"_s + QChar(0xD800) + u"Б\uFFFE"_s, u"АБ"_s},
        {u"А\tБ\nВ"_s, u"А\tБ\nВ"_s},
    };
    int row = 0;
    for (const auto& c : cases)
        sheet.Cells(++row, 1).setValue(c.value);
    // A linked cell's text goes through the same cleaning as a plain one.
    sheet.Cells(1, 2).setValue(u"ссылка"_s + QChar(0) + u"\x01 дальше"_s);
    sheet.Hyperlinks().Add(sheet.Cells(1, 2), u"https://diadoc.example/doc/1"_s);
    book.SaveAs(path(u"cleaned.xlsx"_s));

    const test::XlsxSheet read = test::readXlsx(path(u"cleaned.xlsx"_s)).sheets.at(0);
    row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        EXPECT_EQ(read.cells.at(u"A"_s + QString::number(++row)).text, c.read);
    }
    EXPECT_EQ(read.cells.at(u"B1"_s).text, u"ссылка дальше"_s);
}

TEST_F(ExcelRenderTest, EachDistinctFormatIsOneStyle)
{
    Workbook& book = m_app.Workbooks().Add();
    Worksheet& sheet = book.ActiveSheet();
    sheet.Columns(1).setNumberFormat(u"@"_s);
    // 200 rows times two cells would give hundreds of cell formats if each cell kept its own;
    // equal combinations must share one style.
    for (int row = 1; row <= 200; ++row) {
        sheet.Rows(row).setWrapText(true);
        sheet.Cells(row, 1).setValue(u"текст"_s);
        sheet.Cells(row, 2).setValue(u"текст"_s);
    }
    book.SaveAs(path(u"styles.xlsx"_s));
    const test::XlsxBook read = test::readXlsx(path(u"styles.xlsx"_s));
    // Default, the text column, wrapped rows, and wrapped text where they meet.
    EXPECT_EQ(read.styles.size(), 4u);
}

TEST_F(ExcelRenderTest, LinksBeyondTheSheetLimitBecomeHyperlinkFormulas)
{
    Workbook& book = m_app.Workbooks().Add();
    Worksheet& sheet = book.ActiveSheet();
    // Five links past the 65530 that the file is expected to hold as real hyperlinks.
    constexpr int kLinks = 65530 + 5;
    for (int row = 1; row <= kLinks; ++row) {
        sheet.Cells(row, 1).setValue(u"id-"_s + QString::number(row));
        sheet.Hyperlinks().Add(sheet.Cells(row, 1), u"https://diadoc.example/doc/"_s + QString::number(row));
    }
    book.SaveAs(path(u"links.xlsx"_s));

    const test::XlsxSheet read = test::readXlsx(path(u"links.xlsx"_s)).sheets.at(0);
    EXPECT_EQ(read.hyperlinks.size(), 65530u);
    EXPECT_EQ(read.hyperlinks.at(u"A65530"_s), u"https://diadoc.example/doc/65530"_s);
    const test::XlsxCell& beyond = read.cells.at(u"A65535"_s);
    // A link past that count turns into a HYPERLINK formula, with the cell's text as the shown
    // name.
    EXPECT_EQ(beyond.formula, u"HYPERLINK(\"https://diadoc.example/doc/65535\",\"id-65535\")"_s);
    EXPECT_EQ(beyond.text, u"id-65535"_s);
}

TEST_F(ExcelRenderTest, ALongSheetKeepsItsFirstRowsInATemporaryFileAndRendersThemAll)
{
    Workbook& book = m_app.Workbooks().Add();
    Worksheet& sheet = book.ActiveSheet();
    sheet.Columns(2).setNumberFormat(u"@"_s);
    // Enough rows that the sheet moves its earlier rows out of memory.
    constexpr int kRows = 3000;
    for (int row = 1; row <= kRows; ++row) {
        sheet.Rows(row).setWrapText(true);
        sheet.Rows(row).setRowHeight(30);
        sheet.Cells(row, 1).setValue(u"Счёт № "_s + QString::number(row));
        sheet.Cells(row, 2).setValue(u"00"_s + QString::number(row));
        sheet.Cells(row, 3).setValue(row * 0.5);
        sheet.Cells(row, 4).setFormulaR1C1(u"=RC[-1]*2"_s);
        sheet.Cells(row, 5).setValue(u"id-"_s + QString::number(row));
        sheet.Hyperlinks().Add(sheet.Cells(row, 5), u"https://diadoc.example/doc/"_s + QString::number(row));
    }
    // Fewer than 512 rows left in memory out of 3000 shows that the rest went to a temporary file
    // in the temporary path.
    EXPECT_LE(sheet.rowsInMemory(), 512) << "the first rows went to a temporary file";

    // The first rows are still there to read and change.
    EXPECT_EQ(sheet.Cells(2, 1).Value(), CellValue(u"Счёт № 2"_s));
    EXPECT_EQ(sheet.Cells(2, 3).Value(), CellValue(1.0));
    EXPECT_TRUE(sheet.Cells(2, 5).format().hyperlink);
    EXPECT_EQ(sheet.Rows(2).RowHeight(), 30);
    // Changes made after the spill, a new text, bold, and an emptied cell, must still reach the
    // saved file.
    sheet.Cells(3, 1).setValue(u"изменён"_s);
    sheet.Cells(3, 1).Font().setBold(true);
    sheet.Cells(4, 3).setValue(QString());
    EXPECT_EQ(sheet.Hyperlinks().Count(), kRows);

    book.SaveAs(path(u"long.xlsx"_s));
    const test::XlsxBook read = test::readXlsx(path(u"long.xlsx"_s));
    const test::XlsxSheet& written = read.sheets.at(0);
    EXPECT_EQ(written.hyperlinks.size(), std::size_t(kRows));
    for (const int row : {1, 2, 500, 1500, 2999, kRows}) {
        const QString n = QString::number(row);
        EXPECT_EQ(written.cells.at(u"A"_s + n).text, u"Счёт № "_s + n);
        EXPECT_EQ(written.cells.at(u"B"_s + n).text, u"00"_s + n) << "the text column keeps its zeros";
        EXPECT_EQ(written.cells.at(u"D"_s + n).formula, u"C"_s + n + u"*2"_s);
        EXPECT_EQ(written.hyperlinks.at(u"E"_s + n), u"https://diadoc.example/doc/"_s + n);
        EXPECT_EQ(written.rows.at(row).height, 30);
        EXPECT_TRUE(read.styleOf(written, u"A"_s + n).wrap);
    }
    EXPECT_EQ(written.cells.at(u"A3"_s).text, u"изменён"_s);
    EXPECT_TRUE(read.styleOf(written, u"A3"_s).bold);
    EXPECT_FALSE(read.styleOf(written, u"A2"_s).bold);
    EXPECT_EQ(written.cells.count(u"C4"_s), 0u) << "an emptied cell of a spilled row stays empty";

    book.Close(false);
    // The temporary path is the test's folder, so after Close the saved workbook must be its only
    // file, hidden ones included.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"long.xlsx"_s})
        << "nothing is left behind";
}

// Every part of an .xlsx file by its name, unpacked.
std::map<QString, QByteArray> partsOf(const QString& fileName)
{
    // Unpacks every entry into memory, keyed by its name inside the archive; an archive that
    // cannot be opened gives an empty map, which callers treat as a failure.
    std::map<QString, QByteArray> parts;
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(fileName).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return parts;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        // stat.size is the unpacked size, so the buffer holds the part as it was before packing.
        zip_stat_index(archive, zip_uint64_t(i), 0, &stat);
        QByteArray bytes(qsizetype(stat.size), Qt::Uninitialized);
        zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        // Reading on to the end has libzip check the part against its checksum.
        char more = 0;
        if (!file || zip_fread(file, bytes.data(), stat.size) != zip_int64_t(stat.size)
            || zip_fread(file, &more, 1) != 0)
            ADD_FAILURE() << "the part cannot be read whole: " << stat.name;
        if (file)
            zip_fclose(file);
        // The part is stored under its name whether or not it was read whole; the failure is
        // reported separately through ADD_FAILURE.
        parts.emplace(QString::fromUtf8(stat.name), bytes);
    }
    zip_close(archive);
    return parts;
}

TEST_F(ExcelRenderTest, LinksTheRendererWritesItselfAreThoseLibxlsxwriterWrites)
{
    // A sheet packed in one deflate block, and one of many blocks whose texts hardly repeat: its
    // links go in after the last block boundary before the page margins.
    for (const int rows : {1200, 12000}) {
        // 1200 rows fit in one deflate block, while 12000 rows of hardly repeating text span many
        // blocks.
        SCOPED_TRACE(rows);
        Workbook& book = protocolBook();
        Worksheet& sheet = book.Sheets().Item(3);
        const QStringList addresses = {u"https://diadoc.example/Box/Document?letterId=1&documentId=2"_s,
                                       u"http://example.org/путь/файл"_s, u"mailto:buh@romashka.ru"_s,
                                       u"ftp://files.example/a'b"_s};
        // A xorshift step on each row changes the number, so the base-36 texts barely repeat and
        // resist compression.
        quint64 noise = 88172645463325252ULL;
        for (int row = 2; row <= rows; ++row) {
            noise ^= noise << 13;
            noise ^= noise >> 7;
            noise ^= noise << 17;
            sheet.Rows(row).setWrapText(true);
            sheet.Cells(row, 1).setValue(u"документ "_s + QString::number(row) + u' ' + QString::number(noise, 36));
            // Links go to column K on every third row and to M otherwise, so the link list does
            // not simply follow the rows.
            const int column = row % 3 == 0 ? 11 : 13;
            sheet.Cells(row, column).setValue(u"id-"_s + QString::number(row));
            sheet.Hyperlinks().Add(sheet.Cells(row, column),
                                   addresses.at(row % addresses.size()) + QString::number(row));
            if (row % 7 == 0)
                sheet.Hyperlinks().Add(sheet.Cells(row, 2), addresses.at(0)); // a link on a number-like text
        }
        // No address may be one that pushes the sheet back to libxlsxwriter's links; otherwise
        // both files would come from the same writer and the comparison would test nothing.
        ASSERT_EQ(sheet.unusualHyperlinkCount(), 0);

        const QString library = path(u"library.xlsx"_s);
        const QString own = path(u"own.xlsx"_s);
        QTemporaryDir scratch;
        // With int max as the first own link, libxlsxwriter writes every link; with 1, the
        // renderer writes them all itself.
        XlsxRenderer(book, std::numeric_limits<int>::max()).render(library, scratch.path());
        XlsxRenderer(book, 1).render(own, scratch.path());
        // The renderer's own scratch file for sheet 3 shows that it really took the second path.
        ASSERT_TRUE(QFile::exists(scratch.filePath(u"hyperlinks3.xml"_s))) << "the renderer wrote the links itself";

        std::map<QString, QByteArray> expected = partsOf(library);
        std::map<QString, QByteArray> written = partsOf(own);
        ASSERT_FALSE(expected.empty());
        // The core properties hold the time of writing, so they differ between the two files
        // whichever writer is used.
        expected.erase(u"docProps/core.xml"_s); // holds the moment of writing
        written.erase(u"docProps/core.xml"_s);
        ASSERT_EQ(expected.count(u"xl/worksheets/_rels/sheet3.xml.rels"_s), 1u);
        for (const auto& [name, bytes] : expected)
            EXPECT_EQ(written[name], bytes) << name.toStdString();
        // written[name] inserts any name the own file lacks, so only a part present in written
        // alone can make the sizes differ here.
        EXPECT_EQ(written.size(), expected.size());
        book.Close(false);
    }
}

// A link address goes into the sheet's relationships part, which takes no control character and
// folds a line end: both writers percent-encode it as the document's Internet shortcut holds it.
TEST_F(ExcelRenderTest, LinkAddressesArePercentEncodedByBothWriters)
{
    const struct
    {
        QString address;
        QString target;
    } cases[] = {
        {u"https://diadoc.example/Document?id=1\r\n2"_s, u"https://diadoc.example/Document?id=1%0D%0A2"_s},
        {u"https://diadoc.example/Document?id=\x01\x08\x1F"_s, u"https://diadoc.example/Document?id=%01%08%1F"_s},
        {u"https://diadoc.example/Document?id=\t"_s + QChar(0), u"https://diadoc.example/Document?id=%09%00"_s},
        {u"https://diadoc.example/\x7F\u0085\u009F"_s, u"https://diadoc.example/%7F%C2%85%C2%9F"_s},
        {u"https://diadoc.example/путь"_s, u"https://diadoc.example/%D0%BF%D1%83%D1%82%D1%8C"_s},
        {u"mailto:buh@romashka.ru"_s, u"mailto:buh@romashka.ru"_s},
        {u"https://diadoc.example/Box?a=1&b=%20"_s, u"https://diadoc.example/Box?a=1&b=%20"_s},
    };
    // Each address goes through both writers in turn; int max leaves all links to libxlsxwriter
    // and 1 gives them to the renderer.
    for (const int ownLinksFrom : {std::numeric_limits<int>::max(), 1}) {
        const bool own = ownLinksFrom == 1;
        SCOPED_TRACE(own ? "the renderer's own links" : "libxlsxwriter's links");
        Workbook& book = m_app.Workbooks().Add();
        Worksheet& sheet = book.ActiveSheet();
        int row = 0;
        for (const auto& c : cases) {
            ++row;
            sheet.Cells(row, 1).setValue(u"id-"_s + QString::number(row));
            sheet.Hyperlinks().Add(sheet.Cells(row, 1), c.address);
        }
        ASSERT_EQ(sheet.unusualHyperlinkCount(), 0) << "every address is one the renderer may write itself";
        const QString file = path(own ? u"own.xlsx"_s : u"library.xlsx"_s);
        QTemporaryDir scratch;
        XlsxRenderer(book, ownLinksFrom).render(file, scratch.path());
        // The scratch file exists only when the renderer wrote the links itself.
        EXPECT_EQ(QFile::exists(scratch.filePath(u"hyperlinks1.xml"_s)), own);

        const QByteArray relationships = partsOf(file)[u"xl/worksheets/_rels/sheet1.xml.rels"_s];
        ASSERT_FALSE(relationships.isEmpty());
        pugi::xml_document parsed;
        EXPECT_TRUE(parsed.load_buffer(relationships.constData(), std::size_t(relationships.size())));
        // A line feed must not appear as a character reference and a CR must not appear raw; every
        // byte is printable ASCII, apart from the line breaks of the XML itself.
        EXPECT_FALSE(relationships.contains("&#xA;"));
        EXPECT_FALSE(relationships.contains("\r"));
        EXPECT_TRUE(std::all_of(relationships.cbegin(), relationships.cend(), [](char c) {
            return (c >= 0x20 && c < 0x7F) || c == '\n';
        })) << "nothing but plain ASCII in the part";

        const test::XlsxSheet read = test::readXlsx(file).sheets.at(0);
        row = 0;
        for (const auto& c : cases) {
            SCOPED_TRACE(c.address.toStdString());
            // Reading the file back gives the percent-encoded target, not the address the model
            // was given.
            EXPECT_EQ(read.hyperlinks.at(u"A"_s + QString::number(++row)), c.target);
        }
        book.Close(false);
    }
}

// A workbook's text names a character as "_xHHHH_": a text that holds such a sequence keeps it, its
// "_" written as "_x005F_", so that a reader shows it as written.
TEST_F(ExcelRenderTest, ATextThatLooksLikeAnEscapeIsShownAsWritten)
{
    const struct
    {
        QString value;
        QByteArray stored;
    } cases[] = {
        {u"_x0041_"_s, "_x005F_x0041_"},
        {u"Акт_x00e9_1"_s, "Акт_x005F_x00e9_1"},
        {u"_x0041_x0042_"_s, "_x005F_x0041_x005F_x0042_"},
        {u"_x004_"_s, "_x004_"},
        {u"_xZZZZ_"_s, "_xZZZZ_"},
        {u"_X0041_"_s, "_X0041_"},
        {u"_x0041"_s, "_x0041"},
        {u"_x005F_"_s, "_x005F_x005F_"},
        // A line break after the digits is written as "_x000D_", whose "_" would close the sequence.
        {u"Акт_x0041\rсверки"_s, "Акт_x005F_x0041_x000D_сверки"},
        {u"_x0x41_"_s, "_x0x41_"},
        {u"_x 041_"_s, "_x 041_"},
        {u"_x-041_"_s, "_x-041_"},
    };
    Workbook& book = m_app.Workbooks().Add();
    Worksheet& sheet = book.ActiveSheet();
    int row = 0;
    for (const auto& c : cases)
        sheet.Cells(++row, 1).setValue(c.value);
    sheet.Cells(1, 2).setValue(u"_x0041_"_s);
    sheet.Hyperlinks().Add(sheet.Cells(1, 2), u"https://diadoc.example/doc/1"_s);
    book.SaveAs(path(u"escapes.xlsx"_s));

    const QByteArray part = partsOf(path(u"escapes.xlsx"_s))[u"xl/worksheets/sheet1.xml"_s];
    const test::XlsxSheet read = test::readXlsx(path(u"escapes.xlsx"_s)).sheets.at(0);
    row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        // Checks the raw sheet XML for the escaped form, while the next check makes sure the
        // reader turns it back into the original text.
        EXPECT_TRUE(part.contains(QByteArray("<t>" + c.stored + "</t>"))) << part.toStdString();
        EXPECT_EQ(read.cells.at(u"A"_s + QString::number(++row)).text, c.value);
    }
    EXPECT_EQ(read.cells.at(u"B1"_s).text, u"_x0041_"_s);
}

TEST_F(ExcelRenderTest, AnAddressLibxlsxwriterWouldChangeLeavesTheSheetsLinksToIt)
{
    // Judged as the writers get them, percent-encoded: a blank or a control character is no hindrance.
    for (const QString& address : {u"https://diadoc.kontur.ru/Box/Document?id=1&letter=2"_s,
                                   u"https://example.org/a b"_s, QString(u"https://example.org/a\r\n"_s + QChar(0))})
        EXPECT_TRUE(SheetLinks::takes(address)) << address.toStdString();
    for (const QString& address :
         {u"https://example.org/a\"b"_s, u"https://example.org/page#part"_s, u"#Лист1!A1"_s, u"C:\\Отчёт.xlsx"_s,
          u"https://example.org/{x}"_s, QString(u"https://example.org/"_s + QString(300, u'a'))})
        EXPECT_FALSE(SheetLinks::takes(address)) << address.toStdString();

    Workbook& book = m_app.Workbooks().Add();
    Worksheet& sheet = book.ActiveSheet();
    for (int row = 1; row <= 1100; ++row) {
        sheet.Cells(row, 1).setValue(u"id-"_s + QString::number(row));
        sheet.Hyperlinks().Add(sheet.Cells(row, 1), u"https://diadoc.example/doc/"_s + QString::number(row));
    }
    // Replacing A7's link with one holding "#" makes exactly one unusual link, which moves the
    // sheet's links to libxlsxwriter, yet all 1100 links must still be written.
    sheet.Hyperlinks().Add(sheet.Cells(7, 1), u"https://diadoc.example/doc#7"_s);
    EXPECT_EQ(sheet.unusualHyperlinkCount(), 1);
    book.SaveAs(path(u"mixed.xlsx"_s));
    const test::XlsxSheet read = test::readXlsx(path(u"mixed.xlsx"_s)).sheets.at(0);
    EXPECT_EQ(read.hyperlinks.size(), 1100u);
    EXPECT_EQ(read.hyperlinks.at(u"A8"_s), u"https://diadoc.example/doc/8"_s);

    // Putting a plain address back on the same cell replaces the old one, so the count falls to
    // zero.
    sheet.Hyperlinks().Add(sheet.Cells(7, 1), u"https://diadoc.example/doc/7"_s);
    EXPECT_EQ(sheet.unusualHyperlinkCount(), 0) << "a replaced address no longer counts";
}

// A device at the workbook's name is what any other writer of the program refuses there too: the
// save neither opens nor replaces it, and says what stands there.
TEST_F(ExcelRenderTest, ADeviceAtTheWorkbooksNameIsRefusedUnopened)
{
    const QString saved = path(u"saved.xlsx"_s);
    protocolBook().SaveAs(saved);
    // The refusal is checked both for a fresh render and for a copy saved from a workbook opened
    // read-only in a second application.
    for (const bool copied : {false, true}) {
        SCOPED_TRACE(copied ? "copied from an opened workbook" : "rendered");
        try {
            if (copied) {
                Application viewer{ApplicationOptions{}};
                viewer.Workbooks().Open(saved, true).SaveAs(u"/dev/null"_s);
            } else {
                protocolBook().SaveAs(u"/dev/null"_s);
            }
            ADD_FAILURE() << "the workbook was written into the device";
        } catch (const core::Error& e) {
            EXPECT_EQ(e.description(), QString::fromUtf16(core::failure::kFileWriteError));
            // The source must name the file and say that a device stands there, not only hand back
            // the generic write error.
            EXPECT_TRUE(e.source().contains(u"На месте файла \"null\" стоит устройство, файл не записан."_s))
                << e.source().toStdString();
        }
    }
}

// Bytes the file system of the folder still gives.
qint64 freeBytes(const QString& folder)
{
    // Space open to a process without special rights, f_bavail blocks of f_frsize bytes each, or
    // -1 when statvfs fails.
    struct statvfs state = {};
    if (::statvfs(QFile::encodeName(folder).constData(), &state) != 0)
        return -1;
    return qint64(state.f_bavail) * qint64(state.f_frsize);
}

// Fills rows 1..rows with a text in column A and half the row number in column B, e.g. row 3 gets
// 1.5.
void fillRows(Worksheet& sheet, int rows)
{
    for (int row = 1; row <= rows; ++row) {
        sheet.Cells(row, 1).setValue(u"Счёт-фактура № "_s + QString::number(row));
        sheet.Cells(row, 2).setValue(row * 0.5);
    }
}

// A full disk, a real one of a few tens of KB, answers the program's "Disk full" and leaves nothing.
TEST_F(ExcelRenderTest, SaveToAFullDiskAnswersDiskFull)
{
    const QString disk = path(u"disk"_s);
    // The lambda's return codes say which step went wrong, since it runs on the small disk and is
    // checked afterwards; an empty answer means no disk could be mounted.
    const auto answer = testsupport::onSmallDisk(disk, 48 * 1024, [&]() -> int {
        if (!testsupport::fillDisk(disk))
            return 10;
        try {
            protocolBook().SaveAs(QDir(disk).filePath(u"book.xlsx"_s));
            return 11;
        } catch (const core::Error& e) {
            if (e.number() != core::failure::kDiskFullNumber
                || e.description() != QString::fromUtf16(core::failure::kDiskFull))
                return 12;
        }
        // Only the filler may remain on the disk after the failed save, so no partial workbook or
        // scratch file is left.
        return QDir(disk).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot) == QStringList{u"filler"_s}
                   ? 0
                   : 13;
    });
    if (!answer)
        GTEST_SKIP() << "this machine lets no test mount a small disk";
    EXPECT_EQ(*answer, 0) << "10 not filled, 11 saved, 12 not a full disk, 13 files left";
}

// A save that a full disk stops gives back all the room it took, so that the files written after
// it still find what is left (libxlsxwriter keeps its files of a failed save open).
TEST_F(ExcelRenderTest, ASaveThatMeetsAFullDiskGivesBackTheRoomItTook)
{
    const QString disk = path(u"disk"_s);
    const auto answer = testsupport::onSmallDisk(disk, 2 * 1024 * 1024, [&]() -> int {
        // The workbook is built before the disk is filled, and its temporary files stay in the
        // test's folder, so the only writes that meet the full disk are those of the save.
        Workbook& book = m_app.Workbooks().Add();
        fillRows(book.ActiveSheet(), 3000);
        if (!testsupport::fillAllBut(disk, 64 * 1024))
            return 10;
        // Free space is measured just before the save; the save must hand back every byte it took,
        // so the value after must be equal, not merely close.
        const qint64 before = freeBytes(disk);
        try {
            book.SaveAs(QDir(disk).filePath(u"book.xlsx"_s));
            return 11;
        } catch (const core::Error& e) {
            if (e.number() != core::failure::kDiskFullNumber)
                return 12;
        }
        const qint64 after = freeBytes(disk);
        if (after != before) {
            std::fprintf(stderr, "free before the save: %lld, after it: %lld\n", before, after);
            return 13;
        }
        return QDir(disk).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot) == QStringList{u"filler"_s}
                   ? 0
                   : 14;
    });
    if (!answer)
        GTEST_SKIP() << "this machine lets no test mount a small disk";
    EXPECT_EQ(*answer, 0) << "10 not filled, 11 saved, 12 not a full disk, 13 room kept, 14 files left";
}

// The rows of a long sheet go to the temporary folder: when its disk runs full, the rows it did not
// take stay in memory and the workbook holds every row, where the rows of a refused write were lost
// and the save failed with "Path/File access error".
TEST_F(ExcelRenderTest, RowsThatAFullTemporaryFolderRefusesStayInTheWorkbook)
{
    const QString disk = path(u"disk"_s);
    const QString file = path(u"long.xlsx"_s);
    constexpr int kRows = 3000;
    // Here the temporary path is the small disk with 32 KB left, while the workbook itself is
    // saved into the test's folder, so only the spilling of rows meets the full disk.
    const auto answer = testsupport::onSmallDisk(disk, 1024 * 1024, [&]() -> int {
        if (!testsupport::fillAllBut(disk, 32 * 1024))
            return 10;
        ApplicationOptions spillOnDisk;
        spillOnDisk.tempPath = disk;
        Application application(spillOnDisk);
        Workbook& book = application.Workbooks().Add();
        fillRows(book.ActiveSheet(), kRows);
        try {
            book.SaveAs(file);
        } catch (const core::Error& e) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(e.description()), qPrintable(e.source()));
            return 11;
        }
        const test::XlsxSheet written = test::readXlsx(file).sheets.at(0);
        // Every one of the 3000 rows must be present with its own text, whichever of them the disk
        // refused.
        for (int row = 1; row <= kRows; ++row) {
            const auto cell = written.cells.find(u"A"_s + QString::number(row));
            if (cell == written.cells.end() || cell->second.text != u"Счёт-фактура № "_s + QString::number(row))
                return 12;
        }
        return 0;
    });
    if (!answer)
        GTEST_SKIP() << "this machine lets no test mount a small disk";
    EXPECT_EQ(*answer, 0) << "10 not filled, 11 the save failed, 12 a row is missing";
}

// libxlsxwriter writes its scratch files (the rows of a sheet, then each part of the package) with no
// check, and packs what they hold once room is free again: a disk that runs full at any moment of a
// save left a workbook cut in the middle of a sheet under its name, and the save succeeded. Whatever
// room the disk has, the save either fails as a full disk and leaves no file, or the file is whole.
TEST_F(ExcelRenderTest, AWorkbookThatAFullDiskCutIsNeverCalledSaved)
{
    const QString disk = path(u"disk"_s);
    constexpr int kRows = 20000;
    const QString file = QDir(disk).filePath(u"book.xlsx"_s);
    // From the package refused to the rows' scratch files cut while the package still took them.
    for (const qint64 room : {256LL << 10, 1280LL << 10, 2304LL << 10, 2816LL << 10, 3840LL << 10, 4864LL << 10}) {
        SCOPED_TRACE(room);
        const auto answer = testsupport::onSmallDisk(disk, 8 * 1024 * 1024, [&]() -> int {
            Workbook& book = m_app.Workbooks().Add();
            fillRows(book.ActiveSheet(), kRows);
            if (!testsupport::fillAllBut(disk, room))
                return 10;
            try {
                book.SaveAs(file);
            } catch (const core::Error& e) {
                if (e.number() != core::failure::kDiskFullNumber) {
                    std::fprintf(stderr, "%s: %s\n", qPrintable(e.description()), qPrintable(e.source()));
                    return 11;
                }
                // Failing as a full disk is accepted only if no file is left under the workbook's
                // name.
                return QFile::exists(file) ? 12 : 0;
            }
            try {
                // A cut archive may make the reader throw, which is counted as a file that is not
                // whole.
                const test::XlsxSheet written = test::readXlsx(file).sheets.at(0);
                for (int row = 1; row <= kRows; ++row) {
                    const auto cell = written.cells.find(u"A"_s + QString::number(row));
                    if (cell == written.cells.end() || cell->second.text != u"Счёт-фактура № "_s + QString::number(row))
                        return 14;
                }
            } catch (const std::exception& e) {
                std::fprintf(stderr, "%s\n", e.what());
                return 13;
            }
            return 0;
        });
        if (!answer)
            GTEST_SKIP() << "this machine lets no test mount a small disk";
        EXPECT_EQ(*answer, 0) << "10 not filled, 11 not a full disk, 12 a file left, 13 not whole, 14 a row missing";
    }
}

// The read-back that tells a whole workbook from a cut one finds a sheet's rows however much the
// sheet writes before them: 6,000 columns of their own widths come before the first row.
TEST_F(ExcelRenderTest, ASheetWithManyColumnsBeforeItsRowsReadsBackWhole)
{
    Workbook& book = m_app.Workbooks().Add();
    Worksheet& sheet = book.ActiveSheet();
    constexpr int kColumns = 6000;
    // Widths from 8 to 14 by column % 7, e.g. column 1 gives 9 and column 7 gives 8, so 6000
    // distinct column entries come before the rows in the sheet XML.
    for (int column = 1; column <= kColumns; ++column)
        sheet.Columns(column).setColumnWidth(8 + column % 7);
    fillRows(sheet, 100);
    book.SaveAs(path(u"wide.xlsx"_s));
    const test::XlsxSheet read = test::readXlsx(path(u"wide.xlsx"_s)).sheets.at(0);
    EXPECT_EQ(read.columnWidths.size(), std::size_t(kColumns));
    EXPECT_EQ(read.cells.at(u"A100"_s).text, u"Счёт-фактура № 100"_s);
}

// A save with little memory left either saves the workbook or fails as out of memory: never does
// it take the process down (libxlsxwriter freed a sheet twice that it could not finish making).
// Each room in a child process whose address space is capped at what it uses plus that room.
TEST_F(ExcelRenderTest, ASaveShortOfMemorySavesOrFailsAsOutOfMemory)
{
    // Under the address sanitizer the cap on the address space cannot work, so the test skips.
    if (!testsupport::addressSpaceLimitsWork())
        GTEST_SKIP() << "the address sanitizer reserves the address space that the limit caps";
    Workbook& book = protocolBook();
    const QString file = path(u"book.xlsx"_s);
    std::map<int, int> ends; // how a save ended, and how often
    // Rooms from 0 to 3 MB in steps of 48 KB make 65 attempts; the same book is saved in each,
    // inside a fresh child.
    for (qint64 room = 0; room <= 3 * 1024 * 1024; room += 48 * 1024) {
        // The child's exit code carries the outcome, so a crash shows up as a code of 128 or more
        // instead of taking down the test run.
        const std::optional<int> value = testsupport::inChildProcess([&] {
            if (!testsupport::limitAddressSpace(room))
                return 5;
            try {
                book.SaveAs(file);
                return 0;
            } catch (const std::bad_alloc&) {
                return 1;
            } catch (const core::Error& e) {
                return e.number() == core::failure::kOutOfMemoryNumber ? 1 : 2;
            }
        });
        ASSERT_TRUE(value.has_value()) << "no child process";
        ++ends[*value];
        EXPECT_TRUE(*value == 0 || *value == 1) << "room " << room << ": 2 another failure, 5 no limit, "
                                                << "128 and more the signal that ended it: " << *value;
    }
    // At least one room must be large enough for the save to succeed, so the test cannot pass by
    // failing every time.
    EXPECT_GT(ends[0], 0) << "some room is enough to save";
}

TEST_F(ExcelRenderTest, SaveIntoAMissingFolderFailsWithAWriteErrorAndLeavesNothing)
{
    Workbook& book = protocolBook();
    const QString file = path(u"missing/book.xlsx"_s);
    try {
        book.SaveAs(file);
        FAIL() << "the save succeeded";
    } catch (const core::Error& e) {
        EXPECT_EQ(e.description(), QString::fromUtf16(core::failure::kFileWriteError));
        EXPECT_TRUE(e.source().contains(file));
    }
    EXPECT_FALSE(QFile::exists(file));
    // A failed save leaves the workbook under its default name, without taking on the file it
    // could not write.
    EXPECT_EQ(book.FullName(), u"Книга1"_s);
    // The folder is also the temporary path, so an empty folder shows that no scratch file
    // survived the failure.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{})
        << "no temporary file is left behind";
}

TEST_F(ExcelRenderTest, SaveReplacesAnExistingFile)
{
    const QString file = path(u"book.xlsx"_s);
    // An existing plain file under the name, not a workbook, must be replaced by the saved one.
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old content");
    old.close();
    protocolBook().SaveAs(file);
    EXPECT_EQ(test::readXlsx(file).sheets.size(), 4u);
}

// A link left at the workbook's name, in an earlier run's folder say, gives way to the workbook:
// the file it leads to, outside the folder, is never written, whether the workbook is rendered or
// copied from one opened.
TEST_F(ExcelRenderTest, ALinkAtTheWorkbooksNameGivesWayAndWhatItLeadsToStaysAsItWas)
{
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString outside = QDir(elsewhere.path()).filePath(u"outside.txt"_s);
    const QString saved = path(u"saved.xlsx"_s);
    protocolBook().SaveAs(saved);
    for (const bool copied : {false, true}) {
        SCOPED_TRACE(copied ? "copied from an opened workbook" : "rendered");
        QFile target(outside);
        ASSERT_TRUE(target.open(QIODevice::WriteOnly | QIODevice::Truncate));
        target.write("not a workbook");
        target.close();
        const QString file = path(copied ? u"copy.xlsx"_s : u"rendered.xlsx"_s);
        // A symbolic link takes the workbook's name, leading to a file outside the test's folder.
        ASSERT_TRUE(QFile::link(outside, file));

        if (copied) {
            Application viewer{ApplicationOptions{}};
            viewer.Workbooks().Open(saved, true).SaveAs(file);
        } else {
            protocolBook().SaveAs(file);
        }

        const QFileInfo info(file);
        // The name must now be a regular file, not the link, with the same permissions as a
        // workbook saved normally.
        EXPECT_FALSE(info.isSymLink());
        EXPECT_EQ(test::readXlsx(file).sheets.size(), 4u);
        EXPECT_EQ(QFileInfo(saved).permissions(), info.permissions());
        ASSERT_TRUE(target.open(QIODevice::ReadOnly));
        // The file the link led to must still hold its old bytes.
        EXPECT_EQ(target.readAll(), QByteArray("not a workbook"));
        target.close();
    }
    // Only the three workbooks may stand in the folder; any hidden file left from replacing the
    // links would show here.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Hidden | QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{u"copy.xlsx"_s, u"rendered.xlsx"_s, u"saved.xlsx"_s}))
        << "no hidden file is left beside the workbooks";
}

// A FIFO at the workbook's name is never opened (the save would wait for a reader that never
// comes): the save is refused, naming the file and what stands there, and the FIFO stays. A link
// to a FIFO gives way to the workbook as any link does, and the FIFO it leads to is not opened.
TEST_F(ExcelRenderTest, AFifoAtTheWorkbooksNameIsRefusedAndALinkToOneGivesWay)
{
    const QString saved = path(u"saved.xlsx"_s);
    protocolBook().SaveAs(saved);
    const QString fifo = path(u"fifo.xlsx"_s);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A reader waits at the FIFO with room for a whole workbook: a save that opened the FIFO would
    // not hang the test but write into it, and fail the test by doing so.
    const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    ::fcntl(reader, F_SETPIPE_SZ, 1024 * 1024);
    for (const bool copied : {false, true}) {
        SCOPED_TRACE(copied ? "copied from an opened workbook" : "rendered");
        try {
            if (copied) {
                Application viewer{ApplicationOptions{}};
                viewer.Workbooks().Open(saved, true).SaveAs(fifo);
            } else {
                protocolBook().SaveAs(fifo);
            }
            ADD_FAILURE() << "the workbook was written into the FIFO";
        } catch (const core::Error& e) {
            EXPECT_EQ(e.description(), QString::fromUtf16(core::failure::kFileWriteError));
            EXPECT_TRUE(e.source().startsWith(fifo)) << e.source().toStdString();
            EXPECT_TRUE(e.source().contains(u"канал (FIFO)"_s)) << e.source().toStdString();
        }
        struct stat status = {};
        ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &status), 0);
        EXPECT_TRUE(S_ISFIFO(status.st_mode));
    }
    std::array<char, 16> bytes{};
    // An empty FIFO gives 0 or -1 on a non-blocking read; a positive count would mean the save
    // wrote into it.
    EXPECT_LE(::read(reader, bytes.data(), bytes.size()), 0) << "nothing was written into the FIFO";
    ::close(reader);

    const QString linked = path(u"linked.xlsx"_s);
    ASSERT_TRUE(QFile::link(fifo, linked));
    // A link to the FIFO is replaced like any other link, and the FIFO itself is never opened.
    protocolBook().SaveAs(linked);
    EXPECT_FALSE(QFileInfo(linked).isSymLink());
    EXPECT_EQ(test::readXlsx(linked).sheets.size(), 4u);
    // QDir::System is needed for the FIFO to appear in the listing at all.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Hidden | QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
              (QStringList{u"fifo.xlsx"_s, u"linked.xlsx"_s, u"saved.xlsx"_s}))
        << "no hidden file is left beside the workbooks";
}

TEST_F(ExcelRenderTest, VisibleApplicationShowsSavedAndOpenedWorkbooksAndACopyOfAnUnsavedOne)
{
    Workbook& unsaved = protocolBook();
    // An unsaved workbook is shown through a copy written for the purpose, which must be a
    // readable file with all four sheets.
    m_app.setVisible(true);
    ASSERT_EQ(m_shown.size(), 1);
    EXPECT_EQ(test::readXlsx(m_shown[0]).sheets.size(), 4u);
    unsaved.Close(false);

    const QString file = path(u"saved.xlsx"_s);
    protocolBook().SaveAs(file);
    ApplicationOptions options;
    options.showFile = [this](const QString& shown) { m_shown << shown; };
    Application viewer(options);
    Workbook& opened = viewer.Workbooks().Open(file, true);
    opened.Activate();
    viewer.setVisible(true);
    // An opened workbook is shown at its own absolute path, not through a copy.
    EXPECT_EQ(m_shown.last(), QFileInfo(file).absoluteFilePath());
    EXPECT_TRUE(opened.ReadOnly());

    opened.SaveAs(path(u"copy.xlsx"_s));
    EXPECT_EQ(test::readXlsx(path(u"copy.xlsx"_s)).sheets.size(), 4u);
    // Opening a file that does not exist raises the program's error.
    EXPECT_THROW(viewer.Workbooks().Open(path(u"gone.xlsx"_s), true), core::Error);
}

TEST_F(ExcelRenderTest, LibreOfficeReadsTheRenderedTexts)
{
    const QString office = QStandardPaths::findExecutable(u"libreoffice"_s);
    if (office.isEmpty())
        GTEST_SKIP() << "libreoffice is not installed";
    Workbook& book = m_app.Workbooks().Add();
    Worksheet& sheet = book.ActiveSheet();
    sheet.Columns(1).setNumberFormat(u"@"_s);
    sheet.Cells(1, 1).setValue(u"Организация, подразделение"_s);
    sheet.Cells(2, 1).setValue(u"007"_s);
    sheet.Cells(2, 2).setValue(12.5);
    const QString file = path(u"office.xlsx"_s);
    book.SaveAs(file);

    // The office suite writes numbers in its own user's settings: a fixed locale keeps the point.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The office suite formats numbers by its user's locale, so a fixed C locale keeps 12.5 with a
    // point in the CSV.
    environment.insert(u"LC_ALL"_s, u"C.UTF-8"_s);
    const testsupport::OfficeRun converted = testsupport::convertWithOffice(
        office, {u"--convert-to"_s, u"csv:Text - txt - csv (StarCalc):44,34,76"_s, u"--outdir"_s, path(u"out"_s), file},
        path(u"profile"_s), environment);
    ASSERT_TRUE(converted.finished) << "LibreOffice did not finish";
    QFile csv(path(u"out/office.csv"_s));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly)) << converted.output.toStdString();
    const QString content = QString::fromUtf8(csv.readAll());
    // The first line comes out quoted because the text holds a comma; the second keeps "007" as
    // text next to the number 12.5.
    EXPECT_EQ(content.split(u'\n', Qt::SkipEmptyParts).value(0).trimmed(), u"\"Организация, подразделение\","_s);
    EXPECT_EQ(content.split(u'\n', Qt::SkipEmptyParts).value(1).trimmed(), u"007,12.5"_s);
}

} // namespace
