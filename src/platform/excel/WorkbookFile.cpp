#include "WorkbookFile.h"

#include <cerrno>
#include <cstdio>
#include <memory>

#include <sys/stat.h>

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
#include "base/SystemErrorText.h"

using namespace Qt::StringLiterals;

namespace platform::excel {

namespace {

// What stands at the name itself, a link not followed: a device such as /dev/null is written in
// place; a link, a file or nothing there takes the workbook by a rename. A FIFO or a socket is never
// opened (a writer would wait for a reader that never comes): the save is refused, saying so.
bool writtenInPlace(const QString& fileName)
{
    struct stat status = {};
    if (::lstat(QFile::encodeName(fileName).constData(), &status) != 0)
        return false;
    if (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode))
        XlsxWriteFailure::raise(fileName, 0, core::notAFileText(QFileInfo(fileName).fileName(), status.st_mode));
    return S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode);
}

} // namespace

void WorkbookFile::save(Workbook& workbook, const QString& fileName)
{
    // The rendering goes beside the file it becomes: a folder that takes the file takes its scratch
    // too, whatever the temporary folder allows. A device is written in place; its folder is no
    // place for scratch.
    const QFileInfo target(fileName);
    const bool device = writtenInPlace(fileName);
    const ScratchSpace temporary(workbook.Application().options().tempPath);
    temporary.removeLeftovers();
    const ScratchSpace scratch = device ? temporary : ScratchSpace(target.absolutePath(), ScratchSpace::Names::Hidden);
    if (!device)
        scratch.removeLeftovers();
    if (scratch.folder().isEmpty())
        XlsxWriteFailure::raise(fileName, ENOENT, core::systemErrorText(ENOENT));
    errno = 0;
    QTemporaryDir folder(scratch.nameTemplate(u"xlsx"));
    if (!folder.isValid())
        XlsxWriteFailure::raise(device ? scratch.folder() : fileName, errno, folder.errorString());
    const QString rendered = folder.filePath(u"workbook.xlsx"_s);
    XlsxRenderer(workbook).render(rendered, folder.path());
    if (device)
        copy(rendered, fileName);
    else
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

    // A device such as /dev/null is written in place; anything else gets a hidden file beside it
    // that takes the name once the copy is complete.
    const bool device = writtenInPlace(destination);
    std::unique_ptr<QFile> output;
    if (device) {
        output = std::make_unique<QFile>(destination);
    } else {
        auto hidden = std::make_unique<QTemporaryFile>(target.absolutePath() + u"/.~xlsx-XXXXXX"_s);
        hidden->setAutoRemove(true);
        output = std::move(hidden);
    }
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
    if (!device) {
        // The hidden file is made for its owner alone; the copy is as readable as its source.
        output->setPermissions(input.permissions());
        output->close();
        // Taken by the name, the hidden file is no longer there for the temporary file to remove.
        replaceName(output->fileName(), destination);
    }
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
