/*
 * Runs one unzip call on top of libzip: it opens the archive file and then prints its comment,
 * lists the entries, tests them, prints their content or extracts them into an ExtractFolder.
 * UnzipRun holds the state of that one call: the open archive, the worst code met so far, the
 * password that last worked, counts of finished entries and bad passwords, and the user's
 * replace-all or replace-none answers. run walks the entries in index order and filters them by
 * the include and exclude patterns. It adds each entry's sizes to the callbacks' totals and hands
 * it to list or extractOrTest. extractOrTest picks the folder and name, opens the entry (asking
 * for a password when needed) and streams it through a reader that checks the entry's size.
 * Wiz_SingleEntryUnzip turns any exception into a code, so none reaches the caller.
 */
#include "LibzipUnzip.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QStringList>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include "EntryName.h"
#include "WildcardMatch.h"
#include "ZipErrorCode.h"
#include "base/LocalPath.h"
#include "base/SystemFailure.h"

using namespace Qt::StringLiterals;

namespace platform::zip {

namespace {

using namespace unzipcode;

// The password buffer offered to the password callback (80 characters and the zero byte).
constexpr int kPasswordBufferSize = 81;
// Wrong passwords accepted for one entry before it is skipped.
constexpr int kPasswordTries = 3;

struct ArchiveCloser
{
    // zip_discard closes the archive without writing anything back, which is all a read-only run
    // needs.
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct EntryCloser
{
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;
using Entry = std::unique_ptr<zip_file_t, EntryCloser>;

// Archives up to this size are read into memory whole.
constexpr off_t kReadWholeUpTo = 1024 * 1024;

// Fills bytes with exactly size bytes and retries on EINTR. On failure errno holds the cause, or 0
// when the file ended early, so the caller answers PK_MEM only for a real ENOMEM and PK_EOF
// otherwise.
bool readWhole(int fd, off_t size, QByteArray& bytes)
{
    bytes.resize(static_cast<qsizetype>(size));
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + done, static_cast<std::size_t>(bytes.size() - done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            if (got == 0)
                errno = 0;
            return false; // the archive shrank while it was read: it is damaged for this run
        }
        done += got;
    }
    return true;
}

// The bytes outlive the archive: libzip reads them in place.
Archive openInMemory(const QByteArray& bytes, int& zipError)
{
    zip_error_t error;
    zip_error_init(&error);
    // The source does not free the bytes (freep 0). In run, bytes is declared before archive, so
    // the archive is discarded before the buffer it reads goes away.
    zip_source_t* source =
        zip_source_buffer_create(bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0, &error);
    zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    if (!archive) {
        // Only a source that no archive took over is freed here; once the archive is open, it owns
        // the source.
        if (source)
            zip_source_free(source);
        zipError = zipErrorCode(&error);
    }
    zip_error_fini(&error);
    return Archive(archive);
}

// For example, a file that is no zip (ZIP_ER_NOZIP) answers PK_NOZIP, a truncated one (ZIP_ER_EOF)
// PK_EOF, and any libzip error not listed PK_BADERR.
int codeOfOpenError(int zipError)
{
    switch (zipError) {
    case ZIP_ER_MEMORY:
        return PK_MEM;
    case ZIP_ER_NOZIP:
    case ZIP_ER_OPEN:
    case ZIP_ER_NOENT:
        return PK_NOZIP;
    case ZIP_ER_EOF:
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
        return PK_EOF;
    default:
        return PK_BADERR;
    }
}

// Unlike open errors, an unlisted read error answers PK_ERR, and unsupported compression or
// encryption answers IZ_UNSUP.
int codeOfReadError(int zipError)
{
    switch (zipError) {
    case ZIP_ER_MEMORY:
        return PK_MEM;
    case ZIP_ER_EOF:
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
        return PK_EOF;
    case ZIP_ER_COMPNOTSUPP:
    case ZIP_ER_ENCRNOTSUPP:
        return IZ_UNSUP;
    default:
        return PK_ERR;
    }
}

bool isDiskFull(int error)
{
    return core::SystemFailure::isDiskFull(error);
}

QStringList patternsOf(int count, char** table)
{
    QStringList patterns;
    // A null table gives no patterns, and null slots in it are skipped.
    for (int i = 0; table && i < count; ++i) {
        if (table[i])
            patterns.append(QString::fromUtf8(table[i]));
    }
    return patterns;
}

const char* methodText(zip_uint16_t method)
{
    switch (method) {
    case ZIP_CM_STORE:
        return "Stored";
    case ZIP_CM_DEFLATE:
        return "Defl:N";
    case ZIP_CM_DEFLATE64:
        return "Def64";
    case ZIP_CM_BZIP2:
        return "BZip2";
    case ZIP_CM_LZMA:
        return "LZMA";
    default:
        return "Unk";
    }
}

// One call of the entry point: the archive, the switches and the callbacks of that call.
class UnzipRun final
{
public:
    UnzipRun(const DCL& options, USERFUNCTIONS& callbacks, QStringList includes, QStringList excludes,
             const ExtractFolder::WriteCall& write)
        : m_options(options)
        , m_callbacks(callbacks)
        , m_includes(std::move(includes))
        , m_excludes(std::move(excludes))
        , m_write(write)
    {
    }

