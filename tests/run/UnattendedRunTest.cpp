/*
 * Drives whole unattended runs from the shared RunFixture against a sandbox service and checks
 * what they leave: outcome counters, protocol files, summary rows, the kept end date, exit codes
 * and where files land. Each test sets options, clock and fault rules on the fixture, then calls
 * makeRun() and run(). Options, service() faults, the clock and ui.boxes all outlive a single run.
 * Many tests first make a clean pass to pick real document ids, empty out() and put the faults on
 * those ids. A derived fixture runs a generated sandbox, and a parameterised one repeats the fault
 * test in folder and ZIP mode.
 */
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <gtest/gtest.h>

#include "RunFixture.h"
#include "diadoc/AsyncTasks.h"
#include "diadoc/AsyncTskRecord.h"
#include "diadoc/OperationTimeOut.h"
#include "run/DateRules.h"

using namespace Qt::StringLiterals;
using platform::diadoc::FaultEffect;
using platform::diadoc::FaultRule;
using testsupport::kProtocolPrefix;
using testsupport::kSample;

namespace {

using UnattendedRunTest = testsupport::RunFixture;

// Runs the fixture's default sample with no faults and checks the counters against each other:
// found must match what the ticked nodes hold, and unloaded plus ignored must cover found with
// nothing left.
TEST_F(UnattendedRunTest, TheSampleEndsUnloadedOrIgnoredWithEveryChosenProtocol)
{
    auto run = makeRun();
    const auto result = run->run();

    EXPECT_FALSE(result.stopped);
    EXPECT_EQ(result.endText, u"Выгрузка документов завершена."_s);
    EXPECT_EQ(result.unloadFolder, out());
    EXPECT_EQ(result.ticked, 5) << "two paid organisations and three departments; the unpaid one stays unticked";
    EXPECT_EQ(result.found, documentsForTickedNodes(*run));
    EXPECT_EQ(result.left, 0);
    EXPECT_EQ(result.unloaded + result.ignored, result.found) << "nothing is dropped";
    EXPECT_GT(result.unloaded, 100);
    EXPECT_GT(result.ignored, 0);
    // Hands the run's fetchling records and the unload folder to the fixture's expectFiled check.
    expectFiled(run->fetchling(), out());

    // The order is fixed (HTML, Excel, CSV), and the reads below rely on index 0 being the HTML
    // protocol.
    ASSERT_EQ(result.protocols.size(), 3);
    EXPECT_TRUE(result.protocols.at(0).endsWith(u".htm"_s));
    EXPECT_TRUE(result.protocols.at(1).endsWith(u".xlsx"_s));
    EXPECT_TRUE(result.protocols.at(2).endsWith(u".csv"_s));
    for (const QString& file : result.protocols) {
        EXPECT_TRUE(file.startsWith(out() + kProtocolPrefix)) << file.toStdString();
        EXPECT_GT(QFileInfo(file).size(), 0) << file.toStdString();
    }
    QFile html(result.protocols.at(0));
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    // The HTML protocol is stored in CP1251, so it must be decoded with the core codec before any
    // Cyrillic text can match.
    const QString page = core::TextCodec::fromCp1251(html.readAll());
    EXPECT_TRUE(page.contains(u"Количество успешно выгруженных документов:"_s));
    // Either the literal guillemets or their HTML entities are accepted; in the entity form only
    // the organisation part up to the backslash is checked.
    EXPECT_TRUE(page.contains(u"ООО «Ромашка» (7701234567/770101001)\\Филиал «Север»"_s)
                || page.contains(u"ООО &laquo;Ромашка&raquo; (7701234567/770101001)\\"_s))
        << "the ticked department is listed with its full path";
    // ui.boxes collects the message boxes the run showed, so an empty list means it showed none.
    EXPECT_TRUE(ui.boxes.empty()) << "a saved Excel protocol ends an unattended run without a message";
}

TEST_F(UnattendedRunTest, TheSummaryRowsFollowTheRunsChoicesAndCounts)
{
    // Asking for more than finished documents is what makes the rejected-signature row appear; the
    // second setting unticks the Vasilek organisation.
    options.Set_Finished(0);
    options.Set_OrgChecked(u"org5003012345/500301001"_s, 0);
    auto run = makeRun();
    const auto result = run->run();

    // The same rows are built for two formats, and they are compared row by row further down, so
    // both lists must have the same length and order.
    const auto html = run->summaryRows(u"html"_s);
    const auto xls = run->summaryRows(u"xls"_s);
    QStringList captions;
    for (const auto& row : html)
        captions.append(row.caption);
    // Row 2 holds the period, taken from the fixture's default dates 01.01.2024 to 31.12.2024.
    EXPECT_EQ(html.at(2).value, u"с 01.01.2024 по 31.12.2024"_s);
    EXPECT_TRUE(captions.contains(u"Выгружать документы с отказом ответной подписи:"_s))
        << "the rejected-signature row shows when not only finished documents are asked for";
    EXPECT_TRUE(captions.contains(u"Выгрузка завершена:"_s));
    EXPECT_FALSE(captions.contains(u"Справочно: Счетчик неудачных попыток запросов списков документов:"_s));
    EXPECT_TRUE(captions.contains(u"    ООО «Ромашка» (7701234567/770101001)\\Филиал «Север»\\Склад г. Архангельск"_s));
    EXPECT_FALSE(captions.contains(u"    АО «Василёк» (5003012345/500301001)"_s)) << "an unticked organisation";
    // The node header must be fifth from the end, so exactly four captions follow it.
    EXPECT_EQ(captions.at(captions.size() - 5), u"Организации и подразделения, выбранные для выгрузки документов:"_s);
    ASSERT_EQ(html.size(), xls.size());
    // Row 0 is not compared. From row 1 on, each caption and value must be the same in both
    // formats, except the two count rows, where the xls form adds a reference to its sheet.
    for (qsizetype i = 1; i < html.size(); ++i) {
        if (html.at(i).caption == u"Количество успешно выгруженных документов:"_s) {
            EXPECT_EQ(html.at(i).value, QString::number(result.unloaded));
            EXPECT_EQ(xls.at(i).value, QString::number(result.unloaded) + u" (cм. лист \"Выгружены\")"_s);
        } else if (html.at(i).caption == u"Количество не выгруженных документов:"_s) {
            EXPECT_EQ(xls.at(i).value, QString::number(result.ignored) + u" (cм. лист \"Не выгружены\")"_s);
        } else {
            EXPECT_EQ(html.at(i).value, xls.at(i).value) << html.at(i).caption.toStdString();
        }
    }
}

TEST_F(UnattendedRunTest, ASecondRunOverTheSameTreeGivesTheSameTree)
{
    // Grouping into packages is switched on so the rerun is checked in that layout.
    options.Set_GroupIntoPackages(1);
    makeRun()->run();
    // tree() is the fixture's snapshot of the unload folder; its keys and values are compared
    // after the second run.
    const auto first = tree();
    ASSERT_GT(first.size(), 300);
    // Moves the fixture clock on by 60000 ms between the runs; the protocol count below expects
    // both runs' protocols side by side.
    clock.sleep(60000);
    makeRun()->run();
    const auto second = tree();
    // The second run over the filled folder must leave the same set of entries with the same
    // values, as tree() sees them.
    EXPECT_EQ(second.keys(), first.keys());
    for (auto it = first.cbegin(); it != first.cend(); ++it)
        EXPECT_EQ(second.value(it.key()), it.value()) << it.key().toStdString();
    int protocols = 0;
    // Only files directly in out() whose names start with the protocol prefix are counted.
    for (const QString& name : QDir(out()).entryList(QDir::Files))
        protocols += name.startsWith(kProtocolPrefix) ? 1 : 0;
    EXPECT_EQ(protocols, 6) << "each run adds its own three protocols";
}

TEST_F(UnattendedRunTest, ARunThatCannotStartRaisesItsReason)
{
    // name labels the case in the trace, change alters the freshly written options, and text is a
    // substring the error description must contain.
    struct Case
    {
        const char* name;
        std::function<void(core::mFetchlingOptions&)> change;
        QString text;
    } cases[] = {
        {"wrong password", [](auto& o) { o.Set_Password(u"не тот"_s); },
         u"Попытка авторизации с логином \"buh@romashka.ru\" завершилась с ошибкой \"Неверный логин или пароль\"."_s},
        {"no login", [](auto& o) { o.Set_Login(QString()); }, u"Вы не авторизованы в Диадок. Требуется авторизация."_s},
        {"no folder", [](auto& o) { o.Set_Path(QString()); }, u"Выберите папку для сохранения файлов Диадок."_s},
        {"system folder", [](auto& o) { o.Set_Path(u"/var/lib/n7-fetchling-out"_s); },
         u"В системные папки выгрузка запрещена.\r\nУкажите другую папку для выгрузки."_s},
        {"home folder", [this](auto& o) { o.Set_Path(dir.filePath(u"users/me/out"_s)); },
         u"\" крайне не рекомендуется.\r\nЖелательно выбрать папки вне специальных папок Windows."_s},
        {"folder that cannot be made",
         [this](auto& o) {
             // A plain file is made where the folder's parent should be, so a folder below it
             // cannot be created.
             QFile plain(dir.filePath(u"plain"_s));
             EXPECT_TRUE(plain.open(QIODevice::WriteOnly));
             o.Set_Path(plain.fileName() + u"/out"_s);
         },
         u"\" для сохранения файлов Диадок."_s},
        // A stored start that is no date is today's, after the stored end.
        {"bad period", [](auto& o) { o.Set_FromDate(u"31.02.2024"_s); },
         u"Период выгрузки задан неверно: дата начала (15.01.2025) позже даты окончания (31.12.2024)."_s},
        {"period that ends before it starts",
         [](auto& o) {
             o.Set_FromDate(u"01.02.2024"_s);
             o.Set_ToDate(u"31.01.2024"_s);
         },
         u"дата начала (01.02.2024) позже даты окончания (31.01.2024)."_s},
        {"no sandbox", [](auto& o) { o.Set_DiadocServerURL(u"https://example.invalid"_s); },
         u"Вы не авторизованы в Диадок."_s},
        {"nothing ticked",
         [](auto& o) {
             // Every organisation and department node of the sample is unticked, so no node is
             // left to unload.
             o.Set_OrgChecked(u"org7701234567/770101001"_s, 0);
             o.Set_OrgChecked(u"org5003012345/500301001"_s, 0);
             for (const auto* dep : {u"depdep-sever", u"depdep-sever-sklad", u"depdep-yug"})
                 o.Set_OrgChecked(QString::fromUtf16(dep), 0);
         },
         u"Не выбрано ни одного подразделения."_s},
    };
    // Each case rewrites the options from the sample first, so a change made by one case does not
    // leak into the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        app::DemoSettings::write(options, kSample, out());
        c.change(options);
        try {
            makeRun()->run();
            // Reached only when run() returns without throwing, which this table counts as a
            // failure.
            ADD_FAILURE() << "the run started";
        } catch (const core::Error& e) {
            EXPECT_TRUE(e.description().contains(c.text)) << e.description().toStdString();
            // Besides the reason, the description must name UnattendedRun as its source.
            EXPECT_TRUE(e.description().contains(u"UnattendedRun"_s)) << "the error carries its place";
        }
        // The unload folder may be missing or empty, but must hold nothing.
        EXPECT_FALSE(QDir(out()).exists() && !QDir(out()).isEmpty()) << "nothing was unloaded";
    }
    // The system-folder case must not have created the folder it was refused.
    EXPECT_FALSE(QDir(u"/var/lib/n7-fetchling-out"_s).exists());
}

