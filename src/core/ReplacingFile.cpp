/*
 * Writes a file by building its content in a PendingFile in the file's folder and giving the
 * content the file's name only at the end. ReplacingFile is a QFile: open creates the pending file
 * and wraps its descriptor without taking it over, writes go through QFile, and commit flushes,
 * closes and names the content. cancelWriting and the destructor close and drop the pending file
 * without naming it. replace and replaceAt do the same in one call for a byte array and return an
 * empty string on success or the failure's text.
 */
#include "ReplacingFile.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

#include <QFileInfo>

#include "FileFailure.h"
#include "base/FailureTexts.h"
#include "base/LocalPath.h"
#include "base/NotAFile.h"
#include "base/WholeWrite.h"

using namespace Qt::StringLiterals;

namespace core {

namespace {

QString messageOf(const PendingFile::Outcome& outcome, const QString& name)
{
    // A nonzero refused means something that is no file stands at the name, so the text names it;
    // notWritable has no errno and gets the generic access text.
    if (outcome.refused != 0)
        return notAFileText(name, outcome.refused);
    if (outcome.notWritable)
        return QString::fromUtf16(failure::kPathFileAccess);
    return FileFailure::messageOfErrno(outcome.error);
}

// The folder a path names: its path is the caller's and is followed; the final name never is.
FolderHandle folderOf(const QFileInfo& named)
{
    // The folder is only looked up, never read, so O_PATH is enough; links in its path are
    // followed, but the final name is left to the pending file.
    return FolderHandle(
        ::open(core::LocalPath::encoded(named.absolutePath()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
}

} // namespace

ReplacingFile::ReplacingFile(const QString& fileName, std::function<void(PendingFile::Step)> observer)
    : QFile(fileName)
    , m_observer(std::move(observer))
{
}

ReplacingFile::~ReplacingFile()
{
    cancelWriting();
}

bool ReplacingFile::fail(int code)
{
    // The device's error string is taken from the code, and false is returned so that callers can
    // write return fail(...).
    setErrorString(qt_error_string(code));
    return false;
}

bool ReplacingFile::failWith(const PendingFile::Outcome& outcome)
{
    if (outcome.refused != 0) {
        // The refusal text is kept apart from the error string, which later calls may replace.
        m_refusal = notAFileText(m_shownName, outcome.refused);
        setErrorString(m_refusal);
        return false;
    }
    // A file this process may not write reads as EACCES, the permission failure.
    return fail(outcome.notWritable ? EACCES : outcome.error);
}

bool ReplacingFile::open(OpenMode mode)
{
    // Only a fresh write is taken: reading, appending and opening twice are refused with EINVAL.
    if (isOpen() || (mode & ReadOnly) != 0 || (mode & Append) != 0)
        return fail(EINVAL);
    m_refusal.clear();
    const QFileInfo named(fileName());
    // A path ending in "/" has no file name, so it is refused as a folder.
    if (named.fileName().isEmpty())
        return fail(EISDIR);
    m_folder = folderOf(named);
    // errno is read right after the open of the folder and still holds its cause.
    if (!m_folder.isOpen())
        return fail(errno);
    m_shownName = named.fileName();
    m_name = core::LocalPath::encoded(m_shownName);
    PendingFile::Options options;
    options.keepPermissions = true;
    options.sync = true;
    options.observer = m_observer;
    m_pending = std::make_unique<PendingFile>(m_folder.descriptor(), options);
    if (const int error = m_pending->open(m_name); error != 0) {
        m_pending.reset();
        return fail(error);
    }
    // The pending file keeps its descriptor: it needs it to give the content its name.
    if (!QFile::open(m_pending->descriptor(), mode & ~Truncate, DontCloseHandle)) {
        // QFile gives no errno here, so the failure is reported as EBADF.
        m_pending.reset();
        return fail(EBADF);
    }
    return true;
}

bool ReplacingFile::commit()
{
    if (!isOpen() || !m_pending)
        return fail(EBADF);
    // Closing may replace the error string, so the flush's reason is taken first and set again
    // after the cancel.
    if (!flush()) {
        const QString reason = errorString();
        cancelWriting();
        setErrorString(reason);
        return false;
    }
    // The Qt side is closed before naming; the descriptor stays with the pending file, which owns
    // it.
    close();
    const PendingFile::Outcome named = m_pending->name(m_name);
    m_pending.reset();
    // True once named; otherwise failWith sets the reason and false is returned.
    return named.ok() || failWith(named);
}

void ReplacingFile::cancelWriting()
{
    if (isOpen())
        close();
    // Without a call to name(), the content never takes the file's name.
    m_pending.reset();
}

QString ReplacingFile::replace(const QString& fileName, const QByteArray& content)
{
    const QFileInfo named(fileName);
    const FolderHandle folder = folderOf(named);
    if (!folder.isOpen())
        return FileFailure::messageOfErrno(errno);
    return replaceAt(folder.descriptor(), named.fileName(), content);
}

QString ReplacingFile::replaceAt(int folder, const QString& name, const QByteArray& content)
{
    const QByteArray encoded = core::LocalPath::encoded(name);
    PendingFile::Options options;
    options.keepPermissions = true;
    PendingFile pending(folder, options);
    PendingFile::Outcome outcome;
    // Each step runs only when the one before left error 0. For example, a write that fails with
    // ENOSPC skips the naming, and the disk-full text is returned.
    outcome.error = pending.open(encoded);
    if (outcome.error == 0)
        outcome.error = WholeWrite::toDescriptor(pending.descriptor(), content.constData(),
                                                 static_cast<std::size_t>(content.size()));
    if (outcome.error == 0)
        outcome = pending.name(encoded);
    // An empty string means the file now holds the content.
    return outcome.ok() ? QString() : messageOf(outcome, name);
}

} // namespace core
