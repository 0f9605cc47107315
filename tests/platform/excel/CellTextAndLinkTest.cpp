#include <gtest/gtest.h>

#include <limits>

#include <QDir>
#include <QTemporaryDir>

#include "XlsxReader.h"
#include "platform/excel/Application.h"
#include "platform/excel/Hyperlinks.h"
#include "platform/excel/Range.h"
#include "platform/excel/Sheets.h"
#include "platform/excel/Workbook.h"
#include "platform/excel/Workbooks.h"
#include "platform/excel/Worksheet.h"
#include "platform/excel/XlConstants.h"
#include "platform/excel/XlsxRenderer.h"

using namespace Qt::StringLiterals;
using namespace platform::excel;

namespace {

// Both ways of writing links: libxlsxwriter's, and the renderer's own from the first link on.
constexpr int kLibraryLinks = std::numeric_limits<int>::max();
constexpr int kOwnLinks = 1;

class CellTextAndLinkTest : public ::testing::Test
{
protected:
    QString path(const QString& name) const { return QDir(m_dir.path()).filePath(name); }

    // Renders the workbook with links written one way or the other, into a file of its own.
    QString render(Workbook& book, int ownLinksFrom)
    {
        const QString file = path(u"links-from-%1.xlsx"_s.arg(ownLinksFrom));
        QTemporaryDir scratch;
        XlsxRenderer(book, ownLinksFrom).render(file, scratch.path());
        return file;
    }

    QTemporaryDir m_dir;
    Application m_app{ApplicationOptions{u"16.0"_s, 1, m_dir.path(), {}}};
};

// A cell holds 32,767 characters; a text that looks like a character named "_xHHHH_" is written
// six characters longer ("_x005F_xHHHH_"). Whatever a text holds, the workbook is written: the cell
// gets as much as fits once written, never half such a sequence nor half a surrogate pair, and
// the model keeps its own text. Linked cells go the same way with either link writer.
TEST_F(CellTextAndLinkTest, TextsAtTheCellLimitAreCutToWhatFitsOnceWritten)
{
    constexpr qsizetype L = kMaxTextLength;
    const QString ya(u"Я"_s);
    const QString escape(u"_x0041_"_s);
    const QString smile(u"\U0001F600"_s);
    const struct
    {
        const char* name;
        QString value;
        QString shown;
    } cases[] = {
        {"plain, at the limit", ya.repeated(L), ya.repeated(L)},
        {"plain, one past the limit", ya.repeated(L + 1), ya.repeated(L)},
        {"plain, a pair across the limit", ya.repeated(L - 1) + smile, ya.repeated(L - 1)},
        {"an escape first", escape + ya.repeated(L - 7), escape + ya.repeated(L - 13)},
        {"an escape near the end", ya.repeated(L - 14) + escape + ya.repeated(7), ya.repeated(L - 14) + escape + ya},
        {"an escape across the cut", ya.repeated(L - 10) + escape + u"abc"_s, ya.repeated(L - 10)},
        {"a pair across the cut", escape + ya.repeated(L - 14) + smile + ya.repeated(5), escape + ya.repeated(L - 14)},
        {"escapes throughout", escape.repeated(L / 7), escape.repeated(2520)},
    };
    for (const int ownLinksFrom : {kLibraryLinks, kOwnLinks}) {
        SCOPED_TRACE(ownLinksFrom == kOwnLinks ? "the renderer's own links" : "libxlsxwriter's links");
        Workbook& book = m_app.Workbooks().Add();
        Worksheet& sheet = book.ActiveSheet();
        int row = 0;
        for (const auto& c : cases) {
            ++row;
            sheet.Cells(row, 1).setValue(c.value);
            sheet.Cells(row, 2).setValue(c.value);
            sheet.Hyperlinks().Add(sheet.Cells(row, 2), u"https://diadoc.example/doc/"_s + QString::number(row));
        }
        const test::XlsxSheet read = test::readXlsx(render(book, ownLinksFrom)).sheets.at(0);
        row = 0;
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            const QString number = QString::number(++row);
            EXPECT_EQ(read.cells.at(u"A"_s + number).text, c.shown);
            EXPECT_EQ(read.cells.at(u"B"_s + number).text, c.shown);
            EXPECT_EQ(read.hyperlinks.at(u"B"_s + number), u"https://diadoc.example/doc/"_s + number);
            if (c.value.size() <= L) {
                EXPECT_EQ(std::get<QString>(sheet.Cells(row, 1).Value()), c.value) << "the model keeps its text";
            }
        }
        book.Close(false);
    }
}

