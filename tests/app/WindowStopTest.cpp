#include <functional>
#include <ostream>

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include "XlsxReader.h"
#include "core/widgets/DProgressBar.h"
#include "core/widgets/QtUiServices.h"
#include "mainwindow/WindowRunFixture.h"
#include "run/StartSequence.h"

using namespace Qt::StringLiterals;

namespace {

using mainwindow::MainWindowControls;

// The system asks the program to end (SIGTERM or SIGINT reach the window so): the run stops as at
// the Stop answer, without its question, and the window closes without a box.
class WindowStopTest : public mainwindow::test::WindowRunFixture
{
protected:
    bool lockLeft() const { return QFile::exists(out() + u".N7_Fetchling.lock"_s); }

    // Runs the window's run, and the system's stop comes on the first pass of the messages where
    // `when` holds; false when it never held.
    bool runAndStopWhen(mainwindow::frmDiadocUnloadDocs& window, const std::function<bool()>& when)
    {
        bool stopped = false;
        ui.onProcessEvents = [&] {
            if (!stopped && when()) {
                stopped = true;
                window.stopAndClose();
            }
        };
        window.controls().theButtonExecute->click();
        ui.onProcessEvents = {};
        return stopped;
    }
};

TEST_F(WindowStopTest, ARunUnderWayStopsWithoutItsQuestionAndTheWindowClosesWithoutBoxes)
{
    options.Set_LastDateEnd(u"15.06.2024"_s);
    const auto window = load();
    window->show();
    const MainWindowControls& c = window->controls();

    ASSERT_TRUE(runAndStopWhen(
        *window, [&] { return window->busyMode() == 2 && c.theMaxDocsCountInOneList->text() != u"0"_s; }));
    EXPECT_TRUE(ui.boxes.empty()) << ui.boxes.front().prompt.toStdString();
    ASSERT_EQ(listener.ended.size(), 1U);
    EXPECT_TRUE(listener.ended.at(0).stopped);
    EXPECT_EQ(protocols().size(), 3) << "the protocols of what was done are written";
    EXPECT_FALSE(lockLeft());
    EXPECT_FALSE(window->isVisible()) << "the window closes";
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(options.GetDefault_LastDateEnd(), u"15.06.2024"_s) << "a stopped run stores no end date";
}

TEST_F(WindowStopTest, ProtocolsBeingWrittenAreFinishedAndTheWindowClosesWithoutBoxes)
{
    const auto window = load();
    window->show();

    ASSERT_TRUE(runAndStopWhen(*window, [&] { return window->busyMode() == 3; }));
    EXPECT_TRUE(ui.boxes.empty()) << ui.boxes.front().prompt.toStdString();
    ASSERT_EQ(listener.ended.size(), 1U);
    EXPECT_FALSE(listener.ended.at(0).stopped);
    EXPECT_EQ(protocols().size(), 3);
    EXPECT_FALSE(window->isVisible());
}

// The system's stop while the protocols are written comes after the run's end: the run's outcome
// was decided then. Each protocol's summary, the end text, the exit code and the end date tell that
// one end, wherever the stop came. A summary is read as its protocol begins, so a stop can only
// reach a summary still to be read: the rows stop at each protocol's first pass of the messages,
// and once more at the last pass of the HTML protocol, before the workbook's summary is read; the
// later rows reach the end text, the exit code and the end date, which are read after them all.
struct ProtocolStopCase
{
    const char* name;
    const char16_t* caption; // the protocol being written when the stop comes
    bool atItsEnd;           // at its last step rather than its first pass
};

void PrintTo(const ProtocolStopCase& row, std::ostream* os)
{
    *os << row.name;
}

class ProtocolStopTest : public WindowStopTest, public testing::WithParamInterface<ProtocolStopCase>
{
};

TEST_P(ProtocolStopTest, EveryReaderTellsTheRunsOneEnd)
{
    options.Set_LastDateEnd(u"15.06.2024"_s);
    const auto window = load();
    window->show();
    const QString caption = QString::fromUtf16(GetParam().caption);
    const bool atItsEnd = GetParam().atItsEnd;
    const auto& bar = *window->controls().theProgressBar;

    ASSERT_TRUE(runAndStopWhen(*window, [&] {
        return window->busyMode() == 3 && bar.Text() == caption && (!atItsEnd || bar.Value() >= bar.Max());
    })) << "the protocol was written";
    ASSERT_EQ(listener.ended.size(), 1U);
    const run::RunOutcome& outcome = listener.ended.at(0);
    EXPECT_FALSE(outcome.stopped);
    EXPECT_TRUE(outcome.endText.startsWith(u"Выгрузка документов завершена."_s)) << outcome.endText.toStdString();
    EXPECT_EQ(window->autoStartExitCode(), run::StartSequence::kExitDone);
    EXPECT_NE(options.GetDefault_LastDateEnd(), u"15.06.2024"_s) << "the end date of a run that ended is kept";
    ASSERT_EQ(protocols().size(), 3);

    const QString html = protocolText(u".htm"_s);
    EXPECT_TRUE(html.contains(u"Выгрузка завершена:"_s));
    EXPECT_FALSE(html.contains(u"остановлена"_s));
    QString workbook;
    for (const QString& name : protocols())
        if (name.endsWith(u".xlsx"_s))
            workbook = out() + name;
    const test::XlsxBook book = test::readXlsx(workbook);
    QStringList summary;
    for (const auto& [reference, cell] : book.sheet(u"Итоги"_s).cells)
        summary.append(cell.text);
    EXPECT_TRUE(summary.contains(u"Выгрузка завершена:"_s)) << summary.join(u'|').toStdString();
    EXPECT_FALSE(summary.join(u'|').contains(u"остановлена"_s)) << summary.join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Protocols, ProtocolStopTest,
    testing::Values(ProtocolStopCase{"Html", u"Формирование протокола выгрузки в Html-файл...", false},
                    ProtocolStopCase{"HtmlAtItsEnd", u"Формирование протокола выгрузки в Html-файл...", true},
                    ProtocolStopCase{"Excel", u"Формирование протокола выгрузки в Excel-файл...", false},
                    ProtocolStopCase{"Csv", u"Формирование протокола выгрузки в CSV-файл...", false}),
    [](const testing::TestParamInfo<ProtocolStopCase>& row) { return std::string(row.param.name); });

TEST_F(WindowStopTest, AnUnattendedStartStoppedBeforeItsRunNeverRuns)
{
    ui.unattended = true;
    const auto window = load(u"/AUTOSTART"_s);
    window->show();
    ASSERT_TRUE(window->controls().theStartingTimer->isActive());

    window->stopAndClose();

    EXPECT_FALSE(window->controls().theStartingTimer->isActive());
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(listener.ended.empty());
    EXPECT_EQ(window->autoStartExitCode(), run::StartSequence::kExitStopped);
    EXPECT_TRUE(window->stoppedBeforeRun());
    EXPECT_TRUE(protocols().isEmpty());
}

// The same with the boxes a person answers on screen (Qt's own, offscreen): the system's stop
// closes the box that is open with the answer that stops or declines, and the program goes on as
// without it.
class WindowBoxStopTest : public WindowStopTest
{
protected:
    std::unique_ptr<mainwindow::frmDiadocUnloadDocs> loadOnScreen()
    {
        mainwindow::MainWindowServices s{options, screenUi, clock, store.registry, diadoc, prerequisites};
        s.runServices = &screenServices;
        s.runListener = &listener;
        s.openFile = [this](const QString& file) {
            opened.push_back(file);
            return true;
        };
        s.startProgram = [this](const QString& program, const QStringList&) {
            started.push_back(program);
            return true;
        };
        auto window = std::make_unique<mainwindow::frmDiadocUnloadDocs>(s);
        window->controls().theTimerStatusBar->stop();
        window->Form_Load();
        return window;
    }

