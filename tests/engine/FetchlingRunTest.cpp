/*
 * Runs the engine end to end against a sandboxed service and checks where documents land on disk
 * and how the HTML, CSV and Excel protocols name them. Each test seeds sandbox documents through
 * the fixture (addDocument, jsonEdits, options), signs in, builds the engine and calls prepare
 * with its filter flags. It then calls run, or the three queue steps one after another, and reads
 * the results back from AsyncTasks and AsyncDocs. The protocol tests then compare what the writers
 * produce with the folders found on disk. The fixture's out folder persists across passes, so
 * looping tests either empty it first or compare a rerun with the first run.
 */
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QSet>
#include <QTemporaryDir>

#include "FetchlingFixture.h"
#include "XlsxReader.h"
#include "base/TextCodec.h"
#include "diadoc/AsyncContents.h"
#include "engine/HtmlProtocol.h"
#include "engine/MetadataFile.h"
#include "platform/diadoc/SandboxData.h"

using namespace fetchlingtest;

namespace {

// The first test signs in with this bundled sample; the other tests seed their own documents and
// call signIn with no argument.
const QString kSample = QStringLiteral(FETCHLING_SAMPLE_SANDBOX);

using FetchlingRunTest = FetchlingFixture;

// A whole run without any window against the bundled sample: every listed document ends unloaded
// into its pattern folder with its metadata file, or ignored with its reason.
TEST_F(FetchlingRunTest, TickedNodesEndUnloadedOrIgnoredAndNothingIsDropped)
{
    // Two passes, without and with grouping into packages. The option is set before makeEngine and
    // prepare, so each pass's engine sees its own value.
    for (const int grouping : {0, 1}) {
        SCOPED_TRACE(grouping);
        options.Set_GroupIntoPackages(grouping);
        // Signing in runs only while persons is still empty, so the second pass reuses the first
        // pass's session and person list.
        if (persons.isEmpty())
            signIn(kSample);
        auto& fetchling = makeEngine();
        prepare({.internal = true, .onlyFinished = true});
        int listed = 0;
        // Only the persons of one sample organisation get list requests, each for a one-year span
        // with out as the unload folder; the rest are skipped.
        for (const auto& person : persons) {
            if (person->DiadocOrganization->Name() != u"ООО «Ромашка»"_s)
                continue;
            fetchling.MainДобавлениеЗапросовВОчередь(
                person->NodeID, person->Name, out, 0, platform::diadoc::Variant(QDateTime(QDate(2024, 1, 1), QTime())),
                platform::diadoc::Variant(QDateTime(QDate(2024, 12, 31), QTime())));
        }
        // The order matters: the requests are queued first, then the listed documents are put in
        // the load queue, then the unloaded documents are processed. A stop at any step fails the
        // pass.
        fetchling.ПостановкаДокументовВОчередьНаЗагрузку();
        fetchling.ОбработкаВыгруженныхДокументов();
        ASSERT_FALSE(fetchling.isStopped());

        // The listed total is the sum of DocumentsCount over the executed list requests. It is
        // what the service reported, not what the engine kept.
        for (const auto& rec : fetchling.AsyncTasks().ExecutedList())
            listed += rec->DocumentsCount;
        const auto& docs = fetchling.AsyncDocs();
        EXPECT_GT(listed, 50);
        // No document may be left in states 1 to 3. States 4 and 5 together must account for every
        // listed document, and both must be non-empty so the sample covers both outcomes.
        EXPECT_EQ(docs.Count(1) + docs.Count(2) + docs.Count(3), 0);
        EXPECT_EQ(docs.Count(4) + docs.Count(5), listed) << "every listed document ends somewhere";
        EXPECT_GT(docs.Count(4), 0);
        EXPECT_GT(docs.Count(5), 0);

        // A folder seen twice means two unloaded records share one path, which fails the test.
        QSet<QString> folders;
        for (const auto& rec : docs.UnloadedList()) {
            // Each path lies under the organisation and year folders and ends with the last four
            // characters of the document id. For example, an id ending in e41b gives a folder
            // ending in e41b.
            EXPECT_TRUE(rec->Path.startsWith(out + u"Ромашка/2024/"_s)) << rec->Path.toStdString();
            EXPECT_TRUE(rec->Path.endsWith(rec->DocumentId.right(4))) << rec->Path.toStdString();
            // Each unloaded folder must hold both the metadata file and the document's link file
            // named after its id.
            EXPECT_TRUE(QFile::exists(rec->Path + u'/' + QString::fromUtf16(engine::MetadataFile::kMetadataFileName)));
            EXPECT_TRUE(QFile::exists(rec->Path + u'/' + engine::MetadataFile::documentLinkName(rec->DocumentId)));
            EXPECT_FALSE(folders.contains(rec->Path)) << "two documents in one folder";
            folders.insert(rec->Path);
        }
        // An ignored document must carry a non-empty reason.
        for (const auto& rec : docs.IgnoredList())
            EXPECT_FALSE(rec->ErrorDescription.isEmpty()) << rec->DocumentId.toStdString();

        // These checks run on the grouping pass only. At least one path must go through a package
        // folder. Package requests are capped at the number of distinct package ids plus the
        // state-5 count. For example, five documents in two packages with one in state 5 allow at
        // most three requests.
        if (grouping != 0) {
            QSet<QString> packages;
            bool packageFolder = false;
            for (const auto& rec : docs.UnloadedList()) {
                if (!rec->PackageId.isEmpty())
                    packages.insert(rec->PackageId);
                packageFolder = packageFolder || rec->Path.contains(u"/Пакет_"_s);
            }
            EXPECT_TRUE(packageFolder);
            EXPECT_LE(fetchling.packageRequests(), packages.size() + docs.Count(5))
                << "a package is asked for once, not once per document";
        }
        // The tree is wiped and recreated so the second pass cannot reuse the first pass's
        // folders.
        QDir(out).removeRecursively();
        QDir().mkpath(out);
    }
}

// Two passes of prepare and run go into the same tree without clearing it. The sorted id-to-folder
// lists of the two passes must be identical.
TEST_F(FetchlingRunTest, UnloadingAgainIntoTheSameTreeReusesEachDocumentsFolder)
{
    // All three ids end in e41b and share one title, so title plus suffix gives the same folder
    // name for all three. The engine must tell them apart and, on the second pass, find each
    // document's earlier folder.
    for (int i = 1; i <= 3; ++i)
        addDocument(u"same-title-%1-e41b"_s.arg(i), {{u"title"_s, u"Акт"_s}});
    signIn();
    auto& fetchling = makeEngine();
    QStringList first;
    for (int pass = 0; pass < 2; ++pass) {
        prepare({});
        run(nodeKey(u"7701234567"_s, u"770101001"_s));
        QStringList paths;
        for (const auto& rec : fetchling.AsyncDocs().UnloadedList())
            paths.append(rec->DocumentId + u" -> "_s + rec->Path.mid(out.size()));
        paths.sort();
        ASSERT_EQ(paths.size(), 3);
        if (pass == 0)
            first = paths;
        else
            EXPECT_EQ(paths, first);
    }
    // Three distinct entries mean no two documents share a folder. Only the first document keeps
    // the bare name.
    EXPECT_EQ(QSet<QString>(first.cbegin(), first.cend()).size(), 3);
    EXPECT_TRUE(first.contains(u"same-title-1-e41b -> Ромашка/2024/Лютик/Акт ~e41b"_s))
        << first.join(u'\n').toStdString();
}

// Titles as the service may send them: an emoji where the title is cut to its length, half a
// surrogate pair standing alone (JSON allows "\ud83d"). Each document is unloaded, by the unzipper
// and without it, into the folder that its title names.
TEST_F(FetchlingRunTest, TitlesWithAnEmojiOrHalfAPairAreUnloaded)
{
    // Ninety-nine letters followed by an emoji (one surrogate pair). The expected folder keeps the
    // whole title, emoji included.
    const QString emojiTitle = QString(99, u'а') + u"😀"_s;
    addDocument(u"emoji-e41b"_s, {{u"title"_s, emojiTitle}});
    addDocument(u"half-pair-9d07"_s, {{u"title"_s, u"АктHALF 12"_s}});
    // jsonEdits rewrites the sandbox's raw JSON, so the placeholder becomes the JSON escape of a
    // lone high surrogate that the service itself parses and sends.
    jsonEdits.append(std::pair(QByteArray("HALF"), QByteArray("\\ud83d")));
    signIn();
    // Confirms the lone surrogate really reached the service's title; otherwise the test would
    // pass on an ordinary title.
    for (const auto& data : service->data().documents) {
        if (data.documentId == u"half-pair-9d07"_s) {
            ASSERT_EQ(data.title, u"Акт"_s + QChar(0xD83D) + u" 12"_s) << "the service sends half a pair";
        }
    }
    auto& fetchling = makeEngine();
    // One pass unloads into folders and one uses zip. The out folder is emptied before each pass
    // so neither reuses the other's folders.
    for (const int zip : {0, 1}) {
        SCOPED_TRACE(zip ? "zip" : "folder");
        ASSERT_TRUE(QDir(out).removeRecursively() && QDir().mkpath(out));
        options.Set_LoadContentByZip(zip);
        prepare({});
        run(nodeKey(u"7701234567"_s, u"770101001"_s));
        EXPECT_TRUE(ignoredReasons().isEmpty()) << ignoredReasons().values().join(u'\n').toStdString();
        QStringList paths;
        for (const auto& rec : fetchling.AsyncDocs().UnloadedList()) {
            paths.append(rec->DocumentId + u" -> "_s + rec->Path.mid(out.size()));
            // Every unloaded document's a.txt under PathForDownload must hold exactly the seeded
            // content, whichever path wrote it.
            QFile content(rec->PathForDownload + u"/a.txt"_s);
            EXPECT_TRUE(content.open(QIODevice::ReadOnly) && content.readAll() == "content")
                << rec->PathForDownload.toStdString();
        }
        paths.sort();
        // The emoji title survives intact. The lone surrogate is dropped, so the title with its
        // placeholder becomes the title followed by a blank and 12.
        EXPECT_EQ(paths, QStringList({u"emoji-e41b -> Ромашка/2024/Лютик/"_s + emojiTitle + u" ~e41b"_s,
                                      u"half-pair-9d07 -> Ромашка/2024/Лютик/Акт 12 ~9d07"_s}));
    }
}

// A folder put at a content file's name in the document's folder is neither opened nor replaced:
// the rerun writes the content under the next free name, its signature keeps its pair's name, and
// the metadata file names the file the run really wrote.
TEST_F(FetchlingRunTest, AFolderAtAContentNameGivesTheContentTheNextNameWhichTheMetadataNames)
{
    // The signature is written into the sandbox's content folder before the document is added, so
    // the document's content lists both a.txt and its .sgn pair.
    QFile signature(dir.filePath(u"sandbox/content/a.txt.sgn"_s));
    ASSERT_TRUE(signature.open(QIODevice::WriteOnly));
    signature.write("signature");
    signature.close();
    addDocument(u"act-e41b"_s, {{u"title"_s, u"Акт"_s},
                                {u"fileName"_s, u"a.txt"_s},
                                {u"content"_s, QJsonArray{u"content/a.txt"_s, u"content/a.txt.sgn"_s}}});
    signIn();
    auto& fetchling = makeEngine();
    options.Set_LoadContentByZip(1);
    const QString folder = out + u"Ромашка/2024/Лютик/Акт ~e41b"_s;
    // Reads the metadata file and decodes it from CP1251. A missing file gives an empty string, so
    // every later contains check on it fails.
    const auto metadata = [&folder] {
        QFile file(folder + u"/DCInfo.n7l"_s);
        return file.open(QIODevice::ReadOnly) ? core::TextCodec::fromCp1251(file.readAll()) : QString();
    };
    prepare({});
    run(nodeKey(u"7701234567"_s, u"770101001"_s));
    // The first run must write a.txt and name it in the metadata before the obstacle is set up.
    ASSERT_EQ(fetchling.AsyncDocs().UnloadedList().Count(), 1);
    EXPECT_TRUE(metadata().contains(u"<Filename>a.txt</Filename>"_s));

    // The content file is swapped for a folder of the same name, so the rerun must step around it.
    ASSERT_TRUE(QFile::remove(folder + u"/a.txt"_s));
    ASSERT_TRUE(QDir().mkdir(folder + u"/a.txt"_s));
    prepare({});
    run(nodeKey(u"7701234567"_s, u"770101001"_s));
    ASSERT_EQ(fetchling.AsyncDocs().UnloadedList().Count(), 1) << ignoredReasons().values().join(u'\n').toStdString();
    // The folder is left as it stands. The content goes to a (2).txt, and its signature takes a
    // (2).txt.sgn rather than a free name of its own.
    EXPECT_TRUE(QFileInfo(folder + u"/a.txt"_s).isDir());
    QFile content(folder + u"/a (2).txt"_s);
    EXPECT_TRUE(content.open(QIODevice::ReadOnly) && content.readAll() == "content");
    QFile pair(folder + u"/a (2).txt.sgn"_s);
    EXPECT_TRUE(pair.open(QIODevice::ReadOnly) && pair.readAll() == "signature")
        << "the signature keeps its pair's name";
    EXPECT_TRUE(metadata().contains(u"<Filename>a (2).txt</Filename>"_s)) << metadata().toStdString();
}

} // namespace

