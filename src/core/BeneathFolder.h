#pragma once

#include <memory>

#include <QHash>
#include <QString>
#include <QStringList>

#include "FolderHandle.h"

namespace core {

// The unload folder as it was judged, held open from the check to the run's end. Every level
// below it is made and entered without following a link, so that each file of the run lands
// beneath the folder that was judged, even when its name, or a name above it, is given to another
// folder meanwhile, and a link planted below it leads nowhere.
//
// The levels entered are held for the walks that follow (an organisation's and a year's folder
// serve many documents): a walk starts at the deepest level held and opens only the levels below
// it. A level held stays the folder that was entered, wherever it is moved meanwhile, even out of
// the folder; so a new document's folder is made below the levels as they stand under the folder
// now, and a document's metadata goes into its folder as it stands now (standing). The levels held
// are let go when the folder goes (the run's end) or when there are too many of them.
class BeneathFolder final
{
public:
    // A level entered below the folder: held open, or why it could not be.
    struct Level
    {
        std::shared_ptr<const FolderHandle> handle;
        // The level that is a link, as the path names it (no closing "/"); empty when none was met.
        QString link;
        int error = 0;     // the system's error number of a level that could not be made or entered
        bool made = false; // the deepest level was made by this call
        bool ok() const { return handle && handle->isOpen(); }
    };

    enum class Make
    {
        No,
        Yes
    };

    // Whether the levels above a new document's folder are opened by the kernel in one call
    // (openat2); a kernel that lacks the call has them walked one by one, as does a test of that way.
    enum class KernelWalk
    {
        WhereKnown,
        Never
    };

    // How many levels are held at most for later walks.
    static constexpr qsizetype kHeldLevels = 64;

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

    // Enters the folder itself or one below it, level by level; missing levels are made when
    // asked, which is how a document's folder is taken (the levels above it are then looked up
    // afresh, never taken from those held). A path outside the folder is never entered.
    Level enter(const QString& path, Make make = Make::No) const;

    // The folder at the path as it stands below the folder now, never a level held: a document's
    // folder moved out meanwhile is not found (ENOENT), a link in the path is named. Nothing is
    // made, and nothing is held.
    Level standing(const QString& path) const;

    // Why a document was not written into its folder, which was moved out of the unload folder
    // (or removed) while it was downloaded.
    static QString movedText(const QString& folder);

    // The level at the path and those below it are no longer held: the folder there was renamed
    // or removed, and a later walk must find what stands under the name now.
    void forget(const QString& path) const;

    // Why a document was not written below a level that is a link.
    static QString linkText(const QString& link);

private:
    // The names below the folder that lead to the path; nothing when the path lies outside it.
    bool namesBelow(const QString& path, QString& top, QStringList& names) const;
    Level enterAfresh(const QString& top, const QStringList& names) const;
    Level walk(std::shared_ptr<const FolderHandle> current, const QString& top, const QStringList& names,
               qsizetype from, Make make, bool hold) const;
    void hold(const QString& key, const std::shared_ptr<const FolderHandle>& level) const;

    QString m_folder;
    std::shared_ptr<const FolderHandle> m_handle;
    // The levels entered, by their names below the folder joined with "/". A cache that walks
    // read and fill: it changes nothing that the folder's users see.
    mutable QHash<QString, std::shared_ptr<const FolderHandle>> m_levels;
    // Cleared for good once the kernel refuses the one-call walk.
    mutable bool m_kernelWalks = true;
};

} // namespace core
