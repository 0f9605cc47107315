/*
 * Drives one archive run of a zip library that is loaded on first use. RunZip installs the
 * callbacks, turns an N7Zipper job into the library's option block and a list of C-string file
 * names, then asks the library to build the archive. Every text handed to the library (the date,
 * the root and temp folders, the archive name and the name list) is kept in a member. The pointers
 * the library receives therefore stay valid after the filling methods return and through the
 * archive call. The password and comment callbacks ask the person through UiServices and write the
 * answer into the library's buffer.
 */
#include "mZipper.h"

#include <cstring>
#include <utility>

#include <QDate>
#include <QDateTime>

#include "MsgBox.h"
#include "N7Zipper.h"
#include "UiServices.h"
#include "ZipPrintStub.h"
#include "base/Error.h"
#include "base/FailureTexts.h"
#include "base/LocalPath.h"
#include "base/TextCodec.h"
#include "mErrorHandling.h"
#include "mN7CommonCalc.h"
#include "platform/zip/Libraries.h"

using namespace Qt::StringLiterals;

namespace core {

namespace {

// The error number thrown when the job's compression level is above kMaxLevel.
constexpr int kOverflowNumber = 6;
// The highest level whose character code still fits in the level byte ('0' + 207 = 255).
constexpr int kMaxLevel = 207;

// The system's 8-bit code page, in which texts other than paths cross into the library: UTF-8 on
// this platform.
QByteArray ansi(const QString& text)
{
    return text.toUtf8();
}

int flag(bool value)
{
    return value ? 1 : 0;
}

} // namespace

mZipper::mZipper(platform::zip::Libraries& libraries, UiServices& ui, QString applicationTitle)
    : m_libraries(libraries)
    , m_ui(ui)
    , m_applicationTitle(std::move(applicationTitle))
{
}

// Loads the library once and caches it. A failed load leaves m_library empty, so the next call
// tries again, and each failure is thrown as a file-not-found Error naming the library.
platform::zip::ZipLibrary& mZipper::library()
{
    if (!m_library) {
        const QString name = QString::fromUtf16(platform::zip::kZipLibraryName);
        m_library = m_libraries.loadZip(name);
        if (!m_library)
            throw Error(failure::kFileNotFoundNumber, u"File not found: "_s + name);
    }
    return *m_library;
}

// Returns the library's archive result, or 0 after a warning box when the library refuses to
// initialise. ZpInit takes the callbacks before anything else. fillOptions may throw on a bad
// level before the library sees any options, and the names and options are set just before
// ZpArchive.
int mZipper::RunZip(N7Zipper& job)
{
    platform::zip::ZipLibrary& zip = library();

    // The callback block is cleared and filled again on each run. It is a member, so the library
    // can keep its address, and the lambdas capture this, so the object must outlive the run.
    m_callbacks = platform::zip::ZIPUSERFUNCTIONS{};
    m_callbacks.print = zipPrintStub;
    m_callbacks.comment = [this](char* buffer, int size) { return askComment(buffer, size); };
    m_callbacks.password = [this](char* buffer, int size, const char*, const char*) {
        return askPassword(buffer, size);
    };
    m_callbacks.service = [](const char* name, unsigned long size) { return zipPrintStub(name, size); };
    if (zip.ZpInit(&m_callbacks) == 0) {
        mN7CommonCalc::WarningMsgBox(m_ui, u"Отсутствует Zip32.dll."_s, u"Ошибка"_s);
        return 0;
    }

    fillOptions(job);
    CreateFileNamesArgvList(job.FileNames(), m_nameList);
    zip.ZpSetOptions(&m_options);
    // Held in a member like the option texts, because ZpArchive gets only its address.
    m_zipFileName = LocalPath::encoded(job.ZipFileName);
    return zip.ZpArchive(m_nameList.count, m_zipFileName.constData(), m_nameList.pointers.data());
}

// The level is checked before any member is touched, so a job with a level over 207 throws and
// leaves the previous options as they were.
void mZipper::fillOptions(const N7Zipper& job)
{
    if (job.Level > kMaxLevel)
        throw Error(kOverflowNumber, u"Overflow"_s);
    m_date = ansi(formatZipDate(job.ZipDate));
    m_rootDir = LocalPath::encoded(job.RootDir);
    m_tempDir = LocalPath::encoded(job.TempDir);

    m_options = platform::zip::ZPOPT{};
    m_options.Date = m_date.constData();
    m_options.szRootDir = m_rootDir.constData();
    m_options.szTempDir = m_tempDir.constData();
    // The temp and comment switches are not taken from the job: both are always 0.
    m_options.fTemp = 0;
    m_options.fSuffix = job.Suffix;
    m_options.fEncrypt = flag(job.Encrypt);
    m_options.fSystem = flag(job.System);
    m_options.fVolume = flag(job.Volume);
    m_options.fExtra = flag(job.Extra);
    m_options.fNoDirEntries = flag(job.NoDirEntries);
    m_options.fExcludeDate = flag(job.ExcludeDate);
    m_options.fIncludeDate = flag(job.IncludeDate);
    m_options.fVerbose = flag(job.Verbose);
    m_options.fQuiet = flag(job.Quiet);
    m_options.fCRLF_LF = flag(job.CRLF_LF);
    m_options.fLF_CRLF = flag(job.LF_CRLF);
    m_options.fJunkDir = flag(job.JunkDir);
    m_options.fGrow = flag(job.Grow);
    m_options.fForce = flag(job.Force);
    m_options.fMove = flag(job.Move);
    m_options.fDeleteEntries = flag(job.DeleteEntries);
    m_options.fUpdate = flag(job.Update);
    m_options.fFreshen = flag(job.Freshen);
    m_options.fJunkSFX = flag(job.JunkSFX);
    m_options.fLatestTime = flag(job.LatestTime);
    m_options.fComment = 0;
    m_options.fOffsets = flag(job.Offsets);
    m_options.fPrivilege = flag(job.Privilege);
    m_options.fEncryption = job.Encryption;
    m_options.fRecurse = job.Recurse;
    m_options.fRepair = job.Repair;
    // A level from 0 to 207 becomes its character code counted from '0': level 9 gives '9' and 207
    // gives the byte 255. A negative level gives a zero byte.
    m_options.fLevel = job.Level >= 0 ? static_cast<char>(static_cast<unsigned char>('0' + job.Level)) : '\0';
}

// Tries the day-first, ISO and month-first layouts in the order listed, then a full ISO date-time,
// and writes the first match as MM/dd/yy. Text that matches none is returned as given, and blank
// text gives empty text. Because the day-first layouts come first, "05.03.2024" reads as 5 March
// and gives "03/05/24".
QString mZipper::formatZipDate(const QString& date)
{
    if (date.trimmed().isEmpty())
        return {};
    const QString text = date.trimmed();
    QDate parsed;
    for (const QString& format :
         {u"dd.MM.yyyy"_s, u"d.M.yyyy"_s, u"dd.MM.yy"_s, u"yyyy-MM-dd"_s, u"MM/dd/yyyy"_s, u"M/d/yyyy"_s}) {
        parsed = QDate::fromString(text, format);
        if (parsed.isValid())
            break;
    }
    if (!parsed.isValid())
        parsed = QDateTime::fromString(text, Qt::ISODate).date();
    if (!parsed.isValid())
        return date;
    // QDate reads a two-digit year in the 1900s, so "05.03.24" parses as 1924 and is moved to
    // 2024. Years from 1930 on are kept, so "05.03.30" stays 1930.
    if (parsed.year() < 1930)
        parsed = parsed.addYears(100);
    return parsed.toString(u"MM/dd/yy"_s);
}

// Fills list with up to kMaxNames pointers into one owned byte buffer, each name in CP1251 and
// closed by a zero. The old pointers are cleared first, so null or empty input leaves count 0 and
// no stale addresses. Any exception is passed to PropagateError.
void mZipper::CreateFileNamesArgvList(const TextCollection& files, NameList& list)
{
    try {
        list.count = 0;
        list.pointers.fill(nullptr);
        list.buffer.clear();
        if (!files || files->isEmpty())
            return;
        // Each name is sized at its length plus two, and the sum is doubled plus one. For "a.txt"
        // and "b" the total is 7 + 3 = 10 and the buffer is 21 bytes, more than the copy below
        // writes.
        qsizetype total = 0;
        for (const QString& file : std::as_const(*files))
            total += file.size() + 2;
        list.buffer = QByteArray(2 * total + 1, '\0');

        std::array<qsizetype, kMaxNames> offsets{};
        qsizetype offset = 0;
        for (const QString& file : std::as_const(*files)) {
            // Names past kMaxNames are dropped. Empty names and names that encode to nothing are
            // skipped, so count can be lower than the number of files.
            if (list.count == kMaxNames)
                break;
            if (file.isEmpty())
                continue;
            const QByteArray bytes = core::TextCodec::toCp1251(file);
            if (bytes.isEmpty())
                continue;
            std::memcpy(list.buffer.data() + offset, bytes.constData(), static_cast<std::size_t>(bytes.size()));
            list.buffer[offset + bytes.size()] = '\0';
            offsets[static_cast<std::size_t>(list.count)] = offset;
            offset += bytes.size() + 1;
            ++list.count;
        }
        // The buffer no longer moves: the offsets become addresses.
        char* const base = list.buffer.data();
        for (int i = 0; i < list.count; ++i)
            list.pointers[static_cast<std::size_t>(i)] = base + offsets[static_cast<std::size_t>(i)];
    } catch (...) {
        PropagateError(u"mZipper", u"CreateFileNamesArgvList");
    }
}

// Every callback skips a step that fails and goes on, so that nothing raised reaches the library.
int mZipper::askPassword(char* buffer, int size)
{
    // Returns 0 after writing the password, and 1 when the person gives none or it does not fit.
    // With size 8, a 7-byte password is taken and an 8-byte one refused.
    QString answer;
    try {
        // An exception from the dialog counts as no answer, so nothing raised propagates into the
        // library.
        answer = m_ui.inputBox(u"Please Enter The Password!"_s, m_applicationTitle, QString());
    } catch (...) {
        answer.clear();
    }
    if (answer.isEmpty())
        return 1;
    const QByteArray bytes = ansi(answer);
    // A password that leaves no room for its closing zero is refused rather than cut.
    if (!buffer || size <= 0 || bytes.size() >= size)
        return 1;
    // Zeroing the whole buffer first leaves none of its earlier bytes after the password.
    std::memset(buffer, 0, static_cast<std::size_t>(size));
    std::memcpy(buffer, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return 0;
}

// Writes the comment cut to size - 1 bytes plus a closing zero: with size 5, "hello world" becomes
// "hell". It returns 1 whether or not a comment was written.
int mZipper::askComment(char* buffer, int size)
{
    QString answer;
    try {
        answer = m_ui.inputBox(u"Enter the comment"_s, m_applicationTitle, QString());
    } catch (...) {
        answer.clear();
    }
    if (answer.isEmpty() || !buffer || size <= 0)
        return 1;
    const QByteArray bytes = ansi(answer).left(size - 1);
    std::memcpy(buffer, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    buffer[bytes.size()] = '\0';
    return 1;
}

} // namespace core
