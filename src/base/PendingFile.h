#pragma once

#include <functional>

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

namespace core {

// A file whose content is written whole before it takes its name in one step, so that a crash or
// a kill leaves the old file or the new one at the name, never half of one, and nothing else
// behind. The content is written unnamed where the file system has unnamed files (O_TMPFILE);
// elsewhere (vfat, exFAT, network shares, most FUSE file systems) under a hidden name
// ".n7write-<hex>.tmp" beside the target, locked (flock) by its writer for as long as it lives: a
// hidden file that no one holds is what a killed writer left, and the next writer into that folder
// (or the unpacking, as it opens a folder) removes it. What stands at the name decides whether the
// name is taken, as StandingName says for every writer.
class PendingFile final
{
public:
    // The steps a write goes through, as an observer (a test) sees them.
    enum class Step
    {
        Unnamed, // the content goes to an unnamed file
        Hidden,  // the content goes to a hidden file beside the target
        Synced,  // the content is on the disk
        Named,   // the content has the target's name
    };

    // What the writers differ in.
    struct Options
    {
        // A plain file replaced passes its permissions on to the new one.
        bool keepPermissions = false;
        // The content waits for the disk before it takes the name (a protocol, which must survive
        // a power cut whole); the small files of every document do not, a cost that adds up.
        bool sync = false;
        // The modification time given to the content (seconds since the epoch); 0 leaves the
        // time of the writing.
        qint64 modified = 0;
        // False writes as on a file system without unnamed files, under a hidden name: tests
        // reach that way on any machine.
        bool unnamed = true;
        std::function<void(Step)> observer;
    };

    // How giving the content its name went.
    struct Outcome
    {
        int error = 0;            // the errno of a failed step
        unsigned refused = 0;     // the mode of what is no file at the name: never opened, never replaced
        bool notWritable = false; // a file that this process may not write stands at the name
        bool ok() const { return error == 0 && refused == 0 && !notWritable; }
    };

    // The content goes into the folder (a descriptor, O_PATH will do) that the caller keeps open.
    PendingFile(int folder, Options options);
    // The content goes into the folder of that path, which is not opened for it: a writer that
    // holds no descriptor of the folder saves its open and close.
    PendingFile(const QByteArray& folderPath, Options options);
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // Opens the file the content is written to: 0 or the errno of the failure. The target is only
    // looked at where the content gets a hidden name and keeps a replaced file's permissions.
    int open(const QByteArray& target = {});
    // The descriptor the content is written to; the pending file keeps it and closes it.
    int descriptor() const { return m_fd; }
    // Gives the content the name, replacing what gives way there; what stood at the name stays as
    // it was after any failure. A name refused for what stands there (Outcome::refused) leaves the
    // content pending, for another name; any other outcome ends the pending file.
    Outcome name(const QByteArray& name);
    // Drops the content: what stood at the name stays as it was.
    void drop();

    // Removes the hidden files that writers which ended left in the folder; those of writers that
    // still live are left alone.
    static void removeLeftovers(int folder);
    static bool isHiddenName(QByteArrayView name);

private:
    int openHidden(const QByteArray& target);
    bool lockAsMine(const QByteArray& name);
    int linkHidden();
    void report(Step step) const;
    // A name inside the folder as the system calls take it with the folder's descriptor.
    QByteArray at(const QByteArray& name) const { return QByteArray(m_prefix).append(name); }

    int m_folder = -1;
    // The folder's path and "/" when the folder is given by its path (m_folder is then AT_FDCWD).
    QByteArray m_prefix;
    Options m_options;
    int m_fd = -1;
    bool m_unnamed = false;
    // The hidden name while the content waits for the target's; empty when it has none.
    QByteArray m_hidden;
};

} // namespace core
