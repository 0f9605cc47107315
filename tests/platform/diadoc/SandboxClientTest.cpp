/*
 * Drives the client API against an emulated document-exchange service (the sandbox) and checks the
 * results: sign-in by login or certificate, organisation, department and document-type lookups,
 * list filtering by category, department, status and dates, asynchronous results in virtual time,
 * content saved to folders or zip archives, and injected faults. Each test gets a fresh
 * SandboxClientTest whose SandboxFixture holds the sandbox data as JSON, its folder, a virtual
 * clock and the client factory. Tests that change the data edit sandbox.json and then call
 * sandbox.write() before asking the client, so the service sees the change. Fault rules are
 * registered on the service the factory keeps for the sandbox URL. Failure texts are compared in
 * full through errorOf.
 */
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zip.h>

#include "SandboxFixture.h"
#include "base/Error.h"
#include "platform/diadoc/DiadocAttachedPowerOfAttorney.h"
#include "platform/diadoc/DiadocDepartment.h"
#include "platform/diadoc/DiadocDocument.h"
#include "platform/diadoc/DiadocDocumentType.h"
#include "platform/diadoc/DiadocOrganization.h"
#include "platform/diadoc/SandboxLoader.h"
#include "platform/diadoc/SandboxMeter.h"
#include "platform/diadoc/SandboxService.h"
#include "support/SmallDisk.h"

using namespace Qt::StringLiterals;
using namespace platform::diadoc;

namespace {

// Runs call and returns the description of any core::Error it throws, or "(no error)" when it
// returns normally, so a failure text can be compared whole with EXPECT_EQ; an exception of
// another type is not caught and fails the test.
QString errorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const core::Error& e) {
        return e.description();
    }
    return u"(no error)"_s;
}

class SandboxClientTest : public ::testing::Test
{
protected:
    // Builds a new client on every call; the default key is one the sandbox accepts, while another
    // key such as "bad-key" is refused at sign-in with the "Invalid API client id" text.
    std::shared_ptr<DiadocClient> client(const QString& key = u"my-key"_s)
    {
        auto c = sandbox.factory.create();
        c->setApiClientId(key);
        c->setServerUrl(sandbox.url());
        return c;
    }

    // Signs in afresh by login each time and picks one organisation; index 0 has the documents,
    // departments and document types, while index 1 has no departments and is refused document
    // types for an unpaid tariff.
    std::shared_ptr<DiadocOrganization> organization(int index = 0)
    {
        const auto connection = client()->CreateConnectionByLogin(u"buh@romashka.ru"_s, u"секрет"_s);
        return connection->GetOrganizationList()->itemAs<DiadocOrganization>(index);
    }

    // Keeps only the last character of each document id, so expected lists read as short digits
    // such as {"2", "4", "1", "5"}; the list order is kept as the service returned it.
    QStringList ids(const std::shared_ptr<DiadocList>& list)
    {
        QStringList result;
        for (int i = 0; i < list->Count(); ++i)
            result.append(list->itemAs<DiadocDocument>(i)->DocumentId().right(1));
        return result;
    }

    // Only operation, effect and text are set, leaving organisation, type and attempt at their
    // defaults; rules on the service accumulate until clearFaults is called.
    void addFault(const QString& operation, FaultEffect effect, const QString& text = {})
    {
        FaultRule rule;
        rule.operation = operation;
        rule.effect = effect;
        rule.text = text;
        sandbox.factory.service(sandbox.url())->addFault(rule);
    }

    // Created anew for each test, so data edits, fault rules and the virtual clock nowMs never
    // leak between tests.
    testsupport::SandboxFixture sandbox;
};

TEST_F(SandboxClientTest, SignsInByLoginAndListsOrganisations)
{
    // The login is written in upper case here but lower case elsewhere, and both sign in.
    const auto connection = client()->CreateConnectionByLogin(u"BUH@romashka.ru"_s, u"секрет"_s);
    ASSERT_TRUE(connection);
    // A connection made by login carries no certificate.
    EXPECT_FALSE(connection->Certificate());
    const auto orgs = connection->GetOrganizationList();
    ASSERT_EQ(orgs->Count(), 2);
    const auto org = orgs->itemAs<DiadocOrganization>(0);
    EXPECT_EQ(org->Name(), u"ООО «Ромашка»"_s);
    EXPECT_EQ(org->Inn(), u"7701234567"_s);
    EXPECT_EQ(org->Guid(), u"6d1c3f0e-0000-4000-8000-000000000001"_s);
}

TEST_F(SandboxClientTest, SignInRefusalsGiveTheServiceTexts)
{
    // Each refusal text has the form "##100[...]code:<HTTP code>, HTTP error: <service text>".
    EXPECT_EQ(errorOf([&] { client()->CreateConnectionByLogin(u"buh@romashka.ru"_s, u"wrong"_s); }),
              u"##100[Ошибка сервера Диадок]code:401, HTTP error: Wrong password provided for login buh@romashka.ru"_s);
    EXPECT_EQ(errorOf([&] { client(u"bad-key"_s)->CreateConnectionByLogin(u"buh@romashka.ru"_s, u"секрет"_s); }),
              u"##100[Ошибка сервера Диадок]code:401, HTTP error: Invalid API client id"_s);
    // An unknown thumbprint is refused with a text ending in the thumbprint as it was given.
    EXPECT_TRUE(errorOf([&] { client()->CreateConnectionByCertificate(u"FF00"_s, {}); }).endsWith(u"FF00"_s));
}

