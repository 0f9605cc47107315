#include <string_view>
#include <vector>

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPalette>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include "MainWindowFixture.h"
#include "core/DateText.h"
#include "mainwindow/DateBox.h"

using namespace Qt::StringLiterals;

namespace mainwindow::test {

namespace {

const QDate kBefore(2024, 3, 10);

QString shown(const QDate& date)
{
    return date.toString(QString::fromUtf16(core::kDateFormat));
}

// One whole date typed over a date box's selected text, and what the box then holds.
struct TypedCase
{
    const char* name;
    const char* typed;
    Qt::Key finish; // the key after the text; Key_unknown for none, and then Enter once the test
                    // has seen that the typing alone read nothing
    QDate expected;
    const char* why; // how a refusal begins; nullptr when the date is taken
};

void PrintTo(const TypedCase& c, std::ostream* out)
{
    *out << c.name;
}

class DateBoxWindowTest : public MainWindowFixture
{
protected:
    DateBoxWindowTest()
        : m_window(load())
    {
        m_window->show();
        m_window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    }

    // The window's date boxes, found as a user's tool finds them.
    std::vector<DateBox*> dateBoxes() const
    {
        return {m_window->findChild<DateBox*>(u"theDateFrom"_s), m_window->findChild<DateBox*>(u"theDateTo"_s)};
    }

    // The reason a box shows under itself; nothing before its first refusal.
    const QLabel* balloon(const DateBox& box) const
    {
        return m_window->findChild<QLabel*>(box.objectName() + u"Refusal"_s);
    }

    bool balloonShown(const DateBox& box) const
    {
        const QLabel* shown = balloon(box);
        return shown != nullptr && shown->isVisible() && shown->text() == box.refusal();
    }

    // Selects the box's whole text as the user does, with Ctrl+A, and types.
    static void typeOver(DateBox& box, const char* typed, Qt::Key finish)
    {
        box.setFocus();
        QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(&box, QString::fromLatin1(typed));
        if (finish != Qt::Key_unknown)
            QTest::keyClick(&box, finish);
    }

    static bool marked(const DateBox& box)
    {
        return box.palette().color(QPalette::Base) != QPalette().color(QPalette::Base);
    }

