/*
 * Tests the sign-in dialog by driving its named child widgets from inside dialogstest::whenShown
 * callbacks. After each callback, the test checks what Execute returned, what the fixture's
 * options and registry hold, and which message boxes the scripted ui recorded. Each callback must
 * leave the dialog closed, by Exit, by a frame close or by signing in, so that Execute returns.
 * Answers to message boxes are queued with ui.expectBox before Execute and are used in order.
 * Window placement is read and stored in twips, at 15 per pixel, under kSignInKey.
 */
#include <optional>

#include <QApplication>
#include <QCheckBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "DialogsFixture.h"
#include "base/FailureTexts.h"
#include "core/MsgBox.h"
#include "dialogs/frmDiadocAutorization2.h"
#include "platform/diadoc/SandboxService.h"

using namespace Qt::StringLiterals;
using namespace core::msgbox;
using dialogs::frmDiadocAutorization2;

namespace {

// Window title with nothing changed; any edit appends " *" to it, and that mark is what the tests
// read as "modified".
const QString kBaseCaption = u"Ларимо-9: Фетчлинг. Авторизация"_s;
// The prompt uses CRLF line ends, so a comparison with plain "\n" would fail.
const QString kSaveQuestion = u"Данные были изменены.\r\n\r\nСохранить изменения?"_s;
// Registry key holding both the sign-in settings and the window placement that placement() reads.
const QString kSignInKey = u"Software\\Quorvel Labs\\N7_Fetchling\\frmDiadocAutorization"_s;

// Builds one certificate entry for the sandbox. An Undefined qualified leaves the key out
// entirely, which is the "qualification unknown" case, rather than storing null or false.
QJsonObject certificate(const QString& thumbprint, const QString& name, const QString& end, const QJsonValue& qualified)
{
    QJsonObject c{
        {u"thumbprint"_s, thumbprint}, {u"name"_s, name}, {u"beginDate"_s, u"2024-01-01"_s}, {u"endDate"_s, end}};
    if (!qualified.isUndefined())
        c.insert(u"qualified"_s, qualified);
    return c;
}

// Two certificates to list, one listed twice, and three that must not be listed: ended a second
// before now, not qualified, qualification unknown.
QJsonArray certificates()
{
    // BBBB ends exactly at the clock's now and is still listed, so an end equal to now counts as
    // valid. For the duplicate AAAA, the first entry wins: the listed text shows the 2026 end, not
    // the copy's 2027 one.
    return {certificate(u"AAAA"_s, u"Алексеев"_s, u"2026-01-01T00:00:00"_s, true),
            certificate(u"BBBB"_s, u"Борисова"_s, u"2025-01-10T12:00:00"_s, true),
            certificate(u"CCCC"_s, u"Сидоров"_s, u"2025-01-10T11:59:59"_s, true),
            certificate(u"DDDD"_s, u"Дмитриев"_s, u"2026-01-01T00:00:00"_s, false),
            certificate(u"EEEE"_s, u"Егоров"_s, u"2026-01-01T00:00:00"_s, QJsonValue::Undefined),
            certificate(u"AAAA"_s, u"Алексеев (копия)"_s, u"2027-01-01T00:00:00"_s, true)};
}

class SignInDialogTest : public ::testing::Test, public dialogstest::DialogsFixture
{
protected:
    // Searches the dialog's whole child tree by objectName. A missing widget is recorded as a
    // non-fatal failure naming it, and nullptr is returned.
    template <typename T> T* child(const QString& name) const
    {
        T* found = dialog.findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    QLineEdit* edit(const QString& name) const { return child<QLineEdit>(name); }
    QRadioButton* option(const QString& name) const { return child<QRadioButton>(name); }
    QTreeWidget* tree() const { return child<QTreeWidget>(u"theTreeViewCertificates"_s); }
    QPushButton* button(const QString& name) const { return child<QPushButton>(name); }
    // Reads the thumbprint each top-level node carries in column 0 under Qt::UserRole, in display
    // order.
    QStringList nodeKeys() const
    {
        QStringList keys;
        for (int i = 0; i < tree()->topLevelItemCount(); ++i)
            keys.append(tree()->topLevelItem(i)->data(0, Qt::UserRole).toString());
        return keys;
    }
    QTreeWidgetItem* node(int index) const { return tree()->topLevelItem(index); }
    // Sets the check state directly, so the dialog's own reaction to an item change (unticking the
    // others, enabling the sign-in button) runs just as for a click.
    void tick(int index, bool on) const { node(index)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked); }
    // -12345 comes back when the value is absent, which lets tests tell "not stored" from a stored
    // 0.
    int placement(const QString& name) const { return registry.utility.RegistryGetLong(kSignInKey, name, -12345); }

