/*
 * Tests the engine piece by piece against the sandbox service: a new engine, preparation, feeding
 * list requests, ignore reasons, the start permission, stopping, collecting documents into
 * folders, bad unloads and protocol progress. Helpers at the top build dates, fault rules and
 * listeners. The fixture's trace callbacks answer with a cancel flag to stop a run. prepare gives
 * the engine new queues and clears its stop flag, and it takes the options snapshot used until the
 * next preparation.
 */
#include <QFileInfo>
#include <QSet>

#include "FetchlingFixture.h"
#include "base/TextCodec.h"
#include "core/BeneathFolder.h"
#include "diadoc/AsyncContentsListener.h"
#include "diadoc/AsyncTasksListener.h"
#include "platform/diadoc/SandboxData.h"
#include "platform/diadoc/SandboxDocument.h"

using namespace fetchlingtest;
using platform::diadoc::FaultEffect;
using platform::diadoc::FaultRule;
using platform::diadoc::Variant;

namespace {

// Node key of the sample organisation, used by every test that feeds requests.
const QString kNode = FetchlingFixture::nodeKey(u"7701234567"_s, u"770101001"_s);
// Reasons exactly as the engine writes them. kNotFinished ends in CRLF because the document flow's
// own text follows it.
const QString kDeleted = u"Удалённый документ"_s;
const QString kRevoked = u"Аннулирован"_s;
const QString kRejected = u"Отказано в ответной подписи"_s;
const QString kExcluded = u"Название документа подпадает под исключения, указанные в настройке"_s;
const QString kNotFinished = u"Документооборот не завершен\r\n"_s;

Variant at(QDate day)
{
    // Wraps midnight of the given day in the service's Variant type, the form the request methods
    // take for their date bounds.
    return Variant(QDateTime(day, QTime(0, 0)));
}

FaultRule fault(const QString& operation, FaultEffect effect, const QString& document = {})
{
    // Builds a fault rule for one service operation. The document stays empty unless one is given.
    // The text imitates a server error answer.
    FaultRule rule;
    rule.operation = operation;
    rule.effect = effect;
    rule.document = document;
    rule.text = u"##100[Ошибка сервера Диадок]code:500, HTTP error: Internal Server Error"_s;
    return rule;
}

// Every request added to the run's request queue, in order.
class AddedRequests final : public diadoc::AsyncTasksListener
{
public:
    // Copies each added record in arrival order, so the test can check the requests' classes and
    // order.
    void OnAddedInMainQueue(const Record& rec) override { added.append(rec); }
    QList<Record> added;
};

using FetchlingTest = FetchlingFixture;

// ---- Construction and preparation -------------------------------------------------------------

TEST_F(FetchlingTest, ANewEngineHoldsEmptyQueuesAndNoFolder)
{
    // A fresh engine has empty queues, no folder and no stop, and constructing it raises no trace
    // event.
    auto& fetchling = makeEngine();
    EXPECT_EQ(fetchling.AsyncTasks().Count(), 0);
    EXPECT_EQ(fetchling.AsyncDocs().Count(), 0);
    EXPECT_EQ(fetchling.Path(), QString());
    EXPECT_FALSE(fetchling.isStopped());
    EXPECT_TRUE(trace.events.isEmpty()) << "nobody hears the construction";
    EXPECT_TRUE(fetchling.versionText().startsWith(u"Версия "_s));
    EXPECT_TRUE(fetchling.versionText().contains(u" (+DiadocAPI v. "_s));
}

// A first run fills the queues and sets Path to out, so the reset that follows can be seen.
TEST_F(FetchlingTest, APreparationMakesNewQueuesAndItsCancelAnswersAreNotRead)
{
    addDocument(u"d1"_s);
    signIn();
    auto& fetchling = makeEngine();
    prepare({});
    run(kNode);
    ASSERT_GT(fetchling.AsyncTasks().Count(), 0);
    ASSERT_EQ(fetchling.AsyncDocs().Count(4), 1);
    EXPECT_EQ(fetchling.Path(), out);

    trace.events.clear();
    trace.onChangedTasks = [](diadoc::AsyncTasks&, bool& rCancel) { rCancel = true; };
    trace.onChangedDocs = [](diadoc::AsyncContents&, bool& rCancel) { rCancel = true; };
    // prepare reports ChangedTasks then ChangedDocs but ignores their cancel answers. It empties
    // both queues and keeps the folder.
    prepare({});
    EXPECT_EQ(trace.events, (QStringList{u"ChangedTasks"_s, u"ChangedDocs"_s}));
    EXPECT_FALSE(fetchling.isStopped());
    EXPECT_EQ(fetchling.AsyncTasks().Count(), 0);
    EXPECT_EQ(fetchling.AsyncDocs().Count(), 0);
    EXPECT_EQ(fetchling.Path(), out) << "the folder survives a preparation";

    // The same answers given later stop the run.
    run(kNode);
    // Given at run time, the same cancel answers stop the run before any document reaches state 4.
    EXPECT_TRUE(fetchling.isStopped());
    EXPECT_EQ(fetchling.AsyncDocs().Count(4), 0);
}

TEST_F(FetchlingTest, TheStopFlagLastsUntilTheNextPreparation)
{
    addDocument(u"d1"_s);
    signIn();
    auto& fetchling = makeEngine();
    prepare({});
    trace.onChangedTasks = [](diadoc::AsyncTasks&, bool& rCancel) { rCancel = true; };
    // Cancelling on the first queue change stops the feed after its first request, so the later
    // classes are never added.
    fetchling.MainДобавлениеЗапросовВОчередь(kNode, {}, out, 0, at(QDate(2024, 1, 1)), at(QDate(2024, 12, 31)));
    ASSERT_TRUE(fetchling.isStopped());
    const int requests = fetchling.AsyncTasks().Count();
    EXPECT_EQ(requests, 1) << "no class is added after the stop";

    trace.onChangedTasks = nullptr;
    // With the callback cleared, a second feed still adds nothing and processing hands out
    // nothing. Only prepare clears the stop.
    fetchling.MainДобавлениеЗапросовВОчередь(kNode, {}, out, 0, at(QDate(2024, 1, 1)), at(QDate(2024, 12, 31)));
    EXPECT_EQ(fetchling.AsyncTasks().Count(), requests) << "a False answer does not resume the run";
    EXPECT_EQ(fetchling.ОбработкаВыгруженныхДокументов(), 0);

    prepare({});
    EXPECT_FALSE(fetchling.isStopped());
}

TEST_F(FetchlingTest, ASnapshotOfTheOptionsIsTakenAtPreparation)
{
    // Grouping into packages too is read once, not for every document of a package.
    addDocument(u"d1"_s, {{u"title"_s, u"Акт сверки"_s}, {u"packageId"_s, u"pack-0001"_s}});
    addDocument(u"d2"_s, {{u"title"_s, u"Счёт"_s}, {u"packageId"_s, u"pack-0001"_s}});
    signIn();
    auto& fetchling = makeEngine();
    prepare({});
    // These options are changed after prepare. The run still uses the earlier snapshot: nothing is
    // excluded, the folder keeps its full title and no package folder appears.
    options.Set_DocNamesExclude({{false, u"акт"_s, u"Все"_s}});
    options.Set_ExcludeNegligible(0);
    options.Set_MaxFolderNameLength(3);
    options.Set_GroupIntoPackages(1);
    run(kNode);
    ASSERT_EQ(unloadedIds(), (QStringList{u"d1"_s, u"d2"_s}));
    EXPECT_EQ(fetchling.AsyncDocs().UnloadedList().Item(1)->Path, out + u"Ромашка/2024/Лютик/Акт сверки ~d1"_s);
}

// ---- Feeding list requests --------------------------------------------------------------------

TEST_F(FetchlingTest, ANodeKeyGivesTheOrganisationAndTheDepartment)
{
    signIn();
    auto& fetchling = makeEngine();
    prepare({});
    AddedRequests probe;
    fetchling.AsyncTasks().attach(&probe);
    // A plain node key without the internal flag gives an Inbound and then an Outbound request,
    // each for the whole node and each with Top100 set.
    fetchling.MainДобавлениеЗапросовВОчередь(kNode, u"ООО «Ромашка»"_s, out, 0, at(QDate(2024, 1, 1)),
                                             at(QDate(2024, 1, 31)));
    auto requests = probe.added;
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0]->CategoryClass, u"Inbound"_s);
    EXPECT_EQ(requests[1]->CategoryClass, u"Outbound"_s);
    for (const auto& rec : requests) {
        EXPECT_EQ(rec->KeyОрганизацииВКоллекции, kNode);
        EXPECT_EQ(rec->DepartmentId, QString());
        EXPECT_TRUE(rec->Top100);
    }

    // The internal flag adds a third, Internal request. After the bar, the key's leading dep is
    // dropped, leaving dep-1 as the department id. The node key keeps only the part before the
    // bar.
    prepare({.internal = true});
    AddedRequests second;
    fetchling.AsyncTasks().attach(&second);
    fetchling.MainДобавлениеЗапросовВОчередь(kNode + u"|depdep-1"_s, u"Филиал"_s, QString(), 0, at(QDate(2024, 1, 1)),
                                             at(QDate(2024, 1, 31)));
    requests = second.added;
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests[2]->CategoryClass, u"Internal"_s);
    for (const auto& rec : requests) {
        EXPECT_EQ(rec->KeyОрганизацииВКоллекции, kNode);
        EXPECT_EQ(rec->DepartmentId, u"dep-1"_s);
        EXPECT_EQ(rec->DepartmentName, u"Филиал"_s);
    }
    // An empty folder argument leaves the run's earlier folder in place.
    EXPECT_EQ(fetchling.Path(), out) << "an empty folder keeps the run's folder";
}