TEST_F(SandboxClientTest, SignsInByCertificate)
{
    const auto connection = client()->CreateConnectionByCertificate(u"aa11"_s, {});
    ASSERT_TRUE(connection && connection->Certificate());
    EXPECT_EQ(connection->Certificate()->Name(), u"Иванов Иван Иванович"_s);
    // The certificate's end is the last second of its final day.
    EXPECT_EQ(connection->Certificate()->EndDate(), QDateTime(QDate(2025, 4, 15), QTime(23, 59, 59)));
    // A certificate that no account knows is refused.
    EXPECT_TRUE(errorOf([&] { client()->CreateConnectionByCertificate(u"BB22"_s, {}); }).startsWith(u"##100"_s));
}

TEST_F(SandboxClientTest, PersonalCertificatesKeepAnUnknownQualificationEmpty)
{
    const auto certs = client()->GetPersonalCertificates();
    ASSERT_EQ(certs->Count(), 2);
    EXPECT_TRUE(certs->itemAs<DiadocCertificate>(0)->IsQualifiedElectronicSignature().toBool());
    // The second certificate's qualification is unknown, and it comes back as an empty value, not
    // as false.
    EXPECT_TRUE(certs->itemAs<DiadocCertificate>(1)->IsQualifiedElectronicSignature().isEmpty());
}

// An address that names no sandbox fails to connect with the connection failure's code, which
// callers match, and says in Russian which address failed and what the emulated service takes.
TEST_F(SandboxClientTest, AnAddressThatIsNoSandboxFailsToConnectSayingWhatItTakes)
{
    // A folder that exists but holds no sandbox.json.
    const QString withoutFile = sandbox.folder() + u"/empty"_s;
    ASSERT_TRUE(QDir().mkpath(withoutFile));
    // A path to the data file itself rather than to its folder.
    const QString plainFile = sandbox.folder() + u"/sandbox.json"_s;
    struct Case
    {
        QString url;
        QString named; // how the failure names the address
    };
    // The third case has a leading space, yet the failure quotes the path without it; an empty
    // address is reported as not set instead of being quoted.
    const Case cases[] = {{u"https://diadoc-api.kontur.ru:443"_s, u"«https://diadoc-api.kontur.ru:443»"_s},
                          {u"file:///no/such/folder"_s, u"«file:///no/such/folder»"_s},
                          {u" "_s + withoutFile, u"«"_s + withoutFile + u'»'},
                          {plainFile, u"«"_s + plainFile + u'»'},
                          {QString(), u"адрес сервера не задан"_s}};
    auto c = client();
    for (const Case& one : cases) {
        SCOPED_TRACE(one.url.toStdString());
        c->setServerUrl(one.url);
        const QString error = errorOf([&] { c->CreateConnectionByLogin(u"buh@romashka.ru"_s, u"секрет"_s); });
        // Every case gives the same connection-failure prefix and code, whatever made the address
        // unusable.
        EXPECT_TRUE(error.startsWith(u"COM1C.HTTP_ERROR[0x00002EFD]Нет связи с сервером"_s)) << error.toStdString();
        EXPECT_TRUE(error.contains(one.named)) << error.toStdString();
        for (const QString& taken : {u"file:///"_s, u"sandbox.json"_s, u"путь к локальной папке"_s})
            EXPECT_TRUE(error.contains(taken)) << error.toStdString();
        // TestConnection2 does not throw; it reports failure and carries exactly the text the
        // sign-in threw.
        const auto probe = c->TestConnection2();
        EXPECT_FALSE(probe->ConnectionSuccess().toBool());
        EXPECT_EQ(probe->ErrorText(), error);
    }
    c->setServerUrl(u"file://"_s + sandbox.folder());
    EXPECT_TRUE(c->TestConnection2()->ConnectionSuccess().toBool());
}

TEST_F(SandboxClientTest, AFailingFactoryStandsForAnUnregisteredLibrary)
{
    // Once failCreation is called, create throws error 429 with the text of an unregistered
    // component.
    sandbox.factory.failCreation();
    try {
        sandbox.factory.create();
        FAIL();
    } catch (const core::Error& e) {
        EXPECT_EQ(e.number(), 429);
        EXPECT_EQ(e.description(), u"ActiveX component can't create object"_s);
    }
}

TEST_F(SandboxClientTest, DepartmentsFormATree)
{
    const auto deps = organization()->Departments();
    ASSERT_EQ(deps->Count(), 1);
    const auto north = deps->itemAs<DiadocDepartment>(0);
    EXPECT_EQ(north->Name(), u"Филиал Север"_s);
    ASSERT_EQ(north->Subdepartments()->Count(), 1);
    // The subdepartment's id extends its parent's, as "dep-1-1" under the branch.
    EXPECT_EQ(north->Subdepartments()->itemAs<DiadocDepartment>(0)->id(), u"dep-1-1"_s);
    EXPECT_EQ(organization(1)->Departments()->Count(), 0);
}

TEST_F(SandboxClientTest, DocumentTypesOrTheTariffRefusal)
{
    const auto types = organization()->GetDocumentTypes();
    ASSERT_EQ(types->Count(), 2);
    EXPECT_EQ(types->itemAs<DiadocDocumentType>(1)->Title(), u"Счет-фактура"_s);
    // Organisation 1 is refused document types with HTTP 402.
    EXPECT_EQ(errorOf([&] { organization(1)->GetDocumentTypes(); }),
              u"##100[Ошибка сервера Диадок]code:402, HTTP error: Доступ запрещён. Необходима оплата тарифа АПИ"_s);
}

