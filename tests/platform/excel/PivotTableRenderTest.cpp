#include <gtest/gtest.h>

#include <clocale>
#include <optional>
#include <string>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "XlsxReader.h"
#include "base/Error.h"
#include "platform/excel/Application.h"
#include "platform/excel/PivotTableSpec.h"
#include "platform/excel/Range.h"
#include "platform/excel/Sheets.h"
#include "platform/excel/Workbook.h"
#include "platform/excel/Workbooks.h"
#include "platform/excel/Worksheet.h"
#include "support/RussianLocale.h"

using namespace Qt::StringLiterals;
using namespace platform::excel;

namespace {

const QString kOrganisation = u"Организация,\r\nподразделение"_s;
const QString kParty = u"Контрагент"_s;
const QString kDirection = u"Вх. / исх. /\r\nвнутренний"_s;

// The process's C locale set to "C" for the life of the object, the old one back afterwards. It is
// changed on the test's main thread with no other thread running, so the process-wide setting is
// no race here.
class PlainLocale final
{
public:
    PlainLocale()
    {
        if (const char* current = std::setlocale(LC_ALL, nullptr)) // NOLINT(concurrency-mt-unsafe)
            m_previous = current;
        std::setlocale(LC_ALL, "C"); // NOLINT(concurrency-mt-unsafe)
    }
    ~PlainLocale() { std::setlocale(LC_ALL, m_previous.c_str()); } // NOLINT(concurrency-mt-unsafe)
    PlainLocale(const PlainLocale&) = delete;
    PlainLocale& operator=(const PlainLocale&) = delete;

private:
    std::string m_previous = "C";
};

class PivotTableRenderTest : public ::testing::Test
{
protected:
    PivotTableRenderTest()
    {
        ApplicationOptions options;
        options.tempPath = m_dir.path();
        m_app = std::make_unique<Application>(options);
        m_book = &m_app->Workbooks().Add();
        Sheets& sheets = m_book->Sheets();
        while (sheets.Count() < 2)
            sheets.Add(After{sheets.Item(sheets.Count())});
        sheets.Item(1).setName(u"Сводка"_s);
        sheets.Item(2).setName(u"Данные"_s);
    }

    Worksheet& source() { return m_book->Sheets().Item(2); }

    // The source sheet: the header row, then one row per record; an empty text leaves the cell empty.
    void fillSource(const QList<QStringList>& rows)
    {
        for (qsizetype r = 0; r < rows.size(); ++r) {
            for (qsizetype c = 0; c < rows[r].size(); ++c) {
                if (!rows[r][c].isEmpty())
                    source().Cells(int(r) + 1, int(c) + 1).setValue(rows[r][c]);
            }
        }
    }

    PivotTableSpec spec(int rows, int columns) const
    {
        PivotTableSpec result;
        result.name = u"СводнаяТаблица1"_s;
        result.sourceSheet = u"Данные"_s;
        result.sourceRows = rows;
        result.sourceColumns = columns;
        result.rowFields = {kOrganisation, kParty};
        result.columnField = kDirection;
        result.columnDescending = true;
        result.countField = u"Документ"_s;
        result.countCaption = u"Количество документов"_s;
        result.rowHeaderCaption = u"Документы по:"_s;
        result.grandTotalCaption = u"Всего"_s;
        return result;
    }

    QString save()
    {
        const QString file = QDir(m_dir.path()).filePath(u"pivot.xlsx"_s);
        m_book->SaveAs(file);
        return file;
    }

