/*
 * Tests the engine against a generated sandbox whose first documents are hostile: content files
 * named like the program's own files, and titles, numbers and names holding NUL, control
 * characters and spreadsheet formulas. The fixture writes that sandbox for each test. unloadAll
 * runs one whole unload, and expectFilesOf checks each unloaded document's folder against the
 * sandbox's bytes. The first test repeats the run in folder and zip mode and reads back the HTML,
 * CSV and Excel protocols. The second opens the CSV in LibreOffice, when it is installed, to see
 * that no cell became a formula.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>
#include <QStringList>

#include "FetchlingFixture.h"
#include "XlsxReader.h"
#include "base/TextCodec.h"
#include "diadoc/OwnFileNames.h"
#include "engine/NameCleaning.h"
#include "engine/WebAddresses.h"
#include "platform/diadoc/SandboxData.h"
#include "platform/diadoc/SandboxGenerator.h"
#include "platform/zip/EntryName.h"
#include "support/Office.h"

using namespace fetchlingtest;
using platform::diadoc::SandboxGenerator;

namespace {

// Summary rows handed to the HTML and Excel protocol writers; only that writing succeeds with them
// is checked, not how they appear.
const engine::SummaryRows kSummary{
    {u"Программа"_s, u"N7_Fetchling"_s}, {u"Пользователь"_s, u"buh"_s}, {u"Период"_s, u"с 01.01.2024 по 31.12.2024"_s}};

// An unreadable file yields an empty array, so in expectFilesOf a missing kept file fails the
// comparison only when the sandbox file has bytes.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// No byte below the blank but tab and line ends: no NUL and no other control character.
bool holdsOnlyPrintableBytes(const QByteArray& bytes)
{
    // The cast lets bytes 0x80 and above, the windows-1251 letters, count as printable; as a
    // signed char they would be negative and so below 0x20.
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\r' && c != '\n')
            return false;
    }
    return true;
}

// The fields of a CSV file of ";"-separated fields, quotes taken off.
QList<QStringList> csvRecords(const QString& text)
{
    QList<QStringList> records;
    QStringList fields;
    QString field;
    bool quoted = false;
    // One pass with a quoted flag: inside quotes a doubled quote gives one quote, and everything
    // else, ";" and line ends included, is field text; e.g. a;"b""c" followed by CR LF gives one
    // record ["a", "b\"c"].
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"') {
                field += c;
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u';') {
            fields.append(std::exchange(field, QString()));
        } else if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') {
            fields.append(std::exchange(field, QString()));
            records.append(std::exchange(fields, QStringList()));
            ++i;
        } else {
            field += c;
        }
    }
    return records;
}

// A generated sandbox whose first documents carry content named like the program's own files,
// and titles, numbers and names with NUL, other control characters and spreadsheet formulas.
class HostileSandboxTest : public FetchlingFixture
{
protected:
    // Twice the generator's hostile count is written with hostile content on, so ordinary
    // documents follow the hostile ones; ExcludeMHD is set to 0 before any run.
    HostileSandboxTest()
    {
        SandboxGenerator::Settings settings;
        settings.documents = 2 * SandboxGenerator::kHostileDocuments;
        settings.hostileContent = true;
        SandboxGenerator::write(sandboxFolder(), settings);
        options.Set_ExcludeMHD(0);
    }

    QString sandboxFolder() const { return dir.filePath(u"hostile-sandbox"_s); }

    // One whole run over every paid organisation with every kind of document let through.
    void unloadAll()
    {
        auto& fetchling = makeEngine();
        prepare({.protocol = true, .deleted = true, .revoked = true, .internal = true, .signatureRejected = true});
        const platform::diadoc::Variant from(QDateTime(QDate(2024, 1, 1), QTime()));
        const platform::diadoc::Variant to(QDateTime(QDate(2024, 12, 31), QTime()));
        // Every person but the unpaid one gets a request. The sample organisation also gets one
        // request per department node, whose ID is the person's node ID followed by "|dep" and the
        // department, so a document listed under two departments is queued twice.
        for (const auto& person : persons) {
            if (person->DiadocOrganization->Name() == u"ООО «Лютик»"_s)
                continue; // its tariff is not paid
            fetchling.MainДобавлениеЗапросовВОчередь(person->NodeID, person->Name, out, 0, from, to);
            if (person->DiadocOrganization->Name() != u"ООО «Ромашка»"_s)
                continue;
            // Each department of the sample organisation is a node of its own.
            for (const QString& department : {u"dep-sever"_s, u"dep-sever-sklad"_s, u"dep-yug"_s})
                fetchling.MainДобавлениеЗапросовВОчередь(person->NodeID + u"|dep"_s + department, department, out, 0,
                                                         from, to);
        }
        // Queuing for download must come before processing the downloaded documents. ASSERT_FALSE
        // in a helper only returns from the helper, so a caller goes on after a stop unless it
        // checks for a fatal failure.
        fetchling.ПостановкаДокументовВОчередьНаЗагрузку();
        fetchling.ОбработкаВыгруженныхДокументов();
        ASSERT_FALSE(fetchling.isStopped());
    }

    // Every content file of the document is in its folder with the sandbox's bytes, those named
    // like the program's own files numbered; the program's own files are its own.
    void expectFilesOf(const diadoc::AsyncDocRecord& rec, const platform::diadoc::DocumentData& data)
    {
        SCOPED_TRACE(rec.Path.toStdString());
        QStringList own;
        // Own names are case-folded so that a content file differing only in letter case from an
        // own name still counts as a clash.
        for (const QString& name : diadoc::OwnFileNames::of(rec.DocumentId))
            own.append(name.toCaseFolded());
        for (const QString& path : data.content) {
            const QString name = QFileInfo(path).fileName();
            // A clashing content file is expected under the name EntryName::numbered(name, 2)
            // gives, while the own file keeps the plain name; both sides are compared as whole
            // byte arrays.
            const QString kept = own.contains(name.toCaseFolded()) ? platform::zip::EntryName::numbered(name, 2) : name;
            EXPECT_EQ(readAll(rec.PathForDownload + u'/' + kept), readAll(path)) << kept.toStdString();
        }
        // The metadata file must be the program's XML for this very document, not a content file
        // that happened to carry the same name.
        const QByteArray metadata = readAll(rec.Path + u"/DCInfo.n7l"_s);
        EXPECT_TRUE(metadata.startsWith("<?xml")) << metadata.left(80).constData();
        EXPECT_TRUE(metadata.contains(QByteArray("<DocumentId>" + rec.DocumentId.toUtf8() + "</DocumentId>")));
        const QByteArray link = readAll(rec.Path + u'/' + diadoc::OwnFileNames::documentLinkName(rec.DocumentId));
        EXPECT_TRUE(link.startsWith(
            QByteArray("[InternetShortcut]\r\nURL=" + QString::fromUtf16(::engine::kDiadocWebAddress).toUtf8())))
            << link.constData();
        // A single CR LF means no hostile title or ID added a line to the shortcut, and every byte
        // below 0x80 means only ASCII reached it.
        EXPECT_EQ(link.count("\r\n"), 1) << link.constData();
        for (const char c : link)
            EXPECT_TRUE(static_cast<unsigned char>(c) < 0x80) << "ASCII only";
        // Each folder level below out is measured in UTF-8 bytes, not characters, so a Cyrillic
        // letter counts as two against kMaxNameBytes.
        for (const QString& level : rec.Path.mid(out.size()).split(u'/'))
            EXPECT_LE(::engine::NameCleaning::utf8Size(level), ::engine::NameCleaning::kMaxNameBytes);
    }
};

// Both download modes: nothing of the content is lost to the program's own files, and all three
// protocols hold the titles and names cleaned, with no formula a spreadsheet would run.
TEST_F(HostileSandboxTest, EveryContentFileIsKeptAndTheProtocolsHoldInertCleanedTexts)
{
    signIn(sandboxFolder());
    // The first kHostileDocuments IDs in the service's order are taken as the hostile ones; byId
    // keeps pointers into the service's document list for the lookups below.
    QHash<QString, const platform::diadoc::DocumentData*> byId;
    QStringList hostile;
    for (const auto& data : service->data().documents) {
        byId.insert(data.documentId, &data);
        if (hostile.size() < SandboxGenerator::kHostileDocuments)
            hostile.append(data.documentId);
    }

    // Each mode starts from an emptied out folder, so files left by the folder run cannot satisfy
    // the zip run's checks.
    for (const int zip : {0, 1}) {
        SCOPED_TRACE(zip ? "zip" : "folder");
        ASSERT_TRUE(QDir(out).removeRecursively() && QDir().mkpath(out));
        options.Set_LoadContentByZip(zip);
        unloadAll();

        const auto& docs = engine->AsyncDocs();
        // A document that two department nodes list is taken once and named a repeat the second time.
        for (const auto& rec : docs.IgnoredList()) {
            if (hostile.contains(rec->DocumentId)) {
                EXPECT_EQ(rec->ErrorDescription, QString::fromUtf16(diadoc::AsyncContents::kRepeatReason));
            }
        }
        int hostileUnloaded = 0;
        for (const auto& rec : docs.UnloadedList()) {
            expectFilesOf(*rec, *byId.value(rec->DocumentId));
            hostileUnloaded += hostile.contains(rec->DocumentId) ? 1 : 0;
        }
        // Each hostile document must be among the unloaded exactly once; a second listing by
        // another department went to the ignored list checked above.
        EXPECT_EQ(hostileUnloaded, hostile.size());

        const QString html = out + u"Протокол.htm"_s;
        const QString csv = out + u"Протокол.csv"_s;
        ASSERT_TRUE(engine->WriteProtocolHtml(html, kSummary));
        ASSERT_TRUE(engine->WriteProtocolCsv(csv));
        const QString xlsx = out + u"Протокол.xlsx"_s;
        EXPECT_EQ(writeProtocolExcel(kSummary, xlsx), QString());

        const QByteArray page = readAll(html);
        EXPECT_TRUE(holdsOnlyPrintableBytes(page));
        EXPECT_TRUE(core::TextCodec::fromCp1251(page).contains(u">Счёт с нулём</a>"_s));
        EXPECT_TRUE(core::TextCodec::fromCp1251(page).contains(u">Акт с управляющими</a>"_s));

        const QByteArray csvBytes = readAll(csv);
        EXPECT_TRUE(holdsOnlyPrintableBytes(csvBytes));
        const QList<QStringList> records = csvRecords(core::TextCodec::fromCp1251(csvBytes));
        // The CSV must have as many records as docs.Count(4) gives and ten fields in each; a stray
        // CR LF, or a ";" that escaped its quotes, would change one of these counts.
        ASSERT_EQ(records.size(), docs.Count(4));
        QStringList titles;
        for (const QStringList& fields : records) {
            ASSERT_EQ(fields.size(), 10) << fields.join(u'|').toStdString();
            titles.append(fields[0]);
            // No field may begin with =, +, -, @, tab or CR, the characters a spreadsheet reads as
            // the start of a formula.
            for (const QString& field : fields)
                EXPECT_FALSE(!field.isEmpty() && QStringView(u"=+-@\t\r").contains(field.front()))
                    << field.toStdString();
        }
        // Each formula-like title is kept behind a leading apostrophe, including those starting
        // with tab or CR, while the title that held a NUL appears without it.
        for (const QString& title : {u"'=1+1"_s, u"'=HYPERLINK(\"http://example.com/\";\"Счёт\")"_s, u"Счёт с нулём"_s,
                                     u"'+7(495)1234567"_s, u"'-2+3"_s, u"'@SUM(1;2)"_s, u"'\t=1+1"_s, u"'\r=1+1"_s})
            EXPECT_TRUE(titles.contains(title)) << title.toStdString();

        // In the workbook the same titles are plain text cells with no formula, so =1+1 is stored
        // as it is, without the apostrophe the CSV needs.
        const test::XlsxSheet unloaded = test::readXlsx(xlsx).sheet(u"Выгружены"_s);
        QStringList cells;
        for (const auto& [reference, cell] : unloaded.cells) {
            EXPECT_TRUE(cell.formula.isEmpty()) << reference.toStdString();
            EXPECT_FALSE(cell.text.contains(QChar(0))) << reference.toStdString();
            cells.append(cell.text);
        }
        EXPECT_TRUE(cells.contains(u"Счёт с нулём"_s));
        EXPECT_TRUE(cells.contains(u"=1+1"_s)) << "a title is text in the workbook";
    }
}

// The CSV opened in a real spreadsheet: every text stays text, no cell holds a formula.
TEST_F(HostileSandboxTest, TheCsvProtocolOpensInLibreOfficeWithoutAnyFormula)
{
    const QString office = QStandardPaths::findExecutable(u"soffice"_s);
    if (office.isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    // One run in the fixture's current download mode, unlike the two modes of the first test.
    signIn(sandboxFolder());
    unloadAll();
    const QString csv = out + u"protocol.csv"_s;
    ASSERT_TRUE(engine->WriteProtocolCsv(csv));

    // Semicolons, quotes, windows-1251 (34), from the first line.
    const testsupport::OfficeRun converted =
        testsupport::convertWithOffice(office,
                                       {u"--infilter=CSV:59,34,34,1"_s, u"--convert-to"_s, u"xlsx"_s, u"--outdir"_s,
                                        dir.path() + u"/converted"_s, csv},
                                       dir.path() + u"/office-profile"_s);
    ASSERT_TRUE(converted.finished) << "LibreOffice did not finish";
    ASSERT_EQ(converted.exitCode, 0) << converted.output.toStdString();

    // The conversion names the workbook after the CSV, so protocol.csv becomes protocol.xlsx in
    // the converted folder.
    const test::XlsxBook book = test::readXlsx(dir.path() + u"/converted/protocol.xlsx"_s);
    ASSERT_EQ(book.sheets.size(), 1u);
    QStringList texts;
    for (const auto& [reference, cell] : book.sheets[0].cells) {
        EXPECT_TRUE(cell.formula.isEmpty()) << reference.toStdString() << " = " << cell.formula.toStdString();
        texts.append(cell.text);
    }
    // The apostrophe-led texts of the CSV come back as the same cell texts, not as evaluated
    // formulas.
    EXPECT_TRUE(texts.contains(u"'=1+1"_s));
    EXPECT_TRUE(texts.contains(u"'=HYPERLINK(\"http://example.com/\";\"Счёт\")"_s));
    EXPECT_TRUE(texts.contains(u"Счёт с нулём"_s));
}

} // namespace
