#include "ReplacingFile.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>
#include <QRandomGenerator>

#include "base/LocalPath.h"

namespace core {

ReplacingFile::ReplacingFile(const QString& fileName)
    : QFile(fileName)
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

bool ReplacingFile::open(OpenMode mode)
{
    if (isOpen() || (mode & ReadOnly) != 0 || (mode & Append) != 0)
        return fail(EINVAL);
    const QFileInfo named(fileName());
    if (named.fileName().isEmpty())
        return fail(EISDIR);
    m_folder = FolderHandle(
        ::open(core::LocalPath::encoded(named.absolutePath()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!m_folder.isOpen())
        return fail(errno);
    const int folder = m_folder.descriptor();
    m_name = core::LocalPath::encoded(named.fileName());
    struct stat old = {};
    const bool present = ::fstatat(folder, m_name.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    // A link is no file to keep: it gives way to the new file like a missing name.
    const bool replacing = present && !S_ISLNK(old.st_mode);
    if (replacing && S_ISDIR(old.st_mode))
        return fail(EISDIR);
    if (replacing && !S_ISREG(old.st_mode))
        return openDescriptor(::openat(folder, m_name.constData(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC), mode);
    if (replacing && ::faccessat(folder, m_name.constData(), W_OK, 0) != 0)
        return fail(errno);
    // Until it has the old file's permissions, the new content is readable by the owner only.
    const mode_t permissions = replacing ? 0600 : 0666;
    // Unnamed where the file system has them: a writer killed meanwhile leaves nothing behind.
    int fd = ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, permissions);
    m_unnamed = fd >= 0;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        const QByteArray temporary = hiddenName();
        fd = ::openat(folder, temporary.constData(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, permissions);
        if (fd >= 0)
            m_temporary = temporary;
        else if (errno != EEXIST)
            return fail(errno);
    }
    if (fd < 0)
        return fail(EEXIST);
    if (replacing && ::fchmod(fd, old.st_mode & 07777) != 0) {
        const int code = errno;
        ::close(fd);
        cancelWriting();
        return fail(code);
    }
    return openDescriptor(fd, mode);
}

bool ReplacingFile::openDescriptor(int fd, OpenMode mode)
{
    if (fd < 0)
        return fail(errno);
    if (!QFile::open(fd, mode & ~Truncate, AutoCloseHandle)) {
        const int code = errno;
        ::close(fd);
        cancelWriting();
        return fail(code);
    }
    return true;
}

QByteArray ReplacingFile::hiddenName() const
{
    return '.' + m_name + '.' + QByteArray::number(QRandomGenerator::global()->generate64(), 16) + ".tmp";
}

bool ReplacingFile::nameUnnamed()
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(handle());
    const int folder = m_folder.descriptor();
    if (::linkat(AT_FDCWD, self.constData(), folder, m_name.constData(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    if (errno != EEXIST)
        return false;
    // Something stands at the name: the content gets a hidden name, which then replaces it.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray temporary = hiddenName();
        if (::linkat(AT_FDCWD, self.constData(), folder, temporary.constData(), AT_SYMLINK_FOLLOW) == 0) {
            m_temporary = temporary;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    errno = EEXIST;
    return false;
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
    if (m_unnamed && !nameUnnamed()) {
        const int code = errno;
        cancelWriting();
        return fail(code);
    }
    close();
    if (m_temporary.isEmpty())
        return true;
    // rename replaces the name in one step, a link there included, never the file it leads to.
    if (::renameat(m_folder.descriptor(), m_temporary.constData(), m_folder.descriptor(), m_name.constData()) != 0) {
        const int code = errno;
        cancelWriting();
        return fail(code);
    }
    m_temporary.clear();
    return true;
}

void ReplacingFile::cancelWriting()
{
    if (isOpen())
        close();
    if (!m_temporary.isEmpty()) {
        ::unlinkat(m_folder.descriptor(), m_temporary.constData(), 0);
        m_temporary.clear();
    }
}

} // namespace core