    std::unique_ptr<TestWindow> m_window;
};

class DateBoxTest : public DateBoxWindowTest, public testing::WithParamInterface<TypedCase>
{
};

} // namespace

TEST_P(DateBoxTest, AWholeDateTypedOverTheSelectionIsThatDateOrIsRefused)
{
    const TypedCase& c = GetParam();
    for (DateBox* box : dateBoxes()) {
        ASSERT_NE(box, nullptr);
        SCOPED_TRACE(box->objectName().toStdString());
        box->setDate(kBefore);
        typeOver(*box, c.typed, c.finish);
        if (c.finish == Qt::Key_unknown) {
            // Typed to its last digit, still only a text: the person may not be done.
            EXPECT_EQ(box->date(), kBefore);
            EXPECT_EQ(box->text(), QString::fromLatin1(c.typed));
            EXPECT_FALSE(box->isRefused());
            QTest::keyClick(box, Qt::Key_Return);
        }
        EXPECT_EQ(box->date(), c.expected);
        EXPECT_EQ(box->text(), shown(c.expected));
        const bool refused = c.why != nullptr;
        EXPECT_EQ(box->isRefused(), refused);
        EXPECT_EQ(balloonShown(*box), refused);
        // Seen as refused: a marked box that tells why.
        EXPECT_EQ(marked(*box), refused);
        EXPECT_EQ(box->toolTip().contains(QString::fromLatin1(c.typed)), refused) << box->toolTip().toStdString();
        if (refused) {
            EXPECT_TRUE(box->toolTip().startsWith(QString::fromUtf8(c.why))) << box->toolTip().toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Typed, DateBoxTest,
    testing::Values(TypedCase{"WithDots", "15.03.2024", Qt::Key_unknown, QDate(2024, 3, 15), nullptr},
                    TypedCase{"WithoutDots", "15032024", Qt::Key_unknown, QDate(2024, 3, 15), nullptr},
                    TypedCase{"ShortDayAndMonth", "1.3.2024", Qt::Key_unknown, QDate(2024, 3, 1), nullptr},
                    TypedCase{"OtherSeparators", "05/11/2023", Qt::Key_unknown, QDate(2023, 11, 5), nullptr},
                    TypedCase{"TheDateItHad", "10.03.2024", Qt::Key_unknown, kBefore, nullptr},
                    TypedCase{"LeapDay", "29.02.2024", Qt::Key_unknown, QDate(2024, 2, 29), nullptr},
                    TypedCase{"TwoDigitYearThenTab", "30.06.24", Qt::Key_Tab, QDate(2024, 6, 30), nullptr},
                    TypedCase{"TwoDigitYearThenEnter", "31.12.29", Qt::Key_Return, QDate(2029, 12, 31), nullptr},
                    TypedCase{"TwoDigitYearOfTheLastCentury", "01.01.30", Qt::Key_Tab, QDate(1930, 1, 1), nullptr},
                    TypedCase{"SixDigits", "150324", Qt::Key_Tab, QDate(2024, 3, 15), nullptr},
                    TypedCase{"NoSuchDay", "31.02.2024", Qt::Key_unknown, kBefore, "Нет такой даты"},
                    TypedCase{"NoLeapDay", "29022023", Qt::Key_unknown, kBefore, "Нет такой даты"},
                    TypedCase{"NoSuchMonth", "01.13.2024", Qt::Key_unknown, kBefore, "Нет такой даты"},
                    TypedCase{"NoSuchDayWithTwoDigitYear", "29.02.23", Qt::Key_Tab, kBefore, "Нет такой даты"},
                    TypedCase{"BeforeTheBoxsFirstDay", "01.01.1700", Qt::Key_unknown, kBefore,
                              "Дата вне допустимых пределов"},
                    TypedCase{"ThreeDigitYear", "15.03.202", Qt::Key_Tab, kBefore, "Дата набрана не полностью"},
                    TypedCase{"UnfinishedThenEnter", "1503", Qt::Key_Return, kBefore, "Дата набрана не полностью"},
                    TypedCase{"UnfinishedThenTab", "15.03", Qt::Key_Tab, kBefore, "Дата набрана не полностью"},
                    TypedCase{"GivenUpWithEscape", "15.03.20", Qt::Key_Escape, kBefore, nullptr}),
    [](const testing::TestParamInfo<TypedCase>& row) { return std::string(row.param.name); });

TEST_F(DateBoxWindowTest, ARefusedDateStaysMarkedUntilTheBoxTakesAnotherDate)
{
    DateBox* box = m_window->controls().theDateFrom;
    box->setDate(kBefore);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, u"31.04.2024"_s);
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_TRUE(box->isRefused());
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_TRUE(box->isRefused()) << "Enter on the kept date takes nothing new";
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, u"30.04.2024"_s);
    EXPECT_FALSE(box->isRefused()) << "the typing ends the refusal";
    EXPECT_EQ(box->date(), kBefore);
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_FALSE(box->isRefused());
    EXPECT_EQ(box->date(), QDate(2024, 4, 30));
}

// The way people fill a period: the whole text of "с" selected, a date typed, Tab, the next date.
TEST_F(DateBoxWindowTest, TabAfterAWholeDateGoesOnToTheOtherBox)
{
    struct Case
    {
        const char* from;
        const char* to;
        QDate expectedFrom;
        QDate expectedTo;
    } cases[] = {
        {"01.03.2024", "31.05.2024", QDate(2024, 3, 1), QDate(2024, 5, 31)},
        {"01032024", "31052024", QDate(2024, 3, 1), QDate(2024, 5, 31)},
        {"01.03.24", "31.05.24", QDate(2024, 3, 1), QDate(2024, 5, 31)},
        // A refused date leaves the box as well, marked, for the next date to go where it belongs.
        {"31.02.2024", "31.05.2024", kBefore, QDate(2024, 5, 31)},
    };
    DateBox* from = m_window->findChild<DateBox*>(u"theDateFrom"_s);
    DateBox* to = m_window->findChild<DateBox*>(u"theDateTo"_s);
    ASSERT_NE(from, nullptr);
    ASSERT_NE(to, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        from->setDate(kBefore);
        to->setDate(kBefore);
        typeOver(*from, c.from, Qt::Key_Tab);
        ASSERT_TRUE(to->hasFocus());
        QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(c.to));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(from->date(), c.expectedFrom);
        EXPECT_EQ(to->date(), c.expectedTo);
        EXPECT_EQ(to->text(), shown(c.expectedTo));
    }
}

TEST_F(DateBoxWindowTest, ArrowsAndCalendarStillWork)
{
    DateBox* box = m_window->controls().theDateTo;
    box->setDate(kBefore);
    box->setFocus();
    // The arrows step the part the cursor stands in: the day, where a box shows its date.
    box->setCursorPosition(0);
    QTest::keyClick(box, Qt::Key_Up);
    EXPECT_EQ(box->date(), QDate(2024, 3, 11));
    QTest::keyClick(box, Qt::Key_Down);
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(box->date(), QDate(2024, 3, 9));
    box->setCursorPosition(4);
    QTest::keyClick(box, Qt::Key_Up);
    EXPECT_EQ(box->date(), QDate(2024, 4, 9)) << "the month";
    // The wheel over the box with the focus steps as the arrows do.
    const QPointF middle(box->rect().center());
    QWheelEvent wheel(middle, box->mapToGlobal(middle), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(box, &wheel);
    EXPECT_EQ(box->date(), QDate(2024, 3, 9)) << "the month, back";
    // A whole date typed, then the arrows step from it.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, u"15.03.2024"_s);
    QTest::keyClick(box, Qt::Key_Up);
    EXPECT_EQ(box->date(), QDate(2025, 3, 15)) << "the year, where the typing left the cursor";

    // The calendar opens from the box's button and its choice lands in the box.
    auto* button = box->findChild<QToolButton*>();
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    QCalendarWidget* calendar = box->calendarWidget();
    EXPECT_TRUE(calendar->isVisible());
    calendar->setSelectedDate(QDate(2024, 2, 29));
    EXPECT_EQ(box->date(), QDate(2025, 3, 15)) << "moving in the calendar chooses nothing yet";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(calendar->isVisible());
    EXPECT_EQ(box->date(), QDate(2024, 2, 29));
    EXPECT_EQ(box->text(), u"29.02.2024"_s);
}

namespace {

// Where the cursor or the selection stands when the typing begins.
enum class Start
{
    ClickInDay,
    ClickInMonth,
    ClickInYear,
    TabFromTheOtherBox, // the box's whole text selected, as Tab selects it
    MonthSelected,
    YearSelected,
    CursorAtStart, // nothing selected
    WholeTextSelected,
};

const char* startName(Start start)
{
    switch (start) {
    case Start::ClickInDay:
        return "ClickInDay";
    case Start::ClickInMonth:
        return "ClickInMonth";
    case Start::ClickInYear:
        return "ClickInYear";
    case Start::TabFromTheOtherBox:
        return "TabFromTheOtherBox";
    case Start::MonthSelected:
        return "MonthSelected";
    case Start::YearSelected:
        return "YearSelected";
    case Start::CursorAtStart:
        return "CursorAtStart";
    case Start::WholeTextSelected:
        return "WholeTextSelected";
    }
    return "";
}

struct TypedText
{
    const char* name;
    const char* typed;
    QDate whole; // the date the text names; invalid for one part only, or for no date at all
    bool noDate; // refused wherever it is typed
};

const TypedText kTypedTexts[] = {
    {"WithDots", "15.03.2024", QDate(2024, 3, 15), false},
    {"WithoutDots", "15032024", QDate(2024, 3, 15), false},
    {"ShortDayAndMonth", "1.3.2024", QDate(2024, 3, 1), false},
    {"OtherMonthAndYear", "20.06.2023", QDate(2023, 6, 20), false},
    {"TwoDigitYear", "30.06.24", QDate(2024, 6, 30), false},
    {"TwoDigitYearOfTheLastCentury", "01.02.30", QDate(1930, 2, 1), false},
    {"LoneDay", "7", QDate(), false},
    {"NoSuchDay", "31.02.2024", QDate(), true},
    {"ThreeDigitYear", "30.06.202", QDate(), true},
};

// A lone digit changes the part that is selected, here the month. Anywhere else it is no whole
// date: the box, which shows what was typed, refuses it, and never takes the year 0007.
QDate loneDayResult(Start start)
{
    return start == Start::MonthSelected ? QDate(2024, 7, 10) : kBefore;
}

struct PositionCase
{
    Start start;
    TypedText text;
};

void PrintTo(const PositionCase& c, std::ostream* out)
{
    *out << startName(c.start) << "_" << c.text.name;
}

// The two date boxes side by side, "с" and "по", as the window's filter shows them.
class DateBoxPair
{
public:
    DateBoxPair()
    {
        auto* layout = new QHBoxLayout(&m_parent);
        for (DateBox** box : {&m_from, &m_to}) {
            *box = new DateBox(&m_parent);
            (*box)->setDate(kBefore);
            layout->addWidget(*box);
        }
        m_parent.show();
        m_parent.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&m_parent));
    }

    DateBox& from() { return *m_from; }
    DateBox& to() { return *m_to; }

    // A click on the character at the position in the box's text.
    static void clickAt(DateBox& box, int position)
    {
        DateBox* edit = &box;
        const int y = edit->height() / 2;
        for (int x = 0; x < edit->width(); ++x) {
            // The first point whose cursor stands right of the character hits the character.
            if (edit->cursorPositionAt(QPoint(x, y)) > position) {
                QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(x, y));
                return;
            }
        }
        FAIL() << "no point of the box shows the position " << position;
    }

    // Selects characters with the keys, as a person does: Home, the arrows, then Shift and the arrows.
    static void select(DateBox& box, int start, int length)
    {
        QTest::keyClick(&box, Qt::Key_Home);
        for (int i = 0; i < start; ++i)
            QTest::keyClick(&box, Qt::Key_Right);
        for (int i = 0; i < length; ++i)
            QTest::keyClick(&box, Qt::Key_Right, Qt::ShiftModifier);
    }

    // Puts the cursor or the selection where the typing begins; returns the box that has it.
    DateBox& place(Start start)
    {
        switch (start) {
        case Start::ClickInDay:
            clickAt(from(), 0);
            break;
        case Start::ClickInMonth:
            clickAt(from(), 3);
            break;
        case Start::ClickInYear:
            clickAt(from(), 7);
            break;
        case Start::TabFromTheOtherBox:
            clickAt(from(), 0);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            return to();
        case Start::MonthSelected:
            clickAt(from(), 0);
            select(from(), 3, 2);
            break;
        case Start::YearSelected:
            clickAt(from(), 0);
            select(from(), 6, 4);
            break;
        case Start::CursorAtStart:
            clickAt(from(), 7);
            QTest::keyClick(&from(), Qt::Key_Home);
            break;
        case Start::WholeTextSelected:
            clickAt(from(), 7);
            QTest::keyClick(&from(), Qt::Key_A, Qt::ControlModifier);
            break;
        }
        return from();
    }