// ---- Filters ----------------------------------------------------------------------------------

struct FilterCase
{
    // A label for the trace, the flags for prepare, and each id's expected reason. An empty reason
    // means the document is unloaded.
    const char* name;
    FetchlingFixture::Flags flags;
    QHash<QString, QString> expected; // document id -> reason; empty: queued and unloaded
};

TEST_F(FetchlingTest, TheFirstRuleThatAppliesGivesTheReason)
{
    addDocument(u"plain"_s);
    // A document both deleted and revoked is listed under whichever rule rejects it first. Where
    // deleted documents are allowed, the revoked rule takes over.
    addDocument(u"del-rev"_s, {{u"deleted"_s, true}, {u"revocationStatus"_s, u"RevocationAccepted"_s}});
    addDocument(u"rev"_s, {{u"revocationStatus"_s, u"RevocationAccepted"_s}});
    addDocument(u"rejected"_s, {{u"status"_s, u"InboundRecipientSignatureRequestRejected"_s}});
    // A status that only begins with the rejected status is not treated as rejected.
    addDocument(u"prefix"_s, {{u"status"_s, u"SignatureRequestRejectedButGoesOn"_s}});
    addDocument(u"unfinished"_s, {{u"docflow"_s, QJsonObject{{u"severity"_s, u"Info"_s}, {u"text"_s, u"Ждём"_s}}}});
    addDocument(u"excluded"_s, {{u"title"_s, u"Акт сверки 5"_s}});
    signIn();
    options.Set_DocNamesExclude({{false, u"акт сверки"_s, u"Все"_s}});
    makeEngine();

    const QList<FilterCase> cases{
        {"every flag off",
         {},
         {{u"plain"_s, {}},
          {u"del-rev"_s, kDeleted},
          {u"rev"_s, kRevoked},
          {u"rejected"_s, kRejected},
          {u"prefix"_s, {}},
          {u"unfinished"_s, {}},
          {u"excluded"_s, kExcluded}}},
        {"only finished",
         {.onlyFinished = true},
         {{u"plain"_s, {}},
          {u"del-rev"_s, kDeleted},
          {u"rev"_s, kRevoked},
          {u"rejected"_s, kNotFinished + u"Документооборот завершен"_s},
          {u"prefix"_s, {}},
          {u"unfinished"_s, kNotFinished + u"Ждём"_s},
          {u"excluded"_s, kExcluded}}},
        {"deleted allowed",
         {.deleted = true},
         {{u"plain"_s, {}},
          {u"del-rev"_s, kRevoked},
          {u"rev"_s, kRevoked},
          {u"rejected"_s, kRejected},
          {u"prefix"_s, {}},
          {u"unfinished"_s, {}},
          {u"excluded"_s, kExcluded}}},
        {"everything allowed",
         {.deleted = true, .revoked = true, .signatureRejected = true},
         {{u"plain"_s, {}},
          {u"del-rev"_s, {}},
          {u"rev"_s, {}},
          {u"rejected"_s, {}},
          {u"prefix"_s, {}},
          {u"unfinished"_s, {}},
          {u"excluded"_s, kExcluded}}},
    };
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.name);
        prepare(c.flags);
        run(kNode);
        const auto reasons = ignoredReasons();
        const QStringList unloaded = unloadedIds();
        // Reasons and unloaded ids together must cover every seeded document, so none is silently
        // dropped.
        EXPECT_EQ(reasons.size() + unloaded.size(), c.expected.size()) << "nothing is dropped";
        for (auto it = c.expected.cbegin(); it != c.expected.cend(); ++it) {
            SCOPED_TRACE(it.key().toStdString());
            if (it.value().isEmpty())
                EXPECT_TRUE(unloaded.contains(it.key()));
            else
                EXPECT_EQ(reasons.value(it.key()), it.value());
        }
    }
}

