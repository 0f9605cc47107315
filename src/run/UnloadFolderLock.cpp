#include "UnloadFolderLock.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include "base/LocalPath.h"
#include "base/NotAFile.h"
#include "base/PendingFile.h"
#include "base/StandingName.h"
#include "core/BeneathFolder.h"
#include "core/FileFailure.h"

using namespace Qt::StringLiterals;

namespace run {

namespace {

// Each turn follows a holder that removed the file between our opening and our locking it.
constexpr int kMaxTurns = 16;

bool sameFile(int descriptor, int folder, const QByteArray& name)
{
    struct stat held = {};
    struct stat named = {};
    return ::fstat(descriptor, &held) == 0 && ::fstatat(folder, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0
           && held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

} // namespace

UnloadFolderLock::UnloadFolderLock(const QString& folder)
{
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    m_folder = std::make_shared<const core::BeneathFolder>(folder);
    take();
}

UnloadFolderLock::UnloadFolderLock(std::shared_ptr<const core::BeneathFolder> folder)
    : m_folder(std::move(folder))
{
    if (m_folder)
        take();
}

void UnloadFolderLock::take()
{
    if (!m_folder->isOpen())
        return;
    const int folder = m_folder->handle().descriptor();
    const QByteArray name = core::LocalPath::encoded(QString::fromUtf16(kFileName));
    for (int turn = 0; turn < kMaxTurns; ++turn) {
        // What stands at the name is looked at before anything is opened there: a folder, a FIFO,
        // a socket or a device is neither opened nor replaced, and a link planted at the name (an
        // earlier run's folder may hold anything) gives way to the lock file: the link itself is
        // removed, never what it leads to.
        const core::StandingName standing = core::StandingName::at(folder, name);
        if (standing.kind() == core::StandingName::Kind::NotAFile) {
            m_failure = EEXIST;
            m_standing = standing.mode();
            return;
        }
        if (standing.kind() == core::StandingName::Kind::Link && ::unlinkat(folder, name.constData(), 0) != 0
            && errno != ENOENT) {
            m_failure = errno;
            return;
        }
        // O_NOFOLLOW and O_NONBLOCK: whatever was put at the name since the look is not followed
        // nor waited on; what was opened is looked at below.
        const int descriptor =
            ::openat(folder, name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
        if (descriptor < 0) {
            if (errno == ELOOP)
                continue;
            m_failure = errno;
            return;
        }
        // Anything but a plain file put there since the look is neither locked nor, at the end,
        // removed.
        if (struct stat opened = {}; ::fstat(descriptor, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            m_failure = EEXIST;
            m_standing = opened.st_mode;
            ::close(descriptor);
            return;
        }
        if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
            const int code = errno;
            ::close(descriptor);
            if (code == EWOULDBLOCK)
                break;
            // A file system without locks: nothing to keep another run out with.
            return;
        }
        // The holder before us removes the file as it lets go: only a lock on the file that the
        // name still names keeps the next run out.
        if (sameFile(descriptor, folder, name)) {
            m_name = name;
            m_descriptor = descriptor;
            // What writers killed in an earlier run left under hidden names goes at this run's start.
            core::PendingFile::removeLeftovers(folder);
            return;
        }
        ::close(descriptor);
    }
    m_refused = true;
}

UnloadFolderLock::~UnloadFolderLock()
{
    if (m_descriptor < 0)
        return;
    // Removed while still held, so that a run waiting for it finds the name free or its own file.
    ::unlinkat(m_folder->handle().descriptor(), m_name.constData(), 0);
    ::close(m_descriptor);
}

QString UnloadFolderLock::refusalText(const QString& folder)
{
    return u"В папку \""_s + folder + u"\" уже идёт выгрузка документов другим запуском программы."_s + u"\r\n"_s
           + u"Дождитесь её окончания или укажите другую папку для выгрузки."_s;
}

QString UnloadFolderLock::failureText(const QString& folder) const
{
    const QString file = (folder.endsWith(u'/') ? folder : QString(folder + u'/')) + QString::fromUtf16(kFileName);
    const QString reason = m_standing != 0 ? core::notAFileText(QString::fromUtf16(kFileName), m_standing)
                                           : core::FileFailure::messageOfErrno(m_failure);
    return u"Не удалось создать файл блокировки \""_s + file + u"\": "_s + reason + u"\r\n"_s
           + u"Без него в папку может начать выгрузку другой запуск программы; выгрузка не начата."_s;
}

} // namespace run