private:
    QWidget m_parent;
    DateBox* m_from = nullptr;
    DateBox* m_to = nullptr;
};

class DatePositionTest : public testing::TestWithParam<PositionCase>
{
};

std::vector<PositionCase> allPositionCases()
{
    std::vector<PositionCase> cases;
    for (const Start start :
         {Start::ClickInDay, Start::ClickInMonth, Start::ClickInYear, Start::TabFromTheOtherBox, Start::MonthSelected,
          Start::YearSelected, Start::CursorAtStart, Start::WholeTextSelected}) {
        for (const TypedText& text : kTypedTexts)
            cases.push_back({start, text});
    }
    return cases;
}

} // namespace

TEST_P(DatePositionTest, AWholeDateIsTakenWhereverTheTypingBegins)
{
    const PositionCase& c = GetParam();
    DateBoxPair pair;
    DateBox& box = pair.place(c.start);
    ASSERT_TRUE(box.hasFocus());
    QTest::keyClicks(&box, QString::fromLatin1(c.text.typed));
    // The user goes on to the other box.
    DateBoxPair::clickAt(&box == &pair.from() ? pair.to() : pair.from(), 0);
    ASSERT_FALSE(box.hasFocus());

    const bool loneDay = !c.text.whole.isValid() && !c.text.noDate;
    const bool refused = c.text.noDate || (loneDay && loneDayResult(c.start) == kBefore);
    const QDate expected = c.text.whole.isValid() ? c.text.whole : loneDay ? loneDayResult(c.start) : kBefore;
    EXPECT_EQ(box.date(), expected);
    EXPECT_EQ(box.text(), shown(expected));
    EXPECT_EQ(box.isRefused(), refused);
    // Seen as refused: a marked box that tells why.
    EXPECT_EQ(box.palette().color(QPalette::Base) != QPalette().color(QPalette::Base), refused);
    EXPECT_EQ(box.toolTip().contains(QString::fromLatin1(c.text.typed)), refused) << box.toolTip().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Positions, DatePositionTest, testing::ValuesIn(allPositionCases()),
                         [](const testing::TestParamInfo<PositionCase>& row) {
                             return std::string(startName(row.param.start)) + "_" + row.param.text.name;
                         });