TEST_F(SandboxClientTest, ListsFilterByCategoryDepartmentAndDates)
{
    struct Case
    {
        const char* name;
        QString category;
        QString department;
        bool exclude;
        QDateTime fromSend, toSend, fromDoc, toDoc;
        QStringList expected;
    };
    // A null QDateTime sets no bound.
    const QDateTime none;
    // exclude with no department means the head department only, while exclude false with no
    // department means every department. Document 5 appears with "dep-1" and its subdepartments
    // but not with "dep-1" alone, so it belongs to the subdepartment. 1899-12-30 counts as no
    // bound, as the last case shows.
    const Case cases[] = {
        {"all inbound of every department",
         u"Any.Inbound"_s,
         {},
         false,
         none,
         none,
         none,
         none,
         {u"2"_s, u"4"_s, u"1"_s, u"5"_s}},
        {"head department only", u"Any.Inbound"_s, {}, true, none, none, none, none, {u"2"_s, u"1"_s}},
        {"one type", u"Invoice.Inbound"_s, {}, true, none, none, none, none, {u"2"_s}},
        {"outbound", u"Nonformalized.Outbound"_s, {}, true, none, none, none, none, {u"3"_s}},
        {"department with its subdepartments",
         u"Any.Inbound"_s,
         u"dep-1"_s,
         false,
         none,
         none,
         none,
         none,
         {u"4"_s, u"5"_s}},
        {"department alone", u"Any.Inbound"_s, u"dep-1"_s, true, none, none, none, none, {u"4"_s}},
        {"send dates",
         u"Any.Inbound"_s,
         {},
         false,
         QDateTime(QDate(2024, 3, 4), QTime(0, 0)),
         QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59)),
         none,
         none,
         {u"4"_s, u"1"_s}},
        {"document dates",
         u"Any.Inbound"_s,
         {},
         false,
         none,
         none,
         QDateTime(QDate(2024, 2, 28), QTime(0, 0)),
         QDateTime(QDate(2024, 3, 1), QTime(0, 0)),
         {u"2"_s, u"1"_s}},
        {"document dates come in list order, not by date",
         u"Any.Inbound"_s,
         {},
         false,
         none,
         none,
         QDateTime(QDate(2024, 2, 28), QTime(0, 0)),
         QDateTime(QDate(2024, 3, 4), QTime(0, 0)),
         {u"2"_s, u"4"_s, u"1"_s}},
        {"document and send dates together",
         u"Any.Inbound"_s,
         {},
         false,
         QDateTime(QDate(2024, 3, 3), QTime(0, 0)),
         QDateTime(QDate(2024, 3, 5), QTime(9, 0)),
         QDateTime(QDate(2024, 2, 28), QTime(0, 0)),
         QDateTime(QDate(2024, 3, 6), QTime(0, 0)),
         {u"4"_s}},
        {"zero dates are no bounds",
         u"Any.Inbound"_s,
         {},
         true,
         none,
         none,
         QDateTime(QDate(1899, 12, 30), QTime(0, 0)),
         QDateTime(QDate(1899, 12, 30), QTime(0, 0)),
         {u"2"_s, u"1"_s}},
    };
    // A fresh task for each case, so no filter set by one case carries into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto task = organization()->GetDocumentsTask();
        task->setCategory(c.category);
        task->setDepartmentId(c.department);
        task->setExcludeSubdepartments(c.exclude);
        task->setFromSendDate(c.fromSend);
        task->setToSendDate(c.toSend);
        task->setFromDocumentDate(c.fromDoc);
        task->setToDocumentDate(c.toDoc);
        EXPECT_EQ(ids(task->GetDocuments()), c.expected);
    }
}

