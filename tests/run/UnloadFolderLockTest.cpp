#include <cstdio>
#include <optional>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "run/UnloadFolderLock.h"
#include "support/ChildProcess.h"
#include "support/LimitedChild.h"

using namespace Qt::StringLiterals;

namespace {

// What a start into the folder would refuse with, as the start tells it; empty when it may go.
QString refusalOf(const QString& folder)
{
    const run::UnloadFolderLock lock(folder);
    return lock.isRefused() ? run::UnloadFolderLock::refusalText(folder) : QString();
}

TEST(UnloadFolderLockTest, ASecondHolderIsRefusedUntilTheFirstLetsGoAndNothingStaysBehind)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"out"_s);
    const QString file = folder + u'/' + QString::fromUtf16(run::UnloadFolderLock::kFileName);
    {
        const run::UnloadFolderLock first(folder);
        EXPECT_TRUE(first.isHeld());
        EXPECT_TRUE(QFile::exists(file));
        EXPECT_EQ(refusalOf(folder), run::UnloadFolderLock::refusalText(folder));
        EXPECT_EQ(refusalOf(folder), u"В папку \""_s + folder
                                         + u"\" уже идёт выгрузка документов другим запуском программы.\r\n"
                                           u"Дождитесь её окончания или укажите другую папку для выгрузки."_s);
        EXPECT_EQ(refusalOf(dir.filePath(u"other"_s)), QString()) << "another folder is free";
    }
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(refusalOf(folder), QString());
}

// Another process holds the folder: this one is refused; once that process is killed, its lock is
// gone with it, even though its file stays.
TEST(UnloadFolderLockTest, AKilledHoldersLockIsNoLongerHeld)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"out"_s);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        try {
            const run::UnloadFolderLock lock(folder);
            [[maybe_unused]] const ssize_t n = ::write(ready[1], lock.isHeld() ? "y" : "n", 1);
            for (;;)
                ::pause();
        } catch (...) {
            ::_exit(3);
        }
    }
    ::close(ready[1]);
    char answer = 0;
    const bool told = ::read(ready[0], &answer, 1) == 1;
    ::close(ready[0]);
    const QString refusal = refusalOf(folder);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(told && answer == 'y') << "the child could not take the lock";
    EXPECT_EQ(refusal, run::UnloadFolderLock::refusalText(folder));

    EXPECT_TRUE(QFile::exists(folder + u'/' + QString::fromUtf16(run::UnloadFolderLock::kFileName)));
    const run::UnloadFolderLock after(folder);
    EXPECT_TRUE(after.isHeld());
}

TEST(UnloadFolderLockTest, AFolderThatTakesNoFileIsNotLockedNorRefused)
{
    QTemporaryDir dir;
    QFile blocker(dir.filePath(u"file"_s));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const run::UnloadFolderLock lock(dir.filePath(u"file/out"_s));
    EXPECT_FALSE(lock.isHeld());
}

// What stands at the lock's name in an earlier run's folder: a link is replaced by the lock file
// (what it leads to stays as it was), and anything else that takes no lock refuses the start with
// a reason that names the lock, where the run used to go on holding no lock at all.
enum class AtTheName
{
    LinkToAFile,
    LinkToNowhere,
    LinkToAFolder,
    Folder,
    Fifo,
};

struct LockCase
{
    const char* name;
    AtTheName at;
    bool held;
};

class LockNameTaken : public testing::TestWithParam<LockCase>
{
};

