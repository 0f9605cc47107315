#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "XlsxReader.h"
#include "base/Error.h"
#include "platform/excel/Application.h"
#include "platform/excel/Hyperlinks.h"
#include "platform/excel/Range.h"
#include "platform/excel/ScratchSpace.h"
#include "platform/excel/Workbook.h"
#include "platform/excel/Workbooks.h"
#include "platform/excel/Worksheet.h"
#include "support/PlainUser.h"

using namespace Qt::StringLiterals;
using namespace platform::excel;

namespace {

// The id of a process that has ended: a child that exits at once, waited for.
pid_t endedProcess()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

// Plain scratch names, and the hidden ones a save gives its scratch beside the file.
QStringList scratchEntries(const QString& folder)
{
    return QDir(folder).entryList({u"fetchling-*"_s, u".fetchling-*"_s},
                                  QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

void fillRows(Worksheet& sheet, int from, int to)
{
    for (int row = from; row <= to; ++row)
        sheet.Cells(row, 1).setValue(u"строка "_s + QString::number(row));
}

// Sets the temporary folder for the life of the object, and puts back what was there.
class TemporaryFolderVariable final
{
public:
    explicit TemporaryFolderVariable(const QString& value)
        : m_wasSet(qEnvironmentVariableIsSet("TMPDIR"))
        , m_old(qgetenv("TMPDIR"))
    {
        qputenv("TMPDIR", QFile::encodeName(value));
    }
    ~TemporaryFolderVariable()
    {
        if (m_wasSet)
            qputenv("TMPDIR", m_old);
        else
            qunsetenv("TMPDIR");
    }
    TemporaryFolderVariable(const TemporaryFolderVariable&) = delete;
    TemporaryFolderVariable& operator=(const TemporaryFolderVariable&) = delete;

private:
    bool m_wasSet;
    QByteArray m_old;
};

QStringList everythingIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

class ScratchSpaceTest : public ::testing::Test
{
protected:
    QTemporaryDir m_dir;
    Application m_app{ApplicationOptions{u"16.0"_s, 1, m_dir.path(), {}}};
};

TEST_F(ScratchSpaceTest, NamesCarryTheOwnersProcessId)
{
    const ScratchSpace scratch(m_dir.path());
    const QString name = QFileInfo(scratch.nameTemplate(u"xlsx")).fileName();
    EXPECT_EQ(name, u"fetchling-xlsx-"_s + QString::number(::getpid()) + u"-XXXXXX"_s);
    EXPECT_EQ(ScratchSpace::ownerOf(u"fetchling-rows-4242-Ab12Cd"_s), 4242);
    const ScratchSpace beside(m_dir.path(), ScratchSpace::Names::Hidden);
    EXPECT_EQ(QFileInfo(beside.nameTemplate(u"xlsx")).fileName(),
              u".fetchling-xlsx-"_s + QString::number(::getpid()) + u"-XXXXXX"_s);
    EXPECT_EQ(ScratchSpace::ownerOf(u".fetchling-xlsx-4242-Ab12Cd"_s), 4242);
    for (const QString& other : {u"fetchling-xlsx-Ab12Cd"_s, u"fetchling-rows-x1-Ab12Cd"_s, u"fetchling-rows-0-Ab"_s,
                                 u"other-rows-42-Ab12Cd"_s, u"fetchling-rows-42-"_s})
        EXPECT_EQ(ScratchSpace::ownerOf(other), 0) << other.toStdString();
}

// What a process killed while it built a workbook left behind is removed by the next one that
// spills; what a running process holds, and what is no scratch of ours, stays.
TEST_F(ScratchSpaceTest, TheNextSaveRemovesWhatEndedProcessesLeft)
{
    const QString dead = QString::number(endedProcess());
    const QString folder = m_dir.path();
    ASSERT_TRUE(QDir(folder).mkpath(u"fetchling-xlsx-"_s + dead + u"-Ab12Cd/inner"_s));
    QFile(folder + u"/fetchling-xlsx-"_s + dead + u"-Ab12Cd/workbook.xlsx"_s).open(QIODevice::WriteOnly);
    QFile(folder + u"/fetchling-rows-"_s + dead + u"-Zz98Yy"_s).open(QIODevice::WriteOnly);
    // Process 1 runs as long as the system does.
    ASSERT_TRUE(QDir(folder).mkpath(u"fetchling-xlsx-1-Live01"_s));
    ASSERT_TRUE(QDir(folder).mkpath(u"fetchling-xlsx-Older1"_s));
    QFile(folder + u"/notes.txt"_s).open(QIODevice::WriteOnly);
    // What a save left beside the file it saved.
    const QString unload = folder + u"/unload"_s;
    ASSERT_TRUE(QDir(unload).mkpath(u".fetchling-xlsx-"_s + dead + u"-Hh11Ii/inner"_s));
    ASSERT_TRUE(QDir(unload).mkpath(u".fetchling-xlsx-1-Live02"_s));
    ASSERT_TRUE(QDir(unload).mkpath(u"fetchling-xlsx-"_s + dead + u"-Ab12Cd"_s)) << "plain names are no save's";

    Workbook& book = m_app.Workbooks().Add();
    book.ActiveSheet().Cells(1, 1).setValue(u"Итоги"_s);
    book.SaveAs(unload + u"/book.xlsx"_s);

    EXPECT_EQ(scratchEntries(folder), (QStringList{u"fetchling-xlsx-1-Live01"_s, u"fetchling-xlsx-Older1"_s}));
    EXPECT_EQ(scratchEntries(unload),
              (QStringList{u".fetchling-xlsx-1-Live02"_s, u"fetchling-xlsx-"_s + dead + u"-Ab12Cd"_s}));
    EXPECT_TRUE(QFile::exists(folder + u"/notes.txt"_s));
    EXPECT_TRUE(QFile::exists(unload + u"/book.xlsx"_s));
}

// A process killed while it saves a workbook: its rendering folder beside the file is removed by
// the next process that saves one there.
TEST_F(ScratchSpaceTest, AKillWhileAWorkbookIsSavedLeavesNothingForLong)
{
    const QString folder = m_dir.path();
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        try {
            Application app(ApplicationOptions{u"16.0"_s, 1, folder, {}});
            Workbook& book = app.Workbooks().Add();
            fillRows(book.ActiveSheet(), 1, 200000);
            book.SaveAs(folder + u"/big.xlsx"_s);
        } catch (...) {
            ::_exit(2);
        }
        ::_exit(0);
    }
    const QString childPrefix = u".fetchling-xlsx-"_s + QString::number(child) + u'-';
    const auto childsFolder = [&] {
        const QStringList entries = scratchEntries(folder);
        return std::any_of(entries.cbegin(), entries.cend(),
                           [&](const QString& name) { return name.startsWith(childPrefix); });
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    bool building = false;
    int status = 0;
    bool ended = false;
    while (!building && !ended && std::chrono::steady_clock::now() < deadline) {
        building = childsFolder();
        ended = !building && ::waitpid(child, &status, WNOHANG) == child;
        if (!building && !ended)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (!ended) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
    ASSERT_TRUE(building) << "the child's save was not seen under way";
    ASSERT_TRUE(childsFolder()) << "the killed process could not remove its own";
    EXPECT_FALSE(QFile::exists(folder + u"/big.xlsx"_s));

    Workbook& book = m_app.Workbooks().Add();
    book.ActiveSheet().Cells(1, 1).setValue(u"Итоги"_s);
    book.SaveAs(folder + u"/next.xlsx"_s);
    EXPECT_FALSE(childsFolder()) << scratchEntries(folder).join(u", "_s).toStdString();
}

// A save's scratch lies beside the file it saves: a temporary folder that takes nothing (none at
// its name, a file there, or a folder that may not be written) does not stop it, and nothing is
// left beside the file, whether the save succeeds or not.
TEST_F(ScratchSpaceTest, ASaveNeedsNoTemporaryFolderAndLeavesNothingBesideTheFile)
{
    const QString base = m_dir.path();
    QFile(base + u"/a-file"_s).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QDir(base).mkdir(u"read-only"_s));
    ASSERT_TRUE(QFile::setPermissions(base + u"/read-only"_s, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup
                                                                  | QFile::ExeGroup | QFile::ReadOther
                                                                  | QFile::ExeOther));
    int tried = 0;
    const QStringList temporaryFolders = {base + u"/missing"_s, base + u"/a-file"_s, base + u"/read-only"_s};
    for (const QString& temporary : temporaryFolders) {
        SCOPED_TRACE(temporary.toStdString());
        const QString unload = base + u"/unload-"_s + QString::number(++tried);
        ASSERT_TRUE(QDir().mkpath(unload));
        // Built and saved by a process that the folders' modes bind, the administrator's included.
        const auto answer = testsupport::asPlainUser([&]() -> int {
            const QFileInfo folder(temporary);
            if (folder.isDir() && folder.isWritable())
                return 1;
            const TemporaryFolderVariable variable(temporary);
            Application app; // the system's temporary folder
            Workbook& book = app.Workbooks().Add();
            Worksheet& sheet = book.ActiveSheet();
            try {
                // Rows past what a sheet keeps in memory, and links enough for the renderer to write
                // them itself.
                fillRows(sheet, 1, 30000);
                for (int row = 1; row <= 1200; ++row)
                    sheet.Hyperlinks().Add(sheet.Cells(row, 1),
                                           u"https://diadoc.example/doc/"_s + QString::number(row));
                book.SaveAs(unload + u"/Протокол.xlsx"_s);
            } catch (const core::Error& e) {
                std::fprintf(stderr, "the save failed: %s\n", qPrintable(e.description()));
                return 2;
            }
            if (everythingIn(unload) != QStringList{u"Протокол.xlsx"_s})
                return 3;
            // A folder stands at the name: the save fails after the rendering, and takes its scratch along.
            if (!QDir(unload).mkdir(u"taken.xlsx"_s))
                return 4;
            try {
                book.SaveAs(unload + u"/taken.xlsx"_s);
                return 5;
            } catch (const core::Error&) {
            }
            return 0;
        });
        ASSERT_EQ(answer, 0) << "1 the temporary folder takes files, 2 the save failed, 3 more than the file after "
                                "the save, 4 no folder made, 5 a workbook saved over a folder";
        const test::XlsxSheet read = test::readXlsx(unload + u"/Протокол.xlsx"_s).sheets.at(0);
        EXPECT_EQ(read.cells.at(u"A30000"_s).text, u"строка 30000"_s);
        EXPECT_EQ(read.hyperlinks.size(), 1200u);
        EXPECT_EQ(everythingIn(unload), (QStringList{u"taken.xlsx"_s, u"Протокол.xlsx"_s}));
    }
}

} // namespace
