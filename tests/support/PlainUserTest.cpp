/*
 * Checks that asPlainUser makes the forked copy meet a file's mode as an ordinary user would. A
 * read-only file and a mode-0 folder refuse the copy when it opens them, when it asks access(),
 * and when a shell it starts tries them. The test process keeps its own bounding set and write
 * access.
 */
#include <cerrno>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/PlainUser.h"

namespace {

using namespace Qt::StringLiterals;

// Whether a shell started from this process runs the command to success.
bool shellSucceeds(const QByteArray& command)
{
    // The child becomes the shell; _exit(127) covers a failed exec, so the forked child never
    // falls back into gtest's code.
    const pid_t child = ::fork();
    if (child == 0) {
        ::execl("/bin/sh", "sh", "-c", command.constData(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    // A failed fork returns -1, which fails the child > 0 test, so the shell counts as not
    // succeeding.
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The copy meets a file's mode as any user does, by every way of asking: opening, the check by the
// real user that access() makes, and a program it starts. The test's own process keeps what it had.
TEST(PlainUserTest, AReadOnlyFileAndAClosedFolderRefuseTheCopyAndWhatItStarts)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray locked = QFile::encodeName(dir.filePath(u"locked.txt"_s));
    const QByteArray closed = QFile::encodeName(dir.filePath(u"closed"_s));
    {
        QFile file(dir.filePath(u"locked.txt"_s));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("kept");
    }
    ASSERT_TRUE(QFile::setPermissions(dir.filePath(u"locked.txt"_s), QFileDevice::ReadOwner));
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"closed"_s));
    ASSERT_TRUE(QFile::setPermissions(dir.filePath(u"closed"_s), QFileDevice::Permissions()));
    // The state before the call, compared at the end, shows that the rights were dropped only
    // inside the copy.
    const int boundingBefore = ::prctl(PR_CAPBSET_READ, CAP_DAC_OVERRIDE);
    const bool writableBefore = ::access(locked.constData(), W_OK) == 0;

    const auto answer = testsupport::asPlainUser([&]() -> int {
        const int written = ::open(locked.constData(), O_WRONLY | O_CLOEXEC);
        // Only EACCES counts as a refusal, so a failure for another reason, such as a missing
        // file, does not pass as one.
        if (written >= 0 || errno != EACCES)
            return 1;
        const int listed = ::open(closed.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (listed >= 0 || errno != EACCES)
            return 2;
        if (::access(locked.constData(), W_OK) == 0)
            return 3;
        // Because of "||", ls runs only when the write fails; either one succeeding returns 4.
        const QByteArray command = "exec 2>/dev/null; echo changed > '" + locked + "' || ls '" + closed + "'";
        if (shellSucceeds(command))
            return 4;
        return 0;
    });

    // An empty answer (no copy made) and kRightsKept (124) both differ from 0, so both fail here.
    EXPECT_EQ(answer, 0) << "1 the file opened for writing, 2 the folder opened, 3 access() let it write, "
                            "4 a started program wrote the file or listed the folder";
    QFile file(dir.filePath(u"locked.txt"_s));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The content is still "kept", so the shell's redirect neither truncated the file nor replaced
    // its text.
    EXPECT_EQ(file.readAll(), QByteArray("kept"));
    EXPECT_EQ(::prctl(PR_CAPBSET_READ, CAP_DAC_OVERRIDE), boundingBefore);
    EXPECT_EQ(::access(locked.constData(), W_OK) == 0, writableBefore);
    // Gives the owner its rights back so that the temporary folder's removal can list and delete
    // the folder.
    QFile::setPermissions(dir.filePath(u"closed"_s),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace
