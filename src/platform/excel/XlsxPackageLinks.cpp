/*
 * Rebuilds a saved package as linked.xlsx in the render's temporary folder, then renames it over
 * the original path. Entries are taken in the original order. Parts named in the additions'
 * rewrites pass through their callbacks. Each linked sheet's part gets its <hyperlinks> element
 * file inserted before <pageMargins. A deflated part is spliced into a raw stream that
 * PackedSource hands to libzip, and any other part is unpacked and packed again. Everything else
 * is copied from the source archive. The sheets' relationship parts and the additional parts go in
 * just before the first docProps/ entry, or at the end if there is none.
 */
#include "XlsxPackageLinks.h"

#include <cerrno>
#include <cstdio>
#include <map>
#include <memory>
#include <new>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include "DeflateSplice.h"
#include "ExcelError.h"
#include "PackageAdditions.h"
#include "SheetLinks.h"
#include "XlsxWriteFailure.h"
#include "base/Error.h"
#include "base/FailureTexts.h"
#include "base/LocalPath.h"
#include "base/WholeWrite.h"

using namespace Qt::StringLiterals;

namespace platform::excel {

namespace {

// libxlsxwriter writes the page margins of every sheet, right after its hyperlinks.
constexpr char kMarker[] = "<pageMargins";
// The length without the terminating zero. It is used both to search for the marker and as the
// number of bytes held back between chunks.
constexpr qsizetype kMarkerLength = sizeof kMarker - 1;
constexpr qint64 kChunk = 256 * 1024;
// zlib's default level (Z_DEFAULT_COMPRESSION), as a level libzip takes.
constexpr zip_uint32_t kDefaultLevel = 6;

// Reports a failure that carries only a system error number, with no library text.
[[noreturn]] void raiseFailure(const QString& what, int errorNumber)
{
    XlsxWriteFailure::raise(what, errorNumber, {});
}

// libzip's memory error is passed on as ENOMEM. Otherwise libzip's own system code is used, or 0
// with empty text when there is no archive.
[[noreturn]] void raiseZip(const QString& what, zip_t* archive)
{
    zip_error_t* error = archive ? zip_get_error(archive) : nullptr;
    const bool memory = error && zip_error_code_zip(error) == ZIP_ER_MEMORY;
    const int system = memory ? ENOMEM : error ? zip_error_code_system(error) : 0;
    raiseFailure(what + u": "_s + QString::fromLocal8Bit(error ? zip_error_strerror(error) : ""), system);
}

// zip_discard closes an archive without writing it. The unfinished target is therefore dropped
// whenever a step raises before zip_close succeeds.
struct ArchiveCloser
{
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

struct EntryCloser
{
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

void writeAll(QFile& target, const char* data, qint64 size)
{
    // errno is cleared so that the number raised belongs to this write and not to an earlier call.
    errno = 0;
    if (!core::WholeWrite::write(target, data, size))
        XlsxWriteFailure::raise(target, errno);
}

void flushAll(QFile& target)
{
    errno = 0;
    if (!core::WholeWrite::flush(target))
        XlsxWriteFailure::raise(target, errno);
}

// Opens the file, raising the failure of the open.
void open(QFile& file, QIODevice::OpenMode mode)
{
    errno = 0;
    if (!file.open(mode))
        XlsxWriteFailure::raise(file, errno);
}

void copyFileInto(QFile& target, const QString& sourceName)
{
    QFile source(sourceName);
    open(source, QIODevice::ReadOnly);
    QByteArray chunk(kChunk, Qt::Uninitialized);
    // Copying ends at the first read that returns 0 or less.
    for (qint64 read; (read = source.read(chunk.data(), chunk.size())) > 0;)
        writeAll(target, chunk.constData(), read);
}

// Unpacks the sheet's part into the file, with the <hyperlinks> element before the page margins.
void writeSheetWithLinks(zip_t* archive, zip_uint64_t index, const QString& elementFile, const QString& fileName)
{
    const std::unique_ptr<zip_file_t, EntryCloser> entry(zip_fopen_index(archive, index, 0));
    if (!entry)
        raiseZip(fileName, archive);
    QFile target(fileName);
    open(target, QIODevice::WriteOnly | QIODevice::Truncate);
    QByteArray pending;
    QByteArray chunk(kChunk, Qt::Uninitialized);
    bool inserted = false;
    for (;;) {
        const zip_int64_t read = zip_fread(entry.get(), chunk.data(), zip_uint64_t(chunk.size()));
        if (read < 0)
            raiseZip(fileName, archive);
        if (read == 0)
            break;
        pending.append(chunk.constData(), read);
        if (!inserted) {
            if (const qsizetype at = pending.indexOf(kMarker); at >= 0) {
                writeAll(target, pending.constData(), at);
                copyFileInto(target, elementFile);
                // The marker itself stays pending, so it is written right after the element.
                pending.remove(0, at);
                inserted = true;
            }
        }
        // Keep what could be the start of the marker cut in two by the chunks.
        const qsizetype keep = inserted ? 0 : std::min(pending.size(), kMarkerLength - 1);
        writeAll(target, pending.constData(), pending.size() - keep);
        pending.remove(0, pending.size() - keep);
    }
    writeAll(target, pending.constData(), pending.size());
    // The check comes after the whole part has been written, so a part without the marker still
    // leaves a complete copy of it on disk.
    if (!inserted)
        error::raise(error::kApplicationDefined, u"The sheet has no place for its hyperlinks"_s);
    flushAll(target);
}

// The part of a sheet as a raw deflate stream in a file, with what the zip's directory tells of it.
struct PackedPart
{
    QString file;
    quint32 crc = 0;
    zip_uint64_t size = 0;
};

// Writes the sheet's part, with the <hyperlinks> element before the page margins, as a raw
// deflate stream into the file. The part is large and the element comes near its end: only the
// end is packed again (DeflateSplice).
PackedPart packSheetWithLinks(zip_t* archive, zip_uint64_t index, const QString& elementFile, const QString& fileName)
{
    // ZIP_FL_COMPRESSED reads the entry's raw deflate bytes, which DeflateSplice consumes without
    // unpacking the whole part.
    const std::unique_ptr<zip_file_t, EntryCloser> entry(zip_fopen_index(archive, index, ZIP_FL_COMPRESSED));
    if (!entry)
        raiseZip(fileName, archive);
    QFile target(fileName);
    open(target, QIODevice::WriteOnly | QIODevice::Truncate);
    QFile element(elementFile);
    open(element, QIODevice::ReadOnly);
    // Returns 0 at the entry's end and raises on a read error, so DeflateSplice never sees a
    // negative count.
    const auto read = [&](char* buffer, qint64 size) {
        const zip_int64_t taken = zip_fread(entry.get(), buffer, zip_uint64_t(size));
        if (taken < 0)
            raiseZip(fileName, archive);
        return qint64(taken);
    };
    const auto write = [&](const char* data, qint64 size) { writeAll(target, data, size); };
    // errno is cleared so that a read failure of the element file, detected afterwards through its
    // error state, reports its own number.
    errno = 0;
    const DeflateSplice::Result spliced =
        DeflateSplice::splice(read, write, QByteArrayView(kMarker, kMarkerLength), element);
    if (element.error() != QFileDevice::NoError)
        XlsxWriteFailure::raise(element, errno);
    flushAll(target);
    // The CRC and the unpacked size come from the splice, because libzip is given the data already
    // packed and cannot compute them itself.
    PackedPart part;
    part.file = fileName;
    part.crc = spliced.crc;
    part.size = spliced.size;
    return part;
}

// Hands a packed part to libzip as it stands: libzip copies it without packing it again.
class PackedSource final
{
public:
    explicit PackedSource(PackedPart part)
        : m_part(std::move(part))
        , m_file(m_part.file)
    {
        zip_error_init(&m_error);
    }
    ~PackedSource() { zip_error_fini(&m_error); }
    PackedSource(const PackedSource&) = delete;
    PackedSource& operator=(const PackedSource&) = delete;

