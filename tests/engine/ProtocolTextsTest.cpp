/*
 * Checks the static text helpers that the protocol writers share: the protocol's file name, joined
 * status texts, organisation names, folders relative to the unload folder, received dates, the
 * lookup of a document's organisation, folder links and the words for a failed write. All tests
 * but the last run under ProtocolFixture, whose organisations, persons and temporary unload folder
 * some of them read. The failure test needs no fixture. Expected values are literal texts, so any
 * change in a helper's wording shows up here.
 */
#include <cerrno>

#include <QDir>

#include <gtest/gtest.h>

#include "ProtocolFixture.h"
#include "base/Error.h"
#include "base/FailureTexts.h"
#include "base/SystemFailure.h"
#include "diadoc/AsyncDocRecord.h"
#include "diadoc/PersonRecord.h"
#include "diadoc/mDiadocDocuments.h"
#include "engine/HtmlProtocol.h"
#include "engine/ProtocolTexts.h"
#include "platform/diadoc/Variant.h"

using namespace Qt::StringLiterals;
using engine::HtmlProtocol;
using engine::ProtocolTexts;

namespace protocoltest {

namespace {

using ProtocolTextsTest = ProtocolFixture;

TEST_F(ProtocolTextsTest, TheProtocolIsNamedAfterTheTimeItsStageBegan)
{
    // 07:05:03 shows that each part is padded to two digits and that the time parts are joined by
    // dots, not colons.
    const QDateTime time(QDate(2024, 9, 6), QTime(7, 5, 3));
    EXPECT_EQ(ProtocolTexts::protocolBaseName(time),
              u"Протокол выгрузки документов из Диадок от 2024.09.06 07.05.03"_s);
    EXPECT_EQ(ProtocolTexts::protocolBaseName(time) + ProtocolTexts::kHtmlExtension,
              u"Протокол выгрузки документов из Диадок от 2024.09.06 07.05.03.htm"_s);
    EXPECT_EQ(QString::fromUtf16(ProtocolTexts::kCsvExtension), u".csv"_s);
}

TEST_F(ProtocolTextsTest, StatusesJoinOnlyNonEmptyTexts)
{
    diadoc::AsyncDocRecord doc;
    // A default record gives no status text, so the result is empty and not a lone separator.
    EXPECT_EQ(ProtocolTexts::statusesText(doc, u";"), QString()) << "no texts at all";

    doc.RevocationStatus = u"RevocationAccepted"_s;
    doc.SenderSignatureStatus = u"SenderSignatureCheckedAndValid"_s;
    // The separator goes only between texts, with none after the last.
    EXPECT_EQ(ProtocolTexts::statusesText(doc, u";\r\n"),
              u"аннулированный документ;\r\nподпись отправителя проверена и валидна"_s);

    doc.RoamingNotificationStatus = u"RoamingNotificationStatusError"_s;
    doc.RoamingNotificationStatusDescription = u"нет ответа"_s;
    // The roaming error text comes first, ahead of revocation and signature, although it was set
    // after them.
    EXPECT_EQ(
        ProtocolTexts::statusesText(doc, u";"),
        u"документ с ошибкой доставки в роуминг;аннулированный документ;подпись отправителя проверена и валидна"_s);
    // The third argument true adds the roaming description in parentheses after its status text.
    // Without it the description is left out.
    EXPECT_TRUE(ProtocolTexts::statusesText(doc, u";", true)
                    .startsWith(u"документ с ошибкой доставки в роуминг (нет ответа);аннулированный"_s));

    doc.RoamingNotificationStatus = u"RoamingNotificationStatusSuccess"_s;
    EXPECT_TRUE(ProtocolTexts::statusesText(doc, u";", true).startsWith(u"аннулированный"_s))
        << "an ordinary roaming state gives no text, and its description adds nothing";
}

TEST_F(ProtocolTextsTest, OrganisationTextsOfTheProtocols)
{
    diadoc::AsyncDocRecord doc;
    vector->Name = u"  АО Вектор  "_s;
    EXPECT_EQ(ProtocolTexts::organisationText(*vector, doc), u"  АО Вектор  "_s) << "the name itself";
    // With no department on the document, romashka gets ", Головное подразделение" after its name,
    // and the trailing blank of its name is dropped.
    EXPECT_EQ(ProtocolTexts::organisationText(*romashka, doc), u"ООО «Ромашка», Головное подразделение"_s);
    // The HTML form adds no head department and keeps the name's trailing blank.
    EXPECT_EQ(ProtocolTexts::organisationTextHtml(*romashka, doc), u"ООО «Ромашка» "_s);
    doc.DepartmentName = u"Филиал"_s;
    // Once the document names a department, the plain text trims the name's blanks on both sides
    // before the comma.
    EXPECT_EQ(ProtocolTexts::organisationText(*vector, doc), u"АО Вектор, Филиал"_s);
    EXPECT_EQ(ProtocolTexts::organisationTextHtml(*vector, doc), u"  АО Вектор, Филиал"_s)
        << "only trailing blanks go in the page";
}

TEST_F(ProtocolTextsTest, RelativeFolderIsCutOnlyWhereTheFolderReallyLiesBelow)
{
    const QString inside = folder(u"А/Б"_s);
    const QString sibling = dir.path() + u"-sibling/"_s;
    QDir().mkpath(sibling);
    const QString unterminatedBase = dir.path();
    struct Case
    {
        QString folder;
        QString base;
        QString expected;
    };
    // Each case gives a folder, a base and the expected text. A folder outside the base comes back
    // whole. The base itself, an empty folder and a folder that was never created give an empty
    // text. A base without a trailing "/" leaves the leading "/" on the result.
    const Case cases[] = {
        {inside, base, u"А/Б/"_s},
        {base, base, QString()},
        {inside, unterminatedBase, u"/А/Б/"_s},
        {sibling, unterminatedBase, sibling}, // a common prefix is not enough
        {sibling, base, sibling},
        {base + u"нет/"_s, base, QString()},
        {QString(), base, QString()},
    };
    // The protocols of a run share their lookups: the texts are the same, asked twice or not.
    engine::ProtocolFolders folders;
    // The second pass asks the shared cache again after the first pass has filled it, so cached
    // and fresh answers must agree.
    for (int pass = 0; pass < 2; ++pass) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.folder.toStdString() + " below " + c.base.toStdString());
            EXPECT_EQ(ProtocolTexts::relativeFolder(c.folder, c.base), c.expected);
            EXPECT_EQ(ProtocolTexts::relativeFolder(c.folder, c.base, &folders), c.expected);
        }
    }
    QDir().rmdir(sibling);
}

