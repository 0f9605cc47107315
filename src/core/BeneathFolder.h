#pragma once

#include <memory>

#include <QSet>
#include <QString>
#include <QStringList>

#include "FolderHandle.h"

namespace core {

// The unload folder as it was judged, held open from the check to the run's end. Every level
// below it is looked up and made without following a link, so that each file of the run lands
// beneath the folder that was judged, even when its name, or a name above it, is given to another
// folder meanwhile, and a link planted below it leads nowhere.
//
// No level below the folder is kept between walks: a level may be moved out of the folder while
// the run goes on (a person trashes a counterparty's folder), and a folder moved out takes no new
// document. Each walk looks the path up as it stands under the folder now, by the kernel in one
// call where it can; the caller holds what it entered for as long as it writes there.
class BeneathFolder final
{
public:
    // A level entered below the folder: held open, or why it could not be.
    struct Level
    {
        std::shared_ptr<const FolderHandle> handle;
        // The level that is a link, as the path names it (no closing "/"); empty when none was met.
        QString link;
        // The level where something that is no folder stands (a file, a FIFO, ...), as the path
        // names it, and the mode of what stands there; empty when none was met.
        QString notFolder;
        unsigned notFolderMode = 0;
        int error = 0;     // the system's error number of a level that could not be made or entered
        bool made = false; // the deepest level was made by this call
        bool ok() const { return handle && handle->isOpen(); }
        // Why no document's file is written there, naming the level in the way: a link or what is
        // no folder; empty when neither was met.
        QString refusal() const;
    };

    enum class Make
    {
        No,
        Yes
    };

    // Whether a path is looked up by the kernel in one call (openat2); a kernel that lacks the call
    // has its levels walked one by one, as does a test of that way.
    enum class KernelWalk
    {
        WhereKnown,
        Never
    };

    // No folder: levels are entered from the root of the file system, never through a link.
    BeneathFolder();
    // Opens the folder where its path leads now: links in the path itself are followed, as the
    // check judges the folder by where it leads. Not open when the folder does not stand.
    explicit BeneathFolder(const QString& folder, KernelWalk kernelWalk = KernelWalk::WhereKnown);

    bool isOpen() const { return m_handle->isOpen(); }
    // As given.
    const QString& folder() const { return m_folder; }
    const FolderHandle& handle() const { return *m_handle; }
    // Where the held folder stands now; empty when it is not open.
    QString target() const;

    // Enters the folder itself or one below it as it stands under the folder now: a level moved
    // out meanwhile is not found (ENOENT), a link or what is no folder at a level is named. With
    // Make::Yes missing levels are made, which is how a document's folder is taken. A path outside
    // the folder is never entered.
    Level enter(const QString& path, Make make = Make::No) const;

    // Why a document was not written into its folder, which was moved out of the unload folder
    // (or removed) while it was downloaded.
    static QString movedText(const QString& folder);
    // Why a document was not written below a level that is a link.
    static QString linkText(const QString& link);
    // Why a document's folder was not made: what the mode says stands at a level of its path.
    static QString notFolderText(const QString& level, unsigned mode);

    // How many times a path was looked up by the kernel in one call: what a test of the lookups'
    // cost counts, since their outcome is the same either way.
    int kernelLookups() const { return m_kernelLookups; }

private:
    // The names below the folder that lead to the path; nothing when the path lies outside it.
    bool namesBelow(const QString& path, QString& top, QStringList& names) const;
    // The levels named, looked up by the kernel in one call from the folder; -1 with errno set
    // when it cannot (and the kernel's refusal of the call remembered).
    int openAtOnce(const QStringList& names, qsizetype count) const;
    // The deepest level above the document's folder (count of names) worth looking up first: its
    // parent itself, unless this folder made a level above that parent and not the parent, which
    // is then missing (as good as certain: a level the run made held nothing the run did not put
    // there) and the lookup starts at that level.
    qsizetype firstLookup(const QStringList& names, qsizetype above) const;
    // Enters the levels from the index given below current; with Make::Yes those from missingFrom
    // on are expected missing (made before they are entered), those above it standing.
    Level walk(std::shared_ptr<const FolderHandle> current, const QString& top, const QStringList& names,
               qsizetype from, Make make, qsizetype missingFrom) const;

    QString m_folder;
    std::shared_ptr<const FolderHandle> m_handle;
    // Cleared for good once the kernel refuses the one-call lookup.
    mutable bool m_kernelWalks = true;
    // The levels above documents' folders that this folder made, by their names below it: names
    // only, no descriptor, so a level moved away or replaced meanwhile is simply looked up again.
    mutable QSet<QString> m_madeParents;
    mutable int m_kernelLookups = 0;
};

} // namespace core
