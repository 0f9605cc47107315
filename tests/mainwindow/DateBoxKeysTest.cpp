#include <algorithm>
#include <vector>

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include "MainWindowFixture.h"
#include "app/StandardTexts.h"
#include "mainwindow/DateBox.h"

using namespace Qt::StringLiterals;

namespace mainwindow::test {

namespace {

const QDate kFromBefore(2024, 3, 10);
const QDate kToBefore(2024, 12, 31);

// One thing a person does to the window, as the desktop hands it over.
struct Step
{
    enum class Kind
    {
        Type,       // characters, one key each
        Key,        // a key with its modifiers (QTest presses and releases the modifier keys too)
        Bare,       // modifier keys pressed in this order and released in the reverse, nothing else
        ShiftComma, // the comma of the Russian layout: Shift and the key of the full stop
        Paste,      // the text put on the clipboard, then the key (Ctrl+V unless told)
        Drop,       // the text dropped on the box
        ClickOther, // a click into the other date box
        MenuPaste,  // the text put on the clipboard, the box's menu opened (right click, or the Menu
                    // key when the key is Key_Menu) and its "Вставить" clicked
        Wheel,      // the wheel turned one notch over the box, up when the key is Key_Up
        Close,      // the window closed: QWidget::close, the close event of its title bar or
                    // Alt+F4 (Key_F4), or the close after a signal (Key_Stop)
    };

