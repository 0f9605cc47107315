/*
 * Tests what the main window does when it is loaded: the defaults it shows over an empty store,
 * the choices, dates and placement it restores, its caption, the unattended start switch on the
 * command line, painting off screen, and the prerequisite checks that decide whether sign-in is
 * offered. Each test builds its window through the fixture's load(), which stops the status-bar
 * timer and runs Form_Load over the fixture's options, registry, virtual clock and scripted UI
 * services. Parameterised suites feed tables of inputs through the same checks, and the last two
 * suites exercise SystemPrerequisites directly against the test registry and the sandbox client
 * factory.
 */
#include <new>

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>
#include <QTabBar>
#include <QTreeWidget>

#include "MainWindowFixture.h"
#include "core/mOther.h"
#include "core/widgets/DProgressBar.h"
#include "core/widgets/mN7GraphLight.h"
#include "mainwindow/SSSplitter.h"
#include "platform/family/VersionInfo.h"
#include "platform/registry/Registry.h"

using namespace Qt::StringLiterals;

namespace mainwindow::test {

namespace {

// Built once from the window's UTF-16 key so that the tests write placement values exactly where
// the window reads them.
const QString kPlacementKey = QString::fromUtf16(frmDiadocUnloadDocs::kPlacementKey);

// Tabs are compared by the key stored as each tab's data, not by their captions.
QString currentTabKey(const QTabBar* tabs)
{
    // Reads the data of whichever tab is current, so the check also fails when the current index
    // points at the wrong tab.
    return tabs->tabData(tabs->currentIndex()).toString();
}

} // namespace

class MainWindowStartupTest : public MainWindowFixture
{
};

TEST_F(MainWindowStartupTest, FreshStoreStartsWithTheDefaultsCentredAndIdle)
{
    const auto window = load();
    const MainWindowControls& c = window->controls();

    EXPECT_FALSE(window->autoStart());
    // Loading signs in once, silently: a single entry with showDialog false.
    EXPECT_EQ(window->signIns, std::vector<bool>{false});
    EXPECT_TRUE(c.theBoxMessage->isHidden());
    EXPECT_TRUE(c.theBoxAuthorization->isEnabled());
    EXPECT_FALSE(c.theBoxAuthorization->isHidden());
    EXPECT_EQ(c.theLabelAuthorization->text(), u"Вы не авторизованы в Диадок. Требуется авторизация."_s);

    EXPECT_EQ(currentTabKey(c.theTabsTasks), u"ExecutingList"_s);
    EXPECT_EQ(currentTabKey(c.theTabsDocs), u"UnloadingList"_s);
    // Busy mode 0 is the idle state; the execute button then carries its start caption.
    EXPECT_EQ(window->busyMode(), 0);
    EXPECT_EQ(c.theButtonExecute->text(), u"Начать выгрузку"_s);

    ASSERT_EQ(c.theComboBoxTypeDate->count(), 2);
    EXPECT_EQ(c.theComboBoxTypeDate->itemText(0), u"Получения или отправки"_s);
    EXPECT_EQ(c.theComboBoxTypeDate->itemData(1).toInt(), 1);
    EXPECT_EQ(c.theComboBoxTypeDate->currentIndex(), 0);
    // The date-type combo has its two entries but stays hidden, still at index 0.
    EXPECT_TRUE(c.theComboBoxTypeDate->isHidden());

    EXPECT_EQ(c.thePath->text(), QString());
    EXPECT_EQ(c.theDateFrom->date(), QDate(2024, 3, 15));
    EXPECT_EQ(c.theDateTo->date(), QDate(2024, 3, 15));
    EXPECT_TRUE(c.theOldEndDate->isHidden());

    // Finished on by default, so the signature-rejected box is off limits but keeps its value.
    EXPECT_TRUE(c.theCheckFinished->isChecked());
    // Disabled rather than cleared: a stored value survives, as the stored-store test shows when
    // Finished is off.
    EXPECT_FALSE(c.theCheckSignatureRejected->isEnabled());
    EXPECT_FALSE(c.theCheckInternal->isChecked());
    EXPECT_FALSE(c.theCheckRevoked->isChecked());
    EXPECT_FALSE(c.theCheckNoSended->isChecked());
    EXPECT_TRUE(c.theCheckProtocol->isChecked());
    EXPECT_TRUE(c.theCheckDeleted->isChecked());
    EXPECT_TRUE(c.theCheckZip->isChecked());
    // The zip box is checked but not enabled at start.
    EXPECT_FALSE(c.theCheckZip->isEnabled());
    EXPECT_EQ(c.theCheckZip->toolTip(),
              u"Скачивать документы в виде множества файлов или zip-архивом с последующей распаковкой"_s);

    // Twips per pixel convert the twip sizes the window uses into the pixel geometry Qt reports.
    const int tx = core::TwipsPerPixelX();
    const int ty = core::TwipsPerPixelY();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(window->width(), 14130 / tx);
    EXPECT_EQ(window->height(), 8970 / ty);
    // Centring works in twips and converts back; with tx of 15 and a 1920-pixel screen: (28800 -
    // 14130) / 2 = 7335 twips, and 7335 / 15 = 489 pixels.
    EXPECT_EQ(window->x(), ((screen.width() * tx - 14130) / 2) / tx);
    EXPECT_EQ(window->y(), ((screen.height() * ty - 8970) / 2) / ty);
    EXPECT_EQ(window->windowState(), Qt::WindowNoState);
    // Without stored values the tasks pane is 2990 twips high and the filter pane 4425 wide.
    EXPECT_EQ(c.theSSSplitter->paneHeight(u"Pane Tasks"_s), 2990);
    EXPECT_EQ(window->paneFiltersWidth(), 4425);

    EXPECT_EQ(c.theTasksFailureCounter->text(), u"0"_s);
    EXPECT_EQ(c.theDocsFailureCounter->text(), u"0"_s);
    EXPECT_EQ(c.theMaxDocsCountInOneList->text(), u"0"_s);
    // No command line, so the unattended start timer is not running.
    EXPECT_FALSE(c.theStartingTimer->isActive());
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_TRUE(ui.errorDialogCalls.empty());
}

TEST_F(MainWindowStartupTest, StoredStoreRestoresChoicesDatesAndPlacement)
{
    options.Set_Path(u"/srv/archive/"_s);
    options.Set_FromDate(u"01.02.2024"_s);
    options.Set_ToDate(u"29.02.2024"_s);
    options.Set_Finished(0);
    options.Set_Internal(1);
    options.Set_NoSended(1);
    options.Set_Revoked(1);
    options.Set_SignatureRejected(1);
    options.Set_Protocol(0);
    options.Set_LoadContentByZip(0);
    options.Set_DateTypeSelect(1);
    // Placement values go through the utility under the window's key, the same place placement()
    // in the fixture reads.
    store.utility.RegistrySetValue(kPlacementKey, u"Left"_s, 1500);
    store.utility.RegistrySetValue(kPlacementKey, u"Top"_s, 900);
    store.utility.RegistrySetValue(kPlacementKey, u"Width"_s, 12000);
    store.utility.RegistrySetValue(kPlacementKey, u"Height"_s, 7500);
    store.utility.RegistrySetValue(kPlacementKey, u"WindowState"_s, 1);
    store.utility.RegistrySetValue(kPlacementKey, u"PaneFiltersWidth"_s, 5100);
    store.utility.RegistrySetValue(kPlacementKey, u"PaneTasksHeight"_s, 3300);

    const auto window = load();
    const MainWindowControls& c = window->controls();
    EXPECT_EQ(c.thePath->text(), u"/srv/archive/"_s);
    EXPECT_EQ(c.theDateFrom->date(), QDate(2024, 2, 1));
    EXPECT_EQ(c.theDateTo->date(), QDate(2024, 2, 29));
    EXPECT_FALSE(c.theCheckFinished->isChecked());
    // With Finished off the signature-rejected box is enabled again and shows its restored value.
    EXPECT_TRUE(c.theCheckSignatureRejected->isEnabled());
    EXPECT_TRUE(c.theCheckSignatureRejected->isChecked());
    EXPECT_TRUE(c.theCheckInternal->isChecked());
    EXPECT_TRUE(c.theCheckNoSended->isChecked());
    EXPECT_TRUE(c.theCheckRevoked->isChecked());
    EXPECT_FALSE(c.theCheckProtocol->isChecked());
    EXPECT_FALSE(c.theCheckZip->isChecked());
    // The date type is never restored.
    EXPECT_EQ(c.theComboBoxTypeDate->currentIndex(), 0);

    // A stored minimised state opens the window normal.
    EXPECT_EQ(window->windowState(), Qt::WindowNoState);
    // The stored Left and Top in twips become the pixel position, truncated by integer division.
    EXPECT_EQ(window->pos(), QPoint(1500 / core::TwipsPerPixelX(), 900 / core::TwipsPerPixelY()));
    EXPECT_EQ(window->width(), 12000 / core::TwipsPerPixelX());
    EXPECT_EQ(window->height(), 7500 / core::TwipsPerPixelY());
    EXPECT_EQ(window->paneFiltersWidth(), 5100);
    EXPECT_EQ(c.theSSSplitter->paneHeight(u"Pane Tasks"_s), 3300);
}

TEST_F(MainWindowStartupTest, StoredMaximisedStateOpensMaximised)
{
    // A stored state of 2 opens maximised, while 1 (minimised) above opens normal.
    store.utility.RegistrySetValue(kPlacementKey, u"WindowState"_s, 2);
    EXPECT_EQ(load()->windowState(), Qt::WindowMaximized);
}

// The clock stands at 15.03.2024, so yesterday is 14.03.2024.
TEST_F(MainWindowStartupTest, DateRulesMoveTheStartAndSetTheEndToYesterday)
{
    options.Set_FromDate(u"01.01.2024"_s);
    options.Set_ToDate(u"31.01.2024"_s);
    options.Set_DateBeginMove(1);
    options.Set_DateEndYesterday(1);
    {
        // Without a stored end of the last run the start date stays.
        const auto window = load();
        // DateBeginMove needs a stored LastDateEnd; without one the from-date stays 01.01.2024
        // while the old end is still shown next to the new one.
        EXPECT_EQ(window->controls().theDateFrom->date(), QDate(2024, 1, 1));
        EXPECT_FALSE(window->controls().theOldEndDate->isHidden());
        EXPECT_EQ(window->controls().theOldEndDate->text(), u"(ранее по 31.01.2024)"_s);
        EXPECT_EQ(window->controls().theDateTo->date(), QDate(2024, 3, 14));
    }
    // Once the last run's end is stored, the from-date moves to it: 10.03.2024.
    options.Set_LastDateEnd(u"10.03.2024"_s);
    const auto window = load();
    EXPECT_EQ(window->controls().theDateFrom->date(), QDate(2024, 3, 10));
}

// One caption row: the log and zip option values and the prefix the caption must start with.
struct CaptionCase
{
    int log;
    int zip;
    QString prefix;
};

class MainWindowCaptionTest : public MainWindowFixture, public testing::WithParamInterface<CaptionCase>
{
};

// The Zip mark appears only together with the Log mark: zip alone gives no prefix, log alone
// "+Log/ ", both "+Zip/+Log/ ".
TEST_P(MainWindowCaptionTest, CaptionCarriesTheLogAndZipMarks)
{
    options.Set_CreateLogFile(GetParam().log);
    options.Set_LoadContentByZip(GetParam().zip);
    const auto window = load();
    const QString base =
        u"Ларимо-9: Фетчлинг. Версия "_s + core::mOther::GetVersion() + u" (+DiadocAPI v. 2.14.6.210, Ж7W v. "_s;
    const QString caption = window->windowTitle();
    EXPECT_TRUE(caption.startsWith(GetParam().prefix + base)) << caption.toStdString();
    // Without an Excel identity the caption ends with a placeholder for the spreadsheet version.
    EXPECT_TRUE(caption.endsWith(u", Excel ??.?)"_s)) << caption.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Marks, MainWindowCaptionTest,
                         testing::Values(CaptionCase{0, 0, QString()}, CaptionCase{0, 1, QString()},
                                         CaptionCase{1, 0, u"+Log/ "_s}, CaptionCase{1, 1, u"+Zip/+Log/ "_s}));

TEST_F(MainWindowStartupTest, CaptionNamesEveryComponentVersion)
{
    // Before Form_Load the caption holds placeholders for every version.
    auto window = std::make_unique<TestWindow>(services({}));
    EXPECT_EQ(window->windowTitle(), u"Ларимо-9: Фетчлинг. Версия ?.?.? (+DiadocAPI v. ?.??.?.??\?)"_s);
    // With client creation failing, the DiadocAPI version stays a placeholder even after load.
    factory.failCreation();
    MainWindowServices s = services({});
    platform::family::VersionInfo version;
    s.versionInfo = &version;
    // The Excel factory's name, version and build are joined into "Табличный v. 16.0.4266" at the
    // caption's end.
    s.excelFactory = [] { return std::optional<core::ExcelIdentity>({u"Табличный"_s, u"16.0"_s, u"4266"_s}); };
    window = std::make_unique<TestWindow>(s);
    window->Form_Load();
    EXPECT_EQ(window->windowTitle(), u"Ларимо-9: Фетчлинг. Версия "_s + core::mOther::GetVersion()
                                         + u" (+DiadocAPI v. ?.??.?.???, Ж7W v. "_s
                                         + core::mOther::GetVersionN7W(&version) + u", Табличный v. 16.0.4266)"_s);
}

// One command-line row: the text passed to the window and whether it must start unattended.
struct CommandLineCase
{
    QString commandLine;
    bool autoStart;
};

class MainWindowCommandLineTest : public MainWindowFixture, public testing::WithParamInterface<CommandLineCase>
{
};

// A word that begins with "/AS" in ASCII letters of either case; one that merely holds it (a path)
// is no switch.
TEST_P(MainWindowCommandLineTest, AWordThatBeginsWithTheSwitchStartsUnattended)
{
    // An unattended start shows three ways at once: the flag, the running start timer and the
    // minimised window.
    const auto window = load(GetParam().commandLine);
    EXPECT_EQ(window->autoStart(), GetParam().autoStart);
    EXPECT_EQ(window->controls().theStartingTimer->isActive(), GetParam().autoStart);
    EXPECT_EQ(window->isMinimized(), GetParam().autoStart);
}

INSTANTIATE_TEST_SUITE_P(Switches, MainWindowCommandLineTest,
                         testing::Values(CommandLineCase{QString(), false}, CommandLineCase{u"/AUTOSTART"_s, true},
                                         CommandLineCase{u"/as"_s, true}, CommandLineCase{u"/ASK"_s, true},
                                         CommandLineCase{u"-x /autostart"_s, true}, CommandLineCase{u"AS"_s, false},
                                         CommandLineCase{u"\\AS"_s, false}, CommandLineCase{u"x/AS"_s, false},
                                         CommandLineCase{u"/tmp/assets"_s, false},
                                         CommandLineCase{u"--log=/var/log/ASSETS"_s, false},
                                         CommandLineCase{u"/a\u017F"_s, false}));

TEST_F(MainWindowStartupTest, UnattendedStartMinimisesWhateverIsStoredAndPressesExecuteThenExit)
{
    // A stored maximised state is stored on purpose, to show that an unattended start overrides
    // it.
    store.utility.RegistrySetValue(kPlacementKey, u"WindowState"_s, 2);
    // Even with automatic sign-in off, loading performs one silent sign-in.
    options.Set_AutomaticAutorization(0);
    const auto window = load(u"/AUTOSTART"_s);
    EXPECT_EQ(window->signIns, std::vector<bool>{false});
    QTimer* timer = window->controls().theStartingTimer;
    EXPECT_EQ(timer->interval(), 1000);
    ASSERT_TRUE(timer->isActive());
    window->show();
    EXPECT_TRUE(window->isMinimized());

    // Emits the timer's timeout signal at once instead of waiting the 1000 ms interval.
    QMetaObject::invokeMethod(timer, "timeout");
    EXPECT_FALSE(timer->isActive());
    // One tick runs the execute hook, then the release hook, then hides the window; the timer is
    // stopped first, so the tick cannot repeat.
    EXPECT_EQ(window->hookCalls, (std::vector<QString>{u"execute"_s, u"release"_s}));
    EXPECT_FALSE(window->isVisible());
    // A second tick does nothing.
    QMetaObject::invokeMethod(timer, "timeout");
    EXPECT_EQ(window->hookCalls.size(), 2U);
    EXPECT_TRUE(ui.boxes.empty());
}

// Nobody is there to close an unattended window: it closes after its run even when a failure
// escaped the run, which is reported; a window left open would hold the scheduled program for ever.
TEST_F(MainWindowStartupTest, UnattendedWindowClosesAfterARunThatAFailureEscaped)
{
    // With the error dialog installed, the escaped exception is reported through the scripted UI
    // services and recorded in errorDialogCalls.
    ui.errorDialogInstalled = true;
    const auto window = load(u"/AUTOSTART"_s);
    // The run throws instead of returning, so closing must not depend on the run finishing
    // normally.
    window->onExecute = [] { throw std::bad_alloc(); };
    window->show();

    QMetaObject::invokeMethod(window->controls().theStartingTimer, "timeout");
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->hookCalls, (std::vector<QString>{u"execute"_s, u"release"_s}));
    // Exactly one report, carrying the exception's text in its description.
    ASSERT_EQ(ui.errorDialogCalls.size(), 1U);
    EXPECT_TRUE(ui.errorDialogCalls[0].description.contains(u"bad allocation"_s))
        << ui.errorDialogCalls[0].description.toStdString();
}