// The period comes from the date rules as a window would offer it; the end date is kept for the
// next run only after a run that went to its end with every list.
TEST_F(UnattendedRunTest, TheDateRulesGiveThePeriodAndTheEndDateIsKeptOnlyAfterAWholeRun)
{
    // A time-out of 1 keeps the faulty runs short. DateBeginMove starts the period at the kept end
    // date, and DateEndYesterday ends it on the day before the clock's date.
    options.Set_TimeOut(1);
    options.Set_DateBeginMove(1);
    options.Set_DateEndYesterday(1);
    options.Set_LastDateEnd(u"01.07.2024"_s);
    // Each run clears the service faults and then adds at most one rule, so every run sees only
    // its own fault while the options, and with them LastDateEnd, carry over from run to run.
    const auto runWith = [&](std::optional<FaultRule> rule) {
        service()->clearFaults();
        if (rule)
            service()->addFault(*rule);
        return makeRun()->run();
    };

    FaultRule writeError;
    writeError.operation = u"SaveContentResult"_s;
    writeError.text = u"Ошибка записи в файл"_s;
    // The period runs from the kept 01.07.2024 to the day before the clock's 15.01.2025. The write
    // error stops the run, so the kept end date stays 01.07.2024.
    const auto stopped = runWith(writeError);
    EXPECT_TRUE(stopped.stopped);
    EXPECT_EQ(stopped.from, u"01.07.2024"_s);
    EXPECT_EQ(stopped.to, u"14.01.2025"_s) << "yesterday of the clock's 15 January 2025";
    EXPECT_EQ(options.GetDefault_LastDateEnd(), u"01.07.2024"_s);

    FaultRule listError;
    listError.operation = u"GetDocumentsAsync"_s;
    listError.organization = u"box-vasilek"_s;
    listError.text = u"##100[Ошибка сервера Диадок]code:500, HTTP error: Internal Server Error"_s;
    // A list request for one box that keeps failing does not stop the run, but listsFailed > 0 is
    // enough to keep the end date where it was.
    const auto incomplete = runWith(listError);
    EXPECT_FALSE(incomplete.stopped);
    EXPECT_GT(incomplete.listsFailed, 0);
    EXPECT_EQ(options.GetDefault_LastDateEnd(), u"01.07.2024"_s);

    // With no fault the run is complete, and only now is 14.01.2025 kept as the end date.
    const auto whole = runWith(std::nullopt);
    EXPECT_TRUE(whole.complete());
    EXPECT_GT(whole.unloaded, 0);
    EXPECT_EQ(whole.from, u"01.07.2024"_s);
    EXPECT_EQ(options.GetDefault_LastDateEnd(), u"14.01.2025"_s);
    // Traced: on 16.01.2025, with 14.01.2025 kept and DateBeginMove set, the next period starts on
    // 14.01.2025.
    EXPECT_EQ(run::DateRules::atStart(options, QDate(2025, 1, 16)).from, QDate(2025, 1, 14))
        << "the next run starts where this one ended";
}

