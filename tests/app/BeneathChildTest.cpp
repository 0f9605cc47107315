#include <csignal>

#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "UnattendedChild.h"
#include "base/TextCodec.h"
#include "core/mFetchlingOptions.h"
#include "platform/family/GlobalUtility.h"
#include "platform/registry/JsonRegistry.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString kProtocolStem = u"Протокол выгрузки документов из Диадок от "_s;
constexpr std::chrono::milliseconds kDeadline = 120s;

// What a folder that must stay empty holds, told briefly.
std::string nothingBelow(const QString& folder)
{
    const QStringList found = apptest::everythingBelow(folder);
    return found.isEmpty() ? std::string()
                           : std::to_string(found.size()) + " entries below " + folder.toStdString() + ", first "
                                 + found.first().toStdString();
}

QStringList protocolsIn(const QString& folder)
{
    return QDir(folder).entryList({kProtocolStem + u'*'}, QDir::Files);
}

// Waits until the name appears in the folder (or the deadline passes): told by the kernel at
// once, so that the child is stopped right after it made the file.
bool waitForName(const QString& folder, const QString& name, QProcess& process)
{
    const int watch = ::inotify_init1(IN_CLOEXEC);
    if (watch < 0)
        return false;
    ::inotify_add_watch(watch, QFile::encodeName(folder).constData(), IN_CREATE);
    bool seen = QFileInfo::exists(folder + u'/' + name);
    for (int waited = 0; !seen && waited < kDeadline.count() && process.state() == QProcess::Running; waited += 10) {
        pollfd ready{watch, POLLIN, 0};
        if (::poll(&ready, 1, 10) > 0) {
            alignas(inotify_event) char events[4096];
            // The events only wake the wait; the file's presence is asked for below.
            [[maybe_unused]] const ssize_t drained = ::read(watch, events, sizeof events);
        }
        seen = QFileInfo::exists(folder + u'/' + name);
    }
    ::close(watch);
    return seen;
}

class BeneathChild : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(child.setupFailure().empty()) << child.setupFailure();
        ASSERT_TRUE(QDir().mkpath(elsewhere));
        ASSERT_TRUE(QDir().mkpath(child.unloadFolder()));
        platform::registry::JsonRegistry registry(dir.filePath(u"registry"_s));
        platform::family::GlobalUtility utility(registry);
        core::mFetchlingOptions options(utility);
        options.Set_CreateLogFile(1);
    }

    QTemporaryDir dir;
    const apptest::UnattendedChild child{dir.path()};
    // Another folder of the same owner, where a link leads.
    const QString elsewhere = dir.filePath(u"elsewhere"_s);
};

// The unload folder is renamed once the run holds it, and a link to another folder takes its
// name: the run goes on into the folder it judged, under its new name, and writes nothing where
// the link leads.
TEST_F(BeneathChild, AFolderSwappedForALinkAfterTheStartKeepsTakingTheRunsFiles)
{
    QProcess process;
    ASSERT_TRUE(child.start(process));
    ASSERT_TRUE(waitForName(child.unloadFolder(), u".N7_Fetchling.lock"_s, process)) << process.readAll().toStdString();
    ::kill(static_cast<pid_t>(process.processId()), SIGSTOP);
    const QString renamed = dir.filePath(u"renamed"_s);
    const bool swapped = QDir().rename(child.unloadFolder(), renamed) && QFile::link(elsewhere, child.unloadFolder());
    ::kill(static_cast<pid_t>(process.processId()), SIGCONT);
    ASSERT_TRUE(swapped);

    const testsupport::ChildOutcome outcome = testsupport::awaitEnd(process, kDeadline);
    ASSERT_NE(outcome.end, testsupport::ChildOutcome::End::Hung) << outcome.describe();
    EXPECT_EQ(outcome.end, testsupport::ChildOutcome::End::Exited) << outcome.describe();
    EXPECT_EQ(outcome.exitCode, 0) << outcome.describe();
    EXPECT_EQ(nothingBelow(elsewhere), std::string()) << outcome.describe();
    EXPECT_EQ(protocolsIn(renamed).size(), 3) << outcome.describe();
    EXPECT_EQ(QDir(renamed).entryList({u"Log_*"_s}, QDir::Files).size(), 1);
    EXPECT_FALSE(QFileInfo::exists(renamed + u"/.N7_Fetchling.lock"_s));
    const QStringList written = apptest::everythingBelow(renamed);
    EXPECT_TRUE(std::any_of(written.cbegin(), written.cend(),
                            [](const QString& path) { return path.endsWith(u"/DCInfo.n7l"_s); }));
}