// Counts the widgets painted.
class PaintCounter final : public QObject
{
public:
    // Paint events on widgets seen while the filter is installed.
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only paint events on widgets count; other objects and events are ignored.
        if (event->type() == QEvent::Paint && watched->isWidgetType())
            ++paints;
        // The base filter lets every event through, so counting does not change what is painted.
        return QObject::eventFilter(watched, event);
    }
};

// One painting row: the command line and whether any widget must be painted.
struct PaintingCase
{
    QString commandLine;
    bool painted;
};

// Lets gtest name a failing row by its command line instead of printing raw bytes.
void PrintTo(const PaintingCase& paintingCase, std::ostream* out)
{
    *out << '"' << paintingCase.commandLine.toStdString() << '"';
}

class MainWindowPaintingTest : public MainWindowFixture, public testing::WithParamInterface<PaintingCase>
{
};

// Off screen nobody can see the minimised unattended window: nothing of it is painted, and its
// painting takes no memory from the run. The window of a person is painted off screen as on one.
TEST_P(MainWindowPaintingTest, OnlyAWindowThatSomeoneCanSeeIsPaintedOffScreen)
{
    // The rule is about the offscreen platform only, so the test stops on any other.
    ASSERT_EQ(QGuiApplication::platformName(), u"offscreen"_s);
    const auto window = load(GetParam().commandLine);
    PaintCounter counter;
    // Installed on the application after loading, so only painting caused by showing, the progress
    // bar and busy-mode changes is counted.
    QApplication::instance()->installEventFilter(&counter);
    window->show();
    window->controls().theProgressBar->setValue(50);
    // Busy mode 2 and back to 0, each followed by an event pass, gives the window two chances to
    // repaint.
    window->SetBusyMode(2);
    QApplication::processEvents();
    window->SetBusyMode(0);
    QApplication::processEvents();
    QApplication::instance()->removeEventFilter(&counter);
    EXPECT_EQ(counter.paints > 0, GetParam().painted) << counter.paints << " paint events";
}

