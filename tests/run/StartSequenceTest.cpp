#include <new>

#include <QFile>
#include <QStringDecoder>

#include <gtest/gtest.h>

#include "FailureMessages.h"
#include "RunFixture.h"
#include "core/ApplicationTitle.h"
#include "core/MsgBox.h"
#include "run/RunObserver.h"
#include "run/SignIn.h"
#include "run/StartSequence.h"
#include "run/UnloadFolderLock.h"

using namespace Qt::StringLiterals;
using namespace core::msgbox;
namespace failure = testsupport::failure;

namespace {

// The run fixture whose starts sign in to the sample and take the choices the settings hold on
// the fixture's day.
class StartSequenceTest : public testsupport::RunFixture
{
protected:
    run::SignIn::Outcome signIn() { return run::SignIn(options, diadoc, ui).signIn(); }

    // A start with the choices stored now, for the organisations signed in.
    run::StartSequence::Result startStored(run::StartSequence& start, const run::SignIn::Outcome& signedIn)
    {
        return start.start(run::StartSequence::storedChoices(options, QDate(2025, 1, 15), signedIn.organisations.nodes),
                           signedIn.organisations);
    }

    // A whole run from 1 December 2024 with "99.99.9999" stored as the period's end, the run log
    // on or off.
    run::RunOutcome runWithAStoredEndThatIsNoDate(int createLogFile)
    {
        options.Set_CreateLogFile(createLogFile);
        options.Set_FromDate(u"01.12.2024"_s);
        options.Set_ToDate(u"99.99.9999"_s);
        return makeRun()->run();
    }
};

// An observer that runs a test's hook at each change of the queues: the place where an allocation
// fails inside the run.
class HookedObserver final : public run::RunObserver
{
public:
    std::function<void(const run::TaskCounts&)> onTasks;
    std::function<void(const run::DocCounts&)> onDocs;
    std::function<void(run::ProtocolKind)> onProtocol;
    void protocolBegins(run::ProtocolKind kind) override
    {
        if (onProtocol)
            onProtocol(kind);
    }
    void tasksChanged(const run::TaskCounts& counts) override
    {
        if (onTasks)
            onTasks(counts);
    }
    void docsChanged(const run::DocCounts& counts) override
    {
        if (onDocs)
            onDocs(counts);
    }
};

// An allocation that fails anywhere inside a started run, not only in a queue's failure, stops
// the run as the memory failure of a queue does: its message, its stop reason, the protocols
// still written, the counts told, exit 2; and no later start until the program restarts.
TEST_F(StartSequenceTest, AFailedAllocationInsideTheRunStopsItAsAMemoryFailure)
{
    struct Case
    {
        const char* name;
        bool duringDownloads;
        QString head;
    } cases[] = {
        {"while listing", false, failure::kTasksHead},
        {"while downloading", true, failure::kContentHead},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(out()).removeRecursively();
        ui.boxes.clear();
        HookedObserver hooked;
        bool thrown = false;
        if (c.duringDownloads) {
            hooked.onDocs = [&thrown](const run::DocCounts& counts) {
                if (!thrown && counts.unloaded >= 5) {
                    thrown = true;
                    throw std::bad_alloc();
                }
            };
        } else {
            hooked.onTasks = [&thrown](const run::TaskCounts& counts) {
                if (!thrown && counts.executed >= 1) {
                    thrown = true;
                    throw std::bad_alloc();
                }
            };
        }
        const run::SignIn::Outcome signedIn = signIn();
        run::StartSequence start(services, hooked);
        const auto result = startStored(start, signedIn);

        ASSERT_TRUE(thrown);
        ASSERT_TRUE(result.ran);
        EXPECT_EQ(result.exitCode, run::StartSequence::kExitStopped);
        const run::RunOutcome& outcome = start.run().lastOutcome();
        EXPECT_TRUE(outcome.stopped);
        EXPECT_EQ(outcome.stopReason, failure::kMemory);
        EXPECT_EQ(outcome.protocols.size(), 3) << "the protocols are still written";
        if (c.duringDownloads) {
            EXPECT_GE(outcome.unloaded, 5);
        }
        ASSERT_FALSE(ui.boxes.empty());
        EXPECT_EQ(
            ui.boxes.front().prompt,
            QStringList(
                {c.head, u"\"bad allocation\"."_s, failure::kStop, {}, failure::kMemoryCause, failure::kMemoryAdvice})
                .join(u"\r\n"_s));
        EXPECT_EQ(ui.boxes.front().style, vbOKOnly | vbCritical);
        const QStringList summary = run::PrintingObserver::summaryLines(outcome);
        EXPECT_TRUE(summary.first().startsWith(u"Выгрузка документов прервана."_s)) << summary.first().toStdString();

        ui.boxes.clear();
        EXPECT_TRUE(start.refusesNewRuns());
        const auto again = startStored(start, signedIn);
        EXPECT_FALSE(again.ran);
        EXPECT_EQ(again.exitCode, run::StartSequence::kExitRefused);
        EXPECT_TRUE(again.refusal.startsWith(
            u"Последняя выгрузка документов была прервана в связи с критической ошибкой (\"bad allocation\")."_s));
        ASSERT_EQ(ui.boxes.size(), 1U);
        EXPECT_EQ(ui.boxes.front().prompt, again.refusal);
    }
}

// A handler of the window that ticks inside a run (the status timer) and runs out of memory hands
// the failure to the run: the run stops as at any allocation that fails inside it (its message,
// exit 2, no end date, no new run). Any other error, or one outside a start, stays the handler's.
TEST_F(StartSequenceTest, AnAllocationThatFailsInAHandlerTickingInsideTheRunStopsTheRun)
{
    options.Set_DateBeginMove(0);
    options.Set_LastDateEnd(u"01.06.2024"_s);
    HookedObserver hooked;
    run::StartSequence start(services, hooked);
    const auto handlerFails = [&start](auto failure) {
        try {
            throw failure;
        } catch (...) {
            return start.run().takeMemoryFailure();
        }
    };
    EXPECT_FALSE(handlerFails(std::bad_alloc())) << "no start under way";
    bool taken = false;
    bool otherTaken = true;
    hooked.onDocs = [&](const run::DocCounts& counts) {
        if (taken || counts.unloaded < 5)
            return;
        otherTaken = handlerFails(core::Error(5, u"Invalid procedure call or argument"_s));
        taken = handlerFails(std::bad_alloc());
    };
    const auto result = startStored(start, signIn());

    EXPECT_TRUE(taken);
    EXPECT_FALSE(otherTaken) << "only a failed allocation is the run's";
    ASSERT_TRUE(result.ran);
    EXPECT_EQ(result.exitCode, run::StartSequence::kExitStopped);
    const run::RunOutcome& outcome = start.run().lastOutcome();
    EXPECT_TRUE(outcome.stopped);
    EXPECT_EQ(outcome.stopReason, failure::kMemory);
    EXPECT_EQ(options.GetDefault_LastDateEnd(), u"01.06.2024"_s);
    ASSERT_FALSE(ui.boxes.empty());
    EXPECT_EQ(ui.boxes.front().prompt, QStringList({failure::kContentHead,
                                                    u"\"bad allocation\"."_s,
                                                    failure::kStop,
                                                    {},
                                                    failure::kMemoryCause,
                                                    failure::kMemoryAdvice})
                                           .join(u"\r\n"_s));
    EXPECT_TRUE(start.refusesNewRuns());
}

// An allocation that fails while one protocol is written comes after the run's end: the run is not
// made a stopped one; that protocol is told and named as not written, the others are still
// written, the exit code is the one of a protocol that could not be written, and no later start
// until the program restarts.
TEST_F(StartSequenceTest, AFailedAllocationWhileAProtocolIsWrittenNamesThatProtocol)
{
    struct Case
    {
        const char* name;
        run::ProtocolKind kind;
        QString extension;
    } cases[] = {
        {"html", run::ProtocolKind::Html, u".htm"_s},
        {"excel", run::ProtocolKind::Excel, u".xlsx"_s},
        {"csv", run::ProtocolKind::Csv, u".csv"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(out()).removeRecursively();
        ui.boxes.clear();
        HookedObserver hooked;
        hooked.onProtocol = [&c](run::ProtocolKind kind) {
            if (kind == c.kind)
                throw std::bad_alloc();
        };
        const run::SignIn::Outcome signedIn = signIn();
        run::StartSequence start(services, hooked);
        const auto result = startStored(start, signedIn);

        ASSERT_TRUE(result.ran);
        EXPECT_EQ(result.exitCode, run::StartSequence::kExitProtocolsFailed);
        const run::RunOutcome& outcome = start.run().lastOutcome();
        EXPECT_FALSE(outcome.stopped);
        ASSERT_EQ(outcome.failedProtocols.size(), 1) << outcome.endMessage.toStdString();
        EXPECT_TRUE(outcome.failedProtocols.front().endsWith(c.extension));
        EXPECT_EQ(outcome.protocols.size(), 2) << "the other protocols are still written";
        EXPECT_TRUE(outcome.endMessage.startsWith(u"Выгрузка документов завершена."_s));
        EXPECT_TRUE(outcome.endMessage.contains(u"Не удалось записать файл протокола:"_s));
        QStringList prompts;
        for (const auto& box : ui.boxes)
            prompts.append(box.prompt);
        EXPECT_TRUE(prompts.join(u'\n').contains(u"bad allocation"_s)) << prompts.join(u"\n---\n"_s).toStdString();
        // The workbook's filling reports its own failures as its error text, as it always did.
        if (c.kind != run::ProtocolKind::Excel) {
            EXPECT_TRUE(prompts.join(u'\n').contains(u"Произошла ошибка: bad allocation. "_s + failure::kMemoryCause))
                << prompts.join(u"\n---\n"_s).toStdString();
            EXPECT_TRUE(start.refusesNewRuns());
        }
        ui.boxes.clear();
    }
}

// An end date that the settings store refuses to take is told, and the run that was to keep it
// ends with the code of what it could not write; the next run starts where the last stored one
// ended.
TEST_F(StartSequenceTest, AnEndDateTheStoreRefusesIsToldAndEndsWithTheCodeOfAFailedWrite)
{
    options.Set_DateBeginMove(0);
    options.Set_LastDateEnd(u"01.06.2024"_s);
    const run::SignIn::Outcome signedIn = signIn();
    const testsupport::ReadOnlyFolder readOnly(registry.folder.path());
    const auto answer = testsupport::asPlainUser([&]() -> int {
        run::StartSequence start(services, observer);
        const auto result = startStored(start, signedIn);
        if (!result.ran || !start.run().lastOutcome().complete())
            return 1;
        if (result.exitCode != run::StartSequence::kExitProtocolsFailed)
            return 2;
        for (const auto& box : ui.boxes)
            if (box.prompt.startsWith(u"Дата окончания выгрузки для следующего запуска не сохранена.\r\n"_s))
                return 0;
        return 3;
    });
    EXPECT_EQ(answer, 0) << "1 the run did not go to its end, 2 another exit code, 3 the failure was not told";
    EXPECT_EQ(options.GetDefault_LastDateEnd(), u"01.06.2024"_s);
}

// A stored end that names no real day is today's (the setting's default), never a day of the
// program's own making, and the run log says which value was replaced.
TEST_F(StartSequenceTest, AStoredDateThatIsNoDateIsReplacedAndTheRunLogSaysSo)
{
    const auto outcome = runWithAStoredEndThatIsNoDate(1);
    EXPECT_EQ(outcome.from, u"01.12.2024"_s);
    EXPECT_EQ(outcome.to, u"15.01.2025"_s);
    EXPECT_GT(outcome.found, 0);
    QFile file(log.logFileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << log.logFileName().toStdString();
    QStringDecoder utf16(QStringDecoder::Utf16LE);
    const QString text = utf16.decode(file.readAll());
    EXPECT_TRUE(text.contains(u"Сохранённое значение ToDate \"99.99.9999\" не является датой и заменено значением "
                              u"по умолчанию 15.01.2025."_s))
        << text.left(400).toStdString();
}

// The same with the run log off, as it is unless asked for: the sentence comes with the run's end,
// in the end message and in the printed lines, where the run's other messages go.
TEST_F(StartSequenceTest, AStoredDateThatIsNoDateIsToldWithTheRunsEnd)
{
    const auto outcome = runWithAStoredEndThatIsNoDate(0);
    const QString sentence =
        u"Сохранённое значение ToDate \"99.99.9999\" не является датой и заменено значением по умолчанию 15.01.2025."_s;
    EXPECT_TRUE(outcome.endText.contains(sentence)) << outcome.endText.toStdString();
    EXPECT_TRUE(outcome.endMessage.contains(sentence)) << outcome.endMessage.toStdString();
    EXPECT_TRUE(run::PrintingObserver::summaryLines(outcome).join(u'\n').contains(sentence));
}

// A start into a folder that another run unloads into is refused as the other start checks
// refuse: in a window, the warning box with the application's title and the refusal alone, no
// error; the start takes the folder before its run and lets it go however it ends.
TEST_F(StartSequenceTest, AFolderThatAnotherRunUnloadsIntoIsRefusedAsAStartCheck)
{
    const run::SignIn::Outcome signedIn = signIn();
    const QString refusal = run::UnloadFolderLock::refusalText(out());
    {
        const run::UnloadFolderLock anotherRun(out());
        ASSERT_TRUE(anotherRun.isHeld());
        ui.unattended = false;
        ui.errorDialogInstalled = true;
        ui.expectBox(vbOK);
        run::StartSequence start(services, observer);
        const auto result = startStored(start, signedIn);
        EXPECT_FALSE(result.ran);
        EXPECT_EQ(result.exitCode, run::StartSequence::kExitRefused);
        EXPECT_EQ(result.refusal, refusal);
        ASSERT_EQ(ui.boxes.size(), 1U);
        EXPECT_EQ(ui.boxes.front().prompt, refusal);
        EXPECT_EQ(ui.boxes.front().style, vbOKOnly | vbExclamation);
        EXPECT_EQ(ui.boxes.front().title, QString::fromUtf16(core::kApplicationTitle));
        EXPECT_TRUE(ui.errorDialogCalls.empty());
        EXPECT_TRUE(ui.allScriptedAnswersUsed());
        EXPECT_EQ(start.run().engine(), nullptr) << "the refused start made no run";
    }

    // Unattended, a second start while the first one's run goes on.
    ui.unattended = true;
    ui.boxes.clear();
    run::RunObserver quiet;
    run::StartSequence second(services, quiet);
    run::StartSequence::Result during;
    HookedObserver hooked;
    bool tried = false;
    hooked.onTasks = [&](const run::TaskCounts&) {
        if (!tried) {
            tried = true;
            during = startStored(second, signedIn);
        }
    };
    run::StartSequence first(services, hooked);
    const auto ran = startStored(first, signedIn);
    ASSERT_TRUE(tried);
    EXPECT_TRUE(ran.ran);
    EXPECT_FALSE(during.ran);
    EXPECT_EQ(during.exitCode, run::StartSequence::kExitRefused);
    EXPECT_EQ(during.refusal, refusal);
    EXPECT_EQ(second.run().engine(), nullptr) << "the refused start made no run";
    EXPECT_TRUE(ui.errorDialogCalls.empty());
    EXPECT_FALSE(QFile::exists(out() + QString::fromUtf16(run::UnloadFolderLock::kFileName)));

    const auto after = startStored(second, signedIn);
    EXPECT_TRUE(after.ran) << after.refusal.toStdString();
    EXPECT_FALSE(second.run().lastOutcome().stopped);
}

// A period refused over a stored date that was no date names that stored text and the day that
// took its place; one whose refused day is not such a stand-in says nothing more. A period that
// passes goes, and its run log names the stored text.
TEST_F(StartSequenceTest, ARefusedPeriodNamesTheStoredDateThatWasNoDate)
{
    const QString reversed = u"Период выгрузки задан неверно: дата начала (%1) позже даты окончания (%2).\r\n"
                             u"Укажите период, который начинается не позже, чем заканчивается."_s;
    const QString startInstead = u"Сохранённая дата начала \"%1\" не является датой, вместо неё взята текущая дата "
                                 u"(15.01.2025)."_s;
    const QString endInstead = u"Сохранённая дата окончания \"%1\" не является датой, вместо неё взята текущая дата "
                               u"(15.01.2025)."_s;
    struct Case
    {
        const char* name;
        QString fromDate;
        QString toDate;
        int beginMove;
        int endYesterday;
        QString refusal; // empty: the run goes
        QString logLine;
    } cases[] = {
        {"a start that is no day",
         u"31.02.2023"_s,
         u"31.12.2024"_s,
         0,
         0,
         reversed.arg(u"15.01.2025"_s, u"31.12.2024"_s) + u"\r\n"_s + startInstead.arg(u"31.02.2023"_s),
         {}},
        {"an end that is no day",
         u"01.02.2025"_s,
         u"99.99.9999"_s,
         0,
         0,
         reversed.arg(u"01.02.2025"_s, u"15.01.2025"_s) + u"\r\n"_s + endInstead.arg(u"99.99.9999"_s),
         {}},
        {"real dates", u"01.02.2024"_s, u"31.01.2024"_s, 0, 0, reversed.arg(u"01.02.2024"_s, u"31.01.2024"_s), {}},
        // The start moved to the last end, the end to yesterday: the refused days are not the stand-ins.
        {"the start moved", u"31.02.2023"_s, u"31.12.2024"_s, 1, 0, reversed.arg(u"10.01.2025"_s, u"31.12.2024"_s), {}},
        {"the end moved", u"01.02.2025"_s, u"x"_s, 0, 1, reversed.arg(u"01.02.2025"_s, u"14.01.2025"_s), {}},
        {"a start that is no day before a later end",
         u"31.02.2023"_s,
         u"31.12.2025"_s,
         0,
         0,
         {},
         u"Сохранённое значение FromDate \"31.02.2023\" не является датой и заменено значением по умолчанию "
         u"15.01.2025."_s},
    };
    options.Set_CreateLogFile(1);
    options.Set_LastDateEnd(u"10.01.2025"_s);
    const run::SignIn::Outcome signedIn = signIn();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.boxes.clear();
        options.Set_FromDate(c.fromDate);
        options.Set_ToDate(c.toDate);
        options.Set_DateBeginMove(c.beginMove);
        options.Set_DateEndYesterday(c.endYesterday);
        run::StartSequence start(services, observer);
        const auto result = startStored(start, signedIn);
        EXPECT_EQ(result.refusal, c.refusal);
        EXPECT_EQ(result.ran, c.refusal.isEmpty());
        if (!c.refusal.isEmpty()) {
            ASSERT_FALSE(ui.boxes.empty());
            EXPECT_EQ(ui.boxes.front().prompt, c.refusal);
            continue;
        }
        QFile file(log.logFileName());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << log.logFileName().toStdString();
        QStringDecoder utf16(QStringDecoder::Utf16LE);
        const QString text = utf16.decode(file.readAll());
        EXPECT_TRUE(text.contains(c.logLine)) << text.left(400).toStdString();
    }
}

// An observer that runs a test's hook at a named step of the start: where a stop is asked.
class StepObserver final : public run::RunObserver
{
public:
    QString step;
    std::function<void()> atStep;
    int ended = 0;

    void unloadFolderChecked(const QString&) override { reach(u"unloadFolderChecked"_s); }
    void releasingEngine(engine::Fetchling&) override { reach(u"releasingEngine"_s); }
    void runBegins(const QDateTime&) override { reach(u"runBegins"_s); }
    void runStarted(engine::Fetchling&) override { reach(u"runStarted"_s); }
    void tasksChanged(const run::TaskCounts&) override { reach(u"tasksChanged"_s); }
    void docsChanged(const run::DocCounts&) override { reach(u"docsChanged"_s); }
    void runEnded(const run::RunOutcome&) override { ++ended; }

private:
    void reach(const QString& name)
    {
        if (name == step && atStep) {
            const auto hook = std::exchange(atStep, nullptr);
            hook();
        }
    }
};

// A stop asked at any step of a start, from the checks to the run's queues (the person's Stop
// and the program's end alike), is kept and honoured as soon as the run can stop: exit 2 and no
// end date kept. Asked before the run began, no run begins; asked later, the run ends
// "прервана" with nothing unloaded. A new start that waits for the downloads a stopped run left
// in flight keeps a stop asked meanwhile for its own run.
TEST_F(StartSequenceTest, AStopAskedAtAnyStepOfTheStartIsKeptForItsRun)
{
    struct Case
    {
        const char* step;
        bool afterAnotherRun; // the start follows a run of the same sequence
        bool programEnds;     // the system's stop rather than the person's
        bool ran;
    } cases[] = {
        {"unloadFolderChecked", false, false, false},
        {"unloadFolderChecked", false, true, false},
        {"releasingEngine", true, false, true},
        {"runBegins", false, false, true},
        {"runBegins", false, true, true},
        {"runStarted", false, false, true},
        {"tasksChanged", false, true, true},
    };
    const run::SignIn::Outcome signedIn = signIn();
    ASSERT_FALSE(signedIn.organisations.persons->isEmpty());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.step) + (c.programEnds ? ", the program ends" : ", the person stops"));
        QDir(out()).removeRecursively();
        options.Set_LastDateEnd(u"15.06.2024"_s);
        StepObserver steps;
        run::StartSequence start(services, steps);
        if (c.afterAnotherRun) {
            ASSERT_EQ(startStored(start, signedIn).exitCode, run::StartSequence::kExitDone);
            options.Set_LastDateEnd(u"15.06.2024"_s);
        }
        steps.step = QString::fromLatin1(c.step);
        steps.atStep = [&start, &c] {
            if (c.programEnds)
                start.run().requestEnd();
            else
                start.run().requestStop();
        };
        const int endedBefore = steps.ended;