TEST_F(SandboxClientTest, ListsFilterByStatusInListOrder)
{
    // Documents 4 and 2 await a signature; the others are signed.
    QJsonArray docs = sandbox.json.value(u"documents"_s).toArray();
    // Positions 1 and 3 in the documents array are switched to waiting for the recipient's
    // signature; every other document keeps its signed status.
    for (const int index : {1, 3}) {
        QJsonObject d = docs.at(index).toObject();
        d[u"status"_s] = u"InboundWaitingForRecipientSignature"_s;
        docs.replace(index, d);
    }
    // The edited array must be put back into sandbox.json and written, or the service keeps
    // reading the old data.
    sandbox.json[u"documents"_s] = docs;
    sandbox.write();
    // The category takes a status word after the type and direction; an unknown status such as
    // "Unknown" gives an empty list rather than an error.
    const struct
    {
        QString category;
        QStringList expected;
    } cases[] = {
        {u"Any.Inbound WaitingForRecipientSignature"_s, {u"2"_s, u"4"_s}},
        {u"Any.Inbound WithRecipientSignature"_s, {u"1"_s, u"5"_s}},
        {u"Nonformalized.Inbound WaitingForRecipientSignature"_s, {u"4"_s}},
        {u"Invoice.Inbound WithRecipientSignature"_s, {}},
        {u"Any.Inbound Unknown"_s, {}},
        {u"Any.Outbound WaitingForRecipientSignature"_s, {}},
        {u"Any.Outbound WithRecipientSignature"_s, {u"3"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.category.toStdString());
        const auto task = organization()->GetDocumentsTask();
        task->setCategory(c.category);
        EXPECT_EQ(ids(task->GetDocuments()), c.expected);
    }
    const auto task = organization()->GetDocumentsTask();
    task->setCategory(u"Any.Inbound WithRecipientSignature"_s);
    // With a send bound one second past 10:00 on 5 March, document 1 is dropped and document 5
    // kept, so the status and send-date filters apply together.
    task->setFromSendDate(QDateTime(QDate(2024, 3, 5), QTime(10, 0, 1)));
    EXPECT_EQ(ids(task->GetDocuments()), QStringList{u"5"_s});
}

TEST_F(SandboxClientTest, TopHundredKeepsTheFirstHundredByTime)
{
    QJsonArray docs = sandbox.json.value(u"documents"_s).toArray();
    const QJsonObject model = docs.at(0).toObject();
    // The copies carry ids 100 to 249 and run backwards in time: i = 0 gets 2024-01-01 plus 149
    // hours, and i = 149 gets 2024-01-01T00:00 itself.
    for (int i = 0; i < 150; ++i) {
        QJsonObject d = model;
        d[u"id"_s] = testsupport::SandboxFixture::documentId(100 + i);
        d[u"timestamp"_s] = QDateTime(QDate(2024, 1, 1), QTime(0, 0)).addSecs(3600 * (149 - i)).toString(Qt::ISODate);
        docs.append(d);
    }
    sandbox.json[u"documents"_s] = docs;
    sandbox.write();
    const auto task = organization()->GetDocumentsTask();
    task->setCategory(u"Nonformalized.Inbound"_s);
    task->setTop100(true);
    const auto list = task->GetDocuments();
    ASSERT_EQ(list->Count(), 100);
    // The list starts with documentId(249), the copy with the earliest moment, so the top hundred
    // are taken from the earliest end.
    EXPECT_EQ(list->itemAs<DiadocDocument>(0)->DocumentId(), testsupport::SandboxFixture::documentId(249));
    task->setTop100(false);
    // Without the limit all 153 come back: the 150 copies plus the three documents of this
    // category already in the data.
    EXPECT_EQ(task->GetDocuments()->Count(), 153);
}

// Send bounds take their first and last second, and a moment compares as its clock reads: a text
// written with an offset is not moved into this machine's zone, whatever that zone is.
TEST_F(SandboxClientTest, SendBoundsAreInclusiveAndIndependentOfTheZone)
{
    // Positions 0 and 4 fall just outside the bounds and position 3 sits on the last second.
    // Position 7 reads 00:30 on 6 March, so it is excluded even though with its offset it is an
    // earlier instant. Position 5 reads 00:30 on 4 March and is placed by that reading.
    const QStringList moments{u"2024-03-03T23:59:59"_s,       u"2024-03-04T00:00:00"_s,
                              u"2024-03-04T10:18:33"_s,       u"2024-03-05T23:59:59"_s,
                              u"2024-03-06T00:00:00"_s,       u"2024-03-04T00:30:00+03:00"_s,
                              u"2024-03-05T23:30:00-05:00"_s, u"2024-03-06T00:30:00+03:00"_s};
    QJsonArray docs;
    const QJsonObject model = sandbox.json.value(u"documents"_s).toArray().at(0).toObject();
    for (qsizetype i = 0; i < moments.size(); ++i) {
        QJsonObject d = model;
        d[u"id"_s] = testsupport::SandboxFixture::documentId(200 + static_cast<int>(i));
        d[u"type"_s] = u"Invoice"_s;
        d[u"timestamp"_s] = moments.at(i);
        docs.append(d);
    }
    sandbox.json[u"documents"_s] = docs;
    sandbox.write();
    const auto task = organization()->GetDocumentsTask();
    task->setCategory(u"Invoice.Inbound"_s);
    task->setFromSendDate(QDateTime(QDate(2024, 3, 4), QTime(0, 0)));
    task->setToSendDate(QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59)));
    // Listed in the order of their clocks; ids ends with the moment's position in the table.
    EXPECT_EQ(ids(task->GetDocuments()), (QStringList{u"1"_s, u"5"_s, u"2"_s, u"6"_s, u"3"_s}));
}

TEST_F(SandboxClientTest, AnUnknownTypeIsRefusedAsInvalidDocumentTypes)
{
    const auto task = organization()->GetDocumentsTask();
    task->setCategory(u"ReturnInventory.Inbound"_s);
    const auto async = task->GetDocumentsAsync();
    // The refusal does not wait for polling: the async object is complete at once, and the error
    // is thrown only by Result.
    ASSERT_TRUE(async->IsCompleted());
    EXPECT_EQ(errorOf([&] { async->Result(); }), u"COM1C.HTTP_ERROR[0x00000190]code 400: Document types are invalid"_s);
}