    // The texts of the shown items of a pivot field, in the order shown.
    static QStringList shownItems(const test::XlsxPivotTable& table, int field)
    {
        QStringList result;
        for (const int item : table.fields.at(std::size_t(field)).items)
            result.append(table.sharedItems.at(std::size_t(field)).at(std::size_t(item)));
        return result;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<Application> m_app;
    Workbook* m_book = nullptr;
};

TEST_F(PivotTableRenderTest, TheCacheHoldsTheSourceRowsAndTheTableShowsItsFieldsAsDescribed)
{
    fillSource({
        {u"Документ"_s, kOrganisation, kParty, kDirection},
        {u"d1"_s, u"ООО Ромашка"_s, u"АО Василёк"_s, u"Входящий"_s},
        {u"d2"_s, u"ООО Ромашка"_s, u"ао василёк"_s, u"Исходящий"_s},
        {u"d3"_s, u"ПАО Лютик"_s, QString(), u"Внутренний"_s},
        {QString(), u"ООО Ромашка"_s, u"ООО Клевер"_s, u"Входящий"_s},
    });
    m_book->Sheets().Item(1).setPivotTable(spec(5, 4));

    const QString file = save();
    const std::vector<test::XlsxPivotTable> tables = test::readXlsxPivotTables(file);
    ASSERT_EQ(tables.size(), 1u);
    const test::XlsxPivotTable& table = tables[0];
    EXPECT_EQ(table.sheet, u"Сводка"_s);
    EXPECT_EQ(table.name, u"СводнаяТаблица1"_s);
    EXPECT_EQ(table.sourceSheet, u"Данные"_s);
    EXPECT_EQ(table.sourceRef, u"A1:D5"_s);
    EXPECT_EQ(table.cacheFieldNames, (std::vector<QString>{u"Документ"_s, kOrganisation, kParty, kDirection}));

    // Texts that differ only in case are one item, named as first met.
    std::vector<std::vector<QString>> expected = test::cellTexts(test::readXlsx(file).sheet(u"Данные"_s), 2, 5, 4);
    expected[1][2] = u"АО Василёк"_s;
    EXPECT_EQ(table.records, expected);

    EXPECT_TRUE(table.fields[0].dataField);
    EXPECT_EQ(table.fields[0].axis, QString());
    EXPECT_EQ(table.fields[1].axis, u"axisRow"_s);
    EXPECT_EQ(table.fields[2].axis, u"axisRow"_s);
    EXPECT_EQ(table.fields[3].axis, u"axisCol"_s);
    EXPECT_EQ(table.fields[3].sortType, u"descending"_s);
    EXPECT_EQ(table.rowFields, (std::vector<int>{1, 2}));
    EXPECT_EQ(table.columnFields, (std::vector<int>{3}));
    EXPECT_EQ(shownItems(table, 3), (QStringList{u"Исходящий"_s, u"Входящий"_s, u"Внутренний"_s}));
    EXPECT_EQ(shownItems(table, 2), (QStringList{u"АО Василёк"_s, u"ООО Клевер"_s, QString()}));
    EXPECT_EQ(table.dataFieldName, u"Количество документов"_s);
    EXPECT_EQ(table.dataFieldIndex, 0);
    EXPECT_EQ(table.dataFieldSubtotal, u"count"_s);
    EXPECT_FALSE(table.dataCaption.isEmpty());
    EXPECT_EQ(table.rowHeaderCaption, u"Документы по:"_s);
    EXPECT_EQ(table.grandTotalCaption, u"Всего"_s);

    // Compact form: each group above its inner groups, the grand total last; two heading rows and
    // one column of row items before the three column items and the grand total.
    const std::vector<std::vector<int>> rowItems{{0}, {0, 0}, {0, 1}, {1}, {1, 2}, {}};
    EXPECT_EQ(table.rowItems, rowItems);
    EXPECT_EQ(table.columnItems, 4);
    EXPECT_EQ(table.location, u"A1:E8"_s);
}

// The items are sorted as a Russian reader sorts them, "Ё" beside "Е" and not after "Я", without
// regard to case, whatever locale the process runs under.
TEST_F(PivotTableRenderTest, ItemsAreInTheRussianOrderWhateverTheProcesssLocale)
{
    fillSource({
        {u"Документ"_s, kOrganisation, kParty, kDirection},
        {u"d1"_s, u"о"_s, u"Яблоко"_s, u"Входящий"_s},
        {u"d2"_s, u"о"_s, u"Ель"_s, u"Входящий"_s},
        {u"d3"_s, u"о"_s, u"Ёлка"_s, u"Входящий"_s},
        {u"d4"_s, u"о"_s, u"жук"_s, u"Входящий"_s},
        {u"d5"_s, u"о"_s, u"Ежевика"_s, u"Входящий"_s},
        {u"d6"_s, u"о"_s, u"апельсин"_s, u"Входящий"_s},
        {u"d7"_s, u"о"_s, u"2024"_s, u"Входящий"_s},
    });
    const QStringList expected{u"2024"_s, u"апельсин"_s, u"Ежевика"_s, u"Ёлка"_s, u"Ель"_s, u"жук"_s, u"Яблоко"_s};
    for (const bool russian : {false, true}) {
        SCOPED_TRACE(russian);
        QString file;
        {
            const PlainLocale plain;
            std::optional<testsupport::RussianLocale> locale;
            if (russian) {
                locale.emplace();
                ASSERT_TRUE(locale->available())
                    << "the ru_RU.UTF-8 locale is not generated (scripts/setup.sh does it)";
            }
            m_book->Sheets().Item(1).setPivotTable(spec(8, 4));
            file = save();
        }
        const std::vector<test::XlsxPivotTable> tables = test::readXlsxPivotTables(file);
        ASSERT_EQ(tables.size(), 1u);
        EXPECT_EQ(shownItems(tables[0], 2), expected);
        // Another table in between: the next save computes its layout anew.
        m_book->Sheets().Item(1).setPivotTable(PivotTableSpec{});
    }
}

// Texts a cell cannot hold as they are go into the cache as they go into the cells, and a header
// longer than a field's name may be gives the name its first 255 characters.
TEST_F(PivotTableRenderTest, HostileTextsGoIntoTheCacheAsIntoTheCells)
{
    const QString longHeader = QString(254, u'п') + u"😀 и дальше"_s;
    const QString longText = QString(300, u'я');
    const QList<QString> hostile{
        u"строка\r\nи ещё"_s,
        u"_x0041_ как есть"_s,
        u"звонок\x07 и NUL\x01"_s,
        u"😀 лицо"_s,
        u"<&\"'> \t табуляция"_s,
        longText,
        u"   "_s,
    };
    QList<QStringList> rows{{u"Документ"_s, kOrganisation, kParty, kDirection, longHeader}};
    for (const QString& text : hostile)
        rows.append({text, text, text, u"Входящий"_s, text});
    rows.append({QString(), QString(), QString(), QString(), QString()});
    fillSource(rows);
    const int rowCount = int(rows.size());
    m_book->Sheets().Item(1).setPivotTable(spec(rowCount, 5));

    const QString file = save();
    const std::vector<test::XlsxPivotTable> tables = test::readXlsxPivotTables(file);
    ASSERT_EQ(tables.size(), 1u);
    const test::XlsxPivotTable& table = tables[0];
    const test::XlsxSheet cells = test::readXlsx(file).sheet(u"Данные"_s);
    EXPECT_EQ(table.records, test::cellTexts(cells, 2, rowCount, 5));
    EXPECT_EQ(table.cacheFieldNames.at(1), kOrganisation);
    EXPECT_EQ(cells.cells.at(u"E1"_s).text, longHeader);
    EXPECT_EQ(table.cacheFieldNames.at(4), QString(254, u'п')) << "never half of a surrogate pair";
    // Every text once among the items, the blank last.
    QStringList expectedItems;
    for (const auto& row : test::cellTexts(cells, 2, rowCount, 2))
        expectedItems.append(row[1]);
    EXPECT_EQ(QStringList(table.sharedItems.at(1).begin(), table.sharedItems.at(1).end()), expectedItems);
    const QStringList shown = shownItems(table, 1);
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.last(), QString());
}

TEST_F(PivotTableRenderTest, APivotTableWhoseSourceSheetIsGoneFailsTheSaveAndWritesNoFile)
{
    fillSource({{u"Документ"_s, kOrganisation, kParty, kDirection}, {u"d1"_s, u"о"_s, u"к"_s, u"Входящий"_s}});
    PivotTableSpec missing = spec(2, 4);
    missing.sourceSheet = u"Нет такого"_s;
    m_book->Sheets().Item(1).setPivotTable(missing);

    const QString file = QDir(m_dir.path()).filePath(u"pivot.xlsx"_s);
    EXPECT_THROW(m_book->SaveAs(file), core::Error);
    EXPECT_FALSE(QFile::exists(file));
}

} // namespace