        const auto result = startStored(start, signedIn);

        EXPECT_EQ(steps.atStep, nullptr) << "the step was reached";
        EXPECT_EQ(result.exitCode, run::StartSequence::kExitStopped);
        EXPECT_EQ(options.GetDefault_LastDateEnd(), u"15.06.2024"_s) << "a stopped start keeps no end date";
        EXPECT_EQ(result.ran, c.ran);
        EXPECT_EQ(result.stoppedBeforeRun(), !c.ran);
        if (c.ran) {
            const run::RunOutcome& outcome = start.run().lastOutcome();
            EXPECT_TRUE(outcome.stopped);
            EXPECT_EQ(outcome.endText, u"Выгрузка документов прервана."_s);
            EXPECT_EQ(outcome.unloaded, 0) << "the run stopped as soon as it could";
            EXPECT_EQ(steps.ended, endedBefore + 1);
        } else {
            EXPECT_EQ(steps.ended, endedBefore) << "no run began";
            EXPECT_FALSE(QDir(out()).exists(u"Ромашка"_s)) << "nothing was unloaded";
        }
        EXPECT_FALSE(QFile::exists(out() + QString::fromUtf16(run::UnloadFolderLock::kFileName)));
    }
}

// Once the program is ending, no start begins any more, and nothing is asked.
TEST_F(StartSequenceTest, NoStartBeginsOnceTheProgramIsEnding)
{
    const run::SignIn::Outcome signedIn = signIn();
    StepObserver steps;
    run::StartSequence start(services, steps);
    start.run().requestEnd();
    ui.boxes.clear();
    const auto result = startStored(start, signedIn);
    EXPECT_TRUE(result.stoppedBeforeRun());
    EXPECT_EQ(steps.ended, 0);
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_FALSE(QDir(out()).exists(u"Ромашка"_s));
}

} // namespace
