#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <gtest/gtest.h>

#include "RunFixture.h"
#include "core/MsgBox.h"
#include "run/ExcelApplication.h"
#include "run/StartSequence.h"
#include "support/ScopedVariable.h"

using namespace Qt::StringLiterals;
using namespace core::msgbox;

namespace {

const QString kNoExcel = u"У Вас не установлена программа Microsoft Excel!\r\n"_s
                         u"Сформировать протокол выгрузки в Excel-файле не удалось."_s;

// A run whose spreadsheet application cannot be made, as no folder takes its scratch files: the
// Excel protocol is told as missing, with its true cause, and the run goes on with the others.
class NoExcelTest : public testsupport::RunFixture
{
protected:
    NoExcelTest()
    {
        services.createExcel = [this](QString& cause) {
            ++creations;
            return run::excelApplicationIn({noScratch()}, cause);
        };
    }

    QString noScratch() const { return out() + u"no-such-folder"_s; }

    QString runLog() const
    {
        QFile file(log.logFileName());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringDecoder utf16(QStringDecoder::Utf16LE);
        return utf16.decode(file.readAll());
    }

    int creations = 0;
};

// Unattended: the box's text is told (standard error and the run log, as every unattended box),
// the run log names the cause, the HTML and CSV protocols are written, the end message lists them
// without an offer of Excel, and the exit code says a protocol was not written.
TEST_F(NoExcelTest, AnUnattendedRunTellsTheMissingExcelAndEndsWithTheOtherProtocols)
{
    options.Set_CreateLogFile(1);
    auto run = makeRun();
    const auto outcome = run->run();

    EXPECT_EQ(creations, 1);
    EXPECT_FALSE(outcome.stopped);
    EXPECT_EQ(run::StartSequence::exitCode(outcome), run::StartSequence::kExitProtocolsFailed);
    ASSERT_EQ(ui.boxes.size(), 2U);
    const QString cause = u"нет папки для временных файлов: папки "_s + noScratch() + u" нет."_s;
    EXPECT_EQ(ui.boxes.at(0).prompt, kNoExcel + u"\r\nПричина: "_s + cause);
    EXPECT_EQ(ui.boxes.at(0).style, vbOKOnly | vbInformation);
    EXPECT_EQ(ui.boxes.at(1).prompt, outcome.endMessage);
    EXPECT_EQ(ui.boxes.at(1).style, vbOKOnly | vbInformation);
    EXPECT_TRUE(outcome.endMessage.startsWith(u"Выгрузка документов завершена.\r\nВ папке выгрузки ("_s + out()
                                              + u") созданы файлы протоколов:"_s))
        << outcome.endMessage.toStdString();
    EXPECT_FALSE(outcome.endMessage.contains(u"Открыть Ms Excel"_s));

    ASSERT_EQ(outcome.protocols.size(), 2);
    EXPECT_TRUE(outcome.protocols.at(0).endsWith(u".htm"_s)) << outcome.protocols.at(0).toStdString();
    EXPECT_TRUE(outcome.protocols.at(1).endsWith(u".csv"_s)) << outcome.protocols.at(1).toStdString();
    for (const QString& file : outcome.protocols)
        EXPECT_GT(QFileInfo(file).size(), 0) << file.toStdString();
    ASSERT_EQ(outcome.failedProtocols.size(), 1);
    EXPECT_TRUE(outcome.failedProtocols.at(0).endsWith(u".xlsx"_s));
    EXPECT_FALSE(QFileInfo::exists(outcome.failedProtocols.at(0)));

    const QString text = runLog();
    EXPECT_TRUE(text.contains(u"Программа для Excel-протокола не запущена: "_s + cause))
        << text.right(600).toStdString();
    EXPECT_TRUE(text.contains(u"Выгрузка документов завершена."_s));
}

// The program's own spreadsheet application, with a temporary folder that the system names but that
// does not exist and a home that takes no file (a file stands at its name): the box's third line
// names both folders tried, the missing one as missing.
using MissingScratchTest = testsupport::RunFixture;

TEST_F(MissingScratchTest, TheCauseNamesEveryFolderTriedTheMissingOneAsMissing)
{
    const QString temp = dir.filePath(u"no-such-temp"_s);
    const QString home = dir.filePath(u"home-is-a-file"_s);
    {
        QFile made(home);
        ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    }
    const testsupport::ScopedVariable tempVariable("TMPDIR", temp);
    const testsupport::ScopedVariable homeVariable("HOME", home);
    const auto outcome = makeRun()->run();

    ASSERT_FALSE(ui.boxes.empty());
    EXPECT_EQ(ui.boxes.at(0).prompt, kNoExcel + u"\r\nПричина: нет папки для временных файлов: папки "_s + temp
                                         + u" нет; в папке "_s + home + u" нельзя создать файл."_s);
    ASSERT_EQ(outcome.failedProtocols.size(), 1);
    EXPECT_TRUE(outcome.failedProtocols.at(0).endsWith(u".xlsx"_s));
    EXPECT_FALSE(QFileInfo::exists(temp)) << "the missing folder is named, not made";
}

// The application has scratch space or is not made: the first folder that takes a file is its
// scratch space, and with none nothing is made and the cause names the folders tried.
TEST(ExcelApplicationTest, TheApplicationIsMadeOnlyWithAFolderForItsScratchFiles)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(u"missing"_s);
    const QString file = dir.filePath(u"a-file"_s);
    {
        QFile made(file);
        ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    }
    const QString good = dir.path();
    struct Case
    {
        const char* name;
        QStringList folders;
        QString scratch; // empty: nothing is made
        QString cause;   // why not
    };
    const QString noFolder = u"нет папки для временных файлов: "_s;
    const Case cases[] = {
        {"the first", {good, missing}, good, {}},
        {"the second", {missing, good}, good, {}},
        {"none of two",
         {file, file},
         {},
         noFolder + u"ни в одной из папок "_s + file + u" и "_s + file + u" нельзя создать файл."_s},
        {"none of two, the first missing",
         {missing, file},
         {},
         noFolder + u"папки "_s + missing + u" нет; в папке "_s + file + u" нельзя создать файл."_s},
        {"none of two, both missing",
         {missing, missing + u"-too"_s},
         {},
         noFolder + u"папки "_s + missing + u" нет; папки "_s + missing + u"-too нет."_s},
        {"the only one", {file}, {}, noFolder + u"в папке "_s + file + u" нельзя создать файл."_s},
        {"the only one, missing", {missing}, {}, noFolder + u"папки "_s + missing + u" нет."_s},
        {"no folder at all", {}, {}, noFolder + u"не задана ни временная, ни домашняя папка."_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString cause;
        const auto excel = run::excelApplicationIn(c.folders, cause);
        if (c.scratch.isEmpty()) {
            EXPECT_EQ(excel, nullptr);
            EXPECT_EQ(cause, c.cause);
        } else {
            ASSERT_NE(excel, nullptr);
            EXPECT_EQ(excel->options().tempPath, c.scratch);
            EXPECT_TRUE(cause.isEmpty());
        }
    }
    EXPECT_EQ(QDir(good).entryList({u"fetchling-*"_s}, QDir::Files | QDir::Hidden), QStringList())
        << "the probe leaves nothing behind";
}

} // namespace
