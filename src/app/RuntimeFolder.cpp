#include "RuntimeFolder.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>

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

// The folder is this user's own runtime folder (no link, no one else's), and its owner is gone:
// nobody holds its lock, and no process runs under the id its name carries. A folder whose lock
// is free while its id runs is kept: its owner may be between making the folder and locking it,
// or a new process took the id of the one that died, and the folder waits for a later start.
bool leftBehind(const QString& temporaryFolder, const QString& name)
{
    const pid_t owner = ownerOf(name);
    if (owner == 0)
        return false;
    const QByteArray path = QFile::encodeName(temporaryFolder + u'/' + name);
    const int folder = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
        return false;
    struct stat status
    {
    };
    bool gone = ::fstat(folder, &status) == 0 && status.st_uid == ::getuid();
    const int lock = gone ? ::openat(folder, kLockName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC) : -1;
    ::close(folder);
    if (lock < 0)
        return false;
    gone = ::flock(lock, LOCK_EX | LOCK_NB) == 0 && !processRuns(owner);
    ::close(lock);
    return gone;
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
    if (m_lock < 0 || ::flock(m_lock, LOCK_EX) != 0) {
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
    QDir(m_path).removeRecursively();
    m_path.clear();
    if (m_lock >= 0)
        ::close(m_lock);
    m_lock = -1;
    qunsetenv("XDG_RUNTIME_DIR");
}

void RuntimeFolder::removeLeftovers(const QString& temporaryFolder)
{
    const QStringList names = QDir(temporaryFolder)
                                  .entryList({QLatin1StringView(kPrefix) + u'*'},
                                             QDir::Dirs | QDir::Hidden | QDir::NoSymLinks | QDir::System);
    for (const QString& name : names) {
        if (leftBehind(temporaryFolder, name))
            QDir(temporaryFolder + u'/' + name).removeRecursively();
    }
}

} // namespace app
