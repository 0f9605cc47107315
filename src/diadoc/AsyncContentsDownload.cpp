// The steps of AsyncContents that deal with one document's download: starting it, moving the
// folder of a failed start aside, judging a completed download and unpacking its archive.

#include <filesystem>
#include <optional>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariant>

#include "AsyncContents.h"
#include "AsyncContentsListener.h"
#include "AsyncDocRecord.h"
#include "OperationTimeOut.h"
#include "OwnFileNames.h"
#include "base/Error.h"
#include "base/FailureTexts.h"
#include "base/LocalPath.h"
#include "base/SystemFailure.h"
#include "core/BeneathFolder.h"
#include "core/N7UnZipper.h"
#include "core/ZipErrorText.h"
#include "core/mErrorHandling.h"
#include "core/mIO.h"
#include "core/mLogFile.h"
#include "core/mN7Files.h"
#include "core/mOther.h"
#include "mDiadocErrors.h"
#include "platform/diadoc/DiadocAsyncResult.h"
#include "platform/diadoc/DiadocDocument.h"
#include "platform/family/FilesLib.h"
#include "platform/zip/EntryName.h"

using namespace Qt::StringLiterals;

namespace diadoc {

namespace {

constexpr char16_t kModule[] = u"AsyncContents";

constexpr char16_t kPlaceFolderNotMade[] = u"AsyncContentsCreateDir aAsyncDocRecord.Path";
constexpr char16_t kPlaceStartFailed[] =
    u"AsyncContents.InitDocSaveContent() - Set dAsyncResultAllContentДокумент = ....SaveAllContentAsync()";
constexpr char16_t kPlaceResultFailed[] =
    u"AsyncContents.РазобратьРаботающиеЗапросы() - dVarTypeResult = VarType(dDoc.AsyncResultContentDoc.Result)";
constexpr char16_t kPlaceUnpackFailed[] = u"AsyncContents.РаспаковатьContentZip()";

constexpr char16_t kFolderNotMade[] = u"Не удалось создать папку: ";
constexpr char16_t kNothingStarted[] = u"Ошибки небыло, но результат запроса дал Nothing";
constexpr char16_t kResultNotBoolean[] = u"dDoc.AsyncResultContentDoc.Result оказался НЕ логическим значением.";
constexpr char16_t kResultFalse[] = u"dDoc.AsyncResultContentDoc.Result оказался False.";
constexpr char16_t kNoContentFiles[] = u"Diadoc API не выгрузил ни одного файла контента документа";
constexpr char16_t kUnpackFailed[] = u"При попытке распаковать выгруженный zip-файл ";
constexpr char16_t kDiskSpaceHint[] = u"(вероятно на диске не хватает места для файлов).";
constexpr int kDiskFullUnzipCode = 50;
constexpr char16_t kOwnNameNotFreed[] = u"Не удалось переименовать файл контента ";
// Numbered names tried for a content file that has one of the program's own names.
constexpr int kMaxCopies = 1000;

// Errors after which another try of the download is pointless: the document is given up.
struct FinalError
{
    enum class Test
    {
        Exact,      // the whole text
        StartsWith, // a plain comparison of the text's beginning
        Range,      // RangError with prefix, inner part and suffix
    };
    Test test;
    const char16_t* prefix;
    const char16_t* middle;
    const char16_t* suffix;
};

constexpr FinalError kFinalErrors[] = {
    {FinalError::Test::Exact, u"Ошибка открытия файла", u"", u""},
    // Another try on a full disk only fills it further; the run's watch decides whether to stop.
    {FinalError::Test::Exact, core::failure::kDiskFull, u"", u""},
    {FinalError::Test::Range, u"WIN32[0x00000004]", u"", u"The system cannot open the file."},
    {FinalError::Test::Range, u"WIN32[0x00000003]", u"", u"The system cannot find the path specified."},
    {FinalError::Test::StartsWith, u"WIN32[0x", u"", u""},
    {FinalError::Test::Range, u"##100[Ошибка сервера Диадок]code:404, HTTP error: Entity", u"not found in message",
     u""},
    {FinalError::Test::Range,
     u"##100[Ошибка сервера Диадок]code:409, HTTP error: Generating print form for this type of document is not "
     u"supported",
     u"", u""},
    {FinalError::Test::Range, u"COM1C.HTTP_ERROR[0x00000199]code 409:",
     u"Generating print form for this type of document is not supported", u""},
    {FinalError::Test::Range, u"COM1C.HTTP_ERROR[0x00000199]code 409:",
     u"Can't create document protocol for Logistics class type", u""},
    {FinalError::Test::Range, u"COM1C[0x00000325]", u"", u""},
    {FinalError::Test::Range, u"bad variant access", u"", u""},
};

QString quoted(const QString& text)
{
    return u'"' + text + u'"';
}

// The metadata file that the engine writes beside a document's content.
constexpr char16_t kMetadataFileName[] = u"DCInfo.n7l";
constexpr char16_t kContentZipName[] = u"content.zip";

// Whether a file of a document's folder is content that a download wrote: the program's own files
// (metadata, shortcuts, the folder probe, the archive of ZIP mode and temporary files) are not.
bool isContentFile(const QString& name)
{
    if (name == QStringView(core::mIO::kProbeFileName))
        return false;
    if (name.compare(QStringView(kMetadataFileName), Qt::CaseInsensitive) == 0
        || name.compare(QStringView(kContentZipName), Qt::CaseInsensitive) == 0)
        return false;
    if (name.endsWith(u".url"_s, Qt::CaseInsensitive))
        return false;
    return !(name.startsWith(u'.') && name.endsWith(u".tmp"_s));
}

// Whether this process's file-creation mask leaves the owner of a new folder its write
// permission; nothing when the system does not say (the mask is read, never changed).
std::optional<bool> ownerWritesWhatItMakes()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("Umask:")) {
            bool ok = false;
            const int mask = line.mid(6).trimmed().toInt(&ok, 8);
            if (ok)
                return (mask & S_IWUSR) == 0;
        }
    }
    return std::nullopt;
}