TEST_F(FetchlingTest, ExclusionRowsApplyToTheirFolderWordOnly)
{
    addDocument(u"in-contract"_s, {{u"title"_s, u"ДОГОВОР поставки"_s}});
    addDocument(u"out-contract"_s, {{u"title"_s, u"Договор поставки"_s}, {u"direction"_s, u"Outbound"_s}});
    addDocument(u"out-act"_s, {{u"title"_s, u" Акт к договору "_s}, {u"direction"_s, u"Outbound"_s}});
    addDocument(u"out-waybill"_s, {{u"title"_s, u"Договор и накладная"_s}, {u"direction"_s, u"Outbound"_s}});
    addDocument(u"internal"_s, {{u"title"_s, u"Внутренний приказ"_s}, {u"direction"_s, u"Internal"_s}});
    addDocument(u"other-word"_s, {{u"title"_s, u"Прочее"_s}});
    signIn();
    // Each row applies only to the direction its folder word names. Matching ignores case and
    // finds the word anywhere in the title. The last row's word names no direction, so that title
    // is not excluded.
    options.Set_DocNamesExclude({{false, u"договор"_s, u"Входящие"_s},
                                 {false, u"акт"_s, u"Исходящие"_s},
                                 {false, u"накладная"_s, u"Все"_s},
                                 {false, u"приказ"_s, u"Внутренние"_s},
                                 {false, u"прочее"_s, u"Папка"_s}});
    makeEngine();
    prepare({.internal = true});
    run(kNode);
    const auto reasons = ignoredReasons();
    EXPECT_EQ(reasons.value(u"in-contract"_s), kExcluded);
    EXPECT_EQ(reasons.value(u"out-act"_s), kExcluded);
    EXPECT_EQ(reasons.value(u"out-waybill"_s), kExcluded);
    EXPECT_EQ(reasons.value(u"internal"_s), kExcluded);
    const QStringList unloaded = unloadedIds();
    EXPECT_TRUE(unloaded.contains(u"out-contract"_s));
    EXPECT_TRUE(unloaded.contains(u"other-word"_s));
    // Exactly four documents are excluded. The outbound contract is spared because its row is for
    // inbound documents only.
    EXPECT_EQ(reasons.size(), 4);
}