TEST_F(SandboxClientTest, AsyncListCompletesAfterPollsAndDelayInVirtualTime)
{
    // The list completes only after the third poll and once the virtual clock shows 1000 ms have
    // passed.
    sandbox.json[u"listAsync"_s] = QJsonObject{{u"polls"_s, 3}, {u"delayMs"_s, 1000}};
    sandbox.write();
    const auto task = organization()->GetDocumentsTask();
    task->setCategory(u"Any.Inbound"_s);
    const auto async = task->GetDocumentsAsync();
    EXPECT_FALSE(async->IsCompleted());
    EXPECT_FALSE(async->IsCompleted());
    EXPECT_FALSE(async->IsCompleted()); // third poll, but the delay has not passed
    sandbox.nowMs = 1000;
    ASSERT_TRUE(async->IsCompleted());
    const Variant result = async->Result();
    ASSERT_TRUE(result.holdsObject());
    // The result holds all four inbound documents of every department.
    EXPECT_EQ(result.as<DiadocList>()->Count(), 4);
}

TEST_F(SandboxClientTest, MeterTellsHowLongListsWereBusyAndHeld)
{
    // With no polls needed, each list is busy for its 20 ms delay and held until the program first
    // sees it complete.
    sandbox.json[u"listAsync"_s] = QJsonObject{{u"polls"_s, 0}, {u"delayMs"_s, 20}};
    sandbox.write();
    const auto service = sandbox.factory.service(sandbox.url());
    const auto task = organization()->GetDocumentsTask();
    task->setCategory(u"Any.Inbound"_s);
    const auto first = task->GetDocumentsAsync();
    // The second list starts 10 ms after the first, by the virtual clock.
    sandbox.nowMs = 10;
    const auto second = task->GetDocumentsAsync();
    sandbox.nowMs = 50; // both finished at the service long ago; the program looks only now
    ASSERT_TRUE(first->IsCompleted());
    ASSERT_TRUE(second->IsCompleted());
    const platform::diadoc::SandboxMeter::Activity& lists =
        service->meter().activity(platform::diadoc::SandboxMeter::Operation::List);
    EXPECT_EQ(lists.count, 2);
    EXPECT_EQ(lists.busyMs, 40);      // 0..20 and 10..30
    EXPECT_EQ(lists.heldMs, 50 + 40); // 0..50 and 10..50
    // 40 busy ms over the span 0..30, when some list was busy, gives 40/30. The held average
    // divides 90 by the span 0..50.
    EXPECT_DOUBLE_EQ(lists.averageBusy(), 40.0 / 30.0);
    EXPECT_DOUBLE_EQ(lists.averageHeld(), 90.0 / 50.0);
    // Saving was never asked for, so the content counter stays at zero.
    EXPECT_EQ(service->meter().activity(platform::diadoc::SandboxMeter::Operation::Content).count, 0);
}

TEST_F(SandboxClientTest, ContentIsSavedIntoAFolderOrOneArchive)
{
    const auto task = organization()->GetDocumentsTask();
    task->setCategory(u"Invoice.Inbound"_s);
    const auto doc = task->GetDocuments()->itemAs<DiadocDocument>(0);
    QTemporaryDir out;
    // The loop spins on IsCompleted alone, since the virtual clock is never moved here.
    const auto save = doc->SaveAllContentAsync(out.path(), true);
    while (!save->IsCompleted()) {
    }
    EXPECT_TRUE(save->Result().toBool());
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files, QDir::Name),
              (QStringList{u"Акт.xml"_s, u"Протокол.pdf"_s, u"Счёт.pdf"_s}));

    const QString zipPath = out.filePath(u"z/content.zip"_s);
    // A zip into a folder that does not exist fails with the path-not-found text; the missing
    // folder is not created for it.
    const auto missing = doc->SaveAllContentZipAsync(zipPath);
    ASSERT_TRUE(missing->IsCompleted());
    EXPECT_EQ(errorOf([&] { missing->Result(); }), u"WIN32[0x00000003]The system cannot find the path specified."_s);
    QDir(out.path()).mkdir(u"z"_s);
    const auto zipped = doc->SaveAllContentZipAsync(zipPath);
    ASSERT_TRUE(zipped->IsCompleted());
    EXPECT_TRUE(zipped->Result().toBool());
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY, &error);
    ASSERT_TRUE(archive);
    // The archive holds two entries, and the first is the invoice PDF.
    ASSERT_EQ(zip_get_num_entries(archive, 0), 2);
    EXPECT_EQ(QString::fromUtf8(zip_get_name(archive, 0, 0)), u"Счёт.pdf"_s);
    zip_stat_t entry;
    ASSERT_EQ(zip_stat_index(archive, 1, 0, &entry), 0);
    // Entry times are the moment of the save, within five seconds of the test's clock.
    EXPECT_LE(std::abs(entry.mtime - std::time(nullptr)), 5) << "the entries bear the moment of the save";
    zip_close(archive);
}