    // Watches the screen on every pass of the messages: once the box whose text holds prompt is
    // open, the system's stop comes. A box open on a later pass waited for a person after the
    // stop: it is noted and closed, so that the test ends.
    void stopWhenShown(mainwindow::frmDiadocUnloadDocs& window, const QString& prompt)
    {
        m_watch = std::make_unique<QTimer>();
        m_watch->setInterval(0);
        QObject::connect(m_watch.get(), &QTimer::timeout, m_watch.get(), [this, &window, prompt] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr)
                return;
            if (stopped) {
                leftOpen = true;
                box->buttons().constFirst()->click();
            } else if (box->text().contains(prompt)) {
                stopped = true;
                window.stopAndClose();
            }
        });
        m_watch->start();
    }

    core::QtUiServices screenUi{false};
    run::Services screenServices{options, clock, screenUi, diadoc, unzipper, log, api};
    std::vector<QString> started;
    bool stopped = false;
    bool leftOpen = false;

private:
    std::unique_ptr<QTimer> m_watch;
};

// The stop question and the close refusal, open while the run goes on: the run stops as at the
// Stop answer, its protocols are written, no end date is kept, and the window closes.
class RunBoxStopTest : public WindowBoxStopTest
{
protected:
    // Opens a box from inside the run, as a person's click or close arrives there.
    void runWithBoxOpened(const QString& prompt, const std::function<void(mainwindow::frmDiadocUnloadDocs&)>& open)
    {
        options.Set_LastDateEnd(u"15.06.2024"_s);
        const auto window = loadOnScreen();
        window->show();
        QTimer opener;
        opener.setInterval(0);
        bool opening = false;
        QObject::connect(&opener, &QTimer::timeout, &opener, [&] {
            if (!opening && window->busyMode() == 2 && window->controls().theMaxDocsCountInOneList->text() != u"0"_s) {
                opening = true;
                open(*window);
            }
        });
        opener.start();
        stopWhenShown(*window, prompt);
        window->controls().theButtonExecute->click();
        opener.stop();

        ASSERT_TRUE(stopped) << "the box was shown";
        EXPECT_FALSE(leftOpen) << "the box waited for a person after the stop";
        ASSERT_EQ(listener.ended.size(), 1U);
        EXPECT_TRUE(listener.ended.at(0).stopped);
        EXPECT_EQ(protocols().size(), 3);
        EXPECT_EQ(options.GetDefault_LastDateEnd(), u"15.06.2024"_s);
        EXPECT_FALSE(window->isVisible()) << "the window closes";
        EXPECT_TRUE(opened.empty());
    }
};