namespace {

// Summary rows handed to the protocol writers by every protocol test below.
const engine::SummaryRows kSummary{{u"Программа"_s, u"N7_Fetchling"_s},
                                   {u"Пользователь"_s, u"buh"_s},
                                   {u"Период"_s, u"с 01.01.2024 по 31.12.2024"_s},
                                   {u"Выгружено"_s, u"1"_s}};

// Counts the Excel protocol's events as the engine relays them.
class ExcelEvents final : public engine::FetchlingListener
{
public:
    // Begin and end are counted. A step keeps only the last count and step, so after a full write
    // lastStep equals lastCount. The cancel flag is left as passed.
    void OnBeginExcelProtocol() override { ++begins; }
    void StepChangeExcelProtocol(int count, int step, bool&) override
    {
        lastCount = count;
        lastStep = step;
    }
    void OnEndExcelProtocol() override { ++ends; }
    int begins = 0, ends = 0, lastCount = 0, lastStep = 0;
};

// One ordinary document and one deleted one, so the protocol has both an unloaded and an ignored
// entry.
TEST_F(FetchlingRunTest, TheExcelProtocolIsFilledFromTheRunsQueuesWithTheEnginesEvents)
{
    addDocument(u"x1"_s);
    addDocument(u"x2"_s, {{u"deleted"_s, true}});
    signIn();
    auto& fetchling = makeEngine();
    ExcelEvents events;
    fetchling.attach(&events);
    prepare({});
    run(nodeKey(u"7701234567"_s, u"770101001"_s));

    // The fixture's writeProtocolExcel returns an empty string when the write succeeds.
    EXPECT_EQ(writeProtocolExcel(kSummary), QString());
    EXPECT_EQ(events.begins, 1);
    EXPECT_EQ(events.ends, 1);
    // The last count must cover at least the two documents, and the last step must reach it, so
    // progress ends on the final row.
    EXPECT_GE(events.lastCount, 2);
    EXPECT_EQ(events.lastStep, events.lastCount);
    fetchling.detach(&events);
}

// Counts the HTML and CSV protocols' events as the engine relays them.
class TextProtocolEvents final : public engine::FetchlingListener
{
public:
    // Each event is only counted. The CSV steps are tallied but not asserted, since only the HTML
    // steps must be non-zero.
    void OnBeginHtmlProtocol() override { ++htmlBegins; }
    void StepChangeHtmlProtocol(int, int, bool&) override { ++htmlSteps; }
    void OnEndHtmlProtocol() override { ++htmlEnds; }
    void OnBeginCsvProtocol() override { ++csvBegins; }
    void StepChangeCsvProtocol(int, int, bool&) override { ++csvSteps; }
    void OnEndCsvProtocol() override { ++csvEnds; }
    int htmlBegins = 0, htmlSteps = 0, htmlEnds = 0, csvBegins = 0, csvSteps = 0, csvEnds = 0;
};

TEST_F(FetchlingRunTest, TheHtmlAndCsvProtocolsListTheRunsDocumentsWithTheEnginesEvents)
{
    addDocument(u"kept"_s);
    addDocument(u"gone"_s, {{u"deleted"_s, true}});
    signIn();
    auto& fetchling = makeEngine();
    TextProtocolEvents events;
    fetchling.attach(&events);
    prepare({});
    run(nodeKey(u"7701234567"_s, u"770101001"_s));

    QTemporaryDir protocols;
    const QString html = protocols.filePath(u"protocol.htm"_s);
    const QString csv = protocols.filePath(u"protocol.csv"_s);
    // Both writers return true on success. The listener is detached only after both have written.
    ASSERT_TRUE(fetchling.WriteProtocolHtml(html, kSummary));
    ASSERT_TRUE(fetchling.WriteProtocolCsv(csv));
    fetchling.detach(&events);

    EXPECT_EQ(events.htmlBegins, 1);
    EXPECT_EQ(events.htmlEnds, 1);
    EXPECT_GT(events.htmlSteps, 0);
    EXPECT_EQ(events.csvBegins, 1);
    EXPECT_EQ(events.csvEnds, 1);
    QFile page(html);
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    // The page is decoded from CP1251. The deleted document appears with its reason text.
    const QString text = core::TextCodec::fromCp1251(page.readAll());
    EXPECT_TRUE(text.contains(u"Удалённый документ"_s)) << "the ignored document is listed with its reason";
    QFile rows(csv);
    ASSERT_TRUE(rows.open(QIODevice::ReadOnly));
    // The count of CRLF line ends must equal the unloaded count, so the ignored document adds no
    // line to the CSV.
    EXPECT_EQ(rows.readAll().count("\r\n"), fetchling.AsyncDocs().UnloadedList().Count())
        << "the CSV lists the unloaded documents, one line each";
    // The engine's picturecode must give the same result as the HTML protocol's for an empty
    // string.
    EXPECT_EQ(engine::Fetchling::picturecode(QString()), engine::HtmlProtocol::picturecode(QString()));
}

// The folders of the run's documents below the unload folder, as the disk names them.
QStringList documentFoldersOnDisk(const QString& out)
{
    // Walks every subfolder, hidden ones included, and keeps those that hold a metadata file,
    // stored relative to out. Sorting lets the result compare directly with sorted expected lists.
    QStringList folders;
    QDirIterator walk(out, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString folder = walk.next();
        if (QFile::exists(folder + u"/DCInfo.n7l"_s))
            folders.append(folder.mid(out.size()));
    }
    folders.sort();
    return folders;
}

// The "Папка" cells of the "Выгружены" sheet of an Excel protocol saved as the file.
QStringList folderCells(const QString& file)
{
    // Takes the cells of column J below its header cell J1. They are sorted so they compare with
    // documentFoldersOnDisk.
    const test::XlsxSheet unloaded = test::readXlsx(file).sheet(u"Выгружены"_s);
    QStringList cells;
    for (const auto& [reference, cell] : unloaded.cells) {
        if (reference.startsWith(u'J') && reference != u"J1"_s)
            cells.append(cell.text);
    }
    cells.sort();
    return cells;
}

// Names cut by an emoji after Devanagari or Thai letters at the file system's 255 bytes or at the
// length limit, and a title of line ends cut at the length limit: each folder is made whole, and
// the Excel protocol's "Папка" names it exactly as it is on disk.
TEST_F(FetchlingRunTest, TheExcelProtocolNamesEachFolderAsItIsOnDisk)
{
    const QString emoji = u"😀"_s;
    // Adding the two-code-point Devanagari syllable (6 bytes) brings the name to 252 bytes. The
    // following emoji (4 bytes) would pass 255, so the counterparty folder ends at the syllable.
    const QString wide = QString(82, u'字'); // 246 bytes
    // Each repeat is the syllable plus an emoji, 10 bytes. 24 repeats, one more syllable and the
    // suffix come to 240 + 6 + 6 = 252 bytes. The next emoji would reach 256, so the cut falls
    // before it.
    addDocument(u"devanagari-e41b"_s, {{u"title"_s, QString(u"कि"_s + emoji).repeated(30)}});
    // Each repeat is the Thai letter plus an emoji, 7 bytes. 35 repeats, one more letter and the
    // suffix make 245 + 3 + 6 = 254 bytes. The next emoji would exceed 255.
    addDocument(u"thai-9d07"_s, {{u"title"_s, QString(u"เ"_s + emoji).repeated(60)}});
    // Each CR and each LF becomes an underscore, so every repeat keeps five characters and the cut
    // falls after twenty whole repeats.
    addDocument(u"line-ends-3b1d"_s, {{u"title"_s, u"Акт\r\n"_s.repeated(30)}});
    addDocument(u"counterparty-5c2a"_s,
                {{u"counteragent"_s,
                  QJsonObject{{u"inn"_s, u"5001000002"_s}, {u"name"_s, QString(wide + u"कि"_s + emoji + u"b"_s)}}}});
    signIn();
    auto& fetchling = makeEngine();
    prepare({});
    run(nodeKey(u"7701234567"_s, u"770101001"_s));
    EXPECT_TRUE(ignoredReasons().isEmpty()) << ignoredReasons().values().join(u'\n').toStdString();

    // The names are read back from the disk, not from the engine's records, so the comparison
    // catches any name the file system changed.
    const QStringList onDisk = documentFoldersOnDisk(out);
    QStringList expected = {u"Ромашка/2024/Лютик/"_s + QString(u"कि"_s + emoji).repeated(24) + u"कि ~e41b"_s,
                            u"Ромашка/2024/Лютик/"_s + QString(u"เ"_s + emoji).repeated(35) + u"เ ~9d07"_s,
                            u"Ромашка/2024/Лютик/"_s + u"Акт__"_s.repeated(20) + u" ~3b1d"_s,
                            u"Ромашка/2024/"_s + wide + u"कि/Документ counterparty-5c2a ~5c2a"_s};
    expected.sort();
    EXPECT_EQ(onDisk, expected) << "no emoji is lost or written in half, the line ends count as two";

    const QString protocol = dir.filePath(u"protocol.xlsx"_s);
    EXPECT_EQ(writeProtocolExcel(kSummary, protocol), QString());
    const QStringList named = folderCells(protocol);
    // The protocol cells must match the disk exactly. Each record's PathForDownload must also name
    // a folder that exists.
    EXPECT_EQ(named, onDisk) << "the protocol names each folder as it is on disk";
    for (const auto& rec : fetchling.AsyncDocs().UnloadedList())
        EXPECT_TRUE(onDisk.contains(rec->PathForDownload.mid(out.size()))) << rec->PathForDownload.toStdString();
}

// A flat layout and a document without a title: its folder's name starts with the blank before its
// suffix, and the protocol names it with that blank.
TEST_F(FetchlingRunTest, AFolderWhoseNameStartsWithABlankIsNamedWithIt)
{
    // The structure has only the document level, so each document folder sits directly under out.
    options.Set_StructurePath(u"Документ"_s);
    addDocument(u"untitled-e41b"_s, {{u"title"_s, QString()}});
    signIn();
    makeEngine();
    prepare({});
    run(nodeKey(u"7701234567"_s, u"770101001"_s));
    EXPECT_TRUE(ignoredReasons().isEmpty()) << ignoredReasons().values().join(u'\n').toStdString();

    const QStringList onDisk = documentFoldersOnDisk(out);
    // An empty title leaves the name as a blank followed by the suffix. Neither the disk name nor
    // the protocol cell trims that leading blank.
    EXPECT_EQ(onDisk, QStringList({u" ~e41b"_s}));
    const QString protocol = dir.filePath(u"protocol.xlsx"_s);
    EXPECT_EQ(writeProtocolExcel(kSummary, protocol), QString());
    EXPECT_EQ(folderCells(protocol), onDisk);
}

} // namespace