// ---- Permission and stopping ------------------------------------------------------------------

// Records the permission the queue ends with.
class AllowProbe final : public diadoc::AsyncTasksListener
{
public:
    // Every listener answer is recorded; the last one is the queue's final permission.
    void OnAllowNextTaskStart(bool& rAllow) override { answers.append(rAllow); }
    QList<bool> answers;
};

TEST_F(FetchlingTest, ANewRequestStartsOnlyWhileFewerThanTheLimitWaitOrRun)
{
    for (int i = 0; i < 200; ++i)
        addDocument(u"w%1"_s.arg(i));
    signIn();
    // Content saving never finishes, so every queued document stays waiting or running.
    service->addFault(fault(u"SaveAllContentAsync"_s, FaultEffect::Never));
    auto& fetchling = makeEngine();
    prepare({});
    AllowProbe probe;
    fetchling.AsyncTasks().attach(&probe);
    diadoc::AsyncTskRecord task;
    task.KeyОрганизацииВКоллекции = kNode;
    const auto& data = service->data().documents;
    // Documents are queued directly into AsyncDocs, with no list request, so the count of waiting
    // or running ones can be set exactly.
    const auto queue = [&](int n) {
        fetchling.AsyncDocs().AddNewDocInQueue(
            task, std::make_shared<platform::diadoc::SandboxDocument>(service, &data.at(n)), out + u"w"_s, false,
            false);
    };
    for (int i = 0; i < 199; ++i)
        queue(i);
    ASSERT_EQ(fetchling.AsyncDocs().Count(1) + fetchling.AsyncDocs().Count(3), 199);
    // With 199 documents pending, a new list request must be allowed. With the 200th added, the
    // next one must be refused.
    fetchling.AsyncTasks().ДобавлениеЗапросовВОчередьByDates(kNode, {}, {}, u"Any"_s, u"Inbound"_s, {}, 0,
                                                             at(QDate(2024, 1, 1)), at(QDate(2024, 1, 2)), true, false);
    ASSERT_FALSE(probe.answers.isEmpty());
    EXPECT_TRUE(probe.answers.last()) << "199 waiting or running";

    queue(199);
    probe.answers.clear();
    fetchling.AsyncTasks().ДобавлениеЗапросовВОчередьByDates(kNode, {}, {}, u"Any"_s, u"Outbound"_s, {}, 0,
                                                             at(QDate(2024, 1, 1)), at(QDate(2024, 1, 2)), true, false);
    ASSERT_FALSE(probe.answers.isEmpty());
    EXPECT_FALSE(probe.answers.last()) << "200 waiting or running";
    fetchling.AsyncTasks().detach(&probe);
}