    // ZIP_SOURCE_FREE deletes the object, which libzip owns from the moment addPacked hands it
    // over. Every other command is handled on the object.
    static zip_int64_t callback(void* self, void* data, zip_uint64_t length, zip_source_cmd_t command)
    {
        auto* source = static_cast<PackedSource*>(self);
        if (command == ZIP_SOURCE_FREE) {
            const std::unique_ptr<PackedSource> owned(source);
            return 0;
        }
        return source->handle(data, length, command);
    }

private:
    zip_int64_t handle(void* data, zip_uint64_t length, zip_source_cmd_t command)
    {
        switch (command) {
        case ZIP_SOURCE_OPEN:
            errno = 0;
            if (!m_file.open(QIODevice::ReadOnly))
                return failed(errno);
            return 0;
        case ZIP_SOURCE_READ: {
            errno = 0;
            const qint64 read = m_file.read(static_cast<char*>(data), qint64(length));
            return read < 0 ? failed(errno) : read;
        }
        case ZIP_SOURCE_CLOSE:
            m_file.close();
            return 0;
        case ZIP_SOURCE_STAT: {
            // A stat buffer too small for zip_stat_t makes ZIP_SOURCE_GET_ARGS record the error
            // and return null.
            zip_stat_t* stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &m_error);
            if (!stat)
                return -1;
            zip_stat_init(stat);
            stat->valid =
                ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC | ZIP_STAT_ENCRYPTION_METHOD;
            stat->size = m_part.size;
            // The packed size is the size of the spliced file on disk, and the unpacked size comes
            // from the splice.
            stat->comp_size = zip_uint64_t(QFileInfo(m_part.file).size());
            stat->comp_method = ZIP_CM_DEFLATE;
            stat->encryption_method = ZIP_EM_NONE;
            stat->crc = zip_uint32_t(m_part.crc);
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            // Hands back the error that an earlier failed command stored in m_error.
            return zip_error_to_data(&m_error, data, length);
        case ZIP_SOURCE_SUPPORTS:
            // The commands advertised here are exactly the ones handled above, and any other
            // command reaches the default case.
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SUPPORTS, -1);
        default:
            zip_error_set(&m_error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }

    // A zero errno becomes EIO, so a failed open or read never reaches libzip with system error 0.
    zip_int64_t failed(int cause)
    {
        zip_error_set(&m_error, ZIP_ER_READ, cause != 0 ? cause : EIO);
        return -1;
    }

    PackedPart m_part;
    QFile m_file;
    zip_error_t m_error;
};

// If zip_source_function fails, the unique_ptr still owns the state and deletes it as the raise
// unwinds. If zip_file_add fails, zip_source_free releases the source, and its ZIP_SOURCE_FREE
// command deletes the state.
void addPacked(zip_t* archive, const QString& name, PackedPart part, time_t mtime)
{
    const QString fileName = part.file;
    auto state = std::make_unique<PackedSource>(std::move(part));
    zip_source_t* source = zip_source_function(archive, &PackedSource::callback, state.get());
    if (!source)
        raiseZip(fileName, archive);
    static_cast<void>(state.release()); // the source owns it now and frees it with itself
    const zip_int64_t index = zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        raiseZip(fileName, archive);
    }
    // The part takes the modification time of the source entry it replaces.
    zip_file_set_mtime(archive, zip_uint64_t(index), mtime, 0);
}

// Adds the source as the part, packed at the level unless it is 0 (libzip's own default).
void addSource(zip_t* archive, const QString& name, zip_source_t* source, const QString& what, time_t mtime,
               zip_uint32_t level)
{
    // A null source from zip_source_file or zip_source_buffer raises with the target archive's
    // error.
    if (!source)
        raiseZip(what, archive);
    const zip_int64_t index = zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        raiseZip(what, archive);
    }
    zip_file_set_mtime(archive, zip_uint64_t(index), mtime, 0);
    // Level 0 leaves the compression to libzip's default.
    if (level > 0)
        zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, level);
}

void addFile(zip_t* archive, const QString& name, const QString& fileName, time_t mtime, zip_uint32_t level = 0)
{
    addSource(archive, name, zip_source_file(archive, core::LocalPath::encoded(fileName).constData(), 0, -1), fileName,
              mtime, level);
}

QByteArray entryBytes(zip_t* archive, zip_uint64_t index, zip_uint64_t size, const QString& name)
{
    const std::unique_ptr<zip_file_t, EntryCloser> entry(zip_fopen_index(archive, index, 0));
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    // A missing entry or a read shorter than the size from its stat both raise.
    if (!entry || zip_fread(entry.get(), bytes.data(), size) != zip_int64_t(size))
        raiseZip(name, archive);
    return bytes;
}

// Adds the bytes as the part; they must live until the archive is closed.
void addBytes(zip_t* archive, const QString& name, const QByteArray& bytes, time_t mtime)
{
    addSource(archive, name, zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0), name, mtime,
              kDefaultLevel);
}

} // namespace