QString decodedName(const std::filesystem::path& path)
{
    return core::LocalPath::decoded(QByteArray::fromStdString(path.filename().string()));
}

} // namespace

QString AsyncContents::folderKey(const QString& path)
{
    return path.isEmpty() ? QString() : QDir::cleanPath(path);
}

int AsyncContents::ЗапуститьЗапрос(const Record& rec)
{
    try {
        ++m_attempts[rec.get()];
        ++m_statistics.starts;
        return InitDocSaveContent(rec);
    } catch (...) {
        core::PropagateError(kModule, u"ЗапуститьЗапрос");
    }
}

int AsyncContents::InitDocSaveContent(const Record& aAsyncDocRecord)
{
    try {
        AsyncDocRecord& rec = *aAsyncDocRecord;
        // Every level is made and entered below the run's folder without following a link: a
        // link in the document's path leads outside what was judged, and the document is given up,
        // as it is where a file (or anything else that is no folder) stands at a level, named.
        core::BeneathFolder::Level level = m_unloadFolder->enter(rec.Path, core::BeneathFolder::Make::Yes);
        if (const QString refusal = level.refusal(); !refusal.isEmpty()) {
            rec.storeFailure(refusal, QString::fromUtf16(kPlaceFolderNotMade), rec.State);
            return 2;
        }
        // A folder that this call had to make stood nowhere before: no look at the disk beforehand.
        const bool existed = !level.made;
        rec.PathForDownload = level.ok() ? rec.Path : QString();
        int cause = level.error;
        if (!level.ok()
            || (!(!existed && madeWritable(*level.handle))
                && !core::mIO::IsFolderExistsEx(m_ui, level.handle->path(), cause))) {
            // The walk's own failure, or the probe file's, is the cause: a refused permission or
            // too many open files is no folder that merely could not be made.
            QString text = QString::fromUtf16(kFolderNotMade) + rec.Path;
            if (cause != 0)
                text += u".\r\nПроизошла ошибка: "_s + core::SystemFailure::textOf(cause);
            rec.storeFailure(text, QString::fromUtf16(kPlaceFolderNotMade), rec.State);
            return 2;
        }
        const QString folder = folderKey(rec.PathForDownload);
        if (!existed)
            m_folderMaker.insert(folder, aAsyncDocRecord.get());
        const QString held = level.handle->path();
        m_downloadFolders[aAsyncDocRecord.get()] = std::move(level.handle);

        rec.beginAttempt();
        // An operation of an earlier attempt must not be judged again as if it were this one.
        rec.AsyncResultContentDoc.reset();

        QString call;
        if (rec.LoadContentByZip) {
            // A folder made a moment ago holds no archive of an earlier run.
            if (existed)
                core::mN7Files::DeleteFile(m_ui, heldPath(rec, rec.ContentZipFile()), true);
            call = u"aDocument.SaveAllContentZipAsync("_s + quoted(rec.ContentZipFile()) + u')';
        } else {
            // In a folder of its own a download is judged by the content the folder holds after
            // it; in a folder shared with another document of the run, by what changed in it.
            // Either way what it wrote under the program's own names is moved aside.
            m_contentAtStart.insert(aAsyncDocRecord.get(), scanFolder(held));
            if (m_folderUsers.value(folderKey(rec.Path)) > 1)
                m_inSharedFolder.insert(aAsyncDocRecord.get());
            call = u"aDocument.SaveAllContentAsync( "_s + quoted(rec.PathForDownload) + u", "_s
                   + (rec.WithProtocol ? u"True"_s : u"False"_s) + u')';
        }
        m_log.WriteLogFile(u"Перед "_s + call);
        std::shared_ptr<platform::diadoc::DiadocAsyncResult> operation;
        std::optional<core::Error> failure;
        try {
            if (!rec.DiadocDocument)
                throw core::objectNotSet();
            if (rec.LoadContentByZip)
                operation = rec.DiadocDocument->SaveAllContentZipAsync(heldPath(rec, rec.ContentZipFile()));
            else
                operation = rec.DiadocDocument->SaveAllContentAsync(held, rec.WithProtocol);
        } catch (...) {
            failure = core::currentError();
            m_log.WriteLogFile(u"errSaveAllContentAsync: "_s + failure->description());
        }
        m_log.WriteLogFile(u"После "_s + call);

        if (failure || !operation) {
            m_contentAtStart.remove(aAsyncDocRecord.get());
            m_inSharedFolder.remove(aAsyncDocRecord.get());
            removePartialArchive(rec);
        }
        if (failure) {
            operation.reset();
            ПереименоватьПапку(rec.PathForDownload, aAsyncDocRecord);
            rec.storeError(*failure, QString::fromUtf16(kPlaceStartFailed), 9);
            return 0;
        }
        if (!operation) {
            rec.storeFailure(QString::fromUtf16(kNothingStarted), QString::fromUtf16(kPlaceStartFailed), 9);
            return 0;
        }
        rec.AsyncResultContentDoc = std::move(operation);
        return 0;
    } catch (...) {
        core::PropagateError(kModule, u"InitDocSaveContent");
    }
}