// A level below the unload folder is a link before the run: the documents below it are not
// unloaded, each with a reason that names the link, the run ends with 3, and nothing is written
// where the link leads.
TEST_F(BeneathChild, ALinkBelowTheUnloadFolderIgnoresItsDocumentsNamingTheLink)
{
    const QString link = child.unloadFolder() + u"/Ромашка"_s;
    ASSERT_TRUE(QFile::link(elsewhere, link));

    const testsupport::ChildOutcome outcome = child.run({}, kDeadline);
    ASSERT_EQ(outcome.end, testsupport::ChildOutcome::End::Exited) << outcome.describe();
    EXPECT_EQ(outcome.exitCode, 3) << outcome.describe();
    EXPECT_EQ(nothingBelow(elsewhere), std::string()) << outcome.describe();

    // The page of the protocol lists the documents that were not unloaded with their reasons.
    const QStringList html = QDir(child.unloadFolder()).entryList({kProtocolStem + u"*.htm"_s}, QDir::Files);
    ASSERT_EQ(html.size(), 1) << outcome.describe();
    QFile file(child.unloadFolder() + u'/' + html.first());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString protocol = core::TextCodec::fromCp1251(file.readAll());
    const QString reason = u"Папка &quot;"_s + link + u"&quot; является ссылкой на другое место"_s;
    EXPECT_TRUE(protocol.contains(reason))
        << protocol.mid(protocol.indexOf(u"Причина невыгрузки"_s), 3000).toStdString();
    EXPECT_FALSE(protocol.contains(u"/Василёк/"_s + u"&quot; является ссылкой"_s));
}

