#pragma once

#include <functional>
#include <memory>

#include <QByteArray>
#include <QFile>

#include "FolderHandle.h"
#include "base/PendingFile.h"

namespace core {

// A protocol's file: it takes its target's name in one step when complete and on the disk, so
// that a crash or a power cut leaves either the old or the new file in place, never half of one.
// The content is written unnamed (or under a hidden name of its own beside the target) and then
// given the name: a link standing there, or put there while the file is written, gives way to the
// file and what it leads to stays as it was; a plain file is replaced keeping its permissions. A
// name held by anything else that is no plain file (a folder, a FIFO, a socket, a device) is
// refused with a text that says what stands there: nothing is ever opened at the final name.
class ReplacingFile final : public QFile
{
    Q_OBJECT

public:
    // The folder's path is followed, the final name never is. The observer sees the steps of the
    // write (a test's; none otherwise).
    explicit ReplacingFile(const QString& fileName, std::function<void(PendingFile::Step)> observer = {});
    ~ReplacingFile() override;
    Q_DISABLE_COPY_MOVE(ReplacingFile)

    // Only for writing.
    bool open(OpenMode mode) override;
    // Writes out what is buffered, waits for the disk and gives the content the target's name;
    // false on a failure, after which the old file stays as it was.
    bool commit();
    // Drops what was written; the old file stays as it was.
    void cancelWriting();
    // Why the name was refused when something that is no file stands there; empty otherwise.
    const QString& refusal() const { return m_refusal; }

    // The whole content at hand, written as above but without waiting for the disk (the small
    // files written for every document: metadata files, shortcuts). Answers the empty text, the
    // system's message of a failed file operation ("Disk full", ...) or the refusal's text.
    static QString replace(const QString& fileName, const QByteArray& content);
    static QString replaceAt(int folder, const QString& name, const QByteArray& content);

private:
    bool fail(int code);
    bool failWith(const PendingFile::Outcome& outcome);

    std::function<void(PendingFile::Step)> m_observer;
    FolderHandle m_folder;
    QString m_shownName;
    QByteArray m_name;
    std::unique_ptr<PendingFile> m_pending;
    QString m_refusal;
};

} // namespace core