// A document whose download fails at every attempt holds the end date back: the next run asks for
// the same period again and unloads it, and only then is the end date kept.
TEST_F(UnattendedRunTest, ADocumentThatCouldNotBeUnloadedKeepsNoEndDate)
{
    options.Set_TimeOut(1);
    options.Set_DateBeginMove(1);
    options.Set_DateEndYesterday(1);
    options.Set_LastDateEnd(u"01.07.2024"_s);
    QString target;
    {
        // A clean pass names a document that the period unloads; its end date is put back.
        auto clean = makeRun();
        clean->run();
        ASSERT_FALSE(clean->fetchling().AsyncDocs().UnloadedList().isEmpty());
        // The target is taken from a real unloaded record, so the fault below hits a document the
        // period surely lists.
        target = clean->fetchling().AsyncDocs().UnloadedList().Item(1)->DocumentId;
        QDir(out()).removeRecursively();
        // Without this reset the clean run's kept end date of 14.01.2025 would start the next
        // period after the target's document.
        options.Set_LastDateEnd(u"01.07.2024"_s);
    }
    FaultRule failing;
    failing.operation = u"SaveContentResult"_s;
    failing.document = target;
    // Error with no text and no firstAttempts set: the rule applies at every attempt, so the
    // download is given up.
    failing.effect = FaultEffect::Error;
    service()->addFault(failing);

    const auto failed = makeRun()->run();
    EXPECT_FALSE(failed.stopped);
    // Exactly one download is given up and no list fails, so only the download holds the end date
    // back.
    EXPECT_EQ(failed.downloadsFailed, 1);
    EXPECT_EQ(failed.listsFailed, 0);
    EXPECT_TRUE(failed.endText.contains(u"Не выгружено документов из-за ошибок выгрузки: 1."_s))
        << failed.endText.toStdString();
    EXPECT_EQ(options.GetDefault_LastDateEnd(), u"01.07.2024"_s) << "the end date is not moved past the document";

    // With the faults cleared and the end date still 01.07.2024, the rerun asks for the same
    // period and can unload the target.
    service()->clearFaults();
    auto again = makeRun();
    const auto whole = again->run();
    EXPECT_EQ(whole.from, u"01.07.2024"_s) << "the next run asks for the same period";
    EXPECT_TRUE(whole.complete());
    const auto& unloaded = again->fetchling().AsyncDocs().UnloadedList();
    // The target that failed before must now appear among the unloaded records.
    EXPECT_TRUE(
        std::any_of(unloaded.begin(), unloaded.end(), [&](const auto& rec) { return rec->DocumentId == target; }));
    EXPECT_EQ(options.GetDefault_LastDateEnd(), u"14.01.2025"_s);
}

