#include <csignal>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "base/PendingFile.h"
#include "base/WholeWrite.h"
#include "core/ReplacingFile.h"

using namespace Qt::StringLiterals;
using core::PendingFile;

namespace {

// A folder held open as the writers hold theirs, and what stands in it.
class PendingFileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        folder = ::open(QFile::encodeName(root.path()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(folder, 0);
    }
    void TearDown() override { ::close(folder); }

    QString at(const QString& name) const { return root.filePath(name); }
    QStringList entries() const
    {
        return QDir(root.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    static QByteArray contentOf(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }

    // Writes the content whole under the name, the unnamed way or the hidden one.
    PendingFile::Outcome write(const QByteArray& name, const QByteArray& content, bool unnamed,
                               bool keepPermissions = true)
    {
        PendingFile::Options options;
        options.unnamed = unnamed;
        options.keepPermissions = keepPermissions;
        PendingFile file(folder, options);
        PendingFile::Outcome outcome;
        outcome.error = file.open(name);
        if (outcome.error == 0)
            outcome.error = core::WholeWrite::toDescriptor(file.descriptor(), content.constData(),
                                                           static_cast<std::size_t>(content.size()));
        return outcome.error == 0 ? file.name(name) : outcome;
    }

    QTemporaryDir root;
    int folder = -1;
};

// One policy for what stands at a name, whichever way the content is written: nothing and a link
// give way (the link itself, never what it leads to), a plain file is replaced keeping its
// permissions, a folder and a FIFO are refused, never opened nor replaced.
enum class At
{
    Nothing,
    Link,
    File,
    Folder,
    Fifo,
};

struct PolicyCase
{
    const char* name;
    At at;
    bool unnamed;
};

class NamePolicy : public PendingFileTest, public testing::WithParamInterface<PolicyCase>
{
};

TEST_P(NamePolicy, WhatStandsAtTheNameDecidesAsForEveryWriter)
{
    const PolicyCase& c = GetParam();
    const QString target = at(u"DCInfo.n7l"_s);
    const QByteArray encoded = QFile::encodeName(target);
    QTemporaryDir elsewhere;
    const QString ledTo = elsewhere.filePath(u"someone's"_s);
    switch (c.at) {
    case At::Nothing:
        break;
    case At::Link: {
        QFile other(ledTo);
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write("someone else's");
        other.close();
        ASSERT_TRUE(QFile::link(ledTo, target));
        break;
    }
    case At::File: {
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        ASSERT_EQ(::chmod(encoded.constData(), 0640), 0);
        break;
    }
    case At::Folder:
        ASSERT_TRUE(QDir().mkdir(target));
        break;
    case At::Fifo:
        ASSERT_EQ(::mkfifo(encoded.constData(), 0600), 0);
        break;
    }

    const PendingFile::Outcome outcome = write("DCInfo.n7l", "<Document/>", c.unnamed);

    struct stat standing = {};
    ASSERT_EQ(::lstat(encoded.constData(), &standing), 0);
    switch (c.at) {
    case At::Nothing:
    case At::Link:
    case At::File:
        EXPECT_TRUE(outcome.ok()) << outcome.error;
        EXPECT_TRUE(S_ISREG(standing.st_mode));
        EXPECT_EQ(contentOf(target), QByteArray("<Document/>"));
        break;
    case At::Folder:
        EXPECT_EQ(outcome.refused & S_IFMT, unsigned{S_IFDIR});
        EXPECT_TRUE(S_ISDIR(standing.st_mode));
        break;
    case At::Fifo:
        EXPECT_EQ(outcome.refused & S_IFMT, unsigned{S_IFIFO});
        EXPECT_TRUE(S_ISFIFO(standing.st_mode));
        break;
    }
    if (c.at == At::Link) {
        EXPECT_EQ(contentOf(ledTo), QByteArray("someone else's")) << "what the link led to stays as it was";
    }
    if (c.at == At::File) {
        EXPECT_EQ(standing.st_mode & 07777, 0640u) << "the old file's permissions stay";
    }
    EXPECT_EQ(entries(), QStringList{u"DCInfo.n7l"_s}) << "no hidden file stays";
}

INSTANTIATE_TEST_SUITE_P(
    Standing, NamePolicy,
    testing::Values(PolicyCase{"NothingUnnamed", At::Nothing, true}, PolicyCase{"NothingHidden", At::Nothing, false},
                    PolicyCase{"LinkUnnamed", At::Link, true}, PolicyCase{"LinkHidden", At::Link, false},
                    PolicyCase{"FileUnnamed", At::File, true}, PolicyCase{"FileHidden", At::File, false},
                    PolicyCase{"FolderUnnamed", At::Folder, true}, PolicyCase{"FolderHidden", At::Folder, false},
                    PolicyCase{"FifoUnnamed", At::Fifo, true}, PolicyCase{"FifoHidden", At::Fifo, false}),
    [](const testing::TestParamInfo<PolicyCase>& param) { return std::string(param.param.name); });

// A writer killed midway where the file system has no unnamed files (vfat, a network share) leaves
// its hidden file; the next write into that folder removes it, and leaves alone the hidden file of
// a writer that still lives.
TEST_F(PendingFileTest, WhatAKilledWriterLeftGoesWithTheNextWriteIntoItsFolder)
{
    int ready[2] = {-1, -1};
    ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        PendingFile::Options options;
        options.unnamed = false;
        PendingFile file(folder, options);
        if (file.open() != 0 || core::WholeWrite::toDescriptor(file.descriptor(), "half of a", 9) != 0)
            ::_exit(1);
        if (::write(ready[1], "w", 1) != 1)
            ::_exit(2);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char got = 0;
    const bool written = ::read(ready[0], &got, 1) == 1;
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(written) << "the child wrote nothing";
    const QStringList left = entries();
    ASSERT_EQ(left.size(), 1);
    EXPECT_TRUE(left.first().startsWith(u".n7write-"_s) && left.first().endsWith(u".tmp"_s))
        << left.first().toStdString();

    // A writer of this process, still writing.
    PendingFile::Options hidden;
    hidden.unnamed = false;
    PendingFile alive(folder, hidden);
    ASSERT_EQ(alive.open(), 0);
    ASSERT_EQ(core::WholeWrite::toDescriptor(alive.descriptor(), "alive", 5), 0);

    EXPECT_TRUE(write("protocol.csv", "whole", false).ok());
    const QStringList now = entries();
    ASSERT_EQ(now.size(), 2) << now.join(u' ').toStdString();
    EXPECT_EQ(now.last(), u"protocol.csv"_s);
    EXPECT_EQ(contentOf(at(now.first())), QByteArray("alive")) << "the hidden file left is the live writer's";

    EXPECT_TRUE(alive.name("DCInfo.n7l").ok());
    EXPECT_EQ(entries(), (QStringList{u"DCInfo.n7l"_s, u"protocol.csv"_s}));
    EXPECT_EQ(contentOf(at(u"DCInfo.n7l"_s)), QByteArray("alive"));
}

// The one write loop: a short write is progress, an interrupted one is tried again, a write that
// takes nothing is a full disk, and a failure keeps its cause.
TEST(WholeWriteTest, EveryByteOrTheCause)
{
    struct Case
    {
        std::vector<long> answers; // what each call gives: bytes, or -errno
        int expected;
        QByteArray written;
    };
    const Case cases[] = {
        {{2, 3, 1}, 0, "abcdef"}, {{-EINTR, 6}, 0, "abcdef"}, {{4, 0}, ENOSPC, "abcd"},
        {{-EDQUOT}, EDQUOT, ""},  {{1, -EIO}, EIO, "a"},
    };
    for (const Case& c : cases) {
        QByteArray written;
        std::size_t call = 0;
        const int answer =
            core::WholeWrite::toDescriptor(-1, "abcdef", 6, [&](int, const char* data, std::size_t size) -> long {
                const long given = call < c.answers.size() ? c.answers[call++] : -EBADF;
                if (given < 0) {
                    errno = static_cast<int>(-given);
                    return -1;
                }
                written.append(data,
                               static_cast<qsizetype>(std::min<std::size_t>(size, static_cast<std::size_t>(given))));
                return given;
            });
        EXPECT_EQ(answer, c.expected);
        EXPECT_EQ(written, c.written);
    }
}

// A protocol is on the disk before it takes its name: after a power cut the name holds the old
// content or the whole new one.
TEST_F(PendingFileTest, AProtocolIsSyncedBeforeItTakesItsName)
{
    std::vector<PendingFile::Step> steps;
    core::ReplacingFile file(at(u"protocol.htm"_s), [&steps](PendingFile::Step step) { steps.push_back(step); });
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write("<html/>"), 7);
    ASSERT_TRUE(file.commit()) << file.errorString().toStdString();
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[1], PendingFile::Step::Synced);
    EXPECT_EQ(steps[2], PendingFile::Step::Named);
    EXPECT_EQ(contentOf(at(u"protocol.htm"_s)), QByteArray("<html/>"));
}

} // namespace