void XlsxPackageLinks::insert(const QString& path, const QString& tempFolder,
                              const std::vector<const SheetLinks*>& sheets, const PackageAdditions& additions)
{
    // Maps each linked sheet's part name to its links. A second SheetLinks for the same part is
    // dropped by emplace.
    std::map<QString, const SheetLinks*> bySheetPart;
    for (const SheetLinks* links : sheets)
        bySheetPart.emplace(SheetLinks::sheetPart(links->sheet()), links);

    int error = 0;
    const Archive source(zip_open(core::LocalPath::encoded(path).constData(), ZIP_RDONLY, &error));
    // The source's open error is not passed on, so the failure carries number 0.
    if (!source)
        raiseFailure(path, 0);
    // Building beside the original keeps the saved package intact until the new one is closed
    // whole and renamed.
    const QString linkedPath = QDir(tempFolder).filePath(u"linked.xlsx"_s);
    Archive target(zip_open(core::LocalPath::encoded(linkedPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error));
    if (!target)
        raiseFailure(linkedPath, 0);

    bool relationshipsAdded = false;
    // Holds the modification time of the entry last stat'd. Added parts take the time of the entry
    // they precede, or of the last entry when they go at the end, and 0 for an empty archive.
    time_t mtime = 0;
    const auto addRelationships = [&] {
        for (const SheetLinks* links : sheets) {
            // A linked sheet must not already have a relationships part in the source, because the
            // added one would be a second part of that name.
            if (zip_name_locate(source.get(), SheetLinks::relationshipsPart(links->sheet()).toUtf8().constData(), 0)
                >= 0)
                error::raise(error::kApplicationDefined, u"The sheet has relationships of its own"_s);
            // At zlib's default level, as libxlsxwriter packs its parts: libzip's own default is
            // the slowest level, for a few percent less on a part of very like lines.
            addFile(target.get(), SheetLinks::relationshipsPart(links->sheet()), links->relationshipsFile(), mtime,
                    kDefaultLevel);
        }
        for (const auto& [name, file] : additions.parts) {
            // Each additional part must be new to the package, for the same reason.
            if (zip_name_locate(source.get(), name.toUtf8().constData(), 0) >= 0)
                error::raise(error::kApplicationDefined, u"The package holds the part already: "_s + name);
            addFile(target.get(), name, file, mtime, kDefaultLevel);
        }
        relationshipsAdded = true;
    };
    // Rewritten parts are kept until the archive is closed, which reads them.
    std::vector<QByteArray> rewritten;
    // The buffers handed to libzip point into these arrays, which must stay alive until zip_close.
    rewritten.reserve(additions.rewrites.size());

    const zip_int64_t count = zip_get_num_entries(source.get(), 0);
    for (zip_uint64_t index = 0; index < zip_uint64_t(count); ++index) {
        zip_stat_t stat;
        if (zip_stat_index(source.get(), index, 0, &stat) != 0)
            raiseZip(path, source.get());
        const QString name = QString::fromUtf8(stat.name);
        mtime = stat.mtime;
        // libxlsxwriter packs the sheets' relationships just before the document properties.
        if (!relationshipsAdded && name.startsWith(u"docProps/"_s))
            addRelationships();
        if (const auto rewrite = additions.rewrites.find(name); rewrite != additions.rewrites.end()) {
            // The callback receives the part's unpacked bytes, and its result is added at the
            // default level.
            rewritten.push_back(rewrite->second(entryBytes(source.get(), index, stat.size, path)));
            addBytes(target.get(), name, rewritten.back(), mtime);
            continue;
        }
        if (const auto found = bySheetPart.find(name); found != bySheetPart.end()) {
            // The scratch file is named after the sheet, for example sheet3.xml for sheet 3.
            const QString sheetFile = QDir(tempFolder).filePath(u"sheet%1.xml"_s.arg(found->second->sheet()));
            // A deflated sheet is spliced without unpacking all of it, while a stored one is
            // rewritten in full.
            if (stat.comp_method == ZIP_CM_DEFLATE) {
                addPacked(target.get(), name,
                          packSheetWithLinks(source.get(), index, found->second->elementFile(), sheetFile), mtime);
                continue;
            }
            writeSheetWithLinks(source.get(), index, found->second->elementFile(), sheetFile);
            // Packed as libxlsxwriter packs its parts (zlib's default level): the file keeps its size.
            addFile(target.get(), name, sheetFile, mtime, kDefaultLevel);
            continue;
        }
        // Any other entry is copied from the source archive under its raw name.
        zip_source_t* copy = zip_source_zip(target.get(), source.get(), index, 0, 0, -1);
        if (!copy)
            raiseZip(path, target.get());
        const zip_int64_t added = zip_file_add(target.get(), stat.name, copy, 0);
        if (added < 0) {
            zip_source_free(copy);
            raiseZip(path, target.get());
        }
        zip_file_set_mtime(target.get(), zip_uint64_t(added), mtime, 0);
    }
    // A package without a docProps/ entry gets the additions at its end.
    if (!relationshipsAdded)
        addRelationships();
    // Each name in the rewrites must match an entry, so every rewrite must have produced exactly
    // one buffer.
    if (rewritten.size() != additions.rewrites.size())
        error::raise(error::kApplicationDefined, u"The package lacks a part to rewrite"_s);

    // zip_close writes the archive and reads every source, including the scratch files, the
    // buffers and the packed sources, so their failures surface here.
    errno = 0;
    if (zip_close(target.get()) != 0)
        raiseZip(linkedPath, target.get());
    static_cast<void>(target.release()); // closed, and freed by closing
    errno = 0;
    // The rename replaces the original package, and a failure reports its errno against the
    // original path.
    if (std::rename(core::LocalPath::encoded(linkedPath).constData(), core::LocalPath::encoded(path).constData()) != 0)
        raiseFailure(path, errno);
}

} // namespace platform::excel