TEST_F(SandboxClientTest, AContentFileThatCannotBeReadFailsTheSaveAndAFileReadOnceIsKept)
{
    const auto task = organization()->GetDocumentsTask();
    task->setCategory(u"Invoice.Inbound"_s);
    const auto doc = task->GetDocuments()->itemAs<DiadocDocument>(0);
    QTemporaryDir out;
    const QString act = QDir(sandbox.folder()).filePath(u"content/Акт.xml"_s);
    // Moving the act away makes one content file unreadable for the save that follows.
    ASSERT_TRUE(QFile::rename(act, act + u".away"_s));
    const auto refused = doc->SaveAllContentZipAsync(out.filePath(u"content.zip"_s));
    ASSERT_TRUE(refused->IsCompleted());
    // The failure text is the sandbox's own cannot-open-file text.
    EXPECT_EQ(errorOf([&] { refused->Result(); }), QString::fromUtf16(sandboxtext::kCannotOpenFile));
    EXPECT_TRUE(QDir(out.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        << "a failed save leaves no file";

    // Restoring the file lets the first folder save read and keep it.
    ASSERT_TRUE(QFile::rename(act + u".away"_s, act));
    const auto first = doc->SaveAllContentAsync(out.path(), false);
    ASSERT_TRUE(first->IsCompleted());
    EXPECT_TRUE(first->Result().toBool());
    // The content belongs to the sandbox as its data does: once read, it is what the service sends.
    ASSERT_TRUE(QFile::remove(act));
    QTemporaryDir again;
    // The act was deleted from disk, yet this save still writes it with its earlier content.
    const auto second = doc->SaveAllContentAsync(again.path(), false);
    ASSERT_TRUE(second->IsCompleted());
    EXPECT_TRUE(second->Result().toBool());
    QFile copy(again.filePath(u"Акт.xml"_s));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArrayLiteral("<act/>"));
}

TEST_F(SandboxClientTest, FaultRulesRaiseTheExactTexts)
{
    const QString texts[] = {
        u"##100[Ошибка сервера Диадок]code:401, HTTP error: Invalid API client id"_s,
        u"COM1C.HTTP_ERROR[0x00000190]code 400: Document types are invalid"_s,
        u"bad allocation"_s,
        u"WIN32[0x00000005]Access is denied."_s,
        u"##100[Ошибка сервера Диадок]code:404, HTTP error: Unknown box: box-1"_s,
        u"COM1C.HTTP_ERROR[0x00000199]code 409: Generating print form for this type of document is not supported"_s,
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        // Rules are cleared first, so only the two rules for the current text apply.
        sandbox.factory.service(sandbox.url())->clearFaults();
        // One rule fails the list result and one fails the content result; each returns its text
        // unchanged, whatever its form.
        addFault(u"GetDocumentsResult"_s, FaultEffect::Error, text);
        addFault(u"SaveContentResult"_s, FaultEffect::Error, text);
        const auto task = organization()->GetDocumentsTask();
        task->setCategory(u"Any.Inbound"_s);
        const auto async = task->GetDocumentsAsync();
        ASSERT_TRUE(async->IsCompleted());
        EXPECT_EQ(errorOf([&] { async->Result(); }), text);
        task->setCategory(u"Invoice.Inbound"_s);
        const auto save = task->GetDocuments()->itemAs<DiadocDocument>(0)->SaveAllContentAsync(sandbox.folder(), false);
        ASSERT_TRUE(save->IsCompleted());
        EXPECT_EQ(errorOf([&] { save->Result(); }), text);
    }
}

TEST_F(SandboxClientTest, FaultRulesMatchByOrganisationTypeAndAttempt)
{
    FaultRule rule;
    rule.operation = u"GetDocumentsAsync"_s;
    // The rule matches only lists of organisation 7701234567 with the Invoice type, and only on
    // the second such call.
    rule.organization = u"7701234567"_s;
    rule.type = u"Invoice"_s;
    rule.attempt = 2;
    rule.text = u"bad allocation"_s;
    sandbox.factory.service(sandbox.url())->addFault(rule);
    const auto task = organization()->GetDocumentsTask();
    // This Nonformalized call does not match the rule's type, so it is not counted as an attempt.
    task->setCategory(u"Nonformalized.Inbound"_s);
    EXPECT_TRUE(task->GetDocumentsAsync());
    task->setCategory(u"Invoice.Inbound"_s);
    EXPECT_TRUE(task->GetDocumentsAsync());                                      // attempt 1
    EXPECT_EQ(errorOf([&] { task->GetDocumentsAsync(); }), u"bad allocation"_s); // attempt 2
    EXPECT_TRUE(task->GetDocumentsAsync());                                      // attempt 3
}

TEST_F(SandboxClientTest, FaultEffectsOnResults)
{
    const auto task = organization()->GetDocumentsTask();
    task->setCategory(u"Invoice.Inbound"_s);
    const auto doc = task->GetDocuments()->itemAs<DiadocDocument>(0);
    QTemporaryDir out;

    // With the Nothing effect, SaveAllContentAsync returns a null object instead of an async
    // result.
    addFault(u"SaveAllContentAsync"_s, FaultEffect::Nothing);
    EXPECT_FALSE(doc->SaveAllContentAsync(out.path(), false));
    sandbox.factory.service(sandbox.url())->clearFaults();

    FaultRule value;
    value.operation = u"SaveContentResult"_s;
    value.effect = FaultEffect::Value;
    // A number replaces the usual boolean result; the rule is limited to attempt 1.
    value.value = Variant(3.0);
    value.attempt = 1;
    sandbox.factory.service(sandbox.url())->addFault(value);
    auto save = doc->SaveAllContentAsync(out.path(), false);
    ASSERT_TRUE(save->IsCompleted());
    EXPECT_TRUE(save->Result().isNumber());

    // The value rule is still registered, but its single attempt is spent, so this False rule
    // decides the next save.
    addFault(u"SaveContentResult"_s, FaultEffect::False);
    save = doc->SaveAllContentAsync(out.path(), false);
    ASSERT_TRUE(save->IsCompleted());
    EXPECT_TRUE(save->Result().isBoolean());
    EXPECT_FALSE(save->Result().toBool());
    sandbox.factory.service(sandbox.url())->clearFaults();

    // NoFiles reports success but writes nothing into the folder.
    addFault(u"SaveContentResult"_s, FaultEffect::NoFiles);
    save = doc->SaveAllContentAsync(out.path(), false);
    ASSERT_TRUE(save->IsCompleted());
    EXPECT_TRUE(save->Result().toBool());
    EXPECT_TRUE(QDir(out.path()).isEmpty());
    sandbox.factory.service(sandbox.url())->clearFaults();

    // Never keeps the save incomplete however often it is polled, and even after the virtual clock
    // jumps 1,000,000 ms.
    addFault(u"SaveContentResult"_s, FaultEffect::Never);
    save = doc->SaveAllContentAsync(out.path(), false);
    for (int i = 0; i < 50; ++i)
        EXPECT_FALSE(save->IsCompleted());
    sandbox.nowMs += 1000000;
    EXPECT_FALSE(save->IsCompleted());
}

TEST_F(SandboxClientTest, EmptyRuleEmptiesTheListsItNames)
{
    // The connection, organisation and task are made before the rules exist and still see lists
    // emptied afterwards.
    const auto connection = client()->CreateConnectionByLogin(u"buh@romashka.ru"_s, u"секрет"_s);
    const auto org = connection->GetOrganizationList()->itemAs<DiadocOrganization>(0);
    const auto task = org->GetDocumentsTask();
    task->setCategory(u"Any.Inbound"_s);
    ASSERT_GT(task->GetDocuments()->Count(), 0);
    ASSERT_GT(org->GetDocumentTypes()->Count(), 0);

    for (const QString& operation :
         {u"GetPersonalCertificates"_s, u"GetOrganizationList"_s, u"GetDocumentTypes"_s, u"GetDocuments"_s})
        addFault(operation, FaultEffect::Empty);
    EXPECT_EQ(client()->GetPersonalCertificates()->Count(), 0);
    EXPECT_EQ(connection->GetOrganizationList()->Count(), 0);
    EXPECT_EQ(org->GetDocumentTypes()->Count(), 0);
    EXPECT_EQ(task->GetDocuments()->Count(), 0);
    // The Documents rule empties outbound lists too, not only the category asked for first.
    task->setCategory(u"Any.Outbound"_s);
    EXPECT_EQ(task->GetDocuments()->Count(), 0);
    // The JSON form of a rule names its effect as lower-case text, and "empty" maps to
    // FaultEffect::Empty.
    EXPECT_EQ(
        SandboxLoader::faultFromJson({{u"operation"_s, u"GetDocuments"_s}, {u"effect"_s, u"empty"_s}}, u"x"_s).effect,
        FaultEffect::Empty);
}

TEST_F(SandboxClientTest, DamagedArchives)
{
    const auto task = organization()->GetDocumentsTask();
    task->setCategory(u"Invoice.Inbound"_s);
    const auto doc = task->GetDocuments()->itemAs<DiadocDocument>(0);
    // Every damaged save still reports success. ZIP_CHECKCONS makes libzip check the archive's
    // consistency when it opens it, and it refuses the corrupt and the truncated archives.
    for (const FaultEffect effect : {FaultEffect::Corrupt, FaultEffect::Truncated, FaultEffect::Hostile}) {
        QTemporaryDir out;
        const QString zipPath = out.filePath(u"content.zip"_s);
        sandbox.factory.service(sandbox.url())->clearFaults();
        addFault(u"SaveContentResult"_s, effect);
        const auto save = doc->SaveAllContentZipAsync(zipPath);
        ASSERT_TRUE(save->IsCompleted());
        EXPECT_TRUE(save->Result().toBool());
        int error = 0;
        zip_t* archive = zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
        if (effect == FaultEffect::Hostile) {
            ASSERT_TRUE(archive);
            EXPECT_EQ(zip_get_num_entries(archive, 0), 5);
            // The hostile archive opens and lists five entries, with the third named to lead out
            // of its folder.
            EXPECT_EQ(QString::fromUtf8(zip_get_name(archive, 2, 0)), u"../вне папки.txt"_s);
            zip_close(archive);
        } else {
            EXPECT_FALSE(archive);
            if (archive)
                zip_close(archive);
        }
        // Nothing of the sandbox's own folder was touched outside the target.
        EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), QStringList{u"content.zip"_s});
    }
}

