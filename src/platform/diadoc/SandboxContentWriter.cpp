#include "SandboxContentWriter.h"

#include <cerrno>
#include <ctime>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include "SandboxService.h"
#include "SandboxZipFailure.h"
#include "base/FailureTexts.h"
#include "base/LocalPath.h"
#include "base/NotAFile.h"
#include "base/PendingFile.h"
#include "base/SystemFailure.h"
#include "base/WholeWrite.h"

using namespace Qt::StringLiterals;

namespace platform::diadoc {

namespace {

constexpr int kFailure = -2147467259;

// A full disk and memory that runs out give the texts that the program's own layers give for
// them ("Disk full", "bad allocation": the run stops for either); any other failure the client's
// own text for the step that failed.
[[noreturn]] void raiseFileFailure(int error, const char16_t* text, int number)
{
    switch (core::SystemFailure::kindOf(error)) {
    case core::SystemFailure::Kind::DiskFull:
    case core::SystemFailure::Kind::OutOfMemory:
        SandboxService::raise(core::SystemFailure::textOf(error), core::SystemFailure::numberOf(error));
    default:
        SandboxService::raise(QString::fromUtf16(text), number);
    }
}

// A file that takes its name only when it is complete (core::PendingFile): a save that fails or is
// killed leaves no partial file, and a file of an earlier save stays whole until it is replaced.
class ContentFile final
{
public:
    explicit ContentFile(const QString& path)
        : m_shownName(QFileInfo(path).fileName())
        , m_name(core::LocalPath::encoded(m_shownName))
        , m_folder(core::LocalPath::encoded(QFileInfo(path).absolutePath()))
    {
    }
    ContentFile(const ContentFile&) = delete;
    ContentFile& operator=(const ContentFile&) = delete;

    void write(const QByteArray& bytes)
    {
        // The folder is neither looked at nor opened beforehand (calls for every document): its
        // absence is told by the first file made in it.
        m_pending = std::make_unique<core::PendingFile>(m_folder, core::PendingFile::Options{});
        if (const int error = m_pending->open(); error == ENOENT || error == ENOTDIR)
            SandboxService::raise(QString::fromUtf16(sandboxtext::kPathNotFound), kFailure);
        else if (error != 0)
            raiseFileFailure(error, sandboxtext::kCannotOpenFile, kFailure);
        if (const int error = core::WholeWrite::toDescriptor(m_pending->descriptor(), bytes.constData(),
                                                             static_cast<std::size_t>(bytes.size()));
            error != 0)
            raiseFileFailure(error, core::failure::kFileWriteError, core::failure::kPathFileAccessNumber);
    }