bool AsyncContents::madeWritable(const core::FolderHandle& made)
{
    // The folder test makes and removes a probe file, a cost per document; a folder that was
    // missing a moment ago, now stands, and that the system lets this process write to takes files.
    // A folder this process made is its own: it may write there unless its file-creation mask took
    // the owner's write permission, asked of the system once.
    if (!made.isOpen())
        return false;
    static const std::optional<bool> ownerWrites = ownerWritesWhatItMakes();
    if (ownerWrites)
        return *ownerWrites;
    return ::access(core::LocalPath::encoded(made.path()).constData(), W_OK) == 0;
}

QString AsyncContents::heldPath(const AsyncDocRecord& rec, const QString& path) const
{
    const auto held = m_downloadFolders.find(&rec);
    if (held == m_downloadFolders.end() || !held->second || !held->second->isOpen())
        return {};
    const QString folder = folderKey(rec.PathForDownload);
    const QString wanted = folderKey(path);
    if (wanted == folder)
        return held->second->path();
    if (!wanted.startsWith(QString(folder + u'/')))
        return {};
    return held->second->path() + wanted.mid(folder.size());
}

bool AsyncContents::ПереименоватьПапку(const QString& folder, const Record& owner)
{
    try {
        // Only a folder this document made and shares with no other document of the run is moved:
        // the files of other documents stay where their protocols say they are.
        const QString held = heldPath(*owner, folder);
        if (!held.isEmpty() && ownsFolderAlone(owner, folder) && core::mIO::IsFolderExistsEx(m_ui, held)) {
            const QString key = folderKey(folder);
            try {
                // Renamed within its parent as it stands below the run's folder now.
                const QFileInfo named(key);
                const core::BeneathFolder::Level parent = m_unloadFolder->enter(named.path());
                if (!parent.ok())
                    throw core::Error(core::failure::kPathFileAccessNumber,
                                      u"Не удалось переименовать папку "_s + folder);
                core::mOther::FilesLib().RenameFolder(parent.handle->filePath(named.fileName()), 0, 0);
            } catch (...) {
                m_log.WriteLogFile(core::currentError().description());
            }
            m_folderMaker.remove(key);
            raiseBadUnloadDoc();
        }
        return false;
    } catch (...) {
        core::PropagateError(kModule, u"ПереименоватьПапку");
    }
}