TEST_F(SandboxClientTest, DocumentFieldsKeepNothingNullAndValuesApart)
{
    QJsonArray docs = sandbox.json.value(u"documents"_s).toArray();
    QJsonObject internal = docs.at(0).toObject();
    internal[u"id"_s] = testsupport::SandboxFixture::documentId(7);
    internal[u"direction"_s] = u"Internal"_s;
    // The counteragent is an explicit JSON null, and the direction is Internal.
    internal[u"counteragent"_s] = QJsonValue::Null;
    internal[u"fromDepartment"_s] = u"dep-1"_s;
    internal[u"packageId"_s] = u"pkg-1"_s;
    internal[u"metadata"_s] = QJsonArray{QJsonObject{{u"key"_s, u"Сумма"_s}, {u"value"_s, u"1 000,00"_s}}};
    internal[u"powersOfAttorney"_s] =
        QJsonArray{QJsonObject{{u"registrationNumber"_s, u"R-1"_s}, {u"issuerInn"_s, u"7701234567"_s}}};
    docs.append(internal);
    // The sibling shares the package id "pkg-1", so the package holds both documents.
    QJsonObject sibling = internal;
    sibling[u"id"_s] = testsupport::SandboxFixture::documentId(8);
    docs.append(sibling);
    sandbox.json[u"documents"_s] = docs;
    sandbox.write();

    const auto task = organization()->GetDocumentsTask();
    task->setCategory(u"Any.Internal"_s);
    const auto list = task->GetDocuments();
    ASSERT_EQ(list->Count(), 2);
    const auto doc = list->itemAs<DiadocDocument>(0);
    // The whole id is returned with its full 72-character length.
    EXPECT_EQ(doc->DocumentId().size(), 72);
    // A JSON null gives a null value, while a field absent from the data such as Department gives
    // nothing; the two are kept apart.
    EXPECT_TRUE(doc->Counteragent().isNull());
    EXPECT_TRUE(doc->Department().isNothing());
    // fromDepartment is set in the data, so it resolves to an object.
    EXPECT_TRUE(doc->FromDepartment().holdsObject());
    EXPECT_TRUE(doc->ToDepartment().isNothing());
    EXPECT_TRUE(doc->DocumentDate().isDate());
    EXPECT_EQ(doc->DocflowStatus()->PrimaryStatus()->Text(), u"Документооборот завершен"_s);
    EXPECT_EQ(doc->Metadata()->Count(), 1);
    EXPECT_EQ(doc->GetDocumentPackage()->Documents()->Count(), 2);
    // A power of attorney with no status in the data reports nothing for it.
    EXPECT_TRUE(doc->GetPowersOfAttorney()->itemAs<DiadocAttachedPowerOfAttorney>(0)->Status().isNothing());

    const auto first = organization()->GetDocumentsTask();
    first->setCategory(u"Nonformalized.Outbound"_s);
    const auto outbound = first->GetDocuments()->itemAs<DiadocDocument>(0);
    // With no document date in the data, the outbound document returns empty text rather than a
    // date.
    EXPECT_TRUE(outbound->DocumentDate().isText());
    EXPECT_TRUE(outbound->DocumentDate().toText().isEmpty());
    // Absent metadata and package documents come back as null objects, not empty lists.
    EXPECT_FALSE(outbound->Metadata());
    EXPECT_FALSE(outbound->GetDocumentPackage()->Documents());
    EXPECT_TRUE(outbound->Counteragent().holdsObject());
}

} // namespace

