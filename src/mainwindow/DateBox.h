#pragma once

#include <QDate>
#include <QDateEdit>
#include <QString>

namespace mainwindow {

// A date box that also takes a whole date typed into it, as "15.03.2024", "15.03.24", "1.3.2024"
// or "15032024", wherever its cursor or selection stands: a date box edits one part at a time, so
// such typing would otherwise land in the parts one by one, or nowhere, and make another date.
// Typing into one selected part still changes that part alone. A text that is no date is refused:
// the box keeps its date and shows why until the next change. After a whole date the box stands
// Tab after a whole date leaves the box. The arrows and the calendar work as in any date box.
class DateBox final : public QDateEdit
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DateBox)

public:
    explicit DateBox(QWidget* parent = nullptr);

    // The last whole date typed was refused, and nothing has changed the box since.
    bool isRefused() const { return m_refused; }

    // The date of a whole typed text, invalid when the text is none: day and month of one or two
    // digits and a year of four digits, or of two read from 1930 to 2029, separated by dots; or
    // eight or six digits without them.
    static QDate parseWhole(const QString& typed);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool typingWhole() const { return !m_typed.isNull(); }
    bool wholeTextSelected() const;
    // A digit typed now would not go into one part of the box: the whole text is selected, the
    // selection spans parts, or the cursor stands in a part that is full.
    bool typingReplacesText() const;
    void beginTyped(bool overWholeText);
    // Adds a typed digit or separator to a text typed over the whole text: the box shows the text.
    void type(QChar c);
    // Adds a typed digit or separator that the box's own editing of its parts also sees.
    void typeIntoParts(QKeyEvent* event, QChar c);
    // The typing began in a later part and turned out to be a whole date: from here on the box
    // shows the text, as typed over the whole text.
    void becomeWhole();
    // Forgets a typing that cannot become a whole date, the box's parts keeping what it made.
    void endTyped();
    void showTyped();
    // The text is a complete date: eight digits, or a four-digit year after two separators.
    bool typedComplete() const;
    void commitTyped();
    void cancelTyped();
    // Takes the text the box's own editing of its parts left, or refuses it.
    void takeShownText();
    // Takes the date of a whole text, or refuses it with the reason and keeps the date given.
    void take(const QString& typed, const QDate& kept);
    void refuse(const QString& reason, const QDate& kept);
    void showDate();
    // Tab after a whole date goes on to the next control, as after typing over the whole text.
    void leave(QKeyEvent* event);
    void clearRefusal();

    QString m_typed;                                               // the whole date being typed; null when none is
    bool m_overWholeText = false;                                  // the typing replaced the whole selected text
    QDateTimeEdit::Section m_firstPart = QDateTimeEdit::NoSection; // where the typing into parts began
    // The last digit typed filled its part and the box moved to the next part by itself.
    bool m_movedOn = false;
    // A whole typed date was just taken, refused or given up: Tab leaves the box.
    bool m_wholeTaken = false;
    QDate m_before; // the date the box had when the typing began
    bool m_refused = false;
    QString m_toolTip; // the box's own tooltip, back once the refusal is cleared
};

} // namespace mainwindow
