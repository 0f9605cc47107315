#pragma once

#include <QByteArray>
#include <QFile>

#include "FolderHandle.h"

namespace core {

// A file that takes its target's name in one step when complete, so that a crash leaves either
// the old or the new file in place, never half of one. The content is written unnamed (or under a
// hidden name of its own beside the target) and then given the name: the name itself is replaced,
// a link standing there, or put there while the file is written, gives way to the file and what it
// leads to stays as it was. A name held by anything else that is no plain file (a folder, a FIFO, a
// socket, a device) is refused with a text that says what stands there: nothing is ever opened at
// the final name, so no writer waits for the reader of a FIFO.
class ReplacingFile final : public QFile
{
    Q_OBJECT

public:
    // Whether the content waits for the disk before it takes the name. A protocol does, so that it
    // survives a power cut whole; the small files written for every document (metadata files,
    // shortcuts) do not, a cost that adds up over thousands of them.
    enum class Sync
    {
        No,
        Yes
    };

    // The folder's path is followed, the final name never is.
    explicit ReplacingFile(const QString& fileName, Sync sync = Sync::Yes);
    // A name inside a folder held open (a descriptor, O_PATH will do; the caller keeps it open):
    // the folder is not looked up again, whatever its path leads to meanwhile.
    ReplacingFile(int folder, const QString& name, Sync sync);
    ~ReplacingFile() override;
    Q_DISABLE_COPY_MOVE(ReplacingFile)

    // Only for writing.
    bool open(OpenMode mode) override;
    // Writes out what is buffered and gives the content the target's name; false on a failure,
    // after which the old file stays as it was.
    bool commit();
    // Drops what was written; the old file stays as it was.
    void cancelWriting();
    // Why the name was refused when something that is no file stands there; empty otherwise.
    const QString& refusal() const { return m_refusal; }

    // The whole content at hand, written as above without a sync. Answers the empty text, the
    // system's message of a failed file operation ("Disk full", ...) or the refusal's text.
    static QString replace(const QString& fileName, const QByteArray& content);
    static QString replaceAt(int folder, const QString& name, const QByteArray& content);

private:
    bool fail(int code);
    bool refuse(unsigned mode);
    bool openDescriptor(int fd, OpenMode mode);
    int folder() const { return m_folderFd; }

    FolderHandle m_ownFolder;
    int m_folderFd = -1;
    QString m_shownName;
    QByteArray m_name;
    Sync m_sync = Sync::Yes;
    // The hidden name while the content waits for the target's; empty when unnamed.
    QByteArray m_temporary;
    // The old file's permissions, kept by the new one; none when no file stood at the name.
    int m_oldMode = -1;
    bool m_unnamed = false;
    QString m_refusal;
};

} // namespace core
