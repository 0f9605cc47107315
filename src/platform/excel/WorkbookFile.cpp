#include "WorkbookFile.h"

#include <cerrno>
#include <memory>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include "Application.h"
#include "ScratchSpace.h"
#include "Workbook.h"
#include "XlsxRenderer.h"
#include "XlsxWriteFailure.h"
#include "base/SystemErrorText.h"

using namespace Qt::StringLiterals;

namespace platform::excel {

void WorkbookFile::save(Workbook& workbook, const QString& fileName)
{
    // The rendering goes beside the file it becomes: a folder that takes the file takes its scratch
    // too, whatever the temporary folder allows. A device is written in place; its folder is no
    // place for scratch.
    const QFileInfo target(fileName);
    const bool device = target.exists() && !target.isFile() && !target.isDir();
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
    copy(rendered, fileName);
}

void WorkbookFile::copy(const QString& source, const QString& destination)
{
    const QFileInfo target(destination);
    if (QFileInfo(source).absoluteFilePath() == target.absoluteFilePath())
        return;
    QFile input(source);
    if (!input.open(QIODevice::ReadOnly))
        XlsxWriteFailure::raise(source, 0, input.errorString());

    // A regular file is replaced only once the copy is complete; a device such as /dev/null is
    // written in place.
    std::unique_ptr<QFileDevice> output;
    if (target.exists() && !target.isFile() && !target.isDir())
        output = std::make_unique<QFile>(destination);
    else
        output = std::make_unique<QSaveFile>(destination);
    errno = 0;
    if (!output->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        XlsxWriteFailure::raise(destination, errno, output->errorString());

    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 read = input.read(chunk.data(), chunk.size());
        if (read < 0)
            XlsxWriteFailure::raise(source, 0, input.errorString());
        if (read == 0)
            break;
        errno = 0;
        if (output->write(chunk.constData(), read) != read)
            XlsxWriteFailure::raise(destination, errno, output->errorString());
    }
    errno = 0;
    // A saved file is committed, any other device flushed: the branches only look alike.
    if (auto* saveFile = dynamic_cast<QSaveFile*>(output.get())) { // NOLINT(bugprone-branch-clone)
        if (!saveFile->commit())
            XlsxWriteFailure::raise(destination, errno, saveFile->errorString());
    } else if (!output->flush() || output->error() != QFileDevice::NoError) {
        XlsxWriteFailure::raise(destination, errno, output->errorString());
    }
}

} // namespace platform::excel