// A folder that this process cannot write to is refused before the run: no run of nothing.
TEST_F(UnattendedRunTest, AReadOnlyUnloadFolderIsRefused)
{
    // ReadOnlyFolder makes the folder and asPlainUser runs the lambda as a plain user; only the
    // lambda's int comes back to the test.
    const QString path = dir.filePath(u"readonly"_s);
    const testsupport::ReadOnlyFolder readOnly(path);
    options.Set_Path(path);
    const auto answer = testsupport::asPlainUser([&]() -> int {
        // If the folder accepts files anyway, the check would prove nothing, so 1 is returned and
        // the test fails.
        if (readOnly.takesFiles())
            return 1;
        try {
            makeRun()->run();
            return 2;
        } catch (const core::Error& e) {
            // The expected refusal names the path with a trailing slash, inside quotes.
            if (!e.description().contains(u"Не удалось создать папку \""_s + path + u"/\""_s)) {
                // Any other refusal text is printed to stderr, because only the code 3 reaches the
                // assertion.
                std::fprintf(stderr, "told: %s\n", qPrintable(e.description()));
                return 3;
            }
        }
        return 0;
    });
    EXPECT_EQ(answer, 0) << "1 the folder takes files all the same, 2 the run started, 3 another refusal";
    // The refused run must not have put anything into the folder.
    EXPECT_TRUE(QDir(path).isEmpty());
}

// A write error from the service stops the run with its message and still gives the protocols.
TEST_F(UnattendedRunTest, AWriteErrorStopsTheRunWithItsMessageAndTheProtocols)
{
    options.Set_TimeOut(1);
    FaultRule rule;
    rule.operation = u"SaveContentResult"_s;
    rule.text = u"Ошибка записи в файл"_s;
    // The rule names neither a document nor an organisation, and it carries a text, so the first
    // content download fails with that message.
    service()->addFault(rule);

    auto run = makeRun();
    const auto result = run->run();

    EXPECT_TRUE(result.stopped);
    EXPECT_EQ(result.stopReason, u"Ошибка записи в файл"_s);
    // A stopping error is shown in a message box; its prompt is split on CRLF into lines.
    ASSERT_FALSE(ui.boxes.empty());
    const QStringList lines = ui.boxes.front().prompt.split(u"\r\n"_s);
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines.at(0), u"Обращение к Диадок API (для выгрузки контента документов) завершилось с критической "
                           u"ошибкой \"Ошибка записи в файл\"."_s);
    EXPECT_EQ(lines.at(1), u"Процесс выгрузки документов будет остановлен."_s);
    // Any extra lines must make six in total, with the free disk space on the fifth.
    if (lines.size() > 2) {
        EXPECT_EQ(lines.size(), 6);
        EXPECT_TRUE(lines.at(4).startsWith(u"Свободное место на диске "_s)) << lines.at(4).toStdString();
    }
    EXPECT_EQ(result.endText, u"Выгрузка документов прервана."_s);
    // Even a stopped run writes all three protocols.
    EXPECT_EQ(result.protocols.size(), 3);
}