    int run()
    {
        // A missing or empty archive path answers PK_PARAM before anything is opened.
        if (!m_options.lpszZipFN || !*m_options.lpszZipFN)
            return PK_PARAM;
        const int fd = ::open(m_options.lpszZipFN, O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return endedBySystem(errno == ENOMEM ? PK_MEM : PK_NOZIP, errno);
        struct stat archiveStat = {};
        // Only a regular file is read: a FIFO, device or folder answers PK_NOZIP, and its
        // descriptor is closed.
        if (::fstat(fd, &archiveStat) != 0 || !S_ISREG(archiveStat.st_mode)) {
            ::close(fd);
            return PK_NOZIP;
        }
        // A small archive (a document's content) is read at once and parsed in memory, which saves
        // the library's own seeks and reads of the file; a large one is read as it is needed.
        QByteArray bytes;
        int zipError = 0;
        Archive archive;
        // Example: a 4 KB archive is read whole, while a 2 MB one or an empty one goes to
        // zip_fdopen, which judges the empty file itself.
        if (archiveStat.st_size > 0 && archiveStat.st_size <= kReadWholeUpTo) {
            const bool whole = readWhole(fd, archiveStat.st_size, bytes);
            // errno is taken before close, which could change it.
            const int readError = errno;
            ::close(fd);
            if (!whole)
                return readError == ENOMEM ? PK_MEM : PK_EOF;
            archive = openInMemory(bytes, zipError);
        } else {
            // On success libzip keeps the descriptor; only a failed open leaves it to be closed
            // here.
            archive.reset(zip_fdopen(fd, 0, &zipError));
            if (!archive)
                ::close(fd);
        }
        if (!archive)
            return codeOfOpenError(zipError);
        m_archive = archive.get();

        // With nzflag only the comment is printed, its length given by libzip, and no entry is
        // looked at.
        if (m_options.nzflag) {
            int length = 0;
            if (const char* comment = zip_get_archive_comment(m_archive, &length, ZIP_FL_ENC_GUESS); comment)
                print(QByteArray(comment, length));
            return PK_OK;
        }

        // Listing (nvflag) and testing (ntflag) write nothing, and printing (ncflag) sends content
        // to the print callback, so only plain extraction needs the target folder.
        const bool extracting = !m_options.nvflag && !m_options.ntflag;
        if (extracting && !m_options.ncflag) {
            if (!m_options.lpszExtractDir || !*m_options.lpszExtractDir)
                return PK_PARAM;
            m_folder = std::make_unique<ExtractFolder>(
                QByteArray(m_options.lpszExtractDir),
                ExtractFolder::FileIdentity{archiveStat.st_dev, archiveStat.st_ino, archiveNameInTarget()}, m_write);
            if (const int error = m_folder->open(m_options.fdNewExtractDir); error != 0)
                return endedBySystem(isDiskFull(error) ? PK_DISK : PK_PARAM, error);
            // The reserved names are taken before the first reserve, so no entry gets them.
            m_folder->reserveNames(reservedNames());
        }

        const zip_int64_t count = zip_get_num_entries(m_archive, 0);
        int matched = 0;
        // m_stopped ends the walk after a full disk or a cancel from the service callback.
        for (zip_int64_t index = 0; index < count && !m_stopped; ++index) {
            const QString name = entryName(static_cast<zip_uint64_t>(index));
            if (!selected(name))
                continue;
            ++matched;
            zip_stat_t stat;
            zip_stat_init(&stat);
            // An entry whose stat fails still counts as matched, but adds nothing to the totals.
            if (zip_stat_index(m_archive, static_cast<zip_uint64_t>(index), 0, &stat) != 0) {
                fail(PK_BADERR);
                continue;
            }
            m_callbacks.TotalSize += static_cast<unsigned long>(stat.size);
            m_callbacks.TotalSizeComp += static_cast<unsigned long>(stat.comp_size);
            ++m_callbacks.NumMembers;
            if (m_options.nvflag)
                list(name, stat);
            else
                extractOrTest(static_cast<zip_uint64_t>(index), name, stat);
        }
        // Example: TotalSize 1000 and TotalSizeComp 250 give 100 - 25 = 75. A compressed total
        // larger than the total is capped at 100, giving 0.
        if (m_callbacks.TotalSize > 0)
            m_callbacks.CompFactor = static_cast<unsigned>(
                100 - std::min<unsigned long>(100, m_callbacks.TotalSizeComp * 100 / m_callbacks.TotalSize));
        // PK_FIND only when nothing matched and no other failure was counted.
        if (matched == 0 && m_code == PK_OK)
            return PK_FIND;
        // Bad passwords never raise m_code: with nothing finished the run answers IZ_BADPWD,
        // otherwise PK_WARN.
        if (m_code == PK_OK && m_badPasswords > 0)
            return m_done == 0 ? IZ_BADPWD : PK_WARN;
        return m_code;
    }

private:
    QString entryName(zip_uint64_t index) const
    {
        const char* raw = zip_get_name(m_archive, index, ZIP_FL_ENC_RAW);
        if (!raw)
            return {};
        // libzip gives the raw bytes unchanged under ENC_STRICT only when the entry is flagged
        // UTF-8 (or is plain ASCII, which reads the same either way).
        const char* strict = zip_get_name(m_archive, index, ZIP_FL_ENC_STRICT);
        // Equal raw and strict names mark the entry as UTF-8 for the decoder.
        const bool flagged = strict && std::strcmp(raw, strict) == 0;
        return EntryName::decode(QByteArray(raw), flagged);
    }

    // The archive's name when it lies in the target folder itself, as the two paths say.
    QString archiveNameInTarget() const
    {
        const QFileInfo archive(core::LocalPath::decoded(m_options.lpszZipFN));
        const QString target =
            QDir::cleanPath(QFileInfo(core::LocalPath::decoded(m_options.lpszExtractDir)).absoluteFilePath());
        // Example: archive "/tmp/a/x.zip" with target "/tmp/a/" cleans to "/tmp/a" on both sides
        // and answers "x.zip"; any other folder answers an empty string.
        return archive.absolutePath() == target ? archive.fileName() : QString();
    }

    QStringList reservedNames() const
    {
        QStringList names;
        // A null-terminated array of C strings; a null pointer means no reserved names.
        for (const char* const* name = m_options.lpszReservedNames; name && *name; ++name)
            names.append(QString::fromUtf8(*name));
        return names;
    }

    bool selected(const QString& name) const
    {
        QString unified = name;
        unified.replace(u'\\', u'/');
        const bool caseInsensitive = m_options.C_flag != 0;
        const auto matches = [&](const QString& pattern) { return wildcardMatch(pattern, unified, caseInsensitive); };
        // With includes, at least one must match; any matching exclude then drops the entry.
        if (!m_includes.isEmpty() && std::none_of(m_includes.begin(), m_includes.end(), matches))
            return false;
        return std::none_of(m_excludes.begin(), m_excludes.end(), matches);
    }

    void fail(int code)
    {
        // The run answers with the code of its most serious problem: a lesser one met later does not
        // lower it.
        m_code = std::max(m_code, code);
    }

    // A failure of the system's, its error number kept with the code it gave.
    void failSystem(int code, int error)
    {
        // The error number is replaced only by a failure at least as serious as the current one,
        // so it stays with the code the run answers; an error of 0 keeps the earlier number.
        if (code >= m_code && error != 0)
            m_callbacks.SystemError = error;
        fail(code);
    }

    // The code of a run that ends at once over the system's failure, its error number kept.
    int endedBySystem(int code, int error)
    {
        m_callbacks.SystemError = error;
        return code;
    }

    void print(const QByteArray& text)
    {
        if (m_callbacks.print)
            m_callbacks.print(text.constData(), static_cast<unsigned long>(text.size()));
    }

    void list(const QString& name, const zip_stat_t& stat)
    {
        if (!m_callbacks.message)
            return;
        std::tm local = {};
        // An entry without a time is listed at the epoch, in local time.
        const time_t mtime = (stat.valid & ZIP_STAT_MTIME) ? stat.mtime : 0;
        localtime_r(&mtime, &local);
        const unsigned factor =
            stat.size > 0 ? static_cast<unsigned>(100 - std::min<zip_uint64_t>(100, stat.comp_size * 100 / stat.size))
                          : 0;
        const QByteArray bytes = core::LocalPath::encoded(name);
        const bool encrypted = (stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE;
        m_callbacks.message(static_cast<unsigned long>(stat.size), static_cast<unsigned long>(stat.comp_size), factor,
                            static_cast<unsigned>(local.tm_mon + 1), static_cast<unsigned>(local.tm_mday),
                            static_cast<unsigned>(local.tm_year % 100), static_cast<unsigned>(local.tm_hour),
                            static_cast<unsigned>(local.tm_min), ' ', bytes.constData(), methodText(stat.comp_method),
                            static_cast<unsigned long>(stat.crc), encrypted ? 'E' : ' ');
    }

    // Opens an entry, asking for a password when it is encrypted. Null when it cannot be read;
    // the run's code then says why.
    Entry openEntry(zip_uint64_t index, const QString& name, const zip_stat_t& stat)
    {
        const bool encrypted = (stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE;
        if (!encrypted) {
            Entry entry(zip_fopen_index(m_archive, index, 0));
            if (!entry)
                fail(codeOfReadError(zipErrorCode(zip_get_error(m_archive))));
            return entry;
        }
        // The password that last worked is tried first, without asking again.
        if (!m_password.isEmpty()) {
            if (Entry entry(zip_fopen_index_encrypted(m_archive, index, 0, m_password.constData())); entry)
                return entry;
        }
        // Up to kPasswordTries prompts; a nonzero answer from the callback stops asking. Without a
        // callback the loop does not run, and the entry counts as a bad password.
        for (int attempt = 0; attempt < kPasswordTries && m_callbacks.password; ++attempt) {
            std::array<char, kPasswordBufferSize> buffer{};
            const QByteArray bytes = core::LocalPath::encoded(name);
            if (m_callbacks.password(buffer.data(), kPasswordBufferSize, "Enter password: ", bytes.constData()) != 0)
                break;
            // Forces a terminator in case the callback filled all 81 bytes.
            buffer.back() = '\0';
            const QByteArray password(buffer.data());
            Entry entry(zip_fopen_index_encrypted(m_archive, index, 0, password.constData()));
            if (entry) {
                m_password = password;
                return entry;
            }
            const int error = zipErrorCode(zip_get_error(m_archive));
            // Any error other than a wrong or missing password ends at once with its own code, and
            // is not counted as a bad password.
            if (error != ZIP_ER_WRONGPASSWD && error != ZIP_ER_NOPASSWD) {
                fail(codeOfReadError(error));
                return nullptr;
            }
        }
        ++m_badPasswords;
        return nullptr;
    }

    void extractOrTest(zip_uint64_t index, const QString& name, const zip_stat_t& stat)
    {
        const bool directory = EntryName::isDirectory(name);
        QStringList folders;
        // With ndflag the entry's folders are kept, each cleaned by safeComponent, and empty ones
        // are dropped. Without it every file lands directly in the target.
        if (m_options.ndflag) {
            QStringList parts = EntryName::components(name);
            if (!directory && !parts.isEmpty())
                parts.removeLast();
            for (const QString& part : parts) {
                if (const QString safe = EntryName::safeComponent(part); !safe.isEmpty())
                    folders.append(spaces(safe));
            }
        }
        if (directory) {
            // A folder entry only makes its folders when extracting with ndflag. A full disk
            // counts as PK_DISK, any other failure as PK_WARN.
            if (m_folder && m_options.ndflag && !m_options.ntflag && m_folder->folderFd(folders) < 0)
                failSystem(isDiskFull(errno) ? PK_DISK : PK_WARN, errno);
            return;
        }
        const QStringList parts = EntryName::components(name);
        QString fileName = parts.isEmpty() ? QString() : EntryName::safeComponent(parts.last());
        // A name that cleans to nothing gets kUnnamed.
        if (fileName.isEmpty())
            fileName = QString::fromUtf16(EntryName::kUnnamed);
        fileName = spaces(fileName);

        const bool testing = m_options.ntflag != 0;
        const bool toPrint = !testing && m_options.ncflag != 0;
        ExtractFolder::Slot slot;
        if (!testing && !toPrint) {
            const int folderFd = m_folder->folderFd(folders);
            if (folderFd < 0) {
                failSystem(isDiskFull(errno) ? PK_DISK : PK_WARN, errno);
                return;
            }
            slot = m_folder->reserve(folderFd, folders, fileName);
            // Replacing is decided before the entry is opened, so a declined replace reads
            // nothing, counts no failure and reports nothing.
            if (slot.replacesFile && !mayReplace(slot, stat))
                return;
        }

        Entry entry = openEntry(index, name, stat);
        if (!entry)
            return;
        int readError = 0;
        // An entry that gives more than the size it declares is refused before the excess is
        // written, so that a forged size cannot fill the disk.
        const bool sized = (stat.valid & ZIP_STAT_SIZE) != 0;
        zip_uint64_t total = 0;
        auto read = [&](char* buffer, std::size_t size) -> long {
            const zip_int64_t got = zip_fread(entry.get(), buffer, size);
            if (got < 0) {
                readError = zipErrorCode(zip_file_get_error(entry.get()));
                return -1;
            }
            total += static_cast<zip_uint64_t>(got);
            if (sized && total > stat.size) {
                readError = ZIP_ER_INCONS;
                return -1;
            }
            return static_cast<long>(got);
        };

        if (testing || toPrint) {
            // On the heap: a tight address-space limit has no room for 64 KB more of stack.
            constexpr std::size_t kChunk = 64 * 1024;
            const auto buffer = std::make_unique_for_overwrite<char[]>(kChunk);
            long got = 0;
            // read answers 0 at the end and -1 on failure, which ends the loop either way.
            while ((got = read(buffer.get(), kChunk)) > 0) {
                if (toPrint)
                    print(QByteArray(buffer.get(), got));
            }
            // A tested or printed entry is reported only when it was read to the end.
            if (got < 0) {
                fail(codeOfReadError(readError));
                return;
            }
            report(name, stat);
            return;
        }

        const qint64 mtime = (stat.valid & ZIP_STAT_MTIME) ? static_cast<qint64>(stat.mtime) : 0;
        const int error = m_folder->write(slot, read, mtime);
        // -1 is a read failure whose libzip cause the reader stored; write failures come back as
        // positive errno values.
        if (error == -1) {
            fail(codeOfReadError(readError));
            return;
        }
        // Each write failure counts as PK_DISK with its errno, but only a full disk stops the
        // remaining entries.
        if (error != 0) {
            failSystem(PK_DISK, error);
            if (isDiskFull(error))
                m_stopped = true;
            return;
        }
        // own is the path without numbering. Example: when "a.txt" became "a (2).txt",
        // RenamedEntries maps "a.txt" to "a (2).txt".
        const QString own = folders.isEmpty() ? fileName : folders.join(u'/') + u'/' + fileName;
        if (slot.relativePath != own)
            m_callbacks.RenamedEntries.insert(own, slot.relativePath);
        report(slot.relativePath, stat);
    }

    QString spaces(const QString& name) const
    {
        if (!m_options.SpaceToUnderscore)
            return name;
        QString replaced = name;
        // With SpaceToUnderscore, "my file.txt" becomes "my_file.txt", for folders and file names
        // alike.
        return replaced.replace(u' ', u'_');
    }

    // Whether an existing file may be replaced, by the switches of the run.
    bool mayReplace(const ExtractFolder::Slot& slot, const zip_stat_t& stat)
    {
        const qint64 entryTime = (stat.valid & ZIP_STAT_MTIME) ? static_cast<qint64>(stat.mtime) : 0;
        // With these switches a file is replaced only by a strictly newer entry: equal times keep
        // the file on disk.
        if (m_options.nfflag || m_options.ExtractOnlyNewer)
            return entryTime > slot.existingMtime;
        if (m_options.noflag || m_replaceAll)
            return true;
        // Without prompting, after a "none" answer, or with no replace callback, existing files
        // are kept.
        if (!m_options.PromptToOverwrite || m_replaceNone || !m_callbacks.replace)
            return false;
        const QByteArray bytes = core::LocalPath::encoded(slot.relativePath);
        // The "all" and "none" answers hold for the rest of the run; any other answer than yes
        // declines this file only.
        switch (m_callbacks.replace(bytes.constData())) {
        case replaceanswer::IDM_REPLACE_ALL:
            m_replaceAll = true;
            return true;
        case replaceanswer::IDM_REPLACE_YES:
            return true;
        case replaceanswer::IDM_REPLACE_NONE:
            m_replaceNone = true;
            return false;
        default:
            return false;
        }
    }

    void report(const QString& name, const zip_stat_t& stat)
    {
        // Every finished entry is counted, even with no service callback; a nonzero answer from it
        // cancels the run with IZ_CTRLC.
        ++m_done;
        if (!m_callbacks.service)
            return;
        const QByteArray bytes = core::LocalPath::encoded(name);
        if (m_callbacks.service(bytes.constData(), static_cast<unsigned long>(stat.size)) != 0) {
            fail(IZ_CTRLC);
            m_stopped = true;
        }
    }

    const DCL& m_options;
    USERFUNCTIONS& m_callbacks;
    const QStringList m_includes;
    const QStringList m_excludes;
    // A reference to LibzipUnzip's own write call, which outlives the run.
    const ExtractFolder::WriteCall& m_write;
    zip_t* m_archive = nullptr;
    std::unique_ptr<ExtractFolder> m_folder;
    QByteArray m_password;
    int m_code = PK_OK;
    int m_done = 0;
    int m_badPasswords = 0;
    bool m_stopped = false;
    bool m_replaceAll = false;
    bool m_replaceNone = false;
};

// The default write call: a plain POSIX write, with its result passed on unchanged.
long systemWrite(int fd, const char* data, std::size_t size)
{
    return static_cast<long>(::write(fd, data, size));
}

} // namespace

LibzipUnzip::LibzipUnzip()
    : m_write(systemWrite)
{
}

LibzipUnzip::LibzipUnzip(ExtractFolder::WriteCall write)
    : m_write(std::move(write))
{
}

int LibzipUnzip::Wiz_SingleEntryUnzip(int ifnc, char** ifnv, int xfnc, char** xfnv, DCL* lpDCL,
                                      USERFUNCTIONS* lpUserFunctions)
{
    // A null DCL answers PK_PARAM. Without callbacks a local USERFUNCTIONS takes their place, so
    // totals and renames are written there and dropped.
    if (!lpDCL)
        return PK_PARAM;
    USERFUNCTIONS none;
    try {
        UnzipRun run(*lpDCL, lpUserFunctions ? *lpUserFunctions : none, patternsOf(ifnc, ifnv), patternsOf(xfnc, xfnv),
                     m_write);
        return run.run();
    } catch (const std::bad_alloc&) {
        return PK_MEM;
    } catch (...) {
        // Nothing raised inside the library may reach its caller, as with a C library.
        return PK_BADERR;
    }
}

} // namespace platform::zip