TEST_F(ProtocolTextsTest, DateReceivedIsTheDayOrNothing)
{
    // Only the day part is kept, as dd.MM.yyyy. Texts that name no real day or hour give an empty
    // text, not the raw input.
    EXPECT_EQ(ProtocolTexts::dateReceivedText(u"06.09.2024 10:32:23"_s), u"06.09.2024"_s);
    EXPECT_EQ(ProtocolTexts::dateReceivedText(u"06.09.2024"_s), u"06.09.2024"_s);
    EXPECT_EQ(ProtocolTexts::dateReceivedText(QString()), QString());
    EXPECT_EQ(ProtocolTexts::dateReceivedText(u"30.11.1999 00:00:00"_s), QString()) << "the empty-date marker";
    EXPECT_EQ(ProtocolTexts::dateReceivedText(u"вчера"_s), QString());
    EXPECT_EQ(ProtocolTexts::dateReceivedText(u"30.11.1999"_s), u"30.11.1999"_s) << "only the marker's full text";
    EXPECT_EQ(ProtocolTexts::dateReceivedText(u"31.02.2024 10:00:00"_s), QString()) << "no such day";
    EXPECT_EQ(ProtocolTexts::dateReceivedText(u"06.09.2024 25:00:00"_s), QString()) << "no such hour";
    // An ISO text is accepted and written back in the dd.MM.yyyy form.
    EXPECT_EQ(ProtocolTexts::dateReceivedText(u"2024-09-06T10:32:23"_s), u"06.09.2024"_s) << "other date forms";
}

TEST_F(ProtocolTextsTest, AnEmptyDateIsWhatTheDocumentsModuleCallsEmpty)
{
    // Besides the texts above, the list holds blanks around a date, a year 50 and the marker with
    // a trailing blank.
    const QString texts[] = {u"06.09.2024 10:32:23"_s, u"06.09.2024"_s,          QString(),
                             u"30.11.1999 00:00:00"_s, u"30.11.1999"_s,          u"вчера"_s,
                             u"31.02.2024 10:00:00"_s, u"06.09.2024 25:00:00"_s, u"2024-09-06T10:32:23"_s,
                             u" 06.09.2024 "_s,        u"01.01.0050"_s,          u"30.11.1999 00:00:00 "_s};
    for (const QString& text : texts) {
        // Each text must get the same answer as the documents module's IsDateEmpty, so the two
        // empty-date rules stay in step.
        EXPECT_EQ(ProtocolTexts::isDateEmpty(text),
                  diadoc::mDiadocDocuments::IsDateEmpty(platform::diadoc::Variant(text)))
            << text.toStdString();
    }
    EXPECT_TRUE(ProtocolTexts::isDateEmpty(u"30.11.1999 00:00:00"_s)) << "the empty-date marker";
    EXPECT_FALSE(ProtocolTexts::isDateEmpty(u"06.09.2024"_s));
}