// Lists and downloads that fail at every attempt are given up at the cap: the run goes to its end,
// but its end text, printed summary, protocols and exit code say what was given up.
TEST_F(UnattendedRunTest, WhatFailedForGoodIsCountedAndTheRunEndsWithItsOwnExitCode)
{
    options.Set_TimeOut(1);
    QString target;
    {
        auto clean = makeRun();
        const auto result = clean->run();
        ASSERT_TRUE(result.complete());
        // A complete run maps to kExitDone; the same mapping gives kExitIncomplete for the faulty
        // run below.
        EXPECT_EQ(run::StartSequence::exitCode(result), run::StartSequence::kExitDone);
        target = clean->fetchling().AsyncDocs().UnloadedList().Item(5)->DocumentId;
        QDir(out()).removeRecursively();
    }
    FaultRule lists;
    lists.operation = u"GetDocumentsAsync"_s;
    lists.organization = u"box-vasilek"_s;
    lists.text = u"##100[Ошибка сервера Диадок]code:500, HTTP error: Internal Server Error"_s;
    // Two faults that never clear: list requests for one box, and the download of one target
    // document.
    service()->addFault(lists);
    FaultRule download;
    download.operation = u"SaveContentResult"_s;
    download.document = target;
    download.text = u"COM1C[0x80004005]Unspecified error"_s;
    service()->addFault(download);

    auto run = makeRun();
    const auto result = run->run();

    EXPECT_FALSE(result.stopped);
    EXPECT_EQ(result.left, 0);
    const auto& tasks = run->fetchling().AsyncTasks();
    EXPECT_GT(result.listsFailed, 0);
    // Each list request given up must still sit in the secondary queue, and no other request may
    // be there.
    EXPECT_EQ(result.listsFailed, tasks.Count(2)) << "only requests failed for good stay in the secondary queue";
    for (const auto& rec : tasks.SecondaryQueue())
        EXPECT_EQ(rec->KeyОрганизацииВКоллекции, u"org5003012345/500301001"_s);
    // That organisation's documents were never listed, so found falls short of what the ticked
    // nodes hold.
    EXPECT_LT(result.found, documentsForTickedNodes(*run));
    EXPECT_EQ(result.downloadsFailed, 1);
    // Each list request given up counts all of its attempts, so the failure counter is listsFailed
    // times the task attempt cap.
    EXPECT_EQ(result.listFailures, result.listsFailed * diadoc::AsyncTasks::kMaxAttempts);
    // The single failing download is counted one less than the content attempt cap.
    EXPECT_EQ(result.downloadFailures, diadoc::AsyncContents::kMaxAttempts - 1);
    EXPECT_FALSE(result.complete());
    EXPECT_EQ(run::StartSequence::exitCode(result), run::StartSequence::kExitIncomplete);

    // The end text has three CRLF-separated lines: the headline, the list count, and the download
    // count.
    const QStringList end = result.endText.split(u"\r\n"_s);
    ASSERT_EQ(end.size(), 3) << result.endText.toStdString();
    EXPECT_EQ(end.at(0), u"Выгрузка документов завершена с ошибками."_s);
    EXPECT_EQ(end.at(1), u"Не получено списков документов (все попытки запроса неудачны): "_s
                             + QString::number(result.listsFailed) + u'.');
    EXPECT_EQ(end.at(2), u"Не выгружено документов из-за ошибок выгрузки: 1."_s);
    // The end message starts with the end text.
    EXPECT_TRUE(result.endMessage.startsWith(result.endText));
    EXPECT_TRUE(run::PrintingObserver::summaryLines(result).contains(
        u"Не получено списков (все попытки неудачны): %1, не выгружено из-за ошибок выгрузки: 1"_s.arg(
            result.listsFailed)));

    // Rows are keyed by caption; QHash::insert replaces, so for a repeated caption the last value
    // wins.
    QHash<QString, QString> rows;
    for (const auto& row : run->summaryRows(u"xls"_s))
        rows.insert(row.caption, row.value);
    EXPECT_EQ(rows.value(u"Количество запросов списков документов, не выполненных после всех попыток:"_s),
              QString::number(result.listsFailed));
    EXPECT_EQ(rows.value(u"Из них не выгружено из-за ошибок выгрузки:"_s), u"1 (cм. лист \"Не выгружены\")"_s);
    ASSERT_EQ(result.protocols.size(), 3);
    QFile html(result.protocols.at(0));
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    EXPECT_TRUE(core::TextCodec::fromCp1251(html.readAll())
                    .contains(u"Количество запросов списков документов, не выполненных после всех попыток:"_s));
}

