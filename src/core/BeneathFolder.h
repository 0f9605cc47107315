#pragma once

#include <QString>

#include "FolderHandle.h"

namespace core {

// The unload folder as it was judged, held open from the check to the run's end. Every level
// below it is made and entered without following a link, so that each file of the run lands
// beneath the folder that was judged, even when its name, or a name above it, is given to another
// folder meanwhile, and a link planted below it leads nowhere.
class BeneathFolder final
{
public:
    // A level entered below the folder: held open, or why it could not be.
    struct Level
    {
        FolderHandle handle;
        // The level that is a link, as the path names it (no closing "/"); empty when none was met.
        QString link;
        int error = 0;     // the system's error number of a level that could not be made or entered
        bool made = false; // the deepest level was made by this call
        bool ok() const { return handle.isOpen(); }
    };

    enum class Make
    {
        No,
        Yes
    };

    // No folder: levels are entered from the root of the file system, never through a link.
    BeneathFolder() = default;
    // Opens the folder where its path leads now: links in the path itself are followed, as the
    // check judges the folder by where it leads. Not open when the folder does not stand.
    explicit BeneathFolder(const QString& folder);

    bool isOpen() const { return m_handle.isOpen(); }
    // As given.
    const QString& folder() const { return m_folder; }
    const FolderHandle& handle() const { return m_handle; }
    // Where the held folder stands now; empty when it is not open.
    QString target() const;

    // Enters the folder itself or one below it, level by level; missing levels are made when
    // asked. A path outside the folder is never entered.
    Level enter(const QString& path, Make make = Make::No) const;

    // Why a document was not written below a level that is a link.
    static QString linkText(const QString& link);

private:
    QString m_folder;
    FolderHandle m_handle;
};

} // namespace core
