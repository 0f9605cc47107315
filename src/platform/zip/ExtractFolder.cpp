#include "ExtractFolder.h"

#include <array>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "EntryName.h"
#include "base/LocalPath.h"
#include "base/PendingFile.h"
#include "base/StandingName.h"

using namespace Qt::StringLiterals;

namespace platform::zip {

namespace {

constexpr std::size_t kChunk = 64 * 1024;

QString folded(const QStringList& folders, const QString& name)
{
    // Names that differ only in case are one name on the file systems the folder may be shared on.
    return QString(folders.join(u'/') + u'/' + name).toCaseFolded();
}

} // namespace

ExtractFolder::ExtractFolder(QByteArray path, std::optional<FileIdentity> archive, WriteCall write)
    : m_path(std::move(path))
    , m_archive(std::move(archive))
    , m_write(std::move(write))
{
}

ExtractFolder::~ExtractFolder()
{
    for (const int fd : std::as_const(m_openFds))
        ::close(fd);
    if (m_rootFd >= 0 && m_ownsRoot)
        ::close(m_rootFd);
}

int ExtractFolder::open(int newFolder)
{
    if (newFolder >= 0) {
        m_rootFd = newFolder;
        m_ownsRoot = false;
        m_newFolders.insert(m_rootFd);
        return 0;
    }
    // The folder is usually there (the archive lies in it): it is made only when opening it fails.
    m_rootFd = ::open(m_path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_rootFd < 0 && errno == ENOENT) {
        std::error_code error;
        std::filesystem::create_directories(std::filesystem::path(m_path.toStdString()), error);
        if (error && error != std::errc::file_exists)
            return error.value();
        m_rootFd = ::open(m_path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    if (m_rootFd < 0)
        return errno;
    core::PendingFile::removeLeftovers(m_rootFd);
    return 0;
}

int ExtractFolder::folderFd(const QStringList& folders)
{
    int fd = m_rootFd;
    for (const QString& folder : folders) {
        const QByteArray name = core::LocalPath::encoded(folder);
        const bool made = ::mkdirat(fd, name.constData(), 0777) == 0;
        if (!made && errno != EEXIST)
            return -1;
        // O_NOFOLLOW: a link planted where a folder should be is refused, never entered.
        const int next = ::openat(fd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0)
            return -1;
        m_openFds.append(next);
        // A folder made a moment ago is empty: only one that stood before is looked through.
        if (made)
            m_newFolders.insert(next);
        else
            core::PendingFile::removeLeftovers(next);
        fd = next;
    }
    return fd;
}

ExtractFolder::Slot ExtractFolder::reserve(int folderFd, const QStringList& folders, const QString& fileName,
                                           int firstCopy)
{
    Slot slot;
    slot.folderFd = folderFd;
    slot.folders = folders;
    slot.entryName = fileName;
    // A signature keeps its pair's name: "Акт.xml.sgn" beside "Акт (2).xml" is "Акт (2).xml.sgn".
    QString base = fileName;
    if (const qsizetype dot = fileName.lastIndexOf(u'.'); dot > 0) {
        if (const auto pair = m_givenNames.constFind(folded(folders, fileName.left(dot))); pair != m_givenNames.cend())
            base = *pair + fileName.mid(dot);
    }
    const bool newFolder = isNew(folderFd);
    for (int copy = firstCopy;; ++copy) {
        const QString candidate = EntryName::numbered(base, copy);
        const QString key = folded(folders, candidate);
        if (m_taken.contains(key))
            continue;
        if (!newFolder) {
            // A folder, a FIFO, a socket or a device is never replaced nor opened (a folder may be
            // one this archive made): the entry takes the next name. A link gives way to the file
            // (the name is taken by a rename), and what it leads to stays as it was.
            const core::StandingName standing = core::StandingName::at(folderFd, core::LocalPath::encoded(candidate));
            if (!standing.givesWay())
                continue;
            if (standing.kind() == core::StandingName::Kind::File) {
                if (m_archive && standing.device() == m_archive->device && standing.inode() == m_archive->inode)
                    continue;
                slot.replacesFile = true;
                slot.existingMtime = standing.modified();
            }
        } else if (folders.isEmpty() && m_archive && !m_archive->nameInFolder.isEmpty()
                   && key == folded({}, m_archive->nameInFolder)) {
            // The archive may lie in a folder made for this run: its name is not looked at either.
            continue;
        }
        m_taken.insert(key);
        m_givenNames.insert(folded(folders, fileName), candidate);
        slot.name = candidate;
        slot.copy = copy;
        slot.relativePath = folders.isEmpty() ? candidate : folders.join(u'/') + u'/' + candidate;
        return slot;
    }
}

void ExtractFolder::reserveNames(const QStringList& names)
{
    for (const QString& name : names)
        m_taken.insert(folded({}, name));
}

int ExtractFolder::write(Slot& slot, const std::function<long(char* buffer, std::size_t size)>& read, qint64 mtime)
{
    // On the heap, and before any file is open: a failed allocation (std::bad_alloc) leaves
    // nothing behind, where 64 KB more of stack under a tight address-space limit was a crash.
    // Left as it is: read fills what is written (clearing 64 KB cost more than a small file's bytes).
    const auto buffer = std::make_unique_for_overwrite<char[]>(kChunk);
    core::PendingFile::Options options;
    options.modified = mtime;
    core::PendingFile file(slot.folderFd, options);
    if (const int error = file.open(); error != 0)
        return error;
    for (;;) {
        const long got = read(buffer.get(), kChunk);
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        if (const int error =
                core::WholeWrite::toDescriptor(file.descriptor(), buffer.get(), static_cast<std::size_t>(got), m_write);
            error != 0)
            return error;
    }
    for (;;) {
        const core::PendingFile::Outcome named = file.name(core::LocalPath::encoded(slot.name));
        if (named.ok())
            return 0;
        if (named.notWritable)
            return EACCES;
        if (named.refused == 0)
            return named.error;
        // Something that is no file stands at the name (put there meanwhile, or in a folder whose
        // names were not looked at): the content, still pending, takes the next free name.
        slot = reserve(slot.folderFd, slot.folders, slot.entryName, slot.copy + 1);
    }
}

} // namespace platform::zip