TEST_F(FetchlingTest, AStopInTheMiddleOfAListEndsTheWalkAfterTheCurrentDocument)
{
    for (int i = 1; i <= 6; ++i)
        addDocument(u"s%1"_s.arg(i));
    signIn();
    auto& fetchling = makeEngine();
    prepare({});
    // Cancelling once three documents are held stops the list walk after the third. The rest are
    // neither queued nor ignored, and queueing for load afterwards returns 0.
    trace.onChangedDocs = [](diadoc::AsyncContents& docs, bool& rCancel) {
        if (docs.Count() >= 3)
            rCancel = true;
    };
    run(kNode);
    EXPECT_TRUE(fetchling.isStopped());
    EXPECT_EQ(fetchling.AsyncDocs().Count(), 3) << "the rest is neither queued nor ignored";
    EXPECT_EQ(fetchling.ПостановкаДокументовВОчередьНаЗагрузку(), 0);
}

TEST_F(FetchlingTest, AWaitAnswerEndsTheCollectingAfterItsCurrentDocument)
{
    for (int i = 1; i <= 4; ++i)
        addDocument(u"c%1"_s.arg(i));
    // Eight polls make each content save wait several times, which gives onWait a chance to cancel
    // in mid-collection.
    json[u"contentAsync"_s] = QJsonObject{{u"polls"_s, 8}};
    signIn();
    options.Set_DocsLimit(1);
    auto& fetchling = makeEngine();
    prepare({});
    fetchling.MainДобавлениеЗапросовВОчередь(kNode, {}, out, 0, at(QDate(2024, 1, 1)), at(QDate(2024, 12, 31)));
    fetchling.ПостановкаДокументовВОчередьНаЗагрузку();
    ASSERT_FALSE(fetchling.isStopped());
    // Once one document is in state 4, the wait is cancelled. Processing returns what it handed
    // out before stopping, and fewer than all four documents reach state 4.
    trace.onWait = [&fetchling](bool& rCancel) {
        if (fetchling.AsyncDocs().Count(4) >= 1)
            rCancel = true;
    };
    const int handedOut = fetchling.ОбработкаВыгруженныхДокументов();
    EXPECT_TRUE(fetchling.isStopped());
    EXPECT_GE(handedOut, 1);
    EXPECT_LT(fetchling.AsyncDocs().Count(4), 4);
}

