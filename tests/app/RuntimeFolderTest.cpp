#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/RuntimeFolder.h"
#include "support/ChildProcess.h"

using namespace Qt::StringLiterals;

namespace {

class RuntimeFolderTest : public testing::Test
{
protected:
    // A runtime folder as a program with the id leaves it, with its lock file unless told otherwise.
    QString folderOf(qint64 pid, const QString& tail, bool withLock = true) const
    {
        const QString path = dir.filePath(u"N7_Fetchling-runtime-%1-%2"_s.arg(pid).arg(tail));
        EXPECT_TRUE(QDir().mkpath(path));
        if (withLock) {
            QFile lock(path + u"/.lock"_s);
            EXPECT_TRUE(lock.open(QIODevice::WriteOnly));
        }
        QFile socket(path + u"/wayland-0"_s);
        EXPECT_TRUE(socket.open(QIODevice::WriteOnly));
        return path;
    }

    QTemporaryDir dir;
};

// A start removes the runtime folders that ended programs left behind, and only those: one whose
// lock is held (its program runs), one whose id runs (its program may be between making the folder
// and locking it, or the id was taken again), one without a lock (nothing tells whether it is
// left), a link that only looks like one, and anything else stay.
TEST_F(RuntimeFolderTest, AStartRemovesOnlyTheFoldersOfProgramsThatEnded)
{
    const qint64 ended = testsupport::endedProcessId();
    ASSERT_NE(ended, 0);
    const QString left = folderOf(ended, u"aB3dE5"_s);
    const QString held = folderOf(ended, u"Held00"_s);
    const QString running = folderOf(::getpid(), u"Run000"_s);
    const QString unlocked = folderOf(ended, u"NoLock"_s, false);
    const QString otherName = folderOf(ended, u"TooLong1"_s);
    const QString other = dir.filePath(u"runtime-someone"_s);
    ASSERT_TRUE(QDir().mkpath(other));
    const QString link = dir.filePath(u"N7_Fetchling-runtime-%1-Link00"_s.arg(ended));
    ASSERT_TRUE(QFile::link(left, link));

    const int lock = ::open(QFile::encodeName(held + u"/.lock"_s).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    app::RuntimeFolder::removeLeftovers(dir.path());
    ::close(lock);

    EXPECT_FALSE(QFileInfo::exists(left));
    EXPECT_TRUE(QFileInfo::exists(held));
    EXPECT_TRUE(QFileInfo::exists(running));
    EXPECT_TRUE(QFileInfo::exists(unlocked));
    EXPECT_TRUE(QFileInfo::exists(otherName));
    EXPECT_TRUE(QFileInfo::exists(other));
    EXPECT_TRUE(QFileInfo(link).isSymLink());

    // Once its lock is let go, the folder of the ended program goes at the next start.
    app::RuntimeFolder::removeLeftovers(dir.path());
    EXPECT_FALSE(QFileInfo::exists(held));
    EXPECT_TRUE(QFileInfo::exists(running));
}

} // namespace