// Operations that never complete, a list of one box and one document's archive, are judged failed
// at the time-out and given up at the cap: the run ends, with its protocols and exit code 3.
TEST_F(UnattendedRunTest, OperationsThatNeverCompleteAreGivenUpAndTheRunEnds)
{
    // ZIP mode routes downloads through SaveAllContentZipAsync, the operation the download fault
    // targets.
    options.Set_TimeOut(1);
    options.Set_LoadContentByZip(1);
    QString target;
    {
        auto clean = makeRun();
        clean->run();
        target = clean->fetchling().AsyncDocs().UnloadedList().Item(3)->DocumentId;
        QDir(out()).removeRecursively();
    }
    FaultRule list;
    list.operation = u"GetDocumentsResult"_s;
    list.organization = u"box-vasilek"_s;
    // Never makes the operation never complete, so only the time-out can end it.
    list.effect = FaultEffect::Never;
    service()->addFault(list);
    FaultRule download;
    download.operation = u"SaveAllContentZipAsync"_s;
    download.document = target;
    download.effect = FaultEffect::Never;
    service()->addFault(download);
    // Sets the clock's deadlineMs to six hours (6 × 3600 × 1000 = 21 600 000 ms) past now.
    clock.deadlineMs = clock.nowMs() + 6LL * 3600 * 1000;

    auto run = makeRun();
    const auto result = run->run();

    EXPECT_FALSE(result.stopped);
    EXPECT_EQ(result.left, 0);
    EXPECT_GT(result.listsFailed, 0);
    EXPECT_EQ(result.downloadsFailed, 1);
    // Every request given up carries the operation time-out text as its reason.
    for (const auto& rec : run->fetchling().AsyncTasks().SecondaryQueue())
        EXPECT_EQ(rec->ErrorDescription, QString::fromUtf16(diadoc::kOperationTimeOutText));
    // Among the ignored records only the target's reason is checked; other records may hold other
    // reasons.
    for (const auto& rec : run->fetchling().AsyncDocs().IgnoredList()) {
        if (rec->DocumentId == target) {
            EXPECT_EQ(rec->ErrorDescription, QString::fromUtf16(diadoc::kOperationTimeOutText));
        }
    }
    EXPECT_EQ(run::StartSequence::exitCode(result), run::StartSequence::kExitIncomplete);
    EXPECT_EQ(result.protocols.size(), 3);
    // The message is in the existing comment; the check is that ui.boxes stayed empty.
    EXPECT_TRUE(ui.boxes.empty()) << "a time-out is no fatal failure";
}

// A copy of the sample whose downloads complete on the given poll.
QString sampleCopy(const QString& folder, int contentPolls)
{
    // Copies the whole sample tree into the folder, so the sandbox can be edited without touching
    // the shared sample.
    std::filesystem::copy(QFile::encodeName(kSample).toStdString(), QFile::encodeName(folder).toStdString(),
                          std::filesystem::copy_options::recursive);
    QFile file(folder + u"/sandbox.json"_s);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    // If sandbox.json fails to parse, object() is empty, and the file is rewritten with only the
    // contentAsync entry.
    QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    root.insert(u"contentAsync"_s, QJsonObject{{u"polls"_s, contentPolls}});
    // Truncate is needed so the rewritten JSON fully replaces the old content, whatever its
    // length.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(root).toJson());
    return folder;
}

// Downloads that cannot start (a plain file stands where a counterparty's folder should go) leave
// no download in flight while the waiting documents are at the memory limit: the download queue
// still starts, and the run goes to its end.
TEST_F(UnattendedRunTest, AtTheMemoryLimitWithNoDownloadInFlightTheDownloadsStillStart)
{
    const QString sandbox = sampleCopy(dir.filePath(u"slow-sample"_s), 4);
    // Rewrites the options from the slow sample with tight limits: at most three documents in
    // memory and one task and one download at a time. It is called again after the clean run to
    // undo what that run changed, such as the kept end date.
    const auto configure = [&] {
        app::DemoSettings::write(options, sandbox, out());
        options.Set_LimitDocsInMemory(3);
        options.Set_DocsLimit(1);
        options.Set_TasksLimit(1);
        options.Set_TimeOut(1);
    };
    configure();
    QString counterparty;
    int total = 0;
    {
        auto clean = makeRun();
        const auto result = clean->run();
        ASSERT_TRUE(result.complete());
        // The clean total is the expected found count for the run that hits the blocked folder.
        total = result.found;
        // The counterparty folder of the first document unloaded: below it the document's own folder.
        counterparty = QFileInfo(clean->fetchling().AsyncDocs().UnloadedList().Item(1)->Path).path();
        QDir(out()).removeRecursively();
    }
    // The folder must lie under out(); its parent is made and a plain file put at the folder's
    // path, so filing into it fails.
    ASSERT_TRUE(counterparty.startsWith(out())) << counterparty.toStdString();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(counterparty).path()));
    QFile plain(counterparty);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    configure();
    // Sets a 24-hour deadline (86 400 000 ms) on the fixture clock for the slow run.
    clock.deadlineMs = clock.nowMs() + 24LL * 3600 * 1000;

    auto run = makeRun();
    const auto result = run->run();

    EXPECT_FALSE(result.stopped);
    EXPECT_EQ(result.left, 0);
    EXPECT_EQ(result.found, total);
    EXPECT_EQ(result.unloaded + result.ignored, result.found);
    EXPECT_GT(result.downloadsFailed, 0) << "the documents of that counterparty could not be filed";
    int refused = 0;
    for (const auto& rec : run->fetchling().AsyncDocs().IgnoredList())
        refused += rec->ErrorDescription.startsWith(u"На месте папки \""_s + counterparty + u"\" стоит файл"_s) ? 1 : 0;
    EXPECT_EQ(refused, result.downloadsFailed);
}