// ---- Collecting ------------------------------------------------------------------------------

// Puts a folder where the metadata file of one document would go.
class BlockMetadata final : public diadoc::AsyncContentsListener
{
public:
    // Holds the id of the one document whose metadata file is to be blocked.
    explicit BlockMetadata(QString id)
        : m_id(std::move(id))
    {
    }
    // A folder created at the metadata file's path when the document joins the unloading list
    // makes writing that file fail.
    void OnAddedInUnloadingList(const Record& rec) override
    {
        if (rec->DocumentId == m_id)
            QDir().mkpath(rec->Path + u"/DCInfo.n7l"_s);
    }

private:
    QString m_id;
};

TEST_F(FetchlingTest, AMetadataFailureRefusesTheDocumentWithItsText)
{
    addDocument(u"good"_s);
    addDocument(u"blocked"_s);
    signIn();
    auto& fetchling = makeEngine();
    prepare({});
    BlockMetadata block(u"blocked"_s);
    fetchling.AsyncDocs().attach(&block);
    run(kNode);
    // Only the blocked document is refused, with a non-empty reason. The other document gets its
    // metadata file.
    EXPECT_EQ(unloadedIds(), QStringList{u"good"_s});
    const auto reasons = ignoredReasons();
    ASSERT_TRUE(reasons.contains(u"blocked"_s));
    EXPECT_FALSE(reasons.value(u"blocked"_s).isEmpty());
    const auto& good = *fetchling.AsyncDocs().UnloadedList().Item(1);
    EXPECT_TRUE(QFile::exists(good.Path + u"/DCInfo.n7l"_s));
    // Both unloaded and ignored records have released their document object once finished.
    EXPECT_FALSE(good.DiadocDocument) << "the document object is let go once finished";
    for (const auto& rec : fetchling.AsyncDocs().IgnoredList())
        EXPECT_FALSE(rec->DiadocDocument);
    fetchling.AsyncDocs().detach(&block);
}

// A file (or anything else that is no folder) standing at a level of a document's folder path: the
// document is not unloaded, and its reason names the level and what stands there, in the protocol
// page too, where it used to say only "Path not found". The other documents go on. Whether the levels
// are walked from the unload folder held by the run or from the root, the reason is the same.
TEST_F(FetchlingTest, AFileWhereAFolderShouldBeIsNamedAsTheReason)
{
    addDocument(u"blocked"_s);
    addDocument(u"free"_s, {{u"counteragent"_s, QJsonObject{{u"inn"_s, u"5001000003"_s}, {u"name"_s, u"Василёк"_s}}}});
    signIn();
    // A plain file stands where the third folder level of the blocked document's path would go.
    // The other document has another counterparty, so its path avoids that level.
    const QString level = QDir::cleanPath(out) + u"/Ромашка/2024/Лютик"_s;
    ASSERT_TRUE(QDir().mkpath(QDir::cleanPath(out) + u"/Ромашка/2024"_s));
    QFile file(level);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("someone's notes");
    file.close();
    const QString reason = u"На месте папки \""_s + level + u"\" стоит файл, папка не создана: документ не выгружен."_s;

    for (const bool held : {true, false}) {
        SCOPED_TRACE(held ? "the unload folder held" : "from the root");
        auto& fetchling = makeEngine();
        if (held)
            fetchling.holdUnloadFolder(std::make_shared<const core::BeneathFolder>(out));
        prepare({});
        run(kNode);
        EXPECT_EQ(unloadedIds(), QStringList{u"free"_s});
        EXPECT_EQ(ignoredReasons().value(u"blocked"_s), reason);
        const QString html = out + (held ? u"held.htm"_s : u"root.htm"_s);
        ASSERT_TRUE(fetchling.WriteProtocolHtml(html, {}));
        QFile protocol(html);
        ASSERT_TRUE(protocol.open(QIODevice::ReadOnly));
        QString escaped = reason;
        // The HTML page writes the reason's quotes as &quot;, so the expected text is escaped the
        // same way before the search.
        escaped.replace(u'"', u"&quot;"_s);
        EXPECT_TRUE(core::TextCodec::fromCp1251(protocol.readAll()).contains(escaped));
        EXPECT_TRUE(QFileInfo(level).isFile()) << "what stands there stays";
    }
}

