#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "XlsxReader.h"
#include "base/Error.h"
#include "base/FailureTexts.h"
#include "platform/excel/Application.h"
#include "platform/excel/Hyperlinks.h"
#include "platform/excel/PivotTableSpec.h"
#include "platform/excel/Range.h"
#include "platform/excel/Sheets.h"
#include "platform/excel/Workbook.h"
#include "platform/excel/Workbooks.h"
#include "platform/excel/Worksheet.h"
#include "support/ChildProcess.h"
#include "support/QtPrinters.h"
#include "support/SanitizerBuild.h"
#include "support/SmallDisk.h"

using namespace Qt::StringLiterals;
using namespace platform::excel;

namespace {

constexpr int kDocuments = 1500;

// A protocol's workbook in small: a summary, a statistics sheet with its pivot table, a list whose
// links the renderer writes itself and one whose few links libxlsxwriter writes.
void fillProtocol(Workbook& book)
{
    Sheets& sheets = book.Sheets();
    while (sheets.Count() < 4)
        sheets.Add(After{sheets.Item(sheets.Count())});
    sheets.Item(1).setName(u"Итоги"_s);
    sheets.Item(2).setName(u"Статистика"_s);
    sheets.Item(3).setName(u"Выгружены"_s);
    sheets.Item(4).setName(u"Не выгружены"_s);
    sheets.Item(1).Cells(1, 1).setValue(u"Протокол выгрузки документов из Диадок от "_s);
    Worksheet& unloaded = sheets.Item(3);
    unloaded.Cells(1, 1).setValue(u"Документ"_s);
    unloaded.Cells(1, 2).setValue(u"Организация"_s);
    unloaded.Cells(1, 3).setValue(u"Контрагент"_s);
    for (int row = 2; row <= kDocuments + 1; ++row) {
        unloaded.Cells(row, 1).setValue(u"Счёт-фактура № "_s + QString::number(row));
        unloaded.Cells(row, 2).setValue(row % 3 == 0 ? u"ООО Ромашка"_s : u"АО Василёк"_s);
        unloaded.Cells(row, 3).setValue(u"Контрагент "_s + QString::number(row % 40));
        unloaded.Hyperlinks().Add(unloaded.Cells(row, 1),
                                  u"https://diadoc.example/Box/Document?id="_s + QString::number(row));
    }
    Worksheet& ignored = sheets.Item(4);
    ignored.Cells(1, 1).setValue(u"Документ"_s);
    ignored.Cells(2, 1).setValue(u"Акт № 1"_s);
    ignored.Hyperlinks().Add(ignored.Cells(2, 1), u"https://diadoc.example/Box/Document?id=ignored"_s);
    PivotTableSpec pivot;
    pivot.name = u"СводнаяТаблица1"_s;
    pivot.sourceSheet = u"Выгружены"_s;
    pivot.sourceRows = kDocuments + 1;
    pivot.sourceColumns = 3;
    pivot.rowFields = {u"Организация"_s};
    pivot.columnField = u"Контрагент"_s;
    pivot.countField = u"Документ"_s;
    pivot.countCaption = u"Количество документов"_s;
    sheets.Item(2).setPivotTable(pivot);
}

class SaveFaultsTest : public ::testing::Test
{
protected:
    QTemporaryDir m_dir;
};

// The save meets a full disk in each of its steps as the room left grows from none to what the
// save needs: the links the renderer writes itself (a write that the disk cut short kept no
// cause, and was told as "Unknown error" of a scratch part), the library's scratch files and
// packing, the read-back of the package. Each failure is a full disk and leaves nothing behind;
// the room that takes the workbook takes it whole.
TEST_F(SaveFaultsTest, ASaveOnANearlyFullDiskFailsAsAFullDiskWhateverStepTheDiskStops)
{
    const QString disk = QDir(m_dir.path()).filePath(u"disk"_s);
    const QString file = QDir(disk).filePath(u"book.xlsx"_s);
    int failed = 0;
    int saved = 0;
    // From no room to the room the save needs (a little over 1 MB on the disk, for a file of 60 KB).
    for (qint64 room = 0; room <= 1128 * 1024; room += 24 * 1024) {
        SCOPED_TRACE(room);
        const auto answer = testsupport::onSmallDisk(disk, 4 * 1024 * 1024, [&]() -> int {
            ApplicationOptions options;
            options.tempPath = disk;
            Application application(options);
            Workbook& book = application.Workbooks().Add();
            fillProtocol(book);
            if (!testsupport::fillAllBut(disk, room))
                return 10;
            try {
                book.SaveAs(file);
            } catch (const core::Error& e) {
                const QStringList left = QDir(disk).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
                if (e.number() != core::failure::kDiskFullNumber
                    || e.description() != QString::fromUtf16(core::failure::kDiskFull)) {
                    std::fprintf(stderr, "%s: %s\n", qPrintable(e.description()), qPrintable(e.source()));
                    return 11;
                }
                if (left != QStringList{u"filler"_s}) {
                    std::fprintf(stderr, "left: %s\n", qPrintable(left.join(u", "_s)));
                    return 12;
                }
                return 1;
            }
            const test::XlsxBook read = test::readXlsx(file);
            const test::XlsxSheet& written = read.sheet(u"Выгружены"_s);
            for (int row = 2; row <= kDocuments + 1; ++row) {
                const QString cell = u"A"_s + QString::number(row);
                if (!written.cells.count(cell) || written.hyperlinks.count(cell) == 0)
                    return 13;
            }
            return 0;
        });
        if (!answer)
            GTEST_SKIP() << "this machine lets no test mount a small disk";
        EXPECT_TRUE(*answer == 0 || *answer == 1)
            << "10 not filled, 11 not told as a full disk, 12 files left, 13 a row or link missing: " << *answer;
        failed += *answer == 1;
        saved += *answer == 0;
    }
    EXPECT_GT(failed, 20) << "most rooms are too small";
    EXPECT_GT(saved, 0) << "the largest room takes the workbook";
}

// Leaves the process `spare` descriptors to open: the soft limit is set just above the
// `spare`-th free descriptor number. False when it cannot be set.
bool leaveDescriptors(int spare)
{
    std::set<int> open;
    for (const QString& name : QDir(u"/proc/self/fd"_s).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
        open.insert(name.toInt());
    int limit = 0;
    for (int free = 0; open.count(limit) > 0 || free < spare; ++limit) {
        if (open.count(limit) == 0)
            ++free;
    }
    rlimit files = {};
    if (::getrlimit(RLIMIT_NOFILE, &files) != 0)
        return false;
    files.rlim_cur = rlim_t(limit);
    return ::setrlimit(RLIMIT_NOFILE, &files) == 0;
}

// A save that runs out of descriptors at any step fails as too many open files and leaves nothing
// behind. Each of the eight sheets holds a scratch file of its own from its making to the package:
// with fewer spare descriptors than sheets, a later sheet gets none after the first ones got theirs,
// and the workbook half made is freed, never handed to the library's close, which crashed on it (a
// sheet without scratch used to be told as an invalid sheet name).
TEST_F(SaveFaultsTest, ASaveShortOfDescriptorsFailsAsTooManyFilesAtEveryStep)
{
    if (testsupport::sanitizerNeedsFreeDescriptors())
        GTEST_SKIP() << "the sanitizer build needs free descriptors to check the types it meets";
    const QString folder = QDir(m_dir.path()).filePath(u"out"_s);
    QDir().mkpath(folder);
    bool saved = false;
    int failed = 0;
    for (int spare = 0; spare <= 40 && !saved; ++spare) {
        SCOPED_TRACE(spare);
        const auto answer = testsupport::inChildProcess([&]() -> int {
            ApplicationOptions options;
            options.tempPath = folder;
            Application application(options);
            Workbook& book = application.Workbooks().Add();
            Sheets& sheets = book.Sheets();
            while (sheets.Count() < 8)
                sheets.Add(After{sheets.Item(sheets.Count())});
            for (int index = 1; index <= sheets.Count(); ++index)
                sheets.Item(index).Cells(1, 1).setValue(u"Лист "_s + QString::number(index));
            if (!leaveDescriptors(spare))
                return 10;
            try {
                book.SaveAs(QDir(folder).filePath(u"book.xlsx"_s));
                return 1;
            } catch (const core::Error& e) {
                if (e.number() != core::failure::kTooManyFilesNumber) {
                    std::fprintf(stderr, "%s: %s\n", qPrintable(e.description()), qPrintable(e.source()));
                    return 11;
                }
            }
            return 0;
        });
        ASSERT_TRUE(answer.has_value());
        saved = *answer == 1;
        failed += *answer == 0;
        if (!saved) {
            EXPECT_EQ(*answer, 0) << "10 no limit, 11 another failure, 128 and more the signal that ended it";
            EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        }
    }
    EXPECT_GE(failed, 8) << "a limit for each sheet's scratch file";
    EXPECT_TRUE(saved) << "enough descriptors save the workbook";
}

} // namespace