TEST_F(ProtocolTextsTest, PersonOfAMissingKeyIsAnError)
{
    diadoc::AsyncDocRecord doc;
    doc.KeyОрганизацииВКоллекции = u"org_ROMASHKA"_s;
    EXPECT_EQ(ProtocolTexts::personOf(persons, doc), romashka) << "keys compare without regard to case";
    doc.KeyОрганизацииВКоллекции = u"ORG_none"_s;
    // An unknown key throws core::Error instead of returning a null pointer.
    EXPECT_THROW(ProtocolTexts::personOf(persons, doc), core::Error);
}

TEST_F(ProtocolTextsTest, FolderLinksAreFileUrlsWithoutQuotes)
{
    // Cyrillic letters, blanks and '#' are percent-encoded from UTF-8, while apostrophes pass
    // through unchanged.
    EXPECT_EQ(HtmlProtocol::folderLink(u"/data/Д 'x' #1/"_s), u"file:///data/%D0%94%20'x'%20%231/"_s);
    // Escaping the link then turns those apostrophes into &#39;, so they cannot end a quoted
    // attribute.
    EXPECT_EQ(HtmlProtocol::escaped(HtmlProtocol::folderLink(u"/data/'x'/"_s)), u"file:///data/&#39;x&#39;/"_s);
    // An empty folder still gives the bare scheme.
    EXPECT_EQ(HtmlProtocol::folderLink(QString()), u"file://"_s);
    // An existing entity is escaped again ("&amp;" becomes "&amp;amp;"), so every '&' in the input
    // is escaped.
    EXPECT_EQ(HtmlProtocol::escaped(u"<a href=\"x\">&amp;</a>"_s),
              u"&lt;a href=&quot;x&quot;&gt;&amp;amp;&lt;/a&gt;"_s);
}

// Memory, descriptors and room on the disk each run out in their own words, for every protocol
// alike, whatever details its writer has: too many open files used to be told as a bare "Too many
// files" or, in the HTML protocol, as the number and text of an error.
TEST(ProtocolTextsFailureTest, WhatRanOutIsNamedInItsOwnWords)
{
    const QString file = u"/data/Протокол.htm"_s;
    const QString head = u"Не удалось записать файл протокола выгрузки \"/data/Протокол.htm\""_s;
    const QString details = u"\r\n\r\nПроизошла ошибка:\r\nFetchling.WriteProtocolHtml"_s;
    struct Case
    {
        int code;
        QString told;
    } cases[] = {
        {ENOSPC, head + u", т.к. на диске закончилось место."_s},
        {EMFILE, head + u", т.к. "_s + QString::fromUtf16(core::failure::kTooManyFilesCause)},
        {ENFILE, head + u", т.к. "_s + QString::fromUtf16(core::failure::kTooManyFilesCause)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // errorOf builds the core::Error for a raw errno value.
        const core::Error error = core::SystemFailure::errorOf(c.code);
        EXPECT_EQ(ProtocolTexts::writeFailureText(file, error).toStdString(), c.told.toStdString());
        // Passing details must not change the text for these three causes: the expected text is
        // the same with them and without them.
        EXPECT_EQ(ProtocolTexts::writeFailureText(file, error, details).toStdString(), c.told.toStdString());
    }
    // Unlike the three causes above, ENOMEM keeps the "bad allocation" text and ends with the
    // out-of-memory cause.
    const QString memory = ProtocolTexts::writeFailureText(file, core::SystemFailure::errorOf(ENOMEM));
    EXPECT_TRUE(memory.contains(u"bad allocation"_s)) << memory.toStdString();
    EXPECT_TRUE(memory.endsWith(QString::fromUtf16(core::failure::kOutOfMemoryCause))) << memory.toStdString();
}

} // namespace

} // namespace protocoltest