bool AsyncContents::ownsFolderAlone(const Record& rec, const QString& folder) const
{
    const QString key = folderKey(folder);
    if (m_folderMaker.value(key) != rec.get() || m_folderUsers.value(key) != 1)
        return false;
    const QString inside = key + u'/';
    for (auto it = m_folderUsers.cbegin(); it != m_folderUsers.cend(); ++it) {
        if (it.value() > 0 && it.key().startsWith(inside))
            return false;
    }
    return true;
}

AsyncContents::Verdict AsyncContents::judgeFailedStart(const Record& rec)
{
    // The record carries its start error; the same table decides as for a failed download.
    return classifyError(rec);
}

AsyncContents::Verdict AsyncContents::judgeCompleted(const Record& aRec)
{
    AsyncDocRecord& rec = *aRec;
    // Looked at before anything else, so that the files are those of this download.
    const QStringList written =
        rec.LoadContentByZip ? QStringList() : filesWrittenSinceStart(aRec, heldPath(rec, rec.PathForDownload));
    const bool inSharedFolder = m_inSharedFolder.remove(aRec.get());

    rec.beginAttempt();

    platform::diadoc::Variant result;
    std::optional<core::Error> failure;
    try {
        result = rec.AsyncResultContentDoc->Result();
    } catch (...) {
        failure = core::currentError();
    }
    if (failure || !result.isBoolean() || !result.toBool())
        removePartialArchive(rec);
    if (failure) {
        rec.storeError(*failure, QString::fromUtf16(kPlaceResultFailed), 9);
        return classifyError(aRec);
    }
    if (!result.isBoolean()) {
        rec.storeFailure(QString::fromUtf16(kResultNotBoolean), QString::fromUtf16(kPlaceResultFailed), 9);
        return retryOrGiveUp(aRec);
    }
    if (!result.toBool()) {
        rec.storeFailure(QString::fromUtf16(kResultFalse), QString::fromUtf16(kPlaceResultFailed), 9);
        return retryOrGiveUp(aRec);
    }
    if (КоличествоВыгруженныхФайлов(aRec, written, inSharedFolder) == 0) {
        rec.AsyncResultContentDoc.reset();
        rec.DiadocDocument.reset();
        if (rec.ErrorDescription.isEmpty())
            rec.ErrorDescription = QString::fromUtf16(kNoContentFiles);
        return Verdict::Ignored;
    }
    rec.AsyncResultContentDoc.reset();
    return Verdict::Unloaded;
}

AsyncContents::Verdict AsyncContents::classifyError(const Record& rec) const
{
    const QString& text = rec->ErrorDescription;
    const QVariant error(text);
    for (const FinalError& row : kFinalErrors) {
        const QString prefix = QString::fromUtf16(row.prefix);
        bool final = false;
        switch (row.test) {
        case FinalError::Test::Exact:
            final = text == prefix;
            break;
        case FinalError::Test::StartsWith:
            final = text.startsWith(prefix, Qt::CaseSensitive);
            break;
        case FinalError::Test::Range:
            final =
                m_errors->RangError(error, prefix, QString::fromUtf16(row.middle), QString::fromUtf16(row.suffix)) == 1;
            break;
        }
        if (final)
            return Verdict::Ignored;
    }
    return retryOrGiveUp(rec);
}

AsyncContents::Verdict AsyncContents::retryOrGiveUp(const Record& rec) const
{
    const auto attempts = m_attempts.find(rec.get());
    const auto timeOuts = m_timeOuts.find(rec.get());
    const bool givenUp = (attempts != m_attempts.end() && attempts->second >= kMaxAttempts)
                         || (timeOuts != m_timeOuts.end() && timeOuts->second >= kTimeOutsBeforeGivingUp);
    return givenUp ? Verdict::Ignored : Verdict::Secondary;
}