TEST_P(LockNameTaken, TheLockIsHeldOrTheStartIsRefusedNamingTheLock)
{
    const LockCase& c = GetParam();
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"out"_s);
    const QString file = folder + u'/' + QString::fromUtf16(run::UnloadFolderLock::kFileName);
    const QString elsewhere = dir.filePath(u"elsewhere"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    switch (c.at) {
    case AtTheName::LinkToAFile: {
        QFile other(elsewhere);
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write("someone else's file");
        other.close();
        ASSERT_TRUE(QFile::link(elsewhere, file));
        break;
    }
    case AtTheName::LinkToNowhere:
        ASSERT_TRUE(QFile::link(elsewhere, file));
        break;
    case AtTheName::LinkToAFolder:
        ASSERT_TRUE(QDir().mkpath(elsewhere));
        ASSERT_TRUE(QFile::link(elsewhere, file));
        break;
    case AtTheName::Folder:
        ASSERT_TRUE(QDir().mkpath(file));
        break;
    case AtTheName::Fifo:
        ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0644), 0);
        break;
    }
    {
        const run::UnloadFolderLock lock(folder);
        EXPECT_EQ(lock.isHeld(), c.held);
        EXPECT_EQ(lock.isFailed(), !c.held);
        EXPECT_FALSE(lock.isRefused());
        if (c.held) {
            EXPECT_FALSE(QFileInfo(file).isSymLink());
            EXPECT_EQ(refusalOf(folder), run::UnloadFolderLock::refusalText(folder)) << "the lock keeps others out";
        } else {
            EXPECT_TRUE(lock.failureText(folder + u'/')
                            .startsWith(u"Не удалось создать файл блокировки \""_s + file + u"\": "_s))
                << lock.failureText(folder + u'/').toStdString();
            if (c.at == AtTheName::Fifo) {
                EXPECT_TRUE(lock.failureText(folder + u'/').contains(u"стоит канал (FIFO)"_s));
            }
        }
    }
    switch (c.at) {
    case AtTheName::LinkToAFile: {
        QFile other(elsewhere);
        ASSERT_TRUE(other.open(QIODevice::ReadOnly));
        EXPECT_EQ(other.readAll(), QByteArray("someone else's file"));
        break;
    }
    case AtTheName::LinkToNowhere:
        EXPECT_FALSE(QFileInfo::exists(elsewhere)) << "nothing made where the link led";
        break;
    case AtTheName::LinkToAFolder:
        EXPECT_EQ(QDir(elsewhere).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        break;
    case AtTheName::Folder:
        EXPECT_TRUE(QFileInfo(file).isDir()) << "what stood there stays";
        break;
    case AtTheName::Fifo: {
        struct stat standing = {};
        ASSERT_EQ(::lstat(QFile::encodeName(file).constData(), &standing), 0) << "what stood there stays";
        EXPECT_TRUE(S_ISFIFO(standing.st_mode));
        break;
    }
    }
}

INSTANTIATE_TEST_SUITE_P(AtTheName, LockNameTaken,
                         testing::Values(LockCase{"LinkToAFile", AtTheName::LinkToAFile, true},
                                         LockCase{"LinkToNowhere", AtTheName::LinkToNowhere, true},
                                         LockCase{"LinkToAFolder", AtTheName::LinkToAFolder, true},
                                         LockCase{"Folder", AtTheName::Folder, false},
                                         LockCase{"Fifo", AtTheName::Fifo, false}),
                         [](const testing::TestParamInfo<LockCase>& param) { return std::string(param.param.name); });

// Letting the lock go is the last thing a run does, often after it ran out of memory: with no byte
// left to allocate, the lock is still let go and its file removed, where the program used to end
// (an allocation that fails in a destructor). Run in a child process whose every allocation fails.
TEST(UnloadFolderLockTest, TheLockIsLetGoWithNoMemoryLeft)
{
    if (!testsupport::addressSpaceLimitsWork())
        GTEST_SKIP() << "the address sanitizer reserves the address space that the limit caps";
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"out"_s);
    const QByteArray file = QFile::encodeName(folder + u'/' + QString::fromUtf16(run::UnloadFolderLock::kFileName));
    const std::optional<int> value = testsupport::inChildProcess([&folder, &file] {
        std::optional<run::UnloadFolderLock> lock(std::in_place, folder);
        if (!lock->isHeld())
            return 1;
        if (!testsupport::exhaustMemory())
            return 2;
        lock.reset();
        return ::access(file.constData(), F_OK) == 0 ? 3 : 0;
    });
    ASSERT_TRUE(value.has_value()) << "no child process";
    EXPECT_EQ(*value, 0) << "1 not held, 2 memory not exhausted, 3 the lock file stays, 134 the program ended";
    EXPECT_FALSE(QFile::exists(QFile::decodeName(file)));
}

} // namespace
