#pragma once

#include <memory>

#include <QByteArray>
#include <QString>

namespace core {
class BeneathFolder;
}

namespace run {

// Keeps a second run out of an unload folder for as long as a run writes into it: an advisory
// lock (flock) on a file in the folder. The system lets the lock go when the process ends, however
// it ends, so a killed run leaves no lock that stands in the next run's way.
class UnloadFolderLock final
{
public:
    static constexpr char16_t kFileName[] = u".N7_Fetchling.lock";

    // Takes the lock, making the folder first when it is missing, and holds the folder open; a
    // lock that another run holds is told by isRefused, for the start to refuse with refusalText.
    // A folder that takes no file is not locked: no run can write into it, and this run tells its
    // own failures. A link at the lock's name is replaced by the lock file, never followed;
    // anything else there that takes no lock is told by isFailed, for the start to refuse with
    // failureText.
    explicit UnloadFolderLock(const QString& folder);
    // The same in a folder that the start's check holds open already: the lock is taken in that
    // very folder, whatever its name leads to meanwhile.
    explicit UnloadFolderLock(std::shared_ptr<const core::BeneathFolder> folder);
    ~UnloadFolderLock();
    UnloadFolderLock(const UnloadFolderLock&) = delete;
    UnloadFolderLock& operator=(const UnloadFolderLock&) = delete;

    bool isHeld() const { return m_descriptor >= 0; }
    // Another run holds the folder.
    bool isRefused() const { return m_refused; }
    // The folder stands, but the lock file could not be made or opened: no run may go on unlocked.
    bool isFailed() const { return m_failure != 0; }

    static QString refusalText(const QString& folder);
    // Names the lock file and the system's reason.
    QString failureText(const QString& folder) const;

    // The folder held open for the run; nothing when the lock was given no folder.
    const std::shared_ptr<const core::BeneathFolder>& folder() const { return m_folder; }

private:
    void take();

    std::shared_ptr<const core::BeneathFolder> m_folder;
    // The lock file's name as the system takes it, made while the lock is taken: the destructor
    // must not allocate, as an allocation that fails there ends the program.
    QByteArray m_name;
    int m_descriptor = -1;
    bool m_refused = false;
    // The system's error number of a lock file that could not be opened.
    int m_failure = 0;
    // The mode of what stands at the lock's name when it is no file nor link; 0 otherwise.
    unsigned m_standing = 0;
};

} // namespace run
