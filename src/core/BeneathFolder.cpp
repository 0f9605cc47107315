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

QString keyOf(const QStringList& names, qsizetype count)
{
    return names.mid(0, count).join(u'/');
}

// Opens the path below the folder as the kernel walks it in one call: a level that is a link, or
// a name that would lead out of the folder, fails the call. -1 with errno set on a failure.
int openBeneath(int folder, const QByteArray& path)
{
    open_how how = {};
    how.flags = static_cast<std::uint64_t>(O_PATH | O_DIRECTORY | O_CLOEXEC);
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    return static_cast<int>(::syscall(SYS_openat2, folder, path.constData(), &how, sizeof how));
}

// The kernel, or a filter in front of it, does not know the call: the levels are walked one by one.
bool unknownCall(int error)
{
    return error == ENOSYS || error == EPERM || error == EINVAL || error == E2BIG;
}

} // namespace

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
        return walk(start, top, names, 0, make, false);
    }
    if (!isOpen()) {
        Level level;
        level.error = ENOENT;
        return level;
    }
    if (make == Make::Yes && !names.isEmpty())
        return enterAfresh(top, names);
    // The walk starts at the deepest level held.
    qsizetype from = names.size();
    std::shared_ptr<const FolderHandle> start;
    for (; from > 0 && !start; --from) {
        if (const auto held = m_levels.constFind(keyOf(names, from)); held != m_levels.cend())
            start = held.value();
    }
    if (start)
        ++from;
    else
        start = m_handle;
    Level level = walk(start, top, names, from, make, true);
    if (!level.ok() && level.link.isEmpty() && from > 0) {
        // A level held may have been removed meanwhile: the levels are looked up afresh.
        m_levels.clear();
        level = walk(m_handle, top, names, 0, make, true);
    }
    return level;
}

BeneathFolder::Level BeneathFolder::enterAfresh(const QString& top, const QStringList& names) const
{
    // A level held may have been moved out of the folder meanwhile (a person trashes a
    // counterparty's folder while the run goes on): before it takes a new document, the deepest
    // level held above the document's own is opened afresh by its path from the folder itself, by
    // the kernel in one call that follows no link and leaves no level. The levels below it are made
    // or entered as usual. Where it no longer stands (or a link stands in its place), the levels
    // are walked one by one from the folder, made again or named.
    qsizetype from = names.size() - 1;
    while (from > 0 && !m_levels.contains(keyOf(names, from)))
        --from;
    if (from > 0 && m_kernelWalks) {
        const QString key = keyOf(names, from);
        const int level = openBeneath(m_handle->descriptor(), core::LocalPath::encoded(key));
        if (level >= 0) {
            auto held = std::make_shared<const FolderHandle>(level);
            hold(key, held);
            return walk(std::move(held), top, names, from, Make::Yes, true);
        }
        if (unknownCall(errno))
            m_kernelWalks = false;
    }
    return walk(m_handle, top, names, 0, Make::Yes, true);
}

BeneathFolder::Level BeneathFolder::walk(std::shared_ptr<const FolderHandle> current, const QString& top,
                                         const QStringList& names, qsizetype from, Make make, bool holding) const
{
    Level level;
    for (qsizetype i = from; i < names.size(); ++i) {
        const QByteArray encoded = core::LocalPath::encoded(names.at(i));
        bool made = false;
        int failure = 0;
        if (make == Make::Yes) {
            // A level to make is usually new (a document's folder): made first, then entered.
            // Another process may make it meanwhile: a folder that stands serves as well.
            made = ::mkdirat(current->descriptor(), encoded.constData(), 0777) == 0;
            failure = made ? 0 : errno;
        }
        int next = ::openat(current->descriptor(), encoded.constData(), kLevelFlags);
        if (next < 0) {
            const int code = errno;
            if (isLink(current->descriptor(), encoded))
                level.link = top + u'/' + keyOf(names, i + 1);
            else
                level.error = code == ENOENT && failure != 0 && failure != EEXIST ? failure : code;
            return level;
        }
        current = std::make_shared<const FolderHandle>(next);
        if (holding)
            hold(keyOf(names, i + 1), current);
        level.made = made;
    }
    level.handle = std::move(current);
    return level;
}

BeneathFolder::Level BeneathFolder::standing(const QString& path) const
{
    QString top;
    QStringList names;
    if (m_folder.isEmpty() || !isOpen() || !namesBelow(path, top, names) || names.isEmpty())
        return enter(path);
    if (m_kernelWalks) {
        const int level = openBeneath(m_handle->descriptor(), core::LocalPath::encoded(names.join(u'/')));
        if (level >= 0) {
            Level found;
            found.handle = std::make_shared<const FolderHandle>(level);
            return found;
        }
        const int code = errno;
        if (code == ENOENT || code == ENOTDIR) {
            Level missing;
            missing.error = code;
            return missing;
        }
        if (unknownCall(code))
            m_kernelWalks = false;
    }
    // A link on the way (or a kernel without the call): the levels one by one, to name it.
    return walk(m_handle, top, names, 0, Make::No, false);
}

QString BeneathFolder::movedText(const QString& folder)
{
    return u"Папка \""_s + folder
           + u"\" перенесена или удалена из папки выгрузки во время выгрузки документа: документ не выгружен."_s;
}

void BeneathFolder::hold(const QString& key, const std::shared_ptr<const FolderHandle>& level) const
{
    // Too many held: all are let go (those in use stay open with their users), and the walks
    // that follow hold the levels they need afresh.
    if (m_levels.size() >= kHeldLevels)
        m_levels.clear();
    m_levels.insert(key, level);
}

void BeneathFolder::forget(const QString& path) const
{
    QString top;
    QStringList names;
    if (!namesBelow(path, top, names))
        return;
    if (names.isEmpty()) {
        m_levels.clear();
        return;
    }
    const QString key = names.join(u'/');
    const QString below = key + u'/';
    m_levels.removeIf([&](const auto& held) { return held.key() == key || held.key().startsWith(below); });
}

QString BeneathFolder::linkText(const QString& link)
{
    return u"Папка \""_s + link
           + u"\" является ссылкой на другое место: файлы документов по ссылкам не записываются, "
             u"документ не выгружен."_s;
}

} // namespace core