int AsyncContents::КоличествоВыгруженныхФайлов(const Record& aRec, const QStringList& writtenInFolder,
                                               bool inSharedFolder)
{
    try {
        AsyncDocRecord& rec = *aRec;
        if (!rec.LoadContentByZip) {
            if (const QString failure = moveOffOwnNames(rec, writtenInFolder); !failure.isEmpty()) {
                rec.storeFailure(failure, QString::fromUtf16(kPlaceResultFailed), rec.State);
                return 0;
            }
            return contentFilesOfDownload(aRec, writtenInFolder, inSharedFolder);
        }
        const QString archive = rec.ContentZipFile();
        const int count = РаспаковатьContentZip(aRec, archive, u"*.*"_s, rec.PathForDownload);
        if (count > 0)
            core::mN7Files::DeleteFile(m_ui, heldPath(rec, archive), true);
        return count;
    } catch (...) {
        core::PropagateError(kModule, u"КоличествоВыгруженныхФайлов");
    }
}

int AsyncContents::РаспаковатьContentZip(const Record& aRec, const QString& archive, const QString& mask,
                                         const QString& folder)
{
    try {
        AsyncDocRecord& rec = *aRec;
        const QString heldFolder = heldPath(rec, folder);
        const QString heldArchive = heldPath(rec, archive);
        if (heldFolder.isEmpty() || heldArchive.isEmpty()) {
            rec.storeFailure(QString::fromUtf16(kFolderNotMade) + folder, QString::fromUtf16(kPlaceUnpackFailed), 0);
            return 0;
        }
        int code = 0;
        int systemError = 0;
        {
            core::N7UnZipper job(m_unzipper);
            job.ExtractOrList = 0;
            job.ExtractDir = heldFolder;
            job.ZipFileName = heldArchive;
            job.OverWriteFiles = true;
            job.PromptOverWrite = false;
            job.HonorDirectories = false;
            job.ZipNames->append(mask);
            job.ReservedNames = OwnFileNames::of(rec.DocumentId);
            // A folder this run made holds nothing that a killed extraction left: not listed.
            if (const auto held = m_downloadFolders.find(&rec);
                folder == rec.PathForDownload && held != m_downloadFolders.end() && held->second
                && held->second->isOpen() && m_folderMaker.contains(folderKey(folder)))
                job.ExtractDirNewDescriptor = held->second->descriptor();
            job.RaiseErrorOnFail = false;

            const QString call = u".DoUnzipping "_s + quoted(archive) + u", "_s + quoted(mask);
            m_log.WriteLogFile(u"Перед "_s + call);
            code = job.DoUnzipping();
            systemError = job.SystemError;
            rec.RenamedContentFiles = job.RenamedFiles;
            m_log.WriteLogFile(u"После "_s + call);
        }
        if (code == 0)
            return 1;
        QString description = QString::fromUtf16(kUnpackFailed) + quoted(archive) + u" возникла ошибка: "_s
                              + QString::number(code) + u' ' + core::ZipErrorText(code);
        // The unzip's code 50 stands for any failed write; the system's error behind it tells
        // whether the disk was full.
        const core::SystemFailure::Kind kind = core::SystemFailure::kindOf(systemError);
        if (kind == core::SystemFailure::Kind::DiskFull || (code == kDiskFullUnzipCode && systemError == 0))
            description += QString::fromUtf16(kDiskSpaceHint);
        else if (kind == core::SystemFailure::Kind::TooManyFiles)
            description += u" (т.к. "_s + QString::fromUtf16(core::failure::kTooManyFilesCause).chopped(1) + u")."_s;
        else if (systemError != 0)
            description += u" ("_s + core::SystemFailure::textOf(systemError) + u")."_s;
        rec.storeFailure(description, QString::fromUtf16(kPlaceUnpackFailed), 0);
        return 0;
    } catch (...) {
        core::PropagateError(kModule, u"РаспаковатьContentZip");
    }
}

void AsyncContents::removePartialArchive(const AsyncDocRecord& rec)
{
    // What a download that did not complete left of its archive is no content of the document.
    if (const QString archive = heldPath(rec, rec.ContentZipFile()); rec.LoadContentByZip && !archive.isEmpty())
        core::mN7Files::DeleteFile(m_ui, archive, true);
}

int AsyncContents::contentFilesOfDownload(const Record& rec, const QStringList& written, bool inSharedFolder) const
{
    if (!inSharedFolder)
        return holdsContentFile(folderKey(rec->PathForDownload), heldPath(*rec, rec->PathForDownload)) ? 1 : 0;
    // A file written under one of the program's own names was content, moved aside just now.
    const QStringList own = OwnFileNames::of(rec->DocumentId);
    const auto isOwn = [&own](const QString& name) { return own.contains(name, Qt::CaseInsensitive); };
    return static_cast<int>(std::count_if(written.cbegin(), written.cend(),
                                          [&](const QString& name) { return isContentFile(name) || isOwn(name); }));
}