    Kind kind;
    QString text = {};
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers = {};
    std::vector<Qt::Key> bare = {};
};

Step typed(const char* text)
{
    return {Step::Kind::Type, QString::fromUtf8(text)};
}

Step key(Qt::Key pressed, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    return {Step::Kind::Key, {}, pressed, modifiers};
}

Step bare(std::vector<Qt::Key> keys)
{
    return {Step::Kind::Bare, {}, Qt::Key_unknown, {}, std::move(keys)};
}

Step shiftComma()
{
    return {Step::Kind::ShiftComma};
}

Step pasted(const char* text, Qt::Key pressed = Qt::Key_V, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
{
    return {Step::Kind::Paste, QString::fromUtf8(text), pressed, modifiers};
}

Step menuPasted(const char* text, Qt::Key opening = Qt::Key_unknown)
{
    return {Step::Kind::MenuPaste, QString::fromUtf8(text), opening};
}

Step wheel(Qt::Key direction)
{
    return {Step::Kind::Wheel, {}, direction};
}

Step closed(Qt::Key how = Qt::Key_unknown)
{
    return {Step::Kind::Close, {}, how};
}

Step dropped(const char* text)
{
    return {Step::Kind::Drop, QString::fromUtf8(text)};
}

Step clickOther()
{
    return {Step::Kind::ClickOther};
}

const Step kSelectAll = key(Qt::Key_A, Qt::ControlModifier);

enum class Box
{
    From,
    To,
};

// Keys and texts driven into a date box after a click into its text, the date that a start (or
// the close the steps end with) then stores for that box, whether the box shows a refusal and how
// the refusal begins.
struct KeysCase
{
    const char* name;
    Box box;
    std::vector<Step> steps;
    QDate stored;
    bool refused;
    const char* says = nullptr;
};

void PrintTo(const KeysCase& c, std::ostream* out)
{
    *out << c.name;
}

std::vector<Step> selectPart(int start, int length)
{
    std::vector<Step> steps{key(Qt::Key_Home)};
    for (int i = 0; i < start; ++i)
        steps.push_back(key(Qt::Key_Right));
    for (int i = 0; i < length; ++i)
        steps.push_back(key(Qt::Key_Right, Qt::ShiftModifier));
    return steps;
}

std::vector<Step> operator+(std::vector<Step> first, const std::vector<Step>& then)
{
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

const KeysCase kKeysCases[] = {
    // What the box took before.
    {"CtrlADateTab", Box::To, {kSelectAll, typed("30.06.24"), key(Qt::Key_Tab)}, QDate(2024, 6, 30), false},
    {"CtrlADateEnter", Box::From, {kSelectAll, typed("15032024"), key(Qt::Key_Return)}, QDate(2024, 3, 15), false},
    {"ClickAwayTakesIt", Box::To, {kSelectAll, typed("30.06.24"), clickOther()}, QDate(2024, 6, 30), false},
    {"GivenUpWithEscape", Box::To, {kSelectAll, typed("30.06"), key(Qt::Key_Escape)}, kToBefore, false},
    // Modifier keys pressed alone, Shift+Tab and the comma typed with Shift.
    {"ShiftTabTakesTheTypedDate",
     Box::To,
     {kSelectAll, typed("30.06.24"), key(Qt::Key_Backtab, Qt::ShiftModifier)},
     QDate(2024, 6, 30),
     false},
    {"BareShiftInTheMiddle",
     Box::To,
     {kSelectAll, typed("30.06"), bare({Qt::Key_Shift}), typed(".24"), key(Qt::Key_Tab)},
     QDate(2024, 6, 30),
     false},
    {"BareShiftAfterTheDate",
     Box::To,
     {kSelectAll, typed("30.06.24"), bare({Qt::Key_Shift}), key(Qt::Key_Tab)},
     QDate(2024, 6, 30),
     false},
    {"BareCtrlAfterTheDate",
     Box::To,
     {kSelectAll, typed("30.06.24"), bare({Qt::Key_Control}), key(Qt::Key_Backtab, Qt::ShiftModifier)},
     QDate(2024, 6, 30),
     false},
    {"BareCtrlBeforeTyping",
     Box::To,
     {bare({Qt::Key_Control}), typed("30.06.24"), key(Qt::Key_Tab)},
     QDate(2024, 6, 30),
     false},
    {"AltShiftLayoutSwitch",
     Box::To,
     {kSelectAll, typed("30"), bare({Qt::Key_Alt, Qt::Key_Shift}), typed(".06.24"), key(Qt::Key_Tab)},
     QDate(2024, 6, 30),
     false},
    {"CtrlShiftLayoutSwitch",
     Box::To,
     {kSelectAll, typed("30.06"), bare({Qt::Key_Control, Qt::Key_Shift}), typed(".24"), key(Qt::Key_Tab)},
     QDate(2024, 6, 30),
     false},
    {"CommaTypedWithShift",
     Box::To,
     {kSelectAll, typed("30"), shiftComma(), typed("06"), shiftComma(), typed("24"),
      key(Qt::Key_Backtab, Qt::ShiftModifier)},
     QDate(2024, 6, 30),
     false},
    // Pasted and dropped texts, read as typed ones.
    {"PasteTwoDigitYear", Box::From, {kSelectAll, pasted("15.03.24")}, QDate(2024, 3, 15), false},
    {"PasteEightDigits", Box::From, {kSelectAll, pasted("15032024")}, QDate(2024, 3, 15), false},
    {"PasteWithLineEnd", Box::From, {kSelectAll, pasted("15.03.2024\n")}, QDate(2024, 3, 15), false},
    {"PasteWithBlanksAndCrLf", Box::From, {kSelectAll, pasted("  15.03.2024 \r\n")}, QDate(2024, 3, 15), false},
    {"PasteWithoutSelecting", Box::From, {pasted("15.03.24")}, QDate(2024, 3, 15), false},
    {"PasteOverTheSelectedYear", Box::From, selectPart(6, 4) + std::vector{pasted("2025")}, QDate(2025, 3, 10), false},
    {"PasteOverTheSelectedMonth", Box::From, selectPart(3, 2) + std::vector{pasted("15.03.24\n")}, QDate(2024, 3, 15),
     false},
    {"PasteNoSuchDay", Box::From, {kSelectAll, pasted("31.02.2024")}, kFromBefore, true},
    {"PasteNoDate", Box::From, {kSelectAll, pasted("hello")}, kFromBefore, true},
    {"Dropped", Box::From, {dropped("15.03.2024\n")}, QDate(2024, 3, 15), false},
    {"DroppedNoSuchDay", Box::From, {dropped("31.02.2024")}, kFromBefore, true},
    // A whole date typed wherever the typing began.
    {"MonthSelectedWholeDate", Box::To, selectPart(3, 2) + std::vector{typed("111224"), key(Qt::Key_Return)},
     QDate(2024, 12, 11), false},
    {"YearSelectedWholeDate", Box::To, selectPart(6, 4) + std::vector{typed("111224"), key(Qt::Key_Tab)},
     QDate(2024, 12, 11), false},
    {"CursorInTheMonthWholeDate", Box::To, {typed("111224"), key(Qt::Key_Return)}, QDate(2024, 12, 11), false},
    {"MonthSelectedLoneMonth", Box::To, selectPart(3, 2) + std::vector{typed("7"), key(Qt::Key_Tab)},
     QDate(2024, 7, 31), false},
    {"MonthSelectedNoSuchDay", Box::To, selectPart(3, 2) + std::vector{typed("31.02.24"), key(Qt::Key_Tab)}, kToBefore,
     true},
    // Refusals, whatever key ended the typing.
    {"NoSuchDayThenTab", Box::To, {kSelectAll, typed("31.02.24"), key(Qt::Key_Tab)}, kToBefore, true},
    {"NoSuchDayThenShiftTab",
     Box::To,
     {kSelectAll, typed("31.02.24"), key(Qt::Key_Backtab, Qt::ShiftModifier)},
     kToBefore,
     true},
    {"LetterInTheDateThenTab", Box::To, {kSelectAll, typed("3l.12.24"), key(Qt::Key_Tab)}, kToBefore, true},
    {"LettersThenEnter", Box::To, {kSelectAll, typed("abc"), key(Qt::Key_Return)}, kToBefore, true},
    {"UnfinishedThenShiftTab",
     Box::To,
     {kSelectAll, typed("30.06"), key(Qt::Key_Backtab, Qt::ShiftModifier)},
     kToBefore,
     true},
    {"UnfinishedThenClickAway", Box::To, {kSelectAll, typed("30.06.2"), clickOther()}, kToBefore, true},
    // The calendar from the keyboard.
    {"F4ThenEscape", Box::To, {key(Qt::Key_F4), key(Qt::Key_Left), key(Qt::Key_Escape)}, kToBefore, false},
    {"AltDownThenEscape", Box::To, {key(Qt::Key_Down, Qt::AltModifier), key(Qt::Key_Escape)}, kToBefore, false},
    {"F4ThenAChoice", Box::To, {key(Qt::Key_F4), key(Qt::Key_Left), key(Qt::Key_Return)}, QDate(2024, 12, 30), false},
    {"TypedThenF4",
     Box::To,
     {kSelectAll, typed("30.06.24"), key(Qt::Key_F4), key(Qt::Key_Escape)},
     QDate(2024, 6, 30),
     false},
    // A day or a month deleted and retyped in the middle of the text: "2.12.2024" on the way to
    // "20.12.2024" looks whole and is not.
    {"DayDeletedAndRetyped",
     Box::To,
     {key(Qt::Key_Home), key(Qt::Key_Delete), key(Qt::Key_Delete), typed("20"), key(Qt::Key_Tab)},
     QDate(2024, 12, 20),
     false},
    {"DayBackspacedAndRetyped",
     Box::To,
     {key(Qt::Key_Home), key(Qt::Key_Right), key(Qt::Key_Right), key(Qt::Key_Backspace), key(Qt::Key_Backspace),
      typed("15"), key(Qt::Key_Return)},
     QDate(2024, 12, 15),
     false},
    {"MonthDeletedAndRetyped",
     Box::From,
     {key(Qt::Key_Home), key(Qt::Key_Right), key(Qt::Key_Right), key(Qt::Key_Right), key(Qt::Key_Delete),
      key(Qt::Key_Delete), typed("06"), key(Qt::Key_Tab)},
     QDate(2024, 6, 10),
     false},
    {"MonthBackspacedAndRetyped",
     Box::From,
     {key(Qt::Key_End), key(Qt::Key_Left), key(Qt::Key_Left), key(Qt::Key_Left), key(Qt::Key_Left), key(Qt::Key_Left),
      key(Qt::Key_Backspace), key(Qt::Key_Backspace), typed("11"), clickOther()},
     QDate(2024, 11, 10),
     false},
    {"DayRetypedThenClosed",
     Box::To,
     {key(Qt::Key_Home), key(Qt::Key_Delete), key(Qt::Key_Delete), typed("20"), closed()},
     QDate(2024, 12, 20),
     false},
    // Escape gives the typing up: the box shows the date it held before.
    {"EscapeAfterADayBegun",
     Box::To,
     {key(Qt::Key_Home), key(Qt::Key_Delete), key(Qt::Key_Delete), typed("2"), key(Qt::Key_Escape), key(Qt::Key_Tab)},
     kToBefore,
     false},
    {"EscapeAfterAMonthBegun",
     Box::From,
     {key(Qt::Key_Home), key(Qt::Key_Right), key(Qt::Key_Right), key(Qt::Key_Right), key(Qt::Key_Delete),
      key(Qt::Key_Delete), typed("1"), key(Qt::Key_Escape), closed()},
     kFromBefore,
     false},
    // The window closed while the box still has the focus and a date typed: by QWidget::close (the
    // Exit button), by the close event of the title bar or Alt+F4, by a signal.
    {"TwoDigitYearThenClose", Box::To, {kSelectAll, typed("30.06.24"), closed()}, QDate(2024, 6, 30), false},
    {"TwoDigitYearThenTitleBarClose",
     Box::To,
     {kSelectAll, typed("30.06.24"), closed(Qt::Key_F4)},
     QDate(2024, 6, 30),
     false},
    {"SixDigitsThenTitleBarClose",
     Box::To,
     {kSelectAll, typed("300624"), closed(Qt::Key_F4)},
     QDate(2024, 6, 30),
     false},
    {"EightDigitsThenClose", Box::From, {kSelectAll, typed("15032024"), closed()}, QDate(2024, 3, 15), false},
    {"EightDigitsThenTitleBarClose",
     Box::To,
     {kSelectAll, typed("30062024"), closed(Qt::Key_F4)},
     QDate(2024, 6, 30),
     false},
    {"TwoDigitYearThenSignalClose",
     Box::From,
     {kSelectAll, typed("15.03.24"), closed(Qt::Key_Stop)},
     QDate(2024, 3, 15),
     false},
    {"NoSuchDayThenClose",
     Box::To,
     {kSelectAll, typed("31.02.24"), closed(Qt::Key_F4)},
     kToBefore,
     true,
     "Нет такой даты: 31.02.24."},
    {"UnfinishedThenClose",
     Box::To,
     {kSelectAll, typed("30.06"), closed()},
     kToBefore,
     true,
     "Дата набрана не полностью: 30.06."},
    // A whole date typed or pasted over a part of the text, whatever the selection left.
    {"WholeDateOverAllButTheYearsEnd", Box::To, selectPart(0, 8) + std::vector{typed("11.12.24"), key(Qt::Key_Tab)},
     QDate(2024, 12, 11), false},
    {"SixDigitsOverAllButTheYearsEnd", Box::To, selectPart(0, 8) + std::vector{typed("111224"), key(Qt::Key_Tab)},
     QDate(2024, 12, 11), false},
    {"WholeDateOverAllButTheYearsEndThenClose", Box::To, selectPart(0, 8) + std::vector{typed("111224"), closed()},
     QDate(2024, 12, 11), false},
    {"PasteOverAllButTheYearsEnd", Box::To, selectPart(0, 8) + std::vector{pasted("03.2.30")}, QDate(1930, 2, 3),
     false},
    {"PasteOverTheDayAndMonth", Box::To, selectPart(0, 5) + std::vector{pasted("03.02")}, QDate(2024, 2, 3), false},
    // Every paste the box offers is read as Ctrl+V's.
    {"ShiftInsert",
     Box::From,
     {kSelectAll, pasted("15.03.24", Qt::Key_Insert, Qt::ShiftModifier)},
     QDate(2024, 3, 15),
     false},
    {"MenuPasteAtTheEnd", Box::From, {key(Qt::Key_End), menuPasted("15.03.2024")}, QDate(2024, 3, 15), false},
    {"MenuPasteNoDate", Box::From, {key(Qt::Key_End), menuPasted("hello")}, kFromBefore, true, "Это не дата: hello."},
    {"MenuKeyPaste", Box::To, {kSelectAll, menuPasted("30.06.24\n", Qt::Key_Menu)}, QDate(2024, 6, 30), false},
    // A refusal quotes the text as the box showed it.
    {"PasteOtherOrder", Box::From, {kSelectAll, pasted("2024-03-15")}, kFromBefore, true, "Это не дата: 2024-03-15."},
    {"PasteNoSuchDayWithSlashes",
     Box::From,
     {kSelectAll, pasted("31/02/2024")},
     kFromBefore,
     true,
     "Нет такой даты: 31/02/2024."},
    // After Tab into the box (its whole text selected) the arrows and the wheel step the day.
    {"UpAfterTab", Box::To, {clickOther(), key(Qt::Key_Tab), key(Qt::Key_Up)}, QDate(2025, 1, 1), false},
    {"DownAfterShiftTab",
     Box::From,
     {clickOther(), key(Qt::Key_Backtab, Qt::ShiftModifier), key(Qt::Key_Down), key(Qt::Key_Down)},
     QDate(2024, 3, 8),
     false},
    {"WheelAfterTab", Box::To, {clickOther(), key(Qt::Key_Tab), wheel(Qt::Key_Down)}, QDate(2024, 12, 30), false},
    {"UpInTheYear", Box::To, {key(Qt::Key_End), key(Qt::Key_Up)}, QDate(2025, 12, 31), false},
    // After typing, the arrows and the wheel read the text, then step the part the cursor stood in,
    // found in the text as typed: the year of "15.03.24" lies at 6 to 8.
    {"UpAfterTypingStepsTheYear",
     Box::From,
     {kSelectAll, typed("15.03.24"), key(Qt::Key_Up)},
     QDate(2025, 3, 15),
     false},
    {"WheelAfterTypingStepsTheYear",
     Box::From,
     {kSelectAll, typed("15.03.24"), wheel(Qt::Key_Up)},
     QDate(2025, 3, 15),
     false},
    {"TwoUpsAfterEightDigits",
     Box::From,
     {kSelectAll, typed("15032024"), key(Qt::Key_Up), key(Qt::Key_Up)},
     QDate(2026, 3, 15),
     false},
    {"DownInTheTypedMonth",
     Box::From,
     {kSelectAll, typed("15.03.24"), key(Qt::Key_Left), key(Qt::Key_Left), key(Qt::Key_Left), key(Qt::Key_Down)},
     QDate(2024, 2, 15),
     false},
    {"DownInTheShortMonth",
     Box::From,
     {kSelectAll, typed("5.3.24"), key(Qt::Key_Left), key(Qt::Key_Left), key(Qt::Key_Left), key(Qt::Key_Down)},
     QDate(2024, 2, 5),
     false},
    // The refusal quotes the text the box showed, not the part typed: a dot typed over is seen.
    {"MonthAndDotTypedOver", Box::To, selectPart(3, 3) + std::vector{typed("06"), key(Qt::Key_Tab)}, kToBefore, true,
     "Это не дата: 31.062024."},
    {"MonthTypedOverIntoNoSuchDay", Box::To, selectPart(3, 2) + std::vector{typed("2"), key(Qt::Key_Return)}, kToBefore,
     true, "Нет такой даты: 31.2.2024."},
    {"YearBegunOverTheYear", Box::From, selectPart(6, 4) + std::vector{typed("7"), key(Qt::Key_Tab)}, kFromBefore, true,
     "Дата набрана не полностью: 10.03.7."},
    // A blank typed over a part is a text like any other: no date, and said so.
    {"BlankOverTheYearsMiddle", Box::From, selectPart(7, 2) + std::vector{typed(" "), key(Qt::Key_Tab)}, kFromBefore,
     true, "Это не дата: 10.03.2 4."},
    {"BlankOverTheMonth", Box::From, selectPart(3, 2) + std::vector{typed(" "), closed()}, kFromBefore, true,
     "Это не дата: 10. .2024."},
};

Qt::KeyboardModifier modifierOf(Qt::Key key)
{
    switch (key) {
    case Qt::Key_Shift:
        return Qt::ShiftModifier;
    case Qt::Key_Control:
        return Qt::ControlModifier;
    case Qt::Key_Alt:
        return Qt::AltModifier;
    default:
        return Qt::NoModifier;
    }
}

// A key event as the desktop sends it to the widget with the focus: a modifier's own press
// carries the modifiers held before it, its release those held until then.
void send(QEvent::Type type, Qt::Key pressed, Qt::KeyboardModifiers modifiers, const QString& text = {})
{
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    QKeyEvent event(type, pressed, modifiers, text);
    QApplication::sendEvent(focused, &event);
}

class DateBoxKeysTest : public MainWindowFixture, public testing::WithParamInterface<KeysCase>
{
protected:
    DateBoxKeysTest()
        : m_window(load())
    {
        m_window->show();
        m_window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    }

    DateBox& box(Box which) const
    {
        return *(which == Box::From ? m_window->controls().theDateFrom : m_window->controls().theDateTo);
    }

    void perform(const Step& step, DateBox& target, DateBox& other)
    {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        switch (step.kind) {
        case Step::Kind::Type:
            QTest::keyClicks(focused, step.text);
            break;
        case Step::Kind::Key:
            QTest::keyClick(focused, step.key, step.modifiers);
            break;
        case Step::Kind::Bare: {
            Qt::KeyboardModifiers held;
            for (const Qt::Key pressed : step.bare) {
                send(QEvent::KeyPress, pressed, held);
                held |= modifierOf(pressed);
            }
            for (auto released = step.bare.rbegin(); released != step.bare.rend(); ++released) {
                send(QEvent::KeyRelease, *released, held);
                held &= ~modifierOf(*released);
            }
            break;
        }
        case Step::Kind::ShiftComma:
            send(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
            send(QEvent::KeyPress, Qt::Key_Comma, Qt::ShiftModifier, u","_s);
            send(QEvent::KeyRelease, Qt::Key_Comma, Qt::ShiftModifier, u","_s);
            send(QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier);
            break;
        case Step::Kind::Paste:
            QGuiApplication::clipboard()->setText(step.text);
            QTest::keyClick(focused, step.key, step.modifiers);
            break;
        case Step::Kind::MenuPaste:
            QGuiApplication::clipboard()->setText(step.text);
            openMenuAndPaste(target, step.key == Qt::Key_Menu);
            break;
        case Step::Kind::Wheel: {
            const QPointF middle(target.rect().center());
            QWheelEvent turned(middle, target.mapToGlobal(middle), QPoint(),
                               QPoint(0, step.key == Qt::Key_Up ? 120 : -120), Qt::NoButton, Qt::NoModifier,
                               Qt::NoScrollPhase, false);
            QApplication::sendEvent(&target, &turned);
            break;
        }
        case Step::Kind::Close:
            if (step.key == Qt::Key_F4) {
                // What the window manager hands the window for its close box or Alt+F4.
                QCloseEvent closing;
                QApplication::sendEvent(m_window.get(), &closing);
                EXPECT_TRUE(closing.isAccepted());
            } else if (step.key == Qt::Key_Stop) {
                m_window->stopAndClose();
                EXPECT_FALSE(m_window->isVisible());
            } else {
                EXPECT_TRUE(m_window->close());
            }
            break;
        case Step::Kind::Drop: {
            QMimeData dragged;
            dragged.setText(step.text);
            const QPoint at = target.rect().center();
            QDragEnterEvent enter(at, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&target, &enter);
            ASSERT_TRUE(enter.isAccepted());
            QDropEvent drop(QPointF(at), Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&target, &drop);
            ASSERT_TRUE(drop.isAccepted());
            break;
        }
        case Step::Kind::ClickOther:
            QTest::mouseClick(&other, Qt::LeftButton, {}, QPoint(other.width() / 3, other.height() / 2));
            break;
        }
    }

    // The box's menu as a person opens it, by a right click or by the Menu key (the context menu
    // event that the desktop sends for it), and its "Вставить" clicked.
    void openMenuAndPaste(DateBox& target, bool byKey)
    {
        bool clicked = false;
        QTimer inTheMenu;
        inTheMenu.setSingleShot(true);
        QObject::connect(&inTheMenu, &QTimer::timeout, &inTheMenu, [&clicked] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr)
                return;
            const QList<QAction*> actions = menu->actions();
            const auto paste = std::find_if(actions.begin(), actions.end(), [](const QAction* action) {
                return action->text().remove(u'&').section(u'\t', 0, 0) == u"Вставить"_s;
            });
            if (paste == actions.end() || !(*paste)->isEnabled()) {
                menu->close();
                return;
            }
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(*paste).center());
            clicked = true;
        });
        inTheMenu.start(0);
        const QPoint at = target.rect().center();
        if (byKey) {
            QContextMenuEvent asked(QContextMenuEvent::Keyboard, at, target.mapToGlobal(at));
            QApplication::sendEvent(&target, &asked);
        } else {
            // Through the window, as the desktop hands a click over: Qt makes the menu's event of it.
            QTest::mouseClick(target.window()->windowHandle(), Qt::RightButton, {}, target.mapTo(target.window(), at));
        }
        EXPECT_TRUE(clicked) << "the menu's paste";
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    }

    bool balloonShown(const DateBox& shown) const
    {
        const auto* balloon = m_window->findChild<QLabel*>(shown.objectName() + u"Refusal"_s);
        return balloon != nullptr && balloon->isVisible() && balloon->text() == shown.refusal();
    }

    // The menus speak as they do in the program.
    const app::StandardTexts m_texts;
    std::unique_ptr<TestWindow> m_window;
};

} // namespace

// Whatever the keys or the texts, the start stores the date the box shows as taken, or the box
// shows why it refused the text, and the start then stores nothing.
TEST_P(DateBoxKeysTest, TheStartStoresTheDateTheKeysGaveOrTheBoxShowsWhy)
{
    const KeysCase& c = GetParam();
    const MainWindowControls& controls = m_window->controls();
    controls.theDateFrom->setDate(kFromBefore);
    controls.theDateTo->setDate(kToBefore);
    m_window->SaveParameters();
    DateBox& target = box(c.box);
    DateBox& other = box(c.box == Box::From ? Box::To : Box::From);
    // A click into the middle of the text, the cursor in the month.
    QTest::mouseClick(&target, Qt::LeftButton, {}, QPoint(target.width() / 3, target.height() / 2));
    ASSERT_TRUE(target.hasFocus());

    ASSERT_TRUE(m_texts.isLoaded()) << "Qt's Russian catalogue: scripts/setup.sh installs qt6-translations-l10n";
    for (const Step& step : c.steps)
        perform(step, target, other);
    const Step::Kind last = c.steps.back().kind;
    if (last == Step::Kind::Paste || last == Step::Kind::Drop || last == Step::Kind::MenuPaste) {
        EXPECT_EQ(target.date(), c.stored) << "a pasted or dropped text is read at once";
    }
    EXPECT_EQ(target.isRefused(), c.refused) << target.refusal().toStdString();
    if (c.says != nullptr) {
        EXPECT_TRUE(target.refusal().startsWith(QString::fromUtf8(c.says))) << target.refusal().toStdString();
    }
    if (last == Step::Kind::Close) {
        // The close stored what the box shows.
        const QString stored = c.box == Box::From ? options.Get_FromDate() : options.GetDefault_ToDate();
        EXPECT_EQ(stored, c.stored.toString(u"dd.MM.yyyy"_s));
        EXPECT_EQ(target.text(), c.stored.toString(u"dd.MM.yyyy"_s));
        return;
    }
    // Seen as refused: a marked box and, under it, why.
    EXPECT_EQ(balloonShown(target), c.refused);
    EXPECT_FALSE(target.calendarWidget()->isVisible());

    // What a start does first.
    const bool taken = m_window->takeTypedDates();
    if (taken)
        m_window->SaveParameters();
    EXPECT_EQ(taken, !c.refused);
    const QString stored = c.box == Box::From ? options.Get_FromDate() : options.GetDefault_ToDate();
    EXPECT_EQ(stored, c.stored.toString(u"dd.MM.yyyy"_s));
    EXPECT_EQ(target.text(), c.stored.toString(u"dd.MM.yyyy"_s));
    EXPECT_EQ(balloonShown(target), c.refused) << "the start leaves the reason shown";
    if (c.refused) {
        EXPECT_TRUE(target.refusal().startsWith(u"Выгрузка не начата"_s)) << target.refusal().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, DateBoxKeysTest, testing::ValuesIn(kKeysCases),
                         [](const testing::TestParamInfo<KeysCase>& row) { return std::string(row.param.name); });

using DateBoxLeavingTest = DateBoxKeysTest;

TEST_F(DateBoxLeavingTest, ShiftTabTakesTheDateAndGoesBackToTheStart)
{
    DateBox& from = box(Box::From);
    DateBox& to = box(Box::To);
    to.setDate(kToBefore);
    QTest::mouseClick(&to, Qt::LeftButton, {}, QPoint(to.width() / 3, to.height() / 2));
    perform(kSelectAll, to, from);
    perform(typed("30.06.24"), to, from);
    perform(key(Qt::Key_Backtab, Qt::ShiftModifier), to, from);
    EXPECT_TRUE(from.hasFocus());
    EXPECT_EQ(to.date(), QDate(2024, 6, 30));
    EXPECT_EQ(from.selectedText(), from.text()) << "the start's whole text selected, for the next date";
}

// A refusal stays where the person looks, through the focus change and the mouse moving, until
// the box changes or the person clicks the reason away.
TEST_F(DateBoxLeavingTest, ARefusalStaysShownUntilTheBoxChangesOrThePersonActs)
{
    DateBox& from = box(Box::From);
    DateBox& to = box(Box::To);
    to.setDate(kToBefore);
    QTest::mouseClick(&to, Qt::LeftButton, {}, QPoint(to.width() / 3, to.height() / 2));
    perform(kSelectAll, to, from);
    perform(typed("31.02.24"), to, from);
    perform(key(Qt::Key_Tab), to, from);
    ASSERT_FALSE(to.hasFocus());
    QTest::mouseMove(m_window.get(), QPoint(5, 5));
    QApplication::processEvents();
    EXPECT_TRUE(balloonShown(to));
    EXPECT_TRUE(to.refusal().startsWith(u"Нет такой даты: 31.02.24."_s)) << to.refusal().toStdString();
    testsupport::screenshot(*m_window, u"mainwindow-date-refused"_s);

    // The person clicks the reason away.
    auto* balloon = m_window->findChild<QLabel*>(u"theDateToRefusal"_s);
    ASSERT_NE(balloon, nullptr);
    QTest::mouseClick(balloon, Qt::LeftButton);
    EXPECT_FALSE(balloon->isVisible());
    EXPECT_FALSE(to.isRefused());

    // Refused again, then the box changes.
    QTest::mouseClick(&to, Qt::LeftButton, {}, QPoint(to.width() / 3, to.height() / 2));
    perform(typed("ab"), to, from);
    perform(key(Qt::Key_Return), to, from);
    EXPECT_TRUE(balloonShown(to));
    EXPECT_TRUE(to.refusal().startsWith(u"Это не дата: ab."_s)) << to.refusal().toStdString();
    perform(typed("3"), to, from);
    EXPECT_FALSE(balloon->isVisible());
    EXPECT_FALSE(to.isRefused());
}

TEST_F(DateBoxLeavingTest, TheCalendarOpensFromTheKeysAndEscapeKeepsTheDate)
{
    DateBox& to = box(Box::To);
    to.setDate(kToBefore);
    QCalendarWidget* calendar = to.calendarWidget();
    for (const Step& opening : {key(Qt::Key_F4), key(Qt::Key_Down, Qt::AltModifier)}) {
        QTest::mouseClick(&to, Qt::LeftButton, {}, QPoint(to.width() / 3, to.height() / 2));
        perform(opening, to, to);
        ASSERT_TRUE(calendar->isVisible());
        EXPECT_EQ(calendar->selectedDate(), kToBefore);
        perform(key(Qt::Key_Right), to, to);
        perform(key(Qt::Key_Escape), to, to);
        EXPECT_FALSE(calendar->isVisible());
        EXPECT_EQ(to.date(), kToBefore);
        EXPECT_EQ(to.text(), u"31.12.2024"_s);
    }
}

} // namespace mainwindow::test