INSTANTIATE_TEST_SUITE_P(CommandLines, MainWindowPaintingTest,
                         testing::Values(PaintingCase{QString(), true}, PaintingCase{u"/AUTOSTART"_s, false}));

// One prerequisite row: the framework release, whether the client component exists, and the
// expected message.
struct PrerequisiteCase
{
    int release;
    bool diadocApi;
    // When a message is expected, the sign-in area is hidden and disabled and no sign-in happens.
    QString message; // empty: the sign-in area is offered
};

class MainWindowPrerequisiteTest : public MainWindowFixture, public testing::WithParamInterface<PrerequisiteCase>
{
};

TEST_P(MainWindowPrerequisiteTest, MissingPrerequisiteShowsItsTextAndOffersNoSignIn)
{
    prerequisites.release = GetParam().release;
    prerequisites.diadocApi = GetParam().diadocApi;
    const auto window = load();
    const MainWindowControls& c = window->controls();
    // An empty message means both prerequisites are met.
    if (GetParam().message.isEmpty()) {
        EXPECT_TRUE(c.theBoxMessage->isHidden());
        EXPECT_TRUE(c.theBoxAuthorization->isEnabled());
        EXPECT_EQ(window->signIns.size(), 1U);
    } else {
        EXPECT_FALSE(c.theBoxMessage->isHidden());
        EXPECT_EQ(c.theLabelHeader->text(), GetParam().message);
        EXPECT_TRUE(c.theBoxAuthorization->isHidden());
        EXPECT_FALSE(c.theBoxAuthorization->isEnabled());
        EXPECT_TRUE(window->signIns.empty());
        // With a prerequisite missing, the path box also takes no focus.
        EXPECT_EQ(c.thePath->focusPolicy(), Qt::NoFocus);
    }
    EXPECT_TRUE(ui.boxes.empty());
}