// A generated sandbox of several organisations over two years, with hostile titles.
class GeneratedSandboxTest : public UnattendedRunTest
{
protected:
    // Writes a generated sandbox of 1000 documents over two years into dir, sets the options for
    // 01.01.2024 to 31.12.2025 with more than finished documents asked for, and keeps the run in
    // the member.
    run::RunOutcome runGenerated()
    {
        platform::diadoc::SandboxGenerator::Settings settings;
        settings.documents = 1000;
        settings.extraOrganizations = 2;
        settings.extraCounterparties = 40;
        settings.years = 2;
        settings.hostileTitles = true;
        // Zero polls, while sampleCopy above sets four.
        settings.polls = 0;
        sandbox = dir.filePath(u"generated"_s);
        platform::diadoc::SandboxGenerator::write(sandbox, settings);
        app::DemoSettings::write(options, sandbox, out(), u"01.01.2024"_s, u"31.12.2025"_s);
        options.Set_Finished(0);
        run = makeRun();
        return run->run();
    }

    QString sandbox;
    // Kept so the tests can inspect the fetchling's records after run() returns.
    std::unique_ptr<run::UnattendedRun> run;
};

TEST_F(GeneratedSandboxTest, EveryListedDocumentIsFiledInsideTheUnloadFolder)
{
    const auto result = runGenerated();
    EXPECT_GT(result.found, 700);
    EXPECT_EQ(result.unloaded + result.ignored, result.found);
    EXPECT_EQ(result.left, 0);
    expectFiled(run->fetchling(), out());
    // Walks every file under the temp dir; only the unload folder and the generated sandbox may
    // hold files, so no title can have placed a file elsewhere.
    QDirIterator everything(dir.path(), QDir::Files, QDirIterator::Subdirectories);
    while (everything.hasNext()) {
        const QString path = everything.next();
        EXPECT_TRUE(path.startsWith(out()) || path.startsWith(sandbox)) << path.toStdString();
    }
}

// Every document of the period is in some list: the two types listed by send date by the day it was
// sent, every other type by its own date.
TEST_F(GeneratedSandboxTest, EveryDocumentOfTheTickedNodesIsListed)
{
    const auto result = runGenerated();
    QSet<QString> listed;
    for (const auto& rec : run->fetchling().AsyncDocs().UnloadedList())
        listed.insert(rec->DocumentId);
    for (const auto& rec : run->fetchling().AsyncDocs().IgnoredList())
        listed.insert(rec->DocumentId);
    QStringList missing;
    // A sandbox document that is not Internal, falls in the period up to 31.12.2025 by the
    // fixture's inPeriod, and is in neither list is reported with its ids, timestamp, type and
    // date.
    for (const auto& doc : service()->data().documents)
        if (doc.direction != u"Internal"_s && inPeriod(doc, QDate(2025, 12, 31)) && !listed.contains(doc.documentId))
            missing.append(doc.documentId + u' ' + doc.organizationId + u' ' + doc.departmentId + u' '
                           + doc.timestamp.toString(Qt::ISODate) + u' ' + doc.type + u' '
                           + (doc.documentDate.isDate() ? doc.documentDate.toDate().toString(Qt::ISODate)
                                                        : doc.documentDate.toText()));
    EXPECT_TRUE(missing.isEmpty()) << missing.join(u'\n').toStdString();
    // found must equal the fixture's count for the ticked nodes over the same two-year period.
    EXPECT_EQ(result.found, documentsForTickedNodes(*run, QDate(2025, 12, 31)));
}

// The sample with faults on: list requests that fail once, downloads that fail and are retried,
// downloads that keep failing, a hostile and a truncated archive, content that writes no files.
class UnattendedFaultsTest : public UnattendedRunTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(UnattendedFaultsTest, EveryListedDocumentEndsUnloadedOrIgnoredWithItsReason)
{
    // The parameter picks ZIP (true) or folder (false) content loading.
    const bool zip = GetParam();
    options.Set_LoadContentByZip(zip ? 1 : 0);
    options.Set_TimeOut(5);
    // A clean pass names the documents that would be unloaded; the faults go to those.
    QStringList targets;
    {
        auto clean = makeRun();
        clean->run();
        for (const auto& rec : clean->fetchling().AsyncDocs().UnloadedList())
            targets.append(rec->DocumentId);
        QDir(out()).removeRecursively();
    }
    // Guards that the fault indices used below, up to 23, exist.
    ASSERT_GT(targets.size(), 60);
    const QString saveAll = zip ? u"SaveAllContentZipAsync"_s : u"SaveAllContentAsync"_s;
    // Adds one rule on the nth target. Going by the groups below, firstAttempts 1 makes only the
    // first attempt fail, so the document is retried; 0 makes every attempt fail.
    const auto fault = [&](int n, const QString& operation, FaultEffect effect, const QString& text,
                           int firstAttempts) {
        FaultRule rule;
        rule.operation = operation;
        rule.document = targets.at(n);
        rule.effect = effect;
        rule.text = text;
        rule.firstAttempts = firstAttempts;
        service()->addFault(rule);
    };
    const QString unspecified = u"COM1C[0x80004005]Unspecified error"_s;
    const QString denied = u"WIN32[0x00000005]Access is denied."_s;
    // Retried, then unloaded.
    fault(3, saveAll, FaultEffect::Error, unspecified, 1);
    fault(5, u"SaveContentResult"_s, FaultEffect::False, {}, 1);
    fault(7, saveAll, FaultEffect::Nothing, {}, 1);
    // Never unloaded; a truncated archive only in ZIP mode, where there is an archive.
    QStringList lost{targets.at(11), targets.at(19), targets.at(23)};
    fault(11, u"SaveContentResult"_s, FaultEffect::Error, denied, 0);
    fault(19, u"SaveContentResult"_s, FaultEffect::NoFiles, {}, 0);
    fault(23, u"SaveContentResult"_s, FaultEffect::False, {}, 0);
    fault(17, u"SaveContentResult"_s, FaultEffect::Truncated, {}, 0);
    if (zip)
        lost.append(targets.at(17));
    // A hostile archive is unpacked flat inside the document's folder.
    fault(13, u"SaveContentResult"_s, FaultEffect::Hostile, {}, 0);
    // Some list requests fail once.
    for (const QString& box : {u"box-vasilek"_s, u"box-romashka"_s}) {
        FaultRule rule;
        rule.operation = u"GetDocumentsAsync"_s;
        rule.organization = box;
        rule.text = u"##100[Ошибка сервера Диадок]code:500, HTTP error: Internal Server Error"_s;
        rule.firstAttempts = 1;
        service()->addFault(rule);
    }
    // A second, separate fault: the second GetDocumentsResult for box-vasilek returns nothing.
    FaultRule late;
    late.operation = u"GetDocumentsResult"_s;
    late.organization = u"box-vasilek"_s;
    late.effect = FaultEffect::Nothing;
    late.attempt = 2;
    service()->addFault(late);