    // Gives the content the target's name, replacing a file there in one step. What is no file
    // (a folder, a FIFO) is neither replaced nor opened: the client's text for a file it cannot
    // open, followed by what stands there.
    void commit()
    {
        const core::PendingFile::Outcome named = m_pending->name(m_name);
        m_pending.reset();
        if (named.refused != 0)
            SandboxService::raise(QString::fromUtf16(sandboxtext::kCannotOpenFile) + u' '
                                      + core::notAFileText(m_shownName, named.refused),
                                  kFailure);
        if (!named.ok())
            raiseFileFailure(named.notWritable ? EACCES : named.error, sandboxtext::kCannotOpenFile, kFailure);
    }

private:
    QString m_shownName;
    QByteArray m_name;
    QByteArray m_folder;
    std::unique_ptr<core::PendingFile> m_pending;
};

// Writes every file before any takes its name, so that a failed save leaves none of them.
void writeFiles(const QList<std::pair<QString, QByteArray>>& files)
{
    std::vector<std::unique_ptr<ContentFile>> pending;
    pending.reserve(static_cast<std::size_t>(files.size()));
    for (const auto& [path, bytes] : files) {
        pending.push_back(std::make_unique<ContentFile>(path));
        pending.back()->write(bytes);
    }
    for (const auto& file : pending)
        file->commit();
}

void requireFolder(const QString& folder)
{
    if (!QFileInfo(folder).isDir())
        SandboxService::raise(QString::fromUtf16(sandboxtext::kPathNotFound), kFailure);
}

QList<std::pair<QString, QByteArray>> entriesOf(const DocumentData& document, SandboxService& service)
{
    QList<std::pair<QString, QByteArray>> entries;
    for (const QString& path : document.content)
        entries.append({QFileInfo(path).fileName(), service.contentBytes(path)});
    return entries;
}

// Builds a ZIP archive in memory: libzip writes it into a buffer source, so that no scratch folder
// and file are made and removed for every document. Every entry bears the given moment.
QByteArray buildZip(const QList<std::pair<QString, QByteArray>>& entries, time_t modified)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!target) {
        const SandboxZipFailure failure = SandboxZipFailure::of(&error);
        zip_error_fini(&error);
        failure.raise();
    }
    // The archive frees its source on close; one more reference keeps the written bytes readable.
    zip_source_keep(target);
    const auto fail = [&target, &error](const SandboxZipFailure& failure) {
        zip_source_free(target);
        zip_error_fini(&error);
        failure.raise();
    };
    zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    if (!archive) {
        zip_source_free(target); // the reference that the archive would have taken
        fail(SandboxZipFailure::of(&error));
    }
    // The archive's own error, read before the archive is let go.
    const auto failArchive = [&archive, &fail]() {
        const SandboxZipFailure failure = SandboxZipFailure::of(zip_get_error(archive));
        zip_discard(archive);
        fail(failure);
    };
    for (const auto& [name, bytes] : entries) {
        // The entries outlive zip_close, which is when libzip reads them, so they are not copied.
        zip_source_t* source =
            zip_source_buffer(archive, bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0);
        const zip_int64_t index =
            source ? zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            if (source)
                zip_source_free(source);
            failArchive();
        }
        if (zip_file_set_mtime(archive, static_cast<zip_uint64_t>(index), modified, 0) < 0)
            failArchive();
    }
    if (zip_close(archive) != 0)
        failArchive();
    QByteArray bytes;
    if (zip_source_open(target) < 0)
        fail(SandboxZipFailure::of(zip_source_error(target)));
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_source_stat(target, &stat) < 0 || (stat.valid & ZIP_STAT_SIZE) == 0) {
        const SandboxZipFailure failure = SandboxZipFailure::of(zip_source_error(target));
        zip_source_close(target);
        fail(failure);
    }
    bytes.resize(static_cast<qsizetype>(stat.size));
    const zip_int64_t read = zip_source_read(target, bytes.data(), stat.size);
    const SandboxZipFailure failure = SandboxZipFailure::of(zip_source_error(target));
    zip_source_close(target);
    if (read != static_cast<zip_int64_t>(stat.size))
        fail(failure);
    zip_source_free(target);
    zip_error_fini(&error);
    return bytes;
}

} // namespace

void SandboxContentWriter::writeFolder(const DocumentData& document, const QString& folder, bool withProtocol,
                                       SandboxService& service)
{
    QList<std::pair<QString, QByteArray>> entries = entriesOf(document, service);
    if (withProtocol && !document.protocolFile.isEmpty())
        entries.append({QFileInfo(document.protocolFile).fileName(), service.contentBytes(document.protocolFile)});
    if (entries.isEmpty())
        requireFolder(folder);
    QList<std::pair<QString, QByteArray>> files;
    for (const auto& [name, bytes] : entries)
        files.append({QDir(folder).filePath(name), bytes});
    writeFiles(files);
}

void SandboxContentWriter::writeZip(const DocumentData& document, const QString& zipPath, FaultEffect damage,
                                    SandboxService& service)
{
    const time_t now = std::time(nullptr);
    QByteArray bytes;
    if (damage == FaultEffect::Corrupt) {
        bytes = QByteArrayLiteral("PK\x03\x04 this is not a ZIP archive at all");
    } else if (damage == FaultEffect::Hostile) {
        QList<std::pair<QString, QByteArray>> entries = entriesOf(document, service);
        entries.append({u"../вне папки.txt"_s, QByteArrayLiteral("escaped")});
        entries.append({u"/tmp/absolute.txt"_s, QByteArrayLiteral("absolute")});
        entries.append({u"sub/../../climb.txt"_s, QByteArrayLiteral("climb")});
        bytes = buildZip(entries, now);
    } else {
        bytes = service.archiveOf(document.content, now,
                                  [&document, &service, now] { return buildZip(entriesOf(document, service), now); });
        if (damage == FaultEffect::Truncated)
            bytes.truncate(bytes.size() / 2);
    }
    writeFiles({{zipPath, bytes}});
}

} // namespace platform::diadoc