// A save that meets a full disk fails with the text the program's own file layer gives for one,
// and leaves neither a partial file nor an empty archive; a file of an earlier save stays whole.
TEST_F(SandboxClientTest, AFullDiskFailsTheSaveWithDiskFullAndLeavesNoPartialFile)
{
    const auto task = organization()->GetDocumentsTask();
    task->setCategory(u"Invoice.Inbound"_s);
    const auto doc = task->GetDocuments()->itemAs<DiadocDocument>(0);
    QTemporaryDir out;
    const QString disk = out.filePath(u"disk"_s);
    // onSmallDisk runs the lambda on a 256 KiB disk mounted at disk and returns its code; it
    // returns nothing when no such disk can be mounted. Codes 10 to 15 name the step that failed,
    // and 0 means every check passed.
    const auto answer = testsupport::onSmallDisk(disk, 256 * 1024, [&]() -> int {
        const QString folder = disk + u"/doc"_s;
        QDir().mkpath(folder);
        // An earlier file under the same name the save writes, which must survive the failed save.
        QFile earlier(folder + u"/Счёт.pdf"_s);
        if (!earlier.open(QIODevice::WriteOnly) || earlier.write("earlier") != 7)
            return 10;
        earlier.close();
        // Fills the disk; the "filler" file it leaves is the only entry expected once the zip save
        // has failed.
        if (!testsupport::fillDisk(disk))
            return 11;
        // The folder save meets a full disk and must fail with the text "Disk full".
        const auto folderSave = doc->SaveAllContentAsync(folder, true);
        while (!folderSave->IsCompleted()) {
        }
        if (const QString error = errorOf([&] { folderSave->Result(); }); error != u"Disk full"_s) {
            std::fprintf(stderr, "folder mode: %s\n", error.toUtf8().constData());
            return 12;
        }
        // Hidden files are listed too, so a temporary file left by the save would count against
        // it.
        const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        if (left != QStringList{u"Счёт.pdf"_s} || !earlier.open(QIODevice::ReadOnly)
            || earlier.readAll() != "earlier") {
            std::fprintf(stderr, "folder mode left: %s\n", left.join(u", "_s).toUtf8().constData());
            return 13;
        }
        // The zip save must also fail with "Disk full" and leave no archive, not even an empty
        // one.
        const auto zipSave = doc->SaveAllContentZipAsync(disk + u"/content.zip"_s);
        while (!zipSave->IsCompleted()) {
        }
        if (const QString error = errorOf([&] { zipSave->Result(); }); error != u"Disk full"_s) {
            std::fprintf(stderr, "zip mode: %s\n", error.toUtf8().constData());
            return 14;
        }
        return QDir(disk).entryList(QDir::Files | QDir::Hidden) == QStringList{u"filler"_s} ? 0 : 15;
    });
    if (!answer)
        GTEST_SKIP() << "this machine lets no test mount a small disk";
    EXPECT_EQ(*answer, 0);
}
