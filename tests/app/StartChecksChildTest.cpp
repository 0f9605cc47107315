#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "UnattendedChild.h"
#include "run/UnloadFolderLock.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using testsupport::ChildOutcome;

const QString kSample = QStringLiteral(FETCHLING_SAMPLE_SANDBOX);
const QString kCrash = u"Сбой программы"_s;

QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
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
        const apptest::UnattendedChild child(dir.path(), kSample);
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
        EXPECT_FALSE(outcome.output.contains(kCrash)) << outcome.describe();
        EXPECT_EQ(entriesOf(target), before) << "the run wrote into " << target.toStdString();
    }
}

// Another run unloads into the folder: the program's start refuses it as its other checks refuse,
// with the refusal's text alone, and exits 1; no failure of the program is told.
TEST(StartChecksChild, AFolderThatAnotherRunUnloadsIntoIsRefusedAsAStartCheck)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const apptest::UnattendedChild child(dir.path(), kSample);
    ASSERT_TRUE(child.setupFailure().empty()) << child.setupFailure();
    const run::UnloadFolderLock anotherRun(child.unloadFolder() + u'/');
    ASSERT_TRUE(anotherRun.isHeld());

    const ChildOutcome outcome = child.run({}, 60s);
    ASSERT_EQ(outcome.end, ChildOutcome::End::Exited) << outcome.describe();
    EXPECT_EQ(outcome.exitCode, 1) << outcome.describe();
    EXPECT_TRUE(outcome.output.contains(run::UnloadFolderLock::refusalText(child.unloadFolder() + u'/')))
        << outcome.describe();
    EXPECT_FALSE(outcome.output.contains(kCrash)) << outcome.describe();
    EXPECT_FALSE(outcome.output.contains(u"Номер ошибки"_s)) << outcome.describe();
    EXPECT_FALSE(QDir(child.unloadFolder()).exists(u"Ромашка"_s)) << "nothing was unloaded";
}

} // namespace