TEST_F(RunBoxStopTest, TheStopQuestionClosesWithStop)
{
    runWithBoxOpened(u"Вы действительно хотите прервать выгрузку документов из Диадок?"_s,
                     [](mainwindow::frmDiadocUnloadDocs& w) { w.controls().theButtonExecute->click(); });
}

TEST_F(RunBoxStopTest, TheCloseRefusalClosesWithOk)
{
    runWithBoxOpened(u"закрыть окно невозможно."_s, [](mainwindow::frmDiadocUnloadDocs& w) { w.close(); });
}

// The end box that offers the Excel protocol, open after a run: it closes with No, nothing is
// opened, and the window closes.
TEST_F(WindowBoxStopTest, TheEndBoxClosesWithNo)
{
    const auto window = loadOnScreen();
    window->show();
    stopWhenShown(*window, u"Открыть Ms Excel с протоколом выгрузки?"_s);
    window->controls().theButtonExecute->click();

    ASSERT_TRUE(stopped) << "the end box was shown";
    EXPECT_FALSE(leftOpen) << "the end box waited for a person after the stop";
    ASSERT_EQ(listener.ended.size(), 1U);
    EXPECT_FALSE(listener.ended.at(0).stopped) << "the run had ended";
    EXPECT_TRUE(opened.empty()) << "the protocol was opened";
    EXPECT_FALSE(window->isVisible());
}

// The offer of the archive viewer, open while the window closes after a run: it closes with No,
// no program is started, and the window closes.
TEST_F(WindowBoxStopTest, TheArchiveOfferClosesWithNo)
{
    const auto window = loadOnScreen();
    window->show();
    QTimer declineEndBox;
    declineEndBox.setInterval(0);
    QObject::connect(&declineEndBox, &QTimer::timeout, &declineEndBox, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->button(QMessageBox::No)->click();
    });
    declineEndBox.start();
    window->controls().theButtonExecute->click();
    declineEndBox.stop();
    ASSERT_EQ(listener.ended.size(), 1U);
    ASSERT_GT(listener.ended.at(0).unloaded, 0);

    stopWhenShown(*window, u"Файловый архив электронных документов"_s);
    window->close();

    ASSERT_TRUE(stopped) << "the offer was shown";
    EXPECT_FALSE(leftOpen) << "the offer waited for a person after the stop";
    EXPECT_TRUE(started.empty()) << "the viewer was started";
    EXPECT_FALSE(window->isVisible());
}

} // namespace