    auto run = makeRun();
    const auto result = run->run();

    EXPECT_FALSE(result.stopped) << result.stopReason.toStdString();
    EXPECT_EQ(result.left, 0);
    EXPECT_EQ(result.found, documentsForTickedNodes(*run)) << "failed list requests were asked again";
    EXPECT_EQ(result.unloaded + result.ignored, result.found) << "nothing is dropped";
    EXPECT_GE(result.listFailures, 3);
    EXPECT_GE(result.downloadFailures, 3);
    // Targets were the clean run's unloaded documents, so unloaded is targets less the lost ones.
    // With 70 targets: 67 in folder mode, 66 in ZIP mode.
    EXPECT_EQ(result.unloaded, targets.size() - lost.size());
    EXPECT_EQ(result.downloadsFailed, lost.size()) << "the documents left out by the run's rules are not counted";
    EXPECT_EQ(result.listsFailed, 0);
    // Lost downloads make the run incomplete, so the exit code is kExitIncomplete.
    EXPECT_EQ(run::StartSequence::exitCode(result), run::StartSequence::kExitIncomplete);
    expectFiled(run->fetchling(), out());

    QHash<QString, QString> reasons;
    for (const auto& rec : run->fetchling().AsyncDocs().IgnoredList())
        reasons.insert(rec->DocumentId, rec->ErrorDescription);
    for (const QString& id : lost)
        EXPECT_FALSE(reasons.value(id).isEmpty()) << targets.indexOf(id);
    // The access-denied text from the fault must be kept in that document's recorded reason.
    EXPECT_TRUE(reasons.value(targets.at(11)).contains(denied)) << reasons.value(targets.at(11)).toStdString();

    // Nothing escaped the unload folder, nor the document's own folder.
    QDirIterator everything(dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (everything.hasNext()) {
        const QString path = everything.next();
        EXPECT_TRUE(path.startsWith(out())) << path.toStdString();
    }
    // No entry of the hostile archive may have been written to this absolute path.
    EXPECT_FALSE(QFile::exists(u"/tmp/absolute.txt"_s));
    if (zip) {
        QString hostileFolder;
        for (const auto& rec : run->fetchling().AsyncDocs().UnloadedList())
            if (rec->DocumentId == targets.at(13))
                hostileFolder = rec->Path;
        ASSERT_FALSE(hostileFolder.isEmpty()) << "the hostile archive's document is unloaded";
        QDirIterator inside(hostileFolder, QDir::Files, QDirIterator::Subdirectories);
        QStringList names;
        while (inside.hasNext())
            names.append(inside.next().mid(hostileFolder.size() + 1));
        EXPECT_TRUE(names.contains(u"climb.txt"_s)) << names.join(u", "_s).toStdString();
        // A slash in a relative name would mean a subfolder; entries must all land directly in the
        // document's folder.
        for (const QString& name : names)
            EXPECT_FALSE(name.contains(u'/')) << "entries are flattened: " << name.toStdString();
    }
    ASSERT_EQ(result.protocols.size(), 3);
    const auto rows = run->summaryRows(u"html"_s);
    // The HTML summary must carry the download failure counter, equal to result.downloadFailures.
    const bool counted = std::any_of(rows.cbegin(), rows.cend(), [&](const engine::SummaryRow& row) {
        return row.caption == u"Справочно: Счетчик неудачных попыток выгрузок документов:"_s
               && row.value == QString::number(result.downloadFailures);
    });
    EXPECT_TRUE(counted);
}

// Runs the fault test once per mode, with the suffix Folder for false and Zip for true.
INSTANTIATE_TEST_SUITE_P(BothModes, UnattendedFaultsTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& mode) { return mode.param ? "Zip" : "Folder"; });

} // namespace