// A cell emptied after it got a link keeps the link, in the model and in the file; a sheet without
// links has no <hyperlinks> element, which may not stand empty.
TEST_F(CellTextAndLinkTest, ALinkOnAnEmptiedCellIsWrittenAndNoEmptyLinkListIs)
{
    std::map<int, QByteArray> emptiedSheets;
    for (const int ownLinksFrom : {kLibraryLinks, kOwnLinks, 0}) {
        SCOPED_TRACE(ownLinksFrom);
        Workbook& book = m_app.Workbooks().Add();
        Sheets& sheets = book.Sheets();
        while (sheets.Count() < 3)
            sheets.Add(After{sheets.Item(sheets.Count())});
        Worksheet& mixed = sheets.Item(1);
        for (int row = 1; row <= 2; ++row) {
            mixed.Cells(row, 1).setValue(u"id-"_s + QString::number(row));
            mixed.Hyperlinks().Add(mixed.Cells(row, 1), u"https://diadoc.example/doc/"_s + QString::number(row));
        }
        mixed.Cells(1, 1).setValue(QString());
        Worksheet& emptied = sheets.Item(2);
        emptied.Cells(3, 2).setValue(u"id-3"_s);
        emptied.Hyperlinks().Add(emptied.Cells(3, 2), u"https://diadoc.example/doc/3"_s);
        emptied.Cells(3, 2).setValue(QString());
        ASSERT_EQ(emptied.Hyperlinks().Count(), 1) << "the model keeps the link";
        sheets.Item(3).Cells(1, 1).setValue(u"без ссылок"_s);

        const QString file = render(book, ownLinksFrom);
        const test::XlsxBook read = test::readXlsx(file);
        EXPECT_EQ(read.sheets.at(0).hyperlinks,
                  (std::map<QString, QString>{{u"A1"_s, u"https://diadoc.example/doc/1"_s},
                                              {u"A2"_s, u"https://diadoc.example/doc/2"_s}}));
        EXPECT_EQ(read.sheets.at(1).hyperlinks,
                  (std::map<QString, QString>{{u"B3"_s, u"https://diadoc.example/doc/3"_s}}));
        EXPECT_TRUE(read.sheets.at(1).cells.at(u"B3"_s).text.isEmpty());
        EXPECT_TRUE(read.styleOf(read.sheets.at(1), u"B3"_s).underline) << "the cell keeps the link's look";
        EXPECT_TRUE(read.sheets.at(2).hyperlinks.empty());

        for (int sheet = 1; sheet <= 3; ++sheet) {
            const QByteArray part = test::readXlsxPart(file, u"xl/worksheets/sheet%1.xml"_s.arg(sheet));
            EXPECT_FALSE(part.contains("<hyperlinks></hyperlinks>")) << sheet;
            EXPECT_FALSE(part.contains("<hyperlinks/>")) << sheet;
        }
        EXPECT_FALSE(test::readXlsxPart(file, u"xl/worksheets/sheet3.xml"_s).contains("<hyperlinks"));
        EXPECT_TRUE(test::readXlsxPart(file, u"xl/worksheets/_rels/sheet3.xml.rels"_s).isEmpty());
        emptiedSheets[ownLinksFrom] = test::readXlsxPart(file, u"xl/worksheets/sheet2.xml"_s);
        book.Close(false);
    }
    EXPECT_EQ(emptiedSheets[kOwnLinks], emptiedSheets[kLibraryLinks]) << "both writers write the sheet alike";
}

} // namespace
