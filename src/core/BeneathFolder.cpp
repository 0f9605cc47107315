#include "BeneathFolder.h"

#include <cerrno>
#include <cstdint>

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include "base/LocalPath.h"
#include "base/NotAFile.h"

using namespace Qt::StringLiterals;

namespace core {

namespace {

// A level is a folder that is entered, never read or written through its descriptor: a folder
// that only lets its owner pass still serves.
constexpr int kLevelFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// The kernel, or a filter in front of it, does not know the call: the levels are walked one by one.
bool unknownCall(int error)
{
    return error == ENOSYS || error == EPERM || error == EINVAL || error == E2BIG;
}

int openLevel(int parent, const QByteArray& name)
{
    return ::openat(parent, name.constData(), kLevelFlags);
}

} // namespace

QString BeneathFolder::Level::refusal() const
{
    if (!link.isEmpty())
        return linkText(link);
    if (!notFolder.isEmpty())
        return notFolderText(notFolder, notFolderMode);
    return {};
}

BeneathFolder::BeneathFolder()
    : m_handle(std::make_shared<const FolderHandle>())
{
}

BeneathFolder::BeneathFolder(const QString& folder, KernelWalk kernelWalk)
    : m_folder(folder)
    , m_handle(std::make_shared<const FolderHandle>(
          ::open(core::LocalPath::encoded(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC)))
    , m_kernelWalks(kernelWalk == KernelWalk::WhereKnown)
{
}

QString BeneathFolder::target() const
{
    if (!isOpen())
        return {};
    return QFile::symLinkTarget(m_handle->path());
}

bool BeneathFolder::namesBelow(const QString& path, QString& top, QStringList& names) const
{
    const QString root = m_folder.isEmpty() ? u"/"_s : QDir::cleanPath(m_folder);
    const QString wanted = QDir::cleanPath(path);
    const QString inside = root.endsWith(u'/') ? root : QString(root + u'/');
    if (wanted != root && !wanted.startsWith(inside))
        return false;
    top = root.endsWith(u'/') ? root.chopped(1) : root;
    names = wanted == root ? QStringList() : wanted.mid(inside.size()).split(u'/', Qt::SkipEmptyParts);
    return true;
}

int BeneathFolder::openAtOnce(const QStringList& names, qsizetype count) const
{
    // A level that is a link, or a name that would lead out of the folder, fails the call.
    open_how how = {};
    how.flags = static_cast<std::uint64_t>(O_PATH | O_DIRECTORY | O_CLOEXEC);
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    const QByteArray path = core::LocalPath::encoded(names.mid(0, count).join(u'/'));
    ++m_kernelLookups;
    const int level =
        static_cast<int>(::syscall(SYS_openat2, m_handle->descriptor(), path.constData(), &how, sizeof how));
    if (level < 0) {
        const int code = errno;
        if (unknownCall(code))
            m_kernelWalks = false;
        errno = code;
    }
    return level;
}

BeneathFolder::Level BeneathFolder::enter(const QString& path, Make make) const
{
    QString top;
    QStringList names;
    if (!namesBelow(path, top, names)) {
        Level level;
        level.error = EXDEV;
        return level;
    }
    if (m_folder.isEmpty()) {
        const auto start = std::make_shared<const FolderHandle>(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!start->isOpen()) {
            Level level;
            level.error = errno;
            return level;
        }
        return walk(start, top, names, 0, make, names.size() - 1);
    }
    if (!isOpen()) {
        Level level;
        level.error = ENOENT;
        return level;
    }
    // A document's folder is usually new and the levels above it stand: they are opened by their
    // path from the folder in one call, and the folder is made below them. Where a level above it
    // is missing too (a new counterparty's), the deepest level that stands is opened so, and the
    // missing ones are made below it. Only a link or what is no folder at a level (to be named),
    // or a kernel without the call, has the levels walked one by one from the folder.
    const qsizetype above = make == Make::Yes ? names.size() - 1 : names.size();
    const qsizetype first = make == Make::Yes ? firstLookup(names, above) : above;
    for (qsizetype standing = first; standing > 0 && m_kernelWalks; --standing) {
        if (const int level = openAtOnce(names, standing); level >= 0) {
            const qsizetype missingFrom = standing < above ? standing : names.size() - 1;
            return walk(std::make_shared<const FolderHandle>(level), top, names, standing, make, missingFrom);
        }
        if (errno != ENOENT)
            break;
        if (make == Make::No) {
            Level missing;
            missing.error = ENOENT;
            return missing;
        }
        if (standing == 1)
            return walk(m_handle, top, names, 0, make, 0);
    }
    return walk(m_handle, top, names, 0, make, names.size() - 1);
}

qsizetype BeneathFolder::firstLookup(const QStringList& names, qsizetype above) const
{
    if (above <= 1 || m_madeParents.isEmpty() || m_madeParents.contains(names.mid(0, above).join(u'/')))
        return above;
    for (qsizetype count = above - 1; count > 0; --count) {
        if (m_madeParents.contains(names.mid(0, count).join(u'/')))
            return count;
    }
    return above;
}

BeneathFolder::Level BeneathFolder::walk(std::shared_ptr<const FolderHandle> current, const QString& top,
                                         const QStringList& names, qsizetype from, Make make,
                                         qsizetype missingFrom) const
{
    Level level;
    for (qsizetype i = from; i < names.size(); ++i) {
        const QByteArray encoded = core::LocalPath::encoded(names.at(i));
        const int parent = current->descriptor();
        bool made = false;
        int failure = 0;
        int next = -1;
        if (make == Make::Yes && i >= missingFrom) {
            // The deepest level, a document's folder, is usually new, as are the levels found
            // missing a moment ago: made first, then entered. Another process may make one
            // meanwhile: a folder that stands serves as well.
            made = ::mkdirat(parent, encoded.constData(), 0777) == 0;
            failure = made ? 0 : errno;
            next = openLevel(parent, encoded);
        } else {
            // A level above it usually stands.
            next = openLevel(parent, encoded);
            if (next < 0 && errno == ENOENT && make == Make::Yes) {
                made = ::mkdirat(parent, encoded.constData(), 0777) == 0;
                failure = made ? 0 : errno;
                next = openLevel(parent, encoded);
            }
        }
        if (next < 0) {
            const int code = errno;
            const QString named = top + u'/' + names.mid(0, i + 1).join(u'/');
            struct stat info = {};
            if (::fstatat(parent, encoded.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode)) {
                level.link = named;
            } else if (code == ENOTDIR && !S_ISDIR(info.st_mode) && (info.st_mode & S_IFMT) != 0) {
                level.notFolder = named;
                level.notFolderMode = info.st_mode;
            } else {
                level.error = code == ENOENT && failure != 0 && failure != EEXIST ? failure : code;
            }
            return level;
        }
        current = std::make_shared<const FolderHandle>(next);
        level.made = made;
        if (made && make == Make::Yes && i + 1 < names.size())
            m_madeParents.insert(names.mid(0, i + 1).join(u'/'));
    }
    level.handle = std::move(current);
    return level;
}

QString BeneathFolder::movedText(const QString& folder)
{
    return u"Папка \""_s + folder
           + u"\" перенесена или удалена из папки выгрузки во время выгрузки документа: документ не выгружен."_s;
}

QString BeneathFolder::linkText(const QString& link)
{
    return u"Папка \""_s + link
           + u"\" является ссылкой на другое место: файлы документов по ссылкам не записываются, "
             u"документ не выгружен."_s;
}

QString BeneathFolder::notFolderText(const QString& level, unsigned mode)
{
    const QString what = (mode & S_IFMT) == S_IFDIR ? QString() : whatStandsText(mode);
    return u"На месте папки \""_s + level + u"\" стоит "_s + (what.isEmpty() ? u"не папка"_s : what)
           + u", папка не создана: документ не выгружен."_s;
}

} // namespace core
