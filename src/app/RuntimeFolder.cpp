#include "RuntimeFolder.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

namespace app {

namespace {

// "N7_Fetchling-runtime-<pid>-XXXXXX": the owner's process id, then mkdtemp's six characters.
constexpr char kPrefix[] = "N7_Fetchling-runtime-";
constexpr char kLockName[] = ".lock";

// The owner's process id that a runtime folder's name carries; 0 for a name of another form.
pid_t ownerOf(const QString& name)
{
    const QString rest = name.mid(qsizetype(sizeof kPrefix) - 1);
    const qsizetype dash = rest.indexOf(u'-');
    if (dash <= 0 || rest.size() - dash - 1 != 6)
        return 0;
    bool ok = false;
    const qlonglong pid = rest.left(dash).toLongLong(&ok);
    return ok && pid > 0 ? static_cast<pid_t>(pid) : 0;
}

bool processRuns(pid_t pid)
{
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Opens what stands at the name beneath the folder only when it is of the kind asked for (a plain
// file, or a folder), this user's, and still the very one that was looked at: a FIFO or a device
// would hold the open, or the read, for ever, and a link would lead elsewhere. -1 for anything else.
int openOwn(int folder, const char* name, mode_t kind)
{
    struct stat seen
    {
    };
    if (::fstatat(folder, name, &seen, AT_SYMLINK_NOFOLLOW) != 0 || (seen.st_mode & S_IFMT) != kind
        || seen.st_uid != ::getuid())
        return -1;
    const int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (kind == S_IFDIR ? O_DIRECTORY : 0);
    const int opened = ::openat(folder, name, flags);
    if (opened < 0)
        return -1;
    struct stat now
    {
    };
    if (::fstat(opened, &now) != 0 || (now.st_mode & S_IFMT) != kind || !sameFile(seen, now)) {
        ::close(opened);
        return -1;
    }
    return opened;
}

// Removes what stands at the name beneath the folder, a folder with all it holds: every level is
// opened as a folder that stands there, no link is followed and nothing else is opened. A level
// deeper than a runtime folder ever holds is left, and so is the folder that holds it.
void removeBeneath(int folder, const char* name, int depth = 0)
{
    struct stat seen
    {
    };
    if (::fstatat(folder, name, &seen, AT_SYMLINK_NOFOLLOW) != 0)
        return;
    if (!S_ISDIR(seen.st_mode)) {
        ::unlinkat(folder, name, 0);
        return;
    }
    constexpr int kDeepest = 16;
    const int inner = depth < kDeepest ? openOwn(folder, name, S_IFDIR) : -1;
    if (inner < 0)
        return;
    if (DIR* entries = ::fdopendir(inner)) {
        // The stream is this call's own and read on this thread alone, which is all readdir asks.
        while (const dirent* entry = ::readdir(entries)) { // NOLINT(concurrency-mt-unsafe)
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                removeBeneath(inner, entry->d_name, depth + 1);
        }
        ::closedir(entries);
    } else {
        ::close(inner);
    }
    ::unlinkat(folder, name, AT_REMOVEDIR);
}

// The folder is this user's own runtime folder (no link, no one else's), its lock is the plain
// file the program makes, and its owner is gone: nobody holds the lock, and no process runs under
// the id the name carries. A folder whose lock is free while its id runs is kept: its owner may be
// between making the folder and locking it, or a new process took the id of the one that died, and
// the folder waits for a later start. A folder whose lock is anything but a plain file was not
// left by this program, and is kept too.
bool leftBehind(int temporary, const QString& name)
{
    const pid_t owner = ownerOf(name);
    if (owner == 0)
        return false;
    const int folder = openOwn(temporary, QFile::encodeName(name).constData(), S_IFDIR);
    if (folder < 0)
        return false;
    const int lock = openOwn(folder, kLockName, S_IFREG);
    ::close(folder);
    if (lock < 0)
        return false;
    const bool gone = ::flock(lock, LOCK_EX | LOCK_NB) == 0 && !processRuns(owner);
    ::close(lock);
    return gone;
}

// Opens the folder itself (the temporary folder, a runtime folder): -1 when it is none.
int openFolder(const QString& path)
{
    return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
}

} // namespace

RuntimeFolder::RuntimeFolder()
{
    const QString temporary = QDir::tempPath();
    removeLeftovers(temporary);
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return;
    // Made with the owner's rights only (mkdtemp), as the toolkit requires of a runtime folder.
    QByteArray pattern =
        QFile::encodeName(temporary + u'/' + QLatin1StringView(kPrefix) + QString::number(::getpid()) + u"-XXXXXX");
    if (::mkdtemp(pattern.data()) == nullptr)
        return;
    m_path = QFile::decodeName(pattern);
    const QByteArray lock = pattern + '/' + kLockName;
    m_lock = ::open(lock.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (m_lock < 0 || ::flock(m_lock, LOCK_EX | LOCK_NB) != 0) {
        remove();
        return;
    }
    qputenv("XDG_RUNTIME_DIR", pattern);
}

RuntimeFolder::~RuntimeFolder()
{
    remove();
}

void RuntimeFolder::remove()
{
    if (m_path.isEmpty())
        return;
    const qsizetype slash = m_path.lastIndexOf(u'/');
    if (const int parent = openFolder(m_path.left(slash)); parent >= 0) {
        removeBeneath(parent, QFile::encodeName(m_path.mid(slash + 1)).constData());
        ::close(parent);
    }
    m_path.clear();
    if (m_lock >= 0)
        ::close(m_lock);
    m_lock = -1;
    qunsetenv("XDG_RUNTIME_DIR");
}

void RuntimeFolder::removeLeftovers(const QString& temporaryFolder)
{
    const int temporary = openFolder(temporaryFolder);
    if (temporary < 0)
        return;
    const QStringList names = QDir(temporaryFolder)
                                  .entryList({QLatin1StringView(kPrefix) + u'*'},
                                             QDir::Dirs | QDir::Hidden | QDir::NoSymLinks | QDir::System);
    for (const QString& name : names) {
        if (leftBehind(temporary, name))
            removeBeneath(temporary, QFile::encodeName(name).constData());
    }
    ::close(temporary);
}

} // namespace app
