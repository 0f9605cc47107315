#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "UnattendedChild.h"
#include "core/mFetchlingOptions.h"
#include "platform/family/GlobalUtility.h"
#include "platform/registry/JsonRegistry.h"
#include "run/UnloadFolderLock.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using testsupport::ChildOutcome;

QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// What a run that was not refused leaves in the folder, taken away again: the protocols, the run
// log and the sample's organisation folders, and only what was not there before.
void removeWhatTheRunWrote(const QString& folder, const QStringList& before, const QStringList& after)
{
    for (const QString& name : after) {
        if (before.contains(name))
            continue;
        const bool ours = name.startsWith(u"Протокол выгрузки документов из Диадок от "_s) || name.startsWith(u"Log_"_s)
                          || name == u".N7_Fetchling.lock"_s || name == u"Ромашка"_s || name == u"Василёк"_s;
        if (!ours)
            continue;
        const QString path = folder + u'/' + name;
        if (QFileInfo(path).isDir())
            QDir(path).removeRecursively();
        else
            QFile::remove(path);
    }
}

// The stored unload folder, made a link to "/" or to /var after the settings were written, is
// judged as the folder it leads to: the program refuses it as a system folder, exits 1 and writes
// nothing there, not even as root.
TEST(StartChecksChild, AnUnloadFolderThatLinksToASystemFolderIsRefusedAndNothingIsWrittenThere)
{
    for (const QString& target : {u"/"_s, u"/var"_s}) {
        SCOPED_TRACE(target.toStdString());
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const apptest::UnattendedChild child(dir.path());
        ASSERT_TRUE(child.setupFailure().empty()) << child.setupFailure();
        QDir(child.unloadFolder()).removeRecursively();
        ASSERT_TRUE(QFile::link(target, child.unloadFolder()));
        const QStringList before = entriesOf(target);

        const ChildOutcome outcome = child.run({}, 60s);
        ASSERT_EQ(outcome.end, ChildOutcome::End::Exited) << outcome.describe();
        EXPECT_EQ(outcome.exitCode, 1) << outcome.describe();
        EXPECT_TRUE(
            outcome.output.contains(u"В системные папки выгрузка запрещена.\r\nУкажите другую папку для выгрузки."_s))
            << outcome.describe();
        EXPECT_FALSE(outcome.output.contains(apptest::kCrash)) << outcome.describe();
        const QStringList after = entriesOf(target);
        EXPECT_EQ(after, before) << "the run wrote into " << target.toStdString();
        removeWhatTheRunWrote(target, before, after);
    }
}

// Another run unloads into the folder: the program's start refuses it as its other checks refuse,
// with the refusal's text alone, and exits 1; no failure of the program is told.
TEST(StartChecksChild, AFolderThatAnotherRunUnloadsIntoIsRefusedAsAStartCheck)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const apptest::UnattendedChild child(dir.path());
    ASSERT_TRUE(child.setupFailure().empty()) << child.setupFailure();
    const run::UnloadFolderLock anotherRun(child.unloadFolder() + u'/');
    ASSERT_TRUE(anotherRun.isHeld());

    const ChildOutcome outcome = child.run({}, 60s);
    ASSERT_EQ(outcome.end, ChildOutcome::End::Exited) << outcome.describe();
    EXPECT_EQ(outcome.exitCode, 1) << outcome.describe();
    EXPECT_TRUE(outcome.output.contains(run::UnloadFolderLock::refusalText(child.unloadFolder() + u'/')))
        << outcome.describe();
    EXPECT_FALSE(outcome.output.contains(apptest::kCrash)) << outcome.describe();
    EXPECT_FALSE(outcome.output.contains(u"Номер ошибки"_s)) << outcome.describe();
    EXPECT_FALSE(QDir(child.unloadFolder()).exists(u"Ромашка"_s)) << "nothing was unloaded";
}

// A stored start that is no date, beside a real end in the past: the window that the unattended
// run goes through offers today as the start, and the refusal of the period names the stored text.
TEST(StartChecksChild, ARefusedPeriodNamesTheStoredStartThatWasNoDate)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const apptest::UnattendedChild child(dir.path());
    ASSERT_TRUE(child.setupFailure().empty()) << child.setupFailure();
    {
        platform::registry::JsonRegistry registry(dir.filePath(u"registry"_s));
        platform::family::GlobalUtility utility(registry);
        core::mFetchlingOptions options(utility);
        options.Set_FromDate(u"31.02.2023"_s);
        options.Set_ToDate(u"31.12.2024"_s);
        options.Set_DateBeginMove(0);
        options.Set_DateEndYesterday(0);
    }

    const ChildOutcome outcome = child.run({}, 60s);
    ASSERT_EQ(outcome.end, ChildOutcome::End::Exited) << outcome.describe();
    EXPECT_EQ(outcome.exitCode, 1) << outcome.describe();
    EXPECT_TRUE(outcome.output.contains(u") позже даты окончания (31.12.2024)."_s)) << outcome.describe();
    EXPECT_TRUE(outcome.output.contains(
        u"Сохранённая дата начала \"31.02.2023\" не является датой, вместо неё взята текущая дата ("_s))
        << outcome.describe();
    EXPECT_FALSE(outcome.output.contains(apptest::kCrash)) << outcome.describe();
}

} // namespace