    // The body runs after the dialog member below is constructed, so the dialog must read the
    // certificate sandbox later, when it is shown. The test that rewrites the sandbox to empty
    // relies on this.
    SignInDialogTest() { writeCertificateSandbox(certificates()); }

    // Shared by every TEST_F. Tests that need a fresh dialog per loop iteration construct their
    // own from the same fixture parts.
    frmDiadocAutorization2 dialog{ui, options, diadoc, clock};
};

TEST_F(SignInDialogTest, ListsQualifiedCertificatesStillValidOncePerThumbprint)
{
    dialogstest::whenShown([&] {
        // Of the six entries, only the two that are qualified, unexpired and first for their
        // thumbprint remain.
        EXPECT_EQ(nodeKeys(), (QStringList{u"AAAA"_s, u"BBBB"_s}));
        // Dates are shown as dd.MM.yyyy, taken from beginDate and from the date part of endDate.
        EXPECT_EQ(node(0)->text(0), u"Алексеев (действителен c 01.01.2024 по 01.01.2026)"_s);
        // With no stored certificate, nothing is ticked.
        EXPECT_EQ(node(0)->checkState(0), Qt::Unchecked);
        EXPECT_TRUE(option(u"theOptionCertificate"_s)->isEnabled());
        testsupport::screenshot(dialog, u"signin-dialog"_s);
        button(u"theCancel"_s)->click();
    });
    // Exit with nothing changed returns false and asks no question.
    EXPECT_FALSE(dialog.Execute());
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_TRUE(ui.errorDialogCalls.empty());
}

TEST_F(SignInDialogTest, SigningInStoresTheSettingsWithThePasswordExactlyAsTyped)
{
    // Kind 1 is the login and password kind, as the option checked below shows.
    options.Set_TypeDiadocAccount(1);
    options.Set_Login(u"buh"_s);
    options.Set_Password(u"старый"_s);
    options.Set_Certificate(u"BBBB"_s);
    options.Set_AutomaticAutorization(0);
    dialogstest::whenShown([&] {
        EXPECT_EQ(dialog.windowTitle(), kBaseCaption);
        EXPECT_TRUE(option(u"theOptionLoginPassword"_s)->isChecked());
        EXPECT_EQ(edit(u"theLogin"_s)->text(), u"buh"_s);
        EXPECT_EQ(edit(u"thePassword"_s)->text(), u"старый"_s);
        // Node 1 is BBBB, the stored thumbprint, and it is ticked even though the certificate kind
        // is not selected.
        EXPECT_EQ(node(1)->checkState(0), Qt::Checked) << "the stored certificate is ticked";
        EXPECT_FALSE(tree()->isEnabled());
        const auto* automatic = child<QCheckBox>(u"theAutomaticAutorization"_s);
        EXPECT_FALSE(automatic->isChecked());
        EXPECT_TRUE(automatic->isEnabled());

        edit(u"theLogin"_s)->setText(u"  buh@romashka.ru "_s);
        edit(u"thePassword"_s)->setText(u" пароль с пробелами  "_s);
        // The server URL is given with blanks around the sandbox folder; the stored value must
        // come back trimmed.
        edit(u"theDiadocServerURL"_s)->setText(u"  "_s + sandboxFolder() + u" "_s);
        EXPECT_EQ(dialog.windowTitle(), kBaseCaption + u" *"_s);
        button(u"theButtomAutorization"_s)->click();
    });
    // A successful sign-in returns true and stores every field without asking the save question.
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(options.Get_TypeDiadocAccount(), 1);
    // The login is trimmed, while the password below keeps its leading and trailing spaces.
    EXPECT_EQ(options.Get_Login(), u"buh@romashka.ru"_s);
    EXPECT_EQ(options.GetDefault_Password(), u" пароль с пробелами  "_s);
    EXPECT_EQ(options.Get_DiadocServerURL(), sandboxFolder());
    EXPECT_EQ(options.GetDefault_Certificate(), u"BBBB"_s) << "the ticked certificate is stored with either kind";
    EXPECT_EQ(options.Get_AutomaticAutorization(), 0);
    // The store keeps the credentials transformed, never as typed.
    EXPECT_NE(registry.utility.RegistryGetString(kSignInKey, u"XP"_s, QString()), u" пароль с пробелами  "_s);
    // The plain "P" value stays empty, so the password is only ever stored under "XP".
    EXPECT_EQ(registry.utility.RegistryGetString(kSignInKey, u"P"_s, QString()), QString());
    EXPECT_TRUE(ui.boxes.empty());
}

// A newcomer: nothing stored, so restoring the controls changes none of them and the mark,
// already clear, is never set. The caption is there all the same.
TEST(SignInDialogEmptyStoreTest, TheCaptionIsSetBeforeAnyChange)
{
    // A standalone fixture with nothing stored in it, used instead of the TEST_F fixture.
    dialogstest::DialogsFixture fixture;
    frmDiadocAutorization2 newcomer{fixture.ui, fixture.options, fixture.diadoc, fixture.clock};
    QString caption;
    dialogstest::whenShown([&] {
        caption = newcomer.windowTitle();
        newcomer.findChild<QPushButton*>(u"theCancel"_s)->click();
    });
    EXPECT_FALSE(newcomer.Execute());
    EXPECT_EQ(caption, kBaseCaption);
}

TEST_F(SignInDialogTest, FailingCertificateStoreStillOpensTheDialogForLogin)
{
    // Makes the sandbox service fail the certificate listing with this text, so the dialog gets an
    // error instead of a list.
    platform::diadoc::FaultRule rule;
    rule.operation = u"GetPersonalCertificates"_s;
    rule.text = u"Хранилище сертификатов недоступно"_s;
    factory.service(sandboxFolder())->addFault(rule);
    // The stored certificate kind cannot be used once listing fails; after switching and signing
    // in, kind 1 is stored.
    options.Set_TypeDiadocAccount(2);
    dialogstest::whenShown([&] {
        EXPECT_EQ(tree()->topLevelItemCount(), 0);
        EXPECT_FALSE(option(u"theOptionCertificate"_s)->isEnabled());
        // The failure text is shown as the tree's tooltip rather than in a message box;
        // errorDialogCalls stays empty.
        EXPECT_TRUE(tree()->toolTip().contains(rule.text));
        option(u"theOptionLoginPassword"_s)->click();
        edit(u"theLogin"_s)->setText(u"buh"_s);
        EXPECT_TRUE(button(u"theButtomAutorization"_s)->isEnabled());
        button(u"theButtomAutorization"_s)->click();
    });
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(options.Get_TypeDiadocAccount(), 1);
    EXPECT_EQ(options.Get_Login(), u"buh"_s);
    EXPECT_TRUE(ui.errorDialogCalls.empty());
}

TEST_F(SignInDialogTest, ACertificateStoreAnsweringNothingIsReportedAsTheMissingObject)
{
    platform::diadoc::FaultRule rule;
    rule.operation = u"GetPersonalCertificates"_s;
    // The listing returns no object at all instead of failing with a text; the tooltip then
    // carries the shared "object not set" failure text after the fixed prefix.
    rule.effect = platform::diadoc::FaultEffect::Nothing;
    factory.service(sandboxFolder())->addFault(rule);
    QString toolTip;
    dialogstest::whenShown([&] {
        toolTip = tree()->toolTip();
        button(u"theCancel"_s)->click();
    });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(toolTip, u"Список сертификатов не получен: "_s + QString::fromUtf16(core::failure::kObjectNotSet));
}

TEST_F(SignInDialogTest, CertificateKindWithoutCertificatesLeavesBothKindsUnselected)
{
    // An empty sandbox after construction means the dialog lists no certificates, even though it
    // was built while the sandbox still held some.
    writeCertificateSandbox({});
    options.Set_TypeDiadocAccount(2);
    dialogstest::whenShown([&] {
        // A stored certificate kind with nothing to list selects neither kind and disables every
        // input until a kind is chosen.
        EXPECT_FALSE(option(u"theOptionLoginPassword"_s)->isChecked());
        EXPECT_FALSE(option(u"theOptionCertificate"_s)->isChecked());
        EXPECT_FALSE(option(u"theOptionCertificate"_s)->isEnabled());
        for (const QString& name : {u"theLogin"_s, u"thePassword"_s})
            EXPECT_FALSE(edit(name)->isEnabled()) << name.toStdString();
        EXPECT_FALSE(tree()->isEnabled());
        EXPECT_FALSE(button(u"theButtomAutorization"_s)->isEnabled());

        option(u"theOptionLoginPassword"_s)->click();
        EXPECT_TRUE(edit(u"theLogin"_s)->isEnabled());
        EXPECT_FALSE(button(u"theButtomAutorization"_s)->isEnabled()) << "no login yet";
        edit(u"theLogin"_s)->setText(u"   "_s);
        // Blanks enable the button because the check is for non-empty text, yet they are trimmed
        // away when stored.
        EXPECT_TRUE(button(u"theButtomAutorization"_s)->isEnabled()) << "blanks count as a login";
        button(u"theButtomAutorization"_s)->click();
    });
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(options.Get_Login(), QString()) << "a login of blanks is stored empty";
}

TEST_F(SignInDialogTest, AtMostOneCertificateIsTickedAndTickingMarksNothingModified)
{
    // With kind 2 and certificates present, the certificate option is checked and the login fields
    // are disabled.
    options.Set_TypeDiadocAccount(2);
    dialogstest::whenShown([&] {
        EXPECT_TRUE(option(u"theOptionCertificate"_s)->isChecked());
        EXPECT_TRUE(tree()->isEnabled());
        EXPECT_FALSE(edit(u"theLogin"_s)->isEnabled());
        QPushButton* signIn = button(u"theButtomAutorization"_s);
        EXPECT_FALSE(signIn->isEnabled());
        tick(0, true);
        EXPECT_TRUE(signIn->isEnabled());
        // Ticking node 1 unticks node 0, so at most one certificate is ever checked.
        tick(1, true);
        EXPECT_EQ(node(0)->checkState(0), Qt::Unchecked);
        EXPECT_EQ(node(1)->checkState(0), Qt::Checked);
        tick(1, false);
        // Unticking the only ticked node disables sign-in again.
        EXPECT_FALSE(signIn->isEnabled());
        tick(0, true);
        // Tick changes never add the " *" mark, so Exit afterwards asks nothing and stores no
        // certificate.
        EXPECT_EQ(dialog.windowTitle(), kBaseCaption);
        button(u"theCancel"_s)->click();
    });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_TRUE(ui.boxes.empty()) << "a changed tick alone asks nothing";
    EXPECT_EQ(options.GetDefault_Certificate(), QString());
}

TEST_F(SignInDialogTest, ExitWithChangesAsksWhetherToSave)
{
    struct Case
    {
        int answer;
        bool stored;
    };
    // vbYes stores the change before closing; vbNo closes and discards it. Both leave Execute
    // returning false.
    for (const Case c : {Case{vbYes, true}, Case{vbNo, false}}) {
        SCOPED_TRACE(c.answer);
        options.Set_Password(u"было"_s);
        // A new dialog per case reads the password reset just above, so each iteration starts
        // unmodified.
        frmDiadocAutorization2 exitDialog(ui, options, diadoc, clock);
        ui.expectBox(c.answer);
        dialogstest::whenShown([&] {
            exitDialog.findChild<QLineEdit*>(u"thePassword"_s)->setText(u"стало"_s);
            exitDialog.findChild<QPushButton*>(u"theCancel"_s)->click();
        });
        EXPECT_FALSE(exitDialog.Execute()) << "leaving by Exit never signs in";
        EXPECT_EQ(options.GetDefault_Password(), c.stored ? u"стало"_s : u"было"_s);
        ASSERT_EQ(ui.boxes.size(), 1U);
        EXPECT_EQ(ui.boxes[0].prompt, kSaveQuestion);
        EXPECT_EQ(ui.boxes[0].style, vbQuestion | vbYesNoCancel);
        // The box title is the caption without the " *" mark.
        EXPECT_EQ(ui.boxes[0].title, kBaseCaption);
        ui.boxes.clear();
    }
}

TEST_F(SignInDialogTest, CancelToTheSaveQuestionKeepsTheDialogOpen)
{
    // Answers are consumed in order: Cancel for the first Exit, then No for the second.
    ui.expectBox(vbCancel);
    ui.expectBox(vbNo);
    bool stayedOpen = false;
    QString caption;
    dialogstest::whenShown([&] {
        edit(u"theDiadocServerURL"_s)->setText(u"file:///elsewhere"_s);
        button(u"theCancel"_s)->click();
        // After Cancel to the save question the dialog is still visible and still marked modified.
        stayedOpen = dialog.isVisible();
        caption = dialog.windowTitle();
        button(u"theCancel"_s)->click();
    });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(caption, kBaseCaption + u" *"_s);
    // The second answer, No, discards the edited URL, so the stored one is unchanged.
    EXPECT_EQ(options.Get_DiadocServerURL(), sandboxFolder());
    EXPECT_TRUE(ui.allScriptedAnswersUsed());
}

TEST_F(SignInDialogTest, SaveStoresAndClearsTheMark)
{
    ui.expectBox(vbOK);
    dialogstest::whenShown([&] {
        // The box starts ticked here, since unticking it marks the dialog modified.
        child<QCheckBox>(u"theAutomaticAutorization"_s)->setChecked(false);
        EXPECT_EQ(dialog.windowTitle(), kBaseCaption + u" *"_s);
        button(u"theSave"_s)->click();
        // Saving clears the mark and keeps the dialog open, so the following Exit has nothing to
        // ask about.
        EXPECT_EQ(dialog.windowTitle(), kBaseCaption);
        EXPECT_TRUE(dialog.isVisible());
        button(u"theCancel"_s)->click();
    });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(options.Get_AutomaticAutorization(), 0);
    ASSERT_EQ(ui.boxes.size(), 1U) << "after saving, Exit asks nothing";
    EXPECT_EQ(ui.boxes[0].prompt, u"Информация сохранена."_s);
    EXPECT_EQ(ui.boxes[0].style, vbInformation | vbOKOnly);
    EXPECT_EQ(ui.boxes[0].title, kBaseCaption);
}

TEST_F(SignInDialogTest, ClosingFromTheFrameAsksAndStoresThePlacement)
{
    ui.expectBox(vbCancel);
    ui.expectBox(vbNo);
    bool stayedOpen = false;
    QRect frame;
    QSize inner;
    dialogstest::whenShown([&] {
        // move() places the frame's top-left corner, so frame.x() and frame.y() are expected to
        // read 40 and 30.
        dialog.move(40, 30);
        dialog.resize(760, 500);
        frame = dialog.frameGeometry();
        inner = dialog.size();
        edit(u"theLogin"_s)->setText(u"новый"_s);
        // The first close is answered Cancel and leaves the dialog open; the second is answered No
        // and closes without storing the login.
        dialog.close();
        stayedOpen = dialog.isVisible();
        dialog.close();
    });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(options.Get_Login(), QString());
    EXPECT_EQ(placement(u"WindowState"_s), 0);
    // Left and Top are the frame's corner in twips. For example, a frame x of 40 stores 600.
    EXPECT_EQ(placement(u"Left"_s), frame.x() * 15);
    EXPECT_EQ(placement(u"Top"_s), frame.y() * 15);
    // The size without the frame, as the next opening applies it.
    EXPECT_EQ(placement(u"Width"_s), inner.width() * 15);
    // For example, an inner height of 500 pixels stores 7500.
    EXPECT_EQ(placement(u"Height"_s), inner.height() * 15);
}

TEST_F(SignInDialogTest, ButtonsStoreNoPlacement)
{
    dialogstest::whenShown([&] { button(u"theCancel"_s)->click(); });
    dialog.Execute();
    // Leaving by a button writes no placement at all, so the sentinel comes back.
    EXPECT_EQ(placement(u"WindowState"_s), -12345);
    EXPECT_EQ(placement(u"Left"_s), -12345);
}

TEST_F(SignInDialogTest, WithoutStoredPlacementTheDialogOpensCentredAtItsDesignSize)
{
    // The screen size is converted to twips so the centring below works in the same units as the
    // design size.
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size() * 15;
    QRect frame;
    QSize inner;
    dialogstest::whenShown([&] {
        frame = dialog.frameGeometry();
        inner = dialog.size();
        button(u"theCancel"_s)->click();
    });
    dialog.Execute();
    // Centred in whole twips, then drawn in pixels.
    const int left = (screen.width() - 11235) / 2;
    // For example, on a 1920-pixel-wide screen: (28800 - 11235) / 2 = 8782 twips, and qRound(8782
    // / 15.0) gives a frame x of 585.
    const int top = (screen.height() - 7830) / 2;
    EXPECT_EQ(frame.x(), qRound(left / 15.0));
    EXPECT_EQ(frame.y(), qRound(top / 15.0));
    // 11235 x 7830 with the frame it was designed with, whatever frame the desktop draws.
    EXPECT_EQ(inner, QSize(10995 / 15, 7260 / 15));
}

// Opens the dialog, waits until the desktop has framed it, moves and sizes it when asked, and
// closes it from its frame; answers its frame's place and its size without the frame.
std::pair<QRect, QSize> openAndClose(frmDiadocAutorization2& opened, const std::optional<QRect>& placeTo = {})
{
    // Holds the frame geometry and the inner size as seen just before the close.
    std::pair<QRect, QSize> seen;
    dialogstest::whenShown([&] {
        // A window manager frames the window some time after it is shown; an offscreen one at once.
        if (QGuiApplication::platformName() == u"xcb"_s) {
            // Until the window manager adds its frame, frameGeometry() equals geometry(); the wait
            // lasts at most 2000 ms.
            EXPECT_TRUE(QTest::qWaitFor([&] { return opened.frameGeometry() != opened.geometry(); }, 2000));
        }
        if (placeTo) {
            opened.move(placeTo->topLeft());
            opened.resize(placeTo->size());
            // On xcb the window manager applies the move and resize asynchronously, so the
            // geometry is read 300 ms later.
            QTest::qWait(QGuiApplication::platformName() == u"xcb"_s ? 300 : 0);
        }
        seen = {opened.frameGeometry(), opened.size()};
        // Closing from the frame, not by a button, is what makes the dialog store its placement.
        opened.close();
    });
    opened.Execute();
    return seen;
}

TEST_F(SignInDialogTest, OpeningAgainAfterClosingFromTheFrameKeepsThePlaceAndTheSize)
{
    struct Case
    {
        const char* name;
        std::optional<QRect> placeTo;
    };
    // The design size first, before anything is stored.
    for (const Case& c : {Case{"design", std::nullopt}, Case{"moved and sized", QRect(60, 50, 800, 560)}}) {
        SCOPED_TRACE(c.name);
        frmDiadocAutorization2 first(ui, options, diadoc, clock);
        const auto [firstFrame, firstInner] = openAndClose(first, c.placeTo);
        // Without a real frame, frame and inner size coincide, and the test could not tell which
        // one is being stored.
        EXPECT_NE(firstFrame.size(), firstInner) << "the test needs a framed window";
        for (int again = 0; again < 3; ++again) {
            frmDiadocAutorization2 next(ui, options, diadoc, clock);
            const auto [frame, inner] = openAndClose(next);
            EXPECT_EQ(inner, firstInner) << "opening " << again + 2;
            EXPECT_EQ(frame, firstFrame) << "opening " << again + 2;
        }
    }
}

TEST_F(SignInDialogTest, StoredWindowStates)
{
    struct Case
    {
        int stored;
        bool maximized;
    };
    // Only a stored 2 opens the dialog maximized; 1 and 7 open it normally.
    for (const Case c : {Case{1, false}, Case{7, false}, Case{2, true}}) {
        SCOPED_TRACE(c.stored);
        registry.utility.RegistrySetValue(kSignInKey, u"WindowState"_s, c.stored);
        registry.utility.RegistrySetValue(kSignInKey, u"Left"_s, 1500);
        frmDiadocAutorization2 placed(ui, options, diadoc, clock);
        bool maximized = false;
        dialogstest::whenShown([&] {
            maximized = placed.isMaximized();
            placed.close();
        });
        placed.Execute();
        EXPECT_EQ(maximized, c.maximized);
        // On a frame close, the state is rewritten as 2 if maximized and as 0 otherwise, whatever
        // value was read.
        EXPECT_EQ(placement(u"WindowState"_s), c.maximized ? 2 : 0);
        if (c.maximized) {
            // A maximized window stores only its state and leaves Left as it was before.
            EXPECT_EQ(placement(u"Left"_s), 1500) << "a maximized dialog keeps the last normal place";
        }
    }
}

TEST_F(SignInDialogTest, EscapeAndEnterDoNotLeaveTheDialog)
{
    bool open = false;
    dialogstest::whenShown([&] {
        // Escape reaches the dialog and Return reaches a line edit; neither should close it, since
        // only the buttons and the frame do.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        // The analyzer takes the fixture itself for null after the key event; it cannot be.
        QTest::keyClick(edit(u"theLogin"_s), Qt::Key_Return); // NOLINT(clang-analyzer-core.CallAndMessage)
        open = dialog.isVisible();
        button(u"theCancel"_s)->click();
    });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_TRUE(open);
}

TEST_F(SignInDialogTest, PasswordIsShownOnlyWhileTheButtonIsHeld)
{
    dialogstest::whenShown([&] {
        QLineEdit* password = edit(u"thePassword"_s);
        QToolButton* view = child<QToolButton>(u"theViewPassword"_s);
        EXPECT_EQ(view->toolTip(), u"Посмотреть пароль"_s);
        EXPECT_EQ(password->echoMode(), QLineEdit::Password);

        QTest::mousePress(view, Qt::LeftButton);
        EXPECT_EQ(password->echoMode(), QLineEdit::Normal);
        QTest::mouseRelease(view, Qt::LeftButton);
        EXPECT_EQ(password->echoMode(), QLineEdit::Password);
        EXPECT_FALSE(view->isChecked());

        // Return and Space act like holding the mouse button, and the button's checked state
        // follows while the key is held.
        QTest::keyPress(view, Qt::Key_Return);
        EXPECT_EQ(password->echoMode(), QLineEdit::Normal);
        EXPECT_TRUE(view->isChecked());
        QTest::keyRelease(view, Qt::Key_Return);
        EXPECT_EQ(password->echoMode(), QLineEdit::Password);
        EXPECT_FALSE(view->isChecked());

        QTest::keyPress(view, Qt::Key_Space);
        EXPECT_EQ(password->echoMode(), QLineEdit::Normal);
        QTest::keyRelease(view, Qt::Key_Space);
        EXPECT_EQ(password->echoMode(), QLineEdit::Password);

        QTest::keyPress(view, Qt::Key_A);
        EXPECT_EQ(password->echoMode(), QLineEdit::Password) << "other keys change nothing";

        // Shown, then the button loses the focus without a release: masked again.
        QTest::mousePress(view, Qt::LeftButton);
        // A focus loss while shown masks the password again, even without a release.
        QFocusEvent focusOut(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(view, &focusOut);
        EXPECT_EQ(password->echoMode(), QLineEdit::Password);

        // Shown, then the dialog is no longer the active window.
        QTest::keyPress(view, Qt::Key_Return);
        QWidget other;
        other.show();
        other.activateWindow();
        // Waits up to 500 ms for the other window to take activation.
        for (int i = 0; i < 50 && dialog.isActiveWindow(); ++i)
            QTest::qWait(10);
        // The activation change is also sent directly, so the check does not depend on the
        // platform delivering one.
        QEvent deactivated(QEvent::ActivationChange);
        QApplication::sendEvent(&dialog, &deactivated);
        EXPECT_FALSE(dialog.isActiveWindow());
        EXPECT_EQ(password->echoMode(), QLineEdit::Password);
        EXPECT_FALSE(view->isChecked());
        other.close();
        button(u"theCancel"_s)->click();
    });
    dialog.Execute();
}

TEST_F(SignInDialogTest, AutomaticSignInOutOfRangeReadsAsTicked)
{
    // Stored value 5, outside 0 and 1, still ticks the box.
    registry.utility.RegistrySetValue(kSignInKey, u"AutomaticAutorization"_s, 5);
    bool ticked = false;
    dialogstest::whenShown([&] {
        ticked = child<QCheckBox>(u"theAutomaticAutorization"_s)->isChecked();
        button(u"theCancel"_s)->click();
    });
    dialog.Execute();
    EXPECT_TRUE(ticked);
}

TEST_F(SignInDialogTest, LayoutAtTheDesignSizeAndTheLeastSize)
{
    dialogstest::whenShown([&] {
        // 733 by 484 pixels is the design size without the frame; the geometries that follow are
        // in pixels.
        dialog.resize(733, 484); // 10995 x 7260 twips
        QApplication::processEvents();
        EXPECT_EQ(button(u"theButtomAutorization"_s)->geometry(), QRect(172, 441, 129, 33));
        EXPECT_EQ(button(u"theSave"_s)->geometry(), QRect(311, 441, 120, 33));
        EXPECT_EQ(button(u"theCancel"_s)->geometry(), QRect(441, 441, 120, 33));
        EXPECT_EQ(child<QLabel>(u"theTitle"_s)->geometry(), QRect(0, 10, 733, 25));
        EXPECT_EQ(child<QTabWidget>(u"theTabs"_s)->geometry(), QRect(10, 45, 713, 386));

        const QWidget* panel = child<QWidget>(u"thePanelAutorization"_s);
        const QRect url = edit(u"theDiadocServerURL"_s)->geometry();
        EXPECT_EQ(url.left(), 10);
        EXPECT_EQ(url.width(), panel->width() - 20);
        // The URL field sits 10 pixels from the panel's left, right and bottom edges, and its
        // label sits directly on top of it.
        EXPECT_EQ(panel->height() - (url.top() + url.height()), 10);
        const QRect label = child<QLabel>(u"theLabelDiadocServerURL"_s)->geometry();
        EXPECT_EQ(label.top() + label.height(), url.top());
        const QRect automatic = child<QCheckBox>(u"theAutomaticAutorization"_s)->geometry();
        EXPECT_EQ(label.top() - (automatic.top() + automatic.height()), 10);
        const QRect certificates = tree()->geometry();
        // Going up the panel, the checkbox and the tree are each separated by a 10-pixel gap.
        EXPECT_EQ(automatic.top() - (certificates.top() + certificates.height()), 10);
        EXPECT_EQ(panel->width() - (certificates.left() + certificates.width()), 10);
        testsupport::screenshot(dialog, u"signin-dialog-design-size"_s);

        dialog.resize(300, 200);
        QApplication::processEvents();
        // 10050 x 6180 twips with the frame it was designed with, whatever frame the desktop draws.
        EXPECT_EQ(dialog.size(), QSize((10050 - 240) / 15, (6180 - 570) / 15));
        button(u"theCancel"_s)->click();
    });
    dialog.Execute();
}

} // namespace
