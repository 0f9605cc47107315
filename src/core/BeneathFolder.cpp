#include "BeneathFolder.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include "base/LocalPath.h"

using namespace Qt::StringLiterals;

namespace core {

namespace {

// A level is a folder that is entered, never read or written through its descriptor: a folder
// that only lets its owner pass still serves.
constexpr int kLevelFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

bool isLink(int parent, const QByteArray& name)
{
    struct stat info = {};
    return ::fstatat(parent, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode);
}

} // namespace

BeneathFolder::BeneathFolder(const QString& folder)
    : m_folder(folder)
    , m_handle(::open(core::LocalPath::encoded(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC))
{
}

QString BeneathFolder::target() const
{
    if (!isOpen())
        return {};
    return QFile::symLinkTarget(m_handle.path());
}

BeneathFolder::Level BeneathFolder::enter(const QString& path, Make make) const
{
    Level level;
    const QString root = m_folder.isEmpty() ? u"/"_s : QDir::cleanPath(m_folder);
    const QString wanted = QDir::cleanPath(path);
    const QString inside = root.endsWith(u'/') ? root : QString(root + u'/');
    if (wanted != root && !wanted.startsWith(inside)) {
        level.error = EXDEV;
        return level;
    }
    if (!m_folder.isEmpty() && !isOpen()) {
        level.error = ENOENT;
        return level;
    }
    FolderHandle current(isOpen() ? ::fcntl(m_handle.descriptor(), F_DUPFD_CLOEXEC, 0)
                                  : ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!current.isOpen()) {
        level.error = errno;
        return level;
    }
    QString walked = wanted == root ? root : root.chopped(root.endsWith(u'/') ? 1 : 0);
    const QStringList names =
        wanted == root ? QStringList() : wanted.mid(inside.size()).split(u'/', Qt::SkipEmptyParts);
    for (const QString& name : names) {
        walked += u'/' + name;
        const QByteArray encoded = core::LocalPath::encoded(name);
        bool made = false;
        int next = ::openat(current.descriptor(), encoded.constData(), kLevelFlags);
        if (next < 0 && errno == ENOENT && make == Make::Yes) {
            // Another process may make the level meanwhile: a folder that stands serves as well.
            made = ::mkdirat(current.descriptor(), encoded.constData(), 0777) == 0;
            if (made || errno == EEXIST)
                next = ::openat(current.descriptor(), encoded.constData(), kLevelFlags);
        }
        if (next < 0) {
            const int code = errno;
            if (isLink(current.descriptor(), encoded))
                level.link = walked;
            else
                level.error = code;
            return level;
        }
        current = FolderHandle(next);
        level.made = made;
    }
    level.handle = std::move(current);
    return level;
}

QString BeneathFolder::linkText(const QString& link)
{
    return u"Папка \""_s + link
           + u"\" является ссылкой на другое место: файлы документов по ссылкам не записываются, "
             u"документ не выгружен."_s;
}

} // namespace core
