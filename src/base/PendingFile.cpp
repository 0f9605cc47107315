#include "PendingFile.h"

#include <array>
#include <cerrno>

#include <QList>
#include <QRandomGenerator>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "StandingName.h"

namespace core {

namespace {

constexpr char kHiddenPrefix[] = ".n7write-";
// What a killed extraction of an earlier version left: the same kind of file under its old name.
constexpr char kOldHiddenPrefix[] = ".n7unzip-";
constexpr char kHiddenSuffix[] = ".tmp";
// Random names tried before a folder is given up as full of them.
constexpr int kNameTries = 100;

QByteArray hiddenName()
{
    return kHiddenPrefix + QByteArray::number(QRandomGenerator::global()->generate64(), 16) + kHiddenSuffix;
}

// The kernel's name of an open file: an unnamed file is given a name through it.
QByteArray selfPath(int fd)
{
    return "/proc/self/fd/" + QByteArray::number(fd);
}

bool namesFile(int folder, const QByteArray& name, int fd)
{
    struct stat held = {};
    struct stat named = {};
    return ::fstat(fd, &held) == 0 && ::fstatat(folder, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0
           && held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

} // namespace

PendingFile::PendingFile(int folder, Options options)
    : m_folder(folder)
    , m_options(std::move(options))
{
}

PendingFile::PendingFile(const QByteArray& folderPath, Options options)
    : m_folder(AT_FDCWD)
    , m_prefix(folderPath + '/')
    , m_options(std::move(options))
{
}

PendingFile::~PendingFile()
{
    drop();
}

void PendingFile::report(Step step) const
{
    if (m_options.observer)
        m_options.observer(step);
}

bool PendingFile::isHiddenName(QByteArrayView name)
{
    return (name.startsWith(kHiddenPrefix) || name.startsWith(kOldHiddenPrefix)) && name.endsWith(kHiddenSuffix);
}

void PendingFile::removeLeftovers(int folder)
{
    // The folder's own descriptor lists it, from where its reading position stands: a descriptor
    // that serves as the base of names is never read otherwise, and a folder listed the usual way
    // (a copy of the descriptor, its flags, a stream) costs several more calls for each document.
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0)
        return;
    QList<QByteArray> leftovers;
    alignas(dirent64) std::array<char, 8192> buffer; // filled by the system before it is read
    for (;;) {
        const ssize_t got = ::getdents64(listing, buffer.data(), buffer.size());
        if (got <= 0)
            break;
        for (ssize_t at = 0; at < got;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer.data() + at);
            if (const QByteArrayView name(entry->d_name); isHiddenName(name))
                leftovers.append(name.toByteArray());
            at += entry->d_reclen;
        }
    }
    ::close(listing);
    for (const QByteArray& name : std::as_const(leftovers)) {
        // O_NONBLOCK: whatever stands under such a name, nothing waits for it.
        const int fd = ::openat(folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        // Its writer holds the lock while it lives; the lock goes with the writer's process.
        struct stat info = {};
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0
            && namesFile(folder, name, fd))
            ::unlinkat(folder, name.constData(), 0);
        ::close(fd);
    }
}

int PendingFile::open(const QByteArray& target)
{
    if (m_options.unnamed) {
        m_fd =
            ::openat(m_folder, m_prefix.isEmpty() ? "." : m_prefix.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (m_fd >= 0) {
            m_unnamed = true;
            report(Step::Unnamed);
            return 0;
        }
        // Only a file system without unnamed files sends the content to a hidden name.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return errno;
    }
    // A killed writer's hidden files go before this one adds its own.
    if (m_prefix.isEmpty()) {
        removeLeftovers(m_folder);
    } else if (const int folder = ::open(m_prefix.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC); folder >= 0) {
        removeLeftovers(folder);
        ::close(folder);
    }
    if (const int error = openHidden(target); error != 0)
        return error;
    report(Step::Hidden);
    return 0;
}

bool PendingFile::lockAsMine(const QByteArray& name)
{
    // A sweep that came between the making and the locking took the file away: it is not ours.
    return ::flock(m_fd, LOCK_EX | LOCK_NB) == 0 && namesFile(m_folder, at(name), m_fd);
}

int PendingFile::openHidden(const QByteArray& target)
{
    // Until it has the old file's permissions, content that replaces a file is its owner's alone.
    const mode_t permissions =
        m_options.keepPermissions && StandingName::at(m_folder, at(target)).kind() == StandingName::Kind::File ? 0600
                                                                                                               : 0666;
    for (int attempt = 0; attempt < kNameTries; ++attempt) {
        const QByteArray candidate = hiddenName();
        m_fd = ::openat(m_folder, at(candidate).constData(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC,
                        permissions);
        if (m_fd < 0 && errno != EEXIST)
            return errno;
        if (m_fd < 0)
            continue;
        if (lockAsMine(candidate)) {
            m_hidden = candidate;
            return 0;
        }
        ::close(m_fd);
        m_fd = -1;
    }
    return EEXIST;
}

int PendingFile::linkHidden()
{
    if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0)
        return errno;
    for (int attempt = 0; attempt < kNameTries; ++attempt) {
        const QByteArray candidate = hiddenName();
        if (::linkat(AT_FDCWD, selfPath(m_fd).constData(), m_folder, at(candidate).constData(), AT_SYMLINK_FOLLOW)
            == 0) {
            m_hidden = candidate;
            return 0;
        }
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}

PendingFile::Outcome PendingFile::name(const QByteArray& name)
{
    Outcome outcome;
    const auto failed = [this, &outcome](int error) {
        outcome.error = error;
        drop();
        return outcome;
    };
    if (m_fd < 0)
        return failed(EBADF);
    if (m_options.modified > 0) {
        const std::array<timespec, 2> times = {timespec{m_options.modified, 0}, timespec{m_options.modified, 0}};
        ::futimens(m_fd, times.data());
    }
    // On the disk before it takes the name: after a power cut the name holds the old content or
    // the whole new one.
    if (m_options.sync) {
        if (::fsync(m_fd) != 0)
            return failed(errno);
        report(Step::Synced);
    }
    if (m_unnamed) {
        // A free name is taken at once, with no look at it beforehand.
        if (::linkat(AT_FDCWD, selfPath(m_fd).constData(), m_folder, at(name).constData(), AT_SYMLINK_FOLLOW) == 0) {
            const int closed = ::close(m_fd);
            const int error = errno;
            m_fd = -1;
            if (closed != 0) {
                // What the file system refused at the end may be missing from the content.
                ::unlinkat(m_folder, at(name).constData(), 0);
                return failed(error);
            }
            report(Step::Named);
            return outcome;
        }
        if (errno != EEXIST)
            return failed(errno);
    }
    const StandingName standing = StandingName::at(m_folder, at(name));
    switch (standing.kind()) {
    case StandingName::Kind::Unknown:
        return failed(standing.error());
    case StandingName::Kind::NotAFile:
        // Left pending: the content may take another name.
        outcome.refused = standing.mode();
        return outcome;
    case StandingName::Kind::File:
        if (::faccessat(m_folder, at(name).constData(), W_OK, 0) != 0) {
            outcome.notWritable = errno == EACCES || errno == EROFS || errno == EPERM;
            return failed(outcome.notWritable ? 0 : errno);
        }
        if (m_options.keepPermissions && ::fchmod(m_fd, static_cast<mode_t>(standing.permissions())) != 0)
            return failed(errno);
        break;
    case StandingName::Kind::Nothing:
    case StandingName::Kind::Link:
        break;
    }
    if (m_unnamed) {
        if (const int error = linkHidden(); error != 0)
            return failed(error);
    }
    const int closed = ::close(m_fd);
    const int closeError = errno;
    m_fd = -1;
    if (closed != 0)
        return failed(closeError);
    // rename replaces the name in one step, a link there included (never what it leads to); a
    // folder put there meanwhile refuses it.
    if (::renameat(m_folder, at(m_hidden).constData(), m_folder, at(name).constData()) != 0)
        return failed(errno);
    m_hidden.clear();
    report(Step::Named);
    return outcome;
}

void PendingFile::drop()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_hidden.isEmpty())
        ::unlinkat(m_folder, at(m_hidden).constData(), 0);
    m_hidden.clear();
}

} // namespace core