// A day and a month typed over the selected day and month keep the year.
TEST(DateBoxPartsTest, ADayAndMonthTypedOverTheirSelectionKeepTheYear)
{
    DateBoxPair pair;
    DateBoxPair::clickAt(pair.from(), 0);
    DateBoxPair::select(pair.from(), 0, 5);
    DateBox& box = pair.from();
    QStringList seen;
    for (const char c : std::string_view("20.06")) {
        QTest::keyClick(&box, c);
        seen << box.text();
    }
    QTest::keyClick(&box, Qt::Key_Return);
    EXPECT_EQ(box.date(), QDate(2024, 6, 20)) << seen.join(u' ').toStdString();
    // The year is never typed over on the way.
    EXPECT_EQ(seen.filter(u".2024"_s).size(), seen.size()) << seen.join(u' ').toStdString();
}

// On the way through a date with a two-digit year, wherever the typing begins, the box neither
// holds nor shows a year nobody typed: no 0000 from a part padded with zeros, no 3006 from the
// year part taking the month's digits.
TEST(DateBoxPartsTest, NoYearNobodyTypedOnTheWay)
{
    for (const Start start :
         {Start::ClickInDay, Start::ClickInMonth, Start::ClickInYear, Start::TabFromTheOtherBox, Start::MonthSelected,
          Start::YearSelected, Start::CursorAtStart, Start::WholeTextSelected}) {
        SCOPED_TRACE(startName(start));
        DateBoxPair pair;
        DateBox& box = pair.place(start);
        QSignalSpy held(&box, &DateBox::dateChanged);
        QStringList seen;
        for (const char c : std::string_view("30.06.24")) {
            QTest::keyClick(&box, c);
            seen << box.text();
        }
        DateBoxPair::clickAt(&box == &pair.from() ? pair.to() : pair.from(), 0);
        EXPECT_EQ(box.date(), QDate(2024, 6, 30)) << seen.join(u' ').toStdString();
        for (const QList<QVariant>& change : held)
            EXPECT_EQ(change.at(0).toDate().year(), 2024) << seen.join(u' ').toStdString();
        EXPECT_TRUE(seen.filter(u"0000"_s).isEmpty()) << seen.join(u' ').toStdString();
    }
}

TEST(DateBoxPartsTest, PartsTypedOverTheirSelectionChangeThosePartsAlone)
{
    DateBoxPair pair;
    DateBox& box = pair.from();
    DateBoxPair::clickAt(box, 0);
    DateBoxPair::select(box, 0, 2);
    QTest::keyClicks(&box, u"7"_s);
    QTest::keyClick(&box, Qt::Key_Return);
    EXPECT_EQ(box.date(), QDate(2024, 3, 7));
    DateBoxPair::select(box, 3, 2);
    QTest::keyClicks(&box, u"11"_s);
    DateBoxPair::clickAt(pair.to(), 0);
    EXPECT_EQ(box.date(), QDate(2024, 11, 7));
    EXPECT_FALSE(box.isRefused());
}

} // namespace mainwindow::test