TEST_F(FetchlingTest, EveryBadUnloadCountsOneMoreAndItsAnswerStopsTheRun)
{
    addDocument(u"b1"_s);
    addDocument(u"b2"_s);
    signIn();
    // Both the folder and the zip saving fail, so every document's unload goes bad.
    service->addFault(fault(u"SaveAllContentAsync"_s, FaultEffect::Error));
    service->addFault(fault(u"SaveAllContentZipAsync"_s, FaultEffect::Error));
    auto& fetchling = makeEngine();
    prepare({});
    QList<int> counts;
    trace.onBad = [&counts](int counter, bool&) { counts.append(counter); };
    run(kNode);
    ASSERT_GE(counts.size(), 2);
    // The counter passed to onBad grows by one for each bad unload, starting at 1. One folder
    // removal is counted per bad unload, and a false answer lets the run go on.
    for (int i = 0; i < counts.size(); ++i)
        EXPECT_EQ(counts[i], i + 1);
    EXPECT_EQ(fetchling.folderRemovalCount(), counts.size());
    EXPECT_FALSE(fetchling.isStopped());

    prepare({});
    // prepare resets the removal count. Cancelling on the first bad unload stops the run with a
    // single report.
    EXPECT_EQ(fetchling.folderRemovalCount(), 0);
    counts.clear();
    trace.onBad = [&counts](int counter, bool& rCancel) {
        counts.append(counter);
        rCancel = true;
    };
    run(kNode);
    EXPECT_EQ(counts, QList<int>{1});
    EXPECT_TRUE(fetchling.isStopped());
}

// ---- Protocol progress ------------------------------------------------------------------------

class ProtocolTrace final : public engine::FetchlingListener
{
public:
    // Only these events are overridden, and the HTML step listener cancels at step 2. The test
    // checks that the cancel comes back through the writer's flag.
    void OnBeginHtmlProtocol() override { events.append(u"BeginHtml"_s); }
    void StepChangeHtmlProtocol(int count, int step, bool& rCancel) override
    {
        events.append(u"Html %1/%2"_s.arg(step).arg(count));
        rCancel = step == 2;
    }
    void OnEndHtmlProtocol() override { events.append(u"EndHtml"_s); }
    void OnBeginCsvProtocol() override { events.append(u"BeginCsv"_s); }
    void OnEndExcelProtocol() override { events.append(u"EndExcel"_s); }
    QStringList events;
};

TEST_F(FetchlingTest, AProtocolWritersProgressBecomesTheEnginesEvents)
{
    auto& fetchling = makeEngine();
    ProtocolTrace protocol;
    fetchling.attach(&protocol);
    // protocolProgress gives the progress object of one protocol kind. Its calls come back as the
    // listener's matching events, in the order they were made.
    auto& html = fetchling.protocolProgress(engine::Fetchling::ProtocolKind::Html);
    html.OnBegin();
    bool cancel = false;
    html.StepChange(3, 1, cancel);
    EXPECT_FALSE(cancel);
    html.StepChange(3, 2, cancel);
    EXPECT_TRUE(cancel);
    html.OnEnd();
    fetchling.protocolProgress(engine::Fetchling::ProtocolKind::Csv).OnBegin();
    fetchling.protocolProgress(engine::Fetchling::ProtocolKind::Excel).OnEnd();
    EXPECT_EQ(protocol.events,
              (QStringList{u"BeginHtml"_s, u"Html 1/3"_s, u"Html 2/3"_s, u"EndHtml"_s, u"BeginCsv"_s, u"EndExcel"_s}));
    fetchling.detach(&protocol);
}

} // namespace
