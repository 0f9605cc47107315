#include "ReplacingFile.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>
#include <QRandomGenerator>

#include "FileFailure.h"
#include "base/FailureTexts.h"
#include "base/LocalPath.h"
#include "base/NotAFile.h"

using namespace Qt::StringLiterals;

namespace core {

namespace {

// The kernel's name of an open file: an unnamed file is given a name through it.
QByteArray selfPath(int fd)
{
    return "/proc/self/fd/" + QByteArray::number(fd);
}

QByteArray hiddenNameBeside(const QByteArray& target)
{
    return '.' + target + '.' + QByteArray::number(QRandomGenerator::global()->generate64(), 16) + ".tmp";
}

// How giving the content its name went.
struct Outcome
{
    int code = 0;         // the errno of a failed step
    unsigned refused = 0; // the mode of what stands at the name, when it is no file nor link
    bool notWritable = false;
    bool ok() const { return code == 0 && refused == 0; }
};

Outcome failed(int code)
{
    return Outcome{code, 0, false};
}

// What stands at the name decides how it gives way: nothing and a link simply do, a file keeps
// its permissions for the new one (and must be one this process may replace), anything else is
// refused without being opened. oldMode is set to the file's permissions, or -1.
Outcome lookAtName(int folder, const QByteArray& name, int& oldMode)
{
    oldMode = -1;
    struct stat standing = {};
    if (::fstatat(folder, name.constData(), &standing, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? Outcome{} : failed(errno);
    if (S_ISLNK(standing.st_mode))
        return {};
    if (!S_ISREG(standing.st_mode))
        return Outcome{0, static_cast<unsigned>(standing.st_mode), false};
    if (::faccessat(folder, name.constData(), W_OK, 0) != 0)
        return Outcome{errno, 0, true};
    oldMode = static_cast<int>(standing.st_mode & 07777);
    return {};
}

// A hidden file beside the target, for a file system without unnamed files.
int openHidden(int folder, const QByteArray& name, mode_t permissions, QByteArray& hidden)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray candidate = hiddenNameBeside(name);
        const int fd =
            ::openat(folder, candidate.constData(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, permissions);
        if (fd >= 0) {
            hidden = candidate;
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    errno = EEXIST;
    return -1;
}

// Where the content is written before it takes its name: unnamed where the file system has them
// (a writer killed meanwhile leaves nothing behind, and the usual case, a new name, costs no look
// at it), else hidden beside the target after a look at what stands there.
struct Pending
{
    int fd = -1;
    bool unnamed = false;
    QByteArray hidden;
    int oldMode = -1;
};

Outcome begin(int folder, const QByteArray& name, Pending& pending)
{
    pending.fd = ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    pending.unnamed = pending.fd >= 0;
    if (pending.unnamed)
        return {};
    if (const Outcome look = lookAtName(folder, name, pending.oldMode); !look.ok())
        return look;
    // Until it has the old file's permissions, the new content is readable by the owner only.
    pending.fd = openHidden(folder, name, pending.oldMode >= 0 ? 0600 : 0666, pending.hidden);
    if (pending.fd < 0)
        return failed(errno);
    if (pending.oldMode >= 0 && ::fchmod(pending.fd, static_cast<mode_t>(pending.oldMode)) != 0)
        return failed(errno);
    return {};
}

// Gives the written content the target's name in one step, replacing what stands there: an older
// file, or a link itself, never the file the link leads to. The descriptor stays open.
Outcome giveName(int folder, const QByteArray& name, Pending& pending)
{
    if (pending.unnamed) {
        if (::linkat(AT_FDCWD, selfPath(pending.fd).constData(), folder, name.constData(), AT_SYMLINK_FOLLOW) == 0)
            return {};
        if (errno != EEXIST)
            return failed(errno);
        // Something stands at the name: the content gets a hidden name, which then replaces it.
        if (const Outcome look = lookAtName(folder, name, pending.oldMode); !look.ok())
            return look;
        if (pending.oldMode >= 0 && ::fchmod(pending.fd, static_cast<mode_t>(pending.oldMode)) != 0)
            return failed(errno);
        for (int attempt = 0; attempt < 100 && pending.hidden.isEmpty(); ++attempt) {
            const QByteArray candidate = hiddenNameBeside(name);
            if (::linkat(AT_FDCWD, selfPath(pending.fd).constData(), folder, candidate.constData(), AT_SYMLINK_FOLLOW)
                == 0)
                pending.hidden = candidate;
            else if (errno != EEXIST)
                return failed(errno);
        }
        if (pending.hidden.isEmpty())
            return failed(EEXIST);
    }
    // rename replaces the name in one step, a link there included; a folder put there meanwhile
    // refuses it.
    if (::renameat(folder, pending.hidden.constData(), folder, name.constData()) != 0)
        return failed(errno);
    pending.hidden.clear();
    return {};
}

void dropHidden(int folder, Pending& pending)
{
    if (!pending.hidden.isEmpty())
        ::unlinkat(folder, pending.hidden.constData(), 0);
    pending.hidden.clear();
}

// Writes all bytes, taking a short write as progress; answers the errno of a failure.
int writeAll(int fd, const QByteArray& content)
{
    for (qsizetype written = 0; written < content.size();) {
        const ssize_t n = ::write(fd, content.constData() + written, static_cast<size_t>(content.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : ENOSPC;
        written += n;
    }
    return 0;
}

QString messageOf(const Outcome& outcome, const QString& name)
{
    if (outcome.refused != 0)
        return notAFileText(name, outcome.refused);
    if (outcome.notWritable)
        return QString::fromUtf16(failure::kPathFileAccess);
    return FileFailure::messageOfErrno(outcome.code);
}

} // namespace

ReplacingFile::ReplacingFile(const QString& fileName, Sync sync)
    : QFile(fileName)
    , m_sync(sync)
{
}

ReplacingFile::ReplacingFile(int folder, const QString& name, Sync sync)
    : QFile(name)
    , m_folderFd(folder)
    , m_shownName(name)
    , m_name(core::LocalPath::encoded(name))
    , m_sync(sync)
{
}

ReplacingFile::~ReplacingFile()
{
    cancelWriting();
}

bool ReplacingFile::fail(int code)
{
    setErrorString(qt_error_string(code));
    return false;
}

bool ReplacingFile::refuse(unsigned mode)
{
    m_refusal = notAFileText(m_shownName, mode);
    setErrorString(m_refusal);
    return false;
}

bool ReplacingFile::open(OpenMode mode)
{
    if (isOpen() || (mode & ReadOnly) != 0 || (mode & Append) != 0)
        return fail(EINVAL);
    m_refusal.clear();
    if (m_name.isEmpty()) {
        const QFileInfo named(fileName());
        if (named.fileName().isEmpty())
            return fail(EISDIR);
        m_ownFolder = FolderHandle(
            ::open(core::LocalPath::encoded(named.absolutePath()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!m_ownFolder.isOpen())
            return fail(errno);
        m_folderFd = m_ownFolder.descriptor();
        m_shownName = named.fileName();
        m_name = core::LocalPath::encoded(m_shownName);
    }
    Pending pending;
    const Outcome started = begin(folder(), m_name, pending);
    m_unnamed = pending.unnamed;
    m_temporary = pending.hidden;
    m_oldMode = pending.oldMode;
    if (!started.ok()) {
        if (pending.fd >= 0)
            ::close(pending.fd);
        cancelWriting();
        return started.refused != 0 ? refuse(started.refused) : fail(started.code);
    }
    return openDescriptor(pending.fd, mode);
}

bool ReplacingFile::openDescriptor(int fd, OpenMode mode)
{
    if (!QFile::open(fd, mode & ~Truncate, AutoCloseHandle)) {
        const int code = errno;
        ::close(fd);
        cancelWriting();
        return fail(code);
    }
    return true;
}

bool ReplacingFile::commit()
{
    if (!isOpen())
        return fail(EBADF);
    if (!flush()) {
        const QString reason = errorString();
        cancelWriting();
        setErrorString(reason);
        return false;
    }
    // On the disk before it takes the name: after a power cut the name holds the old content or
    // the whole new one.
    if (m_sync == Sync::Yes && ::fsync(handle()) != 0) {
        const int code = errno;
        cancelWriting();
        return fail(code);
    }
    Pending pending{static_cast<int>(handle()), m_unnamed, m_temporary, m_oldMode};
    const Outcome named = giveName(folder(), m_name, pending);
    m_temporary = pending.hidden;
    if (!named.ok()) {
        cancelWriting();
        return named.refused != 0 ? refuse(named.refused) : fail(named.code);
    }
    close();
    return true;
}

void ReplacingFile::cancelWriting()
{
    if (isOpen())
        close();
    if (!m_temporary.isEmpty()) {
        ::unlinkat(folder(), m_temporary.constData(), 0);
        m_temporary.clear();
    }
}

QString ReplacingFile::replace(const QString& fileName, const QByteArray& content)
{
    // The folder's path is the caller's and is followed; the final name never is.
    const QFileInfo named(fileName);
    const FolderHandle folder(
        ::open(core::LocalPath::encoded(named.absolutePath()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isOpen())
        return FileFailure::messageOfErrno(errno);
    return replaceAt(folder.descriptor(), named.fileName(), content);
}

QString ReplacingFile::replaceAt(int folder, const QString& name, const QByteArray& content)
{
    const QByteArray encoded = core::LocalPath::encoded(name);
    Pending pending;
    Outcome outcome = begin(folder, encoded, pending);
    if (outcome.ok()) {
        if (const int code = writeAll(pending.fd, content); code != 0)
            outcome = failed(code);
        else
            outcome = giveName(folder, encoded, pending);
    }
    if (pending.fd >= 0 && ::close(pending.fd) != 0 && outcome.ok())
        outcome = failed(errno);
    dropHidden(folder, pending);
    return outcome.ok() ? QString() : messageOf(outcome, name);
}

} // namespace core
