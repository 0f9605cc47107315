/*
 * Tests the asynchronous content download queue, diadoc::AsyncContents, through ContentsFixture
 * and a fake Diadoc service. It covers folder-mode and zip-mode starts and their run-log lines,
 * unpacking and removal of the archive, and which list a document reaches after a failure. Most
 * tests set fault rules before makeQueue and add, drive the queue with drain() or single passes,
 * and then check trace events, the queue's lists and the files under the output folder. A
 * parameterized table fixes which exact error texts send a document to the ignored list instead of
 * a second attempt, both at the start and on the result. Replacement zip libraries produce unpack
 * errors with a chosen code and system error, so no damaged archive is needed.
 */
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>

#include "AsyncContentsTestFixture.h"
#include "FakeDiadoc.h"
#include "diadoc/OwnFileNames.h"
#include "platform/zip/EntryName.h"
#include "platform/zip/Libraries.h"
#include "platform/zip/UnzipLibrary.h"

using namespace Qt::StringLiterals;
using platform::diadoc::FaultEffect;

namespace contentstest {
namespace {

// ErrorPlace expected when the start call fails, as checked for the failed-start rows of the table
// and for the folder test further down.
const QString kPlaceStart =
    u"AsyncContents.InitDocSaveContent() - Set dAsyncResultAllContentДокумент = ....SaveAllContentAsync()"_s;
// ErrorPlace expected when reading the result fails instead of the start.
const QString kPlaceResult =
    u"AsyncContents.РазобратьРаботающиеЗапросы() - dVarTypeResult = VarType(dDoc.AsyncResultContentDoc.Result)"_s;
// ErrorPlace expected for every unpack failure, whether the archive is damaged or the zip library
// returns an error code.
const QString kPlaceUnpack = u"AsyncContents.РаспаковатьContentZip()"_s;

using DownloadTest = ContentsFixture;

// Runs collection passes until document n has left the unloading list once; answers where it went.
QString firstDestination(const QStringList& events, int n)
{
    // Scans the events in recorded order and returns the first list name whose entry matches
    // exactly. Because the match is exact, for n=1 the candidate "+Second 1" does not match an
    // event "+Second 12".
    for (const QString& e : events) {
        for (const QString& list : {u"+Unloaded"_s, u"+Ignored"_s, u"+Second"_s}) {
            if (e == list + u' ' + QString::number(n))
                return list;
        }
    }
    // Empty when the document entered none of the three lists. The loop in the table test uses
    // this as "not decided yet", and every EXPECT compares against a non-empty name, so an empty
    // result fails it.
    return {};
}

TEST_F(DownloadTest, FolderModeWritesTheStartToTheRunLog)
{
    startLog();
    makeQueue(5);
    add(1, false, {}, true);
    drain();
    // Built byte for byte, including the space after the parenthesis and the True flag, because
    // the log lines are compared as whole strings.
    const QString call = u"aDocument.SaveAllContentAsync( \""_s + folderOf(1) + u"\", True)"_s;
    const QStringList lines = logLines();
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines.mid(1, 2), QStringList({u"Перед "_s + call, u"После "_s + call}));
    EXPECT_TRUE(QFile::exists(folderOf(1) + u"/Протокол передачи.pdf"_s));
}

TEST_F(DownloadTest, ZipModeUnpacksIntoTheFolderAndRemovesTheArchive)
{
    startLog();
    auto& q = makeQueue(5);
    add(1, true);
    ASSERT_EQ(drain().size(), 1u);
    const QString zip = folderOf(1) + u"/content.zip"_s;
    const QString start = u"aDocument.SaveAllContentZipAsync(\""_s + zip + u"\")"_s;
    const QString unzip = u".DoUnzipping \""_s + zip + u"\", \"*.*\""_s;
    // Everything after the first log line must be exactly these four entries in this order: the
    // start call wrapped in "Перед"/"После", then the unzip call wrapped the same way.
    EXPECT_EQ(logLines().mid(1),
              QStringList({u"Перед "_s + start, u"После "_s + start, u"Перед "_s + unzip, u"После "_s + unzip}));
    // A successful unpack leaves no archive, only the extracted content file checked next.
    EXPECT_FALSE(QFile::exists(zip));
    EXPECT_TRUE(QFile::exists(folderOf(1) + u'/' + docs[0]->FileName()));
    const Record r = q.UnloadedList().Item(1);
    EXPECT_EQ(r->PathForDownload, folderOf(1));
    // After success the record drops its async result but keeps its document object.
    EXPECT_EQ(r->AsyncResultContentDoc, nullptr);
    EXPECT_NE(r->DiadocDocument, nullptr);
}

TEST_F(DownloadTest, LeftoverArchiveIsDeletedBeforeTheDownloadStarts)
{
    makeQueue(5);
    QDir().mkpath(folderOf(1));
    QFile leftover(folderOf(1) + u"/content.zip"_s);
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.write("old");
    leftover.close();
    // No drain follows add, so the check below sees the folder exactly as the start step left it.
    fault(1, u"SaveAllContentZipAsync"_s, FaultEffect::Never);
    add(1, true);
    EXPECT_FALSE(QFile::exists(folderOf(1) + u"/content.zip"_s));
}

struct ErrorCase
{
    const char16_t* text;
    // Expected first destination from firstDestination, read with fromLatin1.
    const char* list; // "+Ignored" or "+Second"
};

// Each row runs twice, once with the error raised by SaveAllContentAsync and once by
// SaveContentResult, so both error places are covered by the same table.
class ErrorTableTest : public ContentsFixture, public ::testing::WithParamInterface<std::tuple<ErrorCase, bool>>
{
};

TEST_P(ErrorTableTest, ErrorTextDecidesBetweenRetryAndGivingUp)
{
    const auto [errorCase, atStart] = GetParam();
    const QString text = QString::fromUtf16(errorCase.text);
    auto& q = makeQueue(1);
    // The last argument of 1 confines the error to the first attempt. The else branch depends on
    // this when it expects the retry to succeed.
    fault(1, atStart ? u"SaveAllContentAsync"_s : u"SaveContentResult"_s, FaultEffect::Error, text, 1);
    QStringList lastErrors;
    // Appends one entry each time the record enters the unloading list. Index 0 is the first entry
    // and index 1 is the retry, which carries the earlier error.
    trace.onUnloading = [&](const Record& r) { lastErrors.append(r->LastErrorDescription); };
    add(1, false);
    // At most three passes, stopping as soon as the document has left the unloading list. A
    // document that never leaves ends with an empty result and fails the next check.
    for (int pass = 0; pass < 3 && firstDestination(trace.events, 1).isEmpty(); ++pass)
        q.РазобратьРаботающиеЗапросы();
    EXPECT_EQ(firstDestination(trace.events, 1), QString::fromLatin1(errorCase.list));
    if (QString::fromLatin1(errorCase.list) == u"+Ignored"_s) {
        const Record r = q.IgnoredList().Item(1);
        EXPECT_EQ(r->ErrorDescription, text);
        // Given-up documents get this fixed ErrorNumber, whatever their text.
        EXPECT_EQ(r->ErrorNumber, u"-2147467259"_s);
        EXPECT_EQ(r->ErrorPlace, atStart ? kPlaceStart : kPlaceResult);
        EXPECT_EQ(r->State, 9);
    } else {
        // Tried again, and this time it works.
        q.GetFirstResult();
        // GetFirstResult finishes the retried download, and then Count(4) holds this one document.
        EXPECT_EQ(q.Count(4), 1);
        // value() returns an empty string when no retry entry exists, so a missing retry fails the
        // comparison instead of crashing.
        EXPECT_EQ(lastErrors.value(1), text);
    }
}

// Rows come in near-identical pairs that differ in letter case, a trailing period, a code or the
// end of a phrase. Only the exact text leads to "+Ignored", and every variant is retried. For
// example, "Disk full" is given up while "Disk full." goes to "+Second", and "bad allocation" has
// no exact counterpart and is retried.
const ErrorCase kErrorCases[] = {
    {u"Ошибка открытия файла", "+Ignored"},
    {u"Ошибка открытия файла.", "+Second"},
    {u"ошибка открытия файла", "+Second"},
    {u"WIN32[0x00000004]The system cannot open the file.", "+Ignored"},
    {u"WIN32[0x00000003]The system cannot find the path specified.", "+Ignored"},
    {u"WIN32[0x00000005]Access is denied.", "+Ignored"},
    {u"win32[0x00000005]Access is denied.", "+Second"},
    {u"##100[Ошибка сервера Диадок]code:404, HTTP error: Entity 1a2b not found in message 3c4d", "+Ignored"},
    {u"##100[Ошибка сервера Диадок]code:404, HTTP error: Entity 1a2b not found", "+Second"},
    {u"##100[Ошибка сервера Диадок]code:404, HTTP error: entity 1a2b not found in message 3c4d", "+Second"},
    {u"##100[Ошибка сервера Диадок]code:409, HTTP error: Generating print form for this type of document is not "
     u"supported",
     "+Ignored"},
    {u"##100[Ошибка сервера Диадок]code:409, HTTP error: generating print form for this type of document is not "
     u"supported",
     "+Second"},
    {u"COM1C.HTTP_ERROR[0x00000199]code 409: Generating print form for this type of document is not supported",
     "+Ignored"},
    {u"COM1C.HTTP_ERROR[0x00000199]code 409: Generating Print Form for this type of document is not supported",
     "+Second"},
    {u"COM1C.HTTP_ERROR[0x00000199]code 409: Can't create document protocol for Logistics class type.", "+Ignored"},
    {u"COM1C.HTTP_ERROR[0x00000199]code 409: Cannot create document protocol for Logistics class type", "+Second"},
    {u"COM1C[0x00000325]The data is invalid.", "+Ignored"},
    {u"COM1C[0x00000326]The data is invalid.", "+Second"},
    {u"bad variant access", "+Ignored"},
    {u"Bad variant access", "+Second"},
    {u"bad allocation", "+Second"},
    {u"Disk full", "+Ignored"},
    {u"Disk full.", "+Second"},
};

// The 23 rows times two start flags give 46 test instances.
INSTANTIATE_TEST_SUITE_P(AllRows, ErrorTableTest,
                         ::testing::Combine(::testing::ValuesIn(kErrorCases), ::testing::Bool()));

TEST_F(DownloadTest, ResultThatIsNoBooleanIsTriedAgain)
{
    // Neither an empty variant nor the integer 5 is a boolean. Document 1 gets the first and
    // document 2 the second.
    const platform::diadoc::Variant values[] = {platform::diadoc::Variant(), platform::diadoc::Variant(5)};
    for (int n = 1; n <= 2; ++n) {
        platform::diadoc::FaultRule rule;
        rule.operation = u"SaveContentResult"_s;
        rule.document = documentId(n);
        rule.effect = FaultEffect::Value;
        rule.value = values[n - 1];
        // Only the first result is replaced, so the second attempt returns a normal result and
        // both documents are unloaded.
        rule.firstAttempts = 1;
        service->addFault(rule);
    }
    makeQueue(5);
    QStringList lastErrors;
    trace.onUnloading = [&](const Record& r) { lastErrors.append(r->LastErrorDescription); };
    add(1, false);
    add(2, false);
    EXPECT_EQ(drain().size(), 2u);
    const QString notBoolean = u"dDoc.AsyncResultContentDoc.Result оказался НЕ логическим значением."_s;
    // Four entries in this order: both first entries carry no error, then both retries carry the
    // not-boolean message. This means both documents entered unloading before either was retried.
    EXPECT_EQ(lastErrors, QStringList({QString(), QString(), notBoolean, notBoolean}));
    for (int n = 1; n <= 2; ++n)
        EXPECT_EQ(firstDestination(trace.events, n), u"+Second"_s) << n;
}

TEST_F(DownloadTest, DamagedArchiveIsKeptAndTheDocumentIgnoredWithTheUnpackMessage)
{
    for (const auto effect : {FaultEffect::Corrupt, FaultEffect::Truncated}) {
        // Document 1 gets a corrupt archive and document 2 a truncated one.
        const int n = effect == FaultEffect::Corrupt ? 1 : 2;
        fault(n, u"SaveContentResult"_s, effect);
    }
    auto& q = makeQueue(5);
    add(1, true);
    add(2, true);
    // Neither document is unloaded. Both must end in the ignored list, which Count(5) is checked
    // against.
    EXPECT_TRUE(drain().empty());
    ASSERT_EQ(q.Count(5), 2);
    for (const Record& r : q.IgnoredList()) {
        const QString zip = r->PathForDownload + u"/content.zip"_s;
        EXPECT_TRUE(r->ErrorDescription.startsWith(u"При попытке распаковать выгруженный zip-файл \""_s + zip
                                                   + u"\" возникла ошибка: "_s))
            << r->ErrorDescription.toStdString();
        EXPECT_EQ(r->ErrorPlace, kPlaceUnpack);
        // Unpack failures leave State 0, unlike the 9 set for start and result failures.
        EXPECT_EQ(r->State, 0);
        // The damaged archive stays on disk beside the record's folder path.
        EXPECT_TRUE(QFile::exists(zip));
        EXPECT_EQ(r->DiadocDocument, nullptr);
    }
}

TEST_F(DownloadTest, HostileArchiveLandsInsideTheDocumentsFolder)
{
    fault(1, u"SaveContentResult"_s, FaultEffect::Hostile);
    auto& q = makeQueue(5);
    add(1, true);
    drain();
    // Either outcome is accepted: the unpack is refused and the document is ignored, or the
    // content is extracted into its folder. In both cases the check below must hold.
    ASSERT_EQ(q.Count(4) + q.Count(5), 1);
    if (q.Count(5) == 1)
        EXPECT_EQ(q.IgnoredList().Item(1)->ErrorPlace, kPlaceUnpack);
    else
        EXPECT_TRUE(QFile::exists(folderOf(1) + u'/' + docs[0]->FileName()));
    // Nothing outside the document's folder.
    QDirIterator it(dir.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The sandbox and log trees are left out of the check.
        if (path.startsWith(dir.filePath(u"sandbox"_s)) || path.startsWith(dir.filePath(u"log"_s)))
            continue;
        // The trailing slash keeps a sibling folder whose name merely starts with the document's
        // folder name from passing.
        EXPECT_TRUE(path.startsWith(folderOf(1) + u'/')) << path.toStdString();
    }
}

// An unzip library that fails every run with one code.
class FailingUnzip final : public platform::zip::UnzipLibrary
{
public:
    explicit FailingUnzip(int code, int systemError = 0)
        : m_code(code)
        , m_systemError(systemError)
    {
    }
    // Ignores every argument except the callbacks. It reports the configured system error through
    // them and returns the fixed code, so each unpack fails the same way.
    int Wiz_SingleEntryUnzip(int, char**, int, char**, platform::zip::DCL*,
                             platform::zip::USERFUNCTIONS* callbacks) override
    {
        // The callbacks pointer may be null, in which case only the return code carries the
        // failure.
        if (callbacks)
            callbacks->SystemError = m_systemError;
        return m_code;
    }

private:
    int m_code;
    int m_systemError;
};

// Hands out the failing unzip for any library path. No zip library is returned because these tests
// only unpack.
class FailingLibraries final : public platform::zip::Libraries
{
public:
    explicit FailingLibraries(int code, int systemError = 0)
        : m_unzip(code, systemError)
    {
    }
    // The pointer stays valid while this object lives. In the tests it is declared before the
    // unzipper and the queue, so it is destroyed after them.
    platform::zip::UnzipLibrary* loadUnzip(const QString&) override { return &m_unzip; }
    platform::zip::ZipLibrary* loadZip(const QString&) override { return nullptr; }

private:
    FailingUnzip m_unzip;
};

TEST_F(DownloadTest, UnpackFailureNamesItsCodeAndHintsAtDiskSpaceForFifty)
{
    // Code 50 gets the disk-space advice appended, while code 11 gets the library's own message
    // after the number.
    const std::pair<int, QString> cases[] = {
        {50, u"50 (вероятно на диске не хватает места для файлов)."_s},
        {11, u"11 ZIP read or seek error"_s},
    };
    for (const auto& [code, ending] : cases) {
        SCOPED_TRACE(code);
        FailingLibraries failing(code);
        core::mUnzipper failingUnzipper(failing, ui, u"N7_Fetchling"_s);
        // Built directly instead of through makeQueue so that it unpacks with the failing
        // unzipper.
        diadoc::AsyncContents q(options, clock, ui, failingUnzipper, log);
        // Each code writes into its own folder, so an archive kept by one case cannot affect the
        // next.
        const QString folder = out + u"/unzip"_s + QString::number(code);
        q.AddNewDocInQueue(task, docs[0], folder, false, true);
        // Nothing is unloaded, so no result is returned and the document must be the single
        // ignored one.
        EXPECT_EQ(q.GetFirstResult(), nullptr);
        ASSERT_EQ(q.Count(5), 1);
        const Record r = q.IgnoredList().Item(1);
        EXPECT_EQ(r->ErrorDescription, u"При попытке распаковать выгруженный zip-файл \""_s + folder
                                           + u"/content.zip\" возникла ошибка: "_s + ending);
        EXPECT_EQ(r->State, 0);
        EXPECT_TRUE(QFile::exists(folder + u"/content.zip"_s));
    }
}

// The unzip's code 50 stands for any failed write: the advice about disk space is given for a full
// disk alone (or a failure whose cause the system did not name), never for too many open files or
// a refused permission.
TEST_F(DownloadTest, TheDiskSpaceAdviceFollowsTheSystemsCauseOfAFailedWrite)
{
    const QString hint = u"(вероятно на диске не хватает места для файлов)."_s;
    // ENOSPC, EDQUOT and an unnamed cause (0) get the advice. EMFILE, EACCES and EIO do not,
    // although all of them come with code 50.
    const std::pair<int, bool> cases[] = {
        {ENOSPC, true}, {EDQUOT, true}, {0, true}, {EMFILE, false}, {EACCES, false}, {EIO, false},
    };
    for (const auto& [error, advised] : cases) {
        SCOPED_TRACE(error);
        FailingLibraries failing(50, error);
        core::mUnzipper failingUnzipper(failing, ui, u"N7_Fetchling"_s);
        diadoc::AsyncContents q(options, clock, ui, failingUnzipper, log);
        const QString folder = out + u"/errno"_s + QString::number(error);
        q.AddNewDocInQueue(task, docs[0], folder, false, true);
        EXPECT_EQ(q.GetFirstResult(), nullptr);
        ASSERT_EQ(q.Count(5), 1);
        const QString description = q.IgnoredList().Item(1)->ErrorDescription;
        EXPECT_EQ(description.contains(hint), advised) << description.toStdString();
    }
}

TEST_F(DownloadTest, FolderModeDownloadThatWroteNothingIsIgnored)
{
    // Only document 1 writes nothing. Document 2 downloads normally and is the single result of
    // the drain.
    fault(1, u"SaveContentResult"_s, FaultEffect::NoFiles);
    auto& q = makeQueue(5);
    add(1, false);
    add(2, false);
    EXPECT_EQ(drain().size(), 1u);
    ASSERT_EQ(q.Count(5), 1);
    const Record r = q.IgnoredList().Item(1);
    EXPECT_EQ(r->DocumentId, documentId(1));
    EXPECT_EQ(r->ErrorDescription, u"Diadoc API не выгрузил ни одного файла контента документа"_s);
    EXPECT_EQ(r->DiadocDocument, nullptr);
    EXPECT_EQ(r->AsyncResultContentDoc, nullptr);
}

// Writes the files (relative paths, folders made as needed) with one content and one fixed time, as
// a file system that keeps times to the second or coarser shows a rewrite of identical files.
void writeAtFixedTime(const QString& folder, const QStringList& files)
{
    for (const QString& relative : files) {
        const QString path = folder + u'/' + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        // A fatal assertion here returns only from this helper, not from the calling test, which
        // then goes on with the files written so far.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("the same content");
        file.close();
        // Access and modification times are both set to the same whole second. A rewrite of
        // identical files therefore changes neither content nor time, and the queue must still
        // accept it.
        const timespec times[2] = {{1700000000, 0}, {1700000000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    }
}

TEST_F(DownloadTest, FolderModeJudgesADownloadByTheContentItsFolderHolds)
{
    struct Case
    {
        const char* name;
        QStringList before;  // what the folder held when the download started
        QStringList written; // what the download wrote
        const char* list;
    };
    // For example, "only the program's own files" starts with four own-named files and rewrites
    // DCInfo.n7l. It must still be ignored, because own files are not content.
    const Case cases[] = {
        {"identical rewrite", {u"Акт.pdf"_s}, {u"Акт.pdf"_s}, "+Unloaded"},
        {"rewrite into a subfolder", {u"Вложения/Акт.pdf"_s}, {u"Вложения/Акт.pdf"_s}, "+Unloaded"},
        {"new file", {}, {u"Акт.pdf"_s}, "+Unloaded"},
        {"only the program's own files",
         {u"DCInfo.n7l"_s, u"diadoc.documentID=1.url"_s, u"Доверенность_1.url"_s, u"content.zip"_s},
         {u"DCInfo.n7l"_s},
         "+Ignored"},
        {"nothing", {}, {}, "+Ignored"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder per case (fake1 to fake5), so files from an earlier case are never
        // counted.
        const QString folder = out + u"/fake"_s + QString::number(++n);
        writeAtFixedTime(folder, c.before);
        auto doc = std::make_shared<fakediadoc::FakeDocument>();
        doc->organizationId = u"box-romashka"_s;
        doc->documentId = u"fake-"_s + QString::number(n);
        // Captures the list by value, ignores the flag, writes the files into whatever target the
        // queue passes, and returns a true result, so only the folder's content decides the
        // outcome.
        doc->saveAllContent = [written = c.written](const QString& target, bool) {
            writeAtFixedTime(target, written);
            return std::make_shared<fakediadoc::FakeAsyncResult>(platform::diadoc::Variant(true));
        };
        auto& q = makeQueue(5);
        q.AddNewDocInQueue(task, doc, folder, false, false);
        drain();
        // Picks the list that the row names. The next checks need exactly this document in it and
        // nothing in the other list.
        const auto& list = QString::fromLatin1(c.list) == u"+Unloaded"_s ? q.UnloadedList() : q.IgnoredList();
        ASSERT_EQ(list.Count(), 1);
        EXPECT_EQ(list.Item(1)->DocumentId, doc->documentId);
        EXPECT_EQ(q.Count(4) + q.Count(5), 1);
    }
}

// A download that failed leaves nothing of its archive, whatever the client left of it: at once
// when it is given up, and after every attempt when it is tried again.
TEST_F(DownloadTest, AFailedZipDownloadLeavesNoArchive)
{
    // "Disk full" is given up at once according to the table, while a false result for document 2
    // is retried.
    fault(1, u"SaveContentResult"_s, FaultEffect::Error, u"Disk full"_s);
    fault(2, u"SaveContentResult"_s, FaultEffect::False);
    auto& q = makeQueue(5);
    // Simulates a client that was cut short. Document 1 leaves an empty archive and document 2 a
    // four-byte start of one.
    trace.onUnloading = [&](const Record& r) {
        // What a client cut short would leave: an empty or a partial archive.
        QFile partial(r->ContentZipFile());
        ASSERT_TRUE(partial.open(QIODevice::WriteOnly));
        if (numberOf(r) == 2)
            partial.write("PK\x03\x04");
    };
    QStringList archivesSeen;
    // Checks the archive at the moment the record is ignored, not only at the end, so a late
    // removal would still be caught.
    trace.onIgnored = [&](const Record& r) {
        if (QFile::exists(r->ContentZipFile()))
            archivesSeen.append(r->ContentZipFile());
    };
    add(1, true);
    add(2, true);
    EXPECT_TRUE(drain().empty());
    ASSERT_EQ(q.Count(5), 2);
    EXPECT_EQ(firstDestination(trace.events, 1), u"+Ignored"_s);
    EXPECT_EQ(firstDestination(trace.events, 2), u"+Second"_s);
    EXPECT_TRUE(archivesSeen.isEmpty()) << archivesSeen.join(u", "_s).toStdString();
    EXPECT_FALSE(QFile::exists(folderOf(1) + u"/content.zip"_s));
    EXPECT_FALSE(QFile::exists(folderOf(2) + u"/content.zip"_s));
}

TEST_F(DownloadTest, FolderSharedWithAnotherDocumentCountsOnlyItsOwnFiles)
{
    // One download at a time: the second starts after the first has written its files.
    fault(2, u"SaveContentResult"_s, FaultEffect::NoFiles);
    // A queue of size one runs the downloads one after another. Document 2's empty download then
    // meets a folder already holding document 1's files and must still be ignored.
    auto& q = makeQueue(1);
    const QString shared = out + u"/shared"_s;
    add(1, false, shared);
    add(2, false, shared);
    drain();
    ASSERT_EQ(q.Count(4), 1);
    EXPECT_EQ(q.UnloadedList().Item(1)->DocumentId, documentId(1));
    ASSERT_EQ(q.Count(5), 1);
    EXPECT_EQ(q.IgnoredList().Item(1)->DocumentId, documentId(2));
}

// Downloads that finish at once, as a client writing in the background before the next poll.
class InstantDownloadTest : public ContentsFixture
{
protected:
    InstantDownloadTest()
        : ContentsFixture(12, 0)
    {
    }
};

TEST_F(InstantDownloadTest, DownloadsIntoOneFolderThatEndTogetherAreAllUnloaded)
{
    // Document 1 is still running when document 2 has already written its files; the first one
    // judged sees both sets of files, the second must still count its own.
    platform::diadoc::FaultRule late;
    late.operation = u"SaveContentResult"_s;
    late.document = documentId(1);
    late.effect = FaultEffect::Late;
    late.extraPolls = 2;
    service->addFault(late);
    auto& q = makeQueue(5);
    const QString shared = out + u"/shared"_s;
    add(1, false, shared);
    add(2, false, shared);
    add(3, false, shared);
    EXPECT_EQ(drain().size(), 3u);
    EXPECT_EQ(q.Count(5), 0);
    for (int n = 1; n <= 3; ++n)
        EXPECT_TRUE(QFile::exists(shared + u'/' + docs[static_cast<std::size_t>(n - 1)]->FileName())) << n;
}

TEST_F(DownloadTest, FailedStartMovesTheDocumentsOwnFolderAsideAndTriesAgain)
{
    startLog();
    auto& q = makeQueue(5);
    fault(1, u"SaveAllContentAsync"_s, FaultEffect::Error, u"COM1C[0x80004005]Unspecified error"_s, 1);
    add(1, false);
    // The first four trace events must come in this order, ending with "Bad", before any retry.
    EXPECT_EQ(trace.events.mid(0, 4), QStringList({u"+Main 1"_s, u"Changed"_s, u"-Main 1"_s, u"Bad"_s}));
    const Record r = q.UnloadingList().Item(1);
    EXPECT_EQ(r->State, 9);
    EXPECT_EQ(r->ErrorDescription, u"COM1C[0x80004005]Unspecified error"_s);
    EXPECT_EQ(r->ErrorPlace, kPlaceStart);
    // The document's own folder is moved aside under the "~1" suffix, and the retry writes into a
    // fresh folder.
    EXPECT_TRUE(QDir(folderOf(1) + u"~1"_s).exists());
    EXPECT_TRUE(logLines().contains(u"errSaveAllContentAsync: COM1C[0x80004005]Unspecified error"_s));
    QString lastError;
    trace.onUnloading = [&](const Record& rec) { lastError = rec->LastErrorDescription; };
    // The retry succeeds, and its record carries the first error as its last error.
    EXPECT_EQ(drain().size(), 1u);
    EXPECT_EQ(lastError, u"COM1C[0x80004005]Unspecified error"_s);
    EXPECT_TRUE(QFile::exists(folderOf(1) + u'/' + docs[0]->FileName()));
}

TEST_F(DownloadTest, FailedStartLeavesSharedAndOlderFoldersWhereTheyAre)
{
    auto& q = makeQueue(5);
    const QString shared = out + u"/shared"_s;
    const QString older = out + u"/older"_s;
    QDir().mkpath(older);
    // Both failures are limited to the first attempt. Document 2's folder already holds document
    // 1's files and document 3's folder existed beforehand, so neither may be moved aside.
    fault(2, u"SaveAllContentAsync"_s, FaultEffect::Error, u"COM1C[0x80004005]Unspecified error"_s, 1);
    fault(3, u"SaveAllContentAsync"_s, FaultEffect::Error, u"COM1C[0x80004005]Unspecified error"_s, 1);
    add(1, false, shared);
    drain();
    add(2, false, shared);
    add(3, false, older);
    EXPECT_FALSE(trace.events.contains(u"Bad"_s));
    EXPECT_FALSE(QDir(shared + u"~1"_s).exists());
    EXPECT_FALSE(QDir(older + u"~1"_s).exists());
    EXPECT_TRUE(QFile::exists(shared + u'/' + docs[0]->FileName()));
    drain();
    // After the retries all three documents are unloaded.
    EXPECT_EQ(q.Count(4), 3);
}

TEST_F(DownloadTest, StartThatGivesNothingIsTriedAgain)
{
    auto& q = makeQueue(5);
    // A start that returns Nothing is retried like an error, but, as checked below, without the
    // "Bad" event that moves the folder aside.
    fault(1, u"SaveAllContentAsync"_s, FaultEffect::Nothing, {}, 1);
    add(1, false);
    const Record r = q.UnloadingList().Item(1);
    EXPECT_EQ(r->ErrorDescription, u"Ошибки небыло, но результат запроса дал Nothing"_s);
    EXPECT_EQ(r->State, 9);
    EXPECT_FALSE(trace.events.contains(u"Bad"_s));
    EXPECT_EQ(drain().size(), 1u);
    EXPECT_EQ(firstDestination(trace.events, 1), u"+Second"_s);
}

// Documents whose content holds files named like the files the program writes beside it.
class OwnNamesDownloadTest : public ContentsFixture
{
protected:
    OwnNamesDownloadTest()
        : ContentsFixture(3, 2, true)
    {
    }

    // The names the document's folder should hold: its content files, those named like the
    // program's own files numbered.
    QStringList expectedFiles(int n) const
    {
        QStringList own;
        // Own names are case-folded, so content that differs from them only in letter case is
        // still numbered.
        for (const QString& name : diadoc::OwnFileNames::of(documentId(n)))
            own.append(name.toCaseFolded());
        QStringList names;
        for (const QString& path : service->data().documents.at(n - 1).content) {
            const QString name = QFileInfo(path).fileName();
            // A matching name gets number 2. For example, "DCInfo.n7l" becomes "DCInfo (2).n7l",
            // which is the file the test pre-creates and then reads back.
            names.append(own.contains(name.toCaseFolded()) ? platform::zip::EntryName::numbered(name, 2) : name);
        }
        // Sorted, because the test compares against a sorted directory listing.
        names.sort();
        return names;
    }
};

TEST_F(OwnNamesDownloadTest, ContentNamedLikeTheProgramsOwnFilesIsNumberedInBothModes)
{
    for (const bool zip : {false, true}) {
        SCOPED_TRACE(zip ? "zip" : "folder");
        // The output is wiped between the two modes, so files from folder mode cannot satisfy the
        // zip-mode checks.
        ASSERT_TRUE(QDir(out).removeRecursively() && QDir().mkpath(out));
        // A numbered file of an earlier run is replaced, as the unpacker replaces it.
        QDir().mkpath(folderOf(1));
        // Holds "earlier run" until the download overwrites it. The read at the end proves the
        // content replaced it.
        QFile older(folderOf(1) + u"/DCInfo (2).n7l"_s);
        ASSERT_TRUE(older.open(QIODevice::WriteOnly));
        older.write("earlier run");
        older.close();

        auto& q = makeQueue(5);
        for (int n = 1; n <= 3; ++n)
            add(n, zip);
        drain();
        ASSERT_EQ(q.Count(4), 3);
        for (int n = 1; n <= 3; ++n) {
            SCOPED_TRACE(n);
            QStringList files = QDir(folderOf(n)).entryList(QDir::Files);
            files.sort();
            EXPECT_EQ(files, expectedFiles(n));
        }
        QFile numbered(folderOf(1) + u"/DCInfo (2).n7l"_s);
        ASSERT_TRUE(numbered.open(QIODevice::ReadOnly));
        EXPECT_EQ(numbered.readAll(), "content named like the metadata file\n");
        const QString link = diadoc::OwnFileNames::documentLinkName(documentId(2));
        // Document 2's content holds a file named like its link file, so the numbered name exists
        // and the plain link name must be absent.
        EXPECT_TRUE(QFile::exists(folderOf(2) + u'/' + platform::zip::EntryName::numbered(link, 2)));
        EXPECT_FALSE(QFile::exists(folderOf(2) + u'/' + link));
    }
}

} // namespace
} // namespace contentstest
