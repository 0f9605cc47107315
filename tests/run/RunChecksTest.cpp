#include <cstdio>

#include <sys/mount.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "RunFixture.h"
#include "core/MsgBox.h"
#include "core/mAPI.h"
#include "core/mFetchlingOptions.h"
#include "platform/shell/LinuxSpecialFolders.h"
#include "run/DateRules.h"
#include "run/Run.h"
#include "run/RunRequest.h"
#include "support/ScriptedUiServices.h"
#include "support/SmallDisk.h"
#include "support/TestRegistry.h"

using namespace Qt::StringLiterals;
using namespace core::msgbox;

namespace {

// ---- Date rules -------------------------------------------------------------------------------

class DateRulesTest : public ::testing::Test
{
protected:
    // Declared before options, so it is built first; options reads and writes its values through
    // registry.utility.
    testsupport::TestRegistry registry;
    core::mFetchlingOptions options{registry.utility};
    // Every expected date below is worked from this day: yesterday is 14.01.2025, and a stored
    // date that is no date is replaced by 15.01.2025.
    const QDate today{2025, 1, 15};
};

// The stored period is 01.01.2024 to 31.12.2024. With the start rule on, the start moves to the
// last end date 10.01.2025. With the yesterday rule on, the end becomes 14.01.2025 and oldEnd
// notes the former end. With both on, the start (10.01.2025) falls after the end of the period the
// first rule alone leaves, and the test expects that as it is.
TEST_F(DateRulesTest, TheStartRulesMoveTheStartToTheLastEndAndTheEndToYesterday)
{
    struct Case
    {
        int beginMove;
        int endYesterday;
        QString lastDateEnd;
        QDate from;
        QDate to;
        QString oldEnd;
    } cases[] = {
        {0, 0, u"10.01.2025"_s, QDate(2024, 1, 1), QDate(2024, 12, 31), {}},
        {1, 0, {}, QDate(2024, 1, 1), QDate(2024, 12, 31), {}}, // nothing kept: the stored start stays
        {1, 0, u"10.01.2025"_s, QDate(2025, 1, 10), QDate(2024, 12, 31), {}},
        {0, 1, u"10.01.2025"_s, QDate(2024, 1, 1), QDate(2025, 1, 14), u"(ранее по 31.12.2024)"_s},
        {1, 1, u"10.01.2025"_s, QDate(2025, 1, 10), QDate(2025, 1, 14), u"(ранее по 31.12.2024)"_s},
    };
    for (const Case& c : cases) {
        // Names the case by its two rules, for example 11 when both are on and 10 when only the
        // start moves.
        SCOPED_TRACE(c.beginMove * 10 + c.endYesterday);
        options.Set_FromDate(u"01.01.2024"_s);
        options.Set_ToDate(u"31.12.2024"_s);
        options.Set_DateBeginMove(c.beginMove);
        options.Set_DateEndYesterday(c.endYesterday);
        options.Set_LastDateEnd(c.lastDateEnd);
        const auto period = run::DateRules::atStart(options, today);
        EXPECT_EQ(period.from, c.from);
        EXPECT_EQ(period.to, c.to);
        EXPECT_EQ(period.oldEnd, c.oldEnd);
        EXPECT_TRUE(period.replaced.isEmpty());
    }
    // After the options change, the last two rules apply again to the dates shown.
    options.Set_DateBeginMove(1);
    options.Set_DateEndYesterday(0);
    options.Set_LastDateEnd(u"05.01.2025"_s);
    // moved reapplies the rules to the dates passed in. The start becomes the new last end date,
    // 05.01.2025. The end stays 03.03.2024 because the yesterday rule is off. The old-end note
    // passed in is dropped, since no end was replaced.
    const auto moved =
        run::DateRules::moved(options, {QDate(2024, 2, 2), QDate(2024, 3, 3), u"(ранее по x)"_s, {}}, today);
    EXPECT_EQ(moved.from, QDate(2025, 1, 5));
    EXPECT_EQ(moved.to, QDate(2024, 3, 3));
    EXPECT_TRUE(moved.oldEnd.isEmpty());
}

// A stored date that names no real day counts as not stored: the period takes the setting's
// default (today; nothing for the last end date) and says which value it replaced. Nothing becomes
// a date of its own making.
TEST_F(DateRulesTest, AStoredDateThatIsNoDateIsTakenAsNotStoredAndTold)
{
    struct Case
    {
        const char* name;
        QString fromDate;
        QString toDate;
        QString lastDateEnd;
        QDate from;
        QDate to;
        QStringList replaced;
    } cases[] = {
        {"real dates", u"01.01.2024"_s, u"31.12.2024"_s, u"01.06.2024"_s, QDate(2024, 6, 1), QDate(2024, 12, 31), {}},
        {"no such day",
         u"31.02.2024"_s,
         u"31.12.2024"_s,
         {},
         today,
         QDate(2024, 12, 31),
         {u"Сохранённое значение FromDate \"31.02.2024\" не является датой и заменено значением по умолчанию "
          u"15.01.2025."_s}},
        {"no such month",
         u"01.01.2024"_s,
         u"99.99.9999"_s,
         {},
         QDate(2024, 1, 1),
         today,
         {u"Сохранённое значение ToDate \"99.99.9999\" не является датой и заменено значением по умолчанию "
          u"15.01.2025."_s}},
        {"both and the last end",
         u"x"_s,
         u"32.01.2024"_s,
         u"29.02.2023"_s,
         today,
         today,
         {u"Сохранённое значение FromDate \"x\" не является датой и заменено значением по умолчанию 15.01.2025."_s,
          u"Сохранённое значение ToDate \"32.01.2024\" не является датой и заменено значением по умолчанию "
          u"15.01.2025."_s,
          u"Сохранённое значение LastDateEnd \"29.02.2023\" не является датой и не используется."_s}},
        {"a leap day", u"29.02.2024"_s, u"31.12.2024"_s, {}, QDate(2024, 2, 29), QDate(2024, 12, 31), {}},
    };
    // The start rule is on, so a valid LastDateEnd takes the start's place. In "real dates"
    // 01.06.2024 replaces 01.01.2024. In the last-end case, 29.02.2023 names no day (2023 is no
    // leap year), so it is not used and the start stays today.
    options.Set_DateBeginMove(1);
    options.Set_DateEndYesterday(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        options.Set_FromDate(c.fromDate);
        options.Set_ToDate(c.toDate);
        options.Set_LastDateEnd(c.lastDateEnd);
        const auto period = run::DateRules::atStart(options, today);
        EXPECT_EQ(period.from, c.from);
        EXPECT_EQ(period.to, c.to);
        QStringList lines;
        for (const run::StandIn& standIn : period.replaced)
            lines.append(standIn.logLine());
        EXPECT_EQ(lines, c.replaced);
        EXPECT_NE(period.from, QDate(2000, 1, 1));
    }
}

// A stored date is the form the program writes and nothing else: a text that merely reads as a
// date to a lenient reader (a sign before the year, a short part, blanks, other digits) is no date
// either, and today stands in for it with its note, as for a day that does not exist.
TEST_F(DateRulesTest, AStoredTextNotInTheProgramsOwnFormIsNoDate)
{
    // Each text differs from the two-digit day, two-digit month, four ASCII-digit year form by a
    // sign, a short or long part, a blank, another separator, a trailing letter or full-width
    // digits. 01.01.0000 names year zero, which QDate does not have.
    const QString notDates[] = {
        u"31.12.-2024"_s,
        u"31.12.+2024"_s,
        u"+1.12.2024"_s,
        u"-1.12.2024"_s,
        u"1.12.2024"_s,
        u"31.1.2024"_s,
        u"31.12.24"_s,
        u"31.12.02024"_s,
        u" 31.12.2024"_s,
        u"31.12.2024 "_s,
        u"31-12-2024"_s,
        u"31.12.2024x"_s,
        u"31.12.\uFF12\uFF10\uFF12\uFF14"_s,
        u"01.01.0000"_s,
    };
    options.Set_DateBeginMove(1);
    options.Set_DateEndYesterday(0);
    options.Set_ToDate(u"31.12.2024"_s);
    for (const QString& text : notDates) {
        SCOPED_TRACE(text.toStdString());
        options.Set_FromDate(text);
        options.Set_LastDateEnd(text);
        const auto period = run::DateRules::atStart(options, today);
        EXPECT_EQ(period.from, today);
        EXPECT_EQ(period.to, QDate(2024, 12, 31));
        EXPECT_EQ(run::DateRules::standIns(period.replaced, period.from, period.to),
                  QStringList{u"Сохранённая дата начала \""_s + text
                              + u"\" не является датой, вместо неё взята текущая дата (15.01.2025)."_s});
        ASSERT_EQ(period.replaced.size(), 2);
        EXPECT_EQ(period.replaced.at(1).logLine(),
                  u"Сохранённое значение LastDateEnd \""_s + text + u"\" не является датой и не используется."_s);
    }
    // The form the program writes is read as before.
    options.Set_FromDate(u"01.02.2024"_s);
    // With no last end date kept, the start rule has nothing to move to, so the stored start is
    // read as it stands.
    options.Set_LastDateEnd({});
    EXPECT_EQ(run::DateRules::atStart(options, today).from, QDate(2024, 2, 1));
}

// keepsEndDate is true only in the complete case. A stop by the person or by a failure, a stop of
// the protocols, or even one given-up list or document each make it false.
TEST_F(DateRulesTest, TheEndDateIsKeptOnlyAfterARunThatWentToItsEndWithEveryListAndDocument)
{
    struct Case
    {
        const char* name;
        bool stopped;
        bool protocolsStopped;
        QString stopReason;
        int listsFailed;
        int downloadsFailed;
        bool keeps;
    } cases[] = {
        {"complete", false, false, {}, 0, 0, true},
        {"documents given up", false, false, {}, 0, 2, false},
        {"one document given up", false, false, {}, 0, 1, false},
        {"a list and a document given up", false, false, {}, 1, 1, false},
        {"a list given up", false, false, {}, 1, 0, false},
        {"stopped by the person", true, false, {}, 0, 0, false},
        {"its protocols stopped by the person", false, true, {}, 0, 0, false},
        {"stopped by a failure", true, false, u"Ошибка записи в файл"_s, 0, 0, false},
        {"stopped by a failed allocation", true, false, u"bad allocation"_s, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run::RunOutcome outcome;
        outcome.stopped = c.stopped;
        outcome.protocolsStopped = c.protocolsStopped;
        outcome.stopReason = c.stopReason;
        outcome.listsFailed = c.listsFailed;
        outcome.downloadsFailed = c.downloadsFailed;
        EXPECT_EQ(run::DateRules::keepsEndDate(outcome), c.keeps);
    }

    // afterRun stores the end as LastDateEnd only when told the run kept it, and returns a new
    // start only while DateBeginMove is on. The last call passes a kept flag of false, so
    // 20.01.2025 is not stored. It returns 14.01.2025, the value stored by the call before.
    options.Set_LastDateEnd(u"01.06.2024"_s);
    options.Set_DateBeginMove(0);
    EXPECT_FALSE(run::DateRules::afterRun(options, QDate(2024, 12, 31), false).isValid());
    EXPECT_EQ(options.GetDefault_LastDateEnd(), u"01.06.2024"_s) << "not kept: the old end date stays";
    EXPECT_FALSE(run::DateRules::afterRun(options, QDate(2024, 12, 31), true).isValid()) << "the start does not move";
    EXPECT_EQ(options.GetDefault_LastDateEnd(), u"31.12.2024"_s);
    options.Set_DateBeginMove(1);
    EXPECT_EQ(run::DateRules::afterRun(options, QDate(2025, 1, 14), true), QDate(2025, 1, 14));
    EXPECT_EQ(run::DateRules::afterRun(options, QDate(2025, 1, 20), false), QDate(2025, 1, 14));
}

// ---- Unload folder checks ---------------------------------------------------------------------

class UnloadFolderTest : public ::testing::Test
{
protected:
    // The home must exist before any check, since one case makes its Documents folder below it.
    UnloadFolderTest() { QDir().mkpath(home()); }

    QString home() const { return dir.filePath(u"users/me"_s); }

    // Declared before folders, so home() can already use dir when folders is built.
    QTemporaryDir dir;
    platform::shell::LinuxSpecialFolders folders{home(), home() + u"/.config"_s};
    core::mAPI api{folders};
    testsupport::ScriptedUiServices ui;
};

// Every case refuses before any question: asked stays false and no box is shown. The cases cover
// an empty text, system folders and links into them, another user's home, a path below a plain
// file, a drive letter written in Cyrillic, and a relative path.
TEST_F(UnloadFolderTest, EachCheckRefusesWithItsMessage)
{
    QFile plain(dir.filePath(u"plain"_s));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // Links that lead into system folders, the second to one still to be made.
    ASSERT_TRUE(QFile::link(u"/"_s, dir.filePath(u"to-root"_s)));
    ASSERT_TRUE(QFile::link(u"/var"_s, dir.filePath(u"to-var"_s)));
    // The link's target does not exist yet; the check must still see that it leads into a system
    // folder, and must not make it.
    ASSERT_TRUE(QFile::link(u"/etc/n7-fetchling-out"_s, dir.filePath(u"to-new-in-etc"_s)));
    const QString banned = u"В системные папки выгрузка запрещена.\r\nУкажите другую папку для выгрузки."_s;
    struct Case
    {
        QString text;
        QString refusal;
        int style;
    } cases[] = {
        {{}, u"Выберите папку для сохранения файлов Диадок."_s, vbOKOnly | vbInformation},
        {u"/var/lib/n7-out"_s, banned, vbOKOnly | vbExclamation},
        {u"/usr/share/n7-out/"_s, banned, vbOKOnly | vbExclamation},
        {dir.filePath(u"users/other/out"_s), banned, vbOKOnly | vbExclamation},
        {dir.filePath(u"to-root"_s), banned, vbOKOnly | vbExclamation},
        {dir.filePath(u"to-root/srv"_s), banned, vbOKOnly | vbExclamation},
        {dir.filePath(u"to-var/"_s), banned, vbOKOnly | vbExclamation},
        {dir.filePath(u"to-var/n7-fetchling-out"_s), banned, vbOKOnly | vbExclamation},
        {dir.filePath(u"to-new-in-etc"_s), banned, vbOKOnly | vbExclamation},
        {u"/lost+found/n7-fetchling-out"_s, banned, vbOKOnly | vbExclamation},
        {dir.filePath(u"plain/out"_s),
         u"Не удалось создать папку \""_s + dir.filePath(u"plain/out/"_s) + u"\" для сохранения файлов Диадок."_s,
         vbOKOnly | vbExclamation},
        {u"С:\\Данные"_s,
         u"Не удалось создать папку \"С:/Данные/\" для сохранения файлов Диадок.\r\n\r\nИмя диска C: задано "_s
         u"кириллической (русской) буквой."_s,
         vbOKOnly | vbExclamation},
        {u"data/out"_s, u"Не удалось создать папку \"data/out/\" для сохранения файлов Диадок."_s,
         vbOKOnly | vbExclamation},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const auto check = run::UnloadFolder::check(c.text, api, ui);
        EXPECT_FALSE(check.ok());
        EXPECT_EQ(check.refusal, c.refusal);
        EXPECT_EQ(check.style, c.style);
        EXPECT_FALSE(check.asked);
    }
    EXPECT_TRUE(ui.boxes.empty());
    // The drive path begins with a Cyrillic letter, so as a relative path it would be made below
    // the process's working folder; neither it nor data may appear there.
    EXPECT_FALSE(QDir(u"С:"_s).exists()) << "nothing is made below the working folder";
    EXPECT_FALSE(QDir(u"data"_s).exists());
    for (const auto* made : {u"/var/n7-fetchling-out", u"/etc/n7-fetchling-out", u"/lost+found/n7-fetchling-out"})
        EXPECT_FALSE(QFileInfo::exists(QString::fromUtf16(made))) << "nothing is made in a system folder";
}

TEST_F(UnloadFolderTest, AFolderThatStandsAndTakesFilesPassesNormalised)
{
    // Backslashes become slashes, the doubled slash collapses to one, and the result keeps one
    // trailing slash. The check makes the folder and writes a probe file there, then removes it.
    const auto check = run::UnloadFolder::check(dir.filePath(u"out\\today//"_s), api, ui);
    EXPECT_TRUE(check.ok()) << check.refusal.toStdString();
    EXPECT_EQ(check.folder, dir.filePath(u"out/today/"_s));
    EXPECT_TRUE(QDir(check.folder).exists());
    EXPECT_TRUE(QDir(check.folder).isEmpty()) << "the probe file is gone";
}

TEST_F(UnloadFolderTest, AFolderInTheHomeIsAskedForAndAnUnattendedRunDeclines)
{
    const QString path = home() + u"/Документы/out/"_s;
    const QString question = u"Выгрузка в указанную папку \""_s + path
                             + u"\" крайне не рекомендуется.\r\nЖелательно выбрать папки вне специальных папок "_s
                               u"Windows.\r\nЕсли всё же хотите выгрузить в указанную папку, нажмите \"ОК\"."_s;
    // The first answer, OK, lets the folder in the home pass and makes it. Cancel and then an
    // unattended run both refuse with the question as the refusal. Three boxes are shown in all,
    // so an unattended run still records the question, and its default button is the second.
    ui.expectBox(vbOK);
    const auto accepted = run::UnloadFolder::check(path, api, ui);
    EXPECT_TRUE(accepted.ok());
    EXPECT_TRUE(QDir(path).exists());
    ui.expectBox(vbCancel);
    const auto declined = run::UnloadFolder::check(path, api, ui);
    ui.unattended = true;
    const auto unattended = run::UnloadFolder::check(path, api, ui);
    for (const auto* check : {&declined, &unattended}) {
        EXPECT_FALSE(check->ok());
        EXPECT_TRUE(check->asked);
        EXPECT_EQ(check->refusal, question);
    }
    ASSERT_EQ(ui.boxes.size(), 3U);
    for (const auto& box : ui.boxes) {
        EXPECT_EQ(box.prompt, question);
        EXPECT_EQ(box.style, vbOKCancel | vbQuestion | vbDefaultButton2);
    }
}

TEST_F(UnloadFolderTest, AReadOnlyFolderIsRefused)
{
    const QString path = dir.filePath(u"readonly"_s);
    const testsupport::ReadOnlyFolder readOnly(path);
    // asPlainUser runs the lambda as a plain user and returns its code. The folder is first tried
    // directly, so that a folder that takes files all the same is told apart from the check
    // wrongly letting it pass.
    const auto answer = testsupport::asPlainUser([&]() -> int {
        if (readOnly.takesFiles())
            return 1;
        const auto check = run::UnloadFolder::check(path, api, ui);
        if (check.ok())
            return 2;
        // The refusal names the folder with the trailing slash the check adds.
        if (check.refusal != u"Не удалось создать папку \""_s + path + u"/\" для сохранения файлов Диадок."_s) {
            std::fprintf(stderr, "told: %s\n", qPrintable(check.refusal));
            return 3;
        }
        return 0;
    });
    EXPECT_EQ(answer, 0) << "1 the folder takes files all the same, 2 it passed, 3 another refusal";
    EXPECT_TRUE(QDir(path).isEmpty()) << "the probe file is gone";
}

// A folder on a file system mounted read-only refuses files to every user, the administrator too.
TEST_F(UnloadFolderTest, AFolderOnAReadOnlyFileSystemIsRefused)
{
    const QString path = dir.filePath(u"read-only-disk"_s);
    // onSmallDisk makes a 64 KiB disk at path and runs the lambda on it. It returns no value when
    // the disk cannot be made, which skips the test. The remount turns the mounted disk read-only
    // in place; code 10 tells that this step failed.
    const auto answer = testsupport::onSmallDisk(path, 64 * 1024, [&]() -> int {
        if (::mount(nullptr, QFile::encodeName(path).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            return 10;
        const auto check = run::UnloadFolder::check(path, api, ui);
        if (check.ok())
            return 1;
        if (check.refusal != u"Не удалось создать папку \""_s + path + u"/\" для сохранения файлов Диадок."_s) {
            std::fprintf(stderr, "told: %s\n", qPrintable(check.refusal));
            return 2;
        }
        return 0;
    });
    if (!answer)
        GTEST_SKIP() << "this machine lets no test mount a small disk";
    EXPECT_EQ(*answer, 0) << "10 not made read-only, 1 it passed, 2 another refusal";
}

} // namespace
