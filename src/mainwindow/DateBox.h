#pragma once

#include <memory>
#include <optional>

#include <QClipboard>
#include <QDate>
#include <QLineEdit>
#include <QPointer>
#include <QString>

class QCalendarWidget;
class QMenu;

namespace mainwindow {

class RefusalBalloon;

// A date box: its text is edited as any text, and its date is read from the text by one reading
// (parseWhole) when the person is done with it: leaves the box by any key or click, presses Enter,
// pastes or drops a text (by keys, the middle button or the box's menu), steps the date, opens the
// calendar, and when the window starts a run or closes (takeText). Never in the middle of the
// typing: a key only edits the text, and Escape gives the typing up. Keys that type nothing (a
// modifier alone, a layout switch) change nothing. A text that is no date is refused: the box
// keeps its date, turns pink and shows why under itself until it changes or the person clicks the
// reason away.
// Typing into a box that shows its date begins a new date over the whole text, unless a part of
// the text is selected: that part is typed over, and a whole date typed there is taken whole. The
// arrows (and the wheel over the box with the focus) read a typed text first, then step the part
// the cursor stood in, the day when the whole text is selected; F4, Alt+Down and the button at the right open the
// calendar, whose choice writes the text.
class DateBox final : public QLineEdit
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DateBox)

public:
    explicit DateBox(QWidget* parent = nullptr);
    ~DateBox() override;

    QDate date() const { return m_date; }
    // Shows the date (clamped to the range) and forgets any refusal.
    void setDate(const QDate& date);
    QDate minimumDate() const { return m_minimum; }
    QDate maximumDate() const { return m_maximum; }
    void setDateRange(const QDate& minimum, const QDate& maximum);

    // The last text read was refused, and nothing has changed the box since.
    bool isRefused() const { return !m_refusal.isEmpty(); }
    // Why; empty when nothing is refused.
    const QString& refusal() const { return m_refusal; }
    // Reads the text the person left in the box: takes its date, or refuses it. False when the
    // box shows a refusal afterwards.
    bool takeText();
    // The note, in the box's container, in which the box says why it refused a text; answers it.
    // Without one the box makes its own, under itself.
    RefusalBalloon* refuseInto(RefusalBalloon* balloon);
    // Puts what the refusal held back before its reason, once, while the box shows a refusal.
    void prefaceRefusal(const QString& preface);

    QCalendarWidget* calendarWidget();
    // Opens the calendar under the box on the box's date, the text read first.
    void showCalendar();

    // The date of a text, invalid when the text is none: blanks and line ends around it are
    // ignored; day and month of one or two digits and a year of four digits, or of two read from
    // 1930 to 2029, separated by dots (a comma, a slash or a dash counts as a dot); or eight or
    // six digits without them.
    static QDate parseWhole(const QString& text);

signals:
    void dateChanged(QDate date);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // A text to read and where it begins in the box's text.
    struct Reading
    {
        QString text;
        qsizetype start = 0;
    };
    // What stood before and after the text typed since the box last showed its date.
    struct Surroundings
    {
        QString before;
        QString after;
    };

    // A key or a paste is about to change a text that shows the box's date: with no selection, the
    // new text replaces the whole text; with one, what is around the selection is remembered.
    void beginTyping();
    void paste(QClipboard::Mode mode);
    void pasteClipboard();
    // The menu of any text box, with the box's own paste.
    std::unique_ptr<QMenu> contextMenu();
    void insertRead(const QString& text);
    // The part of the box's text without the blanks around it.
    Reading trimmedPart(qsizetype from, qsizetype size) const;
    // What was typed since the box last showed its date: the text between what stood before and
    // after the selection it was typed over, while both are still there.
    std::optional<Reading> typedPart() const;
    // The text to read: the part typed over a selection when that part names a day, a month and
    // a year by itself, else the whole text.
    Reading textToRead() const;
    // Takes the date of the text read or refuses it, quoting the box's text as it was shown.
    void take(const Reading& reading);
    void refuse(const QString& reason);
    void showRefusal();
    void clearRefusal();
    void showDate();
    void step(int direction);
    void takeCalendarDate(QDate chosen);

    QDate m_date;
    QDate m_minimum;
    QDate m_maximum;
    std::optional<Surroundings> m_typedBetween;
    QString m_refusal;
    bool m_prefaced = false; // m_refusal begins with what it held back
    QString m_toolTip;       // the box's own tooltip, back once the refusal is cleared
    // In the box's container, which may delete it first.
    QPointer<RefusalBalloon> m_balloon;
    QCalendarWidget* m_calendar = nullptr;
};

} // namespace mainwindow
