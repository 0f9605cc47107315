#pragma once

#include <functional>
#include <optional>

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <sys/types.h>

#include "base/WholeWrite.h"

namespace platform::zip {

// The target folder of one extraction. It picks a free name for every entry (a second entry of
// the same name gets " (2)", and a signature "name.ext.sgn" follows the name its pair got), never
// follows or writes through a link, never replaces the archive being read, and writes each file as
// a core::PendingFile that takes its name when complete. A folder, a FIFO, a socket or a device at
// a name is never replaced nor opened: the entry takes the next free name. The hidden files that a
// killed writer left in a folder that stood before go when the next extraction opens it; a folder
// made in this run holds nothing the run did not put there, so its names are not looked at before
// the first file is written.
class ExtractFolder final
{
public:
    // Writes through this call (POSIX write semantics: bytes written, or -1 with errno set), so
    // that tests can make the disk fill up.
    using WriteCall = core::WholeWrite::WriteCall;

    struct FileIdentity
    {
        dev_t device = 0;
        ino_t inode = 0;
        // The archive's name when it lies in the target folder itself; empty otherwise.
        QString nameInFolder;
    };

    // What is decided for one entry before its bytes are written.
    struct Slot
    {
        int folderFd = -1;
        QString name;         // the file name inside that folder
        QString relativePath; // with "/" between the folders below the target
        bool replacesFile = false;
        qint64 existingMtime = 0;
        // What the name was chosen from, for the next name when the chosen one is refused.
        QStringList folders;
        QString entryName;
        int copy = 1;
    };

    ExtractFolder(QByteArray path, std::optional<FileIdentity> archive, WriteCall write);
    ~ExtractFolder();
    ExtractFolder(const ExtractFolder&) = delete;
    ExtractFolder& operator=(const ExtractFolder&) = delete;

    // Creates the folder when missing and opens it; 0 or an errno value. With the descriptor of a
    // folder its caller made in this run (and keeps open), the folder is written through it, not
    // listed for what a killed writer left and its names not looked at: nothing can be there.
    int open(int newFolder = -1);

    // Opens (creating when missing) the clean folder components below the target; -1 with errno
    // when one of them cannot be made or is not a plain folder.
    int folderFd(const QStringList& folders);

    // The name under which an entry called fileName goes into the folder: the first of
    // "name", "name (2)", ... that no entry of this run took, that is not the archive and that is
    // not a folder or other non-file on disk. An existing plain file may be replaced; a link gives
    // way. A signature ("Акт.xml.sgn") whose pair was numbered ("Акт (2).xml") starts from its
    // pair's name ("Акт (2).xml.sgn").
    Slot reserve(int folderFd, const QStringList& folders, const QString& fileName, int firstCopy = 1);

    // Names that no entry may take directly in the target folder, as if an earlier entry had them.
    void reserveNames(const QStringList& names);

    // Writes the file of a slot from the chunks that read gives (0 at the end, -1 on a read
    // failure) and gives it its name; a name refused meanwhile (something that is no file stands
    // there now) gives way to the next free one, which the slot then holds. Answers 0, or the
    // errno of a write failure; a read failure answers -1. Nothing of a failed file stays on disk.
    int write(Slot& slot, const std::function<long(char* buffer, std::size_t size)>& read, qint64 mtime);

private:
    bool isNew(int folderFd) const { return m_newFolders.contains(folderFd); }

    QByteArray m_path;
    std::optional<FileIdentity> m_archive;
    WriteCall m_write;
    int m_rootFd = -1;
    bool m_ownsRoot = true;
    QList<int> m_openFds;
    QSet<QString> m_taken; // folded relative paths given out in this run
    // The names this run gave its entries, by the folded relative path of the entry's own name.
    QHash<QString, QString> m_givenNames;
    // Folders made in this run: nothing stands in them that the run did not put there.
    QSet<int> m_newFolders;
};

} // namespace platform::zip
