#include "WholeFileReplacer.h"

#include <cerrno>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include "FileFailure.h"
#include "FolderHandle.h"
#include "base/LocalPath.h"

using namespace Qt::StringLiterals;

namespace core {

namespace {

constexpr char16_t kPathFileAccess[] = u"Path/File access error";

// The kernel's name of an open file: an unnamed file is given a name through it.
QByteArray selfPath(int fd)
{
    return "/proc/self/fd/" + QByteArray::number(fd);
}

QByteArray uniqueNameBeside(const QByteArray& target)
{
    return '.' + target + '.' + QByteArray::number(QRandomGenerator::global()->generate64(), 16) + ".tmp";
}

// The new content under a hidden name of its own beside the target, until it has taken the
// target's name: closed, and the hidden name removed when it is still there.
class TemporaryFile final
{
public:
    explicit TemporaryFile(int folder)
        : m_folder(folder)
    {
    }
    ~TemporaryFile()
    {
        if (!m_name.isEmpty())
            ::unlinkat(m_folder, m_name.constData(), 0);
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Q_DISABLE_COPY_MOVE(TemporaryFile)

    // O_EXCL makes the file new: a link planted under the name is not followed.
    bool open(const QByteArray& target, mode_t mode)
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QByteArray name = uniqueNameBeside(target);
            m_fd = ::openat(m_folder, name.constData(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, mode);
            if (m_fd >= 0) {
                m_name = name;
                return true;
            }
            if (errno != EEXIST)
                return false;
        }
        return false;
    }

    int fd() const { return m_fd; }

    // Gives the content the target's name in one step, replacing what stands there: an older
    // file, or a link itself, never the file the link leads to.
    bool commit(const QByteArray& target)
    {
        if (::renameat(m_folder, m_name.constData(), m_folder, target.constData()) != 0)
            return false;
        m_name.clear();
        return true;
    }

private:
    int m_folder;
    int m_fd = -1;
    QByteArray m_name;
};

// Writes all bytes, taking a short write as progress; answers the failure's message.
QString writeAll(int fd, const QByteArray& content)
{
    for (qsizetype written = 0; written < content.size();) {
        const ssize_t n = ::write(fd, content.constData() + written, static_cast<size_t>(content.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return FileFailure::messageOfErrno(n < 0 ? errno : ENOSPC);
        written += n;
    }
    return {};
}

// The usual case, a new file, costs no look at the name (a run writes thousands of small files):
// the content is written unnamed and then given the name, which fails when anything at all
// stands there, a link included. Answers nothing when the careful way must take over: a name that
// is taken, or a file system without unnamed files.
std::optional<QString> writeNewFile(int folder, const QByteArray& name, const std::function<QString(int fd)>& fill)
{
    const int fd = ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0)
        return std::nullopt;
    QString message = fill(fd);
    if (message.isEmpty()
        && ::linkat(AT_FDCWD, selfPath(fd).constData(), folder, name.constData(), AT_SYMLINK_FOLLOW) != 0) {
        ::close(fd);
        return std::nullopt;
    }
    ::close(fd);
    return message;
}

bool isDevice(const struct stat& info)
{
    return !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode) && !S_ISLNK(info.st_mode);
}

} // namespace

QString WholeFileReplacer::replace(const QString& fileName, const std::function<QString(QIODevice&)>& writer)
{
    return replaceThrough(fileName, false, [&writer](int fd) {
        QFile file;
        if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
            return FileFailure::messageOfDevice(file);
        if (QString message = writer(file); !message.isEmpty())
            return message;
        return file.flush() ? QString() : FileFailure::messageOfDevice(file);
    });
}

QString WholeFileReplacer::replace(const QString& fileName, const QByteArray& content)
{
    return replaceThrough(fileName, true, [&content](int fd) { return writeAll(fd, content); });
}

QString WholeFileReplacer::replaceAt(int folder, const QString& name, const QByteArray& content)
{
    return replaceThroughAt(folder, core::LocalPath::encoded(name), true,
                            [&content](int fd) { return writeAll(fd, content); });
}

QString WholeFileReplacer::replaceThrough(const QString& fileName, bool devicesInPlace, const Filler& fill)
{
    // The folder's path is the caller's and is followed; the final name never is.
    const QFileInfo named(fileName);
    const FolderHandle folder(
        ::open(core::LocalPath::encoded(named.absolutePath()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isOpen())
        return FileFailure::messageOfErrno(errno);
    return replaceThroughAt(folder.descriptor(), core::LocalPath::encoded(named.fileName()), devicesInPlace, fill);
}

QString WholeFileReplacer::replaceThroughAt(int folder, const QByteArray& name, bool devicesInPlace, const Filler& fill)
{
    if (std::optional<QString> message = writeNewFile(folder, name, fill))
        return *message;

    struct stat old = {};
    const bool present = ::fstatat(folder, name.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    // A link is no file to keep: it gives way to the new file like a missing name.
    const bool replacing = present && !S_ISLNK(old.st_mode);
    if (replacing && (S_ISDIR(old.st_mode) || ::faccessat(folder, name.constData(), W_OK, 0) != 0))
        return QString::fromUtf16(kPathFileAccess);

    if (devicesInPlace && replacing && isDevice(old)) {
        const int fd = ::openat(folder, name.constData(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return FileFailure::messageOfErrno(errno);
        QString message = fill(fd);
        if (::close(fd) != 0 && message.isEmpty())
            message = FileFailure::messageOfErrno(errno);
        return message;
    }

    TemporaryFile temporary(folder);
    // Until it has the old file's permissions, the new content is readable by the owner only.
    if (!temporary.open(name, replacing ? 0600 : 0666))
        return FileFailure::messageOfErrno(errno);
    if (replacing && ::fchmod(temporary.fd(), old.st_mode & 07777) != 0)
        return FileFailure::messageOfErrno(errno);
    if (QString message = fill(temporary.fd()); !message.isEmpty())
        return message;
    if (!temporary.commit(name))
        return FileFailure::messageOfErrno(errno);
    return {};
}

} // namespace core
