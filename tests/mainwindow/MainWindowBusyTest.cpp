/*
 * Drives the main window loaded by MainWindowFixture through its busy modes, refused and allowed
 * closes, stored placement, saved run choices, the archive viewer question asked on close,
 * developer-only folder editing, the options dialog and the memory panel. Each test sets options
 * or registry values first, then calls load(), so the window reads them as it starts. Results are
 * read from the window's controls, the placement values in the store, hookCalls, the started list
 * of program starts, and the message boxes recorded in ui. Every box the window will show must be
 * scripted with ui.expectBox before the action that shows it, in the order the boxes appear.
 */
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTreeWidget>

#include "MainWindowFixture.h"
#include "core/MsgBox.h"
#include "core/widgets/mN7GraphLight.h"
#include "mainwindow/SSSplitter.h"
#include "platform/registry/Registry.h"
#include "support/NoFreeDescriptor.h"
#include "support/SanitizerBuild.h"

using namespace Qt::StringLiterals;

namespace mainwindow::test {

namespace {

// Key under which the window keeps its placement in the user hive; placement() reads values from
// it, and the tests remove or seed values there directly.
const QString kPlacementKey = QString::fromUtf16(frmDiadocUnloadDocs::kPlacementKey);
// Title that the refusal and failure boxes carry; it is compared in full.
const QString kTitle = u"Ларимо-9: Фетчлинг."_s;

} // namespace

// Fixture for the unparameterised tests, with a helper that gives the window a viewer it can find.
class MainWindowBusyTest : public MainWindowFixture
{
protected:
    // The family's root as the machine's settings name it, with the archive viewer in it; answers
    // the root.
    QString installViewer()
    {
        // The folder is made inside the fixture's temporary store folder, so each test gets its
        // own.
        const QString root = store.folder.filePath(u"family root"_s);
        EXPECT_TRUE(QDir().mkpath(root));
        QFile viewer(root + u"/N7_EDViewer.exe"_s);
        EXPECT_TRUE(viewer.open(QIODevice::WriteOnly));
        viewer.close();
        // Written without a trailing slash here; the missing-viewer test writes one with a slash,
        // and both expect root + "/N7_EDViewer.exe", so the window joins the two forms the same
        // way.
        store.registry.write(platform::registry::Hive::Machine, u"SOFTWARE\\Quorvel Labs\\Larimo9\\General"_s,
                             u"RootPath"_s, root);
        return root;
    }
};

// One mode given to SetBusyMode and what the controls should then show.
struct BusyCase
{
    int mode;
    QString executeCaption; // empty: no control changes
    // Whether the controls listed in the test are enabled; the execute button is enabled in every
    // case that changes controls.
    bool idle;
};

class MainWindowBusyModeTest : public MainWindowFixture, public testing::WithParamInterface<BusyCase>
{
};

TEST_P(MainWindowBusyModeTest, BusyModeSetsWhatTheUserMayTouch)
{
    // The developer login lets idle mode enable the folder button, which the idle case expects
    // along with the other controls.
    options.Set_Login(QString::fromUtf16(frmDiadocUnloadDocs::kDeveloperLogin));
    const auto window = load();
    const MainWindowControls& c = window->controls();
    // Mode 2 first puts the controls in a known busy state, so the mode 7 case can show that it
    // leaves them exactly as mode 2 set them.
    window->SetBusyMode(2);
    window->SetBusyMode(GetParam().mode);
    EXPECT_EQ(window->busyMode(), GetParam().mode);
    if (GetParam().executeCaption.isEmpty()) {
        // Any other mode is only stored: the controls keep what mode 2 set.
        EXPECT_EQ(c.theButtonExecute->text(), u"Остановить выгрузку"_s);
        EXPECT_FALSE(c.theButtonExit->isEnabled());
        return;
    }
    EXPECT_EQ(c.theButtonExecute->text(), GetParam().executeCaption);
    EXPECT_TRUE(c.theButtonExecute->isEnabled());
    // Each of these eight controls follows the idle flag: enabled in mode 0, disabled in modes 2
    // and 3.
    for (const QWidget* control : std::initializer_list<const QWidget*>{
             c.theButtonOptions, c.theButtonExit, c.theButtonAuthorization, c.theButtonSelectFolder, c.thePath,
             c.theDateTo, c.theDateFrom, c.theTreeViewPersons})
        EXPECT_EQ(control->isEnabled(), GetParam().idle) << control->objectName().toStdString();
    // The filters stay as they are in every mode.
    EXPECT_TRUE(c.theCheckProtocol->isEnabled());
}

// Mode 7 has an empty caption, which sends it down the early branch that checks mode 2's captions
// are still there.
INSTANTIATE_TEST_SUITE_P(Modes, MainWindowBusyModeTest,
                         testing::Values(BusyCase{0, u"Начать выгрузку"_s, true},
                                         BusyCase{2, u"Остановить выгрузку"_s, false},
                                         BusyCase{3, u"Остановить"_s, false}, BusyCase{7, QString(), false}));

// Without the developer login, idle mode still leaves the folder button disabled and the path
// read-only.
TEST_F(MainWindowBusyTest, FolderButtonStaysDisabledInIdleOutsideDeveloperMode)
{
    const auto window = load();
    window->SetBusyMode(0);
    EXPECT_FALSE(window->controls().theButtonSelectFolder->isEnabled());
    EXPECT_TRUE(window->controls().thePath->isReadOnly());
}

// A mode during which a close is refused, and the words naming its process in the prompt.
struct RefusalCase
{
    int mode;
    QString kind;
};

class MainWindowRefusalTest : public MainWindowFixture, public testing::WithParamInterface<RefusalCase>
{
};

TEST_P(MainWindowRefusalTest, CloseIsRefusedWhileBusy)
{
    const auto window = load();
    window->show();
    window->SetBusyMode(GetParam().mode);
    // One OK answer is scripted for the information box that the refused close shows.
    ui.expectBox(core::msgbox::vbOK);
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    ASSERT_EQ(ui.boxes.size(), 1U);
    // The prompt is the fixed start, then kind, then a comma, CRLF and the ending; with mode 5,
    // kind "..." gives "Пока идёт процесс...," on the first line.
    EXPECT_EQ(ui.boxes[0].prompt, u"Пока идёт процесс"_s + GetParam().kind + u",\r\nзакрыть окно невозможно."_s);
    EXPECT_EQ(ui.boxes[0].style, core::msgbox::vbInformation);
    EXPECT_EQ(ui.boxes[0].title, kTitle);
    // A refused close neither runs the release hook nor stores the placement.
    EXPECT_TRUE(window->hookCalls.empty());
    EXPECT_FALSE(placement(u"PaneTasksHeight"_s).has_value());

    // Back in idle, the same window closes, and the hook runs exactly once.
    window->SetBusyMode(0);
    EXPECT_TRUE(window->close());
    EXPECT_EQ(window->hookCalls, std::vector<QString>{u"release"_s});
}

INSTANTIATE_TEST_SUITE_P(Modes, MainWindowRefusalTest,
                         testing::Values(RefusalCase{2, u" выгрузки документов"_s},
                                         RefusalCase{3, u" формирования протокола выгрузки"_s},
                                         RefusalCase{5, u"..."_s}));

TEST_F(MainWindowBusyTest, PlacementRoundTripsThroughTheStore)
{
    // Window position and size are stored in twips: Left is 40 * tx, Width 900 * tx, Height 560 *
    // ty. Pane sizes are set in twips and stored as given.
    const int tx = core::TwipsPerPixelX();
    const int ty = core::TwipsPerPixelY();
    {
        const auto window = load();
        window->show();
        window->move(40, 30);
        window->resize(900, 560);
        window->controls().theSSSplitter->setPaneHeight(u"Pane Tasks"_s, 3600);
        window->controls().theSSSplitter->setPaneWidth(u"Pane Filters"_s, 4800);
        // Ending a drag is what makes the window take the new pane width, as paneFiltersWidth then
        // shows.
        emit window->controls().theSSSplitter->SplitterEndDrag();
        EXPECT_EQ(window->paneFiltersWidth(), 4800);
        EXPECT_TRUE(window->close());
    }
    EXPECT_EQ(placement(u"WindowState"_s), platform::registry::Value(quint32(0)));
    EXPECT_EQ(placement(u"Left"_s), platform::registry::Value(quint32(40 * tx)));
    EXPECT_EQ(placement(u"Width"_s), platform::registry::Value(quint32(900 * tx)));
    EXPECT_EQ(placement(u"Height"_s), platform::registry::Value(quint32(560 * ty)));
    EXPECT_EQ(placement(u"PaneTasksHeight"_s), platform::registry::Value(quint32(3600)));
    EXPECT_EQ(placement(u"PaneFiltersWidth"_s), platform::registry::Value(quint32(4800)));

    // A second window reads back everything the first stored: position, size and both pane sizes.
    const auto again = load();
    again->show();
    EXPECT_EQ(again->pos(), QPoint(40, 30));
    EXPECT_EQ(again->size(), QSize(900, 560));
    EXPECT_EQ(again->controls().theSSSplitter->paneHeight(u"Pane Tasks"_s), 3600);
    EXPECT_EQ(again->controls().theSSSplitter->paneWidth(u"Pane Filters"_s), 4800);
    // A change of the window's width goes to the queues; the filter column keeps its width.
    again->resize(1000, 560);
    EXPECT_EQ(again->controls().theSSSplitter->paneWidth(u"Pane Filters"_s), 4800);
}

TEST_F(MainWindowBusyTest, MaximisedStoresOnlyItsStateAndMinimisedNeither)
{
    // Left is seeded so the test can see which closes leave it untouched.
    store.utility.RegistrySetValue(kPlacementKey, u"Left"_s, 1234);
    {
        const auto window = load();
        window->showMaximized();
        EXPECT_TRUE(window->close());
    }
    // A maximised close writes state 2 and the pane height, but neither Left nor Width.
    EXPECT_EQ(placement(u"WindowState"_s), platform::registry::Value(quint32(2)));
    EXPECT_EQ(placement(u"Left"_s), platform::registry::Value(quint32(1234)));
    EXPECT_FALSE(placement(u"Width"_s).has_value());
    EXPECT_TRUE(placement(u"PaneTasksHeight"_s).has_value());

    // State and pane height are removed, so the minimised close shows what it writes by itself:
    // the pane height again, but no state and no Left.
    store.registry.removeValue(platform::registry::Hive::User, kPlacementKey, u"WindowState"_s);
    store.registry.removeValue(platform::registry::Hive::User, kPlacementKey, u"PaneTasksHeight"_s);
    {
        const auto window = load();
        window->showMinimized();
        EXPECT_TRUE(window->close());
    }
    EXPECT_FALSE(placement(u"WindowState"_s).has_value());
    EXPECT_EQ(placement(u"Left"_s), platform::registry::Value(quint32(1234)));
    EXPECT_TRUE(placement(u"PaneTasksHeight"_s).has_value());
}

// Closing writes the dates, the check boxes and each tree node's check state into options.
TEST_F(MainWindowBusyTest, ClosingStoresTheRunChoices)
{
    const auto window = load();
    const MainWindowControls& c = window->controls();
    c.theDateFrom->setDate(QDate(2024, 1, 2));
    c.theCheckFinished->setChecked(false);
    c.theCheckRevoked->setChecked(true);
    auto* node = new QTreeWidgetItem(c.theTreeViewPersons, {u"Ромашка"_s});
    node->setData(0, Qt::UserRole, u"org7701234567/770101001"_s);
    node->setCheckState(0, Qt::Unchecked);
    auto* department = new QTreeWidgetItem(node, {u"Склад"_s});
    department->setData(0, Qt::UserRole, u"org7701234567/770101001|dep42"_s);
    department->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(window->close());
    EXPECT_EQ(options.Get_FromDate(), u"02.01.2024"_s);
    EXPECT_EQ(options.GetDefault_ToDate(), u"15.03.2024"_s);
    EXPECT_EQ(options.Get_Finished(), 0);
    EXPECT_EQ(options.GetDefault_Revoked(), 1);
    EXPECT_EQ(options.Get_DateTypeSelect(), 0);
    // An organisation node is stored under its whole UserRole value, while a department is stored
    // under the part after "|", so "dep42" here.
    EXPECT_EQ(options.Get_OrgChecked(u"org7701234567/770101001"_s), 0);
    EXPECT_EQ(options.Get_OrgChecked(u"dep42"_s), 1);
}

TEST_F(MainWindowBusyTest, NoViewerQuestionWithoutUnloadedDocumentsOrUnattended)
{
    // A last run count of -1 or 0 closes without the viewer question, and so does the /AS argument
    // even with 5 documents.
    for (const int unloaded : {-1, 0}) {
        const auto window = load();
        window->unloadedInLastRun = unloaded;
        EXPECT_TRUE(window->close());
    }
    const auto unattended = load(u"/AS"_s);
    unattended->unloadedInLastRun = 5;
    EXPECT_TRUE(unattended->close());
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_TRUE(started.empty());
}

TEST_F(MainWindowBusyTest, ViewerQuestionAnsweredNoStartsNothing)
{
    const auto window = load();
    window->unloadedInLastRun = 3;
    // Answering No lets the close go on and starts nothing.
    ui.expectBox(core::msgbox::vbNo);
    EXPECT_TRUE(window->close());
    ASSERT_EQ(ui.boxes.size(), 1U);
    EXPECT_EQ(ui.boxes[0].prompt,
              u"Открыть Ларимо-9: Файловый архив электронных документов в корневой папке выгрузки?"_s);
    EXPECT_EQ(ui.boxes[0].style, core::msgbox::vbInformation | core::msgbox::vbYesNo);
    EXPECT_TRUE(started.empty());
}

TEST_F(MainWindowBusyTest, ViewerMissingFromTheFamilyRootIsReportedAndTheWindowCloses)
{
    // The root points at a folder that holds no viewer file.
    const QString root = store.folder.filePath(u"family"_s);
    store.registry.write(platform::registry::Hive::Machine, u"SOFTWARE\\Quorvel Labs\\Larimo9\\General"_s,
                         u"RootPath"_s, root + u"/"_s);
    const auto window = load();
    window->show();
    window->unloadedInLastRun = 3;
    // Yes to the viewer question, then OK to the not-found report; the close still succeeds and
    // the window is hidden.
    ui.expectBox(core::msgbox::vbYes);
    ui.expectBox(core::msgbox::vbOK);
    EXPECT_TRUE(window->close());
    ASSERT_EQ(ui.boxes.size(), 2U);
    EXPECT_EQ(ui.boxes[1].prompt, u"Файл "_s + root + u"/N7_EDViewer.exe не найден."_s);
    EXPECT_EQ(ui.boxes[1].title, kTitle);
    EXPECT_TRUE(started.empty());
    EXPECT_FALSE(window->isVisible());
}

TEST_F(MainWindowBusyTest, ViewerStartsWithTheArchiveAsOneArgument)
{
    const QString root = installViewer();
    // A path with spaces and quotes: Files.n7t is appended to it, and the result is passed as one
    // argument with no added quoting.
    options.Set_Path(u"/srv/archive \"2024\"/"_s);
    const auto window = load();
    window->unloadedInLastRun = 1;
    ui.expectBox(core::msgbox::vbYes);
    EXPECT_TRUE(window->close());
    ASSERT_EQ(started.size(), 1U);
    EXPECT_EQ(started[0].first, root + u"/N7_EDViewer.exe"_s);
    EXPECT_EQ(started[0].second, QStringList{u"/srv/archive \"2024\"/Files.n7t"_s});
}

TEST_F(MainWindowBusyTest, AViewerThatCannotStartIsReportedAndTheWindowCloses)
{
    const QString root = installViewer();
    // With program starts made to fail, the window reports the failure with an exclamation box and
    // still closes.
    programStarts = false;
    const auto window = load();
    window->show();
    window->unloadedInLastRun = 1;
    ui.expectBox(core::msgbox::vbYes);
    ui.expectBox(core::msgbox::vbOK);
    EXPECT_TRUE(window->close());
    ASSERT_EQ(ui.boxes.size(), 2U);
    EXPECT_EQ(ui.boxes[1].prompt, u"Не удалось запустить программу "_s + root + u"/N7_EDViewer.exe."_s);
    EXPECT_EQ(ui.boxes[1].style, core::msgbox::vbExclamation);
    EXPECT_EQ(ui.boxes[1].title, kTitle);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(MainWindowBusyTest, FolderBoxGrowsForLongPathsOnlyInDeveloperMode)
{
    options.Set_Login(QString::fromUtf16(frmDiadocUnloadDocs::kDeveloperLogin));
    const auto window = load();
    window->show();
    const MainWindowControls& c = window->controls();
    // Reads the pane height at each call, after every change of the text.
    const auto paneHeight = [&c] { return c.theSSSplitter->paneHeight(u"Pane Path"_s); };
    EXPECT_FALSE(c.theButtonSelectFolder->isHidden());
    EXPECT_FALSE(c.thePath->isReadOnly());

    // In developer mode, 15 characters keep the pane at 810 with the long-path label hidden. 16
    // characters show the label, grow the pane to 1290 and lock its height. Going back to 15
    // undoes both.
    c.thePath->setText(QString(15, u'a'));
    EXPECT_TRUE(c.theLabelVeryLongPath->isHidden());
    EXPECT_EQ(paneHeight(), 810);
    c.thePath->setText(QString(16, u'a'));
    EXPECT_FALSE(c.theLabelVeryLongPath->isHidden());
    EXPECT_EQ(paneHeight(), 1290);
    EXPECT_TRUE(c.theSSSplitter->paneLockHeight(u"Pane Path"_s));
    c.thePath->setText(QString(15, u'a'));
    EXPECT_TRUE(c.theLabelVeryLongPath->isHidden());
    EXPECT_EQ(paneHeight(), 810);
}

// A login and an account type that together must not give developer mode; the developer login
// itself is refused with account type 2.
struct DeveloperCase
{
    QString login;
    int accountType;
};

class MainWindowNotDeveloperTest : public MainWindowFixture, public testing::WithParamInterface<DeveloperCase>
{
};

TEST_P(MainWindowNotDeveloperTest, FolderBoxStaysReadOnlyAndShort)
{
    options.Set_Login(GetParam().login);
    options.Set_TypeDiadocAccount(GetParam().accountType);
    const auto window = load();
    window->show();
    const MainWindowControls& c = window->controls();
    // 40 characters, far past the 16 that show the label in developer mode, still leave the pane
    // at 810.
    c.thePath->setText(QString(40, u'a'));
    EXPECT_TRUE(c.theButtonSelectFolder->isHidden());
    EXPECT_FALSE(c.theButtonSelectFolder->isEnabled());
    EXPECT_TRUE(c.thePath->isReadOnly());
    EXPECT_TRUE(c.theLabelVeryLongPath->isHidden());
    EXPECT_EQ(c.theSSSplitter->paneHeight(u"Pane Path"_s), 810);
}

INSTANTIATE_TEST_SUITE_P(Logins, MainWindowNotDeveloperTest,
                         testing::Values(DeveloperCase{u"user@example.org"_s, 1},
                                         DeveloperCase{u"Developer@Quorvel-Labs.example"_s, 1},
                                         DeveloperCase{QString::fromUtf16(frmDiadocUnloadDocs::kDeveloperLogin), 2}));

// Ticking "finished" disables the signature-rejected box but keeps its tick; unticking it enables
// the box again.
TEST_F(MainWindowBusyTest, FinishedOnlyDisablesSignatureRejectedWithoutClearingIt)
{
    options.Set_Finished(0);
    options.Set_SignatureRejected(1);
    const auto window = load();
    const MainWindowControls& c = window->controls();
    EXPECT_TRUE(c.theCheckSignatureRejected->isEnabled());
    c.theCheckFinished->click();
    EXPECT_FALSE(c.theCheckSignatureRejected->isEnabled());
    EXPECT_TRUE(c.theCheckSignatureRejected->isChecked());
    c.theCheckFinished->click();
    EXPECT_TRUE(c.theCheckSignatureRejected->isEnabled());
}

TEST_F(MainWindowBusyTest, CancelledFolderChooserLeavesTheFolder)
{
    options.Set_Login(QString::fromUtf16(frmDiadocUnloadDocs::kDeveloperLogin));
    options.Set_Path(u"/srv/archive/"_s);
    const auto window = load();
    // An empty answer from the folder chooser stands for a cancel; the path stays as it was, and
    // every scripted answer is used.
    ui.expectFolder(QString());
    window->controls().theButtonSelectFolder->click();
    EXPECT_EQ(window->controls().thePath->text(), u"/srv/archive/"_s);
    EXPECT_TRUE(ui.allScriptedAnswersUsed());
}

TEST_F(MainWindowBusyTest, OptionsButtonRereadsFolderDateRulesZipAndCaption)
{
    const auto window = load();
    bool dialogShown = false;
    // The options dialog is modal: the changes are made in it and accepted with OK.
    QTimer::singleShot(0, [&] {
        // The single shot runs inside the modal dialog's event loop; if another modal widget is
        // active, it does nothing, dialogShown stays false and the test fails.
        QWidget* dialog = QApplication::activeModalWidget();
        if (dialog == nullptr || dialog->objectName() != u"frmOptions")
            return;
        dialogShown = true;
        dialog->findChild<QLineEdit*>(u"thePath"_s)->setText(u"/srv/new/"_s);
        dialog->findChild<QCheckBox*>(u"theCheckBoxLoadContentByZip"_s)->setChecked(false);
        dialog->findChild<QCheckBox*>(u"theCheckBoxLogFile"_s)->setChecked(true);
        // End date yesterday moves the "to" date back one day, from the 15.03.2024 the other tests
        // see to 14.03.2024.
        dialog->findChild<QCheckBox*>(u"theCheckBoxDateEndYesterday"_s)->setChecked(true);
        dialog->findChild<QPushButton*>(u"theOK"_s)->click();
    });
    window->controls().theButtonOptions->click();
    EXPECT_TRUE(dialogShown);
    EXPECT_EQ(window->controls().thePath->text(), u"/srv/new/"_s);
    EXPECT_FALSE(window->controls().theCheckZip->isChecked());
    // With the log file ticked, the caption begins with "+Log/ ".
    EXPECT_TRUE(window->windowTitle().startsWith(u"+Log/ Ларимо-9"_s));
    EXPECT_EQ(window->controls().theDateTo->date(), QDate(2024, 3, 14));
}

TEST_F(MainWindowBusyTest, MemoryPanelShowsTheWorkingSetEverySecond)
{
    const auto window = load();
    // The timer's timeout is invoked directly, so the test need not wait a second.
    QMetaObject::invokeMethod(window->controls().theTimerStatusBar, "timeout");
    const QString text = window->statusPanelText(2);
    EXPECT_TRUE(text.startsWith(u"Используется "_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u" ОЗУ (пик "_s)) << text.toStdString();
    EXPECT_TRUE(text.endsWith(u") "_s));
    // The tick lets pending events through, which the scripted ui counts.
    EXPECT_GT(ui.processEventsCalls, 0);
}

// A run short of descriptors leaves the timer none for its look at /proc: the figures are only
// shown, so the panel keeps the last ones and no failure box stops the program (the scripted boxes
// fail on any).
TEST_F(MainWindowBusyTest, MemoryPanelKeepsItsFiguresWhenNoDescriptorIsFree)
{
    if (testsupport::sanitizerNeedsFreeDescriptors())
        GTEST_SKIP() << "the sanitizer build needs free descriptors to check the types it meets";
    const auto window = load();
    QMetaObject::invokeMethod(window->controls().theTimerStatusBar, "timeout");
    const QString shown = window->statusPanelText(2);
    ASSERT_TRUE(shown.startsWith(u"Используется "_s)) << shown.toStdString();
    {
        // The descriptor limit is lowered only inside these braces, so just the second tick runs
        // short; after it, the panel must show the first figures unchanged.
        const testsupport::NoFreeDescriptor limit;
        ASSERT_TRUE(limit.lowered());
        QMetaObject::invokeMethod(window->controls().theTimerStatusBar, "timeout");
    }
    EXPECT_EQ(window->statusPanelText(2), shown);
}

TEST_F(MainWindowBusyTest, WindowPictureIsTakenForALook)
{
    options.Set_Path(u"/srv/archive/"_s);
    const auto window = load();
    window->show();
    const QPixmap picture = window->grab();
    EXPECT_FALSE(picture.isNull());
    // Saved only where asked, for a person to look at.
    if (const QString folder = qEnvironmentVariable("FETCHLING_SCREENSHOT_DIR"); !folder.isEmpty()) {
        EXPECT_TRUE(picture.save(QDir(folder).filePath(u"mainwindow.png"_s)));
    }
}

} // namespace mainwindow::test
