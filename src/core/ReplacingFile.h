#pragma once

#include <QByteArray>
#include <QFile>

#include "FolderHandle.h"

namespace core {

// A file written under a hidden name of its own beside its target and given the target's name
// when committed, as QSaveFile does, but the name itself is replaced: a link standing there, or
// put there while the file is written, gives way to the file and is never followed. A device or
// the like at the name (neither a file, a folder nor a link) is written in place.
class ReplacingFile final : public QFile
{
    Q_OBJECT

public:
    explicit ReplacingFile(const QString& fileName);
    ~ReplacingFile() override;
    Q_DISABLE_COPY_MOVE(ReplacingFile)

    // Only for writing; the folder's path is followed, the final name never is.
    bool open(OpenMode mode) override;
    // Writes out what is buffered and gives the content the target's name; false on a failure,
    // after which the old file stays as it was.
    bool commit();
    // Drops what was written; the old file stays as it was.
    void cancelWriting();

private:
    bool fail(int code);
    bool openDescriptor(int fd, OpenMode mode);
    QByteArray hiddenName() const;
    // Gives the unnamed content the target's name, or a hidden one when the target's is taken.
    bool nameUnnamed();

    FolderHandle m_folder;
    QByteArray m_name;
    // The hidden name while the content waits for the target's; empty when written in place.
    QByteArray m_temporary;
    bool m_unnamed = false;
};

} // namespace core
