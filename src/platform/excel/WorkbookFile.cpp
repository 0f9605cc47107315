#include "WorkbookFile.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include "Application.h"
#include "ScratchSpace.h"
#include "Workbook.h"
#include "XlsxRenderer.h"
#include "XlsxWriteFailure.h"
#include "base/NotAFile.h"
#include "base/StandingName.h"
#include "base/SystemErrorText.h"

using namespace Qt::StringLiterals;

namespace platform::excel {

namespace {

// What stands at the name itself, a link not followed, as every writer of the program judges it: a
// link, a file or nothing there takes the workbook by a rename. A folder, a FIFO, a socket or a
// device is never opened nor replaced (a writer would wait for a reader that never comes, or fill
// what is not a file): the save is refused, saying what stands there.
void refuseWhatIsNoFile(const QString& fileName)
{
    const core::StandingName standing = core::StandingName::at(AT_FDCWD, QFile::encodeName(fileName));
    if (standing.kind() == core::StandingName::Kind::NotAFile)
        XlsxWriteFailure::raise(fileName, 0, core::notAFileText(QFileInfo(fileName).fileName(), standing.mode()));
}

} // namespace

void WorkbookFile::save(Workbook& workbook, const QString& fileName)
{
    // The rendering goes beside the file it becomes: a folder that takes the file takes its scratch
    // too, whatever the temporary folder allows.
    const QFileInfo target(fileName);
    refuseWhatIsNoFile(fileName);
    const ScratchSpace temporary(workbook.Application().options().tempPath);
    temporary.removeLeftovers();
    const ScratchSpace scratch(target.absolutePath(), ScratchSpace::Names::Hidden);
    scratch.removeLeftovers();
    if (scratch.folder().isEmpty())
        XlsxWriteFailure::raise(fileName, ENOENT, core::systemErrorText(ENOENT));
    errno = 0;
    QTemporaryDir folder(scratch.nameTemplate(u"xlsx"));
    if (!folder.isValid())
        XlsxWriteFailure::raise(fileName, errno, folder.errorString());
    const QString rendered = folder.filePath(u"workbook.xlsx"_s);
    XlsxRenderer(workbook).render(rendered, folder.path());
    replaceName(rendered, fileName);
}

void WorkbookFile::copy(const QString& source, const QString& destination)
{
    const QFileInfo target(destination);
    if (QFileInfo(source).absoluteFilePath() == target.absoluteFilePath())
        return;
    QFile input(source);
    errno = 0;
    if (!input.open(QIODevice::ReadOnly))
        XlsxWriteFailure::raise(source, errno, input.errorString());

    // A hidden file beside it takes the name once the copy is complete; what is no file at the
    // name is refused.
    refuseWhatIsNoFile(destination);
    QTemporaryFile hidden(target.absolutePath() + u"/.~xlsx-XXXXXX"_s);
    hidden.setAutoRemove(true);
    // Opened for writing alone, which the temporary file's own open does not offer.
    QFile* const output = &hidden;
    errno = 0;
    if (!output->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        XlsxWriteFailure::raise(destination, errno, output->errorString());

    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    for (;;) {
        errno = 0;
        const qint64 read = input.read(chunk.data(), chunk.size());
        if (read < 0)
            XlsxWriteFailure::raise(source, errno, input.errorString());
        if (read == 0)
            break;
        errno = 0;
        if (output->write(chunk.constData(), read) != read)
            XlsxWriteFailure::raise(destination, errno, output->errorString());
    }
    errno = 0;
    if (!output->flush() || output->error() != QFileDevice::NoError)
        XlsxWriteFailure::raise(destination, errno, output->errorString());
    // The hidden file is made for its owner alone; the copy is as readable as its source.
    output->setPermissions(input.permissions());
    output->close();
    // Taken by the name, the hidden file is no longer there for the temporary file to remove.
    replaceName(output->fileName(), destination);
}

void WorkbookFile::replaceName(const QString& source, const QString& destination)
{
    // rename() replaces the name itself: a link standing at the workbook's name gives way to the
    // workbook, and the file it leads to is left as it was.
    if (std::rename(QFile::encodeName(source).constData(), QFile::encodeName(destination).constData()) != 0) {
        const int cause = errno;
        XlsxWriteFailure::raise(destination, cause, core::systemErrorText(cause));
    }
}

} // namespace platform::excel