const QString kFrameworkText =
    u"Для работы программы на компьютере должен быть установлен .NET Framework версии 4.6.2 или более новый."_s;
const QString kClientText =
    u"На вашем компьютере не установлена компонента DiadocAPI. Без неё утилита работать не может."_s;

// The framework check comes first: release 394801 with the client missing still shows the
// framework text; the client text appears only from release 394802 up.
INSTANTIATE_TEST_SUITE_P(Releases, MainWindowPrerequisiteTest,
                         testing::Values(PrerequisiteCase{0, true, kFrameworkText},
                                         PrerequisiteCase{394801, true, kFrameworkText},
                                         PrerequisiteCase{394801, false, kFrameworkText},
                                         PrerequisiteCase{394802, true, QString()},
                                         PrerequisiteCase{394802, false, kClientText}));

struct StoredReleaseCase
{
    // No stored value means the registry has no Release entry.
    std::optional<quint32> stored;
    int release;
};

class SystemPrerequisitesTest : public MainWindowFixture, public testing::WithParamInterface<StoredReleaseCase>
{
};

// The release is read from the Release value under the framework key in the machine hive.
TEST_P(SystemPrerequisitesTest, FrameworkReleaseComesFromTheMachineHive)
{
    // Only rows with a value write one; the nullopt row leaves the key empty.
    if (GetParam().stored) {
        store.registry.write(platform::registry::Hive::Machine, QString::fromUtf16(SystemPrerequisites::kFrameworkKey),
                             u"Release"_s, *GetParam().stored);
    }
    const SystemPrerequisites system(store.registry, diadocAccess);
    EXPECT_EQ(system.GetDotNet45VersionLong(), GetParam().release);
}

// A missing value yields kRequiredFrameworkRelease, while a stored 0 is reported as 0; stored
// values are returned unchanged.
INSTANTIATE_TEST_SUITE_P(Stored, SystemPrerequisitesTest,
                         testing::Values(StoredReleaseCase{std::nullopt, Prerequisites::kRequiredFrameworkRelease},
                                         StoredReleaseCase{0U, 0}, StoredReleaseCase{394801U, 394801},
                                         StoredReleaseCase{394802U, 394802}, StoredReleaseCase{528040U, 528040}));

// The answer follows the factory at the time of the call: the same object reports false once
// creation fails.
TEST_F(MainWindowStartupTest, SystemPrerequisitesAskTheClientFactory)
{
    const SystemPrerequisites system(store.registry, diadocAccess);
    EXPECT_TRUE(system.IsDiadocAPI());
    factory.failCreation();
    EXPECT_FALSE(system.IsDiadocAPI());
}

} // namespace mainwindow::test