// An earlier run's folder where a document's DCInfo.n7l and its shortcut, and the lock's name, were
// given to links: the next run replaces each link by its own file and writes nothing where the
// links lead, neither into a file that stands there nor by making one that does not.
TEST_F(BeneathChild, LinksAtFinalNamesInAnEarlierRunsFolderAreReplacedNotWrittenThrough)
{
    const testsupport::ChildOutcome first = child.run({}, kDeadline);
    ASSERT_EQ(first.end, testsupport::ChildOutcome::End::Exited) << first.describe();
    ASSERT_EQ(first.exitCode, 0) << first.describe();

    QStringList metadata;
    QDirIterator it(child.unloadFolder(), {u"DCInfo.n7l"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        metadata.append(it.next());
    ASSERT_FALSE(metadata.isEmpty());
    const QString document = QFileInfo(metadata.first()).path();
    const QStringList shortcuts = QDir(document).entryList({u"diadoc.documentID=*.url"_s}, QDir::Files);
    ASSERT_EQ(shortcuts.size(), 1);

    const QString kept = elsewhere + u"/kept.txt"_s;
    QFile file(kept);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("someone else's file");
    file.close();
    const QStringList planted = {document + u"/DCInfo.n7l"_s, document + u'/' + shortcuts.first(),
                                 child.unloadFolder() + u"/.N7_Fetchling.lock"_s};
    const QStringList targets = {kept, elsewhere + u"/made-through-a-link.url"_s, elsewhere + u"/lock"_s};
    for (qsizetype i = 0; i < planted.size(); ++i) {
        QFile::remove(planted.at(i));
        ASSERT_TRUE(QFile::link(targets.at(i), planted.at(i))) << planted.at(i).toStdString();
    }

    const testsupport::ChildOutcome outcome = child.run({}, kDeadline);
    ASSERT_EQ(outcome.end, testsupport::ChildOutcome::End::Exited) << outcome.describe();
    EXPECT_EQ(outcome.exitCode, 0) << outcome.describe();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("someone else's file"));
    EXPECT_EQ(QDir(elsewhere).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({u"kept.txt"_s}))
        << outcome.describe();
    for (const QString& name : planted.mid(0, 2)) {
        EXPECT_FALSE(QFileInfo(name).isSymLink()) << name.toStdString();
        EXPECT_TRUE(QFileInfo(name).isFile()) << name.toStdString();
    }
    EXPECT_FALSE(QFileInfo(planted.last()).isSymLink()) << "the lock took its name and let it go";
    EXPECT_FALSE(QFileInfo::exists(planted.last()));
}

// The first document folder of an earlier run (one that holds a metadata file), and its content
// files: what a rerun writes again.
struct DocumentFolder
{
    QString path;
    QStringList content;
};

DocumentFolder firstDocumentFolder(const QString& unloadFolder)
{
    QDirIterator it(unloadFolder, {u"DCInfo.n7l"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        DocumentFolder found{QFileInfo(it.next()).path(), {}};
        for (const QString& name : QDir(found.path).entryList(QDir::Files)) {
            if (name != u"DCInfo.n7l"_s && !name.endsWith(u".url"_s))
                found.content.append(name);
        }
        if (!found.content.isEmpty())
            return found;
    }
    return {};
}

QString protocolText(const QString& folder, const QString& extension)
{
    const QStringList found = QDir(folder).entryList({kProtocolStem + u'*' + extension}, QDir::Files);
    if (found.size() != 1)
        return {};
    QFile file(folder + u'/' + found.first());
    return file.open(QIODevice::ReadOnly) ? core::TextCodec::fromCp1251(file.readAll()) : QString();
}

// An earlier run's folder where a document's metadata file and shortcut were given to FIFOs (with
// no reader, an open for writing waits for ever): the rerun opens neither, ends, and names what
// stands there as the reason the document was not unloaded. A stop asked meanwhile ends it too.
class FifoAtFinalNames : public BeneathChild, public testing::WithParamInterface<bool>
{
};

TEST_P(FifoAtFinalNames, TheRerunEndsAndTheDocumentSaysWhatStandsThere)
{
    const bool stopped = GetParam();
    const testsupport::ChildOutcome first = child.run({}, kDeadline);
    ASSERT_EQ(first.end, testsupport::ChildOutcome::End::Exited) << first.describe();
    ASSERT_EQ(first.exitCode, 0) << first.describe();
    const DocumentFolder document = firstDocumentFolder(child.unloadFolder());
    ASSERT_FALSE(document.path.isEmpty());
    const QStringList shortcuts = QDir(document.path).entryList({u"diadoc.documentID=*.url"_s}, QDir::Files);
    ASSERT_EQ(shortcuts.size(), 1);
    const QStringList fifos = {document.path + u"/DCInfo.n7l"_s, document.path + u'/' + shortcuts.first()};
    for (const QString& fifo : fifos) {
        ASSERT_TRUE(QFile::remove(fifo));
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    }
    for (const QString& protocol : protocolsIn(child.unloadFolder()))
        ASSERT_TRUE(QFile::remove(child.unloadFolder() + u'/' + protocol));

    // A safety net only: the rerun takes seconds.
    constexpr std::chrono::milliseconds kRerunDeadline = kDeadline / 2;
    QProcess process;
    ASSERT_TRUE(child.start(process));
    if (stopped) {
        ASSERT_TRUE(waitForName(child.unloadFolder(), u".N7_Fetchling.lock"_s, process))
            << process.readAll().toStdString();
        ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    }
    const testsupport::ChildOutcome outcome = testsupport::awaitEnd(process, kRerunDeadline);
    ASSERT_EQ(outcome.end, testsupport::ChildOutcome::End::Exited) << outcome.describe();
    for (const QString& fifo : fifos) {
        struct stat standing = {};
        EXPECT_EQ(::lstat(QFile::encodeName(fifo).constData(), &standing), 0);
        EXPECT_TRUE(S_ISFIFO(standing.st_mode)) << "what stands there stays as it was";
    }
    EXPECT_FALSE(QFileInfo::exists(child.unloadFolder() + u"/.N7_Fetchling.lock"_s));
    if (stopped) {
        // The stop may come after the run's end on a quick machine: either way it ended as told.
        EXPECT_TRUE(outcome.exitCode == 2 || outcome.exitCode == 3) << outcome.describe();
        return;
    }
    EXPECT_EQ(outcome.exitCode, 3) << outcome.describe();
    // The page of the protocol lists the documents that were not unloaded with their reasons.
    const QString html = protocolText(child.unloadFolder(), u".htm"_s);
    EXPECT_TRUE(html.contains(u"стоит канал (FIFO), файл не записан."_s))
        << html.mid(html.indexOf(u"Причина невыгрузки"_s), 3000).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Runs, FifoAtFinalNames, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& param) {
                             return param.param ? "Stopped" : "ToItsEnd";
                         });

// An earlier run's folder where a document's content file was given to a link: the rerun replaces
// the link by the file under the name the document gives it (the name its metadata file names),
// and what the link leads to stays as it was.
TEST_F(BeneathChild, ALinkAtAContentFileGivesWayToTheFileUnderItsOwnName)
{
    const testsupport::ChildOutcome first = child.run({}, kDeadline);
    ASSERT_EQ(first.end, testsupport::ChildOutcome::End::Exited) << first.describe();
    ASSERT_EQ(first.exitCode, 0) << first.describe();
    const DocumentFolder document = firstDocumentFolder(child.unloadFolder());
    ASSERT_FALSE(document.content.isEmpty());
    const QString content = document.path + u'/' + document.content.first();
    QFile original(content);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();
    original.close();
    const QString kept = elsewhere + u"/kept.txt"_s;
    QFile file(kept);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("someone else's file");
    file.close();
    ASSERT_TRUE(QFile::remove(content));
    ASSERT_TRUE(QFile::link(kept, content));
    const QStringList before = QDir(document.path).entryList(QDir::Files | QDir::System);

    const testsupport::ChildOutcome outcome = child.run({}, kDeadline);
    ASSERT_EQ(outcome.end, testsupport::ChildOutcome::End::Exited) << outcome.describe();
    EXPECT_EQ(outcome.exitCode, 0) << outcome.describe();
    EXPECT_FALSE(QFileInfo(content).isSymLink());
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(original.readAll(), bytes);
    EXPECT_EQ(QDir(document.path).entryList(QDir::Files | QDir::System), before) << "no numbered copy beside it";
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("someone else's file"));
    EXPECT_EQ(QDir(elsewhere).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({u"kept.txt"_s}));
}

} // namespace