bool AsyncContents::holdsContentFile(const QString& folder, const QString& held) const
{
    // The folders of other documents of the run below this one hold their content, not this one's.
    namespace fs = std::filesystem;
    std::error_code error;
    if (held.isEmpty())
        return false;
    const QByteArray heldName = core::LocalPath::encoded(held);
    const fs::path root(heldName.toStdString());
    for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, error), end;
         !error && it != end; it.increment(error)) {
        std::error_code entryError;
        const fs::file_status status = it->symlink_status(entryError);
        if (entryError)
            continue;
        if (fs::is_directory(status)) {
            const QByteArray below = QByteArray::fromStdString(it->path().string()).mid(heldName.size());
            if (m_folderUsers.value(folderKey(folder + core::LocalPath::decoded(below))) > 0)
                it.disable_recursion_pending();
            continue;
        }
        if (fs::is_regular_file(status) && isContentFile(decodedName(it->path())))
            return true;
    }
    return false;
}

// Times to the nanosecond the file system keeps. Files under the program's own names are listed
// too (the service may have written content under them); the folder test's probe and temporary
// files are not.
AsyncContents::FolderContent AsyncContents::scanFolder(const QString& folder)
{
    FolderContent files;
    std::error_code error;
    const std::filesystem::path root(core::LocalPath::encoded(folder).toStdString());
    for (std::filesystem::directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        std::error_code entryError;
        if (!it->is_regular_file(entryError) || entryError)
            continue;
        const QString name = decodedName(it->path());
        if (name == QStringView(core::mIO::kProbeFileName) || (name.startsWith(u'.') && name.endsWith(u".tmp"_s)))
            continue;
        const auto size = it->file_size(entryError);
        const auto modified = it->last_write_time(entryError);
        if (entryError)
            continue;
        files.insert(name,
                     FileStamp{static_cast<qint64>(size), static_cast<qint64>(modified.time_since_epoch().count())});
    }
    return files;
}

QStringList AsyncContents::filesWrittenSinceStart(const Record& rec, const QString& folder)
{
    const FolderContent before = m_contentAtStart.take(rec.get());
    const FolderContent now = scanFolder(folder);
    QStringList written;
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        const auto old = before.constFind(it.key());
        if (old == before.cend() || !(old.value() == it.value()))
            written.append(it.key());
    }
    return written;
}

QString AsyncContents::moveOffOwnNames(const AsyncDocRecord& rec, const QStringList& written)
{
    // Case is ignored: the folder may lie on a file system that ignores it.
    QSet<QString> own;
    for (const QString& name : OwnFileNames::of(rec.DocumentId))
        own.insert(name.toCaseFolded());
    QSet<QString> taken = own;
    for (const QString& name : written)
        taken.insert(name.toCaseFolded());

    const QString folder = heldPath(rec, rec.PathForDownload);
    if (folder.isEmpty() && !written.isEmpty())
        return QString::fromUtf16(kFolderNotMade) + rec.PathForDownload;
    const auto pathOf = [&folder](const QString& name) {
        return std::filesystem::path(core::LocalPath::encoded(folder + u'/' + name).toStdString());
    };
    for (const QString& name : written) {
        if (!own.contains(name.toCaseFolded()))
            continue;
        QString failure = u"нет свободного имени"_s;
        for (int copy = 2; copy <= kMaxCopies; ++copy) {
            const QString candidate = platform::zip::EntryName::numbered(name, copy);
            if (taken.contains(candidate.toCaseFolded()))
                continue;
            // A file of an earlier run may be replaced; a link, a folder or anything else is passed by.
            std::error_code error;
            const auto type = std::filesystem::symlink_status(pathOf(candidate), error).type();
            if (type != std::filesystem::file_type::not_found && type != std::filesystem::file_type::regular)
                continue;
            std::filesystem::rename(pathOf(name), pathOf(candidate), error);
            if (error) {
                failure = QString::fromStdString(error.message());
                break;
            }
            taken.insert(candidate.toCaseFolded());
            m_log.WriteLogFile(u"Файл контента \""_s + name + u"\" сохранён как \""_s + candidate + u'"');
            failure.clear();
            break;
        }
        if (!failure.isEmpty())
            return QString::fromUtf16(kOwnNameNotFreed) + quoted(name) + u": "_s + failure;
    }
    return {};
}

} // namespace diadoc
